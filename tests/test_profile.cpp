// The profile window on the simulated bench: its set-up and teardown on the wire, the run loop with
// every way a run ends, the settings it sends, its entry boxes and the graph it draws.
#include "app/modes.h"
#include "frame/about_window.h"
#include "frame/sorvdemo.h"
#include "link/globals.h"
#include "platform/canvas.h"
#include "profile/graphtests.h"
#include "sim/meter_profile.h"
#include "sim/sim_generator.h"
#include "sim/sim_gpib_bus.h"
#include "sim/sim_meter.h"
#include "support/profile_window.h"
#include "support/test_bench.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// Finds the first "send" entry in the wire log whose bytes equal text exactly and returns its
// simulated time in microseconds, or -1 when there is none. A later send of the same text is
// ignored, so pause checks measure from the first occurrence.
qint64 time_of(TestBench& tb, const QString& text)
{
    for (const WireLog::Entry& e : tb.log().entries())
        if (e.kind == "send" && QString::fromLatin1(e.bytes) == text)
            return e.t_us;
    // With -1, a command that never went out gives a negative difference, so the pause checks fail
    // rather than pass.
    return -1;
}

// Opens the window on its own (no main window), loaded, with the load's traffic and boxes cleared.
graphtests* open_window(TestBench& tb) { return open_profile_window(tb); }

// The second box shown after a GPIB error ends a run. The time-out, failed request and failed
// generator set-up tests all expect it after the error box.
const QString ending_text = "The Demo has stopped running because there was an error with the GPIB system.";

}  // namespace

// Each private slot is run by QtTest as one test case, and each builds its own TestBench. The slot
// ending in _data supplies the rows for continuous_run_sends_the_boxes_as_taken, matched to it by
// name. Q_OBJECT here needs the moc include at the end of the file.
class ProfileTest : public QObject {
    Q_OBJECT
private slots:

    // Set-up and teardown.
    void load_with_generator_in_cdma_reading_mode();
    void load_on_the_serial_link();
    void load_without_generator();
    void load_on_a_model_without_reading_modes();
    void closing_resets_the_meter_and_hands_the_menus_back();
    void close_during_the_load_waits_for_it();

    // The run loop.
    void run_once_makes_three_requests();
    void run_once_with_wrong_sized_blocks_makes_three_requests_silently();
    void continuous_run_stopped_at_pass_n();
    void continuous_run_without_generator_sends_seven_settings();
    void continuous_run_after_a_cut_short_run_once();
    void time_out_ending();
    void gpib_time_out_ending();
    void gpib_error_on_the_request();
    void generator_failure_during_the_set_up();
    void missing_sensor_ends_before_anything_is_sent();
    void exit_during_the_set_up();
    void exit_during_a_pass();
    void close_box_during_a_pass();
    void main_window_closing_during_a_run();
    void rates_and_tracker_after_a_run();

    // Settings and entry boxes.
    void setting_handlers_send_their_commands();
    void ms_boxes_and_trigger_level();
    void generator_level_box_and_bar();
    void continuous_run_sends_the_boxes_as_taken_data();
    // Data-driven: run once per row of the _data slot just above it.
    void continuous_run_sends_the_boxes_as_taken();
    void generator_obeys_and_the_trace_shows_it();
    void axis_boxes();
    void automatic_scale();
    void automatic_scale_with_failed_reads_changes_nothing();

    // The graph.
    void graph_drawing();
};

// ---- set-up and teardown --------------------------------------------------------------------------------

void ProfileTest::load_with_generator_in_cdma_reading_mode()
{
    // The meter starts in the CDMA reading mode, so the load must change it to STAND, with the 12
    // s pause checked below.
    TestBench tb(TestBench::Link::Gpib);
    tb.meter().reading_mode = "CDMA";
    // QPointer turns null once the window deletes itself, so later checks can tell whether it is
    // gone.
    QPointer<graphtests> w = new graphtests;
    w->show();
    QVERIFY(w->load());
    // Address 5 is the generator and 13 the meter. The generator is cleared and gets RF1 before
    // the meter is identified, and its AMW1 comes only after the meter's gate settings.
    QCOMPARE(wire_traffic(tb), QStringList({
                              "ifc -1",
                              "devclear 13",
                              "devclear 5",
                              "send 5 RF1",
                              "send 13 *IDN?",
                              "send 13 SENTYP A",
                              "send 13 SENTYP B",
                              "send 13 RDMODE?",
                              "send 13 RDMODE STAND",
                              "send 13 *CLS;*ESE 0;*SRE 0",
                              "send 13 *CLS;*ESE 49;*SRE 48;*RST;DISP ON;OPMD PROFILE;GTDLY 5ms;GTGW 1.7ms;"
                              "GRPRD 10ms; GRDATA OFF;*OPC",
                              "send 13 *ESR?",
                              "send 13 *CLS;*ESE 0;*SRE 0",
                              "send 13 GTSRC CONT",
                              "send 13 CHCFG 1, A",
                              "send 13 RGH A, 0",
                              "send 13 GRSWS OFF",
                              "send 13 GRSWS OFF",
                              "send 5 AMW1",
                              "send 13 GTDLY  .005ms",
                              "send 13 GTGW  .0017ms",
                          }));
    // The pauses: 500 ms after the clears, 12 s for the reading mode to change.
    QVERIFY(time_of(tb, "RF1") - tb.log().entries()[2].t_us >= 500'000);
    // The first "*CLS;*ESE 0;*SRE 0" in the traffic is the one right after RDMODE STAND, since
    // time_of takes the first match.
    QVERIFY(time_of(tb, "*CLS;*ESE 0;*SRE 0") - time_of(tb, "RDMODE STAND") >= 12'000'000);
    // A normal load shows no message box.
    QVERIFY(tb.prompts.calls.empty());
    // Checks the simulated meter's own state, not just the commands, so the commands must have
    // been understood.
    QCOMPARE(tb.meter().operating_mode(), QString("PROFILE"));
    QCOMPARE(tb.meter().reading_mode, QString("STAND"));
    // Tab 3 is enabled only with a generator on the bench; load_without_generator checks the
    // opposite.
    QVERIFY(w->SSTab1->isTabEnabled(3));
    // The boxes show the last sent gate values in ms to four decimals: ".005ms" reads "0.0050".
    QCOMPARE(w->sample_delay_data->text(), QString("0.0050"));
    QCOMPARE(w->gate_width_data->text(), QString("0.0017"));
    QCOMPARE(w->top_y_axis->text(), QString("20.00"));
    QCOMPARE(w->bottom_y_axis->text(), QString("-50.00"));
    // The right x edge is in ms. The 10 here matches the GRPRD of .01 s that a continuous run
    // sends.
    QCOMPARE(w->right_x_axis->text(), QString("10.00"));
    QCOMPARE(w->x_lh_label->text(), QString("0.00"));
    // While idle, Run Once and Run Continuous are offered and Stop is not.
    QVERIFY(w->menuRunOnce->isEnabled() && w->menuRunCont->isEnabled() && !w->menuStop->isEnabled());
    QVERIFY(w->run_stopped);
    // The please-wait notice is gone as soon as the window is ready.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<PleaseWait*>(top) || !top->isVisible());
    close_window(w);
}

void ProfileTest::load_on_the_serial_link()
{
    // On the serial link there is no generator, no interface clear and no pauses tied to the
    // generator.
    TestBench tb(TestBench::Link::Serial);
    // With the floor noise at 0 the sensor reads a fixed floor, so one trace point can be compared
    // exactly further down.
    tb.meter().numbers[sim_profile::kFloorNoiseDb] = 0;
    QPointer<graphtests> w = new graphtests;
    w->show();
    QVERIFY(w->load());
    QCOMPARE(wire_traffic(tb).first(), QString("devclear 13"));
    const QStringList sent = tb.meter_sent();
    // The serial set-up string differs from the GPIB one: it has a space where the GPIB string has
    // "DISP ON".
    QVERIFY(sent.contains("*CLS;*ESE 49;*SRE 48;*RST; OPMD PROFILE;GTDLY 5ms;GTGW 1.7ms;GRPRD 10ms; GRDATA OFF;*OPC"));
    // Everything from GTSRC CONT on. No AMW1 sits among these, since there is no generator.
    const QStringList tail = sent.mid(sent.indexOf("GTSRC CONT"));
    QCOMPARE(tail, QStringList({"GTSRC CONT", "CHCFG 1, A", "RGH A, 0", "GRSWS OFF", "GRSWS OFF", "GTDLY  .005ms",
                                "GTGW  .0017ms"}));
    // Unlike the CDMA case, no reading-mode change is sent.
    QVERIFY(!sent.contains("RDMODE STAND"));
    QCOMPARE(tb.meter().operating_mode(), QString("PROFILE"));
    QVERIFY(tb.prompts.calls.empty());
    // A run on the serial link decodes the same blocks.
    w->menuRunOnce_Click();
    // The run uses the same three requests as on GPIB.
    QCOMPARE(trace_requests(tb), 3);
    QVERIFY(w->trace_valid);
    // No generator on the serial link: the sensor's floor.
    QCOMPARE(w->graph_trace[100], float(-60 * 1024));
    close_window(w);
    // Closing leaves the meter reset with its display on, in digit mode.
    QCOMPARE(tb.meter_sent().last(), QString("*RST;DISP ON;opmd digit"));
}

void ProfileTest::load_without_generator()
{
    // Same bench as the first test, less the generator.
    TestBench tb(TestBench::Link::Gpib, without_generator());
    QPointer<graphtests> w = new graphtests;
    w->show();
    QVERIFY(w->load());
    const QStringList t = wire_traffic(tb);
    // With no generator the load goes from the meter's clear straight to *IDN?, with no generator
    // clear and no RF1.
    QCOMPARE(t.mid(0, 3), QStringList({"ifc -1", "devclear 13", "send 13 *IDN?"}));
    // No entry addressed to the generator appears at all.
    QCOMPARE(t.filter(" 5 ").size(), 0);
    // The reading mode is still asked for but not changed.
    QVERIFY(!t.contains("send 13 RDMODE STAND"));
    QVERIFY(t.contains("send 13 RDMODE?"));
    // The closing settings match the serial tail: no AMW1 falls among them.
    QCOMPARE(t.mid(t.size() - 7), QStringList({"send 13 GTSRC CONT", "send 13 CHCFG 1, A", "send 13 RGH A, 0",
                                               "send 13 GRSWS OFF", "send 13 GRSWS OFF", "send 13 GTDLY  .005ms",
                                               "send 13 GTGW  .0017ms"}));
    QVERIFY(!w->SSTab1->isTabEnabled(3));
    // The AM modulation combo is left with no selection.
    QCOMPARE(w->AM_mod_combo->currentIndex(), -1);
    close_window(w);
}

void ProfileTest::load_on_a_model_without_reading_modes()
{
    BenchDescription d;
    d.model = "RQ5812K";
    // A bench of this model gets no reading-mode query, yet the load still reaches PROFILE mode.
    TestBench tb(TestBench::Link::Gpib, d);
    QPointer<graphtests> w = new graphtests;
    w->show();
    QVERIFY(w->load());
    QVERIFY(!tb.meter_sent().contains("RDMODE?"));
    QCOMPARE(tb.meter().operating_mode(), QString("PROFILE"));
    close_window(w);
}

void ProfileTest::closing_resets_the_meter_and_hands_the_menus_back()
{
    TestBench tb(TestBench::Link::Gpib);
    g().instruments_ok = true;
    sorvdemo main(all_modes());
    main.show();
    main.enter_mode(Mode::Profile);
    // The main window opens the profile window for the mode just entered.
    QPointer<graphtests> w = qobject_cast<graphtests*>(main.open_mode_window());
    QVERIFY(w);
    // While the profile window is open its menu is checked and the configuration and mode bars are
    // disabled.
    QVERIFY(main.menuProfile->isChecked());
    QVERIFY(!main.menuConfBar->isEnabled() && !main.menuModeBar->isEnabled());
    // Clears the load's traffic so only what the close sends remains.
    tb.clear_log();
    w->close();
    // settle_events lets the deferred deletion run, after which the QPointer is null.
    settle_events();
    QVERIFY(!w);
    // Closing sends exactly one command.
    QCOMPARE(tb.meter_sent(), QStringList({"*RST;DISP ON;opmd digit"}));
    QCOMPARE(tb.meter().operating_mode(), QString("DIGIT"));
    QVERIFY(main.menuConfBar->isEnabled() && main.menuModeBar->isEnabled());
    QVERIFY(!main.menuProfile->isChecked());
    // The pause after the leaving commands.
    QVERIFY(tb.clock.now_us() - tb.log().entries().back().t_us >= 2'000'000);
}

void ProfileTest::close_during_the_load_waits_for_it()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = new graphtests;
    w->show();
    bool closed_once = false;
    // The hook runs at each yield of the simulated clock, such as during the load's pauses.
    // closed_once makes sure the close is asked for only once.
    tb.clock.on_yield = [&] {
        if (!closed_once && w) {
            closed_once = true;
            w->close();
        }
    };
    // The close asked for inside the load must not cut it short; the checks below show the load
    // finished first.
    w->load();
    // The hook is cleared before anything else runs, so the close's own pauses do not call back
    // into it.
    tb.clock.on_yield = nullptr;
    // The whole set-up went out before the window went away.
    QVERIFY(w);
    QVERIFY(tb.meter_sent().contains("GTGW  .0017ms"));
    settle_events();
    // Only once events are processed does the close take effect and the meter get reset.
    QVERIFY(!w);
    QCOMPARE(tb.meter_sent().last(), QString("*RST;DISP ON;opmd digit"));
}

// ---- the run loop ---------------------------------------------------------------------------------------

void ProfileTest::run_once_makes_three_requests()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // The flag starts true and is ANDed with Stop's state at each yield, so one yield with Stop
    // enabled leaves it true.
    bool stop_enabled = true;
    tb.clock.on_yield = [&] { stop_enabled = stop_enabled && w->menuStop->isEnabled(); };
    w->menuRunOnce_Click();
    tb.clock.on_yield = nullptr;
    // No settings are resent for a run once: the sensor check, the display, three requests.
    QCOMPARE(tb.meter_sent(), QStringList({"SENTYP A", "DISP ON", "OGBD", "OGBD", "OGBD"}));
    QVERIFY(!stop_enabled);
    QVERIFY(w->trace_valid);
    // run_once is cleared when the run ends, and the shared test_running flag below is cleared
    // too.
    QVERIFY(!w->run_once);
    QVERIFY(w->run_stopped);
    QVERIFY(!g().test_running);
    QVERIFY(w->menuRunOnce->isEnabled() && w->menuRunCont->isEnabled() && !w->menuStop->isEnabled());
    QVERIFY(tb.prompts.calls.empty());
    close_window(w);
}

void ProfileTest::run_once_with_wrong_sized_blocks_makes_three_requests_silently()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    int yields = 0;
    // Every yield makes the meter answer with 500-byte blocks from then on, so each pass gets a
    // block of the wrong size.
    tb.clock.on_yield = [&] {
        ++yields;
        tb.meter().short_block_bytes = 500;
    };
    w->menuRunOnce_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 3);
    // Short blocks leave the trace marked invalid, yet no box is shown and all three requests are
    // still made.
    QVERIFY(!w->trace_valid);
    QVERIFY(tb.prompts.calls.empty());
    QVERIFY(!w->run_once);
    // The set-up yield and one at the end of every pass, good block or not.
    QCOMPARE(yields, 4);
    close_window(w);
}

void ProfileTest::continuous_run_stopped_at_pass_n()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    const QString caption = w->windowTitle();
    QStringList captions;
    // Records the title at the moment the generator gets its first setting, AMW1.
    tb.generator().on("AMW1", [&](SimGenerator&, const SimGenerator::Setting&) { captions << w->windowTitle(); });
    bool stop_enabled = false;
    // Records the title at yields before any request, and notes whether Stop was ever enabled.
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 0)
            captions << w->windowTitle();
        stop_enabled = stop_enabled || w->menuStop->isEnabled();
        // Stopping on the yield after the fifth request leaves exactly five OGBD requests in the
        // log.
        if (trace_requests(tb) == 5)
            w->menuStop_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    // Exactly two titles are collected across the AMW1 handler and the pre-request yields, in this
    // order.
    QCOMPARE(captions, QStringList({caption + " - Setting up...", "Please wait...Setting up equipement"}));
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(stop_enabled);
    // Formats every send as "address bytes" so meter (13) and generator (5) commands can be told
    // apart.
    const QStringList sent = [&] {
        QStringList out;
        for (const WireLog::Entry& e : tb.log().entries())
            if (e.kind == "send")
                out << QStringLiteral("%1 %2").arg(e.address).arg(QString::fromLatin1(e.bytes));
        return out;
    }();
    // The first 16 sends cover the sensor check and display, then the meter's timing and gate
    // settings, then the generator's six settings, then the meter's delay, source and trigger
    // level. GRPRD .01 is the 10 ms right x edge in seconds, padded to a fixed width.
    QCOMPARE(sent.mid(0, 16), QStringList({
                                  "13 SENTYP A",
                                  "13 DISP ON",
                                  "13 GRPRD  .01                    ",
                                  "13 DTRGD  0ms",
                                  "13 GTGW  .0017ms",
                                  "13 GTTYP RISE; GTXTTL RISE",
                                  "5 AMW1",
                                  "5 ADP1 10.0 PCT",
                                  "5 AM0",
                                  "5 AMR 10.0 KH",
                                  "5 PW 0.10 MS",
                                  "5 PER 1.0 MS",
                                  "5 RF1; L1 0.0 DM",
                                  "13 GTDLY  .005ms",
                                  "13 GTSRC CONT",
                                  "13 TRGLVL 1,-15",
                              }));
    // After the settings, only the five requests.
    QCOMPARE(sent.mid(16), QStringList(5, "13 OGBD"));
    QVERIFY(w->menuRunCont->isEnabled() && w->menuRunOnce->isEnabled() && !w->menuStop->isEnabled());
    close_window(w);
}

void ProfileTest::continuous_run_without_generator_sends_seven_settings()
{
    TestBench tb(TestBench::Link::Gpib, without_generator());
    QPointer<graphtests> w = open_window(tb);
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 2)
            w->menuStop_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    const QStringList sent = tb.meter_sent();
    // 2 + 7 + 2: sensor check and display, seven meter settings, and two requests before Stop
    // takes effect.
    QCOMPARE(sent.size(), 2 + 7 + 2);
    QCOMPARE(sent.mid(2, 7), QStringList({"GRPRD  .01                    ", "DTRGD  0ms", "GTGW  .0017ms",
                                          "GTTYP RISE; GTXTTL RISE", "GTDLY  .005ms", "GTSRC CONT", "TRGLVL 1,-15"}));
    QVERIFY(tb.generator_sent().isEmpty());
    close_window(w);
}

void ProfileTest::continuous_run_after_a_cut_short_run_once()
{
    // A run once ended by a time-out must not leave the next continuous run a three-pass burst without
    // its settings.
    TestBench tb(TestBench::Link::Serial);
    QPointer<graphtests> w = open_window(tb);
    // Index 1 is the external trigger. With no pulses to trigger on, the request gets no reply.
    w->TrigSource->setCurrentIndex(1);
    w->TrigSource_Click();  // external trigger, no pulses: no reply
    w->menuRunOnce_Click();
    // The run once ends after its first request.
    QCOMPARE(trace_requests(tb), 1);
    QVERIFY(!w->run_once);
    // The combo goes back to continuous without a click, so nothing is sent for it now. The
    // continuous run must send GTSRC CONT itself, as checked below.
    w->TrigSource->setCurrentIndex(0);
    tb.clear_log();
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 4)
            w->menuStop_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    // Four requests, stopped at four, shows a continuous run rather than a three-pass burst.
    QCOMPARE(trace_requests(tb), 4);
    QVERIFY(tb.meter_sent().contains("GTSRC CONT"));
    close_window(w);
}

void ProfileTest::time_out_ending()
{
    TestBench tb(TestBench::Link::Serial);
    QPointer<graphtests> w = open_window(tb);
    w->TrigSource->setCurrentIndex(1);
    w->TrigSource_Click();
    tb.prompts.clear();
    w->menuRunCont_Click();
    QCOMPARE(trace_requests(tb), 1);
    // std::size_t matches the type of calls.size() so QCOMPARE accepts both.
    QCOMPARE(tb.prompts.calls.size(), std::size_t(1));
    const auto& box = tb.prompts.calls[0];
    QCOMPARE(box.title, QString("Time Out: No data received"));
    // The box text is split with \r\n line breaks.
    QCOMPARE(box.text, QString("Data Collection is stopped.\r\nPlease check your trigger config is correct.\r\n"
                               "OR communication system is still connected."));
    QVERIFY(box.buttons == Prompts::Buttons::Ok);
    // The time-out ends the run but leaves the window open and ready to run again.
    QVERIFY(w->run_stopped && !g().test_running);
    QVERIFY(w->menuRunCont->isEnabled());
    QVERIFY(w);
    close_window(w);
}

void ProfileTest::gpib_time_out_ending()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    w->TrigSource->setCurrentIndex(1);
    // No click is needed: the continuous run sends the trigger source from the combo along with
    // its other settings.
    w->menuRunCont_Click();  // external trigger, no pulses: the read times out
    QCOMPARE(trace_requests(tb), 1);
    // First the GPIB error, naming its code and the step that failed, then the ending text.
    QCOMPARE(tb.prompts.boxes(), QStringList({"Timed out (EABO) on Reading back Graph data", ending_text}));
    QCOMPARE(tb.prompts.calls[0].title, QString("GPIB Comms error"));
    // The second box carries the application's own title.
    QCOMPARE(tb.prompts.calls[1].title, QString("Pelmora"));
    // Auto_Setup is enabled again after the run ends.
    QVERIFY(w->run_stopped && !g().test_running && w->Auto_Setup->isEnabled());
    close_window(w);
}

void ProfileTest::gpib_error_on_the_request()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    tb.clock.on_yield = [&] {
        // At the yield after the second request, the next send (the third request) fails with
        // ENOL. That failed send is not counted, which leaves 2.
        if (trace_requests(tb) == 2)
            tb.bench.bus().fail_next("send", GpibDriver::ENOL);
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 2);
    QCOMPARE(tb.prompts.boxes(), QStringList({"No listeners error (ENOL) on Asking for Graph data", ending_text}));
    // The window stays open and can run again.
    QVERIFY(w && w->run_stopped && w->menuRunOnce->isEnabled());
    tb.clear_log();
    // After the error the next run once still makes all three of its requests.
    w->menuRunOnce_Click();
    QCOMPARE(trace_requests(tb), 3);
    close_window(w);
}

void ProfileTest::generator_failure_during_the_set_up()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    const QString caption = w->windowTitle();
    // The generator's address stops answering, so its first setting fails.
    tb.bench.bus().no_listener(5);
    w->menuRunCont_Click();
    // Restored before the checks so that closing the window can talk to the bench.
    tb.bench.bus().no_listener(5, false);
    // The first generator setting fails: nothing after it goes out, no trace is asked for.
    QCOMPARE(tb.meter_sent().last(), QString("GTTYP RISE; GTXTTL RISE"));
    QCOMPARE(trace_requests(tb), 0);
    QCOMPARE(tb.prompts.boxes(),
             QStringList({"No listeners error (ENOL) on Update Sweeper Power Output", ending_text}));
    QCOMPARE(tb.prompts.calls[1].title, QString("Pelmora"));
    // The title is put back even when the set-up fails.
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(w->run_stopped && !g().test_running && w->Auto_Setup->isEnabled());
    QVERIFY(w->menuRunCont->isEnabled() && w->menuRunOnce->isEnabled() && !w->menuStop->isEnabled());
    close_window(w);
}

void ProfileTest::missing_sensor_ends_before_anything_is_sent()
{
    BenchDescription d;
    // The bench has no sensor on input B.
    d.sensor_b_fitted = false;
    TestBench tb(TestBench::Link::Gpib, d);
    QPointer<graphtests> w = open_window(tb);
    // Index 1 measures B, as the box text below says. The run checks the sensor for the combo's
    // channel before sending anything else.
    w->Chan_Config_combo->setCurrentIndex(1);
    w->menuRunCont_Click();
    // Only the sensor query goes out before the run ends.
    QCOMPARE(tb.meter_sent(), QStringList({"SENTYP B"}));
    QCOMPARE(tb.prompts.boxes(), QStringList({"Trying to Measure B\r\nPlease connect a sensor to input B."}));
    QCOMPARE(tb.prompts.calls[0].title, QString("Pelmora"));
    QVERIFY(w->run_stopped && w->menuRunCont->isEnabled() && w->Auto_Setup->isEnabled());
    // A-B needs only input A.
    tb.clear_log();
    tb.prompts.clear();
    // Index 2, A-B, needs only input A, so the run goes ahead.
    w->Chan_Config_combo->setCurrentIndex(2);
    w->Chan_Config_combo_Click();
    w->menuRunOnce_Click();
    QCOMPARE(trace_requests(tb), 3);
    QVERIFY(tb.prompts.calls.empty());
    close_window(w);
}

void ProfileTest::exit_during_the_set_up()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    tb.clock.on_yield = [&] {
        // Exits as soon as the title shows that the set-up is under way.
        if (w && w->windowTitle().endsWith(" - Setting up..."))
            w->menuExit_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    // Exiting during the set-up ends the run before any request, but the window stays until events
    // are processed.
    QVERIFY(w);
    QCOMPARE(trace_requests(tb), 0);
    // Once an exit is under way, both run menus stay disabled.
    QVERIFY(!w->menuRunCont->isEnabled() && !w->menuRunOnce->isEnabled());
    QVERIFY(!w->windowTitle().contains("Setting up"));
    settle_events();
    QVERIFY(!w);
    QCOMPARE(tb.meter_sent().last(), QString("*RST;DISP ON;opmd digit"));
    // Even a run ended by an exit clears the shared flag.
    QVERIFY(!g().test_running);
}

void ProfileTest::exit_during_a_pass()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    tb.clock.on_yield = [&] {
        // Exiting during the second pass ends the run there: no third request and no box.
        if (w && trace_requests(tb) == 2)
            w->menuExit_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    QVERIFY(w);
    QCOMPARE(trace_requests(tb), 2);
    settle_events();
    QVERIFY(!w);
    QCOMPARE(tb.meter_sent().last(), QString("*RST;DISP ON;opmd digit"));
    QVERIFY(tb.prompts.calls.empty());
}

void ProfileTest::close_box_during_a_pass()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    tb.clock.on_yield = [&] {
        // Closing the window stops the run at the third request, and deletion waits for
        // settle_events.
        if (w && trace_requests(tb) == 3)
            w->close();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 3);
    settle_events();
    QVERIFY(!w);
}

void ProfileTest::main_window_closing_during_a_run()
{
    TestBench tb(TestBench::Link::Gpib);
    g().instruments_ok = true;
    QPointer<sorvdemo> main = new sorvdemo(all_modes());
    main->show();
    main->enter_mode(Mode::Profile);
    QPointer<graphtests> w = qobject_cast<graphtests*>(main->open_mode_window());
    QVERIFY(w);
    tb.clear_log();
    tb.clock.on_yield = [&] {
        // closed() guards the hook so the main window is asked to close only once.
        if (main && !main->closed() && trace_requests(tb) == 2)
            main->close();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 2);
    QVERIFY(w);
    // The main window does not finish closing while the run is in progress; both windows go only
    // once events are processed.
    QVERIFY(!main->closed());
    settle_events();
    QVERIFY(!w);
    QVERIFY(main->closed());
    QVERIFY(tb.meter_sent().contains("*RST;DISP ON;opmd digit"));
    // The main window was made with new, so it is deleted by hand at the end.
    delete main.data();
}

void ProfileTest::rates_and_tracker_after_a_run()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    w->Track_min_max_check->setChecked(true);
    w->menuRunOnce_Click();
    // A pass: a 10 ms capture, 1 ms of processing and the block on the bus; some 85 graphs a second.
    const double gps = w->Graphs_Per_Second->text().toDouble();
    // Roughly 10 ms + 1 ms + the bus time, about 11.7 ms a pass, gives 1 / 0.0117 ≈ 85. The test
    // allows any value between 80 and 90.
    QVERIFY2(gps > 80 && gps < 90, qPrintable(w->Graphs_Per_Second->text()));
    // Each graph has 200 points, so 85 graphs a second would show 17000 readings.
    QCOMPARE(w->Readings_per_second->text(), QString::number(qRound(gps * 200)));
    QVERIFY(w->min_max_label->isVisibleTo(w));
    // The steady trace gives the same minimum and maximum.
    QCOMPARE(w->min_max_label->text(), QString("Min: -1.000dBm       Max: -1.000dBm"));
    w->Track_min_max_check->setChecked(false);
    w->menuRunOnce_Click();
    // Unchecking the tracker hides the label on the next run.
    QVERIFY(!w->min_max_label->isVisibleTo(w));
    close_window(w);
}

// ---- settings and entry boxes ---------------------------------------------------------------------------

void ProfileTest::setting_handlers_send_their_commands()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // Each handler sends its command at once. The list below shows them in the order the handlers
    // ran.
    w->TrigSource->setCurrentIndex(2);
    w->TrigSource_Click();
    w->InternalType_Click(1);
    w->Chan_Config_combo->setCurrentIndex(3);
    w->Chan_Config_combo_Click();
    w->range_hold_combo->setCurrentIndex(2);
    w->range_hold_combo_Click();
    // With the B-A configuration, averaging is sent for both inputs, each preceded by GRSWS ON.
    w->Averaging_combo->setCurrentIndex(1);
    w->Averaging_combo_Click();
    w->RFCal_check->setChecked(true);
    w->RFCal_check_Click();
    // Two clicks switch the display off and then back on, which leaves it on.
    w->Display_Check_Click();
    w->Display_Check_Click();
    QCOMPARE(tb.meter_sent(),
             QStringList({"GTSRC INTA", "GTTYP FALL; GTXTTL FALL", "CHCFG 1, B-A", "RGH A, 2", "GRSWS ON",
                          "Avg A, MOV, 128", "GRSWP A, 128", "GRSWS ON", "Avg B, MOV, 128", "GRSWP B, 128", "RFCAL ON",
                          "DISP OFF", "DISP ON"}));
    QVERIFY(tb.meter().display_on);
    // AM_mod_combo index 4 sends AMW5.
    w->AM_mod_combo->setCurrentIndex(4);
    w->AM_mod_combo_Click();
    w->AM_mod_check->setChecked(true);
    w->AM_mod_check_Click();
    w->Mod_Depth->setText("30");
    // 13 is Enter: the box's text goes out only on that key.
    w->Mod_Depth_KeyPress(13);
    w->Mod_Rate->setText("2.5");
    w->Mod_Rate_KeyPress(13);
    w->Mod_Rate_KeyPress('x');  // only Enter acts
    QCOMPARE(tb.generator_sent(), QStringList({"AMW5", "AM7", "ADP1 30 PCT", "AMR 2.5 KH"}));
    // Zeroing with the generator's RF off around it.
    tb.clear_log();
    // The generator's RF is turned off and back on around the meter's zeroing.
    w->Zero_but_Click();
    QCOMPARE(tb.generator_sent(), QStringList({"RF0", "RF1"}));
    QCOMPARE(tb.meter_sent().first(), QString("ZERO A; *OPC?"));
    // After zeroing, input A's offset is 0 dB.
    QCOMPARE(tb.meter().zero_offset_db("A"), 0.0);
    close_window(w);
}

void ProfileTest::ms_boxes_and_trigger_level()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    w->gate_width_data->setText("1");
    w->gate_width_data_KeyPress(13);
    // An accepted width is shown again to four decimals and sent as "GTGW  1ms".
    QCOMPARE(w->gate_width_data->text(), QString("1.0000"));
    // Widths above 1 ms or below 0 are refused: the typed text stays in the box and nothing is
    // sent.
    for (const char* refused : {"1.0001", "-0.1"}) {
        w->gate_width_data->setText(refused);
        w->gate_width_data_KeyPress(13);
        QCOMPARE(w->gate_width_data->text(), QString(refused));
    }
    // Accepted ms values go out without a leading zero: 0.25 becomes ".25ms".
    w->sample_delay_data->setText("0.25");
    w->sample_delay_data_KeyPress(13);
    w->DDP->setText("0.5");
    w->DDP_KeyPress(13);
    // A delay of 2 is refused and left as typed. Only the 0.5 was sent.
    w->DDP->setText("2");
    w->DDP_KeyPress(13);
    QCOMPARE(w->DDP->text(), QString("2"));
    w->Level->setText("-50");
    w->Level_KeyPress(13);
    // -50 is accepted and -50.1 refused.
    w->Level->setText("-50.1");
    w->Level_KeyPress(13);
    QCOMPARE(tb.meter_sent(),
             QStringList({"GTGW  1ms", "GTDLY  .25ms", "DTRGD  .5ms", "TRGLVL 1,-50"}));
    // Across all the refusals in this test, one beep is heard.
    QCOMPARE(tb.prompts.beeps(), 1);
    // The stored values follow only the accepted entries.
    QCOMPARE(w->trigger_level, -50.0f);
    QCOMPARE(w->gate_width_ms, 1.0f);
    close_window(w);
}

void ProfileTest::generator_level_box_and_bar()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // From -30 down to -35 one key at a time: the bar follows the keys, the level goes out on Enter only,
    // never above -30 on the way ("-3").
    w->Pwr_Setting->setText("-30");
    w->Pwr_Setting_KeyPress(13);
    tb.clear_log();
    w->Pwr_Setting->clear();
    QTest::keyClicks(w->Pwr_Setting, "-35");
    // The bar is (level + 80) × 100, cut to a whole number: -35 gives 4500.
    QCOMPARE(w->Pwr_Scroll->value(), 4500);
    QVERIFY(tb.generator_sent().isEmpty());
    // The generator still holds -30. Typing "-3" on the way to -35 sent nothing.
    QCOMPARE(tb.generator().level_dbm, -30.0);
    QTest::keyClick(w->Pwr_Setting, Qt::Key_Return);
    QCOMPARE(tb.generator_sent(), QStringList({"RF1; L1 -35 DM"}));
    // Dragging shows the level and sends nothing until the bar is let go.
    tb.clear_log();
    w->Pwr_Scroll->setSliderDown(true);
    w->Pwr_Scroll->setSliderPosition(7999);
    // Position 7999 is -0.01 dBm, shown without a leading zero.
    QCOMPARE(w->Pwr_Setting->text(), QString("-.01"));
    QVERIFY(tb.generator_sent().isEmpty());
    w->Pwr_Scroll->setSliderDown(false);
    QCOMPARE(w->Pwr_Scroll->value(), 7999);
    QCOMPARE(tb.generator_sent(), QStringList({"RF1; L1 -.01 DM"}));
    QCOMPARE(tb.generator().level_dbm, -0.01);
    // A step of the bar by the user sends, the box rewritten to the bar's level.
    tb.clear_log();
    w->Pwr_Setting->setText("-10.555");
    // -10.555 gives 6944.5, cut to 6944. Typing moves the bar but keeps the text as typed and
    // sends nothing.
    QCOMPARE(w->Pwr_Scroll->value(), 6944);
    QCOMPARE(w->Pwr_Setting->text(), QString("-10.555"));
    // A page step of 100 takes the bar from 6944 to 7044, so the box is rewritten to -9.56 and
    // that level is sent.
    w->Pwr_Scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(w->Pwr_Setting->text(), QString("-9.56"));
    QCOMPARE(tb.generator_sent(), QStringList({"RF1; L1 -9.56 DM"}));
    // A refused level is put back, and the bar with it.
    tb.clear_log();
    w->Pwr_Setting->setText("55");
    w->Pwr_Setting_KeyPress(13);
    QCOMPARE(w->Pwr_Setting->text(), QString("-9.56"));
    // 7044 is the bar's place for -9.56.
    QCOMPARE(w->Pwr_Scroll->value(), 7044);
    QVERIFY(tb.generator_sent().isEmpty());
    // Outside the bar: nothing moves, Enter sends the text.
    w->Pwr_Setting->setText("25");
    // 25 lies past the bar's top (0 dBm = 8000), so the bar stays where it is; on Enter the text
    // is still sent as typed.
    QCOMPARE(w->Pwr_Scroll->value(), 7044);
    w->Pwr_Setting_KeyPress(13);
    QCOMPARE(tb.generator_sent(), QStringList({"RF1; L1 25 DM"}));
    close_window(w);
}

// A continuous run sends each box again as the instruments have it: the last text taken, never a
// refused one, whether the refused text was entered or only left in the box.
void ProfileTest::continuous_run_sends_the_boxes_as_taken_data()
{
    // Each row names a box, a text it accepts, a text it refuses, whether the refused text is
    // entered, and the one command the run must send.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("run");
    // Twelve rows: six boxes, each with the refused text either entered or left in the box.
    for (const bool entered : {true, false}) {
        const QString how = entered ? " entered" : " left in the box";
        QTest::newRow(qPrintable("level" + how)) << "level" << "-20" << "1e39" << entered << "TRGLVL 1,-20";
        QTest::newRow(qPrintable("power" + how)) << "power" << "-20" << "1e39" << entered << "RF1; L1 -20 DM";
        QTest::newRow(qPrintable("period" + how)) << "period" << "2" << "0" << entered << "PER 2 MS";
        QTest::newRow(qPrintable("width" + how)) << "width" << "0.5" << "-1" << entered << "PW 0.5 MS";
        QTest::newRow(qPrintable("depth" + how)) << "depth" << "0" << "101" << entered << "ADP1 0 PCT";
        QTest::newRow(qPrintable("rate" + how)) << "rate" << "2.5" << "0;*RST" << entered << "AMR 2.5 KH";
    }
}

void ProfileTest::continuous_run_sends_the_boxes_as_taken()
{
    QFETCH(QString, box);
    QFETCH(QString, taken);
    QFETCH(QString, refused);
    QFETCH(bool, entered);
    QFETCH(QString, run);
    // Pairs a box with the start of its command, which is used to pick that command out of the
    // traffic.
    struct Box {
        QLineEdit* edit;
        QString head;  // in its command
    };
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    const QHash<QString, Box> boxes{
        {"level", {w->Level, "TRGLVL"}},   {"power", {w->Pwr_Setting, "RF1; L1"}}, {"period", {w->Pulse_Period, "PER "}},
        {"width", {w->Pulse_Width, "PW "}}, {"depth", {w->Mod_Depth, "ADP1"}},      {"rate", {w->Mod_Rate, "AMR"}},
    };
    // Every row's name is a key of the map, so the Box found always has an edit.
    const Box b = boxes.value(box);
    b.edit->setText(taken);
    // A real Return key press goes through the box's key handling, the same as Enter typed by a
    // user.
    QTest::keyClick(b.edit, Qt::Key_Return);
    b.edit->setText(refused);
    if (entered)
        QTest::keyClick(b.edit, Qt::Key_Return);
    tb.clear_log();
    tb.clock.on_yield = [&] {
        // Stopping at the first request lets the whole set-up go out exactly once.
        if (trace_requests(tb) == 1)
            w->menuStop_Click();
    };
    w->menuRunCont_Click();
    tb.clock.on_yield = nullptr;
    // Exactly one command for this box goes out, and it carries the taken text, not the refused
    // one.
    QCOMPARE((tb.meter_sent() + tb.generator_sent()).filter(b.head), QStringList{run});
    // The box shows what was sent.
    QCOMPARE(b.edit->text(), taken);
    close_window(w);
}

void ProfileTest::generator_obeys_and_the_trace_shows_it()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // The helper sets the generator to pulse, as the check below confirms.
    pulse_generator(w);
    QVERIFY(tb.generator().pulse_on);
    // Triggered on the pulse sync: 10 ms across, 50 us a point, pulses 0.5 ms wide every 2 ms.
    w->TrigSource->setCurrentIndex(1);
    w->TrigSource_Click();
    w->menuRunOnce_Click();
    QVERIFY(w->trace_valid);
    int high = 0;
    // 10 ms at 50 us a point is 200 points. Each 0.5 ms pulse covers 10 points and five pulses fit
    // in 10 ms, so 50 points are high.
    for (int k = 0; k < 200; ++k)
        high += w->graph_trace[k] == float(-21 * 1024) ? 1 : 0;
    QCOMPARE(high, 5 * 10);
    // A pulse covers points 1 to 10. The 2 ms period is 40 points, so point 40 is low, point 41
    // starts the next pulse, and point 12 is low.
    QCOMPARE(w->graph_trace[1], float(-21 * 1024));
    QCOMPARE(w->graph_trace[40], float(-60 * 1024));
    QCOMPARE(w->graph_trace[41], float(-21 * 1024));
    QCOMPARE(w->graph_trace[12], float(-60 * 1024));
    close_window(w);
}

void ProfileTest::axis_boxes()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    w->top_y_axis->setText("30");
    w->top_y_axis_KeyPress(13);
    // A top of 30 is refused and the box goes back to 20.00; 29.99 is accepted, and the graph's
    // label follows it.
    QCOMPARE(w->top_y_axis->text(), QString("20.00"));
    w->top_y_axis->setText("29.99");
    w->top_y_axis_KeyPress(13);
    QCOMPARE(w->top_y_axis->text(), QString("29.99"));
    QCOMPARE(w->y_top_label->text(), QString("29.99"));
    w->bottom_y_axis->setText("-50");
    w->bottom_y_axis_KeyPress(13);
    QCOMPARE(w->bottom_y_axis->text(), QString("-50.00"));
    // A right edge of 0 is refused, and the box goes back to 10.00.
    w->right_x_axis->setText("0");  // the left edge
    w->right_x_axis_KeyPress(13);
    QCOMPARE(w->right_x_axis->text(), QString("10.00"));
    w->right_x_axis->setText("7000");
    w->right_x_axis_KeyPress(13);
    // The right edge is in ms; 7000 goes out as a GRPRD of 7 s.
    QCOMPARE(w->right_x_axis->text(), QString("7000.00"));
    // Across the top and bottom boxes only one scale command goes out, carrying both edges and
    // padded to 50 characters. The period command is padded to 30.
    QCOMPARE(tb.meter_sent(), QStringList({QString("GRYT  29.99;GRYB -50").leftJustified(50),
                                           QString("GRPRD  7").leftJustified(30)}));
    QCOMPARE(w->capture_period_s, 7.0f);
    const QRectF scale = w->graph_canvas().user_scale();
    // The canvas scale is in trace units, dB × 1024.
    QCOMPARE(scale.top(), 29.99f * 1024.0);
    // A bottom that is the top as the scale keeps it (0.1 < 0.1000000015) is no scale.
    w->top_y_axis->setText("0.1");
    w->top_y_axis_KeyPress(13);
    tb.clear_log();
    w->bottom_y_axis->setText("0.1");
    w->bottom_y_axis_KeyPress(13);
    // The refused bottom puts the box back to -50.00 and sends nothing.
    QCOMPARE(w->bottom_y_axis->text(), QString("-50.00"));
    QCOMPARE(tb.meter_sent(), QStringList());
    close_window(w);
}

void ProfileTest::automatic_scale()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    w->auto_scale_y_Click();
    // The generator's 0 dBm less the path loss: a steady -1 dBm on sensor A.
    QCOMPARE(w->y_top, 5.0f);
    QCOMPARE(w->y_bottom, -10.0f);
    QCOMPARE(w->top_y_axis->text(), QString("5.00"));
    QCOMPARE(w->bottom_y_axis->text(), QString("-10.00"));
    // GRAUTO is sent twice and both edges are read back before the chosen scale is sent. A steady
    // -1 dBm gives a top of 5 and a bottom of -10.
    QCOMPARE(tb.meter_sent(),
             QStringList({"GRAUTO", "GRAUTO", "GRYB?", "GRYT?", QString("GRYT  5;GRYB -10").leftJustified(50)}));
    close_window(w);
}

void ProfileTest::automatic_scale_with_failed_reads_changes_nothing()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // From here every read from the meter times out, until the next call turns this off.
    tb.bench.bus().always_timeout(13);
    w->auto_scale_y_Click();
    tb.bench.bus().always_timeout(13, false);
    // The failed reads leave both edges as they were, and no scale command is sent.
    QCOMPARE(w->y_top, 20.0f);
    QCOMPARE(w->y_bottom, -50.0f);
    QCOMPARE(tb.meter_sent().filter("GRYT ").size(), 0);
    // Two time-out boxes are shown for this step.
    QCOMPARE(tb.prompts.boxes().count("Timed out (EABO) on Get Y scale"), 2);
    close_window(w);
}

// ---- the graph ------------------------------------------------------------------------------------------

void ProfileTest::graph_drawing()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // Counts the canvas operations of one kind and style. ops() is read again on each call, so
    // every count sees the latest drawing.
    const auto count = [&](Canvas::Op::Kind kind, Canvas::DrawStyle style) {
        int n = 0;
        for (const Canvas::Op& op : w->graph_canvas().ops())
            n += op.kind == kind && op.style == style ? 1 : 0;
        return n;
    };
    // No trace yet: the grid only.
    w->draw_graph();
    // With no trace yet, only the dotted grid lines are drawn.
    QCOMPARE(count(Canvas::Op::Line, Canvas::DrawStyle::Dot), 21 + 11);
    QCOMPARE(count(Canvas::Op::Line, Canvas::DrawStyle::Solid), 0);
    QCOMPARE(count(Canvas::Op::PSet, Canvas::DrawStyle::Solid), 0);

    // A steady -1 dBm under a top of -20 dBm: every point but the first pinned to the top edge.
    w->top_y_axis->setText("-20");
    w->top_y_axis_KeyPress(13);
    w->menuRunOnce_Click();
    // This reference is used only before the next drawing.
    const std::vector<Canvas::Op>& ops = w->graph_canvas().ops();
    // One point is set at the first sample and the other 199 are joined by solid lines, so the
    // trace covers x = 0 to 199.
    QCOMPARE(count(Canvas::Op::PSet, Canvas::DrawStyle::Solid), 1);
    QCOMPARE(count(Canvas::Op::Line, Canvas::DrawStyle::Solid), 199);
    for (const Canvas::Op& op : ops) {
        if (op.kind == Canvas::Op::PSet)
            QCOMPARE(op.y1, -1.0 * 1024);
        if (op.kind == Canvas::Op::Line && op.style == Canvas::DrawStyle::Solid)
            QCOMPARE(op.y2, -20.0 * 1024);
    }
    // The last operation drawn is the trace's final line, which ends at x = 199.
    QCOMPARE(ops.back().x2, 199.0);

    // Without grid lines.
    w->GraphLines->setChecked(false);
    // The click redraws the graph without its grid.
    w->GraphLines_Click();
    QCOMPARE(count(Canvas::Op::Line, Canvas::DrawStyle::Dot), 0);
    // The trace and the two cursor lines.
    QCOMPARE(int(w->graph_canvas().ops().size()), 200 + 2);
    QCOMPARE(count(Canvas::Op::Line, Canvas::DrawStyle::Dash), 2);

    // On the statistics tabs nothing is drawn on the profile graph, even by a run.
    w->SSTab1->setCurrentIndex(5);
    // Tab 5 shows the PDF graph in place of the profile graph.
    QVERIFY(!w->Pulse_Graph_Frame->isVisibleTo(w) && w->PDF_Graph_Frame->isVisibleTo(w));
    w->GraphLines->setChecked(true);
    w->GraphLines_Click();
    w->menuRunOnce_Click();
    // Neither the grid click nor the run redraws the profile graph, so its last drawing stays as
    // it was.
    QCOMPARE(int(w->graph_canvas().ops().size()), 200 + 2);
    QCOMPARE(count(Canvas::Op::Line, Canvas::DrawStyle::Dot), 0);
    w->SSTab1->setCurrentIndex(0);
    // Going back to tab 0 shows the profile graph again.
    QVERIFY(w->Pulse_Graph_Frame->isVisibleTo(w));
    close_window(w);
}

// QTEST_MAIN supplies main(): it creates the application and runs every test slot of ProfileTest.
QTEST_MAIN(ProfileTest)
#include "test_profile.moc"
