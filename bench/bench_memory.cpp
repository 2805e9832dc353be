// Memory of a long continuous run on the simulated bench as the program builds it (GPIB, the meter at 13,
// the generator at 5, the TDMA frame, the bench's own timings, the wire log as the program leaves it):
// the process's resident size every interval of bench time, with the wire log's length.
//
//   bench_memory [profile|readout] [--minutes M] [--every S] [--real]
//
// The bench's time is virtual unless --real is given: then the run takes M minutes of wall time, as the
// program's would. Defaults: profile, 10 minutes, a line every 60 s.
#include "bench_report.h"
#include "gpib_bench_world.h"
#include "link/globals.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "profile/graphtests.h"
#include "readout/readout_spd.h"
#include "sim/sim_bench.h"
#include "sim/sim_gpib_bus.h"
#include "sim/wire_log.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The real clock with a hook on every yield, so the benchmark can look at the run and press Stop.
class HookedRealClock : public RealClock {
public:
    void yield(bool exclude_user_input = false) override
    {
        RealClock::yield(exclude_user_input);
        if (on_yield)
            on_yield();
    }
    std::function<void()> on_yield;
};

double rss_mb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

template <typename BenchClock>
int run(BenchClock& clock, bool profile, double minutes, double every_s)
{
    RecordingPrompts prompts;
    MemorySettingsStore settings;
    FakeSerialPort serial;
    BenchDescription description;
    description.tdma_frame = true;  // as the program's main() has it
    SimBench bench(clock, description);
    install_platform(Platform::of(clock, prompts, settings, bench.bus(), serial));
    choose_bench_instruments(description);

    std::printf("%s continuous run, %.0f minutes of %s time; wire log %s\n", profile ? "profile" : "readout", minutes,
                std::is_same_v<BenchClock, VirtualClock> ? "bench" : "wall", bench.log().recording() ? "recording" : "off");
    const qint64 start_us = clock.now_us();
    const qint64 end_us = start_us + qint64(minutes * 60e6);
    qint64 next_us = start_us;
    const double rss0 = rss_mb();
    std::function<void()> stop;
    clock.on_yield = [&] {
        const qint64 now = clock.now_us();
        if (now < next_us)
            return;
        next_us += qint64(every_s * 1e6);
        std::printf("t %6.0f s  RSS %8.1f MB  (%+7.1f)  wire log %zu entries\n", double(now - start_us) / 1e6, rss_mb(),
                    rss_mb() - rss0, bench.log().entries().size());
        std::fflush(stdout);
        if (now >= end_us && stop) {
            stop();
            stop = nullptr;
        }
    };
    if (profile) {
        QPointer<graphtests> w = new graphtests;
        w->resize(900, 660);
        w->show();
        w->load();
        stop = [w] { if (w) w->menuStop_Click(); };
        w->menuRunCont_Click();
        clock.on_yield = nullptr;
        report_boxes(prompts, "the run");
        if (w)
            w->menuExit_Click();
    } else {
        QPointer<readout_spd> w = new readout_spd;
        w->show();
        if (!w->load()) {
            std::printf("set-up failed\n");
            return 1;
        }
        stop = [w] { if (w) w->menuStop_Click(); };
        w->menuRun_Click();
        clock.on_yield = nullptr;
        report_boxes(prompts, "the run");
        if (w)
            w->request_close();
    }
    QCoreApplication::processEvents();
    install_platform(Platform{});
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool profile = true;
    bool real = false;
    double minutes = 10;
    double every_s = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "readout") == 0)
            profile = false;
        else if (std::strcmp(argv[i], "--real") == 0)
            real = true;
        else if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
            minutes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            every_s = std::atof(argv[++i]);
    }
    print_build();
    if (real) {
        HookedRealClock clock;
        return run(clock, profile, minutes, every_s);
    }
    VirtualClock clock;
    return run(clock, profile, minutes, every_s);
}
