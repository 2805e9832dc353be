#pragma once

class Clock;
class QWidget;

// How long a newly shown window is given to reach the screen before a blocking step goes on without it:
// long enough for a window manager to frame and map it, short enough not to be felt.
constexpr double kExposeWaitMs = 300.0;

// Yields until the window of w is on the screen (a window manager maps it some passes after show()),
// at most max_ms on the clock. True when it is there; false when it is hidden or the time ran out.
bool wait_until_exposed(QWidget& w, Clock& clock, double max_ms = kExposeWaitMs);
