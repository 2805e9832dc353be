// The amplifier gain and compression test on the source-sweep window, against a simulated amplifier
// between the generator and the sensors: single frequency, frequency runs with uncompressed points and failing
// frequencies, stop and exit, refused boxes, the commands on the wire, the data file and the offset window;
// the amplifier the user puts on the program's bench from the command line or the settings.
#include "link/globals.h"
#include "platform/canvas.h"
#include "platform/settings_store.h"
#include "sim/amplifier_option.h"
#include "sim/meter_sweep.h"
#include "sim/sim_generator.h"
#include "sim/sim_gpib_bus.h"
#include "sim/sim_meter.h"
#include "sim/sweep_amplifier.h"
#include "support/sweep_window.h"
#include "support/test_bench.h"
#include "support/window_fixture.h"
#include "sweep/gaincomp.h"
#include "sweep/srcswp.h"
#include "util/number_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The window on the amplifier bench, with a level sweep from -30 to 0 dBm and the RF on.
struct AmpBench {
    // Declared first, so the bench and its platform exist before the constructor body opens the
    // window, and are destroyed after every other member.
    TestBench tb;
    // Shared with the sweep bench's path in the constructor, so a test that changes its slopes or
    // its no-compression band changes what the meter measures.
    std::shared_ptr<sim_sweep::AmplifierPath> amp = std::make_shared<sim_sweep::AmplifierPath>();
    // A QPointer reads null once the window has deleted itself, and the destructor then skips the
    // exit.
    QPointer<srcswp> w;

    AmpBench()
    {
        // With noise at 0 and source flatness off, readings come out exact, as the exact
        // comparisons such as "20.000 dB" need.
        sim_sweep::SweepBench& b = sim_sweep::bench_of(tb.meter());
        b.noise_db = 0;
        b.source_flatness = false;
        b.path = amp;
        g().meter_model = "RQ5822K";
        w = new srcswp;
        w->show();
        w->load();
        amplifier_level_sweep(w);
        // The set-up's own commands and prompts are cleared, so each test's checks of what was
        // sent, and of which boxes came, see only its own run.
        tb.clear_log();
        tb.prompts.clear();
    }
    ~AmpBench()
    {
        // Tests hook on_yield with lambdas that capture their locals by reference, and some of
        // those locals are destroyed before this destructor runs. The hook must not run once they
        // are gone, so it is cleared before the window is closed.
        tb.clock.on_yield = nullptr;
        if (w)
            w->menuExit_Click();
        // Three rounds of events and deferred deletes, so the closed window is gone before the
        // bench it uses.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Sets up a frequency run. The click handler is called by hand because setChecked emits no
    // clicked signal.
    void range(const QString& start, const QString& stop, const QString& step)
    {
        w->Amp_Freq_Sweep_Check->setChecked(true);
        w->Amp_Freq_Sweep_Check_Click();
        w->Amp_Freq_Start->setText(start);
        w->Amp_Freq_Stop->setText(stop);
        w->Amp_Freq_Step->setText(step);
    }
};

}  // namespace

// Each private slot is one test function run by QTest; amplifier_option_read_data supplies the
// rows, and amplifier_option_read runs once for each.
class AmpTest : public QObject {
    Q_OBJECT
private slots:
    void single_frequency_against_the_closed_form();
    void frequency_run_with_an_uncompressed_point();
    void failing_run_ends_at_its_first_failed_frequency();
    void stop_and_exit_in_the_middle_of_a_run();
    void refused_inputs_send_nothing();
    void data_file_lines();
    void offset_window();
    void connection_diagram_texts_inside_their_places();
    void offset_answers();
    void amplifier_option_read_data();
    void amplifier_option_read();
    void amplifier_option_on_the_program_bench();
};

void AmpTest::single_frequency_against_the_closed_form()
{
    AmpBench ab;
    // Sensor A gets a fixed offset and sensor B offset table 3; the first four meter commands
    // below set them up before anything else is sent.
    g().offset_mode_a = 1;
    g().offset_fixed_a = 10.5;
    g().offset_mode_b = 2;
    g().offset_table_b = 3;
    // Table 3 holds the 10.5 dB that the fixed offset of sensor A adds, so the ratio stays the gain.
    sim_sweep::bench_of(ab.tb.meter()).offset_tables[3] = {{0.5e9, 10.5}, {2e9, 10.5}};
    ab.w->Amp_Freq_Start->setText("1");
    QVERIFY(ab.w->AmpFrame->isVisible());
    ab.w->Run_amp_test->click();
    // At 1 GHz the default amplifier reads 20 dB of gain, and the compression label shows -9.900
    // dBm, the same figure the frequency run's 1 GHz point has.
    QCOMPARE(ab.w->Gain_label->text(), QString("20.000 dB"));
    QCOMPARE(ab.w->Compression_label->text(), QString("-9.900 dBm"));
    QCOMPARE(ab.w->Amp_test_at_Freq->text(), QString("1"));
    const QStringList sent = ab.tb.meter_sent();
    // Offsets come first, then the channel ratio B/A, then the correction frequency of both
    // sensors at 1 GHz, then two OGBD, as many as trace_requests counts.
    QCOMPARE(sent.mid(0, 10), QStringList({"OFFTYP A, FIXED", "OFFFIX A,  10.5", "OFFTYP B, TABLE", "OFFTBL B,  3",
                                           "CHCFG 1, B/A", "CFUSEL A, 0; CFUSEL B, 0; CFSRC A, FREQ; CFSRC B, FREQ",
                                           "CFFRQ A,1GHZ", "CFFRQ B,1GHZ", "OGBD", "OGBD"}));
    // One generator command, because a single frequency is set once.
    QCOMPARE(ab.tb.generator_sent(), QStringList({"F1 1 GH"}));
    QCOMPARE(trace_requests(ab.tb), 2);
    QVERIFY(ab.tb.prompts.calls.empty());
    // Once the run ends, the button text is back, and the first tab and the frequency frame are
    // enabled again.
    QCOMPARE(ab.w->Run_amp_test->text(), QString("Run Amplifier Test"));
    QVERIFY(ab.w->SSTab1->isTabEnabled(0) && ab.w->Amp_Freq_Frame->isEnabled());
    // The auto scale followed the gain trace.
    QCOMPARE(ab.w->top_y_axis->text(), QString("20.00"));
    g().offset_mode_a = g().offset_mode_b = 0;
}

void AmpTest::frequency_run_with_an_uncompressed_point()
{
    AmpBench ab;
    ab.amp->gain_slope_db_per_ghz = 1.0;   // 20, 20.5, 21, 21.5, 22 dB
    ab.amp->p1_slope_db_per_ghz = 2.0;     // -10, -9, -8, -7, -6 dBm
    ab.amp->no_compression_low_ghz = 1.9;  // 2 GHz never compresses
    ab.amp->no_compression_high_ghz = 2.1;
    // 1 to 3 GHz in 0.5 GHz steps gives (3 - 1) / 0.5 + 1 = 5 points.
    ab.range("1", "3", "0.5");
    ab.w->Run_amp_test->click();
    QVERIFY(ab.tb.prompts.calls.empty());
    // The start frequency goes out twice, then once for each of the other four points.
    QCOMPARE(ab.tb.generator_sent(), QStringList({"F1 1 GH", "F1 1 GH", "F1 1.5 GH", "F1 2 GH", "F1 2.5 GH", "F1 3 GH"}));
    const amp_rules::Results& r = ab.w->amp_results;
    QCOMPARE(r.count(), 5);
    const struct {
        double ghz;
        float gain;
        float compression;
    } expected[] = {{1.0, 20.0f, -9.9f}, {1.5, 20.5f, -9.0f}, {2.0, 21.0f, amp_rules::kNoCompression}, {2.5, 21.5f, -6.9f}, {3.0, 22.0f, -6.0f}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(r.frequency(i), expected[i].ghz);
        QCOMPARE(r.gain(i), expected[i].gain);
        // Gain is compared exactly and compression within 1e-4, with the value read printed on
        // failure; the 2 GHz point expects kNoCompression.
        QVERIFY2(qAbs(r.compression(i) - expected[i].compression) < 1e-4, qPrintable(QString::number(r.compression(i))));
    }
    QCOMPARE(ab.w->Amp_Freq_Stop_Label->text(), QString("3.000"));
    // The cursor reads each point's own frequency back.
    ab.w->Amp_Cursor_Scrollbar->setValue(2);
    // Index 2 is 2 GHz, inside the no-compression band, so its compression shows N/A.
    QCOMPARE(ab.w->Amp_test_at_Freq->text(), QString("2.000"));
    QCOMPARE(ab.w->Compression_label->text(), QString("N/A"));
    ab.w->Amp_Cursor_Scrollbar->setValue(4);
    QCOMPARE(ab.w->Amp_test_at_Freq->text(), QString("3.000"));
    QCOMPARE(ab.w->Gain_label->text(), QString("22"));
    // The graph: the gain in red, the compression in blue with a green bridge over the missing point.
    ab.w->Show_CompFreq_Graph_Check->setChecked(true);
    ab.w->Show_CompFreq_Graph_Check_Click();
    QVERIFY(ab.w->Amp_Graph_Frame->isVisible() && !ab.w->no_amp_test_data_label->isVisible());
    // Lines are counted by colour. Five gain points give 4 red segments. The four compression
    // points are split by the missing 2 GHz one into 1 to 1.5 GHz and 2.5 to 3 GHz, giving 2 blue
    // segments and 1 green bridge across the gap.
    int red = 0, green = 0, blue = 0;
    for (const Canvas::Op& op : ab.w->amp_canvas().ops()) {
        if (op.kind != Canvas::Op::Line)
            continue;
        red += op.color == QColor(255, 0, 0);
        green += op.color == QColor(0, 255, 0);
        blue += op.color == QColor(0, 0, 255);
    }
    QCOMPARE(red, 4);
    QCOMPARE(blue, 2);
    QCOMPARE(green, 1);
}

void AmpTest::failing_run_ends_at_its_first_failed_frequency()
{
    // Each fault strikes from 2.5 GHz on, at its first pass or, once a trace of it has come, its second:
    // the run ends there with one box, the earlier points kept. The generator's own failure strikes while
    // it is at 2 GHz, the last frequency it takes.
    const struct {
        // fault names the case in failure messages; at_hz and traces pick the moment; strike sets
        // the fault up; box is the only box expected.
        const char* fault;
        double at_hz;
        int traces;  // decoded before the strike
        std::function<void(TestBench&)> strike;
        QString box;
    } cases[] = {
        {"silent meter", 2.5e9, 6, [](TestBench& tb) { tb.meter().silent = true; }, "Timed out (EABO) on Reading data"},
        {"trace request not sent", 2.5e9, 6, [](TestBench& tb) { tb.bench.bus().fail_next("send", 2); },
         "No listeners error (ENOL) on Requesting data"},
        {"silent meter on the second pass", 2.5e9, 7, [](TestBench& tb) { tb.meter().silent = true; },
         "Timed out (EABO) on Reading data"},
        {"second trace request not sent", 2.5e9, 7, [](TestBench& tb) { tb.bench.bus().fail_next("send", 2); },
         "No listeners error (ENOL) on Requesting data"},
        {"bad second block", 2.5e9, 7, [](TestBench& tb) { tb.meter().garble_next = true; },
         "There is was no graph data returned."},
        {"generator gone", 2e9, 4, [](TestBench& tb) { tb.bench.bus().no_listener(tb.bench.description().generator_address); },
         "No listeners error (ENOL) on Amp test synth freq"},
    };
    // Each case gets a fresh bench and window, run over 1 to 4 GHz in 0.5 GHz steps.
    for (const auto& c : cases) {
        AmpBench ab;
        ab.range("1", "4", "0.5");
        bool struck = false;
        // Runs each time the simulated clock yields during the run; struck keeps the fault to one
        // strike. With two traces decoded per point, 6 traces at 2.5 GHz means the points at 1,
        // 1.5 and 2 GHz are done and 2.5 GHz has none yet. 7 means one trace of 2.5 GHz has come.
        ab.tb.clock.on_yield = [&] {
            if (!struck && ab.tb.generator().frequency_hz == c.at_hz && ab.w->traces_decoded == c.traces) {
                struck = true;
                c.strike(ab.tb);
            }
        };
        ab.w->Run_amp_test->click();
        // A case whose moment never came would pass without testing anything, so the strike itself
        // is checked.
        QVERIFY2(struck, c.fault);
        QCOMPARE(ab.tb.prompts.boxes(), QStringList({c.box}));
        // Every case keeps exactly the three points before 2.5 GHz, the last at 2 GHz, and never
        // reaches 3 GHz.
        QCOMPARE(ab.w->amp_results.count(), 3);
        QCOMPARE(ab.w->amp_results.frequency(2), 2.0);
        QVERIFY2(!ab.tb.generator_sent().contains("F1 3 GH"), c.fault);
        QVERIFY(!ab.w->amp_test_active && ab.w->Run_amp_test->text() == "Run Amplifier Test" && ab.w->SSTab1->isTabEnabled(0));
    }
}

void AmpTest::stop_and_exit_in_the_middle_of_a_run()
{
    AmpBench ab;
    // 1 to 2 GHz in 0.1 GHz steps is eleven points, far more than the run is let finish.
    ab.range("1", "2", "0.1");
    bool clicked = false;
    int runnable = 0;
    ab.tb.clock.on_yield = [&] {
        // No sweep run may start beside the test.
        runnable += ab.w->menuRunOnce->isEnabled() || ab.w->menuRunCont->isEnabled() || ab.w->menuStop->isEnabled();
        // Once two points are in, the run button is clicked again to ask for a stop. The point
        // under way still completes, so three points remain.
        if (!clicked && ab.w->amp_results.count() == 2) {
            clicked = true;
            ab.w->Run_amp_test->click();
        }
        // Closing during the test is refused.
        if (clicked && ab.tb.prompts.calls.empty())
            ab.w->menuExit_Click();
    };
    ab.w->Run_amp_test->click();
    ab.tb.clock.on_yield = nullptr;
    QCOMPARE(ab.w->amp_results.count(), 3);
    QVERIFY(!ab.w->amp_stop_requested && !ab.w->amp_test_active);
    QCOMPARE(ab.tb.prompts.boxes(), QStringList({"please stop the demo first."}));
    // The window survived the refused exit: the QPointer is still set and the window is visible.
    QVERIFY(ab.w && ab.w->isVisible());
    QCOMPARE(runnable, 0);
    QVERIFY(ab.w->menuRunOnce->isEnabled() && ab.w->menuRunCont->isEnabled());
    // The next run starts afresh, its stop request cleared.
    ab.range("1", "1.2", "0.1");
    ab.w->Run_amp_test->click();
    // 1 to 1.2 GHz in 0.1 GHz steps is three points, all run, so the earlier stop request did not
    // carry over.
    QCOMPARE(ab.w->amp_results.count(), 3);
    QCOMPARE(ab.w->amp_results.frequency(2), 1.2);
}

void AmpTest::refused_inputs_send_nothing()
{
    AmpBench ab;
    // range: a frequency run, else the single frequency of the start box.
    const struct {
        bool range;
        QString start, stop, step, box;
    } cases[] = {
        {true, "2", "1", "0.1", "Please change starting frequency"},
        {true, "0", "100", "0.01", "Please change the Stepping frequency"},
        {true, "1", "2", "0", "Please enter a frequency step greater than 0."},
        {true, "-5", "1", "0.1", "Please enter a start frequency greater than 0."},
        {true, "1", "1.79769313486232E+308", "1e307", "Please enter a stop frequency greater than 0."},
        {false, "abc", "", "", "Please enter a start frequency greater than 0."},
        {false, "1;*RST", "", "", "Please enter a start frequency greater than 0."},
        {false, "-5", "", "", "Please enter a start frequency greater than 0."},
    };
    // One window serves all cases. Prompts are cleared each time, and setChecked after range
    // switches to a single-frequency run without calling the click handler.
    for (const auto& c : cases) {
        ab.tb.prompts.clear();
        ab.range(c.start, c.stop, c.step);
        ab.w->Amp_Freq_Sweep_Check->setChecked(c.range);
        ab.w->Run_amp_test->click();
        QCOMPARE(ab.tb.prompts.boxes(), QStringList({c.box}));
        QCOMPARE(ab.w->Run_amp_test->text(), QString("Run Amplifier Test"));
    }
    // The log was cleared when the bench was set up, so across all eight cases nothing reached any
    // instrument, including start text carrying ";*RST".
    QVERIFY(ab.tb.log().entries().empty());
}

void AmpTest::data_file_lines()
{
    AmpBench ab;
    QTemporaryDir dir;
    // Saving with no run yet is refused with a box.
    ab.w->Save_Amp_test_button_Click();
    QCOMPARE(ab.tb.prompts.boxes(), QStringList({"You have no graph to save!"}));
    ab.amp->no_compression_low_ghz = 1.9;
    ab.amp->no_compression_high_ghz = 2.1;
    // 1.5 to 2.5 GHz in 0.5 GHz steps gives three points, the middle one inside the 1.9 to 2.1 GHz
    // no-compression band.
    ab.range("1.5", "2.5", "0.5");
    ab.w->Run_amp_test->click();
    // The answer to the file dialog; a .TXT extension is added to it, as the file opened below
    // shows.
    ab.tb.prompts.file_names.push_back(dir.filePath("amp"));
    ab.w->Save_Amp_test_button_Click();
    QCOMPARE(ab.w->windowTitle(), QString("Source Sweep Demo"));
    QFile f(dir.filePath("amp.TXT"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lines end in CR LF, and the first line is left out of the comparison. The no-compression
    // point is written with -128 as its compression, and gain is 20 at every point since no slope
    // is set.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    QCOMPARE(lines.mid(1), QStringList({"", "Number of Samples collected:\t3", "", "Point\tFrequency\tGain\t1dB Compression",
                                        "0\t1.5\t20\t-9.9", "1\t2\t20\t-128", "2\t2.5\t20\t-9.9", ""}));
}

void AmpTest::offset_window()
{
    // No AmpBench: the offset window is made on a plain bench.
    TestBench tb;
    Globals& gs = g();
    gs.amp_freq_sweep = true;
    gs.offset_table_a = 4;
    // Sensor A: a table, then a cancelled table number and one out of range leave it as it was.
    tb.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::Yes, Prompts::Answer::Yes, Prompts::Answer::Ok,
                          Prompts::Answer::No};
    // Answers and inputs are used in order. Yes and "12" set table 12. Yes and an empty input
    // leave it. Yes and "40000", beyond 32767, bring a box answered Ok. Then sensor B's No and
    // "-2.5" set a fixed offset.
    tb.prompts.inputs = {"12", "", "40000", "-2.5"};
    GainComp window;
    // The window opens with sensor A at mode 1; a table answer makes it 2.
    QCOMPARE(gs.offset_mode_a, 1);
    window.Offset_A_Click();
    QCOMPARE(gs.offset_mode_a, 2);
    QCOMPARE(gs.offset_table_a, 12);
    window.Offset_A_Click();
    window.Offset_A_Click();
    QCOMPARE(gs.offset_table_a, 12);
    QCOMPARE(gs.offset_mode_a, 2);
    // Sensor B: no table, a fixed value.
    window.Offset_B_Click();
    QCOMPARE(gs.offset_mode_b, 1);
    QCOMPARE(gs.offset_fixed_b, -2.5);
    QCOMPARE(tb.prompts.calls[0].text, QString("Do you wish to use an Offset Table with Sensor A?"));
    QCOMPARE(tb.prompts.calls[0].title, QString("Gain/Comp Test over frequency range"));
    QCOMPARE(tb.prompts.calls[1].title, QString("Offset Table Number for Sensor A"));
    QVERIFY(tb.prompts.boxes().contains("Offset table numbers are whole numbers from 0 to 32767."));
    QCOMPARE(tb.prompts.calls.back().title, QString("Fixed offset value"));
    // Configuration 2: no offset for sensor B.
    window.Config->setCurrentIndex(1);
    QCOMPARE(gs.gaincomp_config_index, 1);
    QCOMPARE(gs.offset_mode_b, 0);
    QVERIFY(window.Offset_B->isHidden());
}

// The offset window's diagram, shown at its opening size and wider, in both configurations: the generator's
// name inside its box with room round it, and every text inside the diagram.
void AmpTest::connection_diagram_texts_inside_their_places()
{
    // A bench is made first, so the window has a platform installed.
    TestBench tb;
    GainComp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Width 0 keeps the size the window opened with; 900 widens it.
    for (const int width : {0, 900}) {
        if (width)
            window.resize(width, window.height());
        for (const int config : {0, 1}) {
            window.Config->setCurrentIndex(config);
            QCoreApplication::processEvents();
            const Canvas& c = window.diagram->canvas();
            // The canvas draws at the diagram widget's own size.
            QCOMPARE(c.device_size(), QSizeF(window.diagram->size()));
            const auto text_box = [&](const Canvas::Op& o) {
                return QRectF(o.x1, o.y1, c.text_width(o.text), c.text_height(o.text));
            };
            // The generator's box is the first thing drawn.
            const Canvas::Op& generator_box = c.ops().at(0);
            QCOMPARE(generator_box.kind, Canvas::Op::Box);
            int texts = 0;
            for (const Canvas::Op& o : c.ops()) {
                if (o.kind != Canvas::Op::Print)
                    continue;
                ++texts;
                // Each text's box, from its position and the canvas's measured width and height,
                // must lie inside the rectangle from (0,0) to (100,40).
                QVERIFY2(QRectF(0, 0, 100, 40).contains(text_box(o)), qPrintable(o.text));
                if (o.text != "Signal Generator")
                    continue;
                // A quarter of an X's width on each side: the generator's name must fit in its box
                // with that room to spare.
                const double pad = c.text_width("X") / 4;
                QVERIFY(QRectF(QPointF(generator_box.x1, generator_box.y1), QPointF(generator_box.x2, generator_box.y2))
                            .contains(text_box(o).adjusted(-pad, 0, pad, 0)));
            }
            // Three texts in each configuration and size.
            QCOMPARE(texts, 3);
        }
    }
}

void AmpTest::offset_answers()
{
    // Each answer from kind 0, fixed 3 dB, table 4; what the meter is sent, and the box of a refusal.
    struct Case {
        // table chooses the Yes answer to the table question; sent is what offset_commands gives
        // afterward; box is the refusal expected, or null for none.
        bool table;
        const char* answer;
        QStringList sent;
        const char* box;
    };
    const char* no_table = "Offset table numbers are whole numbers from 0 to 32767.";
    const char* no_offset = "The fixed offset must be a number of dB.";
    const QStringList off{"OFFTYP A, OFF"};
    // A refused answer, like an empty one, leaves kind 0, so only "OFFTYP A, OFF" is sent,
    // whatever fixed and table held. Accepted numbers go out trimmed, a positive one with a blank
    // where a sign would be: "-5" gives "OFFFIX A, -5" and " 2 " gives "OFFFIX A,  2".
    const Case cases[] = {
        {false, "1;*RST", off, no_offset}, {false, "nan", off, no_offset}, {false, "1e999", off, no_offset},
        {false, "1e39", off, no_offset}, {false, "100.5", off, no_offset}, {false, "", off, nullptr},
        {false, "-5", {"OFFTYP A, FIXED", "OFFFIX A, -5"}, nullptr}, {false, " 2 ", {"OFFTYP A, FIXED", "OFFFIX A,  2"}, nullptr},
        {true, "1;*RST", off, no_table}, {true, "nan", off, no_table}, {true, "1e999", off, no_table}, {true, "-5", off, no_table},
        {true, "0", {"OFFTYP A, TABLE", "OFFTBL A,  0"}, nullptr}, {true, " 2 ", {"OFFTYP A, TABLE", "OFFTBL A,  2"}, nullptr},
    };
    for (const auto& c : cases) {
        // A fresh bench per case, so each case's prompts start empty.
        TestBench tb;
        tb.prompts.answers = {c.table ? Prompts::Answer::Yes : Prompts::Answer::No};
        tb.prompts.inputs = {c.answer};
        int kind = 0;
        double fixed = 3;
        int table = 4;
        choose_offset("A", true, kind, fixed, table);
        QCOMPARE(amp_rules::offset_commands("A", kind, fixed, table), c.sent);
        // The first box is left out; only a refusal after it is compared.
        QCOMPARE(tb.prompts.boxes().mid(1), c.box ? QStringList{c.box} : QStringList{});
    }
}

// Defines main, which creates the application and runs every AmpTest slot, including those defined
// below.
QTEST_MAIN(AmpTest)
#include "test_amp.moc"

void AmpTest::amplifier_option_read_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("stored");  // "-": no key
    QTest::addColumn<QString>("summary");  // empty: the fixture stays
    QTest::addColumn<QString>("problem");
    // The summary that the bare option or a stored "on" gives.
    const QString standard = "gain 20 dB, 1 dB compression at 0 dBm input (at 1 GHz), coupler 20 dB, attenuator 20 dB";
    QTest::newRow("neither") << QStringList() << "-" << "" << "";
    QTest::newRow("bare option") << QStringList{"--sim-amplifier"} << "-" << standard << "";
    // Stored values are read with blanks and case ignored: " On " turns the amplifier on.
    QTest::newRow("stored on") << QStringList() << " On " << standard << "";
    QTest::newRow("stored off") << QStringList() << "off" << "" << "";
    QTest::newRow("items, blanks and case")
        << QStringList{"--sim-amplifier= Gain=25.5 , p1=-3,coupler=10, attenuator=30,gain-slope=-1,p1-slope=0.5"} << "-"
        << "gain 25.5 dB, 1 dB compression at -3 dBm input (at 1 GHz), slopes -1 and 0.5 dB per GHz, coupler 10 dB, "
           "attenuator 30 dB"
        << "";
    // The settings' list form, as the configuration window writes it back.
    QTest::newRow("stored list") << QStringList() << "gain=30, p1=5" << "gain 30 dB, 1 dB compression at 5 dBm input (at 1 GHz), coupler 20 dB, attenuator 20 dB" << "";
    QTest::newRow("command line wins over the store") << QStringList{"--sim-amplifier=off"} << "on" << "" << "";
    QTest::newRow("last option wins") << QStringList{"--sim-amplifier=gain=10", "--sim-amplifier"} << "-" << standard << "";
    // Any problem leaves no amplifier, so the summary column is empty and the message ends by
    // saying the fixture is kept.
    QTest::newRow("unknown item") << QStringList{"--sim-amplifier=gain=20,noise=1"} << "-" << ""
                                  << "--sim-amplifier: unknown item \"noise=1\" (gain, p1, gain-slope, p1-slope, coupler, "
                                     "attenuator); the source-sweep bench keeps its fixture.";
    // A stored value's problem names its settings group and key in place of the option.
    QTest::newRow("not a number") << QStringList() << "gain=20dB" << ""
                                  << "[Simulator] Amplifier: \"gain\" needs a number of dB from -20 to 60, not \"20dB\"; the "
                                     "source-sweep bench keeps its fixture.";
    QTest::newRow("no value") << QStringList{"--sim-amplifier=p1"} << "-" << ""
                              << "--sim-amplifier: \"p1\" needs a number of dBm from -40 to 40, not \"\"; the source-sweep "
                                 "bench keeps its fixture.";
    QTest::newRow("loss below 0") << QStringList{"--sim-amplifier=coupler=-20"} << "-" << ""
                                  << "--sim-amplifier: \"coupler\" needs a number of dB from 0 to 60, not \"-20\"; the "
                                     "source-sweep bench keeps its fixture.";
    QTest::newRow("infinite") << QStringList{"--sim-amplifier=gain=1e999"} << "-" << ""
                              << "--sim-amplifier: \"gain\" needs a number of dB from -20 to 60, not \"1e999\"; the "
                                 "source-sweep bench keeps its fixture.";
    // Each item's range ends are taken; a figure beyond either end is named, whatever the item.
    QTest::newRow("range ends") << QStringList{"--sim-amplifier=gain=60,p1=-40,gain-slope=-2,p1-slope=2,coupler=0,attenuator=60"}
                                << "-"
                                << "gain 60 dB, 1 dB compression at -40 dBm input (at 1 GHz), slopes -2 and 2 dB per GHz, "
                                   "coupler 0 dB, attenuator 60 dB"
                                << "";
    QTest::newRow("other range ends") << QStringList() << "gain=-20,p1=40,gain-slope=2,p1-slope=-2,coupler=60,attenuator=0"
                                      << "gain -20 dB, 1 dB compression at 40 dBm input (at 1 GHz), slopes 2 and -2 dB per "
                                         "GHz, coupler 60 dB, attenuator 0 dB"
                                      << "";
    const QString keeps = "; the source-sweep bench keeps its fixture.";
    struct Beyond {
        const char* spec;
        const char* problem;
    };
    // Each row holds one or two items. When both are out of range, only the first is named, as the
    // gain=4194324,p1=1e6 row shows.
    const Beyond beyond[] = {
        {"gain=4194324,p1=1e6", "\"gain\" needs a number of dB from -20 to 60, not \"4194324\""},
        {"gain=20,p1=1e6", "\"p1\" needs a number of dBm from -40 to 40, not \"1e6\""},
        {"gain=1e300", "\"gain\" needs a number of dB from -20 to 60, not \"1e300\""},
        {"gain=-20.5", "\"gain\" needs a number of dB from -20 to 60, not \"-20.5\""},
        {"p1=-40.001", "\"p1\" needs a number of dBm from -40 to 40, not \"-40.001\""},
        {"gain-slope=2.5", "\"gain-slope\" needs a number of dB per GHz from -2 to 2, not \"2.5\""},
        {"p1-slope=-3", "\"p1-slope\" needs a number of dB per GHz from -2 to 2, not \"-3\""},
        {"coupler=1e308", "\"coupler\" needs a number of dB from 0 to 60, not \"1e308\""},
        {"attenuator=60.1", "\"attenuator\" needs a number of dB from 0 to 60, not \"60.1\""},
        {"attenuator=nan", "\"attenuator\" needs a number of dB from 0 to 60, not \"nan\""},
    };
    // Each spec is its own row name and is given on the command line.
    for (const Beyond& b : beyond)
        QTest::newRow(b.spec) << QStringList{QStringLiteral("--sim-amplifier=") + b.spec} << "-" << ""
                              << "--sim-amplifier: " + QString(b.problem) + keeps;
    // An empty value is not the bare option: it names no amplifier.
    const QString empty = "needs \"on\", \"off\" or items such as \"gain=25,p1=-3\", not ";
    // "--sim-amplifier=" is a problem, not the bare option, even with "on" stored.
    QTest::newRow("empty option") << QStringList{"--sim-amplifier="} << "-" << ""
                                  << "--sim-amplifier: " + empty + "\"\"" + keeps;
    QTest::newRow("empty option over a stored one") << QStringList{"--sim-amplifier="} << "on" << ""
                                                    << "--sim-amplifier: " + empty + "\"\"" + keeps;
    // A stored single blank is refused too, quoted as it was stored.
    QTest::newRow("empty stored") << QStringList() << " " << "" << "[Simulator] Amplifier: " + empty + "\" \"" + keeps;
}

void AmpTest::amplifier_option_read()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, stored);
    QFETCH(QString, summary);
    QFETCH(QString, problem);
    MemorySettingsStore settings;
    if (stored != "-")
        settings.write("Simulator", "Amplifier", stored);
    // A program name goes first, as argv[0] would.
    const sim_sweep::AmplifierRequest r = sim_sweep::amplifier_request(QStringList{"pelmora"} + arguments, &settings);
    // No amplifier compares as an empty summary.
    QCOMPARE(r.amplifier ? sim_sweep::amplifier_summary(*r.amplifier) : QString(), summary);
    QCOMPARE(r.problem, problem);
}

// The bench as the program has it (noise, source flatness) with the amplifier the bare option gives: the
// window's first level sweep, at its first frequency, shows the amplifier's figures.
void AmpTest::amplifier_option_on_the_program_bench()
{
    TestBench tb;
    // No settings store, so only the bare option decides.
    const sim_sweep::AmplifierRequest r = sim_sweep::amplifier_request({"pelmora", "--sim-amplifier"}, nullptr);
    QVERIFY(r.amplifier);
    sim_sweep::put_in(tb.meter(), *r.amplifier);
    g().meter_model = "RQ5822K";
    QPointer<srcswp> w = open_loaded<srcswp>(tb);
    // click toggles the box and emits clicked, as a user's click would.
    w->RF_Output_Check->click();
    w->Level_type[1]->click();
    w->SSTab1->setCurrentIndex(5);
    QVERIFY(w->AmpFrame->isVisible());
    w->Run_amp_test->click();
    QVERIFY(tb.prompts.calls.empty());
    // The bench keeps its noise and source flatness, unlike AmpBench, so gain and compression are
    // compared within 0.05 dB and 0.2 dBm instead of exactly.
    QVERIFY2(qAbs(numtext::val(w->Gain_label->text()) - r.amplifier->gain_db) < 0.05, qPrintable(w->Gain_label->text()));
    QVERIFY2(qAbs(numtext::val(w->Compression_label->text()) - r.amplifier->p1_dbm) < 0.2,
             qPrintable(w->Compression_label->text()));
    close_window(w);
}
