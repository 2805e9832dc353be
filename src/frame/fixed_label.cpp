/*
 * A framed label for one line of figures, drawn either as plain label text or as a read-only entry
 * box, whose width only grows as its text changes. setText widens the fitted width when needed,
 * asks for a frame through the given callback or the FramePacer, and tells an active screen
 * reader. With a frame callback the painted text catches up only on frame_drawn. The accessible
 * interface is installed once as a factory. It reports plain text or, in box look, read-only
 * editable text with a per-character text interface. box_text_origin is shared by painting and the
 * character rectangles, so both place the text the same way.
 */
#include "frame/fixed_label.h"

#include "platform/frame_pacer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <utility>

namespace {
// An entry box's gap between its panel's contents and its text.
constexpr int kBoxMargin = 2;

// The label as a screen reader sees it: static text, or with the box look a read-only text box, whose
// text it reads through the text interface as it would a read-only entry box's. Either way the text
// shown is its name and value.
class FixedLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FixedLabelAccessible(FixedLabel* label) : QAccessibleWidget(label) {}
    QAccessible::Role role() const override
    {
        // The role follows the look at the time it is asked, so set_box_look changes what a screen
        // reader announces without a new interface.
        return label()->box_look() ? QAccessible::EditableText : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget is used for Name; without one, the label's text
        // serves as both name and value.
        if (t == QAccessible::Value || (t == QAccessible::Name && label()->accessibleName().isEmpty()))
            return label()->text();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the box look exposes the text interface; as a plain label the text is read as the
        // name.
        if (t == QAccessible::TextInterface && label()->box_look())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Read-only: no selection, and no caret to move.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        // No attributes, with an empty run at the offset.
        return {};
    }

    QString text(int start, int end) const override
    {
        const QString shown = label()->text();
        // Bounds are clamped to the text, so bounds out of range or reversed give a shortened or
        // empty string. Example: for "12.5", start -3 and end 99 give "12.5", and start 3 with end
        // 1 gives "".
        start = std::clamp(start, 0, int(shown.size()));
        end = std::clamp(end, start, int(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return int(label()->text().size()); }
    // A character's box starts at the paint origin, moved right by the width of the text before
    // it, and is one font height tall above the baseline's ascent. It is mapped to screen
    // coordinates. An offset outside the text gives an empty rectangle.
    QRect characterRect(int offset) const override
    {
        const QString shown = label()->text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics fm = label()->fontMetrics();
        const QPoint at = label()->box_text_origin();
        const QRect r(at.x() + fm.horizontalAdvance(shown.left(offset)), at.y() - fm.ascent(),
                      fm.horizontalAdvance(shown.at(offset)), fm.height());
        return QRect(label()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // Points are in screen coordinates, like the rectangles. The search is linear and gives -1
        // when the point lies on no character.
        for (int k = 0; k < characterCount(); ++k)
            if (characterRect(k).contains(point))
                return k;
        return -1;
    }

private:
    const FixedLabel* label() const { return static_cast<const FixedLabel*>(widget()); }
};

// Only FixedLabel objects get this interface; for anything else nullptr is returned, so other
// factories can answer.
QAccessibleInterface* accessible_fixed_label(const QString&, QObject* object)
{
    if (auto* label = dynamic_cast<FixedLabel*>(object))
        return new FixedLabelAccessible(label);
    return nullptr;
}

}  // namespace

FixedLabel::FixedLabel(const QString& text, const QString& widest, QWidget* parent)
    : QFrame(parent), text_(text), widest_(widest), pacer_(new FramePacer(this))
{
    // A function-local static, so the factory is installed once, when the first label is
    // constructed.
    [[maybe_unused]] static const bool factory_installed = [] {
        QAccessible::installFactory(accessible_fixed_label);
        return true;
    }();
    // The width starts at the wider of the widest expected text and the first text, so the size
    // hint fits both from the start.
    fitted_width_ = std::max(text_width(widest_), text_width(text_));
    // One line of figures: a taller row of its layout does not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int FixedLabel::text_width(const QString& text) const { return fontMetrics().horizontalAdvance(text); }

// As a framed label: half an "x" between the frame and the text on the side it is aligned to.
int FixedLabel::indent() const { return frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0; }

void FixedLabel::setText(const QString& text)
{
    // The same text returns at once, so there is no frame request and no accessibility event.
    if (text == text_)
        return;
    const QString old = std::exchange(text_, text);
    const int width = text_width(text_);
    // The fitted width only grows: a shorter text keeps the old width, so a changing figure does
    // not move the layout. Geometry is updated only when the width grows.
    if (width > fitted_width_) {
        fitted_width_ = width;
        updateGeometry();
    }
    // With a frame callback the repaint waits for frame_drawn; otherwise the pacer is asked.
    if (request_frame_) {
        request_frame_();
    } else {
        pacer_->request();
    }
    // Only a listening screen reader pays for the news: a read-only box's text replaced whole, as an
    // entry box tells it, or a label's new name.
    if (QAccessible::isActive()) {
        if (box_) {
            // The old and new texts go in whole from position 0, which describes the entire text
            // as replaced.
            QAccessibleTextUpdateEvent event(this, 0, old, text_);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void FixedLabel::show_with_frames(std::function<void()> request_frame)
{
    request_frame_ = std::move(request_frame);
    // From now on painting shows shown_, which starts as the current text and follows text_ only
    // on frame_drawn.
    shown_ = text_;
}

void FixedLabel::frame_drawn()
{
    // A frame with no change since the last one does not repaint.
    if (shown_ == text_)
        return;
    shown_ = text_;
    update();
}

// Without a frame callback the latest text is painted at once.
const QString& FixedLabel::shown_text() const { return request_frame_ ? shown_ : text_; }

void FixedLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void FixedLabel::set_box_look(bool box)
{
    box_ = box;
    if (box_) {
        QLineEdit probe;
        probe.setFont(font());
        // A throwaway entry box with the same font supplies the box look's size hints and size
        // policy.
        box_hint_ = probe.sizeHint();
        box_min_hint_ = probe.minimumSizeHint();
        setSizePolicy(probe.sizePolicy());
    }
    updateGeometry();
    update();
}

QSize FixedLabel::sizeHint() const
{
    // At least the entry box's own hint, and wide enough for the fitted text plus the margin and 2
    // more pixels on each side. Example: fitted 60 gives a width of at least 60 + 2*(2+2) = 68.
    if (box_)
        return box_hint_.expandedTo(QSize(fitted_width_ + 2 * (kBoxMargin + 2), box_hint_.height()));
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    // The indent counts only for left or right alignment. Example: fitted 60, indent 3, margins of
    // 1 and font height 14 give 65 by 16.
    const int in = alignment_ & (Qt::AlignLeft | Qt::AlignRight) ? indent() : 0;
    return {fitted_width_ + in + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
}

QStyleOptionFrame FixedLabel::box_panel() const
{
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = contentsRect();
    panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
    panel.midLineWidth = 0;
    // Sunken and read-only, so the style draws the panel of a read-only entry box.
    panel.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    return panel;
}

// An entry box's panel, and its text placed as the box places it.
void FixedLabel::paint_box(QPainter& painter)
{
    const QStyleOptionFrame panel = box_panel();
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    // Clipped to the contents, so text wider than the box does not draw over the frame.
    painter.setClipRect(style()->subElementRect(QStyle::SE_LineEditContents, &panel, this));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(box_text_origin(), shown_text());
}

QPoint FixedLabel::box_text_origin() const
{
    const QStyleOptionFrame panel = box_panel();
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QFontMetrics fm = fontMetrics();
    // Centred vertically by default. Example: top 2, height 20 and font height 14 give 2 + 7/2 =
    // 5. Top or bottom alignment puts the line one pixel in from that edge.
    int top = r.y() + (r.height() - fm.height() + 1) / 2;
    if (alignment_ & Qt::AlignTop)
        top = r.y() + 1;
    else if (alignment_ & Qt::AlignBottom)
        top = r.bottom() + 1 - fm.height() - 1;
    const QRect line(r.x() + kBoxMargin, top, r.width() - 2 * kBoxMargin, fm.height());
    const int used = fm.horizontalAdvance(shown_text()) + 1;
    int x = line.x();
    // Alignment applies only when the text fits. Wider text starts at the left edge and the clip
    // cuts its right end. Example: line width 100 and used 41, right-aligned, give x = line.x() +
    // 58.
    if (used <= line.width()) {
        if (alignment_ & Qt::AlignRight)
            x = line.x() + line.width() - used - 1;
        else if (alignment_ & Qt::AlignHCenter)
            x = line.x() + (line.width() - used) / 2;
    }
    // The baseline point, as drawText and characterRect expect it.
    return {x, line.y() + fm.ascent()};
}

// A plain label's minimum equals its hint, so it is not squeezed below the fitted width.
QSize FixedLabel::minimumSizeHint() const { return box_ ? box_min_hint_ : sizeHint(); }

void FixedLabel::paintEvent(QPaintEvent* event)
{
    // Every paint is reported to the pacer, in either look.
    pacer_->painted();
    if (box_) {
        QPainter painter(this);
        paint_box(painter);
        return;
    }
    // Plain look: QFrame draws the frame, then the text is drawn inside the contents, inset by the
    // indent on the aligned side.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect r = contentsRect();
    const int in = indent();
    if (alignment_ & Qt::AlignLeft)
        r.setLeft(r.left() + in);
    if (alignment_ & Qt::AlignRight)
        r.setRight(r.right() - in);
    style()->drawItemText(&painter, r, int(alignment_), palette(), isEnabled(), shown_text(), foregroundRole());
}

void FixedLabel::changeEvent(QEvent* event)
{
    // A font or style change alters text widths, so the fitted width is worked out again from
    // widest_ and the current text; widths reached by earlier texts are dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitted_width_ = std::max(text_width(widest_), text_width(text_));
        updateGeometry();
    }
    QFrame::changeEvent(event);
}
