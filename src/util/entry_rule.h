#pragma once

// The one rule by which a box's text may reach an instrument, whatever the path: typing, Enter, leaving
// the box, a set-up, an axis box, a zoom, a menu, a run that sends its settings again. What is refused
// sends nothing, and the window keeps showing what the instruments have.

#include <QString>
#include <cfloat>
#include <optional>

namespace entry {

// What a box may hold to reach an instrument. Whatever the limits, a value must be one an instrument's
// single-precision setting holds: finite, at most FLT_MAX in size, and 0 only as written (a text such as
// "1e-400" or "1e-46", which no single holds, is refused).
struct Limits {
    double low = -FLT_MAX;    // lowest value an instrument takes
    double high = FLT_MAX;    // highest
    bool above_zero = false;  // frequencies, times, widths, periods, rates: a normal single above 0
    bool whole = false;       // counts: whole numbers only
};

// The longest number text a box may send: more digits than any single holds, and no instrument of the
// family reads a longer number.
inline constexpr qsizetype kMaxTextChars = 24;

// A box's text as it goes out: the blanks and tabs round it trimmed (Val and the instruments skip them).
QString trimmed(const QString& box_text);

// A number a box may send: the trimmed text, which the command carries, and its value.
struct Number {
    QString text;
    double value = 0;
};

// The box's text, trimmed, when it is one number (is_well_formed_number) of at most kMaxTextChars that
// a single holds, within the limits; none otherwise.
std::optional<Number> sendable(const QString& box_text, const Limits& limits = {});

// A value the program works out and writes as a single, held to the same rule: finite as a single, 0
// or at least the smallest normal single in size, within the limits.
bool fits_single(double value, const Limits& limits = {});

// head + the box's text, trimmed, + tail: the command a box sends; nothing when sendable() refuses the text.
std::optional<QString> command(const QString& head, const QString& box_text, const Limits& limits = {},
                               const QString& tail = {});

// A start and a stop that may go out together: each sendable within the limits, the start below the stop.
// A range goes to every instrument that takes it, or to none.
struct Range {
    Number start;
    Number stop;
};
std::optional<Range> sendable_range(const QString& start_text, const QString& stop_text, const Limits& limits = {});

}  // namespace entry
