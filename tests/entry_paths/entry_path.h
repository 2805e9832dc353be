#pragma once
// The ways a typed text reaches an instrument, each a row of one table (test_entry_paths): a window, a
// control and the event that sends. Every row gets the same hostile texts and its own good ones; a new
// way to an instrument is tested only once it has its row here.
#include "support/test_bench.h"

#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A window opened on its own bench for one row, kept open while the row's texts go through it.
struct PathRun {
    TestBench* tb = nullptr;
    // Puts the text in the control and fires the event.
    std::function<void(const QString&)> enter;
    // What the control shows then.
    std::function<QString()> shown;
    // Whatever keeps the window open, dropped last.
    std::shared_ptr<void> window;
};

struct EntryPath {
    QString name;  // "window / control / event"
    std::function<PathRun()> open;
    // Texts the path takes, each with the exact traffic it makes ("send 13 ..." to the meter,
    // "send 5 ..." to the generator).
    std::vector<std::pair<QString, QStringList>> good;
    // Texts of the path's own kind it refuses, beyond those every path refuses.
    QStringList refused;
    // A refused text beeps and the control shows again what the instruments have; a box that follows
    // the keys (typing) does neither until the user leaves it.
    bool beeps = true;
    bool puts_back = true;
    // A path that also sends what it does not take from the box (a set-up, a run) is judged by the
    // traffic that starts with these; a refused text may only send again what the instruments have.
    QStringList watch = {};
    QStringList refused_sends = {};
    // What the control shows after a good text, where that is not the text as typed (the window writes
    // the value in its own format).
    // Nothing: not held here.
    std::vector<std::pair<QString, std::optional<QString>>> shows = {};
    // The box reads its text as its window always has (Val: a text without a number is 0), so only the
    // row's own refused texts go through it, not those every path refuses.
    bool own_texts_only = false;
};

std::vector<EntryPath> readout_paths();
std::vector<EntryPath> profile_paths();
std::vector<EntryPath> sweep_paths();
std::vector<EntryPath> gsm_paths();
std::vector<EntryPath> offset_table_paths();

// A box of the TDMA configuration window typed into and OK (Cancel when refused), then one pass of a
// run; the control shows what the frame in force gives that box.
class frmGSMconfig;
namespace gsm {
struct ConfigTexts;
}
std::function<PathRun()> gsm_configured(QLineEdit* frmGSMconfig::*box, QString gsm::ConfigTexts::*shown);
// The offset table number of sensor A answered in its box; the control is the table number in force.
PathRun offset_table_answer();

// The events that send a box's text.
void type_and_enter(QLineEdit* box, const QString& text);
void type_and_leave(QLineEdit* box, const QString& text);
// The user typing over the box's text one key at a time.
void type_keys(QLineEdit* box, const QString& text);
