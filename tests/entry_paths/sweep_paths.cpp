#include "app/modes.h"
#include "entry_paths/entry_path.h"
#include "link/globals.h"
#include "support/mode_session.h"
#include "sweep/gaincomp.h"
#include "sim/meter_sweep.h"
#include "sim/sweep_amplifier.h"
#include "support/sweep_window.h"
#include "sweep/srcswp.h"
#include "util/number_text.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

using Event = void (*)(QLineEdit*, const QString&);

void type_only(QLineEdit* box, const QString& text) { box->setText(text); }

// The window on an analog sweep from 2 to 4 GHz, its step boxes from 1 to 2 GHz in 10 steps; with
// level_sweep, a level sweep from -10 to 10 dBm at the CW frequency instead.
std::shared_ptr<ModeSession<srcswp>> sweep_session(bool level_sweep = false)
{
    auto s = std::make_shared<ModeSession<srcswp>>(Mode::SourceSweep);
    srcswp* w = s->enter();
    w->freq_analog_time->setText(".01");
    w->Freq_analog_start->setText("2");
    w->freq_analog_stop->setText("4");
    w->freq_step_start->setText("1");
    w->freq_step_stop->setText("2");
    w->freq_step_steps->setText("10");
    w->freq_step_dwell->setText(".001");
    if (level_sweep)
        w->Level_type[1]->click();
    w->update_screen_x_axis();
    s->tb.clear_log();
    return s;
}

// A box of the window, the text put in it by an event.
std::function<PathRun()> sweep_box(QLineEdit* srcswp::*box, Event event, bool level_sweep = false)
{
    return [box, event, level_sweep] {
        auto s = sweep_session(level_sweep);
        QLineEdit* edit = s->window->*box;
        return PathRun{&s->tb, [edit, event](const QString& t) { event(edit, t); }, [edit] { return edit->text(); }, s};
    };
}

// An x-axis box typed into, then Zoom Out, with a run going so that the zoom only reprograms.
std::function<PathRun()> zoom_out_from(QLineEdit* srcswp::*box)
{
    return [box] {
        auto s = sweep_session();
        srcswp* w = s->window;
        QLineEdit* edit = w->*box;
        return PathRun{&s->tb,
                       [w, edit](const QString& t) {
                           edit->setText(t);
                           w->stop_requested = false;
                           w->Zoom_out_Click();
                           w->stop_requested = true;
                       },
                       [edit] { return edit->text(); }, s};
    };
}

// The amplifier test on the level sweep, one of its frequency boxes typed into, then Run; with
// frequency_run, over the frequencies from start to stop.
std::function<PathRun()> amp_test(QLineEdit* srcswp::*box, bool frequency_run)
{
    return [box, frequency_run] {
        auto s = sweep_session(true);
        srcswp* w = s->window;
        w->Amp_Freq_Sweep_Check->setChecked(frequency_run);
        w->Amp_Freq_Start->setText("1");
        w->Amp_Freq_Stop->setText("1.5");
        w->Amp_Freq_Step->setText("1");
        QLineEdit* edit = w->*box;
        return PathRun{&s->tb,
                       [w, edit](const QString& t) {
                           edit->setText(t);
                           w->Run_amp_test_Click();
                       },
                       [edit] { return edit->text(); }, s};
    };
}

// The fixed offset of sensor A, answered in its box; what the amplifier test will send.
PathRun fixed_offset()
{
    auto s = sweep_session(true);
    auto dialog = std::make_shared<GainComp>();
    TestBench* tb = &s->tb;
    return PathRun{tb,
                   [tb, dialog](const QString& t) {
                       tb->prompts.inputs.push_back(t);
                       dialog->Offset_A_Click();
                   },
                   [] { return numtext::str_double(g().offset_fixed_a); },
                   std::make_shared<std::pair<decltype(s), decltype(dialog)>>(s, dialog)};
}

// A box holding the text as the window finds it (no change sent), then a set-up: a sweep type or the
// level sweep chosen.
using Choice = QRadioButton* (*)(srcswp*);
QRadioButton* analog(srcswp* w) { return w->Sweep_Type[0]; }
QRadioButton* stepped(srcswp* w) { return w->Sweep_Type[2]; }
QRadioButton* level_sweep(srcswp* w) { return w->Level_type[1]; }

std::function<PathRun()> set_up_with(QLineEdit* srcswp::*box, Choice choice)
{
    return [box, choice] {
        auto s = sweep_session();
        srcswp* w = s->window;
        QLineEdit* edit = w->*box;
        QRadioButton* button = choice(w);
        // The generator has the ranges of this set-up from the start.
        button->click();
        s->tb.clear_log();
        return PathRun{&s->tb,
                       [edit, button](const QString& t) {
                           {
                               const QSignalBlocker quiet(edit);
                               edit->setText(t);
                           }
                           button->click();
                       },
                       [edit] { return edit->text(); }, s};
    };
}

// A box given its text by Enter, after preset has put the window in the state the row needs (what
// preset sends is not the row's traffic).
std::function<PathRun()> enter_after(std::function<void(srcswp*)> preset, QLineEdit* srcswp::*box,
                                     bool level_sweep = false)
{
    return [preset, box, level_sweep] {
        auto s = sweep_session(level_sweep);
        preset(s->window);
        s->tb.clear_log();
        QLineEdit* edit = s->window->*box;
        return PathRun{&s->tb, [edit](const QString& t) { type_and_enter(edit, t); }, [edit] { return edit->text(); }, s};
    };
}

// A figure made from the trace, after a text is typed into the x-axis start box and not entered: the
// figure is made from the sweep the trace was taken over, whatever the box holds.
std::function<PathRun()> figure_after_typed_axis(bool level_sweep, std::function<void(TestBench&, srcswp*)> make,
                                                 std::function<QString(srcswp*)> figure)
{
    return [level_sweep, make, figure] {
        auto s = std::make_shared<ModeSession<srcswp>>(Mode::SourceSweep);
        sim_sweep::SweepBench& b = sim_sweep::bench_of(s->tb.meter());
        b.noise_db = 0;
        b.source_flatness = false;
        if (level_sweep)
            b.path = std::make_shared<sim_sweep::AmplifierPath>();
        srcswp* w = s->enter();
        if (level_sweep) {
            amplifier_level_sweep(w);
            w->Amp_Freq_Start->setText("1");
        } else {
            w->freq_analog_time->setText(".01");
            w->Freq_analog_start->setText("2");
            w->freq_analog_stop->setText("4");
            w->update_screen_x_axis();
            w->menuRunOnce_Click();
        }
        TestBench* tb = &s->tb;
        make(*tb, w);
        tb->clear_log();
        return PathRun{tb,
                       [tb, w, make](const QString& t) {
                           w->left_x_axis->setText(t);
                           make(*tb, w);
                       },
                       [w, figure] { return figure(w); }, s};
    };
}

struct BoxRow {
    const char* name;
    QLineEdit* srcswp::*box;
    std::vector<std::pair<QString, QStringList>> good;
    QStringList refused;
    // Ends out of order with their partner: sent nowhere, they wait for it without a beep.
    QStringList waits;
    bool level_sweep = false;
};

}  // namespace

std::vector<EntryPath> sweep_paths()
{
    std::vector<EntryPath> rows;
    // Boxes that send as they are typed, and on Enter and leaving.
    const BoxRow typed[] = {
        {"Analog Start", &srcswp::Freq_analog_start, {{"3", {"send 5 F1 3GH", "send 13 SRCSTFRQ 3GHz;SRCSPFRQ 4GHz"}}},
         {"0", "-1", "110.5"}, {"4", "5", "1E+01"}},
        {"Analog Stop", &srcswp::freq_analog_stop, {{" 5 ", {"send 5 F2 5GH", "send 13 SRCSTFRQ 2GHz;SRCSPFRQ 5GHz"}}},
         {"110.5", "0"}, {"2", "1"}},
        {"Analog Time", &srcswp::freq_analog_time, {{"0.5", {"send 5 SWT 0.5SEC"}}}, {"0", "-1", "1001"}, {}},
        {"CW Frequency", &srcswp::freq_cw_freq, {{"3", {"send 5 CF1 3GH"}}}, {"0", "111"}, {}},
        {"Step Start", &srcswp::freq_step_start, {{"1.5", {"send 5 F1 1.5GH"}}}, {"-1"}, {"2", "3"}},
        {"Step Stop", &srcswp::freq_step_stop, {{"3", {"send 5 F2 3GH"}}}, {"111"}, {"1", "0.5"}},
        {"Step Steps", &srcswp::freq_step_steps, {{"20", {"send 5 SNS 20SPS"}}}, {"0", "0.5", "2.5", "1e-300", "100001"}, {}},
        {"Step Dwell", &srcswp::freq_step_dwell, {{"0.01", {"send 5 SDT 0.01SEC"}}}, {"0", "1001"}, {}},
        {"Level Sweep Dwell", &srcswp::level_sweep_dwell, {{"0.01", {"send 5 PDT 0.01SEC"}}}, {"0", "-5"}, {}},
        {"Level Sweep Steps", &srcswp::level_sweep_steps, {{"20", {"send 5 PNS 20SPS"}}}, {"0", "0.5", "2.5"}, {}},
    };
    // Levels go out only on Enter or leaving the box.
    const BoxRow levels[] = {
        {"Level", &srcswp::Level_Level, {{"-20", {"send 5 L1 -20DM"}}}, {"-151", "51", "55"}, {}},
        {"Level Sweep Start", &srcswp::Level_sweep_start,
         {{"-20", {"send 5 L1 -20DM LSP", "send 13 SRCSTPWR -20; SRCSPPWR 10.00"}}}, {"-151"}, {"10", "20"}, true},
        {"Level Sweep Stop", &srcswp::level_sweep_stop,
         {{"5", {"send 5 L2 5DM  LSP", "send 13 SRCSTPWR -10.00; SRCSPPWR 5"}}}, {"51"}, {"-10", "-20"}, true},
    };
    const std::pair<const char*, Event> done[] = {{"Enter", type_and_enter}, {"leaving the box", type_and_leave}};
    for (const BoxRow& r : typed) {
        EntryPath typing{QStringLiteral("source sweep / %1 / typing").arg(r.name), sweep_box(r.box, type_only), r.good,
                         r.refused + r.waits};
        typing.beeps = false;
        typing.puts_back = false;
        rows.push_back(typing);
    }
    for (const BoxRow& r : typed)
        for (const auto& [event_name, event] : done)
            rows.push_back({QStringLiteral("source sweep / %1 / %2").arg(r.name, event_name), sweep_box(r.box, event),
                            r.good, r.refused});
    // A level on its way to being typed never reaches the output ("-3" on the way to -35).
    for (const BoxRow& r : levels) {
        EntryPath typing{QStringLiteral("source sweep / %1 / typing").arg(r.name), sweep_box(r.box, type_keys, r.level_sweep),
                         {{"-35", {}}, {"5", {}}}, r.refused + r.waits, false, false};
        rows.push_back(typing);
    }
    for (const BoxRow& r : levels)
        for (const auto& [event_name, event] : done)
            rows.push_back({QStringLiteral("source sweep / %1 / %2").arg(r.name, event_name),
                            sweep_box(r.box, event, r.level_sweep), r.good, r.refused});

    // The set-ups: each box's command, and a range with its other end, only as the rule lets them out.
    struct SetUp {
        const char* name;
        QLineEdit* srcswp::*box;
        Choice choice;
        QStringList watch;
        std::pair<QString, QStringList> good;
        QStringList refused;
        // A range whose boxes make none goes as the instruments have it.
        QStringList refused_sends = {};
    };
    const QStringList analog_range{"send 5 F1 ", "send 5 F2 ", "send 13 SRCSTFRQ"};
    const QStringList level_range{"send 5 RF0 L1 ", "send 5 L2 ", "send 13 SRCSTPWR"};
    const QStringList analog_in_force{"send 5 F1 2GH", "send 5 F2 4GH", "send 13 SRCSTFRQ 2GHz;SRCSPFRQ 4GHz"};
    const QStringList step_in_force{"send 5 F1 1GH", "send 5 F2 2GH", "send 13 SRCSTFRQ 1GHz;SRCSPFRQ 2GHz"};
    const QStringList level_in_force{"send 5 RF0 L1 -10.00DM", "send 5 L2 10.00DM", "send 13 SRCSTPWR -10.00; SRCSPPWR 10.00"};
    const SetUp set_ups[] = {
        {"Analog Start / Analog set-up", &srcswp::Freq_analog_start, analog, analog_range,
         {"3", {"send 5 F1 3GH", "send 5 F2 4GH", "send 13 SRCSTFRQ 3GHz;SRCSPFRQ 4GHz"}}, {"4", "0"}, analog_in_force},
        {"Analog Stop / Analog set-up", &srcswp::freq_analog_stop, analog, analog_range,
         {"5", {"send 5 F1 2GH", "send 5 F2 5GH", "send 13 SRCSTFRQ 2GHz;SRCSPFRQ 5GHz"}}, {"2", "111"}, analog_in_force},
        {"Analog Time / Analog set-up", &srcswp::freq_analog_time, analog, {"send 5 SWT"},
         {"0.5", {"send 5 SWT0.5SEC"}}, {"0", "1001"}},
        {"Level / Analog set-up", &srcswp::Level_Level, analog, {"send 5 L1 "},
         {"-20", {"send 5 L1 -20DM"}}, {"-151", "51"}},
        {"Step Start / Step set-up", &srcswp::freq_step_start, stepped, analog_range,
         {"1.5", {"send 5 F1 1.5GH", "send 5 F2 2GH", "send 13 SRCSTFRQ 1.5GHz;SRCSPFRQ 2GHz"}}, {"2", "-1"}, step_in_force},
        {"Step Steps / Step set-up", &srcswp::freq_step_steps, stepped, {"send 5 SNS"},
         {"20", {"send 5 SNS 20SPS"}}, {"0.5", "2.5", "1e-300", "100001"}},
        {"Step Dwell / Step set-up", &srcswp::freq_step_dwell, stepped, {"send 5 SDT"},
         {"0.01", {"send 5 SDT 0.01SEC"}}, {"0"}},
        {"CW Frequency / Level Sweep set-up", &srcswp::freq_cw_freq, level_sweep,
         {"send 5 F1 ", "send 13 CFFRQ"}, {"3", {"send 5 F1 3GH", "send 13 CFFRQ A,3GHZ", "send 13 CFFRQ B,3GHZ"}}, {"0", "111"}},
        {"Level Sweep Start / Level Sweep set-up", &srcswp::Level_sweep_start, level_sweep, level_range,
         {"-20", {"send 5 RF0 L1 -20DM", "send 5 L2 10.00DM", "send 13 SRCSTPWR -20; SRCSPPWR 10.00"}}, {"20", "10", "-151"},
         level_in_force},
        {"Level Sweep Stop / Level Sweep set-up", &srcswp::level_sweep_stop, level_sweep, level_range,
         {"5", {"send 5 RF0 L1 -10.00DM", "send 5 L2 5DM", "send 13 SRCSTPWR -10.00; SRCSPPWR 5"}}, {"-10", "51"},
         level_in_force},
        {"Level Sweep Steps / Level Sweep set-up", &srcswp::level_sweep_steps, level_sweep, {"send 5 PNS"},
         {"20", {"send 5 PNS 20SPS LSP"}}, {"0.5", "2.5", "100001"}},
        {"Level Sweep Dwell / Level Sweep set-up", &srcswp::level_sweep_dwell, level_sweep, {"send 5 PDT"},
         {"0.01", {"send 5 PDT 0.01SEC"}}, {"0", "1001"}},
    };
    for (const SetUp& s : set_ups) {
        EntryPath row{QStringLiteral("source sweep / ") + s.name, set_up_with(s.box, s.choice), {s.good}, s.refused};
        row.beeps = false;
        row.puts_back = false;
        row.watch = s.watch;
        row.refused_sends = s.refused_sends;
        rows.push_back(row);
    }

    // The graph's axis boxes; leaving one acts as Enter: a good text goes, a refused one beeps and is put back.
    const BoxRow axes[] = {
        {"x-axis start", &srcswp::left_x_axis, {{"2.5", {"send 13 SRCSTFRQ  2.5GHZ"}}}, {"4", "5", "0"}, {}},
        {"x-axis stop", &srcswp::right_x_axis, {{"5", {"send 13 SRCSPFRQ  5GHZ"}}}, {"2", "1", "111"}, {}},
        {"y-axis top", &srcswp::top_y_axis, {{"10", {"send 13 GRYT  10;GRYB -50"}}}, {"30", "-50", "-60"}, {}},
        {"y-axis bottom", &srcswp::bottom_y_axis, {{"-40", {"send 13 GRYT  20;GRYB -40"}}}, {"20", "25", "-80"}, {}},
    };
    for (const auto& [event_name, event] : done)
        for (const BoxRow& r : axes)
            rows.push_back({QStringLiteral("source sweep / %1 / %2").arg(r.name, event_name), sweep_box(r.box, event),
                            r.good, r.refused});
    rows.push_back({"source sweep / y-axis bottom under a top of 0.1 / Enter",
                    enter_after([](srcswp* w) { type_and_enter(w->top_y_axis, "0.1"); }, &srcswp::bottom_y_axis),
                    {{"0", {"send 13 GRYT  .1;GRYB  0"}}}, {"0.1", "0.10000000001", "0.1000000001"}});
    // The x axis's ends compared as the singles it keeps: a stop of 0.1 over a start of 0.1 is no span.
    rows.push_back({"source sweep / x-axis stop over a start of 0.1 / Enter",
                    enter_after(
                        [](srcswp* w) {
                            w->Freq_analog_start->setText("0.1");
                            w->update_screen_x_axis();
                        },
                        &srcswp::right_x_axis),
                    {{"0.2", {"send 13 SRCSPFRQ  .2GHZ"}}}, {"0.1", ".1", "1e-1", "0.09"}});

    // A range moved past its old ends: the end typed first waits, unsent, through its partner's refused
    // texts; then the two go in the order that keeps the generator's range in order at every step.
    rows.push_back({"source sweep / Analog Stop after a Start above it / Enter",
                    enter_after([](srcswp* w) { type_and_enter(w->Freq_analog_start, "20"); }, &srcswp::freq_analog_stop),
                    {{"30", {"send 5 F2 30GH", "send 5 F1 20GH", "send 13 SRCSTFRQ 20GHz;SRCSPFRQ 30GHz"}}},
                    {"0", "111"}});
    rows.push_back({"source sweep / Analog Start after a Stop below it / Enter",
                    enter_after([](srcswp* w) { type_and_enter(w->freq_analog_stop, "1.5"); }, &srcswp::Freq_analog_start),
                    {{"1", {"send 5 F1 1GH", "send 5 F2 1.5GH", "send 13 SRCSTFRQ 1GHz;SRCSPFRQ 1.5GHz"}}},
                    {"0", "-1"}});
    rows.push_back({"source sweep / Level Sweep Stop after a Start above it / Enter",
                    enter_after([](srcswp* w) { type_and_enter(w->Level_sweep_start, "20"); }, &srcswp::level_sweep_stop,
                                true),
                    {{"30", {"send 5 L2 30DM  LSP", "send 5 L1 20DM LSP", "send 13 SRCSTPWR 20; SRCSPPWR 30"}}},
                    {"51"}});

    // The figures follow the sweep in force, not a text typed into the x axis and not entered.
    EntryPath amp_figures{"source sweep / x-axis start typed, not entered / amplifier test",
                          figure_after_typed_axis(
                              true, [](TestBench&, srcswp* w) { w->Run_amp_test_Click(); },
                              [](srcswp* w) { return w->Gain_label->text() + " / " + w->Compression_label->text(); }),
                          {{"-30", {}}},
                          {"-20", "-25", "0", "5"}};
    amp_figures.watch = {"send 13 SRCST", "send 13 SRCSP"};
    amp_figures.beeps = false;
    rows.push_back(amp_figures);
    auto files = std::make_shared<QTemporaryDir>();
    auto saves = std::make_shared<int>(0);
    EntryPath saved_graph{"source sweep / x-axis start typed, not entered / Save graph",
                          figure_after_typed_axis(
                              false,
                              [files, saves](TestBench& tb, srcswp* w) {
                                  tb.prompts.file_names.push_back(files->filePath(QStringLiteral("graph%1.TXT").arg(++*saves)));
                                  w->menuSaveGraph_Click();
                              },
                              [files, saves](srcswp*) {
                                  QFile f(files->filePath(QStringLiteral("graph%1.TXT").arg(*saves)));
                                  if (!f.open(QIODevice::ReadOnly))
                                      return QStringLiteral("no file");
                                  const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
                                  return lines.size() > 209 ? lines[10] + " / " + lines[209] : QStringLiteral("short file");
                              }),
                          {{"2.5", {}}},
                          {"2.5", "1", "3"}};
    saved_graph.watch = {"send 13 SRCST", "send 13 SRCSP"};
    saved_graph.beeps = false;
    rows.push_back(saved_graph);

    // Zoom Out from what the axis boxes hold: both ends must pass, and so must the range it makes.
    rows.push_back({"source sweep / x-axis stop / Zoom Out", zoom_out_from(&srcswp::right_x_axis),
                    {{"4", {"send 5 F1 1.5GH", "send 5 F2 4.5GH", "send 13 SRCSTFRQ 1.5GHz;SRCSPFRQ 4.5GHz"}}},
                    {"110", "90"}});
    rows.push_back({"source sweep / x-axis start / Zoom Out", zoom_out_from(&srcswp::left_x_axis),
                    {{"2", {"send 5 F1 1.5GH", "send 5 F2 4.5GH", "send 13 SRCSTFRQ 1.5GHz;SRCSPFRQ 4.5GHz"}}},
                    {"0", "-20"}});

    // The amplifier test's frequencies: refused with the test's own box, nothing sent.
    const QStringList amp_set_up{"send 13 OFFTYP A, OFF", "send 13 OFFTYP B, OFF", "send 13 CHCFG 1, B/A",
                                 "send 13 CFUSEL A, 0; CFUSEL B, 0; CFSRC A, FREQ; CFSRC B, FREQ",
                                 "send 13 CFFRQ A,1GHZ", "send 13 CFFRQ B,1GHZ", "send 5 F1 1 GH"};
    const QStringList amp_trace{"send 13 OGBD", "send 13 OGBD"};
    const QStringList amp_run = amp_set_up + QStringList{"send 5 F1 1 GH", "send 13 CFFRQ A, 1GHZ", "send 13 CFFRQ B, 1GHZ"} + amp_trace;
    for (EntryPath amp : {EntryPath{"source sweep / amplifier test start / Run", amp_test(&srcswp::Amp_Freq_Start, false),
                                    {{"1", amp_set_up + amp_trace}}, {"0", "111"}},
                          EntryPath{"source sweep / amplifier test stop / Run", amp_test(&srcswp::Amp_Freq_Stop, true),
                                    {{"1.5", amp_run}}, {"0.5", "110.5"}},
                          EntryPath{"source sweep / amplifier test step / Run", amp_test(&srcswp::Amp_Freq_Step, true),
                                    {{"1", amp_run}}, {"0", "-1"}}}) {
        amp.beeps = false;
        amp.puts_back = false;
        rows.push_back(amp);
    }

    // The amplifier test's fixed offset: refused with its own box, the offset in force kept.
    EntryPath offset{"source sweep / fixed offset A / answer", fixed_offset, {{"3", {}}}, {"101", "-101"}};
    offset.beeps = false;
    rows.push_back(offset);
    return rows;
}
