#pragma once
// The text of an entry box that the instruments have: what the box showed when it last sent, put back
// when the box is given a text the entry rule refuses, so that the screen never shows a value the
// instruments do not have.
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QEvent;

// The event is the user moving on from a box (Tab, a click elsewhere): focus lost, and not to a menu or
// another application.
bool left_by_user(const QEvent* event);

// Leaving a box (left_by_user) with a text its Enter would refuse beeps and shows again the text in force,
// as every box of a window does when left; a text it would take stays for Enter. The rule lives as long as
// the box.
void put_back_when_left(QLineEdit* box, std::function<bool(const QString&)> takes, std::function<QString()> in_force);

class SentText {
public:
    SentText() = default;
    // The box's text now is what the instruments have (its text at load, or one the window has sent).
    explicit SentText(QLineEdit* box) : box_(box), text_(box ? box->text() : QString()) {}
    void taken() { if (box_) text_ = box_->text(); }
    const QString& text() const { return text_; }

    // The command the box's text makes, or none when refused: a refused text beeps and is put back.
    // Returns the command to send; the box's text counts as sent.
    std::optional<QString> commit(const std::optional<QString>& command);
    // The same for a text the window checks itself: true when it may go.
    bool commit(bool sendable);

private:
    QPointer<QLineEdit> box_;
    QString text_;
};
