// The profile window's meter and generator settings: the commands each control sends, its entry boxes,
// lists and check boxes.
#include "frame/meter_limits.h"
#include "frame/meter_routines.h"
#include "frame/ui_scopes.h"
#include "link/globals.h"
#include "link/vbib32.h"
#include "platform/canvas.h"
#include "profile/graphtests.h"
#include "profile/graphtests_shared.h"
#include "profile/profile_graph.h"
#include "profile/profile_settings.h"
#include "util/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>

using namespace profile_window;

// ============================================================================================== settings

void graphtests::update_collection_period()
{
    // Every way to the span checks it first; a span no meter could collect over is never sent.
    const auto command = profile_graph::collection_period_command(capture_span_ms, x_left_edge_ms);
    // A span that makes no command is dropped without a message, and capture_period_s keeps its
    // old value.
    if (!command)
        return;
    // capture_period_s is set only when a command will go out. For example, a 10 ms span from a 0
    // ms left edge gives 0.01 s.
    capture_period_s = profile_graph::collection_period(capture_span_ms, x_left_edge_ms);
    send_meter(*command, QStringLiteral("X axis update"));
}

void graphtests::update_sample_delay()
{
    send_meter(profile_settings::sample_delay_command(sample_delay_ms), QStringLiteral("Update sample_delay"));
}

void graphtests::update_gate_width()
{
    send_meter(profile_settings::gate_width_command(gate_width_ms), QStringLiteral("Update gate width"));
}

void graphtests::update_DDP()
{
    send_meter(profile_settings::display_delay_command(display_delay_ms), QStringLiteral("Update Display Trigger Delay"));
}

void graphtests::set_internal_trig_level()
{
    send_meter(profile_settings::trigger_level_command(trigger_level), QStringLiteral("Update internal trig level"));
}

void graphtests::update_inttrig_type()
{
    send_meter(profile_settings::trigger_type_command(trigger_edge), QStringLiteral("Update internal Trigger Type"));
}

void graphtests::Update_trig_source()
{
    send_meter(profile_settings::trigger_source_command(TrigSource->currentIndex()), QStringLiteral("Update trigger source"));
}

void graphtests::turn_off_display()
{
    send_meter(profile_settings::display_command(false), QStringLiteral("Disp off "));
    // display_on records the state last sent. Display_Check_Click toggles by this flag, not by the
    // check box.
    display_on = false;
}

void graphtests::turn_on_display()
{
    send_meter(profile_settings::display_command(true), QStringLiteral("Disp on "));
    display_on = true;
}

namespace {
const QString kSweeperLabel = QStringLiteral("Update Sweeper Power Output");
}

// sent.commit is given the command the box's text makes, or nothing if it makes none, and yields
// what is to be sent. During update_everything (resending_ is true), when commit yields nothing
// the command is built from the box's text again, so the set-up still sends it if the text makes
// one.
void graphtests::send_generator_box(QLineEdit* box, SentText& sent, GeneratorCommand command)
{
    auto taken = sent.commit(command(box->text()));
    // A run's set-up sends the generator what it has: the text put back, rather than nothing.
    if (!taken && resending_)
        taken = command(box->text());
    if (taken)
        send_generator(*taken, kSweeperLabel);
}

// Each generator box has its own SentText, so a text committed in one box never stands in for
// another box.
void graphtests::update_Sweeper_pwr() { send_generator_box(Pwr_Setting, power_sent_, &profile_settings::sweeper_power_command); }

void graphtests::update_sweeper_period()
{
    send_generator_box(Pulse_Period, period_sent_, &profile_settings::pulse_period_command);
}

void graphtests::update_period_width() { send_generator_box(Pulse_Width, width_sent_, &profile_settings::pulse_width_command); }

void graphtests::update_mod_type() { send_generator(profile_settings::mod_type_command(am_waveform_index), kSweeperLabel); }

void graphtests::update_pulse_mode()
{
    send_generator(profile_settings::pulse_mode_command(Pulse_check->isChecked()), kSweeperLabel);
}

void graphtests::update_mod_mode()
{
    send_generator(profile_settings::mod_mode_command(AM_mod_check->isChecked()), kSweeperLabel);
}

void graphtests::update_mod_depth() { send_generator_box(Mod_Depth, depth_sent_, &profile_settings::mod_depth_command); }

void graphtests::update_mod_rate() { send_generator_box(Mod_Rate, rate_sent_, &profile_settings::mod_rate_command); }

// The order is fixed: collection period, display delay, gate width, trigger type, the generator
// (only when maker_synth is set), sample delay, trigger source, and the trigger level last.
void graphtests::update_everything()
{
    const CaptionScope caption(this, QStringLiteral("Please wait...Setting up equipement"));
    // resending_ is put back to its previous value when this function leaves, including when a
    // send throws.
    const QScopedValueRollback again(resending_, true);
    update_collection_period();
    update_DDP();
    update_gate_width();
    update_inttrig_type();
    if (g().maker_synth) {
        update_mod_type();
        update_mod_depth();
        update_mod_mode();
        update_mod_rate();
        update_period_width();
        update_sweeper_period();
        update_Sweeper_pwr();
    }
    update_sample_delay();
    Update_trig_source();
    // The run sends the level last taken; a text typed but never entered shows it again.
    if (Level->text() != level_sent_.text())
        Level->setText(level_sent_.text());
    set_internal_trig_level();
}

void graphtests::sample_and_gate_update()
{
    // The lower cursor is the start of the gate whichever cursor it is. For example, index 50 at
    // 1e-5 s per point with a start time of 0 gives 0.5 ms.
    const int lower = std::min(cursor1_index, cursor2_index);
    sample_delay_ms = float((lower * double(seconds_per_point) + trace_start_time) * 1000.0);
    sample_delay_data->setText(profile_settings::ms_box_text(sample_delay_ms));
    update_sample_delay();
    // cursor_time_diff is in seconds, so the gate width is that gap in ms.
    gate_width_ms = float(double(cursor_time_diff) * 1000.0);
    gate_width_data->setText(profile_settings::ms_box_text(gate_width_ms));
    update_gate_width();
}

// ---- entry boxes

void graphtests::ms_box_entered(int key_code, QLineEdit* box, float& value, void (graphtests::*send)(),
                                bool cursor_data)
{
    // Only Enter acts; other keys leave the text as it is being typed.
    if (key_code != kEnter)
        return;
    const Hourglass hourglass;
    clk().yield();
    const double v = numtext::val(box->text());
    // Outside 0 to 1 ms, or a value that is no normal single, the typed text stays in the box and
    // nothing is sent or redrawn.
    if (!profile_settings::accept_ms_box(v))
        return;
    value = float(v);
    // The box is rewritten in its ms format, so it shows the single that was stored, not the raw
    // typing.
    box->setText(profile_settings::ms_box_text(value));
    (this->*send)();
    update_cursors();
    // Only the sample-delay box asks for the cursor data to be refreshed.
    if (cursor_data)
        update_cursor_data();
    graph->canvas().cls();
    draw_cursors();
}

void graphtests::sample_delay_data_KeyPress(int key_code)
{
    ms_box_entered(key_code, sample_delay_data, sample_delay_ms, &graphtests::update_sample_delay, true);
}

void graphtests::gate_width_data_KeyPress(int key_code)
{
    ms_box_entered(key_code, gate_width_data, gate_width_ms, &graphtests::update_gate_width, false);
}

void graphtests::DDP_KeyPress(int key_code)
{
    ms_box_entered(key_code, DDP, display_delay_ms, &graphtests::update_DDP, false);
}

void graphtests::Level_KeyPress(int key_code)
{
    if (key_code != kEnter)
        return;
    const Hourglass hourglass;
    clk().yield();
    // The level is checked against the meter's trigger-level limits before anything is stored.
    const auto level = entry::sendable(Level->text(), meter_limits::kTriggerLevelDbm);
    // commit is given whether the text makes a sendable level. When it returns false,
    // trigger_level is unchanged and nothing is sent.
    if (!level_sent_.commit(level.has_value()))
        return;
    trigger_level = float(level->value);
    set_internal_trig_level();
}

void graphtests::Pwr_Setting_KeyPress(int key_code)
{
    if (key_code == kEnter)
        update_Sweeper_pwr();
}

void graphtests::Pulse_Period_KeyPress(int key_code)
{
    if (key_code == kEnter)
        update_sweeper_period();
}

void graphtests::Pulse_Width_KeyPress(int key_code)
{
    if (key_code == kEnter)
        update_period_width();
}

void graphtests::Mod_Depth_KeyPress(int key_code)
{
    if (key_code == kEnter)
        update_mod_depth();
}

void graphtests::Mod_Rate_KeyPress(int key_code)
{
    if (key_code == kEnter)
        update_mod_rate();
}

// ---- generator level bar and box

void graphtests::Pwr_Scroll_Scroll() { Pwr_Setting->setText(profile_settings::power_drag_text(Pwr_Scroll->sliderPosition())); }

void graphtests::Pwr_Scroll_Change()
{
    // bar_follows_box_ is set while Pwr_Setting_Change moves the bar to match the box. This keeps
    // that move from rewriting the box or sending a level.
    if (bar_follows_box_)
        return;
    // The box is rewritten only when its sendable value differs from the bar's level. A typed
    // "-35" that equals the bar stays as typed.
    if (const auto text = profile_settings::power_box_rewrite(Pwr_Scroll->value(), Pwr_Setting->text()))
        Pwr_Setting->setText(*text);
    update_Sweeper_pwr();
}

void graphtests::Pwr_Setting_Change()
{
    const auto position = profile_settings::power_position(Pwr_Setting->text());
    // While the bar is dragged it already stands where the box says. A level half typed ("-3" on the way
    // to "-35") must not reach the output: the box sends when it is done.
    if (position && *position != Pwr_Scroll->sliderPosition()) {
        const QScopedValueRollback following(bar_follows_box_, true);
        Pwr_Scroll->setValue(*position);
    }
}

void graphtests::Pwr_Setting_LostFocus()
{
    // A level typed but left without Enter is sent when the box loses focus, unless it is the text
    // already sent.
    if (Pwr_Setting->text() != power_sent_.text())
        update_Sweeper_pwr();
}

// ---- lists and check boxes

void graphtests::TrigSource_Click() { Update_trig_source(); }

void graphtests::InternalType_Click(int index)
{
    // Index 0 is the rising edge; every other index is falling.
    trigger_edge = index == 0 ? QStringLiteral("RISE") : QStringLiteral("FALL");
    update_inttrig_type();
}

void graphtests::Chan_Config_combo_Click()
{
    // Indices outside 0 to 3 send nothing. This is sent straight to the meter rather than through
    // send_meter.
    if (const auto command = profile_settings::channel_config_command(Chan_Config_combo->currentIndex()))
        vbib32::Send(g().gpib_board, g().meter_address, *command, vbib32::NLend);
}

void graphtests::range_hold_combo_Click()
{
    vbib32::Send(g().gpib_board, g().meter_address, profile_settings::range_hold_command(range_hold_combo->currentIndex()),
                 vbib32::NLend);
}

void graphtests::Averaging_combo_Click()
{
    const int n = profile_settings::averaging_count(Averaging_combo->currentText());
    // The same count goes to both channels A and B.
    module1::set_averaging(QStringLiteral("A"), n);
    module1::set_averaging(QStringLiteral("B"), n);
}

void graphtests::Display_Check_Click()
{
    {
        const Hourglass hourglass;
        clk().yield();
        // The toggle goes by display_on, the state last sent, not by the check box's state.
        if (display_on)
            turn_off_display();
        else
            turn_on_display();
    }
    clk().yield();
}

void graphtests::Zero_but_Click()
{
    Globals& gs = g();
    // When maker_synth is set, the generator's RF is turned off while sensor A is zeroed and
    // turned back on afterwards.
    if (gs.maker_synth)
        vbib32::Send(gs.gpib_board, gs.synth_address, "RF0", vbib32::NLend);
    module1::zero_sensor(this, QStringLiteral("A"));
    if (gs.maker_synth)
        vbib32::Send(gs.gpib_board, gs.synth_address, "RF1", vbib32::NLend);
}

void graphtests::Cal_but_Click() { module1::cal_sensor(this, QStringLiteral("A")); }

void graphtests::RFCal_check_Click()
{
    vbib32::Send(g().gpib_board, g().meter_address, profile_settings::rf_calibrator_command(RFCal_check->isChecked()),
                 vbib32::NLend);
}

void graphtests::AM_mod_check_Click() { update_mod_mode(); }

void graphtests::AM_mod_combo_Click()
{
    // currentIndex is -1 when nothing is selected. am_waveform_index and the generator then keep
    // their values.
    if (AM_mod_combo->currentIndex() < 0)
        return;
    am_waveform_index = AM_mod_combo->currentIndex();
    update_mod_type();
}

void graphtests::Pulse_check_Click() { update_pulse_mode(); }
