/*
 * Turns an amplifier test's trace into gain and compression figures, both as shown text and as
 * kept values. It checks a run's frequency entries into a plan of frequencies or a refusal, and
 * builds the generator and meter command texts. It also keeps a run's results with their gain and
 * compression ranges. measure calls gain_db and then compression_dbm, because compression is found
 * against the gain as shown. Plans go through entry::sendable against meter_limits, and refusal_of
 * turns an entry above the top into a message that names the top.
 */
#include "sweep/amp_rules.h"

#include "frame/meter_limits.h"
#include "util/entry_rule.h"
#include "util/number_text.h"

#include <cmath>

namespace amp_rules {

// Mean of the first kGainPoints trace values divided by 1024, so the trace must hold at least that
// many. Example: values that are all 10240 give 10 dB.
double gain_db(const float* trace)
{
    double sum = 0;
    for (int i = 0; i < kGainPoints; ++i)
        sum += trace[i];
    return sum / kGainPoints / 1024.0;
}

// The gain as shown; measure parses this text back for the value a run keeps.
QString gain_text(double gain) { return numtext::format(gain, QStringLiteral("##0.000 dB")); }

std::optional<double> compression_dbm(const float* trace, const QString& gain_shown, double left, double right)
{
    // The gain as shown, parsed back, so the search compares against the same figure the user
    // sees.
    const double gain = numtext::val(gain_shown);
    // Looks for the first of 200 points whose level, divided by 1024, is 1 dB or more below the
    // gain. Its index is spread over left..right in 200 steps. Example: left -20, right 0 and i =
    // 150 give -20 + 150 * 20 / 200 = -5 dBm.
    for (int i = 0; i < 200; ++i) {
        if (gain - trace[i] / 1024.0 >= 1.0)
            return left + i * (right - left) / 200;
    }
    // No point falls that far, so there is no compression; compression_text shows it as N/A.
    return std::nullopt;
}

QString compression_text(const std::optional<double>& dbm)
{
    return dbm ? numtext::format(*dbm, QStringLiteral("##0.000 dBm")) : QStringLiteral("N/A");
}

namespace {

const Refusal kStartRefusal{QStringLiteral("Please enter a start frequency greater than 0."), QStringLiteral("Start frequency")};
const Refusal kStopRefusal{QStringLiteral("Please enter a stop frequency greater than 0."), QStringLiteral("Stop frequency")};

// A frequency above every instrument's top is refused with the top named, anything else as not above 0.
Refusal refusal_of(const QString& text, const Refusal& not_above_zero)
{
    // Only a well-formed number above the top gets the top named. Its refusal keeps the first five
    // words and appends the top: "Please enter a start frequency greater than 0." becomes "Please
    // enter a start frequency of at most 110 GHz."
    const QString number = entry::trimmed(text);
    if (!numtext::is_well_formed_number(number) || numtext::val(number) <= meter_limits::kFrequencyGhz.high)
        return not_above_zero;
    return Refusal{not_above_zero.text.section(QLatin1Char(' '), 0, 4) + QStringLiteral(" of at most 110 GHz."),
                   not_above_zero.title};
}

}  // namespace

std::optional<Measured> measure(const float* trace, double left, double right)
{
    Measured m;
    const double gain = gain_db(trace);
    m.gain_text = gain_text(gain);
    const auto comp = compression_dbm(trace, m.gain_text, left, right);
    m.compression_text = compression_text(comp);
    // What a run keeps is the value shown.
    const double gain_kept = numtext::val(m.gain_text);
    // No compression is kept as kNoCompression, which Results::add leaves out of the compression
    // range and cursor_readout shows as N/A.
    const double comp_kept = comp ? numtext::val(m.compression_text) : kNoCompression;
    using entry::fits_single;
    // Refused when fits_single rejects the raw or the shown gain, or either compression value when
    // there is one. Both kept values are narrowed to float just below.
    if (!fits_single(gain) || !fits_single(gain_kept) || (comp && (!fits_single(*comp) || !fits_single(comp_kept))))
        return std::nullopt;
    m.gain = float(gain_kept);
    m.compression = float(comp_kept);
    return m;
}

Plan single_plan(const QString& start_text)
{
    Plan plan;
    // A start that sendable accepts within the frequency limits gives a one-frequency plan with
    // its entered text; anything else gives only a refusal.
    if (const auto start = entry::sendable(start_text, meter_limits::kFrequencyGhz)) {
        plan.start = start->text;
        plan.frequencies.push_back(start->value);
    } else {
        plan.refusal = refusal_of(start_text, kStartRefusal);
    }
    return plan;
}

Plan frequency_plan(const QString& start_text, const QString& stop_text, const QString& step_text)
{
    Plan plan;
    // Anything but a number is refused first; a start at or below 0 only after the span's own checks.
    const auto start_number = entry::sendable(start_text);
    if (!start_number) {
        plan.refusal = kStartRefusal;
        return plan;
    }
    // No frequency of the run may pass the kind's top; the start and step are held below the stop.
    const auto stop_number = entry::sendable(stop_text, entry::Limits{-FLT_MAX, meter_limits::kFrequencyGhz.high});
    if (!stop_number) {
        plan.refusal = refusal_of(stop_text, kStopRefusal);
        return plan;
    }
    // The step is held to the same limits as a frequency.
    const auto step_number = entry::sendable(step_text, meter_limits::kFrequencyGhz);
    if (!step_number) {
        plan.refusal = Refusal{QStringLiteral("Please enter a frequency step greater than 0."),
                               QStringLiteral("Frequency step")};
        return plan;
    }
    const double start = start_number->value;
    const double stop = stop_number->value;
    const double step = step_number->value;
    // Checked before the point count, so a reversed span is never divided by the step.
    if (stop < start) {
        plan.refusal = Refusal{QStringLiteral("Please change starting frequency"), QStringLiteral("Start frequency too high")};
        return plan;
    }
    // The point count is judged from the quotient before any frequency is made. Example: a span of
    // 10 with a step of 0.001 gives 10000.
    if ((stop - start) / step > kMaxPoints) {
        plan.refusal = Refusal{QStringLiteral("Please change the Stepping frequency"),
                               QStringLiteral("Too many frequency points")};
        return plan;
    }
    // A stop not above 0 is refused with the start, as stop >= start here.
    if (!(start > 0)) {
        plan.refusal = kStartRefusal;
        return plan;
    }
    plan.start = start_number->text;
    // Each frequency from its index, with room for the rounding of the span's quotient, so the last one
    // is never lost.
    const long long last = std::llround(std::floor((stop - start) / step + 1e-9));
    // Example: start 1, stop 2, step 0.1. The quotient may come out just under 10; with the 1e-9
    // added, the floor gives 10, so 11 frequencies run from 1.0 to 2.0. Each is start + k * step,
    // so no error builds up from step to step.
    for (long long k = 0; k <= last; ++k)
        plan.frequencies.push_back(start + double(k) * step);
    return plan;
}

// Example: 2.5 GHz gives "F1", then str_double(2.5), then " GH".
QString generator_frequency_command(double ghz) { return QStringLiteral("F1") + numtext::str_double(ghz) + QStringLiteral(" GH"); }

QString meter_frequency_command(const QString& sensor, double ghz)
{
    return QStringLiteral("CFFRQ ") + sensor + QLatin1Char(',') + numtext::str_double(ghz) + QStringLiteral("GHZ");
}

// Kind 1 gives the fixed type and its value, and kind 2 the table type and its number. Any other
// kind gives one command that turns the offset off.
QStringList offset_commands(const QString& sensor, int kind, double fixed_db, int table)
{
    const QString head = QStringLiteral("OFFTYP ") + sensor;
    if (kind == 1)
        return {head + QStringLiteral(", FIXED"), QStringLiteral("OFFFIX ") + sensor + QStringLiteral(", ") + numtext::str_double(fixed_db)};
    if (kind == 2)
        return {head + QStringLiteral(", TABLE"), QStringLiteral("OFFTBL ") + sensor + QStringLiteral(", ") + numtext::str_int(table)};
    return {head + QStringLiteral(", OFF")};
}

void Results::add(double ghz, float gain, float compression)
{
    // The first point sets both gain bounds. A later point can move at most one bound, which is
    // enough once both are set.
    const bool first = points_.empty();
    points_.push_back(Point{ghz, gain, compression});
    if (first) {
        gain_max_ = gain_min_ = gain;
    } else if (gain > gain_max_) {
        gain_max_ = gain;
    } else if (gain < gain_min_) {
        gain_min_ = gain;
    }
    // A point without compression still counts as a point but never touches the compression range.
    // comp_valid_ tells whether any point has had compression.
    if (compression == kNoCompression)
        return;
    if (!comp_valid_) {
        comp_max_ = comp_min_ = compression;
        comp_valid_ = true;
    } else if (compression > comp_max_) {
        comp_max_ = compression;
    } else if (compression < comp_min_) {
        comp_min_ = compression;
    }
}

Readout cursor_readout(const Results& r, int i)
{
    // An index outside the results gives empty gain and compression texts and N/A as the
    // frequency.
    if (r.empty() || i < 0 || i >= r.count())
        return {QString(), QString(), QStringLiteral("N/A")};
    const float c = r.compression(i);
    // Gain and compression as cstr_single gives them, with N/A for no compression, and the
    // frequency to three decimals.
    return {numtext::cstr_single(r.gain(i)), c == kNoCompression ? QStringLiteral("N/A") : numtext::cstr_single(c),
            numtext::format(r.frequency(i), QStringLiteral("##0.000"))};
}

}  // namespace amp_rules
