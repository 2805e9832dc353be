/*
 * Turns the user's amplifier request into an AmplifierPath for the simulated source-sweep bench.
 * amplifier_request looks for the spec on the command line, where the last matching argument wins,
 * and reads the settings store only when no argument was given. It then passes the spec to
 * amplifier_from_text, which starts from an AmplifierPath with p1 set to kDefaultP1Dbm and
 * overwrites one field for each NAME=VALUE item through the member pointers in kItems. The first
 * bad item stops parsing and leaves a problem text with no amplifier. put_in installs a parsed
 * path on a meter's bench, and amplifier_summary describes one.
 */
#include "sim/amplifier_option.h"

#include "platform/settings_store.h"
#include "util/number_text.h"

#include <algorithm>
#include <iterator>

namespace sim_sweep {

namespace {

const QString kOption = QStringLiteral("--sim-amplifier");
// Inside the source-sweep window's first level sweep (-10 to +10 dBm), above the points its gain is
// taken from: that sweep shows both figures as it stands.
constexpr double kDefaultP1Dbm = 0.0;

// Six significant digits in 'g' form, so range ends print as "-20" or "60" with no trailing zeros.
QString figure(double v) { return QString::number(v, 'g', 6); }

// Each item with the range a bench could have: the trace then holds every figure the amplifier gives.
struct Item {
    const char* name;
    // A pointer to member, so one loop can set any figure with amp.*field.
    double AmplifierPath::*field;
    const char* unit;
    double low, high;
};
constexpr Item kItems[] = {
    {"gain", &AmplifierPath::gain_db, "dB", -20, 60},
    {"p1", &AmplifierPath::p1_dbm, "dBm", -40, 40},
    {"gain-slope", &AmplifierPath::gain_slope_db_per_ghz, "dB per GHz", -2, 2},
    {"p1-slope", &AmplifierPath::p1_slope_db_per_ghz, "dB per GHz", -2, 2},
    // Losses are losses: a negative one would make the coupler or attenuator a gain.
    {"coupler", &AmplifierPath::coupler_db, "dB", 0, 60},
    {"attenuator", &AmplifierPath::attenuator_db, "dB", 0, 60},
};

}  // namespace

AmplifierRequest amplifier_from_text(const QString& spec)
{
    // A default request has neither an amplifier nor a problem, which is what "off" returns: the
    // fixture stays.
    AmplifierRequest r;
    const QString text = spec.trimmed();
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return r;
    if (text.isEmpty()) {
        r.problem = QStringLiteral("needs \"on\", \"off\" or items such as \"gain=25,p1=-3\", not \"%1\"").arg(spec);
        return r;
    }
    AmplifierPath amp;
    // Set before the items are read, so a "p1=" item still overrides it; "on" alone gives this
    // amplifier unchanged.
    amp.p1_dbm = kDefaultP1Dbm;
    if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) != 0) {
        for (const QString& raw : text.split(QLatin1Char(','))) {
            const QString item = raw.trimmed();
            const int eq = item.indexOf(QLatin1Char('='));
            // With no '=' sign, indexOf gives -1 and left(-1) returns the whole item, so "gain"
            // becomes the name with an empty value, and that value then fails the number check. A
            // trailing comma gives an empty name, which is reported as unknown.
            const QString name = item.left(eq).trimmed().toLower();
            const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
            const auto known = std::find_if(std::begin(kItems), std::end(kItems),
                                            [&](const Item& i) { return name == QLatin1String(i.name); });
            if (known == std::end(kItems)) {
                r.problem = QStringLiteral("unknown item \"%1\" (gain, p1, gain-slope, p1-slope, coupler, attenuator)")
                                .arg(item);
                return r;
            }
            const double v = value.toDouble();
            if (!numtext::is_well_formed_number(value) || !(v >= known->low && v <= known->high)) {
                r.problem = QStringLiteral("\"%1\" needs a number of %2 from %3 to %4, not \"%5\"")
                                .arg(name, QLatin1String(known->unit), figure(known->low), figure(known->high), value);
                return r;
            }
            // Later items overwrite earlier ones: "gain=10,gain=30" gives 30.
            amp.*(known->field) = v;
        }
    }
    r.amplifier = amp;
    return r;
}

AmplifierRequest amplifier_request(const QStringList& arguments, const SettingsStore* settings)
{
    std::optional<QString> spec;
    QString source;
    // Index 0 is skipped as the program name; each matching argument overwrites spec, so the last
    // one counts.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kOption)
            spec = QStringLiteral("on");
        else if (arguments[i].startsWith(kOption + QLatin1Char('=')))
            spec = arguments[i].mid(kOption.size() + 1);
        else
            continue;
        source = kOption;
    }
    if (!spec && settings) {
        spec = settings->read(QStringLiteral("Simulator"), QStringLiteral("Amplifier"));
        source = QStringLiteral("[Simulator] Amplifier");
    }
    if (!spec)
        return {};
    AmplifierRequest r = amplifier_from_text(*spec);
    if (!r.problem.isEmpty())
        r.problem = QStringLiteral("%1: %2; the source-sweep bench keeps its fixture.").arg(source, r.problem);
    return r;
}

void put_in(SimMeter& meter, const AmplifierPath& amplifier)
{
    // make_shared builds a new AmplifierPath from the argument, so the bench holds its own copy.
    bench_of(meter).path = std::make_shared<AmplifierPath>(amplifier);
}

QString amplifier_summary(const AmplifierPath& amplifier)
{
    QString s = QStringLiteral("gain %1 dB, 1 dB compression at %2 dBm input (at 1 GHz)")
                    .arg(figure(amplifier.gain_db), figure(amplifier.p1_dbm));
    // Slopes are shown only when at least one is non-zero, as in the header's example.
    if (amplifier.gain_slope_db_per_ghz != 0 || amplifier.p1_slope_db_per_ghz != 0)
        s += QStringLiteral(", slopes %1 and %2 dB per GHz")
                 .arg(figure(amplifier.gain_slope_db_per_ghz), figure(amplifier.p1_slope_db_per_ghz));
    return s + QStringLiteral(", coupler %1 dB, attenuator %2 dB")
                   .arg(figure(amplifier.coupler_db), figure(amplifier.attenuator_db));
}

}  // namespace sim_sweep
