#include "frame/sent_text.h"

#include "platform/platform.h"
#include "platform/prompts.h"

#include <QFocusEvent>

bool left_by_user(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool SentText::commit(bool sendable)
{
    if (sendable) {
        taken();
        return true;
    }
    platform().prompts->beep();
    if (box_ && box_->text() != text_)
        box_->setText(text_);
    return false;
}

std::optional<QString> SentText::commit(const std::optional<QString>& command)
{
    return commit(command.has_value()) ? command : std::nullopt;
}
