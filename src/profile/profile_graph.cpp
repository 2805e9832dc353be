/*
 * Works out the profile graph's coordinate scale, axis texts and collection-period command, and
 * checks the entry boxes' values against their limits. The values are compared as singles, the
 * form the meter and the scale keep them in. The meter's y-scale replies are parsed and combined
 * into an automatic scale only when both reads give numbers in the right order.
 */
#include "profile/profile_graph.h"

#include "frame/meter_limits.h"
#include "graph/trace_graph.h"
#include "platform/canvas.h"
#include "util/number_text.h"

#include <cmath>

namespace profile_graph {

bool set_graph_scale(Canvas& canvas, double top, double bottom)
{
    if (top == bottom)
        return false;
    // y is in trace units (dB times kUnitsPerDb), so the trace points can be drawn without
    // converting them.
    canvas.scale(0, top * trace_graph::kUnitsPerDb, trace_graph::kTracePoints, bottom * trace_graph::kUnitsPerDb);
    return true;
}

QString y_axis_label_text(double v) { return numtext::format(v, QStringLiteral("#0.00")); }
QString x_axis_span_text(double span_ms) { return numtext::format(span_ms, QStringLiteral("#0.00")); }
QString x_axis_left_text(double left_ms) { return numtext::format(left_ms, QStringLiteral("#0.00")); }

float collection_period(float span_ms, float left_ms) { return (span_ms - left_ms) / 1000.0f; }

std::optional<QString> collection_period_command(float span_ms, float left_ms)
{
    // At least 1 ns in ms, so the period in seconds is a normal single too; the lowest compared as the
    // single a typed "1e-6" becomes.
    entry::Limits limits = meter_limits::kCollectionPeriodMs;
    // The low limit is rounded to a single so that a typed "1e-6", which becomes that single, is
    // not refused for falling just below the double limit.
    limits.low = double(float(limits.low));
    if (!entry::fits_single(double(span_ms - left_ms), limits))
        return std::nullopt;
    return numtext::pad_right(QStringLiteral("GRPRD ") + numtext::str_single(collection_period(span_ms, left_ms)),
                              kCommandWidthPeriod);
}

bool accept_y_top(double v, double bottom) { return bottom < v && v < 30; }
bool accept_y_bottom(double v, double top) { return -50 < v && v < top; }
bool accept_x_span(double v, double left_ms) { return left_ms < v && v <= 7000; }

double y_box_value(const QString& box_text)
{
    // Compared as the scale keeps it: a bottom that is the top as a single is no scale.
    const double typed = numtext::val(box_text);
    // Beyond single range the double is kept, so it still fails the limit checks instead of
    // turning into infinity. A typed 0.1 compares as 0.100000001490116.
    return std::abs(typed) <= double(FLT_MAX) ? double(float(typed)) : typed;
}

std::optional<float> x_span(const QString& box_text, float left_ms)
{
    const auto n = entry::sendable(box_text);
    // The span must be one sendable number, lie above the left edge and at most 7000, and give a
    // collection period the meter takes.
    if (!n || !accept_x_span(n->value, left_ms) || !collection_period_command(float(n->value), left_ms))
        return std::nullopt;
    return float(n->value);
}

namespace {
QString scale_reply_text(const QString& reply)
{
    const qsizetype blank = reply.indexOf(u' ');
    // "GRYT 10.5" gives "10.5".
    return blank < 0 ? reply : reply.mid(blank + 1);
}
}  // namespace

double parse_scale_reply(const QString& reply) { return numtext::val(scale_reply_text(reply)); }

std::optional<float> scale_reply_value(const QString& reply)
{
    const QString text = scale_reply_text(reply);
    if (!numtext::val_finds_number(text))
        return std::nullopt;
    const auto v = static_cast<float>(numtext::val(text));
    // A value a Single cannot hold is no usable scale either.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<YScale> auto_y_scale(const std::optional<QString>& bottom_reply, const std::optional<QString>& top_reply)
{
    if (!bottom_reply || !top_reply)
        return std::nullopt;
    const std::optional<float> bottom = scale_reply_value(*bottom_reply);
    const std::optional<float> top = scale_reply_value(*top_reply);
    // Equal top and bottom also fail the test, since they are not in order.
    if (!bottom || !top || !(*bottom < *top))
        return std::nullopt;
    return YScale{*top, *bottom};
}

}  // namespace profile_graph
