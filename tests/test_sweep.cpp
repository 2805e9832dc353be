// The source-sweep window on the simulated bench: set-up and teardown on the wire, each sweep kind's
// programming, the meter settings, the run loop, the calibration through the fixtures, the cursor and
// zoom commands and the data file.
#include "app/modes.h"
#include "frame/about_window.h"
#include "frame/data_file.h"
#include "frame/sorvdemo.h"
#include "link/globals.h"
#include "platform/canvas.h"
#include "sim/meter_sweep.h"
#include "sim/sim_generator.h"
#include "sim/sim_gpib_bus.h"
#include "sim/sim_meter.h"
#include "support/test_bench.h"
#include "support/window_fixture.h"
#include "sweep/srcswp.h"
#include "util/number_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Opens a sweep window on the given bench after matching the globals to that bench. Later tests
// compare traces and cursor readouts with exact values, so the simulated sweep's noise is set to 0
// first.
srcswp* open_window(TestBench& tb)
{
    sim_sweep::bench_of(tb.meter()).noise_db = 0;
    // The window takes the meter model from the globals. Copying it from the bench keeps the
    // window's model-dependent set-up (such as the channel choices) in step with the simulated
    // meter.
    g().meter_model = tb.bench.description().model;
    return open_loaded<srcswp>(tb);
}

// An analog sweep from start to stop GHz, typed into the boxes, set up and the RF switched on.
void analog_sweep(srcswp* w, const QString& start, const QString& stop)
{
    // Tab 1 is enabled only when the maker's generator is present, as the load tests check. It is
    // made current before the analog boxes are filled.
    w->SSTab1->setCurrentIndex(1);
    w->Freq_analog_start->setText(start);
    w->freq_analog_stop->setText(stop);
    // A sweep time of .01 s, which is the 10 ms that the run test's "11.82" time is built from.
    w->freq_analog_time->setText(".01");
    w->RF_Output_Check->setChecked(true);
    // setChecked alone does not run the window's handler, so the handler is called directly. The
    // set-up that follows then ends with "RF1" rather than "RF0".
    w->RF_Output_Check_Click();
    // Clicking the analog sweep kind programs the generator and the meter with the boxes' range.
    // In the out-of-order test this set-up sends RF0, SF1 SWP, SWT, F1, F2, L1 and RF1, then the
    // meter's source mode and range.
    w->Sweep_Type[0]->click();
}

// The text put in a box, then the user moves on from it.
void leave(QLineEdit* box, const QString& text)
{
    // setText alone does not make the window act on leaving the box. The synchronous FocusOut
    // event runs that logic before the function returns, so the caller can inspect the wire
    // traffic at once.
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

}  // namespace

// Each private slot is one test case, and each builds its own TestBench, so no bench state passes
// from one test to the next. Windows are held in QPointer so a test can check that closing deleted
// them.
class SweepTest : public QObject {
    Q_OBJECT
private slots:
    void load_on_gpib_with_the_makers_generator();
    void load_without_generator_and_on_the_serial_link();
    void sweep_kinds_program_the_generator_and_the_meter();
    void sweeper_boxes_send_whole_ranges_and_finished_levels();
    void a_range_out_of_order_waits_for_its_partner();
    void settings_reach_the_meter();
    void axis_boxes();
    void refused_axis_entries_and_zooms_send_nothing();
    void run_once_continuous_and_stop();
    void a_meter_that_returns_nothing();
    void calibration_after_a_failed_run_makes_all_its_passes();
    void closing_is_refused_during_a_run();
    void main_window_closing_waits_for_the_run();
    void band_pass_recovered_after_a_calibration_through_the_through_fixture();
    void cursors_zoom_and_centring_in_frequency_and_level_sweeps();
    void pointer_off_the_graph_and_the_graph_pieces();
    void amplifier_tab();
    void data_file_lines();
};

void SweepTest::load_on_gpib_with_the_makers_generator()
{
    TestBench tb(TestBench::Link::Gpib);
    // The meter starts in another reading mode. The load must query it and switch it to STAND, as
    // the traffic and the later check show.
    tb.meter().reading_mode = "CDMA";
    // A two-input model: its channel combo offers four configurations, against one for the
    // single-input model later in this file.
    g().meter_model = "RQ5822K";
    QPointer<srcswp> w = new srcswp;
    w->show();
    QVERIFY(w->load());
    // The please-wait notice has left the screen when the set-up ends.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<PleaseWait*>(top) || !top->isVisible());
    // Commands to 13 go to the meter and commands to 5 go to the generator. Both devices are
    // cleared, then the interface is cleared. The meter's reading mode is queried and set, its
    // status is cleared around the set-up that ends in *OPC, and it is identified. Only then is
    // the generator programmed. The boxes are still empty here, so frequencies go out as a bare
    // "GH" or "GHz".
    QCOMPARE(wire_traffic(tb), QStringList({
                              "devclear 13",
                              "devclear 5",
                              "ifc -1",
                              "send 13 RDMODE?",
                              "send 13 RDMODE STAND",
                              "send 13 *CLS;*ESE 0;*SRE 0",
                              "send 13 *CLS;*ESE 49;*SRE 48;DISP ON;OPMD SRCSWP;SRCMOD FREQ;*OPC",
                              "send 13 *ESR?",
                              "send 13 *CLS;*ESE 0;*SRE 0",
                              "send 13 *IDN?",
                              "send 5 RF0",
                              "send 5 SF1 SWP",
                              "send 5 SWTSEC",
                              "send 5 F1 GH",
                              "send 5 F2 GH",
                              "send 5 L1 0.00DM",
                              "send 5 RF0",
                              "send 13 SRCMOD FREQ",
                              "send 13 CFSRC A, VGHZ; CFSRC B, VGHZ",
                              "send 13 SRCSTFRQ GHz;SRCSPFRQ GHz",
                              "send 13 GTDLY  .005",
                              "send 13 GTGW  .0017",
                              "send 13 GRSWS OFF",
                              "send 13 GRSWS OFF",
                              "send 13 CHCFG 1, A",
                          }));
    // Before any other command, the generator's RF output is switched off.
    QCOMPARE(tb.log().sent(5).first(), QString("RF0"));
    QCOMPARE(tb.meter().operating_mode(), QString("SRCSWP"));
    // The set-up waited with the 10 s time-out, which stays for the sweep's reads.
    QCOMPARE(tb.bench.bus().timeout_code(), 13);
    QCOMPARE(tb.meter().reading_mode, QString("STAND"));
    QCOMPARE(tb.generator().sweep_mode, QString("SWP"));
    QVERIFY(!tb.generator().rf_on);
    QVERIFY(tb.prompts.calls.empty());
    // With the generator present, the analog sweep tab, the amplifier tab and the settings tab are
    // all enabled.
    QVERIFY(w->SSTab1->isTabEnabled(1) && w->SSTab1->isTabEnabled(5) && w->SSTab1->isTabEnabled(2));
    QCOMPARE(w->top_y_axis->text(), QString("20.00"));
    QCOMPARE(w->bottom_y_axis->text(), QString("-50.00"));
    QCOMPARE(w->left_x_axis->text(), QString("0.000"));
    QCOMPARE(w->x_lh_label->text(), QString("GHz"));
    // The default cursors sit at points 100 and 134 of the 200-point trace. On a 1 to 3 GHz sweep,
    // point 100 is 1 + 100 × 0.01 = 2.000 GHz, which is what the run test reads.
    QCOMPARE(w->cursor1_index, 100);
    QCOMPARE(w->cursor2_index, 134);
    QVERIFY(w->menuDisplay->isEnabled() && w->menuDisplay->isChecked());
    QVERIFY(w->menuRunOnce->isEnabled() && w->menuRunCont->isEnabled() && !w->menuStop->isEnabled());
    // No run has taken place yet, so the window is stopped, has no valid data and hides the
    // calibration toggle.
    QVERIFY(w->stop_requested && !w->data_valid && w->apply_cal_data->isHidden());
    QCOMPARE(w->Chan_Config_combo->count(), 4);
    // Shrunk below the tab's limits: a beep for each dimension, and the window grows back to room for the tab
    // and a graph beside it as wide.
    QCOMPARE(w->windowTitle(), QString("Graphical display screen"));
    const QSize tab = w->SSTab1->size();
    // 200 × 100 is below the tab's limits in both dimensions. That gives one beep for the width
    // and one for the height, and the tab keeps its size.
    w->resize(200, 100);
    QCOMPARE(tb.prompts.beeps(), 2);
    QCOMPARE(w->SSTab1->size(), tab);
    // The graph's right edge lies beyond about twice the tab's width, which leaves room for a
    // graph as wide as the tab beside it.
    QVERIFY(w->Sweep_Graph_Frame->x() + w->graph->geometry().right() > w->SSTab1->width() * 2 - 60);
    QVERIFY(w->SSTab1->geometry().bottom() < w->Sweep_Graph_Frame->height());
    QCOMPARE(w->windowTitle(), QString("Graphical display screen"));
    // The log is cleared so that only the traffic of closing is compared next.
    tb.clear_log();
    close_window(w);
    QVERIFY(!w);
    QCOMPARE(wire_traffic(tb), QStringList({"send 13 *RST;DISP ON;opmd srcswp"}));
    // The simulated clock advanced at least 2 s after the last logged command, so closing holds on
    // after its reset command.
    QVERIFY(tb.clock.now_us() - tb.log().entries().back().t_us >= 2'000'000);
}

void SweepTest::load_without_generator_and_on_the_serial_link()
{
    // One case per link. On the serial link the meter set-up carries no "DISP ON" and the Display
    // menu is disabled. Over GPIB without a generator, both stay.
    const struct {
        TestBench::Link link;
        BenchDescription bench;
        QString setup;
        bool display_menu;
    } cases[] = {
        {TestBench::Link::Gpib, without_generator(), "*CLS;*ESE 49;*SRE 48;DISP ON;OPMD SRCSWP;SRCMOD FREQ;*OPC", true},
        {TestBench::Link::Serial, BenchDescription{}, "*CLS;*ESE 49;*SRE 48;OPMD SRCSWP;SRCMOD FREQ;*OPC", false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh bench, which is destroyed at the end of its iteration together
        // with its log.
        TestBench tb(c.link, c.bench);
        QPointer<srcswp> w = new srcswp;
        w->show();
        QVERIFY(w->load());
        QVERIFY(tb.meter_sent().contains(c.setup));
        // Without the maker's generator, nothing is sent to address 5, not even the RF-off
        // command.
        QVERIFY(tb.generator_sent().isEmpty());
        QVERIFY(!w->SSTab1->isTabEnabled(1));
        QVERIFY(!w->SSTab1->isTabEnabled(5));
        QCOMPARE(w->menuDisplay->isEnabled(), c.display_menu);
        // Without the maker's generator the amplifier tab stays disabled after a run.
        tb.clock.on_yield = [&] {
            if (trace_requests(tb) == 2)
                w->menuStop_Click();
        };
        w->menuRunCont_Click();
        // The hook captures w and tb by reference, so it is removed before anything else can
        // yield.
        tb.clock.on_yield = nullptr;
        QVERIFY(!w->SSTab1->isTabEnabled(5));
        close_window(w);
        // On every link, closing ends with the meter's reset command.
        QCOMPARE(tb.meter_sent().last(), QString("*RST;DISP ON;opmd srcswp"));
    }
}

void SweepTest::sweep_kinds_program_the_generator_and_the_meter()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    // Clearing the errors here means the check at the end counts only errors from this test's own
    // commands.
    tb.generator().syntax_errors.clear();
    // Typing into the analog boxes: each change reaches the generator; the range also reaches the meter.
    w->Freq_analog_start->setText("2");
    w->freq_analog_stop->setText("4");
    w->freq_analog_time->setText("0");
    w->freq_analog_time->setText(".05");
    QCOMPARE(wire_traffic(tb), QStringList({"send 5 F1 2GH", "send 5 F2 4GH", "send 13 SRCSTFRQ 2GHz;SRCSPFRQ 4GHz",
                                       "send 5 SWT .05SEC"}));
    // After typing, the axis shows the box text exactly as entered ("2"). After a sweep set-up it
    // is rewritten with three decimals ("1.000").
    QCOMPARE(w->left_x_axis->text(), QString("2"));
    QCOMPARE(w->right_x_axis->text(), QString("4"));
    tb.clear_log();
    // Step sweep.
    w->freq_step_start->setText("1");
    w->freq_step_stop->setText("3");
    w->freq_step_steps->setText("0");
    w->freq_step_steps->setText("100");
    w->freq_step_dwell->setText(".001");
    // The step boxes send nothing that is checked here. Their values reach the wire only in the
    // set-up that the click below triggers, where only the steps value "100" appears, not "0".
    tb.clear_log();
    w->Sweep_Type[2]->click();
    // In the step set-up, RF goes off, then come the sweep mode, steps, dwell, range and level. RF
    // is then left off, because the RF box is unchecked, and the meter is switched to the same
    // range.
    QCOMPARE(wire_traffic(tb), QStringList({"send 5 RF0", "send 5 SF1 SSP", "send 5 SNS 100SPS", "send 5 SDT .001SEC",
                                       "send 5 F1 1GH", "send 5 F2 3GH", "send 5 L1 0.00DM", "send 5 RF0",
                                       "send 13 SRCMOD FREQ", "send 13 CFSRC A, VGHZ; CFSRC B, VGHZ",
                                       "send 13 SRCSTFRQ 1GHz;SRCSPFRQ 3GHz"}));
    QCOMPARE(tb.generator().sweep_mode, QString("SSP"));
    QCOMPARE(w->left_x_axis->text(), QString("1.000"));
    tb.clear_log();
    // Level sweep with the RF box checked: the generator ends with "RF1".
    w->RF_Output_Check->setChecked(true);
    w->Level_type[1]->click();
    // In a level sweep the generator gets a CW frequency (2.0 GHz) and a dwell, then the level
    // range from -10 to 10 dBm and 50 steps. The meter is put in power mode at that fixed
    // frequency on both channels.
    const QStringList level_programming{"send 5 RF0", "send 5 CF1", "send 5 F1 2.0GH", "send 5 PDT 0.002SEC",
                                        "send 5 RF0 L1 -10.00DM", "send 5 L2 10.00DM", "send 5 PNS 50SPS LSP",
                                        "send 5 RF1", "send 13 SRCMOD POWER", "send 13 CFSRC A, FREQ; CFSRC B, FREQ",
                                        "send 13 CFFRQ A,2.0GHZ", "send 13 CFFRQ B,2.0GHZ",
                                        "send 13 SRCSTPWR -10.00; SRCSPPWR 10.00"};
    // The CW option's own set-up is skipped during a level sweep; the level choice's follows.
    QCOMPARE(wire_traffic(tb), level_programming);
    QCOMPARE(tb.generator().sweep_mode, QString("LSP"));
    QVERIFY(tb.generator().rf_on);
    QCOMPARE(tb.generator().frequency_hz, 2.0e9);
    // A level sweep forces the CW choice and disables the analog and step kinds until the level
    // sweep is left.
    QVERIFY(w->Sweep_Type[1]->isChecked() && !w->Sweep_Type[0]->isEnabled() && !w->Sweep_Type[2]->isEnabled());
    QCOMPARE(w->left_x_axis->text(), QString("-10.000"));
    QCOMPARE(w->x_rh_label->text(), QString("dBm"));
    QCOMPARE(w->x1_label->text(), QString("C1 PWR"));
    tb.clear_log();
    w->level_sweep_stop->setText("5");
    // Return in the level stop box sends only L2 and the meter's power range. The CW frequency box
    // sends CF1 as soon as its text changes.
    emit w->level_sweep_stop->returnPressed();
    w->freq_cw_freq->setText("3");
    QCOMPARE(wire_traffic(tb), QStringList({"send 5 L2 5DM  LSP", "send 13 SRCSTPWR -10.00; SRCSPPWR 5", "send 5 CF1 3GH"}));
    QCOMPARE(tb.generator().frequency_hz, 3.0e9);
    // The window's stored stop level follows the box's value, 5 dBm.
    QCOMPARE(w->sweep_stop_level, 5.0f);
    QVERIFY(tb.generator().syntax_errors.isEmpty());
    close_window(w);
}

void SweepTest::sweeper_boxes_send_whole_ranges_and_finished_levels()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    tb.clear_log();
    // A new range typed into the empty frequency boxes, leaving each: the start waits for its stop, then
    // both go out with the meter's range.
    leave(w->Freq_analog_start, "2");
    // The start box keeps its text while it waits for a stop.
    QCOMPARE(w->Freq_analog_start->text(), QString("2"));
    QCOMPARE(wire_traffic(tb), QStringList());
    leave(w->freq_analog_stop, "4");
    QCOMPARE(wire_traffic(tb), QStringList({"send 5 F1 2GH", "send 5 F2 4GH", "send 13 SRCSTFRQ 2GHz;SRCSPFRQ 4GHz"}));
    QCOMPARE(w->left_x_axis->text(), QString("2"));
    // A start waiting for its partner is not treated as a refused entry, so there is no beep.
    QCOMPARE(tb.prompts.beeps(), 0);
    close_window(w);
}

void SweepTest::a_range_out_of_order_waits_for_its_partner()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    // This sets 2 to 4 GHz as the range in force, which the run and the set-up in the steps below
    // fall back to.
    analog_sweep(w, "2", "4");
    const QString notice = "Analog Start must be below Stop: the sweep keeps its last range.";
    // Each step: what it sends, the boxes it shows, and what the two range boxes say of themselves.
    const struct {
        const char* name;
        std::function<void()> act;
        QStringList sent;
        QStringList boxes;  // texts of the boxes shown; "beep" for a beep
        QString start_says, stop_says;
    } steps[] = {
        {"a start above the stop waits, unsent", [&] { leave(w->Freq_analog_start, "20"); }, {}, {},
         "Not sent: waits for a Stop above it", ""},
        {"a run says so and runs on the range in force", [&] { w->menuRunOnce_Click(); },
         {"send 13 OGBD", "send 13 OGBD"}, {notice}, "Not sent: waits for a Stop above it", ""},
        {"a set-up says so and sends the range in force",
         [&] { w->Sweep_Type[0]->click(); },
         {"send 5 RF0", "send 5 SF1 SWP", "send 5 SWT.01SEC", "send 5 F1 2GH", "send 5 F2 4GH", "send 5 L1 0.00DM",
          "send 5 RF1", "send 13 SRCMOD FREQ", "send 13 CFSRC A, VGHZ; CFSRC B, VGHZ", "send 13 SRCSTFRQ 2GHz;SRCSPFRQ 4GHz"},
         {notice}, "Not sent: waits for a Stop above it", ""},
        {"a refused stop is put back, the start still waits", [&] { leave(w->freq_analog_stop, "abc"); }, {}, {"beep"},
         "Not sent: waits for a Stop above it", ""},
        {"a stop below the waiting start waits too", [&] { leave(w->freq_analog_stop, "10"); }, {}, {},
         "Not sent: waits for a Stop above it", "Not sent: waits for a Start below it"},
        {"a stop that makes the range whole: stop first, moving up", [&] { leave(w->freq_analog_stop, "30"); },
         {"send 5 F2 30GH", "send 5 F1 20GH", "send 13 SRCSTFRQ 20GHz;SRCSPFRQ 30GHz"}, {}, "", ""},
        {"moving down: start first", [&] {
             // Moving from 20–30 down to 1–3, the new start goes out first. Each step's order
             // keeps the generator's start below its stop at every moment.
             leave(w->freq_analog_stop, "3");
             leave(w->Freq_analog_start, "1");
         }, {"send 5 F1 1GH", "send 5 F2 3GH", "send 13 SRCSTFRQ 1GHz;SRCSPFRQ 3GHz"}, {}, "", ""},
        {"a failed stop, typed, sends nothing more and stays unsent", [&] {
             leave(w->Freq_analog_start, "40");
             // The next two sends fail on the bus, so the stop typed next yields one error box and
             // no logged command. The box is still not marked as waiting.
             tb.bench.bus().fail_next("send", 2);
             w->freq_analog_stop->setText("50");
         }, {}, {"No listeners error (ENOL) on Sweep stop update"}, "", ""},
        {"leaving it again sends the whole range", [&] { leave(w->freq_analog_stop, "50"); },
         {"send 5 F2 50GH", "send 5 F1 40GH", "send 13 SRCSTFRQ 40GHz;SRCSPFRQ 50GHz"}, {}, "", ""},
    };
    // Later steps depend on the state that earlier ones leave behind, so the order of the table
    // matters.
    for (const auto& step : steps) {
        tb.clear_log();
        tb.prompts.clear();
        step.act();
        QStringList sent = wire_traffic(tb);
        // Generator commands from the set-up can carry edge blanks (the "SWT.01SEC" form, for
        // instance), so only trimmed lines are compared.
        for (QString& line : sent)
            line = line.trimmed();
        QVERIFY2(sent == step.sent, qPrintable(QString(step.name) + ": " + sent.join(" | ")));
        QStringList boxes = tb.prompts.boxes();
        // Beeps are counted separately from message boxes and appended as "beep" entries after
        // them.
        for (int i = 0; i < tb.prompts.beeps(); ++i)
            boxes << "beep";
        QVERIFY2(boxes == step.boxes, qPrintable(QString(step.name) + ": " + boxes.join(" | ")));
        if (!step.boxes.isEmpty() && step.boxes.first() == notice)
            QCOMPARE(tb.prompts.calls.front().title, QString("Sweep range out of order"));
        // The accessible description carries the box's waiting state; the tool tip must end with
        // the same text. An empty expectation matches any tool tip.
        QVERIFY2(w->Freq_analog_start->accessibleDescription() == step.start_says, step.name);
        QVERIFY2(w->freq_analog_stop->accessibleDescription() == step.stop_says, step.name);
        QVERIFY2(w->Freq_analog_start->toolTip().endsWith(step.start_says), step.name);
    }
    // The axis followed only the ranges that went.
    QCOMPARE(w->left_x_axis->text(), QString("40"));
    QCOMPARE(w->right_x_axis->text(), QString("50"));
    close_window(w);
}

void SweepTest::settings_reach_the_meter()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    // Averaging index 4 and channel index 2 together give the moving-average count of 8 for
    // sensors A and B, then "CHCFG 1, A-B".
    w->Averaging_combo->setCurrentIndex(4);
    w->Averaging_combo_Click();
    w->Chan_Config_combo->setCurrentIndex(2);
    w->Chan_Config_combo_Click();
    // The readout toggle turns the meter's graph data off and then on again. While it is off,
    // cursor_info_on is false.
    w->display_readout_Click();
    QVERIFY(!w->cursor_info_on);
    w->display_readout_Click();
    // Turning the display off also disables the cursor data. The second click restores both.
    w->menuDisplay_Click();
    QVERIFY(!w->menuDisplay->isChecked() && !w->cursor1_data->isEnabled());
    w->menuDisplay_Click();
    // Two clicks send NEG and then POS, leaving sweeper_seq_sync set.
    w->seq_sync_check->click();
    w->seq_sync_check->click();
    // click() emits the box's signal, so the RF handler runs here without a direct call.
    w->RF_Output_Check->click();
    QCOMPARE(wire_traffic(tb), QStringList({"send 13 GRSWS ON", "send 13 Avg A, MOV, 8", "send 13 GRSWP A, 8",
                                       "send 13 GRSWS ON", "send 13 Avg B, MOV, 8", "send 13 GRSWP B, 8",
                                       "send 13 CHCFG 1, A-B", "send 13 GRDATA OFF", "send 13 GRDATA ON",
                                       "send 13 DISP OFF", "send 13 DISP ON", "send 13 IBBLP NEG", "send 13 IBBLP POS",
                                       "send 5 RF1"}));
    QVERIFY(w->menuDisplay->isChecked() && w->sweeper_seq_sync);
    QVERIFY(tb.prompts.calls.empty());
    close_window(w);

    // A single-input meter offers and sends sensor A only.
    BenchDescription single;
    single.model = "RQ5811K";
    single.sensor_b_fitted = false;
    TestBench tb1(TestBench::Link::Gpib, single);
    // As in open_window, the globals must name the same model as the bench before the window
    // loads.
    g().meter_model = "RQ5811K";
    QPointer<srcswp> w1 = new srcswp;
    w1->show();
    QVERIFY(w1->load());
    QCOMPARE(w1->Chan_Config_combo->count(), 1);
    // With one channel, the load's last meter command uses sensor A only.
    QCOMPARE(tb1.meter_sent().last(), QString("CHCFG 1, A"));
    QVERIFY(w1->single_channel);
    close_window(w1);
}

void SweepTest::axis_boxes()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    const struct {
        QLineEdit* box;
        QString typed;
        QString shown;
        // The cases run in order on shared boxes. The bottom must stay above -80 and the top below
        // 30, and the bottom must stay below the top. A refused entry puts the previous value
        // back. An accepted one is shown with two decimals and sends both limits together.
        QString sent;  // empty: nothing
    } cases[] = {
        {w->bottom_y_axis, "-80", "-50.00", ""},
        {w->bottom_y_axis, "-79.99", "-79.99", "GRYT  20;GRYB -79.99"},
        {w->top_y_axis, "30", "20.00", ""},
        {w->top_y_axis, "29.99", "29.99", "GRYT  29.99;GRYB -79.99"},
        {w->top_y_axis, "abc", "29.99", ""},
        {w->top_y_axis, " 25\t", "25.00", "GRYT  25;GRYB -79.99"},
        {w->bottom_y_axis, "35", "-79.99", ""},
    };
    for (const auto& c : cases) {
        tb.clear_log();
        c.box->setText(c.typed);
        // Return triggers the check and the send, while setText alone does not.
        emit c.box->returnPressed();
        QCOMPARE(c.box->text(), c.shown);
        const QStringList sent = tb.meter_sent();
        QCOMPARE(sent.isEmpty() ? QString() : sent.first().trimmed(), c.sent);
    }
    // The final case sends nothing, and clear_log at its start leaves the log empty.
    QCOMPARE(tb.meter_sent().isEmpty(), true);
    // x boxes send the meter's range; the boxes are rewritten from the sweep set-up.
    w->Freq_analog_start->setText("2");
    w->freq_analog_stop->setText("4");
    // This redraws the axis boxes from the analog boxes, giving 2.000 to 4.000.
    w->update_screen_x_axis();
    tb.clear_log();
    w->left_x_axis->setText("2.5");
    emit w->left_x_axis->returnPressed();
    // The x box sends only the meter's start; the generator's boxes are not changed.
    QCOMPARE(tb.meter_sent(), QStringList({"SRCSTFRQ  2.5GHZ"}));
    // The left box is rewritten from the sweep set-up's start, so the typed 2.5 is not kept.
    QCOMPARE(w->left_x_axis->text(), QString("2.000"));
    close_window(w);
}

void SweepTest::refused_axis_entries_and_zooms_send_nothing()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    analog_sweep(w, "2", "4");
    const struct {
        bool level;
        bool left;
        QString typed;
        QString sent;  // empty: nothing, and the boxes show the axis again
        // A start box that holds a refused value (empty, "nan", "-5", "1;*RST") leaves the right
        // box with no valid start to compare with, so its entry is refused. With " 2 " the 3 is
        // accepted.
        QString other_sweep_end = "2";  // typed into the start box first; a refused one never reached the meter
    } cases[] = {
        {false, true, "abc", ""}, {false, true, "nan", ""}, {false, true, QString(QChar(0xFF11)), ""},
        {false, true, "-5", ""}, {false, true, "1e999", ""}, {false, false, "1", ""}, {false, true, "4", ""},
        {false, true, " 2.5\t", "send 13 SRCSTFRQ  2.5GHZ"},
        {false, false, "1", "", ""}, {false, false, "1", "", "nan"}, {false, false, "1.5", "", "1;*RST"},
        {false, false, "1", "", "-5"}, {false, false, "3", "send 13 SRCSPFRQ  3GHZ", " 2 "},
        {true, true, "1e999", ""}, {true, true, "1e39", ""}, {true, false, "-20", ""}, {true, false, "5 ", "send 13 SRCSPPWR  5"},
        {true, false, "-20", "", "nan"},
    };
    for (const auto& c : cases) {
        // The level cases come last in the table, so the level sweep is chosen once and stays
        // chosen.
        if (c.level && !w->Level_type[1]->isChecked())
            w->Level_type[1]->click();
        QLineEdit* start_box = c.level ? w->Level_sweep_start : w->Freq_analog_start;
        start_box->setText(c.other_sweep_end);
        w->update_screen_x_axis();
        tb.clear_log();
        QLineEdit* box = c.left ? w->left_x_axis : w->right_x_axis;
        box->setText(c.typed);
        emit box->returnPressed();
        QCOMPARE(wire_traffic(tb), c.sent.isEmpty() ? QStringList() : QStringList({c.sent}));
        // The start box and the axis are restored before each check, so every case starts from the
        // same 2 to 4 GHz or -10 to 10 dBm axis.
        start_box->setText(c.level ? "-10.00" : "2");
        w->update_screen_x_axis();
        tb.clear_log();
        QCOMPARE(w->left_x_axis->text(), QString(c.level ? "-10.000" : "2.000"));
        QCOMPARE(w->right_x_axis->text(), QString(c.level ? "10.000" : "4.000"));
        // The zoom check below is made only in frequency sweeps.
        if (c.level)
            continue;
        // Zoom to Cursors with both cursors on the same rounded frequency: no range to send.
        w->cur1_data->setText("C1: 0.000 dB @ 0.001GHz");
        w->cur2_data->setText("C2: -1.000 dB @ 0.001GHz");
        tb.prompts.clear();
        // Both readouts round to 0.001 GHz, so there is no range between them. The zoom beeps,
        // sends nothing and leaves the start box at "2".
        w->Zoom_Between_Click();
        QCOMPARE(tb.prompts.beeps(), 1);
        QCOMPARE(wire_traffic(tb), QStringList());
        QCOMPARE(w->Freq_analog_start->text(), QString("2"));
    }
    close_window(w);
}

void SweepTest::run_once_continuous_and_stop()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    analog_sweep(w, "1", "3");
    tb.clear_log();
    w->menuRunOnce_Click();
    // A Run Once makes two trace requests.
    QCOMPARE(trace_requests(tb), 2);
    // After Run Once, the data is valid and the window is back in its stopped state.
    QVERIFY(w->data_valid && !w->run_once && w->stop_requested && !g().test_running);
    QVERIFY(w->menuRunOnce->isEnabled() && w->menuRunCont->isEnabled() && !w->menuStop->isEnabled());
    QCOMPARE(w->Cal_label->text(), QString("Can`t Calibrate System when the demo is running. Stop the Demo first."));
    QVERIFY(w->do_calibration->isEnabled());
    // Sweep time 10 ms, 1 ms processing and the block's bytes on the bus.
    QCOMPARE(w->graph_get_time->text(), QString("11.82"));
    QVERIFY(w->cur1_data->isVisible());
    QVERIFY(w->cur1_data->text().endsWith("@ 2.000GHz"));
    // The trace is on the graph, with the two dashed cursor lines in the same foreground colour.
    int lines = 0;
    for (const Canvas::Op& op : w->graph_canvas().ops())
        lines += op.kind == Canvas::Op::Line && op.color == QColor(255, 230, 0) ? 1 : 0;
    // 200 trace points give 199 line segments; the two cursor lines make up the other 2.
    QCOMPARE(lines, 199 + 2);

    // Run Continuous, stopped during the fifth pass; during the run the tab and menus are held.
    tb.clear_log();
    // Tab 2 is current before the run. During the run the tab is forced back to 0, which the hook
    // checks.
    w->SSTab1->setCurrentIndex(2);
    bool held = false;
    tb.clock.on_yield = [&] {
        // held becomes true if any yield during the run sees the amplifier tab, Run Once and
        // calibration held back and Stop enabled.
        held = held || (!w->SSTab1->isTabEnabled(5) && w->menuStop->isEnabled() && !w->menuRunOnce->isEnabled() &&
                        w->SSTab1->currentIndex() == 0 && !w->do_calibration->isEnabled());
        if (trace_requests(tb) == 5)
            w->menuStop_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 5);
    QVERIFY(held);
    QVERIFY(w->SSTab1->isTabEnabled(5) && !w->menuStop->isEnabled() && w->menuRunCont->isEnabled());

    // A Run Once cut short by a second Run command leaves Run Continuous continuous.
    tb.clear_log();
    bool second_call = false;
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 1 && !second_call) {
            second_call = true;
            // Calling run_sweep while a run is going acts as a stop and ends the Run Once early.
            w->run_sweep();  // a second call is a stop
        }
    };
    w->menuRunOnce_Click();
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 6)
            w->menuStop_Click();
    };
    // The counts carry on from the log cleared before the Run Once. Reaching 6 shows that Run
    // Continuous went on past one pass, so the cut-short Run Once left no single-run flag behind.
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 6);
    QVERIFY(tb.prompts.calls.empty());
    close_window(w);
}

void SweepTest::a_meter_that_returns_nothing()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    tb.meter().silent = true;
    // A silent meter ends Run Continuous after one request, with one box whose title starts with a
    // blank.
    w->menuRunCont_Click();
    QCOMPARE(trace_requests(tb), 1);
    QCOMPARE(tb.prompts.boxes().count("There is was no graph data returned."), 1);
    QCOMPARE(tb.prompts.calls.back().title, QString(" Problem"));
    QVERIFY(!w->data_valid && w->stop_requested && !g().test_running);
    QVERIFY(w->menuRunCont->isEnabled());
    tb.meter().silent = false;
    // The meter replies again and the sweep is set up, so a good trace is taken and kept as the
    // reference.
    analog_sweep(w, "1", "3");
    w->menuRunOnce_Click();
    const TracePoints good = w->graph_trace;
    // With the band-pass fixture, any reply that was accepted would change the trace. An unchanged
    // trace therefore shows that the cut or garbled replies were dropped.
    sim_sweep::bench_of(tb.meter()).fixture = sim_sweep::Fixture::BandPass;
    // A reply that is not a whole block (cut to so many bytes, or noise: -1) is no data either.
    for (const int bytes : {3, 300, 810, -1}) {
        // A reply is cut to 3, 300 or 810 bytes, or, for -1, garbled.
        tb.meter().short_block_bytes = bytes;
        tb.meter().garble_next = bytes < 0;
        tb.prompts.clear();
        tb.clear_log();
        w->menuRunOnce_Click();
        QCOMPARE(trace_requests(tb), 1);
        QCOMPARE(tb.prompts.boxes(), QStringList({"There is was no graph data returned."}));
        QVERIFY(w->graph_trace == good && w->stop_requested);
    }
    close_window(w);
}

void SweepTest::calibration_after_a_failed_run_makes_all_its_passes()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    analog_sweep(w, "1", "3");
    // A Run Once that fails at its first or its second pass.
    for (const int good_passes : {0, 1}) {
        tb.clear_log();
        // With no good passes the meter is silent from the start. With one good pass the hook
        // silences it after the first request has brought valid data.
        tb.meter().silent = good_passes == 0;
        tb.clock.on_yield = [&] {
            if (trace_requests(tb) == 1 && w->data_valid)
                tb.meter().silent = true;
        };
        // Clearing data_valid ensures the hook can only trigger after this run's own first good
        // pass.
        w->data_valid = false;
        w->menuRunOnce_Click();
        tb.clock.on_yield = nullptr;
        tb.meter().silent = false;
        QCOMPARE(trace_requests(tb), good_passes + 1);
        tb.clear_log();
        w->do_calibration_Click();
        // Calibration makes its three passes whatever the failed run left behind, and it ends with
        // valid calibration data and no single-run flag.
        QCOMPARE(trace_requests(tb), 3);
        QVERIFY(w->cal.valid() && !w->run_once);
    }
    close_window(w);
}

void SweepTest::closing_is_refused_during_a_run()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    tb.clock.on_yield = [&] {
        // The empty-prompts condition makes Exit be asked once, at the second request. The stop
        // comes at the fourth.
        if (trace_requests(tb) == 2 && tb.prompts.calls.empty())
            w->menuExit_Click();
        if (trace_requests(tb) == 4)
            w->menuStop_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    // The pending events are processed, so a close that had been queued would have taken effect
    // before the checks.
    settle_events();
    QVERIFY(w);
    QCOMPARE(trace_requests(tb), 4);
    QCOMPARE(tb.prompts.boxes(), QStringList({"please stop the demo first."}));
    QCOMPARE(tb.prompts.calls.front().title, QString("Exit Source Sweep mode"));
    // The refused exit sent no reset, so the meter stayed in sweep mode.
    QVERIFY(!tb.meter_sent().contains("*RST;DISP ON;opmd srcswp"));
    close_window(w);
    QVERIFY(!w);
}

void SweepTest::main_window_closing_waits_for_the_run()
{
    TestBench tb(TestBench::Link::Gpib);
    g().instruments_ok = true;
    QPointer<sorvdemo> main = new sorvdemo(all_modes());
    // The main window is made large enough for the sweep window's smallest size, so no resize is
    // refused while it opens.
    main->resize(1280, 800);  // room for the sweep window's smallest size
    main->show();
    main->enter_mode(Mode::SourceSweep);
    QPointer<srcswp> w = qobject_cast<srcswp*>(main->open_mode_window());
    QVERIFY(w);
    tb.clear_log();
    bool asked = false;
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 2 && !asked) {
            asked = true;
            // Closing the main window mid-run is asked once. The run finishes its pass, then the
            // sweep window and the main window close.
            main->close();
        }
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    settle_events();
    // The run ended after its pass, then the window closed with its leaving commands, then the main window.
    QCOMPARE(trace_requests(tb), 2);
    QVERIFY(!w);
    const QStringList sent = tb.meter_sent();
    // The reset on leaving comes after the last trace request, so the run ended before the sweep
    // window closed.
    QVERIFY(sent.indexOf("*RST;DISP ON;opmd srcswp") > sent.lastIndexOf("OGBD"));
    QVERIFY(!main || !main->isVisible());
    QVERIFY(tb.prompts.calls.empty());
    // The main window is deleted if it still exists. If the QPointer is null, deleting nullptr
    // does nothing.
    delete main.data();
}

void SweepTest::band_pass_recovered_after_a_calibration_through_the_through_fixture()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    analog_sweep(w, "1", "3");
    // Calibration through the through fixture: three passes, the raw reference kept.
    tb.clear_log();
    w->do_calibration_Click();
    QCOMPARE(trace_requests(tb), 3);
    // The calibration is complete and no longer capturing, and the toggle that includes it is now
    // shown.
    QVERIFY(w->cal.valid() && !w->cal.capturing() && !w->apply_cal_data->isHidden());
    QCOMPARE(w->apply_cal_data->text(), QString("Cal data NOT included"));
    // The band-pass filter in place of the through connection.
    sim_sweep::bench_of(tb.meter()).fixture = sim_sweep::Fixture::BandPass;
    w->menuRunOnce_Click();
    double uncorrected_error = 0;
    // The trace holds dB × 1024. Point i lies at 1 GHz + i × 10 MHz, so point 199 is 2.99 GHz.
    for (int i = 0; i < 200; ++i) {
        const double f = 1e9 + i * 1e7;
        uncorrected_error = std::max(uncorrected_error, std::abs(w->graph_trace[std::size_t(i)] / 1024.0 - sim_sweep::band_pass_db(f)));
    }
    // Without the calibration, the fixture's path leaves more than 0.1 dB of error somewhere on
    // the trace.
    QVERIFY(uncorrected_error > 0.1);
    w->apply_cal_data_Click();
    QCOMPARE(w->apply_cal_data->text(), QString("Cal data included"));
    w->menuRunOnce_Click();
    for (int i = 0; i < 200; ++i) {
        const double f = 1e9 + i * 1e7;
        const double shown = w->graph_trace[std::size_t(i)] / 1024.0;
        // With the calibration applied, every point is within 0.01 dB of the filter's response.
        QVERIFY2(std::abs(shown - sim_sweep::band_pass_db(f)) <= 0.01,
                 qPrintable(QString("point %1: %2 dB, filter %3 dB").arg(i).arg(shown).arg(sim_sweep::band_pass_db(f))));
    }
    // The filter's centre at point 100 reads its insertion loss.
    QVERIFY(w->cur1_data->text().startsWith("C1: -1.50"));
    QVERIFY(w->cur1_data->text().endsWith("@ 2.000GHz"));
    close_window(w);
}

void SweepTest::cursors_zoom_and_centring_in_frequency_and_level_sweeps()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    analog_sweep(w, "2", "4");
    w->menuRunOnce_Click();
    // On 2 to 4 GHz, point 100 is 2 + 1.00 = 3.000 GHz and point 134 is 2 + 1.34 = 3.340 GHz.
    QCOMPARE(w->cur1_data->text().mid(w->cur1_data->text().indexOf("@")), QString("@ 3.000GHz"));
    QCOMPARE(w->cur2_data->text().mid(w->cur2_data->text().indexOf("@")), QString("@ 3.340GHz"));
    tb.clear_log();
    w->Zoom_out_Click();
    // The boxes reprogram the generator and the meter; a single run follows.
    QCOMPARE(tb.generator_sent(), QStringList({"F1 1.5GH", "F2 4.5GH"}));
    QVERIFY(tb.meter_sent().contains("SRCSTFRQ 1.5GHz;SRCSPFRQ 4.5GHz"));
    QCOMPARE(trace_requests(tb), 2);
    QCOMPARE(w->left_x_axis->text(), QString("1.500"));
    QCOMPARE(w->right_x_axis->text(), QString("4.500"));
    tb.clear_log();
    w->Zoom_Between_Click();
    // On 1.5 to 4.5 GHz the step is 0.015 GHz. The cursors at 100 and 134 read 3.0 and 3.51, which
    // become the new range.
    QCOMPARE(tb.generator_sent(), QStringList({"F1 3GH", "F2 3.51GH"}));
    w->cursor1_index = 50;
    w->update_cursor_data();
    tb.clear_log();
    w->COC_Click(0);
    QCOMPARE(w->cursor1_index, 100);
    // On 3 to 3.51 GHz, point 50 is 3 + 50 × 0.00255 = 3.1275. Centring on it keeps the 0.51 span,
    // giving 2.8725 to 3.3825, sent as 2.873 and 3.383. Cursor 1 moves to the centre point, 100.
    QCOMPARE(tb.generator_sent(), QStringList({"F1 2.873GH", "F2 3.383GH"}));
    // Centring never starts a frequency sweep below 0.
    w->Freq_analog_start->setText("0.5");
    w->freq_analog_stop->setText("4.5");
    w->update_screen_x_axis();
    w->cursor2_index = 10;
    w->menuRunOnce_Click();
    tb.clear_log();
    w->COC_Click(1);
    // It starts at the lowest frequency the boxes send: the generator, the meter and the axis agree.
    QCOMPARE(tb.generator_sent(), QStringList({"F1 0.001GH", "F2 2.7GH"}));
    QVERIFY(tb.meter_sent().contains("SRCSTFRQ 0.001GHz;SRCSPFRQ 2.7GHz"));
    QCOMPARE(w->left_x_axis->text(), QString("0.001"));
    // A range with nothing to send is refused with a beep.
    tb.clear_log();
    w->cur2_data->setText("C2: 0.000 dB @ 0.000GHz");
    w->Zoom_Between_Click();
    // A cursor at 0.000 GHz gives no range that could be sent, so the zoom beeps and leaves the
    // generator alone.
    QVERIFY(tb.prompts.beeps() == 1 && tb.generator_sent().isEmpty());

    // Level sweep: the cursors read the level boxes' values; Zoom Out goes below 0 dBm.
    w->Level_type[1]->click();
    w->cursor2_index = 134;
    w->menuRunOnce_Click();
    QCOMPARE(w->cur1_data->text().mid(w->cur1_data->text().indexOf("@")), QString("@ 0.000dBm"));
    // On -10 to 10 dBm the step is 0.1, so point 134 reads 3.4 dBm.
    QCOMPARE(w->cur2_data->text().mid(w->cur2_data->text().indexOf("@")), QString("@ 3.400dBm"));
    tb.clear_log();
    w->Zoom_out_Click();
    // The 20 dB span widens to 30 around 0, giving -15 to 15.
    QCOMPARE(tb.generator_sent(), QStringList({"L1 -15DM LSP", "L2 15DM  LSP"}));
    QCOMPARE(w->left_x_axis->text(), QString("-15.000"));
    QCOMPARE(w->cur1_data->text().mid(w->cur1_data->text().indexOf("@")), QString("@ 0.000dBm"));
    tb.clear_log();
    w->cursor1_index = 20;
    w->update_cursor_data();
    w->COC_Click(0);
    // On -15 to 15 the step is 0.15, so point 20 is -12. Centring the 30 dB span there gives -27
    // to 3.
    QCOMPARE(tb.generator_sent(), QStringList({"L1 -27DM LSP", "L2 3DM  LSP"}));
    // The cursor information box follows the same values.
    w->display_readout_Click();
    w->cursor_readout();
    QCOMPARE(w->Time_diff_Data->text(), QString("-12.000"));
    // In a level sweep the readout's difference is given in dBm.
    QCOMPARE(w->time_label->text(), QString("dBm"));
    // Turning points on the trace as shown, and the drag limits.
    w->cursor_to_turning_point(1, true);
    QCOMPARE(w->cursor1_index, 100);
    // A move at x 134 is over cursor 2, which it grabs.
    w->graph_MouseMove(134, 0);
    QCOMPARE(w->grabbed_cursor, 2);
    w->graph_MouseDown(134, 0, Qt::LeftButton);
    w->graph_MouseMove(260, 0);
    // Dragging past the graph's end stops the cursor at the last point, 199.
    QCOMPARE(w->cursor2_index, 199);
    QVERIFY(w->redraw_pending);
    w->graph_MouseUp();
    // Releasing the button ends the drag and drops the grab, and the pending redraw is done.
    QVERIFY(!w->redraw_pending && !w->mouse_down && w->grabbed_cursor == 0);
    close_window(w);
}

void SweepTest::pointer_off_the_graph_and_the_graph_pieces()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    analog_sweep(w, "2", "4");
    w->menuRunOnce_Click();
    // The pointer's readout and a cursor's grab go when the pointer leaves the graph, whichever way.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QEvent leave(QEvent::Leave);
    // Each target must track the mouse so that a plain move reaches it. A move over any of the
    // four widgets around the graph, or a Leave on the graph itself, hides the readout and drops
    // the grab.
    for (const auto& [target, event] : {std::pair<QWidget*, QEvent*>{w->centralWidget(), &move}, {w->Sweep_Graph_Frame, &move},
                                        {w->Frame1, &move}, {w->Frame2, &move}, {w->graph, &leave}}) {
        w->graph_MouseMove(134, -10240);
        QVERIFY(w->mouse_posn->isVisible() && w->grabbed_cursor == 2 && target->hasMouseTracking());
        QCoreApplication::sendEvent(target, event);
        QVERIFY(!w->mouse_posn->isVisible() && w->grabbed_cursor == 0);
    }
    // A stub reports a printer, so Printer Setup reaches the printer prompt instead of stopping at
    // the check.
    w->page_setup.has_printer = [] { return true; };
    w->menuPrinterSetup->trigger();
    QCOMPARE(tb.prompts.calls.back().kind, QString("printer"));
    // The amplifier graph's cursor only where a compression range is drawn.
    for (const float comp : {4.0f, 4.0f, 4.0f, 5.0f}) {
        w->amp_results.add(w->amp_results.count() + 1.0, 10.0f + float(w->amp_results.count()), comp);
        w->Draw_Amp_Gaincomp_Graph();
        const auto& ops = w->amp_canvas().ops();
        const bool cursor = std::any_of(ops.begin(), ops.end(), [](const Canvas::Op& op) { return op.color == Qt::white; });
        QCOMPARE(cursor, comp == 5.0f);
    }
    close_window(w);
}

void SweepTest::amplifier_tab()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    w->SSTab1->setCurrentIndex(5);
    // Before any amplifier run, the tab shows its label and hides the results frame.
    QVERIFY(w->Amp_Label->isVisible() && !w->AmpFrame->isVisible());
    // The amplifier graph in place of the sweep graph, and the sweep graph back on leaving the tab.
    w->Show_CompFreq_Graph_Check->setChecked(true);
    w->Show_CompFreq_Graph_Check_Click();
    QVERIFY(!w->Sweep_Graph_Frame->isVisible() && w->Amp_Graph_Frame->isVisible());
    w->SSTab1->setCurrentIndex(1);
    // Leaving the amplifier tab brings the sweep graph back and hides the amplifier graph.
    QVERIFY(w->Sweep_Graph_Frame->isVisible() && !w->Amp_Graph_Frame->isVisible());
    close_window(w);

    BenchDescription single;
    single.model = "RQ5811K";
    single.sensor_b_fitted = false;
    TestBench tb1(TestBench::Link::Gpib, single);
    QPointer<srcswp> w1 = open_window(tb1);
    w1->Level_type[1]->click();
    w1->SSTab1->setCurrentIndex(5);
    // With a single-input meter in a level sweep, the amplifier tab shows only its single-channel
    // label.
    QVERIFY(w1->Single_label->isVisible() && !w1->AmpFrame->isVisible() && !w1->Amp_Label->isVisible());
    close_window(w1);
}

void SweepTest::data_file_lines()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<srcswp> w = open_window(tb);
    QTemporaryDir dir;
    const QString name = dir.filePath("sweep");
    // Nothing to save before a trace has come.
    w->menuSaveGraph_Click();
    QCOMPARE(tb.prompts.boxes(), QStringList({"You have no graph to save!"}));
    // With no trace, the refusal uses the prompts' default title.
    QCOMPARE(tb.prompts.calls.back().title, Prompts::default_title());
    analog_sweep(w, "2", "4");
    w->menuRunOnce_Click();
    // A cancelled dialog writes nothing.
    tb.prompts.clear();
    w->menuSaveGraph_Click();
    // No file name is queued, so the dialog is the only prompt and returns nothing to write.
    QCOMPARE(tb.prompts.calls.size(), std::size_t(1));
    QVERIFY(!QFile::exists(name + ".TXT"));
    const QString caption = w->windowTitle();
    QString caption_while_saving;
    tb.prompts.file_names.push_back(name);
    tb.clear_log();
    // The caption is captured while the write yields and is restored once the save ends.
    tb.clock.on_yield = [&] { caption_while_saving = w->windowTitle(); };
    w->menuSaveGraph_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(caption_while_saving, QString("Please Wait....Saving Graph Data"));
    QCOMPARE(w->windowTitle(), caption);
    QFile file(name + ".TXT");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    // The lines are the date line, a blank line, seven lines about the meter and its sensors, the
    // column heading, 200 points, and an empty piece after the final CRLF.
    QCOMPARE(lines.size(), 1 + 1 + 7 + 1 + 200 + 1);
    // The date line is compared with the CRLF that the split removed put back on.
    QCOMPARE(lines[0] + "\r\n", data_file::short_date_time_line(tb.clock.date_time()));
    QCOMPARE(lines.mid(1, 9), QStringList({"", "Power Meter Model: \tRQ5822K", "Serial Number: \t101507",
                                           "Software version: \t1.12", "Sensor A Type: \tRQ5531",
                                           "Sensor A Ser.  \t8841", "Sensor B Type: \tRQ5531", "Sensor B Ser.  \t8842",
                                           "Point\tFreq Start\tFreq End\tdBm Average"}));
    const auto row = [&](int i, const QString& start, const QString& end) {
        // Each row is padded with a blank at each end. It holds the point number, the point's
        // start and end frequency and its level, which is the trace value divided by 1024.
        return QString(" %1 %2 %3 %4 ").arg(i).arg(start, end, numtext::str_single(w->graph_trace[std::size_t(i)] / 1024.0f));
    };
    // On 2 to 4 GHz each of the 200 points spans 0.01 GHz: point 0 covers 2 to 2.01 and point 199
    // covers 3.99 to 4. Point i is at lines[10 + i].
    QCOMPARE(lines[10], row(0, " 2", " 2.01"));
    QCOMPARE(lines[209], row(199, " 3.99", " 4"));
    QCOMPARE(lines[210], QString());
    close_window(w);
}

// The class is defined in this .cpp, so its moc output is included here for Q_OBJECT.
QTEST_MAIN(SweepTest)
#include "test_sweep.moc"
