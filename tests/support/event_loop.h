#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QTest>
#include <functional>
#include <memory>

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

// Runs f against the modal dialog that opens next (the event loop may run before it opens). A dialog
// that f leaves open after a failed check is closed, so the test goes on to report it rather than wait
// for ever; a dialog that never opens is waited for at most max_ms.
inline void on_next_modal(std::function<void(QWidget*)> f, int max_ms = 30000)
{
    auto* poll = new QTimer;
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, [poll, f, since, max_ms] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            if (since->elapsed() > max_ms) {
                poll->stop();
                poll->deleteLater();
                qWarning("on_next_modal: no modal window opened within %d ms", max_ms);
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        f(w);
        if (QTest::currentTestFailed() && QApplication::activeModalWidget() == w) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    });
    poll->start(0);
}
