/*
 * Answers the readout mode's "O n" requests and the fast talk-only stream, and supplies the level,
 * range, averaging, channel and trigger helpers that other modes share. A request goes from the
 * "O" handler or the read hook to queue_reading. That finds the trigger with next_trigger_us,
 * builds the text with reading_of and sensor_reading, and queues it after the trigger wait plus a
 * latency. All state lives in the meter: its settings strings, its numbers table of bench
 * constants and its seeded noise.
 */
#include "sim/meter_readout.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace sim_readout {
namespace {

// Error texts. A missing argument goes out through command_error; a bad value or the wrong mode
// goes out through execution_error.
const QString missing_parameter = QStringLiteral("-109,\"Missing parameter\"");
const QString illegal_value = QStringLiteral("-224,\"Illegal parameter value\"");
const QString settings_conflict = QStringLiteral("-221,\"Settings conflict\"");

// A bench constant from the meter's numbers table, or the fallback when nothing has set it.
double number(const SimMeter& m, const QString& key, double fallback) { return m.numbers.value(key, fallback); }

bool fast_on(const SimMeter& m) { return m.value(QStringLiteral("FAST")).toUpper() == QLatin1String("ON"); }

bool readout_mode(const SimMeter& m) { return m.operating_mode() == QLatin1String("DIGIT"); }

// Range 1 starts at -70 dBm and each range is 20 dB higher, so range 3 spans -30 to -10 dBm.
double range_bottom(int range) { return -70.0 + 20.0 * (range - 1); }
double range_top(int range) { return range_bottom(range) + 20.0; }

// One noisy reading of a sensor, in dBm.
double sensor_reading(SimMeter& m, const QString& sensor)
{
    if (!m.sensor_fitted(sensor))
        return kMissingSensorDbm;
    const double level = sensor_level_dbm(m, sensor);
    // Averaging narrows the noise by the square root of the count: 0.05 dB with 16 averages gives
    // 0.0125 dB.
    double sigma = number(m, kNoiseDb, 0.05) / std::sqrt(double(averages(m, sensor)));
    const int held = held_range(m, sensor);
    // With auto range the level is never clamped and the noise is not raised.
    if (held == 0)
        return level + m.noise(sigma);
    // Below a held range's bottom the noise grows as amplitude. With held range 2 (bottom -50) and
    // a -60 dBm level, sigma is multiplied by 10^(10/20), about 3.16.
    if (level < range_bottom(held))
        sigma *= std::pow(10.0, (range_bottom(held) - level) / 20.0);
    // The clamp comes after the noise is added, so a held-range reading never exceeds that range's
    // top.
    return std::min(level + m.noise(sigma), range_top(held));
}

QByteArray reading_of(SimMeter& m, const QString& configuration)
{
    const QString c = configuration.toUpper();
    // Configurations name their sensors by letter, so "A-B", "B-A", "A/B" and "B/A" read both.
    // Noise is drawn only for a used sensor, which shifts the seeded sequence seen by later
    // readings.
    const bool uses_a = c.contains(QLatin1Char('A'));
    const bool uses_b = c.contains(QLatin1Char('B'));
    const double a = uses_a ? sensor_reading(m, QStringLiteral("A")) : 0.0;
    const double b = uses_b ? sensor_reading(m, QStringLiteral("B")) : 0.0;
    return QByteArray::number(combine_channel(c, a, b), 'f', 4);
}

QString configuration_of(const SimMeter& m, const QString& channel)
{
    const QString c = m.value(QStringLiteral("CHCFG ") + channel);
    // An unset configuration reads as A.
    return c.isEmpty() ? QStringLiteral("A") : c;
}

// Queues channel's reading to be ready latency_ms after its trigger; nothing when no trigger comes.
void queue_reading(SimMeter& m, const QString& channel, double latency_ms)
{
    // Timing counts from when the command arrived, so the trigger wait and the latency add up. A
    // trigger 300 us later with a 2 ms latency queues the reply 2.3 ms after the command.
    const qint64 start = m.command_time_us();
    const std::optional<qint64> trigger = next_trigger_us(m, channel, start);
    // With no trigger nothing is queued, so the program's read times out.
    if (!trigger)
        return;
    m.reply(reading_of(m, configuration_of(m, channel)), double(*trigger - start) / 1000.0 + latency_ms);
}

qint64 next_edge_us(qint64 t_us, double rate_hz)
{
    const double period_us = 1e6 / rate_hz;
    // Rounds up to a whole multiple of the period counted from bench time 0, and a time exactly on
    // an edge keeps it. At 1000 Hz, 1500 us gives 2000 us and 2000 us stays 2000 us; the 0.5
    // rounds to the nearest microsecond.
    return qint64(std::ceil(double(t_us) / period_us) * period_us + 0.5);
}

}  // namespace

double sensor_level_dbm(const SimMeter& meter, const QString& sensor)
{
    const QString s = sensor.toUpper();
    if (!meter.sensor_fitted(s))
        return kMissingSensorDbm;
    // The calibrator replaces only sensor A's CW level. The zero offset still applies, so a sensor
    // zeroed with RF on reads high.
    if (s == QLatin1String("A") && meter.value(QStringLiteral("RFCAL")).toUpper() == QLatin1String("ON"))
        return kCalibratorDbm + meter.zero_offset_db(s);
    return cw_level_dbm(meter, s) + meter.zero_offset_db(s);
}

double cw_level_dbm(const SimMeter& meter, const QString& sensor)
{
    return sensor.toUpper() == QLatin1String("A") ? number(meter, kLevelA, -10.0) : number(meter, kLevelB, -13.0);
}

int averages(const SimMeter& meter, const QString& sensor)
{
    const QString avg = meter.value(QStringLiteral("AVG ") + sensor.toUpper()).toUpper();
    // The auto count is kept at least 1, so the square-root division in sensor_reading never
    // divides by zero.
    if (avg.startsWith(QLatin1String("AUTO")))
        return std::max(1, int(number(meter, kAutoAverages, 16)));
    // A moving average counts only while "GRSWS ON". Its count is the field after the first comma
    // ("MOV, 8" gives 8), and it is at least 1.
    if (avg.startsWith(QLatin1String("MOV")) &&
        meter.value(QStringLiteral("GRSWS")).toUpper() == QLatin1String("ON")) {
        const int n = int(SimMeter::number_arg(avg.section(QLatin1Char(','), 1, 1)));
        return std::max(1, n);
    }
    return 1;
}

int held_range(const SimMeter& meter, const QString& sensor)
{
    const int r = int(SimMeter::number_arg(meter.value(QStringLiteral("RGH ") + sensor.toUpper())));
    // Any value outside 1..5, including 0 or text that is no number, means auto range.
    return r >= 1 && r <= 5 ? r : 0;
}

// The floor sends a level on a boundary to the higher range: -45 dBm gives floor(25/20) + 1 = 2,
// and -30 dBm gives 3. The result is clamped to 1..5.
int auto_range(double level_dbm) { return std::clamp(int(std::floor((level_dbm + 70.0) / 20.0)) + 1, 1, 5); }

double ranged_level_dbm(double level_dbm, int range)
{
    // Only the top is clamped here; the raised noise below the bottom is handled in
    // sensor_reading.
    return range >= 1 && range <= 5 ? std::min(level_dbm, range_top(range)) : level_dbm;
}

// Noise-free counterpart of reading_of: the same sensors and held-range clamp, with no draws from
// the meter's noise.
double channel_value(const SimMeter& meter, const QString& configuration)
{
    const auto level = [&](const char* s) {
        const QString sensor = QLatin1String(s);
        if (!meter.sensor_fitted(sensor))
            return kMissingSensorDbm;
        return ranged_level_dbm(sensor_level_dbm(meter, sensor), held_range(meter, sensor));
    };
    return combine_channel(configuration, level("A"), level("B"));
}

double combine_channel(const QString& configuration, double a_dbm, double b_dbm)
{
    const QString c = configuration.toUpper();
    if (c == QLatin1String("B"))
        return b_dbm;
    if (c == QLatin1String("A-B"))
        return power_difference_dbm(a_dbm, b_dbm);
    if (c == QLatin1String("B-A"))
        return power_difference_dbm(b_dbm, a_dbm);
    // A ratio of powers in dB is the plain difference of the two dBm values.
    if (c == QLatin1String("A/B"))
        return a_dbm - b_dbm;
    if (c == QLatin1String("B/A"))
        return b_dbm - a_dbm;
    // Any configuration not matched above reads as A.
    return a_dbm;
}

double power_difference_dbm(double minuend_dbm, double subtrahend_dbm)
{
    // Subtracts in milliwatts: -10 dBm less -13 dBm is 0.1 - 0.0501 = 0.0499 mW, about -13.02 dBm.
    const double mw = std::pow(10.0, minuend_dbm / 10.0) - std::pow(10.0, subtrahend_dbm / 10.0);
    // Zero or negative power reads kNoPowerDbm, and so does any result below it.
    return mw > 0 ? std::max(10.0 * std::log10(mw), kNoPowerDbm) : kNoPowerDbm;
}

std::optional<qint64> next_trigger_us(const SimMeter& meter, const QString& channel, qint64 t_us)
{
    const QString source = meter.value(QStringLiteral("TRGSRC ") + channel).toUpper();
    // An unset source behaves as CONT: the reading is taken at the requested time.
    if (source.isEmpty() || source == QLatin1String("CONT"))
        return t_us;
    if (source == QLatin1String("EXTTTL")) {
        const double rate = number(meter, kExtTriggerHz, 0.0);
        if (rate <= 0)
            return std::nullopt;
        return next_edge_us(t_us, rate);
    }
    if (source == QLatin1String("INTA") || source == QLatin1String("INTB")) {
        const QString sensor = source.right(1);
        const double level = SimMeter::number_arg(meter.value(QStringLiteral("TRGLVL ") + channel));
        const double rate = number(meter, kPrfHz, 1000.0);
        // The internal trigger compares the noise-free, unranged level with "TRGLVL n". A level
        // below it, a missing sensor or a non-positive rate never triggers.
        if (!meter.sensor_fitted(sensor) || sensor_level_dbm(meter, sensor) < level || rate <= 0)
            return std::nullopt;
        return next_edge_us(t_us, rate);
    }
    // Any other source name never triggers.
    return std::nullopt;
}

void zero_latency(SimMeter& meter)
{
    // Clears the readout's three delays and also the meter's query_latency_ms.
    meter.numbers[kQueryMs] = 0;
    meter.numbers[kFastMs] = 0;
    meter.numbers[kFastestMs] = 0;
    meter.query_latency_ms = 0;
}

}  // namespace sim_readout

void install_readout_commands(SimMeter& meter)
{
    using Command = SimMeter::Command;
    using namespace sim_readout;

    meter.on(QStringLiteral("O"), [](SimMeter& m, const Command& c) {
        // The checks run in this order: a missing channel is a command error before the value or
        // the mode is looked at.
        if (c.args.isEmpty() || c.args[0].isEmpty()) {
            m.command_error(missing_parameter);
            return;
        }
        const QString channel = c.args[0];
        if (channel != QLatin1String("1") && channel != QLatin1String("2")) {
            m.execution_error(illegal_value);
            return;
        }
        if (!readout_mode(m)) {
            m.execution_error(settings_conflict);
            return;
        }
        queue_reading(m, channel, number(m, kQueryMs, 2.0));
    });

    // FAST is registered with OFF before its handler, so the read hook sees OFF until it is set.
    meter.setting(QStringLiteral("FAST"), QStringLiteral("OFF"));
    meter.on(QStringLiteral("FAST"), [](SimMeter& m, const Command& c) {
        const QString v = c.arg_text.toUpper();
        if (v.isEmpty()) {
            m.command_error(missing_parameter);
            return;
        }
        if (v != QLatin1String("ON") && v != QLatin1String("OFF")) {
            m.execution_error(illegal_value);
            return;
        }
        // The value is stored upper-cased; an empty or unknown argument leaves the earlier value
        // in place.
        m.set_value(QStringLiteral("FAST"), v);
    });

    // In fast mode the meter talks a fresh reading whenever it is read with nothing else to say, unless
    // it is still working through earlier commands (a zero, say).
    meter.read_hook = [](SimMeter& m) {
        // A queued reply, or a meter still busy by the clock, suppresses the fresh reading, so
        // fast talk never adds to an answer already waiting.
        if (!fast_on(m) || !readout_mode(m) || m.reply_pending() || m.busy_until_us() > m.clock().now_us())
            return;
        // Fast talk always reads channel 1; with the display off the shorter kFastestMs latency
        // applies.
        queue_reading(m, QStringLiteral("1"), m.display_on ? number(m, kFastMs, 0.5) : number(m, kFastestMs, 0.2));
    };
}
