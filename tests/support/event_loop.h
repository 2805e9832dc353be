#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

// The program's own event loop, a few rounds: events, then the objects let go of with deleteLater.
inline void run_event_loop()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets posted events and deferred deletes run, so a closed window is really gone.
inline void settle_events()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs f against the modal dialog that opens next (the event loop may run before it opens).
inline void on_next_modal(std::function<void(QWidget*)> f)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, f] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        poll->stop();
        poll->deleteLater();
        f(w);
    });
    poll->start(0);
}
