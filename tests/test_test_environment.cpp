// The tests' own environment: what a desktop exports does not reach them, and the processes they start
// end with them.
#include "support/child_process.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// True while pid names a process that has not ended (a zombie has).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // If the /proc entry cannot be opened, the process is gone and has already been reaped, so it
    // counts as ended.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the last ')' and a space, and the name in parentheses may itself
    // hold ')'. For example, in "123 (sleep) S" the ')' is at index 10, so the state is read at
    // 12, which is 'S'. With no ')' at all, this gives 1, and the check below rejects it.
    const int state = text.lastIndexOf(')') + 2;
    return state > 1 && state < text.size() && text[state] != 'Z';
}

}  // namespace

class TestEnvironmentTest : public QObject {
    Q_OBJECT
private slots:
    void a_desktops_scale_platform_and_fonts_do_not_reach_the_tests();
    void a_copy_starts_no_copy_and_its_children_end_with_it();
};

void TestEnvironmentTest::a_desktops_scale_platform_and_fonts_do_not_reach_the_tests()
{
    // Only the copy started by run_this_test_again takes this branch and checks what it sees. The
    // first run only builds the hostile environment and judges the copy by its exit.
    if (is_run_again()) {
        QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
        for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                                 "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                 "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
            QVERIFY2(!qEnvironmentVariableIsSet(name), name);
        // FONTCONFIG_FILE points nowhere in the copy, yet these families must still resolve as if
        // the tests chose their own fonts.
        QCOMPARE(QFontInfo(QFont("monospace")).family(), QString("DejaVu Sans Mono"));
        QCOMPARE(QFontInfo(QFont("sans-serif")).family(), QString("DejaVu Sans"));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("DejaVu Sans"));
        return;
    }
    // What a HiDPI desktop with other fonts exports.
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    // The copy is still expected to report offscreen, so this platform must not get through.
    desktop.insert("QT_QPA_PLATFORM", "xcb");
    desktop.insert("QT_SCALE_FACTOR", "1.5");
    desktop.insert("QT_SCREEN_SCALE_FACTORS", "1.25");
    desktop.insert("QT_FONT_DPI", "144");
    desktop.insert("QT_ENABLE_HIGHDPI_SCALING", "1");
    desktop.insert("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    desktop.insert("QT_QPA_PLATFORMTHEME", "gtk3");
    desktop.insert("QT_STYLE_OVERRIDE", "windows");
    desktop.insert("FONTCONFIG_FILE", "/nonexistent/fonts.conf");
    const RunAgain copy =
        run_this_test_again({"a_desktops_scale_platform_and_fonts_do_not_reach_the_tests"}, desktop);
    // The copy's output becomes the failure message, so a failed check inside it shows up here.
    QVERIFY2(copy.finished && copy.exit_code == 0, copy.output.constData());
}

void TestEnvironmentTest::a_copy_starts_no_copy_and_its_children_end_with_it()
{
    if (is_run_again()) {
        // A child of the copy, then the copy ends as abruptly as a time-out ends it.
        QProcess sleeper;
        // The sleeper is registered before the copy kills itself. Its own destructor never runs
        // under SIGKILL, so only this registration can end it.
        end_with_this_process(sleeper);
        sleeper.start("sleep", {"60"});
        QVERIFY(sleeper.waitForStarted(5000));
        const RunAgain again = run_this_test_again({"a_copy_starts_no_copy_and_its_children_end_with_it"},
                                                   QProcessEnvironment::systemEnvironment());
        // "no" is printed only when the nested attempt neither ran nor finished (exit code -1).
        // The sleeper's pid is printed for the first run to watch.
        std::printf("again started: %s\nsleeper %lld\n", again.exit_code == -1 && !again.finished ? "no" : "yes",
                    sleeper.processId());
        std::fflush(stdout);
        // SIGKILL cannot be caught, so no destructors or handlers run, just as when a time-out
        // ends the copy.
        std::raise(SIGKILL);
    }
    const RunAgain copy = run_this_test_again({"a_copy_starts_no_copy_and_its_children_end_with_it"},
                                              QProcessEnvironment::systemEnvironment());
    QVERIFY2(copy.finished, copy.output.constData());
    QVERIFY2(copy.output.contains("again started: no\n"), copy.output.constData());
    const int at = copy.output.indexOf("sleeper ");
    QVERIFY2(at >= 0, copy.output.constData());
    // Adding 8 skips "sleeper ", and the text up to the newline is the pid: "sleeper 4242\n" gives
    // 4242. Text that does not parse gives 0, which the next check rejects.
    const qint64 sleeper = copy.output.mid(at + 8).split('\n').front().toLongLong();
    QVERIFY(sleeper > 0);
    // The child may end a little after the copy does, so this polls every 10 ms for up to 5 s
    // before judging.
    QDeadlineTimer deadline(5000);
    while (running(sleeper) && !deadline.hasExpired())
        QThread::msleep(10);
    if (running(sleeper)) {
        ::kill(pid_t(sleeper), SIGKILL);
        QFAIL("the copy's child outlived it");
    }
}

QTEST_MAIN(TestEnvironmentTest)
#include "test_test_environment.moc"
