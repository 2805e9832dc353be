// The profile window's amplitude statistics, its statistics graph, the profile data file and the
// printed profile page, on the simulated bench.
#include "link/globals.h"
#include "platform/canvas.h"
#include "profile/graphtests.h"
#include "profile/profile_stats.h"
#include "sim/meter_profile.h"
#include "sim/sim_meter.h"
#include "support/profile_window.h"
#include "support/screen_shots.h"
#include "support/test_bench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using profile_stats::ProfileStats;

namespace {

// Opens the profile window on the bench with both simulated noise figures at zero, so every trace
// point lands exactly on the generator level less the path loss and the statistics below come out
// as repeatable figures. The log and prompt records are cleared after load, so later checks see
// only what each test causes.
graphtests* open_window(TestBench& tb)
{
    tb.meter().numbers[sim_profile::kNoiseDb] = 0;
    tb.meter().numbers[sim_profile::kFloorNoiseDb] = 0;
    auto* w = new graphtests;
    w->resize(900, 700);
    w->show();
    w->load();
    tb.clear_log();
    tb.prompts.clear();
    return w;
}

// A CW level from the generator (the bench's path loses 1 dB), collected with the statistics tab shown.
void collect_cw(graphtests* w, const QString& generator_dbm)
{
    w->SSTab1->setCurrentIndex(5);
    w->Pwr_Setting->setText(generator_dbm);
    // Key code 13 is Enter, which applies the typed generator level before the run.
    w->Pwr_Setting_KeyPress(13);
    w->do_pdf_check->setChecked(true);
    w->stats_continuous_update_check->setChecked(true);
    // One run here makes three passes of 200 points each, which is why the tests see 600 samples
    // after one call.
    w->menuRunOnce_Click();
}

// Gives an empty array when the file cannot be opened, so a missing output file fails the
// comparisons that follow instead of stopping the test.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// QTest runs each private slot as a test case, in declaration order; data_file_lines_data supplies
// the rows that data_file_lines runs once each.
class ProfileStatsTest : public QObject {
    Q_OBJECT
private slots:
    void summary_of_traces();
    void bucket_size_answers();
    void run_collects_and_draws();
    void garbled_block_is_dropped();
    void scale_boxes_buttons_and_zoom();
    void data_file_lines_data();
    void data_file_lines();
    void failed_save_says_so();
    void printed_page();
};

void ProfileStatsTest::summary_of_traces()
{
    // ProfileStats on its own, fed through add_trace with the points, their count, the trace
    // maximum and a clock reading in microseconds; before any trace only the sample count reads as
    // a number.
    ProfileStats s;
    QCOMPARE(s.samples_text(), QString("0"));
    QCOMPARE(s.peak_text(), QString("N/A"));
    QCOMPARE(s.time_text(5), QString("N/A"));

    // Points are in 1/1024 dB units, so -10 * 1024 is -10 dBm.
    std::array<float, 200> at10{}, at20{};
    at10.fill(-10 * 1024.0f);
    at20.fill(-20 * 1024.0f);
    s.add_trace(at10.data(), 200, -10 * 1024.0f, 1'000'000);
    QCOMPARE(s.sample_count(), 200);
    // The bucket index counts tenths of a dB down from 20 dBm, as the cursor readouts in the
    // window tests also show, so -10 dBm falls in bucket 300.
    QCOMPARE(s.histogram.count(300), 200);
    QCOMPARE((QStringList{s.samples_text(), s.peak_text(), s.mean_text(), s.peak_to_mean_text()}),
             (QStringList{"200", "-10.000", "-10.000", "0.000"}));
    // The peak is the highest trace maximum, the mean weights every trace by its 200 points.
    at20[7] = -3 * 1024.0f;
    s.add_trace(at20.data(), 200, -3 * 1024.0f, 61'000'000);
    QCOMPARE(s.peak_text(), QString("-3.000"));
    // Worked: (200 × −10 + 199 × −20 + 1 × −3) / 400 = −5983 / 400 = −14.9575, shown to three
    // places; the mean is taken over the dB values.
    QCOMPARE(s.mean_text(), QString("-14.958"));
    // The clock starts at the first trace, at 1 s; 91 s less 1 s is 90 s, shown as 1.50, so the
    // time text is in minutes.
    QCOMPARE(s.time_text(91'000'000), QString("1.50"));
    // 5000 more traces bring the count to 200 + 200 + 5000 × 200 = 1,000,400, which also checks
    // the thousands separators.
    for (int k = 0; k < 5000; ++k)
        s.add_trace(at10.data(), 200, 0, 100'000'000);
    QCOMPARE(s.samples_text(), QString("1,000,400"));

    // A restart stops the clock; it starts again with the next trace, not before.
    s.restart();
    // After restart nothing is reported, even for a clock reading long after the last trace.
    QCOMPARE((QStringList{s.samples_text(), s.peak_text(), s.mean_text(), s.time_text(200'000'000)}),
             (QStringList{"0", "N/A", "N/A", "N/A"}));
    s.add_trace(at10.data(), 200, -10 * 1024.0f, 200'000'000);
    // The first trace after the restart sets the new start, so the same clock reading gives zero
    // elapsed time.
    QCOMPARE(s.time_text(200'000'000), QString("0.00"));
}

void ProfileStatsTest::bucket_size_answers()
{
    using A = profile_stats::BucketAnswer;
    // Empty leaves everything alone; sizes outside 0.01 to 1 dB and text that is not a plain
    // number are refused; surrounding spaces are accepted.
    const QList<QPair<QString, A::Kind>> answers = {
        {"", A::Empty},          {"0.005", A::Refused}, {"2", A::Refused},   {"abc", A::Refused},
        {"0.05x", A::Refused},   {"0.01", A::Accepted}, {"1", A::Accepted},  {" 0.25 ", A::Accepted},
    };
    for (const auto& [text, kind] : answers)
        QCOMPARE(profile_stats::read_bucket_answer(text).kind, kind);
    // The caption keeps at least one decimal and shows two when the size needs them.
    QCOMPARE(profile_stats::bucket_caption(0.05f), QString("Buckets 0.05dB"));
    QCOMPARE(profile_stats::bucket_caption(1.0f), QString("Buckets 1.0dB"));
    QCOMPARE(profile_stats::bucket_caption(0.25f), QString("Buckets 0.25dB"));

    // In the window: refusals ask again; a valid size clears everything and renames the button.
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    collect_cw(w, "-9");
    QCOMPARE(w->statistics.sample_count(), 600);
    tb.prompts.clear();
    // Each of the three refusals shows the range box and asks again, so the fourth input, 0.5, is
    // the one taken.
    tb.prompts.inputs = {"0.005", "abc", "2", "0.5"};
    w->Bucket_size_button_Click();
    QCOMPARE(tb.prompts.boxes(), QStringList(3, "Bucket size must be between 0.01 and 1dB"));
    QCOMPARE(tb.prompts.calls[0].title, QString("Change bucket size"));
    QCOMPARE(w->Bucket_size_button->text(), QString("Buckets 0.5dB"));
    QCOMPARE(w->statistics.sample_count(), 0);
    QCOMPARE(w->statistics.histogram.bucket_size(), 0.5f);
    QCOMPARE((QStringList{w->PDF_Samples_Label->text(), w->Stats_Peak_Label->text(), w->Stats_Avg_Label->text(),
                          w->Stats_PkAvg_Label->text(), w->Stats_Time_label->text()}),
             (QStringList{"0", "N/A", "N/A", "N/A", "N/A"}));
    // With 0.5 dB buckets the default span of 20 to −50 dBm is 70 / 0.5 = 140 buckets, the new top
    // of the cursor scroll.
    QCOMPARE(w->Stats_Cursor_Scroll->maximum(), 140);
    // An empty answer changes nothing.
    collect_cw(w, "-9");
    tb.prompts.inputs = {""};
    w->Bucket_size_button_Click();
    QCOMPARE(w->statistics.sample_count(), 600);
    QCOMPARE(w->Bucket_size_button->text(), QString("Buckets 0.5dB"));
    close_window(w);
}

void ProfileStatsTest::run_collects_and_draws()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // Not collected while the box is clear.
    w->menuRunOnce_Click();
    QCOMPARE(w->statistics.sample_count(), 0);
    QCOMPARE(w->Stats_Time_label->text(), QString("N/A"));

    collect_cw(w, "-9");
    // −9 dBm at the generator arrives as −10 dBm after the 1 dB path loss, stored as −10 × 1024.
    QCOMPARE(w->graph_trace[0], -10 * 1024.0f);
    QCOMPARE(w->statistics.sample_count(), 600);
    QCOMPARE((QStringList{w->PDF_Samples_Label->text(), w->Stats_Peak_Label->text(), w->Stats_Avg_Label->text(),
                          w->Stats_PkAvg_Label->text()}),
             (QStringList{"600", "-10.000", "-10.000", "0.000"}));
    // The third pass drew the two before it: a bar out to x = 1 over bucket 300.
    bool bar = false;
    // Scans the drawing operations the canvas recorded; every sample sits in one bucket, so its
    // bar reaches the full share.
    for (const auto& op : w->pdf_canvas().ops())
        bar = bar || (op.kind == Canvas::Op::Line && op.x1 == 1 && op.y1 == 300 && op.y2 == 301);
    QVERIFY(bar);
    // All samples fall inside the shown window, so the on-screen share is full.
    QCOMPARE(w->percentage_on_screen->text(), QString("100.00%"));

    // The cursor: readouts of each kind, Jump to Peak, and a cursor held inside the window.
    w->Stats_Cursor_Scroll->setValue(250);
    // Scroll values read as 20 − value / 10 dBm: 250 is −5 dBm, where nothing was collected, so
    // the share is zero.
    QCOMPARE(w->Stats_Y_readout->text(), QString("-5.000 dBm"));
    QCOMPARE(w->stats_X_readout->text(), QString("0.00%"));
    // Jump to Peak moves the cursor to the fullest bucket, 300, which is −10 dBm.
    w->pdf_peak_button_Click();
    QCOMPARE(w->Stats_Cursor_Scroll->value(), 300);
    QCOMPARE((QStringList{w->stats_X_readout->text(), w->above_or_below->text(), w->Stats_Y_readout->text()}),
             (QStringList{"100.00%", "are at", "-10.000 dBm"}));
    // Display kinds 1 and 2 give the share below and above the cursor; at the −10 dBm bucket
    // nothing is above and everything counts as below.
    w->Stats_Graph_Display[2]->click();
    QCOMPARE(w->above_or_below->text(), QString("are above"));
    QCOMPARE(w->stats_X_readout->text(), QString("0.00%"));
    w->Stats_Graph_Display[1]->click();
    QCOMPARE(w->stats_X_readout->text(), QString("100.00%"));
    QCOMPARE(w->above_or_below->text(), QString("are below"));

    // Restart: everything back, the graph empty.
    w->Reset_PDF_Button->click();
    QCOMPARE((QStringList{w->PDF_Samples_Label->text(), w->Stats_Peak_Label->text(), w->Stats_Time_label->text(),
                          w->stats_X_readout->text()}),
             (QStringList{"0", "N/A", "N/A", "N/A"}));
    // Restart also clears the canvas.
    QVERIFY(w->pdf_canvas().ops().empty());
    QCOMPARE(w->percentage_on_screen->text(), QString("100.00%"));  // left as it was
    close_window(w);
}

void ProfileStatsTest::garbled_block_is_dropped()
{
    // Noise in place of the third block's content decodes to powers near -2,097,152 dBm. The run drops
    // it as it drops a block of the wrong size: no box, and the statistics, tracker and file keep what
    // the two good blocks gave.
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // Tracking is on, so the min/max label shows whether the dropped block reached the tracker.
    w->Track_min_max_check->setChecked(true);
    int yields = 0;
    // Counts the run's yields; the total of four checked below shows the bad block neither ended
    // the run early nor added a pass.
    tb.clock.on_yield = [&] {
        if (++yields == 3)  // after the set-up and two passes
            tb.meter().garble_next = true;
    };
    collect_cw(w, "-9");
    tb.clock.on_yield = nullptr;
    QCOMPARE(trace_requests(tb), 3);
    QCOMPARE(yields, 4);
    QVERIFY(tb.prompts.calls.empty());
    // The single run has ended without any prompt despite the bad block.
    QVERIFY(!w->run_once && w->run_stopped);
    // Two good blocks of 200 points.
    QCOMPARE(w->statistics.sample_count(), 400);
    QCOMPARE((QStringList{w->PDF_Samples_Label->text(), w->Stats_Peak_Label->text(), w->Stats_Avg_Label->text(),
                          w->Stats_PkAvg_Label->text(), w->min_max_label->text()}),
             (QStringList{"400", "-10.000", "-10.000", "0.000", "Min: -10.000dBm       Max: -10.000dBm"}));

    QTemporaryDir dir;
    tb.prompts.file_names = {dir.filePath("trace")};
    tb.prompts.inputs = {""};
    w->menuSaveProfileGraph->trigger();
    // The save appends .TXT to the chosen name and ends every line with CR LF.
    const QStringList lines = QString::fromUtf8(read_all(dir.filePath("trace.TXT"))).split("\r\n");
    // indexOf gives −1 when the heading is missing, making first 0, so the check that follows
    // fails.
    const qsizetype first = lines.indexOf("Point\tdBm") + 1;
    QVERIFY(first > 0);
    QCOMPARE(lines.size(), first + 201);  // 200 points and the empty text after the last CR LF
    for (int k = 0; k < 200; ++k)
        QCOMPARE(lines[first + k], QString("%1\t-10.00").arg(k));
    close_window(w);
}

void ProfileStatsTest::scale_boxes_buttons_and_zoom()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    collect_cw(w, "-9");
    // Snapshot of the graph window: top and bottom in dBm, start and stop in percent.
    const auto window = [&] {
        const auto& s = w->stats_graph.window();
        return QList<double>{s.top, s.bottom, s.start, s.stop};
    };
    // Typed boxes apply only as a whole valid window.
    w->Top_PDF_Scale->setText("25");
    w->Bot_PDF_Scale->setText("abc");
    // Neither typed value has taken effect: the window is still the default 20 to −50 dBm over 0
    // to 100%.
    QCOMPARE(window(), (QList<double>{20, -50, 0, 100}));
    w->Bot_PDF_Scale->setText("-20");
    w->Top_PDF_Scale->setText("0");
    // Once both boxes hold a valid window it applies, and the cursor scroll spans 200 (0 dBm) to
    // 400 (−20 dBm).
    QCOMPARE(window(), (QList<double>{0, -20, 0, 100}));
    QCOMPARE(w->Stats_Cursor_Scroll->minimum(), 200);
    QCOMPARE(w->Stats_Cursor_Scroll->maximum(), 400);
    // The canvas's user scale ends one row past the last bucket, 401.
    QCOMPARE(w->pdf_canvas().user_scale().bottom(), 401.0);

    // Shifts, the "dBm" zoom-out and Reset Scale.
    w->Shift_up_button->click();
    // Each shift moves the window by a tenth of its 20 dB span, 2 dB.
    QCOMPARE(window(), (QList<double>{-2, -22, 0, 100}));
    w->Shift_down_button->click();
    QCOMPARE(window(), (QList<double>{0, -20, 0, 100}));
    w->Label13_DblClick();
    // Double-clicking the dBm label widens the window by half its span on each side: 0 to −20
    // becomes 10 to −30.
    QCOMPARE(window(), (QList<double>{10, -30, 0, 100}));

    // The share window per graph kind, and its steps.
    w->X_PDF_Stop->setText("50");
    w->Stats_Graph_Display[1]->click();
    // Graph kind 1 shows its own stop, 100, not the 50 typed while kind 0 was shown.
    QCOMPARE(w->X_PDF_Stop->text(), QString("100"));
    w->Decrease_PDF_X_Scale->click();
    // The stop steps by 10%; the second increase, past 100%, is refused with one beep.
    QCOMPARE(window(), (QList<double>{10, -30, 0, 90}));
    w->Increase_PDF_X_Scale->click();
    w->Increase_PDF_X_Scale->click();
    QCOMPARE(tb.prompts.beeps(), 1);
    w->Stats_Graph_Display[0]->click();
    // Back on kind 0, its stop of 50 applies again.
    QCOMPARE(window(), (QList<double>{10, -30, 0, 50}));

    // A zoom box drawn with the mouse and taken with the space bar.
    w->PDF_Graph_MouseDown(0.1, 250, Qt::LeftButton);
    w->PDF_Graph_MouseMove(0.4, 330);
    QVERIFY(w->zoom_pending);
    QVERIFY(w->stats_overlay->zoom_visible());
    // Key code 32, the space bar, takes the pending zoom box and hides it.
    w->Form_KeyPress(32);
    QCOMPARE(window(), (QList<double>{-5, -13, 10, 40}));
    QVERIFY(!w->stats_overlay->zoom_visible());
    w->PDF_Graph_MouseUp();
    // A click without a drag is smaller than a pixel: nothing.
    w->PDF_Graph_MouseDown(0.2, 300, Qt::LeftButton);
    w->Form_KeyPress(32);
    w->PDF_Graph_MouseUp();
    // The press with no drag leaves the window as it was.
    QCOMPARE(window(), (QList<double>{-5, -13, 10, 40}));

    // Dragging the cursor line.
    w->Stats_Cursor_Scroll->setValue(200);
    // 200 lies above the window's −5 dBm top, which is scroll 250, so the value is held there.
    QCOMPARE(w->Stats_Cursor_Scroll->value(), 250);  // held inside the window
    w->PDF_Graph_MouseMove(0.2, 250.6);
    // Hovering within a fraction of a row of the cursor line shows the vertical resize cursor, and
    // a press there starts a drag.
    QCOMPARE(w->PDF_Graph->cursor().shape(), Qt::SizeVerCursor);
    w->PDF_Graph_MouseDown(0.2, 250.6, Qt::LeftButton);
    w->PDF_Graph_MouseMove(0.2, 290.8);
    w->PDF_Graph_MouseUp();
    // The drag to 290.8 lands on scroll 290, read as 20 − 29 = −9 dBm.
    QCOMPARE(w->Stats_Cursor_Scroll->value(), 290);
    QCOMPARE(w->Stats_Y_readout->text(), QString("-9.000 dBm"));

    w->Reset_PDF_Graph_Scale->click();
    QCOMPARE(window(), (QList<double>{20, -50, 0, 100}));
    close_window(w);
}

void ProfileStatsTest::data_file_lines_data()
{
    // Each row pairs a model with the identity block the data file should carry; the two-input
    // model adds the sensor B lines.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("identity");
    QTest::newRow("one input") << "RQ5811K"
                               << "Power Meter Model: \tRQ5811K\r\nSerial Number: \t101507\r\nSoftware version: \t1.12\r\n"
                                  "Sensor A Type: \tRQ5531\r\nSensor A Ser.  \t8841\r\n";
    QTest::newRow("two inputs") << "RQ5822K"
                                << "Power Meter Model: \tRQ5822K\r\nSerial Number: \t101507\r\nSoftware version: \t1.12\r\n"
                                   "Sensor A Type: \tRQ5531\r\nSensor A Ser.  \t8841\r\nSensor B Type: \tRQ5531\r\n"
                                   "Sensor B Ser.  \t8842\r\n";
}

void ProfileStatsTest::data_file_lines()
{
    QFETCH(QString, model);
    QFETCH(QString, identity);
    BenchDescription d;
    d.model = model;
    TestBench tb(TestBench::Link::Gpib, d);
    QPointer<graphtests> w = open_window(tb);
    // −9.05 dBm at the generator gives −10.05 dBm points after the 1 dB path loss.
    w->Pwr_Setting->setText("-9.05");
    w->Pwr_Setting_KeyPress(13);
    w->menuRunOnce_Click();
    // Point 1 and the cursor texts are set by hand, so the file shows it takes them from the
    // window as it stands.
    w->graph_trace[1] = 3.125f * 1024;
    w->cur1_data->setText("-10.050dBm");
    w->cur2_data->setText("3.125dBm");
    w->Pwr_diff_data->setText("13.175");
    w->Time_diff_Data->setText("0.05");
    w->time_label->setText("ms");
    QVERIFY(w->menuSaveProfileGraph->isEnabled() && w->menuPrintGraph->isEnabled());

    QTemporaryDir dir;
    tb.prompts.file_names = {dir.filePath("trace")};
    tb.prompts.inputs = {"Burst at -10 dBm"};
    const QString caption = w->windowTitle();
    QString caption_meanwhile;
    // Records the title while the comment prompt is open, to check the saving caption is shown
    // then and put back afterwards.
    tb.prompts.on_call = [&](const RecordingPrompts::Call& c) {
        if (c.kind == "input")
            caption_meanwhile = w->windowTitle();
    };
    w->menuSaveProfileGraph->trigger();
    QCOMPARE(caption_meanwhile, QString("Please Wait....Saving Profile Graph Data"));
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(tb.prompts.calls[0].title, QString("Save Profile Data"));
    // The file dialog comes first, then the comment prompt.
    QCOMPARE(tb.prompts.calls[1].text, QString("Enter comment for this graph.\r\nPress cancel for no comment"));

    QString expected = "**********************\r\n* Profile Graph Data\r\n* Burst at -10 dBm\r\n"
                       "**********************\r\nDate: 15 January 2026\r\nTime: 10:00\r\n\r\n" +
                       identity +
                       "Period (ms): \t10.00\r\n\r\nCursor  1: \t-10.050dBm\r\nCursor  2: \t3.125dBm\r\n"
                       "Delta Pwr: \t13.175dB\r\nDelta time: \t0.05ms\r\n\r\nPoint\tdBm\r\n0\t-10.05\r\n1\t3.125\r\n";
    for (int k = 2; k < 200; ++k)
        expected += QString("%1\t-10.05\r\n").arg(k);
    const QString written = QString::fromUtf8(read_all(dir.filePath("trace.TXT")));
    const QStringList got = written.split("\r\n"), want = expected.split("\r\n");
    // Line-by-line comparison first, so a mismatch names the first differing line; the whole-text
    // check then covers the rest.
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(got[i], want[i]);
    QCOMPARE(written, expected);
    close_window(w);
}

void ProfileStatsTest::failed_save_says_so()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    const QString caption = w->windowTitle();
    // Cancel writes nothing and asks nothing more.
    w->SaveProfileGraph();
    QCOMPARE(tb.prompts.calls.size(), std::size_t(1));
    // A file that cannot be made is told before the comment is asked for.
    tb.prompts.file_names = {"/no/such/folder/trace.txt"};
    w->SaveProfileGraph();
    // Three calls in all: the first dialog, the second dialog and the error box; the comment
    // prompt never comes.
    QCOMPARE(tb.prompts.calls.size(), std::size_t(3));
    QCOMPARE(tb.prompts.boxes().size(), 1);
    QVERIFY(tb.prompts.boxes()[0].startsWith("Error: "));
    QCOMPARE(tb.prompts.calls.back().title, QString("Sorry...."));
    // The title is restored after the failure as after a save.
    QCOMPARE(w->windowTitle(), caption);
    close_window(w);
}

void ProfileStatsTest::printed_page()
{
    TestBench tb(TestBench::Link::Gpib);
    QPointer<graphtests> w = open_window(tb);
    // With no printer installed, Printer Setup picks a PDF file instead.
    w->page_setup.has_printer = [] { return false; };
    w->SSTab1->setCurrentIndex(3);
    pulse_generator(w);
    w->TrigSource->setCurrentIndex(1);
    w->TrigSource_Click();
    w->GraphLines->setChecked(true);
    w->menuRunOnce_Click();
    // Cursor positions and texts are set by hand; the page prints the texts as given.
    w->cursor1_index = 40;
    w->cursor2_index = 50;
    w->cur1_data->setText("-60.000dBm");
    w->cur2_data->setText("-21.000dBm");
    w->Pwr_diff_data->setText("39.000");
    w->Time_diff_Data->setText("0.500");
    w->time_label->setText("ms");

    const QString pdf = output_path("profile_page.pdf");
    QFile::remove(pdf);
    // Printer Setup with no printer installed chooses the PDF file; Print offers it, then asks for the
    // comment.
    tb.prompts.file_names = {pdf, pdf};
    w->menuPrinterSetup->trigger();
    tb.prompts.inputs = {"Pulse train, 0.5 ms every 2 ms"};
    const QString caption = w->windowTitle();
    w->menuPrintGraph->trigger();
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(tb.prompts.boxes().isEmpty());
    QVERIFY(read_all(pdf).startsWith("%PDF"));
    // The second prompt shows the PDF path chosen in setup.
    QCOMPARE(tb.prompts.calls[1].text, pdf);
    QCOMPARE(tb.prompts.calls[2].text, QString("Enter Comment below\r\nPress cancel for no comment"));

    // The page text is read back only where pdftotext is installed; otherwise the test checks just
    // the PDF header.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // simplified() collapses the layout's runs of spaces so phrases such as the cursor lines
        // match.
        for (const char* s : {"Pulse train, 0.5 ms every 2 ms", "dBm", "20.00", "-50.00", "-15.00", "0.00ms",
                                 "10.00ms", "Cursor 1: -60.000dBm", "Delta Time: 0.500ms", "Cursor 2: -21.000dBm",
                                 "Delta Pwr: 39.000dB"})
            QVERIFY2(text.simplified().contains(s), qPrintable(QString(s) + " not in:\n" + text));
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        if (!pdftoppm.isEmpty()) {
            QProcess picture;
            // A picture of the page is written for looking at; its result is not checked.
            picture.start(pdftoppm, {"-png", "-r", "60", "-singlefile", pdf, output_path("profile_page")});
            picture.waitForFinished(20000);
        }
    }

    // A power axis without height cannot be laid out.
    w->top_y_axis->setText("-10");
    w->bottom_y_axis->setText("-10");
    tb.prompts.file_names = {pdf};
    tb.prompts.inputs = {""};
    w->PrintGraph();
    // Equal top and bottom give no height, so the page is refused with a box titled "Sorry..."
    // instead of printed.
    QCOMPARE(tb.prompts.boxes(),
             QStringList{"Error: the graph's top and bottom are the same, so it has no height to print."});
    QCOMPARE(tb.prompts.calls.back().title, QString("Sorry..."));
    close_window(w);
}

QTEST_MAIN(ProfileStatsTest)
#include "test_profile_stats.moc"
