#include "platform/title_width.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>
#include <cmath>

namespace title_width {

int needed(double title_advance, double bar_height) { return int(std::ceil(title_advance + 6 * bar_height)); }

QFont bar_font()
{
    QFont f = QApplication::font();
    f.setBold(true);
    return f;
}

int of(const QWidget& window)
{
    const QString title = window.windowTitle().isEmpty() ? QApplication::applicationDisplayName() : window.windowTitle();
    const QFontMetricsF metrics(bar_font());
    // A title bar holds a line of its font with a few pixels round it.
    return needed(metrics.horizontalAdvance(title), metrics.height() + 8);
}

namespace {

constexpr char kSpacerProperty[] = "pelmora_title_spacer";

bool has_title_bar(const QWidget& w)
{
    if (!w.isWindow())
        return false;
    const Qt::WindowType type = w.windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           !w.windowFlags().testFlag(Qt::FramelessWindowHint);
}

void widen(QWidget& w)
{
    const int width = of(w);
    if (auto* box = qobject_cast<QMessageBox*>(&w)) {
        // A message box sets a fixed size from its layout as it shows: the layout is given the width.
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (!grid || box->property(kSpacerProperty).toBool())
            return;
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(width - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
        box->setProperty(kSpacerProperty, true);
        return;
    }
    if (w.maximumWidth() < width)
        w.setMaximumWidth(width);
    if (w.minimumWidth() < width)
        w.setMinimumWidth(width);
    if (w.width() < width)
        w.resize(width, w.height());
}

class Keeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the window's own show handling, so a box that sizes itself then sees the width too.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Main windows open wide for what they hold; their titles change as they work.
            if (has_title_bar(*w) && !w->inherits("QMainWindow"))
                widen(*w);
        }
        return false;
    }
};

}  // namespace

void keep_whole(QCoreApplication& app)
{
    const QString name = QStringLiteral("pelmora_title_width");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* keeper = new Keeper(&app);
    keeper->setObjectName(name);
    app.installEventFilter(keeper);
}

}  // namespace title_width
