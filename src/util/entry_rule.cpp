/*
 * Decides whether a box's text may go out to an instrument. sendable trims the text, checks its
 * length and form, reads it with numtext::val and holds the value to the limits; command and
 * sendable_range refuse whatever sendable refuses, and fits_single holds a computed value to the
 * same limits.
 */
#include "util/entry_rule.h"

#include "util/number_text.h"

#include <cmath>

namespace entry {

QString trimmed(const QString& box_text)
{
    qsizetype from = 0;
    qsizetype to = box_text.size();
    // Only spaces and tabs are blanks here, so a newline or other whitespace stays in the text and
    // is_well_formed_number then judges it.
    const auto blank = [&](qsizetype i) { return box_text[i] == u' ' || box_text[i] == u'\t'; };
    while (from < to && blank(from))
        ++from;
    while (to > from && blank(to - 1))
        --to;
    return box_text.mid(from, to - from);
}

namespace {
bool within(double v, const Limits& limits)
{
    // 1e39 is above FLT_MAX and 1e-40 is nonzero but below FLT_MIN, so both are refused; 0 passes.
    if (!std::isfinite(v) || std::abs(v) > double(FLT_MAX) || (v != 0 && std::abs(v) < double(FLT_MIN)))
        return false;
    // With above_zero set, !(v > 0) refuses 0 as well as every negative value.
    if (v < limits.low || v > limits.high || (limits.above_zero && !(v > 0)))
        return false;
    // With whole set, 16.4 differs from floor(16.4) = 16 and is refused.
    return !limits.whole || v == std::floor(v);
}

// A digit other than 0 before the exponent: the text is not zero, whatever Val makes of it.
bool written_nonzero(const QString& text)
{
    // The scan stops at the exponent, so the 1 in "0e1" does not count, while "1e-400" finds its 1
    // and is reported nonzero.
    for (const QChar c : text) {
        if (c == u'e' || c == u'E')
            break;
        if (c >= u'1' && c <= u'9')
            return true;
    }
    return false;
}
}  // namespace

std::optional<Number> sendable(const QString& box_text, const Limits& limits)
{
    Number n{trimmed(box_text), 0};
    if (n.text.size() > kMaxTextChars || !numtext::is_well_formed_number(n.text))
        return std::nullopt;
    n.value = numtext::val(n.text);
    // A text Val reads as 0 though it has a nonzero digit, such as "1e-400", is refused rather
    // than sent as 0.
    if (!within(n.value, limits) || (n.value == 0 && written_nonzero(n.text)))
        return std::nullopt;
    return n;
}

std::optional<QString> command(const QString& head, const QString& box_text, const Limits& limits, const QString& tail)
{
    if (const auto n = sendable(box_text, limits))
        return head + n->text + tail;
    return std::nullopt;
}

bool fits_single(double value, const Limits& limits)
{
    return within(value, limits) && (value == 0 || std::abs(float(value)) >= FLT_MIN);
}

std::optional<Range> sendable_range(const QString& start_text, const QString& stop_text, const Limits& limits)
{
    auto start = sendable(start_text, limits);
    auto stop = sendable(stop_text, limits);
    // In order as the instruments hold them, as singles.
    if (!start || !stop || !(float(start->value) < float(stop->value)))
        return std::nullopt;
    return Range{*start, *stop};
}

}  // namespace entry
