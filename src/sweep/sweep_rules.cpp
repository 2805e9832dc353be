/*
 * Turns the source-sweep window's box texts into command lists for the generator and the meter,
 * and holds the window's other rules for axes, cursors, zoom, calibration, the data file and
 * layout. Every box text passes through entry::command or entry::sendable_range before it goes
 * out. A refused box is left out, and a range's two ends go only together, with the start below
 * the stop. range_fields maps a sweep kind to its start and stop members, start box, name and
 * limits, and setup_range, setup_fields and waiting_range_notice all read through it. CalStore
 * keeps state across calls in this order: begin_capture, then take for each block and count_pass
 * for each pass, then end_capture.
 */
#include "sweep/sweep_rules.h"

#include "util/number_text.h"

#include <algorithm>
#include <cmath>

namespace sweep_rules {

namespace {
// Ends the first command of each generator branch and every line of the data file.
const QString kCrLf = QStringLiteral("\r\n");

// Appends prefix + the box's trimmed text + suffix, unless the entry rule refuses the box; at the window's
// load an empty box goes out as it stands.
void add(QStringList& out, const char* prefix, const QString& text, const char* suffix, const entry::Limits& limits,
         bool at_load)
{
    // Only at load does an empty box skip the entry rule, going out as bare prefix and suffix; for
    // example, an empty step count gives "SNS SPS".
    if (at_load && text.isEmpty())
        out << QLatin1String(prefix) + QLatin1String(suffix);
    else if (const auto c = entry::command(QLatin1String(prefix), text, limits, QLatin1String(suffix)))
        out << *c;
}

// The texts of a range's two ends that may go out together: both sendable, the start below the stop. At
// the window's load two empty boxes go out as they stand.
std::optional<std::pair<QString, QString>> sendable_ends(const QString& start, const QString& stop,
                                                         const entry::Limits& limits, bool at_load)
{
    // The load shortcut needs both ends empty; a single empty end still goes through
    // sendable_range.
    if (at_load && start.isEmpty() && stop.isEmpty())
        return std::make_pair(QString(), QString());
    const auto r = entry::sendable_range(start, stop, limits);
    if (!r)
        return std::nullopt;
    // Hands back the texts sendable_range kept for each end, not the raw box texts.
    return std::make_pair(r->start.text, r->stop.text);
}

// Appends the two ends of a range, each prefix + its box's trimmed text + suffix, only together, in the
// order that keeps the generator's range in order against its old stop.
void add_range(QStringList& out, const char* start_prefix, const QString& start, const char* start_suffix,
               const char* stop_prefix, const QString& stop, const char* stop_suffix, const entry::Limits& limits,
               bool at_load, std::optional<float> old_stop)
{
    const auto ends = sendable_ends(start, stop, limits, at_load);
    if (!ends)
        return;
    const QString first = QLatin1String(start_prefix) + ends->first + QLatin1String(start_suffix);
    const QString second = QLatin1String(stop_prefix) + ends->second + QLatin1String(stop_suffix);
    // The range is asked for again only to get the start's numeric value; when it is absent (two
    // empty boxes at load) the start goes first. Example: old stop 3, new range 4 to 6 sends "F2
    // 6GH" before "F1 4GH", so the generator holds old start to 6 and then 4 to 6, never 4 to 3.
    const auto range = entry::sendable_range(start, stop, limits);
    if (range && stop_first(range->start.value, old_stop))
        out << second << first;
    else
        out << first << second;
}

// The boxes of the range a set-up of the sweep kind sends, and the name the window gives that sweep.
struct RangeFields {
    // Member pointers into SweepFields, read as f.*start, so one entry serves both typed and
    // in-force fields.
    QString SweepFields::*start;
    QString SweepFields::*stop;
    Box start_box;
    const char* name;
    // Bound to the namespace constants kLevel or kFrequency, which outlive every RangeFields.
    const entry::Limits& limits;
};
RangeFields range_fields(int sweep_type)
{
    // Any type other than Step or Cw, including values outside the enum, is treated as Analog; at
    // Cw the range is the level sweep's, in level limits.
    switch (sweep_type) {
    case Step: return {&SweepFields::step_start, &SweepFields::step_stop, Box::StepStart, "Step", kFrequency};
    case Cw: return {&SweepFields::level_start, &SweepFields::level_stop, Box::LevelStart, "Level Sweep", kLevel};
    default: return {&SweepFields::analog_start, &SweepFields::analog_stop, Box::AnalogStart, "Analog", kFrequency};
    }
}

// The meter's range command of the sweep in use, both ends carried, the start below the stop.
std::optional<QString> range_command(const SweepFields& f, bool level_sweep, int sweep_type, bool at_load)
{
    // A level sweep has its range at a CW frequency only; a CW frequency sweep has none.
    if (level_sweep ? sweep_type != Cw : sweep_type == Cw)
        return std::nullopt;
    // Picks the same boxes as range_fields, but keyed on level_sweep: the level boxes in a level
    // sweep, and otherwise step or analog by type.
    const QString& start = level_sweep ? f.level_start : sweep_type == Step ? f.step_start : f.analog_start;
    const QString& stop = level_sweep ? f.level_stop : sweep_type == Step ? f.step_stop : f.analog_stop;
    const auto ends = sendable_ends(start, stop, level_sweep ? kLevel : kFrequency, at_load);
    if (!ends)
        return std::nullopt;
    const auto& [a, b] = *ends;
    // Level ends carry no unit, while frequency ends get "GHz" glued to the text; for example,
    // ends "1.5" and "3" give "SRCSTFRQ 1.5GHz;SRCSPFRQ 3GHz".
    if (level_sweep)
        return QStringLiteral("SRCSTPWR ") + a + QStringLiteral("; SRCSPPWR ") + b;
    return QStringLiteral("SRCSTFRQ ") + a + QStringLiteral("GHz;SRCSPFRQ ") + b + QStringLiteral("GHz");
}
}  // namespace

bool stop_first(double new_start, std::optional<float> old_stop)
{
    // The start is narrowed to float to compare as the stored single. With no known stop, the
    // start goes first. A new start of 5 against an old stop of 5 goes stop first; 2 against 5
    // goes start first.
    return old_stop && !(float(new_start) < *old_stop);
}

std::optional<entry::Range> setup_range(const SweepFields& f, int sweep_type)
{
    // The sweep kind's boxes and limits come from range_fields.
    const RangeFields r = range_fields(sweep_type);
    return entry::sendable_range(f.*r.start, f.*r.stop, r.limits);
}

SweepFields setup_fields(const SweepFields& typed, const SweepFields& in_force)
{
    SweepFields out = typed;
    // Each kind's range is checked on its own, so a broken step range reverts without touching a
    // whole analog range; non-range fields always keep their typed text.
    for (const int kind : {Analog, Step, Cw}) {
        const RangeFields r = range_fields(kind);
        if (!entry::sendable_range(typed.*r.start, typed.*r.stop, r.limits)) {
            out.*r.start = in_force.*r.start;
            out.*r.stop = in_force.*r.stop;
        }
    }
    return out;
}

QStringList generator_setup(const SweepFields& f, int sweep_type, bool rf_on, bool at_load, const GeneratorStops& stops)
{
    using meter_limits::kSeconds;
    using meter_limits::kSweepSteps;
    // The list opens with "RF0", and its last entry follows rf_on, so the branch's commands always
    // sit between the two RF commands.
    QStringList out{QStringLiteral("RF0")};
    switch (sweep_type) {
    case Step:
        // The CR LF goes only on the branch's first command.
        out << QStringLiteral("SF1 SSP") + kCrLf;
        add(out, "SNS ", f.step_steps, "SPS", kSweepSteps, at_load);
        add(out, "SDT ", f.step_dwell, "SEC", kSeconds, at_load);
        add_range(out, "F1 ", f.step_start, "GH", "F2 ", f.step_stop, "GH", kFrequency, at_load, stops.frequency);
        add(out, "L1 ", f.level, "DM", kLevel, at_load);
        break;
    case Cw:
        out << QStringLiteral("CF1") + kCrLf;
        add(out, "F1 ", f.cw_freq, "GH", kFrequency, at_load);
        add(out, "PDT ", f.level_dwell, "SEC", kSeconds, at_load);
        // In the CW branch, the start of the level range carries "RF0 " ahead of "L1 ", and its
        // order is judged against the generator's level stop, not its frequency stop.
        add_range(out, "RF0 L1 ", f.level_start, "DM", "L2 ", f.level_stop, "DM", kLevel, at_load, stops.level);
        add(out, "PNS ", f.level_steps, "SPS LSP", kSweepSteps, at_load);
        break;
    default:
        out << QStringLiteral("SF1 SWP") + kCrLf;
        add(out, "SWT", f.analog_time, "SEC", kSeconds, at_load);
        add_range(out, "F1 ", f.analog_start, "GH", "F2 ", f.analog_stop, "GH", kFrequency, at_load, stops.frequency);
        add(out, "L1 ", f.level, "DM", kLevel, at_load);
        break;
    }
    out << (rf_on ? QStringLiteral("RF1") : QStringLiteral("RF0"));
    return out;
}

QStringList meter_sweep_commands(const SweepFields& f, bool level_sweep, int sweep_type, bool at_load)
{
    QStringList out;
    if (level_sweep) {
        // In a level sweep, only the CW type sets both channels' frequency source and the CW
        // frequency; any other type also gets no range from range_command.
        out << QStringLiteral("SRCMOD POWER");
        if (sweep_type == Cw) {
            out << QStringLiteral("CFSRC A, FREQ; CFSRC B, FREQ");
            add(out, "CFFRQ A,", f.cw_freq, "GHZ", kFrequency, at_load);
            add(out, "CFFRQ B,", f.cw_freq, "GHZ", kFrequency, at_load);
        }
    } else {
        out << QStringLiteral("SRCMOD FREQ") << QStringLiteral("CFSRC A, VGHZ; CFSRC B, VGHZ");
    }
    if (const auto range = range_command(f, level_sweep, sweep_type, at_load))
        out << *range;
    return out;
}

std::optional<QString> meter_range_command(const SweepFields& f, bool level_sweep, int sweep_type)
{
    // at_load is fixed to false here, so empty boxes never yield a range command on a box change.
    return range_command(f, level_sweep, sweep_type, false);
}

// A box is a range box exactly when range_partner maps it to another box.
bool is_range_box(Box box) { return range_partner(box) != box; }

Box range_partner(Box box)
{
    switch (box) {
    case Box::AnalogStart: return Box::AnalogStop;
    case Box::AnalogStop: return Box::AnalogStart;
    case Box::StepStart: return Box::StepStop;
    case Box::StepStop: return Box::StepStart;
    case Box::LevelStart: return Box::LevelStop;
    case Box::LevelStop: return Box::LevelStart;
    default: return box;
    }
}

bool is_start_box(Box box) { return box == Box::AnalogStart || box == Box::StepStart || box == Box::LevelStart; }

// Only the three level boxes wait for Enter or focus loss; every other box sends as typed.
bool follows_keys(Box box) { return box != Box::Level && box != Box::LevelStart && box != Box::LevelStop; }

std::optional<entry::Range> box_range(Box box, const QString& text, const QString& partner_text)
{
    // Only LevelStart and LevelStop use level limits. The start box's text is always passed as the
    // range's start, whichever box changed.
    const entry::Limits& limits = box == Box::LevelStart || box == Box::LevelStop ? kLevel : kFrequency;
    return is_start_box(box) ? entry::sendable_range(text, partner_text, limits)
                             : entry::sendable_range(partner_text, text, limits);
}

std::optional<QString> box_command(Box box, const QString& text)
{
    struct Rule {
        const char* prefix;
        const char* suffix;
        const entry::Limits& limits;
    };
    using meter_limits::kSeconds;
    using meter_limits::kSweepSteps;
    // Indexed by int(box), so the rows must follow the Box enum order, 13 rows for kBoxCount.
    // Level and LevelStart share "L1 ", but only LevelStart's suffix adds "LSP".
    static const Rule rules[] = {
        {"F1 ", "GH", kFrequency}, {"F2 ", "GH", kFrequency},    {"SWT ", "SEC", kSeconds}, {"CF1 ", "GH", kFrequency},
        {"F1 ", "GH", kFrequency}, {"F2 ", "GH", kFrequency},    {"SNS ", "SPS", kSweepSteps}, {"SDT ", "SEC", kSeconds},
        {"L1 ", "DM", kLevel},     {"PDT ", "SEC", kSeconds},    {"L1 ", "DM LSP", kLevel},  {"PNS ", "SPS", kSweepSteps},
        {"L2 ", "DM  LSP", kLevel},
    };
    const Rule& r = rules[int(box)];
    return entry::command(QLatin1String(r.prefix), text, r.limits, QLatin1String(r.suffix));
}

bool is_level_box(Box box) { return box == Box::Level || box == Box::LevelStart || box == Box::LevelStop; }

EndState end_state(Box box, const QString& text, const QString& sent, const QString& partner_text)
{
    // The checks run in this order: unchanged from what was sent, whole range, single command. For
    // example, a start of "5" with a stop of "3" makes no range but passes box_command, so it
    // Waits.
    if (text == sent)
        return EndState::InForce;
    if (box_range(box, text, partner_text))
        return EndState::Goes;
    return box_command(box, text) ? EndState::Waits : EndState::Refused;
}

QString waiting_text(Box box)
{
    return is_start_box(box) ? QStringLiteral("Not sent: waits for a Stop above it")
                             : QStringLiteral("Not sent: waits for a Start below it");
}

std::optional<Notice> waiting_range_notice(int sweep_type, const SweepFields& typed, const SweepFields& in_force)
{
    const RangeFields r = range_fields(sweep_type);
    // Each end is judged against its own in-force text, with the other end's typed text as its
    // partner.
    const QString &start = typed.*r.start, &stop = typed.*r.stop;
    const bool waits = end_state(r.start_box, start, in_force.*r.start, stop) == EndState::Waits ||
                       end_state(range_partner(r.start_box), stop, in_force.*r.stop, start) == EndState::Waits;
    if (!waits)
        return std::nullopt;
    return Notice{QLatin1String(r.name) + QStringLiteral(" Start must be below Stop: the sweep keeps its last range."),
                  QStringLiteral("Sweep range out of order")};
}

QString gate_delay_command(float seconds) { return QStringLiteral("GTDLY ") + numtext::str_single(seconds); }

QString gate_width_command(float seconds) { return QStringLiteral("GTGW ") + numtext::str_single(seconds); }

std::optional<QString> channel_command(int index)
{
    // List index maps 0 to A, 1 to B, 2 to A-B and 3 to B-A.
    static const char* const channels[] = {"A", "B", "A-B", "B-A"};
    if (index < 0 || index > 3)
        return std::nullopt;
    return QStringLiteral("CHCFG 1, ") + QLatin1String(channels[index]);
}

// The item's text is read as a number by numtext::val.
int averaging_count(const QString& item) { return int(numtext::val(item)); }

QString x_axis_command(bool level_sweep, bool left, float v)
{
    if (level_sweep)
        return (left ? QStringLiteral("SRCSTPWR ") : QStringLiteral("SRCSPPWR ")) + numtext::str_single(v);
    return (left ? QStringLiteral("SRCSTFRQ ") : QStringLiteral("SRCSPFRQ ")) + numtext::str_single(v) + QStringLiteral("GHZ");
}

QString x_axis_label(bool level_sweep, bool left)
{
    if (level_sweep)
        return left ? QStringLiteral("LH X power update") : QStringLiteral("RH X power update");
    return left ? QStringLiteral("LH X freq update") : QStringLiteral("RH X freq update");
}

std::optional<float> x_axis_entry(bool level_sweep, bool left, const QString& text, double other_end)
{
    const entry::Limits& limits = level_sweep ? kLevel : kFrequency;
    // What the rule lets out a single holds.
    const auto n = entry::sendable(text, limits);
    if (!n)
        return std::nullopt;
    // Both values are narrowed to float before comparing, so equal singles are refused. For
    // example, a left of 2.0 against a right of 2.0 gives none.
    const float v = float(n->value);
    const float other = float(other_end);
    if (left ? !(v < other) : !(other < v))
        return std::nullopt;
    return v;
}

// Both bounds are strict, so a bottom of -80 or a top of 30 is refused.
bool accept_y_bottom(double v, double top) { return v > -80 && v < top; }

bool accept_y_top(double v, double bottom) { return v > bottom && v < 30; }

std::optional<float> y_axis_entry(bool top, const QString& text, float other_end)
{
    // Compared as the scale stores them: a bottom typed a hair below a top of 0.1 is the same single.
    const auto n = entry::sendable(text);
    if (!n)
        return std::nullopt;
    const float v = float(n->value);
    // The typed value is narrowed to float before the limit check, matching the float other_end.
    if (!(top ? accept_y_top(v, other_end) : accept_y_bottom(v, other_end)))
        return std::nullopt;
    return v;
}

std::optional<QPoint> graph_point(const QRectF& scale, const QSize& size, double x, double y)
{
    // Maps scale units linearly to pixels. A zero span gives infinity or NaN, which fails the test
    // below because NaN compares false, so no point is returned.
    const double px = (x - scale.left()) / scale.width() * size.width();
    const double py = (y - scale.top()) / scale.height() * size.height();
    // Keeps px and py well within int range before the conversion.
    const double limit = 1e6;
    if (!(std::abs(px) < limit && std::abs(py) < limit))
        return std::nullopt;
    return QPoint(int(px), int(py));
}

// For example, index 100, left 1, right 3 and start 1 with kPoints 200 give 100 × 0.01 + 1 = 2.0.
double cursor_x(int index, double left, double right, double start) { return index * ((right - left) / kPoints) + start; }

QString cursor_label(int cursor, double power_db, double x, bool level_sweep)
{
    return QStringLiteral("C%1: ").arg(cursor) + numtext::format(power_db, QStringLiteral("##0.000")) +
           QStringLiteral(" dB @ ") + numtext::format(x, QStringLiteral("##0.000")) +
           (level_sweep ? QStringLiteral("dBm") : QStringLiteral("GHz"));
}

QString diff_label(double d) { return numtext::format(d, QStringLiteral("##0.000")) + QStringLiteral(" dB"); }

double value_after_at(const QString& label)
{
    // For "C1: -3.012 dB @ 2.100GHz", mid(at + 2) skips "@ " and reads "2.100GHz".
    const int at = int(label.indexOf(QLatin1String("@ ")));
    return at < 0 ? 0.0 : numtext::val(label.mid(at + 2));
}

QString axis_text(double v) { return numtext::format(v, QStringLiteral("##0.000##")); }

std::pair<double, double> zoom_out(double left, double right, bool frequency_sweep)
{
    // For example, 2 to 4 gives a quarter of 0.5 and a range of 1.5 to 4.5. For 0.002 to 0.01, the
    // left of 0 is raised to 0.001 while the right still goes to 0.012.
    const double quarter = (right - left) / 4;
    double new_left = left - quarter;
    if (frequency_sweep && new_left < kLowestStartGhz)
        new_left = kLowestStartGhz;
    return {new_left, right + quarter};
}

std::pair<double, double> zoom_between(double x1, double x2) { return {std::min(x1, x2), std::max(x1, x2)}; }

std::pair<double, double> centre_on(double left, double right, double centre, bool frequency_sweep)
{
    const double half = (right - left) / 2;
    // Raising the start leaves the stop at centre + half, so the span shrinks instead of shifting.
    double start = centre - half;
    if (frequency_sweep && start < kLowestStartGhz)
        start = kLowestStartGhz;
    return {start, centre + half};
}

std::optional<std::pair<QString, QString>> range_texts(double start, double stop, bool frequency_sweep)
{
    // The numbers are written as text and then judged by the same rule as typed boxes, so ends
    // that meet once written are refused.
    const auto r = entry::sendable_range(numtext::cstr_double(start), numtext::cstr_double(stop),
                                         frequency_sweep ? kFrequency : kLevel);
    if (!r)
        return std::nullopt;
    return std::make_pair(r->start.text, r->stop.text);
}

int turning_point(const float* points, int index, bool to_right)
{
    // The flags record whether any rise and any fall have been seen from the index, with flat
    // steps ignored. The first point where both are set is where the direction reversed. For
    // example, scanning right over 1, 2, 2, 1 from 0 returns 2.
    bool rising = false, falling = false;
    if (to_right) {
        // The start is clamped to 0, and the bound of kPoints - 2 keeps i + 1 inside the trace.
        for (int i = std::max(index, 0); i <= kPoints - 2; ++i) {
            const float d = points[i + 1] - points[i];
            rising = rising || d > 0;
            falling = falling || d < 0;
            if (rising && falling)
                return i;
        }
    } else {
        // The start is clamped to kPoints - 1, and the loop stops at 1 so that i - 1 stays inside
        // the trace.
        for (int i = std::min(index, kPoints - 1); i >= 1; --i) {
            const float d = points[i - 1] - points[i];
            rising = rising || d > 0;
            falling = falling || d < 0;
            if (rising && falling)
                return i;
        }
    }
    // With no reversal, the caller's index comes back unclamped.
    return index;
}

int drag_index(double x)
{
    // Clamps the index to 1..199; only values in between are rounded by cint.
    if (x > 199)
        return 199;
    if (x < 1)
        return 1;
    return numtext::cint(x);
}

int cursor_near(double x, int cursor1, int cursor2)
{
    const int i = numtext::cint(x);
    // Cursor 1 is checked first, so it wins when both cursors lie within one point.
    if (std::abs(i - cursor1) <= 1)
        return 1;
    if (std::abs(i - cursor2) <= 1)
        return 2;
    return 0;
}

std::optional<std::pair<float, float>> auto_scale(const TraceExtremes& e, bool whole_trace_known)
{
    // The extremes are compared after the same division by 1024 that data_file_body applies to
    // trace points; equal results count as flat.
    if (!e.valid || !whole_trace_known || e.max / 1024 == e.min / 1024)
        return std::nullopt;
    return std::make_pair(e.max / 1024, e.min / 1024);
}

std::optional<Rates> rates(qint64 dt_us)
{
    if (dt_us <= 0)
        return std::nullopt;
    // For example, 500000 µs gives 0.5 s, so "500.00" ms a trace and 1 / (0.5 / 200) = "400.0"
    // points a second.
    const double dt = dt_us / 1e6;
    return Rates{numtext::format(dt * 1000.0, QStringLiteral("###0.00")),
                 numtext::format(1.0 / (dt / kPoints), QStringLiteral("###0.0"))};
}

void CalStore::begin_capture()
{
    capture_ = true;
    // Clearing captured_ means a capture that receives no block leaves valid_ as it was.
    captured_ = false;
    passes_left_ = kCalPasses;
}

void CalStore::end_capture()
{
    // valid_ is only ever set here, never cleared, and passes_left_ is reset whether or not a
    // capture was running.
    if (capture_ && captured_)
        valid_ = true;
    capture_ = false;
    passes_left_ = kCalPasses;
}

void CalStore::take(const TraceValues& block, TracePoints& trace)
{
    // Decided once per block. Within the loop, each point is corrected with the old reference
    // before the capture overwrites it.
    const bool correct = valid_ && applied_;
    for (int i = 0; i < block.count; ++i) {
        const float raw = float(block.values[std::size_t(i)]);
        trace[std::size_t(i)] = correct ? raw - reference_[std::size_t(i)] : raw;
        if (capture_) {
            reference_[std::size_t(i)] = raw;
            captured_ = true;
        }
    }
}

bool CalStore::count_pass()
{
    if (!capture_)
        return false;
    // Pre-decrement: with kCalPasses of 3, the third counted pass returns true; outside a capture
    // nothing is counted.
    return --passes_left_ <= 0;
}

QString data_file_body(const QString& identity_lines, bool level_sweep, double left, double right, const float* trace)
{
    // The leading CR LF makes the empty line after the time stamp; identity_lines is inserted as
    // given.
    QString out = kCrLf + identity_lines;
    out += QStringLiteral("Point\t") +
           (level_sweep ? QStringLiteral("Pwr Start\tPwr End") : QStringLiteral("Freq Start\tFreq End")) +
           QStringLiteral("\tdBm Average") + kCrLf;
    // Row i spans left + i·step to left + (i + 1)·step. For example, left 1 and right 3 give a
    // step of 0.01, so row 0 spans 1 to 1.01; its point is divided by 1024.
    const double step = (right - left) / kPoints;
    for (int i = 0; i < kPoints; ++i) {
        out += numtext::str_int(i) + QLatin1Char(' ') + numtext::str_double(left + i * step) + QLatin1Char(' ') +
               numtext::str_double(left + (i + 1) * step) + QLatin1Char(' ') +
               numtext::str_single(trace[i] / 1024.0f) + QLatin1Char(' ') + kCrLf;
    }
    return out;
}

ResizeLayout resize_layout(QSizeF client, QSizeF tab, QRectF graph)
{
    ResizeLayout out;
    const double min_width = 2 * tab.width();
    const double min_height = graph.top() + tab.height();
    // Each dimension raised to its minimum adds one beep, so a window too small both ways beeps
    // twice.
    if (client.width() < min_width) {
        client.setWidth(min_width);
        ++out.beeps;
    }
    if (client.height() < min_height) {
        client.setHeight(min_height);
        ++out.beeps;
    }
    out.client = client;
    out.tab = QRectF(QPointF(0, graph.top()), tab);
    out.frame = QRectF(tab.width(), 0, client.width() - tab.width(), client.height());
    // For example, client 10000, tab 3000 and graph left 200 leave 10000 − 3000 − 200 − 400 =
    // 6400.
    const double width = client.width() - tab.width() - graph.left() - 400;
    if (width > 0)
        graph.setWidth(width);
    else
        ++out.beeps;
    // The height is clamped at 0 and adds no beep.
    graph.setHeight(std::max(0.0, client.height() - graph.top() - 120));
    out.graph = graph;
    return out;
}

}  // namespace sweep_rules
