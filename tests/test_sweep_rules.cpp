// The source-sweep rules without a window: sweep programming, entry boxes, cursors, zoom and centring,
// the calibration store, the data file's rows and the resize layout.
#include "sweep/sweep_rules.h"

#include <QtTest>
#include <functional>

using namespace sweep_rules;

class SweepRulesTest : public QObject {
    Q_OBJECT
private slots:
    void generator_and_meter_programming_by_sweep_kind();
    void entry_boxes_send_only_what_they_may();
    void set_ups_send_only_what_the_entry_rule_lets_out();
    void range_ends_wait_for_their_partner_and_go_in_order();
    void cursor_zoom_and_centring_rules_data();
    void cursor_zoom_and_centring_rules();
    void cursor_texts_and_their_values();
    void turning_points_and_dragging();
    void axis_limits_auto_scale_and_rates();
    void calibration_store();
    void data_file_rows();
    void resize_layout_limits_and_beeps();
};

// Each row runs one sweep kind through both builders and compares the whole command lists, so
// order counts as well as content. The generator list opens with RF0 and ends with RF1 only when
// the row's rf flag is set. The Cw rows ignore the analog and step boxes filled below.
void SweepRulesTest::generator_and_meter_programming_by_sweep_kind()
{
    // Only the analog and step boxes are filled here. The Cw rows' 2.0 GHz, -10.00 to 10.00 dBm,
    // 0.002 s dwell and 50 steps come from fields this test leaves untouched.
    SweepFields f;
    f.analog_start = "2";
    f.analog_stop = "4";
    f.analog_time = ".05";
    f.step_start = "1.5";
    f.step_stop = "2.5";
    f.step_steps = "100";
    f.step_dwell = ".001";
    // level_sweep decides what the meter is set to measure: with it, the meter gets SRCMOD POWER,
    // both channels fixed at 2.0 GHz, and a power range; without it, a Cw row has no range line at
    // all.
    const struct {
        int kind;
        bool level_sweep;
        bool rf;
        QStringList generator;
        QStringList meter;
    } cases[] = {
        {Analog, false, true,
         {"RF0", "SF1 SWP\r\n", "SWT.05SEC", "F1 2GH", "F2 4GH", "L1 0.00DM", "RF1"},
         {"SRCMOD FREQ", "CFSRC A, VGHZ; CFSRC B, VGHZ", "SRCSTFRQ 2GHz;SRCSPFRQ 4GHz"}},
        {Step, false, false,
         {"RF0", "SF1 SSP\r\n", "SNS 100SPS", "SDT .001SEC", "F1 1.5GH", "F2 2.5GH", "L1 0.00DM", "RF0"},
         {"SRCMOD FREQ", "CFSRC A, VGHZ; CFSRC B, VGHZ", "SRCSTFRQ 1.5GHz;SRCSPFRQ 2.5GHz"}},
        {Cw, false, false, {"RF0", "CF1\r\n", "F1 2.0GH", "PDT 0.002SEC", "RF0 L1 -10.00DM", "L2 10.00DM",
                            "PNS 50SPS LSP", "RF0"}, {"SRCMOD FREQ", "CFSRC A, VGHZ; CFSRC B, VGHZ"}},
        {Cw, true, true,
         {"RF0", "CF1\r\n", "F1 2.0GH", "PDT 0.002SEC", "RF0 L1 -10.00DM", "L2 10.00DM", "PNS 50SPS LSP", "RF1"},
         {"SRCMOD POWER", "CFSRC A, FREQ; CFSRC B, FREQ", "CFFRQ A,2.0GHZ", "CFFRQ B,2.0GHZ",
          "SRCSTPWR -10.00; SRCSPPWR 10.00"}},
    };
    // The generator rows show the typed text copied as it stands, so ".05" becomes "SWT.05SEC"
    // with no blank.
    for (const auto& c : cases) {
        QCOMPARE(generator_setup(f, c.kind, c.rf), c.generator);
        QCOMPARE(meter_sweep_commands(f, c.level_sweep, c.kind), c.meter);
    }
}

// box_command returns an optional command for one edited box. Refusals seen here: zero or negative
// values where a positive one is needed, a trailing command such as ";*RST", an underflow such as
// 1e-400, an overflow such as 1e999, and a level too large for any generator.
void SweepRulesTest::entry_boxes_send_only_what_they_may()
{
    const struct {
        Box box;
        QString text;
        QString command;  // empty: nothing is sent
    } cases[] = {
        {Box::AnalogStart, "2.5", "F1 2.5GH"}, {Box::AnalogStart, "0", ""},      {Box::AnalogStop, "4", "F2 4GH"},
        {Box::AnalogTime, ".1", "SWT .1SEC"},  {Box::AnalogTime, "", ""},        {Box::CwFreq, "3", "CF1 3GH"},
        {Box::CwFreq, "abc", ""},              {Box::StepStart, "1", "F1 1GH"},  {Box::StepStop, "-1", ""},
        {Box::StepSteps, "0", ""},             {Box::StepSteps, "20", "SNS 20SPS"}, {Box::StepDwell, ".01", "SDT .01SEC"},
        {Box::Level, "-5", "L1 -5DM"},         {Box::LevelDwell, "0", ""},       {Box::LevelDwell, "-5", ""},
        {Box::LevelDwell, ".01", "PDT .01SEC"}, {Box::LevelSteps, "0", ""},     {Box::LevelSteps, "-5", ""},
        {Box::LevelStart, "-20", "L1 -20DM LSP"}, {Box::LevelSteps, "20", "PNS 20SPS"},
        // Blanks and tabs round a number are trimmed; the command carries the trimmed text.
        {Box::AnalogStart, " 2", "F1 2GH"},    {Box::AnalogStop, "2 ", "F2 2GH"}, {Box::StepDwell, "0.5\t", "SDT 0.5SEC"},
        {Box::StepStart, "1e-400", ""},
        {Box::LevelStop, "5", "L2 5DM  LSP"},
        // Half-typed or not a number at all: nothing from a change, whatever the box.
        {Box::Level, "", ""},                  {Box::Level, "1;*RST", ""},      {Box::LevelStop, "abc", ""},
        {Box::AnalogStart, "2;*RST", ""},      {Box::CwFreq, "1e999", ""},
        // A level no generator takes.
        {Box::Level, "1e39", ""},              {Box::LevelStart, "-1e39", ""},
    };
    // value_or(QString()) turns a refused box into an empty string, so one expected column covers
    // both outcomes.
    for (const auto& c : cases) {
        const auto got = box_command(c.box, c.text);
        QCOMPARE(got.value_or(QString()), c.command);
    }
    // A start or stop box goes out only with its partner, the start below the stop, within the kind's top.
    const struct {
        Box box;
        QString text, partner;
        bool passes;
    } partnered[] = {{Box::AnalogStart, "2", "4", true},    {Box::AnalogStop, "4", "2", true},  {Box::StepStart, "4", "2", false},
                  {Box::StepStop, "2", "2", false},      {Box::AnalogStop, "111", "2", false}, {Box::AnalogStart, "2", "", false},
                  {Box::LevelStart, "20", "10", false},  {Box::LevelStop, "10", "-151", false}, {Box::LevelStop, "-5", "-10", true}};
    // qPrintable gives the failing row's two texts as the failure message.
    for (const auto& r : partnered)
        QVERIFY2(box_range(r.box, r.text, r.partner).has_value() == r.passes, qPrintable(r.text + " / " + r.partner));

    // The meter's range follows a change of either end only while both are numbers in order.
    const struct {
        bool level;
        QString start, stop, range;  // range empty: none
    } ranges[] = {{false, "2", "2", ""}, {false, "5", "4", ""}, {false, "", "4", ""}, {false, " 2", "4 ", "SRCSTFRQ 2GHz;SRCSPFRQ 4GHz"},
                  {false, "2", "4;*RST", ""}, {false, "0", "4", ""}, {true, "-10", "-5", "SRCSTPWR -10; SRCSPPWR -5"},
                  {true, "-", "-10", ""}, {true, "-1", "-10", ""}};
    // A fresh SweepFields per row, so only the two ends under test differ from the defaults. Level
    // rows are checked under Cw and the others under Analog.
    for (const auto& r : ranges) {
        SweepFields f;
        (r.level ? f.level_start : f.analog_start) = r.start;
        (r.level ? f.level_stop : f.analog_stop) = r.stop;
        QCOMPARE(meter_range_command(f, r.level, r.level ? Cw : Analog).value_or(QString()), r.range);
    }
}

// Set-ups run the same entry rule as the boxes: a failing box drops its own command, and the two
// ends of a range drop together, while the framing lines still go out.
void SweepRulesTest::set_ups_send_only_what_the_entry_rule_lets_out()
{
    // The level-sweep meter prefix without a power range; rows append the range only when both
    // level ends pass.
    const QStringList level_meter{"SRCMOD POWER", "CFSRC A, FREQ; CFSRC B, FREQ", "CFFRQ A,2.0GHZ", "CFFRQ B,2.0GHZ"};
    const QStringList freq_meter{"SRCMOD FREQ", "CFSRC A, VGHZ; CFSRC B, VGHZ"};
    const struct {
        const char* name;
        // Each lambda edits a default SweepFields, so a row states only what it changes.
        std::function<void(SweepFields&)> typed;
        int kind;
        bool at_load;
        QStringList generator;
        QStringList meter;
    } cases[] = {
        {"empty start level", [](SweepFields& f) { f.level_start = ""; }, Cw, false,
         {"RF0", "CF1\r\n", "F1 2.0GH", "PDT 0.002SEC", "PNS 50SPS LSP", "RF0"}, level_meter},
        {"levels out of order", [](SweepFields& f) { f.level_start = "20"; f.level_stop = "10"; }, Cw, false,
         {"RF0", "CF1\r\n", "F1 2.0GH", "PDT 0.002SEC", "PNS 50SPS LSP", "RF0"}, level_meter},
        {"level sweep steps and dwell not above 0", [](SweepFields& f) { f.level_steps = "0"; f.level_dwell = "-5"; }, Cw,
         false, {"RF0", "CF1\r\n", "F1 2.0GH", "RF0 L1 -10.00DM", "L2 10.00DM", "RF0"},
         level_meter + QStringList{"SRCSTPWR -10.00; SRCSPPWR 10.00"}},
        {"analog start below 0", [](SweepFields& f) { f.analog_start = "-5"; f.analog_stop = "4"; f.analog_time = ".1"; },
         Analog, false, {"RF0", "SF1 SWP\r\n", "SWT.1SEC", "L1 0.00DM", "RF0"}, freq_meter},
        {"step start 1e-400, level no number", [](SweepFields& f) { f.step_start = "1e-400"; f.step_stop = "2"; f.level = "1;*RST"; },
         Step, false, {"RF0", "SF1 SSP\r\n", "RF0"}, freq_meter},
        {"blanks round the step boxes", [](SweepFields& f) {
             // Blanks and tabs are trimmed here as for single boxes, so " 1" and "2 " still give
             // "F1 1GH" and "F2 2GH".
             f.step_start = " 1"; f.step_stop = "2 "; f.step_steps = "\t10"; f.step_dwell = "0.5\t"; }, Step, false,
         {"RF0", "SF1 SSP\r\n", "SNS 10SPS", "SDT 0.5SEC", "F1 1GH", "F2 2GH", "L1 0.00DM", "RF0"},
         freq_meter + QStringList{"SRCSTFRQ 1GHz;SRCSPFRQ 2GHz"}},
        {"the window's load: empty boxes as they stand", [](SweepFields&) {}, Analog, true,
         {"RF0", "SF1 SWP\r\n", "SWTSEC", "F1 GH", "F2 GH", "L1 0.00DM", "RF0"},
         freq_meter + QStringList{"SRCSTFRQ GHz;SRCSPFRQ GHz"}},
        {"empty boxes after the load", [](SweepFields&) {}, Analog, false, {"RF0", "SF1 SWP\r\n", "L1 0.00DM", "RF0"}, freq_meter},
    };
    // at_load is the only difference between the last two rows. With it, empty boxes are sent as
    // they stand, giving "SWTSEC" and "F1 GH". After the load they are left out.
    for (const auto& c : cases) {
        SweepFields f;
        c.typed(f);
        // rf is always false here, so every generator list ends in RF0.
        QVERIFY2(generator_setup(f, c.kind, false, c.at_load) == c.generator, c.name);
        // level_sweep is true exactly for Cw rows, matching the level_meter expectations.
        QVERIFY2(meter_sweep_commands(f, c.kind == Cw, c.kind, c.at_load) == c.meter, c.name);
    }
}

// sent is the text the instruments already hold. An end equal to it is InForce, whatever its
// partner holds ("abc" here). A valid end still Waits while its partner makes no order with it, as
// 4 against 4 or 3 with no partner does.
void SweepRulesTest::range_ends_wait_for_their_partner_and_go_in_order()
{
    // An end's text against what the instruments have and its partner's text.
    const struct {
        Box box;
        QString text, sent, partner;
        EndState state;
    } ends[] = {
        {Box::AnalogStart, "2", "2", "abc", EndState::InForce}, {Box::AnalogStart, "3", "2", "4", EndState::Goes},
        {Box::AnalogStart, "4", "2", "4", EndState::Waits},     {Box::AnalogStart, "3", "", "", EndState::Waits},
        {Box::StepStop, "1", "2", "1.5", EndState::Waits},       {Box::StepStop, "111", "2", "1", EndState::Refused},
        {Box::LevelStop, "-20", "10", "-10", EndState::Waits},  {Box::LevelStop, "", "10", "-10", EndState::Refused},
    };
    for (const auto& e : ends)
        QVERIFY2(end_state(e.box, e.text, e.sent, e.partner) == e.state, qPrintable(e.text + " / " + e.partner));
    // The waiting text names the side the partner must lie on.
    QCOMPARE(waiting_text(Box::LevelStart), QString("Not sent: waits for a Stop above it"));
    QCOMPARE(waiting_text(Box::AnalogStop), QString("Not sent: waits for a Start below it"));

    // A set-up of a range whose boxes make none sends the range in force, in the order that keeps the
    // generator's range in order against its old stop, and its box names the range.
    SweepFields sent;
    // Only the frequency ranges are filled, so the Cw level range falls back to the untouched
    // fields, -10 to 10.
    sent.analog_start = "2";
    sent.analog_stop = "4";
    sent.step_start = "1";
    sent.step_stop = "2";
    const struct {
        const char* name;
        int kind;
        std::function<void(SweepFields&)> typed;
        // Rows fill the first member for frequency kinds and the second for Cw. An empty member
        // means the generator's current stop is unknown.
        GeneratorStops stops;
        QStringList range;  // the range commands of the set-up
        // The expected order keeps start below stop on the generator at each step. Example: the
        // first row's typed start 20 waits, so the range in force 2..4 is sent. Its start 2 is not
        // below the old stop 2.0, so F2 4GH goes first.
        QString notice;      // empty: none
    } cases[] = {
        {"analog start waits: the range in force", Analog, [](SweepFields& f) { f.analog_start = "20"; }, {2.0f, {}},
         {"F2 4GH", "F1 2GH"}, "Analog Start must be below Stop: the sweep keeps its last range."},
        {"analog moved up past the old stop: stop first", Analog, [](SweepFields& f) { f.analog_start = "20"; f.analog_stop = "30"; },
         {4.0f, {}}, {"F2 30GH", "F1 20GH"}, ""},
        {"a start equal to the old stop: stop first", Step, [](SweepFields& f) { f.step_start = "4"; f.step_stop = "5"; },
         {4.0f, {}}, {"F2 5GH", "F1 4GH"}, ""},
        {"stop unknown: start first", Step, [](SweepFields& f) { f.step_start = "4"; f.step_stop = "5"; }, {},
         {"F1 4GH", "F2 5GH"}, ""},
        {"level stop waits", Cw, [](SweepFields& f) { f.level_stop = "-20"; }, {{}, 10.0f},
         {"RF0 L1 -10.00DM", "L2 10.00DM"}, "Level Sweep Start must be below Stop: the sweep keeps its last range."},
        {"nothing in force: nothing of the range", Analog, [](SweepFields& f) { f.analog_start = "5"; f.analog_stop = "3"; },
         {}, {}, "Analog Start must be below Stop: the sweep keeps its last range."},
    };
    // typed is a copy of sent with the row's edits; in_force is what setup_fields may fall back
    // to.
    for (const auto& c : cases) {
        SweepFields typed = sent;
        c.typed(typed);
        SweepFields in_force = sent;
        // The last row blanks the in-force analog ends, so no range can be sent, yet the notice
        // still appears.
        if (QString(c.name).startsWith("nothing in force"))
            in_force.analog_start = in_force.analog_stop = "";
        QStringList range;
        // Only range commands are kept. For frequency kinds "L1 0.00DM" does not match, because
        // the filter needs "F1 " or "F2 ".
        for (const QString& command : generator_setup(setup_fields(typed, in_force), c.kind, false, false, c.stops))
            if (c.kind == Cw ? command.startsWith("RF0 L1") || command.startsWith("L2 ")
                             : command.startsWith("F1 ") || command.startsWith("F2 "))
                range << command;
        QVERIFY2(range == c.range, qPrintable(QString(c.name) + ": " + range.join(" | ")));
        const auto notice = waiting_range_notice(c.kind, typed, in_force);
        // A missing notice reads as Notice{}'s empty text. When a notice is given, its title is
        // fixed.
        QVERIFY2(notice.value_or(Notice{}).text == c.notice, c.name);
        QVERIFY2(!notice || notice->title == "Sweep range out of order", c.name);
    }
}

// Each row gives a graph's x range, two cursor positions and a point to centre on. frequency
// switches on the lower limit for the start.
void SweepRulesTest::cursor_zoom_and_centring_rules_data()
{
    QTest::addColumn<bool>("frequency");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("x2");
    QTest::addColumn<double>("centre");
    // Expected: zoom out, zoom between, centre.
    QTest::addColumn<QList<double>>("expected");
    // Zoom out widens each side by a quarter of the span: 2..4 becomes 1.5..4.5. Zoom between
    // orders the cursors: 3 and 2.5 give 2.5..3. Centring keeps the span: 3.5 gives 2.5..4.5.
    QTest::newRow("freq 2..4") << true << 2.0 << 4.0 << 3.0 << 2.5 << 3.5 << QList<double>{1.5, 4.5, 2.5, 3.0, 2.5, 4.5};
    // The start never falls below the lowest frequency the boxes send.
    QTest::newRow("freq clamp") << true << 0.01 << 2.0 << 1.0 << 1.2 << 0.5
                                << QList<double>{0.001, 2.4975, 1.0, 1.2, 0.001, 1.495};
    // Clamp row above: quarter span 0.4975 would put the start at -0.4875, so it stops at 0.001.
    // Centring on 0.5 gives -0.495..1.495, and only the start is clamped, so the span shrinks.
    QTest::newRow("freq 2..8 centre on 6.5") << true << 2.0 << 8.0 << 6.5 << 3.0 << 6.5
                                             << QList<double>{0.5, 9.5, 3.0, 6.5, 3.5, 9.5};
    QTest::newRow("level -10..10") << false << -10.0 << 10.0 << 5.0 << -2.0 << -15.0
                                   << QList<double>{-15, 15, -2, 5, -25, -5};
    // Level rows have no floor, so centring 0..20 on 2 reaches -8..12.
    QTest::newRow("level 0..20") << false << 0.0 << 20.0 << 1.0 << 1.0 << 2.0 << QList<double>{-5, 25, 1, 1, -8, 12};
}

void SweepRulesTest::cursor_zoom_and_centring_rules()
{
    QFETCH(bool, frequency);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, x1);
    QFETCH(double, x2);
    QFETCH(double, centre);
    QFETCH(QList<double>, expected);
    const auto out = zoom_out(left, right, frequency);
    const auto between = zoom_between(x1, x2);
    const auto centred = centre_on(left, right, centre, frequency);
    const QList<double> got{out.first, out.second, between.first, between.second, centred.first, centred.second};
    // A tolerance of 1e-9 allows for rounding in double arithmetic. The message names the index
    // that failed.
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9, qPrintable(QString("%1: %2 != %3").arg(i).arg(got[i]).arg(expected[i])));
}

void SweepRulesTest::cursor_texts_and_their_values()
{
    // Cursor x: index x span / 200 + start, for a frequency and a level axis.
    QCOMPARE(cursor_x(100, 2, 4, 2), 3.0);
    // Level axis: 134 x 20 / 200 + -10 = 3.4.
    QCOMPARE(cursor_x(134, -10, 10, -10), 3.4);
    QCOMPARE(cursor_label(1, -3.01171875, 2.1, false), QString("C1: -3.012 dB @ 2.100GHz"));
    QCOMPARE(cursor_label(2, 0.5, -7.25, true), QString("C2: 0.500 dB @ -7.250dBm"));
    // -0.0004 rounds to zero and is shown as "0.000", with no minus sign.
    QCOMPARE(diff_label(-0.0004), QString("0.000 dB"));
    QCOMPARE(diff_label(12.3456), QString("12.346 dB"));
    // value_after_at reads the number after "@" and ignores the unit. Empty text yields 0.
    QCOMPARE(value_after_at("C2: -1.000 dB @ 6.500GHz"), 6.5);
    QCOMPARE(value_after_at("C1: 0.000 dB @ -7.250dBm"), -7.25);
    QCOMPARE(value_after_at(""), 0.0);
    // Whole values get three decimals, while 1.23456 keeps all five of its digits.
    QCOMPARE(axis_text(2), QString("2.000"));
    QCOMPARE(axis_text(1.23456), QString("1.23456"));
    QCOMPARE(axis_text(-10), QString("-10.000"));
}

void SweepRulesTest::turning_points_and_dragging()
{
    // rising never changes slope. dip falls to 0 at index 120 and then rises.
    float rising[200], dip[200];
    for (int i = 0; i < 200; ++i) {
        rising[i] = float(i);
        dip[i] = float(std::abs(i - 120));
    }
    // turning_point walks from `from` in the given direction and stops where the slope first
    // changes sign. A trace that runs on without a turn leaves the index where it was, even one
    // that keeps falling, as rising does leftward from 150.
    const struct {
        const float* trace;
        int from;
        bool right;
        int to;
    } cases[] = {
        {rising, 10, true, 10},  // no turning point: stays
        {rising, 150, false, 150},
        {dip, 100, true, 120},   // falls, then rises at the bottom of the dip
        {dip, 180, false, 120},
        {dip, 125, true, 125},
    };
    for (const auto& c : cases)
        QCOMPARE(turning_point(c.trace, c.from, c.right), c.to);
    // Drag positions are truncated and held within 1..199: 250 gives 199, -4 gives 1.
    QCOMPARE(drag_index(250), 199);
    QCOMPARE(drag_index(-4), 1);
    QCOMPARE(drag_index(57.4), 57);
    // cursor_near returns 1 or 2 for a point close to that cursor and 0 otherwise. These rows put
    // the reach somewhere between 1.4 and 14.
    QCOMPARE(cursor_near(101, 100, 134), 1);
    QCOMPARE(cursor_near(132.6, 100, 134), 2);
    QCOMPARE(cursor_near(120, 100, 134), 0);
}

void SweepRulesTest::axis_limits_auto_scale_and_rates()
{
    // -80 as a bottom and 30 as a top are refused, while -79.99 and 29.99 pass. An end equal to
    // the other end is always refused.
    QVERIFY(!accept_y_bottom(-80, 20));
    QVERIFY(accept_y_bottom(-79.99, 20));
    QVERIFY(!accept_y_bottom(20, 20));
    QVERIFY(!accept_y_top(30, -50));
    QVERIFY(accept_y_top(29.99, -50));
    QVERIFY(!accept_y_top(-50, -50));
    // The ends as the scale stores them: a bottom of "0.1" under a top of 0.1 would make a scale of no
    // height, and a label placed on it would be at NaN.
    const struct {
        bool top;
        QString text;
        float other;
        std::optional<float> value;
    } y_ends[] = {{false, "0.1", 0.1f, {}}, {false, "0.0999999999", 0.1f, {}}, {true, "0.1", 0.1f, {}},
                  {false, "0.09", 0.1f, 0.09f}, {true, "-49.99", -50, -49.99f}, {false, "abc", 20, {}}};
    // An accepted text comes back as the float the scale stores. A text whose float equals the
    // other end is refused, even when its decimal value differs.
    for (const auto& y : y_ends)
        QCOMPARE(y_axis_entry(y.top, y.text, y.other), y.value);
    // The x axis's ends likewise: 0.1 as a single is above the double 0.1, 0.7 below 0.7.
    QVERIFY(!x_axis_entry(false, false, "0.1", 0.1) && !x_axis_entry(false, true, "0.7", 0.7));
    QCOMPARE(x_axis_entry(false, true, "0.6", 0.7), std::optional<float>(0.6f));
    // (50,50) in a 200-wide span maps to x 100 of 400. The negative height runs y from 100 down to
    // 0, so y 50 is halfway down 200 pixels, giving y 100.
    QCOMPARE(graph_point(QRectF(0, 100, 200, -100), QSize(400, 200), 50, 50), std::optional<QPoint>(QPoint(100, 100)));
    // A scale of zero or NaN height has no point to map, so nothing is returned.
    for (const QRectF& flat : {QRectF(0, 0.1 * 1024, 200, 0), QRectF(0, qQNaN(), 200, qQNaN())})
        QVERIFY(!graph_point(flat, QSize(400, 200), 50, 50));
    // The expected texts keep the doubled blank before positive numbers and drop the leading zero
    // of gate times.
    QCOMPARE(x_axis_command(false, true, 2.5f), QString("SRCSTFRQ  2.5GHZ"));
    QCOMPARE(x_axis_command(true, false, -3), QString("SRCSPPWR -3"));
    QCOMPARE(gate_delay_command(0.005f), QString("GTDLY  .005"));
    QCOMPARE(gate_width_command(0.0017f), QString("GTGW  .0017"));
    QCOMPARE(channel_command(3).value_or(""), QString("CHCFG 1, B-A"));
    QVERIFY(!channel_command(-1));
    QCOMPARE(averaging_count("OFF"), 0);
    QCOMPARE(averaging_count("256"), 256);
    // Trace values are in 1024ths of a dB: -20480 is -20 dB and 5120 is 5 dB. A flat trace gives
    // no scale, and neither does a false second argument.
    const TraceExtremes flat{-1024, -1024, 0, 0, true};
    QVERIFY(!auto_scale(flat, true));
    const TraceExtremes e{-20480, 5120, 3, 9, true};
    QVERIFY(!auto_scale(e, false));
    // first is the top (5 dB) and second the bottom (-20 dB).
    QCOMPARE(auto_scale(e, true)->first, 5.0f);
    QCOMPARE(auto_scale(e, true)->second, -20.0f);
    QVERIFY(!rates(0));
    // 10000 gives 10.00 ms per trace; 200 points in 0.01 s gives 20000.0 points per second. 0
    // gives no rates.
    QCOMPARE(rates(10'000)->ms_per_trace, QString("10.00"));
    QCOMPARE(rates(10'000)->points_per_second, QString("20000.0"));
}

void SweepRulesTest::calibration_store()
{
    // Raw points cycle through 0, -1024, ... -6144, so point 5 is -5120.
    TraceValues block;
    block.count = 200;
    for (int i = 0; i < 200; ++i)
        block.values[std::size_t(i)] = -1024 * (i % 7);
    TracePoints trace{};
    CalStore cal;
    // A capture that receives nothing leaves the calibration invalid.
    cal.begin_capture();
    cal.take(TraceValues{}, trace);
    cal.end_capture();
    QVERIFY(!cal.valid());
    // Three passes, then valid; the trace is raw until applied.
    cal.begin_capture();
    for (int pass = 1; pass <= 3; ++pass) {
        cal.take(block, trace);
        // count_pass reports true only on the third pass, the one that completes the capture.
        QCOMPARE(cal.count_pass(), pass == 3);
    }
    cal.end_capture();
    QVERIFY(cal.valid());
    // Once the capture ends, passes_left is back at three for the next one.
    QCOMPARE(cal.passes_left(), 3);
    QCOMPARE(trace[5], -5120.0f);
    cal.toggle_applied();
    // With the calibration applied, each point has its stored reference subtracted, so the same
    // block reads flat zero.
    cal.take(block, trace);
    for (int i = 0; i < 200; ++i)
        QCOMPARE(trace[std::size_t(i)], 0.0f);
    // A capture while applied still stores the raw points.
    TraceValues shifted = block;
    for (auto& v : shifted.values)
        v += 2048;
    cal.begin_capture();
    cal.take(shifted, trace);
    cal.end_capture();
    // shifted[0] is 0 + 2048. The trace stays raw during capture, and the reference takes that raw
    // value.
    QCOMPARE(trace[0], 2048.0f);
    QCOMPARE(cal.reference()[0], 2048.0f);
    // A short block corrects only the points it covers.
    TraceValues part = shifted;
    part.count = 2;
    trace.fill(7);
    // count 2 limits the correction to points 0 and 1: 1024 - 1024 gives 0, and point 2 keeps its
    // fill of 7.
    cal.take(part, trace);
    QCOMPARE(trace[1], 0.0f);
    QCOMPARE(trace[2], 7.0f);
}

void SweepRulesTest::data_file_rows()
{
    float trace[200];
    // Trace values are in 1024ths of a dB, so -20480 - 512i falls by half a dB per point.
    for (int i = 0; i < 200; ++i)
        trace[i] = -20480 - 512 * i;
    trace[0] = -20992;  // -20.5 dB
    // The ID text is put in as given after an empty first line. The columns are point, start, end
    // and average. With 2..4 GHz each point spans 0.01, so point 0 runs from 2 to 2.01.
    const QStringList freq = data_file_body("ID\r\n", false, 2, 4, trace).split("\r\n");
    QCOMPARE(freq.mid(0, 4), QStringList({"", "ID", "Point\tFreq Start\tFreq End\tdBm Average", " 0  2  2.01 -20.5 "}));
    QCOMPARE(freq.size(), 204);  // 3 + 200 rows, then the empty text after the last CR LF
    QCOMPARE(freq.last(), QString());
    trace[199] = -20480;
    // An empty ID adds no line, so the header moves to row 1. -10..10 over 200 points gives 0.1
    // per point, and point 199 runs 9.9 to 10 at -20480/1024 = -20.
    const QStringList level = data_file_body("", true, -10, 10, trace).split("\r\n");
    QCOMPARE(level[1], QString("Point\tPwr Start\tPwr End\tdBm Average"));
    QCOMPARE(level[2], QString(" 0 -10 -9.9 -20.5 "));
    QCOMPARE(level[201], QString(" 199  9.9  10 -20 "));
}

void SweepRulesTest::resize_layout_limits_and_beeps()
{
    // The graph keeps its origin at (900,500). Its width is the client width less the tab width
    // less 1300, and its height is the client height less 620. Example: 14000 - 6000 - 1300 = 6700
    // and 9000 - 620 = 8380.
    const QRectF graph(900, 500, 5000, 3000);
    // The client grows back to its least size, and each limit hit adds one beep. In these rows the
    // least width is twice the tab's width and the least height is 4500. A graph left no width
    // beeps once more.
    const struct {
        QSizeF client, tab, want_client;
        double graph_width, graph_height;
        int beeps;
    } cases[] = {
        {{14000, 9000}, {6000, 4000}, {14000, 9000}, 6700, 8380, 0},
        {{12000, 4500}, {6000, 4000}, {12000, 4500}, 4700, 3880, 0},  // exactly at both limits
        {{10000, 9000}, {6000, 4000}, {12000, 9000}, 4700, 8380, 1},
        {{14000, 3000}, {6000, 4000}, {14000, 4500}, 6700, 3880, 1},
        {{100, 100}, {6000, 4000}, {12000, 4500}, 4700, 3880, 2},
        // A narrow tab leaves the graph no width: it keeps its own, on top of both limits' beeps.
        {{2300, 9000}, {1000, 4000}, {2300, 9000}, 5000, 8380, 1},
        {{1500, 100}, {1000, 4000}, {2000, 4500}, 5000, 3880, 3},
    };
    for (const auto& c : cases) {
        // The tab stays at (0,500) at its own size, and the frame fills the client to the right of
        // the tab.
        const ResizeLayout l = resize_layout(c.client, c.tab, graph);
        QCOMPARE(l.client, c.want_client);
        QCOMPARE(l.beeps, c.beeps);
        QCOMPARE(l.tab, QRectF(QPointF(0, 500), c.tab));
        QCOMPARE(l.frame, QRectF(c.tab.width(), 0, c.want_client.width() - c.tab.width(), c.want_client.height()));
        QCOMPARE(l.graph, QRectF(900, 500, c.graph_width, c.graph_height));
    }
}

// QTEST_MAIN supplies main, which runs each private slot in turn, feeding the _data slot's rows to
// its partner.
QTEST_MAIN(SweepRulesTest)
#include "test_sweep_rules.moc"
