/*
 * Beeps and puts back the last accepted text when an entry box's text is refused, either on
 * leaving the box or on commit. put_back_when_left hangs a filter on the box that checks on each
 * focus-out by the user. SentText::commit instead records the text as sent, or restores it.
 */
#include "frame/sent_text.h"

#include "platform/platform.h"
#include "platform/prompts.h"

#include <QFocusEvent>

bool left_by_user(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Focus going to a popup menu or another application does not count, so an unfinished text
    // survives those.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

namespace {

class PutBackWhenLeft : public QObject {
public:
    PutBackWhenLeft(QLineEdit* box, std::function<bool(const QString&)> takes, std::function<QString()> in_force)
        : QObject(box), box_(box), takes_(std::move(takes)), in_force_(std::move(in_force))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && left_by_user(event)) {
            const QString shown = in_force_();
            // A text equal to the one in force is not checked, so leaving an unchanged box never
            // beeps.
            if (box_->text() != shown && !takes_(box_->text())) {
                platform().prompts->beep();
                box_->setText(shown);
            }
        }
        return false;
    }

private:
    QLineEdit* box_;
    std::function<bool(const QString&)> takes_;
    std::function<QString()> in_force_;
};

}  // namespace

void put_back_when_left(QLineEdit* box, std::function<bool(const QString&)> takes, std::function<QString()> in_force)
{
    // The filter's parent is the box, so Qt deletes it with the box.
    new PutBackWhenLeft(box, std::move(takes), std::move(in_force));
}

bool SentText::commit(bool sendable)
{
    if (sendable) {
        taken();
        return true;
    }
    platform().prompts->beep();
    // The QPointer is null once the box is gone, and then only the beep happens.
    if (box_ && box_->text() != text_)
        box_->setText(text_);
    return false;
}

std::optional<QString> SentText::commit(const std::optional<QString>& command)
{
    return commit(command.has_value()) ? command : std::nullopt;
}
