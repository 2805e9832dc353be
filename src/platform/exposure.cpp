#include "platform/exposure.h"

#include "platform/clock.h"

#include <QWidget>
#include <QWindow>

namespace {

bool exposed(const QWidget& w)
{
    const QWindow* window = w.window()->windowHandle();
    return window && window->isExposed();
}

}  // namespace

bool wait_until_exposed(QWidget& w, Clock& clock, double max_ms)
{
    const qint64 end = clock.now_us() + qint64(max_ms * 1000.0);
    for (;;) {
        if (exposed(w))
            return true;
        if (!w.isVisible() || clock.now_us() >= end)
            return false;
        // The window manager's map and expose come as events; clicks meanwhile wait.
        clock.yield(true);
        if (exposed(w))
            return true;
        clock.sleep_ms(2.0);
    }
}
