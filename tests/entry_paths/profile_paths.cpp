#include "entry_paths/entry_path.h"
#include "support/profile_window.h"

#include <QPointer>
#include <QTest>

namespace {

using Event = void (*)(QLineEdit*, const QString&);

// The profile window on its own bench, closed before the bench goes.
struct ProfileRun {
    TestBench tb{TestBench::Link::Gpib};
    QPointer<graphtests> w{open_profile_window(tb)};
    ~ProfileRun() { close_window(w); }
};

// With first, that text entered before the row's texts.
std::function<PathRun()> profile_box(QLineEdit* graphtests::*box, Event event, const char* first = nullptr)
{
    return [box, event, first] {
        auto r = std::make_shared<ProfileRun>();
        QLineEdit* edit = r->w->*box;
        if (first) {
            type_and_enter(edit, first);
            r->tb.clear_log();
            r->tb.prompts.clear();
        }
        return PathRun{&r->tb, [edit, event](const QString& t) { event(edit, t); }, [edit] { return edit->text(); }, r};
    };
}

// The box's text entered, then Run Continuously for one trace: the run sends the settings again.
std::function<PathRun()> entered_then_run(QLineEdit* graphtests::*box)
{
    return [box] {
        auto r = std::make_shared<ProfileRun>();
        ProfileRun* run = r.get();
        QLineEdit* edit = r->w->*box;
        return PathRun{&r->tb,
                       [run, edit](const QString& t) {
                           type_and_enter(edit, t);
                           run->tb.clock.on_yield = [run] {
                               if (trace_requests(run->tb) >= 1)
                                   run->w->menuStop_Click();
                           };
                           run->w->menuRunCont_Click();
                           run->tb.clock.on_yield = nullptr;
                       },
                       [edit] { return edit->text(); }, r};
    };
}

}  // namespace

std::vector<EntryPath> profile_paths()
{
    std::vector<EntryPath> rows;
    rows.push_back({"profile / Level / Enter", profile_box(&graphtests::Level, type_and_enter),
                    {{"-50", {"send 13 TRGLVL 1,-50"}}, {" -20\t", {"send 13 TRGLVL 1,-20"}}, {"120", {"send 13 TRGLVL 1, 120"}}},
                    {"-50.1", "120.01"}});
    const QStringList levels_refused{"-150.5", "50.01", "0;*RST", "1e999"};
    const std::vector<std::pair<QString, QStringList>> levels_sent{
        {"-35", {"send 5 RF1; L1 -35 DM"}}, {" -20\t", {"send 5 RF1; L1 -20 DM"}}, {"50", {"send 5 RF1; L1 50 DM"}}};
    rows.push_back({"profile / RF Level / Enter", profile_box(&graphtests::Pwr_Setting, type_and_enter), levels_sent,
                    levels_refused});
    rows.push_back({"profile / RF Level / leaving the box", profile_box(&graphtests::Pwr_Setting, type_and_leave),
                    levels_sent, levels_refused});
    // A level on its way to being typed never reaches the output, whatever it is.
    rows.push_back({"profile / RF Level / typing", profile_box(&graphtests::Pwr_Setting, type_keys),
                    {{"-35", {}}, {"5", {}}}, levels_refused, false, false});
    rows.push_back({"profile / Pulse Period / Enter", profile_box(&graphtests::Pulse_Period, type_and_enter),
                    {{"2 ", {"send 5 PER 2 MS"}}, {"1e5", {"send 5 PER 1e5 MS"}}},
                    {"0", "-1", "100001", "0;*RST"}});
    rows.push_back({"profile / Pulse Width / Enter", profile_box(&graphtests::Pulse_Width, type_and_enter),
                    {{"0.5\t", {"send 5 PW 0.5 MS"}}},
                    {"0", "-1", "1e6", "0;*RST"}});
    rows.push_back({"profile / AM Depth / Enter", profile_box(&graphtests::Mod_Depth, type_and_enter),
                    {{"0", {"send 5 ADP1 0 PCT"}}, {"100", {"send 5 ADP1 100 PCT"}}},
                    {"101", "-1"}});
    rows.push_back({"profile / AM Rate / Enter", profile_box(&graphtests::Mod_Rate, type_and_enter),
                    {{"2.5", {"send 5 AMR 2.5 KH"}}},
                    {"0", "10001", "0;*RST"}});
    // The window has never beeped at a span it does not take: the box shows the span again.
    EntryPath span{"profile / Graph Capture Period / Enter", profile_box(&graphtests::right_x_axis, type_and_enter),
                   {{"7000", {"send 13 GRPRD  7"}}, {" 2.5", {"send 13 GRPRD  .0025"}}, {"1e-6", {"send 13 GRPRD  1E-09"}}},
                   {"0", "-1", "7000.01", "1e-7", "1e-40"},
                   false};
    span.shows = {{"7000", "7000.00"}, {" 2.5", "2.50"}, {"1e-6", "0.00"}};
    rows.push_back(span);

    // Left with a text its Enter would refuse, every box beeps and shows again what is in force; a text
    // Enter would take stays for Enter, unsent.
    const struct {
        const char* name;
        QLineEdit* graphtests::*box;
        const char* good;
        QStringList refused;
        bool own_texts_only;
        const char* first = nullptr;  // the load leaves the display delay's box as "0.0", unformatted
    } left[] = {
        {"Level", &graphtests::Level, "-20", {"-50.1", "120.01"}, false},
        {"Pulse Period", &graphtests::Pulse_Period, "2", {"0", "100001"}, false},
        {"Pulse Width", &graphtests::Pulse_Width, "0.5", {"0", "1e6"}, false},
        {"AM Depth", &graphtests::Mod_Depth, "30", {"101", "-1"}, false},
        {"AM Rate", &graphtests::Mod_Rate, "2.5", {"0", "10001"}, false},
        {"Graph Capture Period", &graphtests::right_x_axis, "20", {"0", "7000.01"}, false},
        // These read a text without a number as 0, which they take: only what is out of their range is refused.
        {"sample delay", &graphtests::sample_delay_data, "0.5", {"1.0001", "-0.1", "1e39"}, true},
        {"gate width", &graphtests::gate_width_data, "1", {"1.0001", "-0.1"}, true},
        {"display delay", &graphtests::DDP, "abc", {"2", "-0.1"}, true, "0.25"},
        {"y-axis top", &graphtests::top_y_axis, "10", {"30", "-50", "-60", "1e39"}, true},
        {"y-axis bottom", &graphtests::bottom_y_axis, "-40", {"-50", "20", "25"}, true},
    };
    for (const auto& l : left) {
        EntryPath row{QStringLiteral("profile / %1 / leaving the box").arg(l.name),
                      profile_box(l.box, type_and_leave, l.first), {{l.good, {}}}, l.refused};
        row.own_texts_only = l.own_texts_only;
        rows.push_back(row);
    }
    // Run Continuously sends every box again: only what was taken, whatever the box was given.
    const struct {
        const char* name;
        QLineEdit* graphtests::*box;
        const char* watch;
        const char* in_force;  // what the instruments have from the load
        const char* good;
        const char* sent;
    } runs[] = {
        {"Level", &graphtests::Level, "send 13 TRGLVL", "send 13 TRGLVL 1,-15", "-20", "send 13 TRGLVL 1,-20"},
        {"RF Level", &graphtests::Pwr_Setting, "send 5 RF1; L1", "send 5 RF1; L1 0.0 DM", "-35", "send 5 RF1; L1 -35 DM"},
        {"Pulse Period", &graphtests::Pulse_Period, "send 5 PER", "send 5 PER 1.0 MS", "2", "send 5 PER 2 MS"},
        {"Pulse Width", &graphtests::Pulse_Width, "send 5 PW", "send 5 PW 0.10 MS", "0.5", "send 5 PW 0.5 MS"},
        {"AM Depth", &graphtests::Mod_Depth, "send 5 ADP1", "send 5 ADP1 10.0 PCT", "30", "send 5 ADP1 30 PCT"},
        {"AM Rate", &graphtests::Mod_Rate, "send 5 AMR", "send 5 AMR 10.0 KH", "2.5", "send 5 AMR 2.5 KH"},
    };
    for (const auto& r : runs) {
        EntryPath row{QStringLiteral("profile / %1 / Enter, then Run Continuously").arg(r.name), entered_then_run(r.box),
                      {{r.good, {r.sent, r.sent}}}, {}};
        row.watch = QStringList{r.watch};
        row.refused_sends = QStringList{r.in_force};
        rows.push_back(row);
    }
    return rows;
}
