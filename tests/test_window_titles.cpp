// Every window the program shows with a title bar is at least as wide as its whole title, whatever sizes it
// otherwise: dialogs, a dialog of fixed width, message and input boxes.
#include "frame/about_window.h"
#include "gsm/frm_gsm_config.h"
#include "platform/prompts.h"
#include "platform/title_width.h"
#include "profile/pulse_define.h"
#include "support/test_bench.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <memory>

class WindowTitlesTest : public QObject {
    Q_OBJECT
private slots:
    // The width rule is installed once on the application, before any row builds a window.
    void initTestCase() { title_width::keep_whole(*qApp); }
    void window_as_wide_as_its_title_data();
    void window_as_wide_as_its_title();
};

void WindowTitlesTest::window_as_wide_as_its_title_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("pulse definition") << "pulse_define" << "Change Pulse Definition";
    QTest::newRow("TDMA configuration") << "frmGSMconfig" << "TDMA Configuration";
    QTest::newRow("about") << "about_window" << "About Pelmora";
    // This long title is paired with the 60-pixel fixed width set below, so the rule must override
    // a width the dialog set itself.
    QTest::newRow("fixed width") << "fixed" << "Please Wait....Saving Amp Compression/Gain Graph Data";
    QTest::newRow("message box") << "box" << "Start frequency too high";
    QTest::newRow("status box") << "box" << "Pelmora";
    QTest::newRow("input box") << "input" << "Amplifier Gain and Compression Test";
}

void WindowTitlesTest::window_as_wide_as_its_title()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    TestBench tb;
    // The rule: the title in the title bar's font, and room for at least three title-bar buttons.
    const QFontMetricsF bar(title_width::bar_font());
    // This pins the rule for any title: its advance in the title bar's font plus three bar-heights
    // for buttons.
    QVERIFY(title_width::needed(bar.horizontalAdvance(title), bar.height()) >=
            bar.horizontalAdvance(title) + 3 * bar.height());

    int width = 0, wanted = 0;
    QString shown_title;
    // The title is recorded too, so the width is known to belong to the intended window and not to
    // some other modal widget.
    const auto measure = [&](QWidget* w) {
        QVERIFY(w);
        shown_title = w->windowTitle();
        width = w->width();
        wanted = title_width::of(*w);
    };
    if (kind == "box" || kind == "input") {
        // The program's real boxes, closed once measured.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QTest::qWait(20);
            measure(w);
            if (w)
                w->close();
        });
        QtPrompts prompts;
        if (kind == "box")
            prompts.message_box("OK", Prompts::Buttons::Ok, Prompts::Icon::None, title);
        else
            prompts.input_box("Value", title, QString());
    } else {
        std::unique_ptr<QWidget> w;
        if (kind == "pulse_define")
            w = std::make_unique<pulse_define>();
        else if (kind == "frmGSMconfig")
            w = std::make_unique<frmGSMconfig>(gsm::FrameDescription{});
        else if (kind == "about_window")
            w = std::make_unique<about_window>();
        else {
            auto* d = new QDialog;
            d->setWindowTitle(title);
            // Far narrower than the title, so only the title rule can make the dialog wide enough.
            d->setFixedWidth(60);
            w.reset(d);
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        measure(w.get());
    }
    QCOMPARE(shown_title, title);
    // On failure the message shows actual against wanted width, such as "60 < 412".
    QVERIFY2(width >= wanted, qPrintable(QString("%1 < %2").arg(width).arg(wanted)));
}

QTEST_MAIN(WindowTitlesTest)
#include "test_window_titles.moc"
