// The about box and the please-wait notice: texts, placement, the system-information button, and
// pictures of both in the build folder for a look.
#include "frame/about_window.h"
#include "platform/exposure.h"
#include "platform/platform.h"
#include "support/screen_shots.h"
#include "support/test_bench.h"
#include "support/screen_shots.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// Paints of the notice's text, each with whether its window was on the screen then.
class NoticePaints : public QObject {
public:
    // Filtering on the application object lets the counter see paints of labels created after it
    // exists; the destructor removes the filter so paints in later tests are not counted.
    NoticePaints() { qApp->installEventFilter(this); }
    ~NoticePaints() override { qApp->removeEventFilter(this); }
    // Number of counted paints that happened while the notice's native window was exposed.
    int on_screen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        // Only paints of a label whose top-level window is a PleaseWait are looked at; every other
        // event passes by uncounted.
        if (event->type() == QEvent::Paint && label && qobject_cast<PleaseWait*>(label->window())) {
            const QWindow* window = label->window()->windowHandle();
            // The bool adds 0 or 1, so a paint before the native window exists or before it is
            // exposed adds nothing.
            on_screen += window && window->isExposed();
        }
        // Returning false lets every event, paints included, reach its widget as usual.
        return false;
    }
};

// PATH for the length of a scope.
class PathScope {
public:
    // The old value is kept and PATH is replaced outright, so only the given folder is searched
    // for programs.
    explicit PathScope(const QString& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    // Restored on scope exit, which also happens when a failed check returns from the test early.
    ~PathScope() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

}  // namespace

class ScreensFrameTest : public QObject {
    Q_OBJECT
private slots:
    void about_box_texts_and_picture();
    void system_info_unavailable();
    void system_info_started_detached();
    void please_wait_placement_and_picture();
    void please_wait_painted_on_the_screen_before_the_caller_goes_on_data();
    void please_wait_painted_on_the_screen_before_the_caller_goes_on();
};

void ScreensFrameTest::about_box_texts_and_picture()
{
    TestBench tb(TestBench::Link::None);
    Platform p = platform();
    p.gpib_description = "simulated bench";
    // The about box reads the installed platform, so the changed GPIB description must be
    // installed before the box is built.
    install_platform(p);
    about_window box;
    QCOMPARE(box.windowTitle(), QString("About Pelmora"));
    QCOMPARE(box.lblGpibDriver->text(), QString("GPIB driver: simulated bench"));
    QCOMPARE(box.lblTitle->text(), QString("Pelmora"));
    QCOMPARE(box.lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                         .arg(PELMORA_VERSION_MAJOR)
                                         .arg(PELMORA_VERSION_MINOR)
                                         .arg(PELMORA_VERSION_PATCH));
    QVERIFY(box.lblDescription->text().startsWith(
        "This program demostrates some of the special features of the Tolmare RQ5810K Series Power meter."));
    QVERIFY(box.lblDisclaimer->text().isEmpty());
    QCOMPARE(box.cmdSysInfo->text(), QString("&System Info..."));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The picture goes to the build folder so it can be looked at after the run.
    QVERIFY(box.grab().save(output_path("about_window.png")));
    // OK accepts the dialog and hides it.
    box.cmdOK->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(!box.isVisible());
}

void ScreensFrameTest::system_info_unavailable()
{
    TestBench tb(TestBench::Link::None);
    QTemporaryDir empty;
    // With an empty folder as the only PATH entry, no system-information program can be found.
    PathScope path(empty.path());
    about_window box;
    box.show();
    box.cmdSysInfo->click();
    // The message goes through the bench's recorded prompts rather than a real message box, so its
    // text and title can be checked.
    QCOMPARE(tb.prompts.boxes(), QStringList({"System Information Is Unavailable At This Time"}));
    QCOMPARE(tb.prompts.calls[0].title, QString("Pelmora"));
    QVERIFY(box.isVisible());
}

void ScreensFrameTest::system_info_started_detached()
{
    TestBench tb(TestBench::Link::None);
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    QFile script(dir.filePath("hardinfo"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes a marker file when it runs; the single quotes keep the temporary path
    // whole.
    script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toLocal8Bit());
    script.close();
    // The owner execute bit is needed for the PATH search to accept the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathScope path(dir.path());
    QCOMPARE(about_window::find_sysinfo_program(), script.fileName());
    about_window box;
    box.show();
    box.cmdSysInfo->click();
    // A found program means no prompt at all.
    QVERIFY(tb.prompts.calls.empty());
    QVERIFY(box.isVisible());  // the about box stays open
    // The program is started detached, so the click returns before the script runs; the marker is
    // polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
}

void ScreensFrameTest::please_wait_placement_and_picture()
{
    TestBench tb(TestBench::Link::None);
    QWidget main;
    main.resize(800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Taken before the notice is built: its constructor must yield to the clock at least once.
    const int yields = tb.clock.yield_count();
    PleaseWait wait(&main);
    QCOMPARE(wait.Label1->text(), QString("Please Wait....Loading...."));
    QVERIFY(wait.isVisible());
    QVERIFY(tb.clock.yield_count() > yields);  // painted before the caller goes on
    QCOMPARE(wait.size(), wait.Label1->size());
    const QSize m = main.frameGeometry().size();
    // Centred on the main window's outer frame: a 300x100 notice over an 800x630 frame sits at
    // (250, 265).
    QCOMPARE(wait.pos(), QPoint((m.width() - wait.width()) / 2, (m.height() - wait.height()) / 2));
    QVERIFY(wait.grab().save(output_path("please_wait.png")));
}

void ScreensFrameTest::please_wait_painted_on_the_screen_before_the_caller_goes_on_data()
{
    // The pass at which the window system's events first get through: a window manager maps a window
    // some passes after it is shown; 0 for never.
    QTest::addColumn<int>("mapped_at_pass");
    QTest::addColumn<bool>("on_screen");
    QTest::newRow("mapped at once") << 1 << true;
    QTest::newRow("mapped by a window manager later") << 6 << true;
    QTest::newRow("never mapped: the wait gives up") << 0 << false;
}

void ScreensFrameTest::please_wait_painted_on_the_screen_before_the_caller_goes_on()
{
    QFETCH(int, mapped_at_pass);
    QFETCH(bool, on_screen);
    TestBench tb(TestBench::Link::None);
    QWidget main;
    main.resize(800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    int passes = 0;
    // With event processing off, yields pass without the window system's events, as if the window
    // were not yet mapped.
    tb.clock.process_events = false;
    tb.clock.on_yield = [&] {
        // passes is 1 at the first yield, so a row value of 0 never matches and processing stays
        // off for the whole wait.
        if (++passes == mapped_at_pass)
            tb.clock.process_events = true;
    };
    const double start_ms = tb.clock.now_ms();
    NoticePaints paints;
    {
        PleaseWait wait(&main);
        QCOMPARE(wait.windowHandle()->isExposed(), on_screen);
        QCOMPARE(paints.on_screen > 0, on_screen);
        // Bounded: a notice that never reaches the screen holds the caller no longer than the allowance.
        QVERIFY(tb.clock.now_ms() - start_ms <= kExposeWaitMs + 2.0);
        // Mapped at the first pass, the notice is on the screen without any clock time going by.
        if (mapped_at_pass == 1)
            QCOMPARE(tb.clock.now_ms(), start_ms);
    }
    // The hook captures this function's locals by reference, so it is cleared before they go out
    // of scope, and processing is turned back on for the bench's teardown.
    tb.clock.on_yield = nullptr;
    tb.clock.process_events = true;
}

QTEST_MAIN(ScreensFrameTest)
#include "test_screens_frame.moc"
