#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Allowance for a window manager's title bar and borders while a window's own are not yet known (they
// are only once it is on the screen): about what the common desktops add.
constexpr QMargins kFrameAllowance(4, 32, 4, 4);

// A top-level window's size inside its frame and where its frame's corner goes.
struct WindowFit {
    QSize client;
    QPoint frame_top_left;
    bool operator==(const WindowFit&) const = default;
};

// The whole frame within the work area: the wanted size where the area has room for it with the frame,
// never below the minimum; the frame centred, or at the area's corner where it is larger than the area.
WindowFit fit_in_work_area(QSize wanted, QSize minimum, const QRect& work, const QMargins& frame);
