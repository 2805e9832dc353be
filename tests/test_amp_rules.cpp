// The amplifier test's rules without a window: gain and compression from a trace, the frequency plan,
// the offset commands and the results of a run.
#include "sweep/amp_rules.h"

#include <QtTest>

using namespace amp_rules;

// Each private slot is run by QtTest as one test; the slots share no state, so each builds its own
// traces, plans and results.
class AmpRulesTest : public QObject {
    Q_OBJECT
private slots:
    void gain_and_compression_from_a_trace();
    void frequency_plans_and_refusals();
    void offset_and_frequency_commands();
    void results_ranges_and_cursor();
};

void AmpRulesTest::gain_and_compression_from_a_trace()
{
    // Gain 20 dB, compression growing from point 120 on by 0.05 dB a point (1.000 dB at point 140).
    float trace[200];
    for (int i = 0; i < 200; ++i)
        trace[i] = float(20 * 1024 - (i > 120 ? (i - 120) * 0.05 * 1024 : 0));
    const QString gain = gain_text(gain_db(trace));
    QCOMPARE(gain, QString("20.000 dB"));
    const struct {
        double left, right;
        QString expected;
    } axes[] = {{-10, 10, "4.000 dBm"}, {-30, 0, "-9.000 dBm"}};
    for (const auto& a : axes)
        QCOMPARE(compression_text(compression_dbm(trace, gain, a.left, a.right)), a.expected);
    // Exactly 1.000 dB at point 100 counts: with -10..10 that is 0 dBm.
    float step[200];
    for (int i = 0; i < 200; ++i)
        step[i] = i < 100 ? 20480.0f : 19456.0f;
    QCOMPARE(compression_text(compression_dbm(step, gain_text(gain_db(step)), -10, 10)), QString("0.000 dBm"));
    // Never 1 dB down: "N/A".
    float flat[200];
    // 19480 everywhere sets the gain and never falls below it, so no point is 1 dB down.
    std::fill(std::begin(flat), std::end(flat), 20480.0f - 1000.0f);
    QCOMPARE(compression_text(compression_dbm(flat, gain_text(gain_db(flat)), -10, 10)), QString("N/A"));
    // A point keeps the values shown; one that no single-precision value holds is none.
    const auto m = measure(trace, -30, 0);
    // measure returns an optional result whose gain and compression are single-precision values.
    QVERIFY(m && m->gain == 20.0f && m->compression == -9.0f && m->compression_text == "-9.000 dBm");
    // A trace that is never compressed stores the kNoCompression value rather than a number.
    QCOMPARE(measure(flat, -10, 10)->compression, kNoCompression);
    // An axis of ±1e39 lies beyond the largest single-precision value (about 3.4e38), so no
    // measurement is returned.
    QVERIFY(!measure(trace, -1e39, 1e39));
}

void AmpRulesTest::frequency_plans_and_refusals()
{
    // An empty refusal means the plan is accepted, and an empty list means no frequencies are
    // expected.
    const struct {
        QString start, stop, step;
        QList<double> frequencies;
        QString refusal;
    } cases[] = {
        {"1", "1", "0.1", {1.0}, ""},
        {"0.05", "0.35", "0.1", {0.05, 0.15, 0.25, 0.35}, ""},
        {"1", "2", "0.3", {1.0, 1.3, 1.6, 1.9}, ""},
        {"2", "1", "0.1", {}, "Please change starting frequency"},
        {"0", "100", "0.01", {}, "Please change the Stepping frequency"},
        {"1", "2", "0", {}, "Please enter a frequency step greater than 0."},
        {"1", "2", "abc", {}, "Please enter a frequency step greater than 0."},
        {"1", "2", "-0.5", {}, "Please enter a frequency step greater than 0."},
        {"+1", "1.5e0", ".25", {1.0, 1.25, 1.5}, ""},
        // Only a well-formed number goes on to the instruments; a start at or below 0 never.
        {"abc", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {"1;*RST", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {"nan", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {"1e999", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {" 1", "2\t", "0.1 ", {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0}, ""},
        {"1e-400", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {QString(QChar(0x0661)), "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {"-5", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {"0", "2", "0.1", {}, "Please enter a start frequency greater than 0."},
        {"1", "1.79769313486232E+308", "0.1", {}, "Please enter a stop frequency greater than 0."},
        {"1", "1e300", "0.1", {}, "Please enter a stop frequency of at most 110 GHz."},
        {"1", "", "0.1", {}, "Please enter a stop frequency greater than 0."},
        {"1", "2e", "0.1", {}, "Please enter a stop frequency greater than 0."},
        {"1", "2", "0.1.1", {}, "Please enter a frequency step greater than 0."},
    };
    for (const auto& c : cases) {
        const Plan p = frequency_plan(c.start, c.stop, c.step);
        // refusal is optional, so an accepted plan is compared as an empty text.
        QCOMPARE(p.refusal ? p.refusal->text : QString(), c.refusal);
        QCOMPARE(int(p.frequencies.size()), c.frequencies.size());
        for (int i = 0; i < c.frequencies.size(); ++i)
            QVERIFY(qAbs(p.frequencies[std::size_t(i)] - c.frequencies[i]) < 1e-12);
    }
    QCOMPARE(frequency_plan("2", "1", "1").refusal->title, QString("Start frequency too high"));
    QCOMPARE(frequency_plan("0", "100", "0.01").refusal->title, QString("Too many frequency points"));
    // 5000 steps are allowed: 5001 points.
    QCOMPARE(frequency_plan("1", "101", "0.02").frequencies.size(), std::size_t(5001));
    // No frequency of a run passes the top of the kind, 110 GHz.
    QCOMPARE(frequency_plan("1", "110.5", "1").refusal->text, QString("Please enter a stop frequency of at most 110 GHz."));
    QCOMPARE(single_plan("111").refusal->text, QString("Please enter a start frequency of at most 110 GHz."));
    // A stop of exactly 110 is accepted and is the plan's last frequency.
    QCOMPARE(frequency_plan("1", "110", "1").frequencies.back(), 110.0);
    // A single frequency: the start box alone, by the same rule; the commands carry the trimmed text.
    for (const char* bad : {"abc", "1;*RST", "-5", "0", "1e999", "", "1e-400"})
        QCOMPARE(single_plan(bad).refusal->title, QString("Start frequency"));
    QCOMPARE(single_plan("1 ").start, QString("1"));
    QCOMPARE(frequency_plan("\t0.05", "1", "0.1").start, QString("0.05"));
}

void AmpRulesTest::offset_and_frequency_commands()
{
    // The arguments are channel, offset kind (1 fixed, 2 table, 0 off), fixed value and table
    // number; a value that is not negative gets a space where a minus sign would go.
    QCOMPARE(offset_commands("A", 1, 10.5, 0), QStringList({"OFFTYP A, FIXED", "OFFFIX A,  10.5"}));
    QCOMPARE(offset_commands("B", 1, -3, 0), QStringList({"OFFTYP B, FIXED", "OFFFIX B, -3"}));
    QCOMPARE(offset_commands("A", 2, 0, 7), QStringList({"OFFTYP A, TABLE", "OFFTBL A,  7"}));
    // With kind 0 only the type command is sent, and both values are ignored.
    QCOMPARE(offset_commands("B", 0, 5, 7), QStringList({"OFFTYP B, OFF"}));
    // The generator text drops the leading zero, and the sum 0.05 + 0.2, inexact in floating
    // point, still prints as ".25".
    QCOMPARE(generator_frequency_command(0.05), QString("F1 .05 GH"));
    QCOMPARE(generator_frequency_command(0.05 + 2 * 0.1), QString("F1 .25 GH"));
    QCOMPARE(meter_frequency_command("B", 12.5), QString("CFFRQ B, 12.5GHZ"));
}

void AmpRulesTest::results_ranges_and_cursor()
{
    Results r;
    // With no points, the cursor readout shows "N/A" whatever the index.
    QCOMPARE(cursor_readout(r, 0).frequency, QString("N/A"));
    r.add(1.0, 20.5f, kNoCompression);
    // A point without compression opens no compression range.
    QVERIFY(!r.has_compression_range());
    r.add(1.5, 21.0f, -9.0f);
    r.add(2.0, 19.0f, -7.5f);
    r.add(2.5, 20.0f, kNoCompression);
    // The gain range covers all four points, but the compression range covers only the two points
    // that measured compression.
    QCOMPARE(r.gain_max(), 21.0f);
    QCOMPARE(r.gain_min(), 19.0f);
    QVERIFY(r.has_compression_range());
    QCOMPARE(r.comp_max(), -7.5f);
    QCOMPARE(r.comp_min(), -9.0f);
    // Index 3 is the 2.5 GHz point: its gain prints without decimals, its frequency with three,
    // and its missing compression as "N/A".
    const Readout a = cursor_readout(r, 3);
    QCOMPARE(a.gain, QString("20"));
    QCOMPARE(a.compression, QString("N/A"));
    QCOMPARE(a.frequency, QString("2.500"));
    QCOMPARE(cursor_readout(r, 1).compression, QString("-9"));
    // A new run starts its ranges afresh.
    r.clear();
    r.add(3.0, 10.0f, kNoCompression);
    QCOMPARE(r.gain_max(), 10.0f);
    QVERIFY(!r.has_compression_range());
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AmpRulesTest)
#include "test_amp_rules.moc"
