// Grabs the GSM slot window offscreen during a run, resized, and its configuration window, for a person
// to look at; checks that the bars and labels are where the layout puts them.
#include "app/modes.h"
#include "frame/sorvdemo.h"
#include "gsm/frm_gsm.h"
#include "gsm/frm_gsm_config.h"
#include "gsm/gsm_layout.h"
#include "link/globals.h"
#include "platform/canvas.h"
#include "sim/sim_meter.h"
#include "support/test_bench.h"
#include "support/window_fixture.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>

namespace {

BenchDescription with_frame()
{
    BenchDescription d;
    d.tdma_frame = true;
    return d;
}

// Share of a column of the graph in the bars' colour.
double bar_share(const QImage& image, int x)
{
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == QColor(0, 128, 128))
            ++hits;
    return double(hits) / image.height();
}

// The slot labels span the graph: in one row the first starts at its left edge, the last ends at its right
// edge; in two they reach beyond. A figure shown is whole inside its label in a readable size, so
// neighbouring figures never run together; shown tells whether the labels are wide enough for any.
void check_labels(const frmGSM* w, bool shown)
{
    const QRect graph = w->Slot_graph->geometry();
    const auto& labels = w->lblslotavg;
    const bool two_rows = labels.size() > 1 && labels[1]->y() > labels[0]->y();
    QVERIFY(two_rows ? labels.front()->x() < graph.left() : qAbs(labels.front()->x() - graph.left()) <= 1);
    QVERIFY(two_rows ? labels.back()->geometry().right() > graph.right()
                     : qAbs(labels.back()->geometry().right() - graph.right()) <= 1);
    QVERIFY(qAbs(w->lblslotavg.front()->y() - (graph.bottom() + 1)) <= 1);
    for (const QLabel* label : w->lblslotavg) {
        QCOMPARE(label->isVisible(), shown);
        if (!shown)
            continue;
        QVERIFY(label->font().pointSizeF() >= gsm::kSmallestLabelPoints);
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(gsm::kWidestLabelText) < label->width());
    }
}

// The window as drawn, saved for a person to look at, and its labels checked.
void grab_and_check_labels(frmGSM* w, const QString& file, bool shown)
{
    QTest::qWait(30);
    QVERIFY(w->grab().toImage().save(output_path(file)));
    check_labels(w, shown);
}

// Configure..., the slot count typed and OK; the window grabbed first when a file is named.
void configure_slots(frmGSM* w, const QString& count, const QString& shot = {})
{
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<frmGSMconfig*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QTest::qWait(30);
        if (!shot.isEmpty())
            QVERIFY(d->grab().toImage().save(output_path(shot)));
        d->txtSlots->setText(count);
        d->cmdOK->click();
    });
    w->menuconfig_Click();
}

}  // namespace

class ScreensGsmTest : public QObject {
    Q_OBJECT
private slots:
    void window_during_a_run();
    void resized_window_and_configuration();
};

void ScreensGsmTest::window_during_a_run()
{
    TestBench tb(TestBench::Link::Gpib, with_frame());
    g().instruments_ok = true;
    sorvdemo main(all_modes());
    main.resize(900, 640);
    main.show();
    main.enter_mode(Mode::Gsm);
    QPointer<frmGSM> w = qobject_cast<frmGSM*>(main.open_mode_window());
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Opened at the designed size.
    QCOMPARE(w->centralWidget()->size(), QSize(qRound(gsm::kClientWidth * w->logicalDpiX() / 1440),
                                               qRound(gsm::kClientHeight * w->logicalDpiY() / 1440)));
    QImage shot, graph;
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) == 3 && shot.isNull()) {
            w->Slot_graph_MouseMove(3.5);
            QTest::qWait(30);
            shot = main.grab().toImage();
            graph = w->Slot_graph->grab().toImage();
        }
        if (trace_requests(tb) >= 4)
            w->menuStop_Click();
    };
    w->menuRun_Click();
    tb.clock.on_yield = nullptr;
    QVERIFY(shot.save(output_path("screen_gsm_run.png")));
    // Slot 1 (-5 dBm) fills 45 of 70 dB of the graph, slot 4 (-20 dBm) 30; idle slots show no bar.
    QVERIFY(qAbs(bar_share(graph, graph.width() / 16) - 45.0 / 70) < 0.03);
    QVERIFY(qAbs(bar_share(graph, graph.width() * 7 / 16) - 30.0 / 70) < 0.03);
    QCOMPARE(bar_share(graph, graph.width() * 3 / 16), 0.0);
    check_labels(w, true);
    w->menuExit_Click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ScreensGsmTest::resized_window_and_configuration()
{
    TestBench tb(TestBench::Link::Gpib, with_frame());
    QPointer<frmGSM> w = new frmGSM;
    w->show();
    QVERIFY(w->load());
    tb.clock.on_yield = [&] {
        if (trace_requests(tb) >= 1)
            w->menuStop_Click();
    };
    w->menuRun_Click();
    // Below the minimum: held there, still laid out.
    w->resize(150, 100);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(30);
    QVERIFY(w->centralWidget()->width() >= 524 && w->centralWidget()->height() >= 257);
    QVERIFY(w->grab().toImage().save(output_path("screen_gsm_small.png")));
    check_labels(w, true);
    w->resize(1100, 700);
    grab_and_check_labels(w, "screen_gsm_large.png", true);
    QCOMPARE(w->Slot_graph->canvas().user_scale(), QRectF(QPointF(0, 20), QPointF(8, -50)));

    // The configuration window, then three slots.
    configure_slots(w, "3", "screen_gsm_config.png");
    tb.clear_log();
    w->menuRun_Click();
    QCOMPARE(int(w->lblslotavg.size()), 3);
    grab_and_check_labels(w, "screen_gsm_three_slots.png", true);

    // Sixteen slots: at the designed size in two rows, wider in one; a hundred only on the hover label.
    configure_slots(w, "16");
    w->resize(qRound(gsm::kClientWidth * w->logicalDpiX() / 1440), w->height());
    w->menuRun_Click();
    grab_and_check_labels(w, "screen_gsm_sixteen_slots.png", true);
    QVERIFY(w->lblslotavg[1]->y() > w->lblslotavg[0]->y());
    w->resize(1280, 700);
    grab_and_check_labels(w, "screen_gsm_sixteen_slots_wide.png", true);
    QCOMPARE(w->lblslotavg[1]->y(), w->lblslotavg[0]->y());
    configure_slots(w, "100");
    w->menuRun_Click();
    grab_and_check_labels(w, "screen_gsm_hundred_slots.png", false);
    tb.clock.on_yield = nullptr;
    w->menuExit_Click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
}

QTEST_MAIN(ScreensGsmTest)
#include "test_screens_gsm.moc"
