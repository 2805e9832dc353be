/*
 * Holds the three events every entry-path row uses, along with the readout rows. type_and_enter
 * and type_and_leave set the whole text and then send Return or a focus-out, while type_keys types
 * one key at a time. readout_box enters readout mode through a ModeSession and clears the log, so
 * only the traffic a row's texts make is judged. Trigger Delay and Trigger Width get a row for
 * each event; Level sends only on Enter.
 */
#include "app/modes.h"
#include "entry_paths/entry_path.h"
#include "readout/readout_spd.h"
#include "support/mode_session.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

void type_and_enter(QLineEdit* box, const QString& text)
{
    // setText emits textChanged but not textEdited, so only the key press afterwards acts as the
    // user's entry.
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

void type_and_leave(QLineEdit* box, const QString& text)
{
    box->setText(text);
    // The focus-out is sent straight to the box, so focus need not actually move for the window to
    // see the box being left.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

void type_keys(QLineEdit* box, const QString& text)
{
    // Clearing first makes the keys replace the text rather than add to it. Each key is its own
    // event, so the box sees every partial text, such as "-" on the way to "-35".
    box->clear();
    QTest::keyClicks(box, text);
}

namespace {

using Event = void (*)(QLineEdit*, const QString&);

// The readout window entered from the main window, one of its boxes and an event.
std::function<PathRun()> readout_box(QLineEdit* readout_spd::*box, Event event)
{
    return [box, event] {
        auto s = std::make_shared<ModeSession<readout_spd>>(Mode::Readout);
        QLineEdit* edit = s->enter()->*box;
        // Drops the traffic from entering the mode, so a row is judged only on what its texts
        // send.
        s->tb.clear_log();
        return PathRun{&s->tb, [edit, event](const QString& t) { event(edit, t); }, [edit] { return edit->text(); }, s};
    };
}

}  // namespace

std::vector<EntryPath> readout_paths()
{
    std::vector<EntryPath> rows;
    // Each event gives its own Trigger Delay row and its own Trigger Width row.
    for (const auto& [event_name, event] : {std::pair<const char*, Event>{"Enter", type_and_enter},
                                            std::pair<const char*, Event>{"leaving the box", type_and_leave}}) {
        rows.push_back({QStringLiteral("readout / Trigger Delay / ") + event_name,
                        readout_box(&readout_spd::Trigger_Delay_Box, event),
                        {{"0", {"send 13 TRGDLY 1, 0"}}, {" 2.5 ", {"send 13 TRGDLY 1, 2.5"}}, {"0.5\t", {"send 13 TRGDLY 1, 0.5"}}},
                        {"-1", "1000001"}});
        rows.push_back({QStringLiteral("readout / Trigger Width / ") + event_name,
                        readout_box(&readout_spd::Trigger_Width_Box, event),
                        {{"20", {"send 13 TRGGW 1, 20"}}, {"1e-3", {"send 13 TRGGW 1, 1e-3"}}},
                        {"0", "-1", "1000001"}});
    }
    rows.push_back({"readout / Level / Enter", readout_box(&readout_spd::Level, type_and_enter),
                    {{"-50", {"send 13 TRGLVL 1,-50"}}, {" 25", {"send 13 TRGLVL 1, 25"}}},
                    {"-50.5", "120.5"}});
    // The level goes out on Enter only; left with a text Enter refuses, it shows the level in force again.
    rows.push_back({"readout / Level / leaving the box", readout_box(&readout_spd::Level, type_and_leave),
                    {{"-20", {}}, {" 25", {}}}, {"-50.5", "120.5"}});
    return rows;
}
