#include "platform/frame_pacer.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

FramePacer::FramePacer(QWidget* widget) : QObject(widget), widget_(widget)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { frame(); });
}

void FramePacer::frame()
{
    if (before_frame)
        before_frame();
    widget_->update();
    // A hidden widget is not painted: no frame of its waits, and its next change gets one again.
    issued_ = widget_->isVisible();
}

int FramePacer::interval_ms() const
{
    const QScreen* screen = widget_->screen();
    double rate = screen ? screen->refreshRate() : 60.0;
    if (!std::isfinite(rate) || rate < 24 || rate > 500)
        rate = 60.0;
    return std::max(1, int(std::floor(1000.0 / rate)));
}

void FramePacer::request()
{
    if (timer_.isActive())
        return;
    if (issued_) {
        // The frame is asked for but not yet painted: this change is painted with it, and so is what
        // the work before the frame does about it.
        if (before_frame)
            before_frame();
        return;
    }
    const qint64 since = since_paint_.isValid() ? since_paint_.elapsed() : -1;
    const int interval = interval_ms();
    if (since < 0 || since >= interval)
        frame();
    else
        timer_.start(int(interval - since));
}

void FramePacer::painted()
{
    // A paint for another reason (a widget over it, an exposure) leaves a waiting frame to come.
    issued_ = false;
    since_paint_.start();
}
