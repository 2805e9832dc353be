/*
 * Sizes and places a window's frame within a screen's work area, the client clamped between the
 * minimum and the room the frame leaves.
 */
#include "frame/window_fit.h"

WindowFit fit_in_work_area(QSize wanted, QSize minimum, const QRect& work, const QMargins& frame)
{
    const QSize edges(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = wanted.boundedTo(work.size() - edges).expandedTo(minimum);
    const QSize outer = client + edges;
    // E.g. a work area 1000 wide and a 600-wide frame: left = 500 - 300 = 200 from the area's
    // edge.
    const int left = outer.width() < work.width() ? work.width() / 2 - outer.width() / 2 : 0;
    const int top = outer.height() < work.height() ? work.height() / 2 - outer.height() / 2 : 0;
    return {client, work.topLeft() + QPoint(left, top)};
}
