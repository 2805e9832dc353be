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
    TestBench tb{TestBench::Link::Gpib, [] {
                     BenchDescription d;
                     d.tdma_frame = true;
                     return d;
                 }()};
    QPointer<frmGSM> w{open_loaded<frmGSM>(tb)};
    ~GsmRun() { close_window(w); }
};

// The slot width typed into the configuration window and OK (Cancel when it is refused), then one
// pass of a run, which sends the frame's collection period.
PathRun configured_then_run()
{
    auto r = std::make_shared<GsmRun>();
    GsmRun* run = r.get();
    return PathRun{&r->tb,
                   [run](const QString& width) {
                       QTimer::singleShot(0, [width] {
                           auto* d = qobject_cast<frmGSMconfig*>(QApplication::activeModalWidget());
                           if (!d)
                               return;
                           d->txtWidth->setText(width);
                           d->cmdOK->click();
                           if (d->isVisible())
                               d->cmdCancel->click();
                       });
                       run->w->menuconfig_Click();
                       run->tb.clock.on_yield = [run] {
                           if (trace_requests(run->tb) >= 1)
                               run->w->menuStop_Click();
                       };
                       run->w->menuRun_Click();
                       run->tb.clock.on_yield = nullptr;
                   },
                   [run] { return QString::number(run->w->frame.gsm_slot_width); }, r};
}

}  // namespace

std::vector<EntryPath> gsm_paths()
{
    // Refused with the configuration window's own box; the run keeps the frame in force.
    EntryPath row{"GSM / slot width / Configure... OK, then Run", configured_then_run,
                  {{"577", {"send 13 GRPRD 4.616ms"}}, {"875000", {"send 13 GRPRD 7000ms"}}},
                  {"0", "-1", "1e-35", "1e6", "1e30", "875001"}};
    row.beeps = false;
    row.watch = QStringList{"send 13 GRPRD"};
    row.refused_sends = QStringList{"send 13 GRPRD 4.6ms"};
    return {row};
}
