// The source-sweep window's set-up handlers: the generator's and the meter's sweep, the Sweeper boxes,
// the meter's own settings and the calibration.
#include "frame/meter_routines.h"
#include "frame/ui_scopes.h"
#include "link/globals.h"
#include "platform/canvas.h"
#include "sweep/srcswp.h"
#include "sweep/srcswp_shared.h"
#include "util/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>

using namespace sweep_rules;
using namespace srcswp_shared;

// ============================================================================================== sweep set-up

void srcswp::setup_synth_sweep(bool at_load)
{
    {
        // Whenever at_load or quiet_setup_ is set, the waiting-range notice is not shown here.
        const Hourglass hourglass;
        clk().yield();
        // A range whose ends wait goes as the instruments have it, and the user is told.
        if (!at_load && !quiet_setup_)
            tell_waiting_range();
        const SweepFields f = setup_fields(fields(), sent_fields());
        // Generator commands go out only with maker_synth. The second command's send is checked
        // under its own label. The stop the generator now holds is recorded, so that send_range
        // can order later sends against it.
        if (g().maker_synth) {
            const QStringList commands =
                generator_setup(f, sweep_type, RF_Output_Check->isChecked(), at_load, generator_stops_);
            for (int i = 0; i < commands.size(); ++i)
                send_generator(commands[i], i == 1 ? QStringLiteral("Setup synth freq swp") : QString());
            if (const auto range = setup_range(f, sweep_type))
                (sweep_type == Cw ? generator_stops_.level : generator_stops_.frequency) = float(range->stop.value);
            take_sent_boxes();
        }
        update_sorvane(at_load);
        update_screen_x_axis();
        // The old trace no longer matches the new sweep, so it is marked invalid, the min/max
        // tracking restarts, and the on-graph labels are hidden by update_cursor_data.
        data_valid = false;
        minmax_restart = true;
        update_cursor_data();
        graph->canvas().cls();
        draw_graph();
    }
    clk().yield();
}

void srcswp::update_sorvane(bool at_load)
{
    // The meter commands are built from the same merged fields as the generator's, at the time of
    // the call.
    for (const QString& c : meter_sweep_commands(setup_fields(fields(), sent_fields()), level_sweep == 1, sweep_type, at_load))
        send_meter(c);
}

void srcswp::Level_type_Click(int index)
{
    Level_setup_frame->setCurrentIndex(index);
    level_sweep = index;
    // A level sweep allows only sweep type 1. A frequency sweep allows types 0 and 2 and selects
    // type 0.
    if (index == 1) {
        Sweep_Type[1]->setEnabled(true);
        Sweep_Type[0]->setEnabled(false);
        Sweep_Type[2]->setEnabled(false);
        Sweep_Type[1]->setChecked(true);
        // Quiet only during Sweep_Type_Click. The setup_synth_sweep call at the end may still tell
        // of a waiting range, once.
        const QScopedValueRollback quiet(quiet_setup_, true);
        Sweep_Type_Click(1);
        // The level boxes hold the sweep's ends, as the instruments have them.
        sweep_start_level = float(sent_value(Box::LevelStart));
        sweep_stop_level = float(sent_value(Box::LevelStop));
    } else {
        Sweep_Type[1]->setEnabled(false);
        Sweep_Type[0]->setEnabled(true);
        Sweep_Type[2]->setEnabled(true);
        Sweep_Type[0]->setChecked(true);
        // The set-up below tells of a range that waits, once.
        const QScopedValueRollback quiet(quiet_setup_, true);
        Sweep_Type_Click(0);
    }
    setup_synth_sweep();
}

void srcswp::Sweep_Type_Click(int index, bool at_load)
{
    sweep_type = index;
    Freq_Setup_frame->setCurrentIndex(index);
    // Setup runs from here only when Level_type[0], the frequency sweep, is checked.
    if (Level_type[0]->isChecked())
        setup_synth_sweep(at_load);
}

void srcswp::RF_Output_Check_Click()
{
    send_generator(RF_Output_Check->isChecked() ? QStringLiteral("RF1") : QStringLiteral("RF0"));
}

void srcswp::seq_sync_check_Click()
{
    sweeper_seq_sync = seq_sync_check->isChecked();
    send_meter(sweeper_seq_sync ? QStringLiteral("IBBLP POS") : QStringLiteral("IBBLP NEG"));
}

void srcswp::box_changed(Box box)
{
    // Only boxes that follow keystrokes send while typing. Every box sends when editing is done.
    if (follows_keys(box))
        send_box(box, false);
}

void srcswp::box_done(Box box) { send_box(box, true); }

void srcswp::send_box(Box box, bool done)
{
    SentText& sent = box_sent(box);
    const QString text = box_edit(box)->text();
    // A box that is not a range end sends only when its command is valid and its text differs from
    // the last sent text. It is marked taken before the send.
    if (!is_range_box(box)) {
        const auto command = box_command(box, text);
        if (!command) {
            if (done)
                sent.commit(false);
        } else if (text != sent.text()) {
            sent.taken();
            send_generator(*command);
        }
        return;
    }
    const Box other = range_partner(box);
    // A range end is checked together with its partner's current text. send_range is always given
    // the start box.
    const auto range = box_range(box, text, box_edit(other)->text());
    if (!range) {
        // An end the rule lets out waits, unsent and marked, for its partner to make the range whole (a
        // partner empty or out of order); a refused one beeps and is put back.
        if (done && end_state(box, text, sent.text(), box_edit(other)->text()) == EndState::Refused)
            sent.commit(false);
        show_waiting_ends();
        return;
    }
    send_range(is_start_box(box) ? box : other, *range);
    show_waiting_ends();
}

void srcswp::send_range(Box start, const entry::Range& range)
{
    const Box stop = range_partner(start);
    const bool level = is_level_box(start);
    std::optional<float>& generator_stop = level ? generator_stops_.level : generator_stops_.frequency;
    // Only the ends the generator does not have go out, none at all when it has both, each in the order
    // that keeps the generator's range in order; an end counts as sent once its send has gone through.
    const std::pair<Box, const entry::Number*> ends[] = {{start, &range.start}, {stop, &range.stop}};
    // stop_first compares the new start with the generator's known stop to decide which end goes
    // first.
    const bool reversed = stop_first(range.start.value, generator_stop);
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        const auto& [end, number] = ends[reversed ? 1 - i : i];
        // An end whose text equals its last sent text is skipped. Both ends unchanged means
        // nothing is sent.
        if (box_edit(end)->text() == box_sent(end).text())
            continue;
        const bool is_stop = end == stop;
        if (!send_generator(*box_command(end, box_edit(end)->text()),
                            is_stop ? QStringLiteral("Sweep stop update") : QStringLiteral("Sweep start update")))
            return;
        box_sent(end).taken();
        if (is_stop)
            generator_stop = float(number->value);
        any = true;
    }
    if (!any)
        return;
    // The meter's x axis follows the range of the sweep in use, so the points stay where the axis says.
    const bool in_use = level_sweep == 1 ? level
                                         : (sweep_type == Step ? start == Box::StepStart
                                                               : sweep_type == Analog && start == Box::AnalogStart);
    if (in_use)
        if (const auto command = meter_range_command(fields(), level_sweep == 1, sweep_type))
            send_meter(*command);
    show_x_axis(range.start.value, range.stop.value, range.start.text, range.stop.text);
    if (level) {
        sweep_start_level = float(range.start.value);
        sweep_stop_level = float(range.stop.value);
    } else {
        sweep_start_freq = range.start.value;
        sweep_stop_freq = range.stop.value;
    }
}

void srcswp::show_waiting_ends()
{
    for (int i = 0; i < kBoxCount; ++i) {
        const Box box = Box(i);
        if (!is_range_box(box))
            continue;
        QLineEdit* edit = box_edit(box);
        const bool waits =
            end_state(box, edit->text(), box_sent(box).text(), box_edit(range_partner(box))->text()) == EndState::Waits;
        // The "waits" property remembers the state, so style, tooltip and description change only
        // when the state flips.
        if (edit->property("waits").toBool() == waits)
            continue;
        edit->setProperty("waits", waits);
        // Italic on a pale yellow: typed, not sent.
        edit->setStyleSheet(waits ? QStringLiteral("QLineEdit { background: #fff2b0; font-style: italic; }") : QString());
        edit->setToolTip(waits ? box_tips_[std::size_t(i)] + QLatin1Char('\n') + waiting_text(box) : box_tips_[std::size_t(i)]);
        edit->setAccessibleDescription(waits ? waiting_text(box) : QString());
    }
}

bool srcswp::tell_waiting_range()
{
    const auto notice = waiting_range_notice(sweep_type, fields(), sent_fields());
    if (notice)
        prompts().message_box(notice->text, Prompts::Buttons::Ok, Prompts::Icon::None, notice->title);
    // Returns whether a notice was shown.
    return notice.has_value();
}

SweepFields srcswp::sent_fields() const
{
    return fields_of([this](Box box) { return box_sent_[std::size_t(box)].text(); });
}

double srcswp::sent_value(Box box) const
{
    const auto n = entry::sendable(box_sent_[std::size_t(box)].text(), is_level_box(box) ? kLevel : kFrequency);
    // A sent text that fails the limits, such as an empty one, gives 0.0.
    return n ? n->value : 0.0;
}

void srcswp::take_sent_boxes()
{
    // After a full setup, every box whose current text forms a valid command or range counts as
    // sent, and the waiting marks are refreshed.
    for (int i = 0; i < kBoxCount; ++i) {
        const Box box = Box(i);
        const QString text = box_edit(box)->text();
        if (is_range_box(box) ? box_range(box, text, box_edit(range_partner(box))->text()).has_value()
                              : box_command(box, text).has_value())
            box_sent(box).taken();
    }
    show_waiting_ends();
}

bool srcswp::write_sweep_range(double start, double stop)
{
    // A range the boxes would not send stays out of them, so the instruments and the axis stay in step.
    const auto texts = range_texts(start, stop, level_sweep == 0);
    if (!texts) {
        prompts().beep();
        return false;
    }
    const auto& [a, b] = *texts;
    const Box first = level_sweep == 1 ? Box::LevelStart : sweep_type == Step ? Box::StepStart : Box::AnalogStart;
    // For a CW frequency sweep nothing is written, and the call still returns true.
    if (level_sweep == 0 && sweep_type == Cw)
        return true;
    // Both ends written before either is sent: the range goes out whole.
    for (const auto& [box, text] : {std::pair{first, a}, std::pair{range_partner(first), b}}) {
        // Signals are blocked so that box_changed cannot send one end before the other is in
        // place.
        const QSignalBlocker block(box_edit(box));
        box_edit(box)->setText(text);
    }
    send_box(first, true);
    return true;
}

void srcswp::single_run_when_idle()
{
    // stop_requested set means no run is in progress, so one acquisition is started.
    if (stop_requested) {
        run_once = true;
        run_sweep();
    }
}

// ============================================================================================== meter settings

void srcswp::update_sample_delay() { send_meter(gate_delay_command(gate_delay), QStringLiteral("Update sample_delay")); }

void srcswp::update_gate_width() { send_meter(gate_width_command(gate_width), QStringLiteral("Update gate width")); }

void srcswp::Averaging_combo_Click()
{
    // Both channels get the same averaging count.
    const int n = averaging_count(Averaging_combo->currentText());
    module1::set_averaging(QStringLiteral("A"), n);
    module1::set_averaging(QStringLiteral("B"), n);
}

void srcswp::Chan_Config_combo_Click()
{
    if (const auto command = channel_command(Chan_Config_combo->currentIndex()))
        send_meter(*command);
}

void srcswp::display_readout_Click()
{
    readout_on = !readout_on;
    // Cursor information follows the readout state. When it is off, the on-graph labels hide and
    // cursor_readout fills the side panel instead.
    cursor_info_on = readout_on;
    send_meter(readout_on ? QStringLiteral("GRDATA ON") : QStringLiteral("GRDATA OFF"), QStringLiteral("Turn readout off"));
    if (!cursor_info_on)
        for (QLabel* l : {cur1_data, cur2_data, diff_data})
            l->hide();
    update_cursor_data();
    cursor_readout();
}

void srcswp::do_calibration_Click()
{
    {
        tell_waiting_range();
        const Hourglass hourglass;
        clk().yield();
        // The capture covers one sweep. Afterwards the apply button shows only if the calibration
        // is valid.
        cal.begin_capture();
        run_sweep();
    }
    apply_cal_data->setVisible(cal.valid());
}

void srcswp::apply_cal_data_Click()
{
    cal.toggle_applied();
    // The button text says whether calibration data is now applied.
    apply_cal_data->setText(cal.applied() ? QStringLiteral("Cal data included") : QStringLiteral("Cal data NOT included"));
}
