/*
 * Simulates a meter's profile (trace) mode. capture_settings reads the meter's stored settings
 * into a CaptureSettings, next_trigger finds when the chosen trigger source fires, and capture
 * samples the generator signal through each sensor's path loss, zero offset, floor and noise into
 * 200 points. install_profile_commands makes OGBD combine these into a trace-block reply, and
 * makes the GRY commands share one ScaleState per meter. Other operating modes can register their
 * own OGBD handler with add_trace_mode; these handlers sit in a static map keyed by meter, which a
 * reinstall clears. The defaults inserted into meter.numbers match the fallbacks given to number()
 * throughout.
 */
#include "sim/meter_profile.h"

#include "frame/trace_block.h"
#include "sim/generator_signal.h"
#include "sim/sim_generator.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>
#include <map>
#include <memory>

namespace sim_profile {
namespace {

// The execution error OGBD raises when the current operating mode has no trace.
const QString settings_conflict = QStringLiteral("-221,\"Settings conflict\"");

// Traces of other operating modes, per meter.
std::map<const SimMeter*, QHash<QString, SimMeter::Handler>>& trace_modes()
{
    static std::map<const SimMeter*, QHash<QString, SimMeter::Handler>> table;
    return table;
}

double number(const SimMeter& m, const QString& key, double fallback)
{
    return m.numbers.value(key, fallback);
}

double path_loss(const SimMeter& m, const QString& sensor)
{
    const double a = number(m, kPathLossA, 1.0);
    // Sensor B sits kBBelowA further down: with the defaults, A loses 1 dB and B loses 11 dB.
    return sensor == QLatin1String("B") ? a + number(m, kBBelowA, 10.0) : a;
}

GeneratorSignal signal(const SimMeter& m)
{
    if (!m.generator())
        return GeneratorSignal{};
    // Rise and fall times are held in µs and passed in seconds.
    return signal_of(*m.generator(), number(m, kRiseUs, 2.0) * 1e-6, number(m, kFallUs, 2.0) * 1e-6);
}

bool calibrator_on(const SimMeter& m, const QString& sensor)
{
    // The calibrator feeds sensor A only, and only while RFCAL is ON.
    return sensor == QLatin1String("A") && m.value(QStringLiteral("RFCAL")).toUpper() == QLatin1String("ON");
}

struct ScaleState {
    // Display scale in dB, restored to these values on reset.
    double top = 20.0;
    double bottom = -50.0;
};

QByteArray scale_reply(const char* header, double v)
{
    // For example "GRYT 20.00".
    return QByteArray(header) + ' ' + QByteArray::number(v, 'f', 2);
}

}  // namespace

QByteArray trace_block_of(const std::array<double, 200>& db)
{
    std::array<qint32, trace_block::kPoints> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Quantised in 1/1024 dB steps: -12.5 dB becomes -12800. NaN maps to the smallest qint32
        // and values out of range are clamped.
        const double v = std::round(db[k] * 1024.0);
        values[k] = std::isnan(v) ? std::numeric_limits<qint32>::min()
                                  : qint32(std::clamp(v, double(std::numeric_limits<qint32>::min()),
                                                      double(std::numeric_limits<qint32>::max())));
    }
    return make_trace_block(values);
}

double channel_value(const QString& channel, double a, double b)
{
    if (channel == QLatin1String("B"))
        return b;
    if (channel == QLatin1String("A-B"))
        return a - b;
    if (channel == QLatin1String("B-A"))
        return b - a;
    // Any other channel text, "A" included, gives sensor A.
    return a;
}

namespace {

// The starts of the last captures (at most s.averages) that the meter, capturing back to back at its
// own rate, has finished by time asked. Captures are looked for over the last 2 x averages capture
// cycles; a trigger rarer than that leaves fewer in the average.
std::vector<double> recent_captures(SimMeter& m, const CaptureSettings& s, double asked, double processing_s)
{
    const double capture_s = s.display_delay_s + s.period_s;
    const double cycle_s = capture_s + processing_s;
    const std::size_t wanted = std::size_t(s.averages);
    std::deque<double> starts;
    // With 4 averages and an 11 ms cycle, the search starts 88 ms before asked. Each trigger found
    // moves the search one cycle on, so captures never overlap; the deque keeps the newest 4, and
    // guard bounds the loop.
    double t = asked - 2.0 * double(wanted) * cycle_s;
    for (int guard = 0; guard < 1000000; ++guard) {
        const auto trigger = next_trigger(m, s, t);
        // A capture still running at asked does not count.
        if (!trigger || *trigger + capture_s > asked)
            break;
        starts.push_back(*trigger);
        if (starts.size() > wanted)
            starts.pop_front();
        t = *trigger + cycle_s;
    }
    return {starts.begin(), starts.end()};
}

}  // namespace

CaptureSettings capture_settings(const SimMeter& meter)
{
    CaptureSettings s;
    // Uppercased with spaces removed, so "a - b" becomes "A-B"; any other text leaves s.channel at
    // its default.
    const QString channel = meter.value(QStringLiteral("CHCFG 1")).toUpper().remove(QLatin1Char(' '));
    if (channel == QLatin1String("B") || channel == QLatin1String("A-B") || channel == QLatin1String("B-A"))
        s.channel = channel;
    s.source = meter.value(QStringLiteral("GTSRC")).trimmed().toUpper();
    // Anything other than FALL, including an empty value, counts as rising.
    s.internal_rising = meter.value(QStringLiteral("GTTYP")).trimmed().toUpper() != QLatin1String("FALL");
    s.external_rising = meter.value(QStringLiteral("GTXTTL")).trimmed().toUpper() != QLatin1String("FALL");
    s.trigger_level_dbm = SimMeter::number_arg(meter.value(QStringLiteral("TRGLVL 1")));
    // A negative delay is treated as 0.
    s.display_delay_s = std::max(0.0, SimMeter::number_arg(meter.value(QStringLiteral("DTRGD"))));
    bool ok = false;
    const double period = SimMeter::number_arg(meter.value(QStringLiteral("GRPRD")), 1.0, &ok);
    // An unreadable or non-positive period falls back to 10 ms.
    s.period_s = ok && period > 0 ? period : 0.01;
    if (meter.value(QStringLiteral("GRSWS")).trimmed().toUpper() == QLatin1String("ON")) {
        const QString key = s.channel == QLatin1String("B") ? QStringLiteral("GRSWP B") : QStringLiteral("GRSWP A");
        // The count comes from sensor B's setting only for channel B and is clamped to 1 to 1024;
        // with GRSWS off, averages keeps its default.
        s.averages = std::clamp(int(SimMeter::number_arg(meter.value(key))), 1, 1024);
    }
    return s;
}

double sensor_dbm(SimMeter& meter, const QString& sensor, double t)
{
    if (!meter.sensor_fitted(sensor))
        return kMissingSensorDbm;
    double p;
    if (calibrator_on(meter, sensor))
        p = kCalibratorDbm;
    else
        p = signal(meter).power_dbm(t) - path_loss(meter, sensor);
    // The zero offset applies to the calibrator too; the floor is applied last.
    p += meter.zero_offset_db(sensor);
    return std::max(p, number(meter, kFloorDbm, -60.0));
}

std::optional<double> next_trigger(SimMeter& meter, const CaptureSettings& s, double t)
{
    const double horizon = number(meter, kTriggerHorizonMs, 1000.0) * 1e-3;
    // A continuous source fires at once.
    if (s.source == QLatin1String("CONT"))
        return t;
    if (s.source == QLatin1String("EXTTTL")) {
        const auto edge = signal(meter).next_sync_edge(t, s.external_rising);
        // An edge beyond the horizon counts as none.
        if (edge && *edge <= t + horizon)
            return edge;
        return std::nullopt;
    }
    const QString sensor = s.source == QLatin1String("INTB") ? QStringLiteral("B") : QStringLiteral("A");
    // Any other source text, a missing sensor, or the calibrator on the trigger sensor gives no
    // trigger.
    if ((s.source != QLatin1String("INTA") && s.source != QLatin1String("INTB")) || !meter.sensor_fitted(sensor) ||
        calibrator_on(meter, sensor))
        return std::nullopt;
    // Below the floor the reading never goes down to the level, so it never crosses it.
    if (s.trigger_level_dbm < number(meter, kFloorDbm, -60.0))
        return std::nullopt;
    // Refers the level back to the generator: the sensor reads the source minus the path loss plus
    // the zero offset.
    const double offset = meter.zero_offset_db(sensor) - path_loss(meter, sensor);
    return signal(meter).next_crossing(t, s.trigger_level_dbm, s.internal_rising, offset, horizon);
}

std::array<double, 200> capture(SimMeter& meter, const CaptureSettings& s, double start_s)
{
    std::array<double, 200> out{};
    const GeneratorSignal sig = signal(meter);
    const double floor = number(meter, kFloorDbm, -60.0);
    const double noise = number(meter, kNoiseDb, 0.05);
    const double floor_noise = number(meter, kFloorNoiseDb, 1.0);
    const bool fitted_a = meter.sensor_fitted(QStringLiteral("A"));
    const bool fitted_b = meter.sensor_fitted(QStringLiteral("B"));
    const bool cal_a = calibrator_on(meter, QStringLiteral("A"));
    const double loss_a = path_loss(meter, QStringLiteral("A"));
    const double loss_b = path_loss(meter, QStringLiteral("B"));
    const double zero_a = meter.zero_offset_db(QStringLiteral("A"));
    const double zero_b = meter.zero_offset_db(QStringLiteral("B"));
    const bool need_a = s.channel != QLatin1String("B");
    const bool need_b = s.channel != QLatin1String("A");
    const double dt = s.period_s / 200.0;
    // A point covers its whole time bin: where the bin is longer than the signal's shortest feature, the
    // point is the peak over the bin, else the instant at the bin's start.
    const double feature = sig.shortest_feature_s();
    // With a 10 ms period, dt is 50 µs; sampling only the bin start could miss a 10 µs pulse, so
    // such bins take the peak.
    const bool binned = feature > 0 && dt > feature;
    const double floor_mw = std::pow(10.0, floor / 10.0);
    // floor_spread is the linear excess of the floor noise: 1 dB gives 10^0.1 - 1, about 0.259.
    const double floor_spread = std::pow(10.0, floor_noise / 10.0) - 1.0;
    for (int k = 0; k < 200; ++k) {
        const double t = start_s + s.display_delay_s + k * dt;
        const double source = (binned ? sig.peak_dbm(t, t + dt) : sig.power_dbm(t)) + meter.noise(noise);
        const auto reading = [&](bool fitted, bool cal, double loss, double zero) {
            if (!fitted)
                return kMissingSensorDbm;
            const double p = (cal ? kCalibratorDbm : source - loss) + zero;
            // The sensor's own noise adds as power on top of the floor.
            const double mw = std::max(p, floor) > floor ? std::pow(10.0, p / 10.0) : floor_mw;
            const double noise_mw = floor_noise > 0 ? floor_mw * floor_spread * meter.noise(1.0) : 0.0;
            return 10.0 * std::log10(std::max(mw + noise_mw, floor_mw * 1e-3));
        };
        // A sensor the channel does not use is not computed and reads 0.
        const double a = need_a ? reading(fitted_a, cal_a, loss_a, zero_a) : 0.0;
        // The calibrator never feeds B, so false is passed.
        const double b = need_b ? reading(fitted_b, false, loss_b, zero_b) : 0.0;
        out[std::size_t(k)] = channel_value(s.channel, a, b);
    }
    return out;
}

void add_trace_mode(SimMeter& meter, const QString& operating_mode, SimMeter::Handler handler)
{
    // The mode is stored uppercased; OGBD looks it up with operating_mode() as that returns it.
    trace_modes()[&meter][operating_mode.toUpper()] = std::move(handler);
}

}  // namespace sim_profile

void install_profile_commands(SimMeter& meter)
{
    using namespace sim_profile;
    using Command = SimMeter::Command;

    // A reinstall drops the trace modes that other modes registered.
    trace_modes().erase(&meter);
    const std::pair<QString, double> defaults[] = {
        {kPathLossA, 1.0}, {kBBelowA, 10.0},  {kFloorDbm, -60.0},    {kNoiseDb, 0.05},
        {kFloorNoiseDb, 1.0}, {kRiseUs, 2.0}, {kFallUs, 2.0}, {kProcessingMs, 1.0}, {kTriggerHorizonMs, 1000.0},
    };
    for (const auto& [key, value] : defaults)
        meter.numbers.insert(key, value);

    auto scale = std::make_shared<ScaleState>();
    // The ScaleState is shared by the reset hook and the GRY handlers below through the shared
    // pointer.
    meter.on_reset([scale](SimMeter&) { *scale = ScaleState{}; });

    meter.on(QStringLiteral("OGBD"), [](SimMeter& m, const Command& c) {
        const QString mode = m.operating_mode();
        // Outside PROFILE, OGBD uses a registered trace mode, or raises the settings conflict if
        // there is none.
        if (mode != QLatin1String("PROFILE")) {
            const auto table = trace_modes().find(&m);
            if (table != trace_modes().end()) {
                const auto it = table->second.constFind(mode);
                if (it != table->second.constEnd()) {
                    const SimMeter::Handler handler = *it;
                    handler(m, c);
                    return;
                }
            }
            m.execution_error(settings_conflict);
            return;
        }
        const CaptureSettings s = capture_settings(m);
        const double asked = m.command_time_us() / 1e6;
        const double processing_s = number(m, kProcessingMs, 1.0) * 1e-3;
        // Averaging: the moving average of the captures already made, answered at once.
        std::vector<double> starts = s.averages > 1 ? recent_captures(m, s, asked, processing_s) : std::vector<double>{};
        double ready = asked;
        // With averaging off, or with no averaged capture finished yet, the next single trigger is
        // used and the reply waits for it; an averaged answer waits only for processing.
        if (starts.empty()) {
            const auto trigger = next_trigger(m, s, asked);
            if (!trigger)
                return;  // no trigger: the meter stays silent
            starts.push_back(*trigger);
            ready = *trigger + s.display_delay_s + s.period_s;
        }
        std::array<double, 200> sum{};
        for (double start : starts) {
            const std::array<double, 200> one = capture(m, s, start);
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += one[k];
        }
        for (double& v : sum)
            v /= double(starts.size());
        m.reply_raw(trace_block_of(sum), (ready - asked + processing_s) * 1000.0);
    });

    const auto set_scale = [scale](bool top) {
        return [scale, top](SimMeter& m, const Command& c) {
            // When the value is not a number, number_or_error gives nothing and the scale stays
            // unchanged.
            if (const std::optional<double> v = m.number_or_error(c))
                (top ? scale->top : scale->bottom) = *v;
        };
    };
    meter.on(QStringLiteral("GRYT"), set_scale(true));
    meter.on(QStringLiteral("GRYB"), set_scale(false));
    meter.on(QStringLiteral("GRYT?"), [scale](SimMeter& m, const Command&) { m.reply(scale_reply("GRYT", scale->top)); });
    meter.on(QStringLiteral("GRYB?"), [scale](SimMeter& m, const Command&) {
        m.reply(scale_reply("GRYB", scale->bottom));
    });
    meter.on(QStringLiteral("GRAUTO"), [scale](SimMeter& m, const Command&) {
        CaptureSettings s = capture_settings(m);
        // Continuous, so autoscale captures at once whatever the trigger setting.
        s.source = QStringLiteral("CONT");
        const std::array<double, 200> trace = capture(m, s, m.command_time_us() / 1e6);
        const auto [lo, hi] = std::minmax_element(trace.begin(), trace.end());
        // Rounded out to 5 dB steps with 5 dB margin: a highest point of -3.2 dB gives top 5, a
        // lowest of -47 dB gives bottom -55; both are clamped to -100 to 50.
        scale->top = std::clamp(5.0 * std::ceil(*hi / 5.0) + 5.0, -100.0, 50.0);
        scale->bottom = std::clamp(5.0 * std::floor(*lo / 5.0) - 5.0, -100.0, 50.0);
        // The meter stays busy for one capture's length.
        m.busy_for_ms((s.display_delay_s + s.period_s) * 1000.0);
    });
}
