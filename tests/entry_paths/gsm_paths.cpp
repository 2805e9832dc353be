/*
 * Builds the GSM rows of the entry-path table. Each row opens frmGSM on a GPIB bench with a TDMA
 * frame, types a text into one box of the modal configuration window, then runs one trace so that
 * the frame's collection period goes out. gsm_configured builds the PathRun, and gsm_paths pairs
 * four boxes with their good and refused texts. A refused text may only send again "send 13 GRPRD
 * 4.6ms", the period of the frame in force.
 */
#include "entry_paths/entry_path.h"
#include "gsm/frm_gsm.h"
#include "gsm/frm_gsm_config.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The GSM window on the bench's TDMA frame, closed before the bench goes.
struct GsmRun {
    // The description is built by a lambda called on the spot, which sets tdma_frame before the
    // bench is made.
    TestBench tb{TestBench::Link::Gpib, [] {
                     BenchDescription d;
                     d.tdma_frame = true;
                     return d;
                 }()};
    QPointer<frmGSM> w{open_loaded<frmGSM>(tb)};
    // The destructor body runs before any member is destroyed, so the window is closed while tb
    // still exists.
    ~GsmRun() { close_window(w); }
};

}  // namespace

// The text typed into the configuration window and OK (Cancel when it is refused), then one pass of a
// run, which sends the frame's collection period.
std::function<PathRun()> gsm_configured(QLineEdit* frmGSMconfig::*box, QString gsm::ConfigTexts::*shown)
{
    return [box, shown] {
        // The PathRun keeps r as its window, which holds the bench and window for the row's life;
        // the lambdas hold only the raw pointer.
        auto r = std::make_shared<GsmRun>();
        GsmRun* run = r.get();
        return PathRun{&r->tb,
                       [run, box](const QString& text) {
                           // The timer is queued before menuconfig_Click, so it fires once the
                           // configuration window's event loop runs. It finds that window through
                           // activeModalWidget and returns if none is up.
                           QTimer::singleShot(0, [box, text] {
                               auto* d = qobject_cast<frmGSMconfig*>(QApplication::activeModalWidget());
                               if (!d)
                                   return;
                               (d->*box)->setText(text);
                               d->cmdOK->click();
                               // A refused text leaves the window open after OK, and Cancel then
                               // closes it with the frame unchanged.
                               if (d->isVisible())
                                   d->cmdCancel->click();
                           });
                           run->w->menuconfig_Click();
                           // The first trace request stops the run, so menuRun_Click returns after
                           // one pass; the hook is then cleared so later yields do not stop
                           // anything.
                           run->tb.clock.on_yield = [run] {
                               if (trace_requests(run->tb) >= 1)
                                   run->w->menuStop_Click();
                           };
                           run->w->menuRun_Click();
                           run->tb.clock.on_yield = nullptr;
                       },
                       [run, shown] { return gsm::config_texts(run->w->frame).*shown; }, r};
    };
}

std::vector<EntryPath> gsm_paths()
{
    // Refused with the configuration window's own box; the run keeps the frame in force.
    const struct {
        const char* name;
        QLineEdit* frmGSMconfig::*box;
        QString gsm::ConfigTexts::*shown;
        std::vector<std::pair<QString, QStringList>> good;
        QStringList refused;
    } boxes[] = {
        {"slot width", &frmGSMconfig::txtWidth, &gsm::ConfigTexts::width,
         {{"577", {"send 13 GRPRD 4.616ms"}}, {"875000", {"send 13 GRPRD 7000ms"}}},
         {"0", "-1", "1e-35", "1e6", "1e30", "875001"}},
        // A count is a whole number: "16.4" slots are not 16.
        {"slots", &frmGSMconfig::txtSlots, &gsm::ConfigTexts::slot_count,
         {{"16", {"send 13 GRPRD 9.2ms"}}, {" 1 ", {"send 13 GRPRD 0.575ms"}}}, {"0", "201", "16.4", "0.5"}},
        {"exclude in", &frmGSMconfig::txtEin, &gsm::ConfigTexts::exclude_in,
         {{"30", {"send 13 GRPRD 4.6ms"}}}, {"-1", "101", "2.5", "95"}},
        {"exclude out", &frmGSMconfig::txtEout, &gsm::ConfigTexts::exclude_out,
         {{"0", {"send 13 GRPRD 4.6ms"}}}, {"-1", "101", "12.5", "85"}},
    };
    std::vector<EntryPath> rows;
    for (const auto& b : boxes) {
        EntryPath row{QStringLiteral("GSM / %1 / Configure... OK, then Run").arg(b.name), gsm_configured(b.box, b.shown),
                      b.good, b.refused};
        // The configuration window refuses a text through its own box rather than with a beep.
        row.beeps = false;
        row.watch = QStringList{"send 13 GRPRD"};
        // This is the period of the frame from the load, which a run sends again after a refused
        // text.
        row.refused_sends = QStringList{"send 13 GRPRD 4.6ms"};
        rows.push_back(row);
    }
    // rows[1] is the slots box, which writes " 1 " back as "1".
    rows[1].shows = {{" 1 ", "1"}};
    return rows;
}
