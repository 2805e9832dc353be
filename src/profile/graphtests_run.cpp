// The profile window's run loop: Run once or continuously, one pass (trace request, block read, drawing
// and results) and the ending every way out of a run comes through.
#include "frame/meter_routines.h"
#include "frame/ui_scopes.h"
#include "graph/trace_graph.h"
#include "link/app_error.h"
#include "link/globals.h"
#include "link/gpibgen.h"
#include "link/link_exchange.h"
#include "link/vbib32.h"
#include "platform/canvas.h"
#include "profile/graphtests.h"
#include "profile/graphtests_shared.h"
#include "util/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace profile_window;

namespace {
const QString kPelmora = QStringLiteral("Pelmora");
}

// ============================================================================================== run loop

void graphtests::start_test()
{
    // run_stopped is false only while a run is going, so Run pressed again from inside a pass's
    // yield lands here. The loop sees the flag at its next check, and the pass that is in progress
    // finishes first.
    if (!run_stopped) {
        // A second Run during a run asks it to stop.
        run_stopped = true;
        return;
    }
    // enter_busy is paired with leave_busy at the end. Both AppError and std::exception are caught
    // below rather than passed on, so the ending still runs for those errors and gives the
    // controls back.
    enter_busy();
    run_in_progress_ = true;
    run_stopped = false;
    // Auto_Setup stays disabled for the whole run and is enabled again in the ending.
    Auto_Setup->setEnabled(false);
    Globals& gs = g();
    int app_error = 0;
    QString other_error;
    try {
        // When the needed sensor is missing, check_measurement has already told the user. Nothing
        // is sent to the meter and the run goes straight to the ending.
        if (check_measurement()) {
            if (Display_Check->isChecked())
                turn_on_display();
            else
                turn_off_display();
            {
                const CaptionScope caption(this, windowTitle() + QStringLiteral(" - Setting up..."));
                clk().yield();
                // A continuous run first sends every setting again through update_everything; a
                // run once goes straight to its passes with what the instruments already hold.
                if (!run_once)
                    update_everything();
            }
            gs.test_running = true;
            // With kRunOncePasses = 3 this starts at 2. run_pass counts it 2 to 1, then 1 to 0,
            // and ends on the third pass, which finds 0.
            int burst_left = profile_run::kRunOncePasses - 1;
            // Each of these conditions is tested only between passes. test_running and
            // unload_requested can change while a pass yields.
            while (!run_stopped && gs.test_running && !unload_requested) {
                if (run_pass(burst_left))
                    break;
            }
        }
    } catch (const AppError& e) {
        // The error number picks the message: a meter or generator error gets the fixed GPIB text,
        // and any other error shows its own what() text.
        app_error = e.number();
        other_error = QString::fromLocal8Bit(e.what());
    } catch (const std::exception& e) {
        other_error = QString::fromLocal8Bit(e.what());
    }

    // Ending: every way out of the run comes here.
    Auto_Setup->setEnabled(true);
    // The flags are put back so the next Run starts a fresh run. run_once is cleared so that a run
    // once that was stopped early does not make the next run a run once.
    run_stopped = true;
    gs.test_running = false;
    run_once = false;
    if (app_error == AppError::meter || app_error == AppError::generator)
        prompts().message_box(
            QStringLiteral("The Demo has stopped running because there was an error with the GPIB system."),
            Prompts::Buttons::Ok, Prompts::Icon::None, kPelmora);
    else if (!other_error.isEmpty())
        show_error(other_error);
    run_in_progress_ = false;
    // A close asked for during the run happens now, from the event loop.
    leave_busy();
}

// Returns true to end the run: when a run once has made its passes, or when nothing came back.
// Returns false to go on. A GPIB error on the request or the read throws AppError(meter), and
// start_test turns that into its message.
bool graphtests::run_pass(int& burst_left)
{
    Globals& gs = g();
    Clock& clock = clk();
    // The time is taken before the request, so the rate covers the whole pass, including drawing
    // and the yield.
    const qint64 t0 = clock.now_us();
    {
        // The request and its block are one exchange: the cursor timer waits for its end.
        const vbib32::Exchange exchange;
        const ExchangeScope window_exchange(exchange_open_);
        vbib32::Send(gs.gpib_board, gs.meter_address, "OGBD", vbib32::NLend);
        if (gpibgen::gpib_error(QStringLiteral("Asking for Graph data")) > 0)
            throw AppError(AppError::meter);
        vbib32::Receive(gs.gpib_board, gs.meter_address, reply_buffer, vbib32::STOPend);
        if (gpibgen::gpib_error(QStringLiteral("Reading back Graph data")) > 0)
            throw AppError(AppError::meter);
    }
    // ibcntl is the byte count of the last receive. It is read after the exchange scope has
    // closed, and the same count decides both the block check and the decode.
    const long received = gs.ibcntl;
    // A block of the wrong size, or one garbled into impossible powers, is dropped and the run goes on.
    if (is_counted_trace_block(reply_buffer, gs.ibcnt, received)) {
        // A dropped block does not clear trace_valid, so a trace taken on an earlier good pass
        // stays marked valid.
        trace_valid = true;
        // The new points are decoded first; the pulse info, cursors, drawing and readouts that
        // follow all work on them.
        extract_graph_data(received);
        Do_Pulse_Info();
        lock_cursors();
        draw_graph();
        if (stats_continuous_update_check->isChecked()) {
            // The statistics graph is cleared and redrawn on each pass only when continuous update
            // is checked.
            PDF_Graph->canvas().cls();
            Draw_Stats_Graph(PDF_Graph->canvas());
        }
        update_cursor_data();
        cursor_readout();
        if (do_pdf_check->isChecked())
            Calculate_Stats();
    }
    // Every pass lets the window's commands in, whatever came back.
    clock.yield();
    // The count is taken whether or not the block was good. On the last pass of a run once, the
    // empty-reply check below is never reached.
    if (run_once) {
        if (burst_left == 0) {
            run_once = false;
            return true;
        }
        --burst_left;
    }
    // An empty read ends the run after the message, because with no data the trigger or the link
    // is not delivering.
    if (received == 0) {
        prompts().message_box(QStringLiteral("Data Collection is stopped.\r\nPlease check your trigger config is correct."
                                             "\r\nOR communication system is still connected."),
                              Prompts::Buttons::Ok, Prompts::Icon::None, QStringLiteral("Time Out: No data received"));
        return true;
    }
    // rate_texts gives nothing for a pass of no measurable length, so the labels keep their last
    // figures.
    if (const auto rates = profile_run::rate_texts(clock.now_us() - t0)) {
        Graphs_Per_Second->setText(rates->graphs_per_second);
        Readings_per_second->setText(rates->readings_per_second);
    }
    return false;
}

void graphtests::extract_graph_data(long byte_count)
{
    // The decode is handed the previous points, and its result replaces them.
    const TraceDecode decoded = decode_trace_block(reply_buffer, byte_count, graph_trace);
    graph_trace = decoded.points;
    // When the block's extremes are not valid, trace_min and trace_max keep the values of an
    // earlier trace, and the tracker below is fed those.
    if (decoded.extremes_valid()) {
        trace_min = decoded.min;
        trace_max = decoded.max;
        trace_min_index = decoded.min_index;
        trace_max_index = decoded.max_index;
    }
    first_point_pending = true;
    // The average between the cursors is worked out only while the cursor panel is shown.
    if (!cursor_panel_hidden)
        average_between_cursors();
    if (Track_min_max_check->isChecked()) {
        tracker.add(trace_min, trace_max);
        min_max_label->setText(tracker.label_text());
        min_max_label->show();
    } else {
        min_max_label->hide();
    }
}

bool graphtests::check_measurement()
{
    // Only list indices 0 to 3 need a sensor; any other index lets the run go on.
    const auto need = profile_run::sensor_needed(Chan_Config_combo->currentIndex());
    if (!need || module1::check_sensor_present(need->sensor))
        return true;
    prompts().message_box(profile_run::missing_sensor_text(*need), Prompts::Buttons::Ok, Prompts::Icon::None, kPelmora);
    return false;
}

void graphtests::calculate_Min_Max_Value()
{
    level_min = trace_min;
    level_max = trace_max;
    // trace_max is in 1/1024 dB. For example, 3072 / 1024 shows as "3.000".
    Peak_Power->setText(numtext::format(double(trace_max) / 1024.0, QStringLiteral("##0.000")));
}

void graphtests::Calculate_top_bottom()
{
    // This is called first so that level_min and level_max hold the current trace's extremes
    // before the histogram search between the cursors.
    calculate_Min_Max_Value();
    const profile_run::PulseLevels levels =
        profile_run::top_bottom(graph_trace.data(), cursor1_index, cursor2_index, level_min, level_max);
    pulse_top = levels.top;
    pulse_bottom = levels.bottom;
}
