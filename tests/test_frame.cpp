// Stored configuration, main window, configuration window and help window.
#include "frame/configure_form.h"
#include "frame/help_window.h"
#include "frame/sorvdemo.h"
#include "frame/stored_config.h"
#include "frame/window_fit.h"
#include "link/globals.h"
#include "platform/platform.h"
#include "support/child_process.h"
#include "support/event_loop.h"
#include "support/mode_session.h"
#include "support/test_bench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Writes the nine keys in the order save_config is expected to use, so a test can start from a
// complete stored configuration. Later checks rely on these values: meter address 13, serial
// settings "19200,N,8,1", generator address 5 and the Tolmare generator chosen. The default Comms
// text "2" chooses the GPIB link.
void store_full_config(MemorySettingsStore& s, const QString& comms = QStringLiteral("2"))
{
    // The Comms value goes in as raw text, so callers can also store non-numeric or fractional
    // texts such as "2.4" or "GPIB".
    s.write("Comms", "Comms", comms);
    s.write("GPIB", "RQ58xxK", "13");
    s.write("Modem", "Modem", "False");
    s.write("Modem", "Phone Number", "5551234");
    s.write("Serial", "Port", "2");
    s.write("Serial", "Settings", "19200,N,8,1");
    s.write("GPIB", "Tolmare Synth addr", "5");
    s.write("GPIB", "Other synth", "False");
    s.write("GPIB", "Tolmare Synth", "True");
}

// Runs the named test of this program again, alone, on an offscreen screen of the given size. A copy that
// still lacks that screen fails, naming the one it has, rather than starting another.
void run_again_on_screen(QSize screen, const char* test)
{
    // Formats a size as "W x H" for the failure message, e.g. 1366 x 720.
    const auto size_text = [](QSize s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); };
    // In the second copy, QFAIL returns from this function, so nothing below runs there and no
    // third copy is started.
    if (is_run_again()) {
        const QScreen* got = QGuiApplication::primaryScreen();
        QFAIL(qPrintable(QStringLiteral("run again for a screen of %1, but its screen is %2 (available %3)")
                             .arg(size_text(screen), size_text(got->size()),
                                  size_text(got->availableGeometry().size()))));
    }
    // The directory and its screen file are removed when this function returns, which is after the
    // second copy has finished.
    QTemporaryDir dir;
    QFile config(dir.filePath("screen.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // One screen at the origin with exactly the asked width and height; the offscreen platform
    // reads this file through its configfile option.
    config.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                     .arg(screen.width())
                     .arg(screen.height())
                     .toUtf8());
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the second copy gets this platform setting; the running copy keeps its own screen.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    // Passing the test function's name runs that one slot alone in the second copy.
    const RunAgain again = run_this_test_again({QString::fromLatin1(test)}, env);
    // The second copy's output becomes the failure message, so its own QFAIL text shows up here.
    QVERIFY2(again.finished, again.output.constData());
    QVERIFY2(again.exit_code == 0, again.output.constData());
}

}  // namespace

// Each slot is one test; a slot ending in _data supplies the rows that the slot of the same name
// without the suffix fetches with QFETCH.
class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void config_round_trip_keeps_key_order_and_boolean_texts();
    void config_link_choice_by_comms_value();
    void settings_file_round_trip();
    void config_without_generator_address_means_none();
    void first_start_cancel_ends_without_config_window();
    void first_start_ok_opens_config_window_and_cancel_there_ends();
    void stored_config_loads_silently();
    void exit_sequence_on_modem_link();
    void exit_on_direct_serial_link_writes_nothing();
    void exit_on_gpib_returns_devices_to_local();
    void exit_asks_first();
    void small_window_grows_with_a_beep();
    void opens_with_room_for_the_mode_windows();
    void window_fit_keeps_the_frame_in_the_work_area_data();
    void window_fit_keeps_the_frame_in_the_work_area();
    void opens_with_its_whole_frame_on_a_short_screen();
    void mode_entry_refused_when_check_fails();
    void config_form_link_choice_rules();
    void config_form_confirm_rules();
    void config_texts_refused_on_ok_and_at_load_data();
    void config_texts_refused_on_ok_and_at_load();
    void config_form_modem_without_number_stays_open();
    void config_form_close_box_is_cancel();
    void help_window_texts();
    void help_texts_keep_their_columns();
};

// Saves every global the configuration holds, checks the exact key order and texts, then loads
// them back into reset globals.
void FrameTest::config_round_trip_keeps_key_order_and_boolean_texts()
{
    TestBench tb(TestBench::Link::None);
    Globals& gs = g();
    gs.comms_type = 1;
    gs.meter_address = 7;
    gs.modem_in_use = true;
    gs.phone_number = "0123 456";
    tb.serial.set_port(2);
    tb.serial.set_settings("4800,N,8,1");
    gs.synth_address = 19;
    gs.other_synth = false;
    gs.maker_synth = true;
    // The bench's memory store records every write in order, which the next comparison checks key
    // by key.
    module1::save_config();
    QCOMPARE(tb.settings.write_order,
             QStringList({"Comms/Comms", "GPIB/RQ58xxK", "Modem/Modem", "Modem/Phone Number", "Serial/Port",
                          "Serial/Settings", "GPIB/Tolmare Synth addr", "GPIB/Other synth", "GPIB/Tolmare Synth"}));
    // Booleans are stored as the words "True" and "False", not as numbers.
    QCOMPARE(tb.settings.values.value("Modem/Modem"), QString("True"));
    QCOMPARE(tb.settings.values.value("GPIB/Other synth"), QString("False"));

    // The port and speed are changed after the reset so that the load can only restore 2 and 4800
    // from the store.
    reset_globals();
    tb.serial.set_port(1);
    tb.serial.set_settings("9600,N,8,1");
    module1::load_config();
    // A clean load shows no message box.
    QVERIFY(tb.prompts.boxes().isEmpty());
    // Comms 1 chooses the serial link and not GPIB, matching the table in
    // config_link_choice_by_comms_value.
    QCOMPARE(g().comms_type, 1);
    QVERIFY(g().serial_in_use);
    QVERIFY(!g().gpib_in_use);
    QCOMPARE(g().meter_address, 7);
    QVERIFY(g().modem_in_use);
    QCOMPARE(g().phone_number, QString("0123 456"));
    QCOMPARE(tb.serial.port(), 2);
    QCOMPARE(tb.serial.settings(), QString("4800,N,8,1"));
    QCOMPARE(g().synth_address, 19);
    QVERIFY(g().maker_synth);
    // After a load the configuration counts as stored.
    QVERIFY(module1::config_stored());
}

// Uses the real store, not the bench's memory store.
void FrameTest::settings_file_round_trip()
{
    // The real store: texts with commas come back whole, also when the file was edited by hand.
    QtSettingsStore store;
    store.write("Serial", "Settings", "9600,N,8,1");
    store.write("Modem", "Phone Number", "555 1234");
    QCOMPARE(store.read("Serial", "Settings").value_or(""), QString("9600,N,8,1"));
    QCOMPARE(store.read("Modem", "Phone Number").value_or(""), QString("555 1234"));
    // A key never written reads as an empty optional, not as an empty text.
    QVERIFY(!store.read("GPIB", "RQ58xxK").has_value());
    {
        // What an unquoted 19200,N,8,1 in the file reads as.
        QSettings raw("Pelmora", "Pelmora");
        // The list is written through QSettings directly, bypassing the store's own write.
        raw.setValue("Serial/Settings", QStringList({"19200", "N", "8", "1"}));
    }
    // A fresh store instance reads the list back and joins its parts with commas.
    QCOMPARE(QtSettingsStore().read("Serial", "Settings").value_or(""), QString("19200,N,8,1"));
}

void FrameTest::config_link_choice_by_comms_value()
{
    // Each row is the Comms text and the expected GPIB and serial flags: "1" is serial only, "2"
    // is GPIB only, "3" is neither.
    for (const auto& [text, gpib, serial] :
         {std::tuple{"1", false, true}, std::tuple{"2", true, false}, std::tuple{"3", false, false}}) {
        TestBench tb(TestBench::Link::None);
        store_full_config(tb.settings, text);
        module1::load_config();
        QCOMPARE(g().gpib_in_use, gpib);
        QCOMPARE(g().serial_in_use, serial);
    }

    // The choice is text compared as a number: a missing, fractional or wordy value chooses no link,
    // and the keys after it are still read without a box.
    for (const char* text : {"", "2.4", "GPIB"}) {
        TestBench tb(TestBench::Link::None);
        store_full_config(tb.settings, text);
        // The empty text stands for a missing value, so the key is removed rather than stored
        // empty.
        if (!*text)
            tb.settings.values.remove("Comms/Comms");
        module1::load_config();
        QVERIFY(tb.prompts.boxes().isEmpty());
        QVERIFY(!g().gpib_in_use);
        QVERIFY(!g().serial_in_use);
        // Keys after the Comms value are still read: the address 13 and the speed come from
        // store_full_config.
        QCOMPARE(g().meter_address, 13);
        QCOMPARE(tb.serial.settings(), QString("19200,N,8,1"));
        QVERIFY(g().maker_synth);
    }
}

// Without the generator address key the load sets the address to -1, whatever it held.
void FrameTest::config_without_generator_address_means_none()
{
    TestBench tb(TestBench::Link::None);
    store_full_config(tb.settings);
    tb.settings.values.remove("GPIB/Tolmare Synth addr");
    // Preset to 9 so the check below proves the load overwrote it.
    g().synth_address = 9;
    module1::load_config();
    QVERIFY(tb.prompts.boxes().isEmpty());
    QCOMPARE(g().synth_address, -1);
    // The rest of the configuration still loads: Comms "2" chooses GPIB.
    QVERIFY(g().gpib_in_use);
}

// No stored configuration and the one queued answer is Cancel: start-up ends after a single box.
void FrameTest::first_start_cancel_ends_without_config_window()
{
    TestBench tb(TestBench::Link::None);
    tb.prompts.answers = {Prompts::Answer::Cancel};
    sorvdemo w;
    bool dialog_seen = false;
    // A zero-interval timer fires each time the event loop runs and records whether any modal
    // window is up, so a configuration window opened even briefly would be caught.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { dialog_seen |= QApplication::activeModalWidget() != nullptr; });
    probe.start(0);
    // A false result from MDIForm_Load means start-up does not go on.
    QVERIFY(!w.MDIForm_Load());
    QVERIFY(!dialog_seen);
    // Exactly one box was shown, and its title, text and buttons follow.
    QCOMPARE(tb.prompts.calls.size(), size_t(1));
    const auto& c = tb.prompts.calls[0];
    QCOMPARE(c.title, QString("No Config File found."));
    QCOMPARE(c.text, QString("You must configure Pelmora for your system.\r\n\r\nPress: \r\n  Ok to continue\r\n  Cancel to quit"));
    QCOMPARE(c.buttons, Prompts::Buttons::OkCancel);
    QVERIFY(w.isVisible());  // shown before the box
    // Nothing was sent to any instrument.
    QVERIFY(tb.log().entries().empty());
}

void FrameTest::first_start_ok_opens_config_window_and_cancel_there_ends()
{
    TestBench tb(TestBench::Link::None);
    sorvdemo w;
    // on_next_modal runs the callback on the next modal window, here the configuration window, and
    // presses its Cancel.
    on_next_modal([](QWidget* d) {
        auto* form = qobject_cast<Configure_Form*>(d);
        QVERIFY(form);
        form->Cancel_button_Click();
    });
    QVERIFY(!w.MDIForm_Load());
    // Cancel in the configuration window marks the main window with this Tag text, spelled as the
    // code sets it.
    QCOMPARE(w.Tag, QString("cancled"));
    // Nothing is stored after Cancel.
    QVERIFY(tb.settings.values.isEmpty());

    // OK in the window stores the configuration and start-up goes on.
    TestBench tb2(TestBench::Link::None);
    sorvdemo w2;
    on_next_modal([](QWidget* d) {
        auto* form = qobject_cast<Configure_Form*>(d);
        QVERIFY(form);
        form->GPIB_address_box->setText("13");
        form->synth_addr_box->setText("5");
        form->OK_button_Click();
    });
    // With OK pressed in the window, MDIForm_Load returns true and start-up goes on.
    QVERIFY(w2.MDIForm_Load());
    QCOMPARE(tb2.settings.values.value("GPIB/RQ58xxK"), QString("13"));
    // The window's default link choice is stored as Comms "2", the GPIB link.
    QCOMPARE(tb2.settings.values.value("Comms/Comms"), QString("2"));
    QVERIFY(g().gpib_in_use);
    // The instruments are not marked ready by start-up alone.
    QVERIFY(!g().instruments_ok);
}

// A stored configuration: start-up shows no box, clears the test_running flag and sends nothing.
void FrameTest::stored_config_loads_silently()
{
    TestBench tb(TestBench::Link::None);
    store_full_config(tb.settings);
    g().test_running = true;
    sorvdemo w;
    QVERIFY(w.MDIForm_Load());
    QVERIFY(tb.prompts.calls.empty());
    QVERIFY(!g().test_running);
    QCOMPARE(g().meter_address, 13);
    QVERIFY(g().gpib_in_use);
    QVERIFY(tb.log().entries().empty());  // start-up sends nothing
}

// On the modem link, closing the main window writes the hang-up bytes, closes the port and moves
// the bench clock on by exactly 1.1 s.
void FrameTest::exit_sequence_on_modem_link()
{
    TestBench tb(TestBench::Link::Modem);
    {
        sorvdemo w;
        w.show();
        // Cleared after show so that only what the close writes is compared.
        tb.serial.written.clear();
        const qint64 t0 = tb.clock.now_us();
        w.close();
        QCOMPARE(tb.serial.written, QByteArray("!BYE+++"));
        QVERIFY(!tb.serial.is_open());
        QCOMPARE(tb.clock.now_us() - t0, qint64(1'100'000));
    }
}

// On the direct serial link, closing writes nothing but still closes the port.
void FrameTest::exit_on_direct_serial_link_writes_nothing()
{
    TestBench tb(TestBench::Link::Serial);
    sorvdemo w;
    w.show();
    tb.serial.written.clear();
    w.close();
    QVERIFY(tb.serial.written.isEmpty());
    QVERIFY(!tb.serial.is_open());
}

// On GPIB, closing sends exactly three entries of the kinds "sre" and "sic", in a set order.
void FrameTest::exit_on_gpib_returns_devices_to_local()
{
    TestBench tb(TestBench::Link::Gpib);
    sorvdemo w;
    w.show();
    // The log is cleared after show, so only entries from the close are counted.
    tb.clear_log();
    w.close();
    QStringList kinds;
    std::vector<qint64> times;
    for (const auto& e : tb.log().entries()) {
        // Other kinds of log entries are skipped; each kept entry is its kind and its bytes as
        // text, with its time.
        if (e.kind == "sre" || e.kind == "sic") {
            kinds << e.kind + " " + QString::fromLatin1(e.bytes);
            times.push_back(e.t_us);
        }
    }
    QCOMPARE(kinds.size(), 3);
    QVERIFY(kinds[0].startsWith("sre"));
    QVERIFY(kinds[0].endsWith("0"));
    QVERIFY(kinds[1].endsWith("1"));
    QVERIFY(kinds[2].startsWith("sic"));
    // The first two entries are 250 ms apart on the bench clock.
    QCOMPARE(times[1] - times[0], qint64(250'000));
}

// Exit asks Yes/No first: No keeps the window, Yes closes it.
void FrameTest::exit_asks_first()
{
    TestBench tb(TestBench::Link::None);
    sorvdemo w;
    w.show();
    // Each answer is queued just before the click it serves.
    tb.prompts.answers = {Prompts::Answer::No};
    w.menuExit_Click();
    QVERIFY(w.isVisible());
    QCOMPARE(tb.prompts.calls.back().title, QString("Exit Pelmora"));
    QCOMPARE(tb.prompts.calls.back().text, QString("Are you sure?"));
    QCOMPARE(tb.prompts.calls.back().buttons, Prompts::Buttons::YesNo);
    tb.prompts.answers = {Prompts::Answer::Yes};
    w.menuExit_Click();
    QVERIFY(w.closed());
}

// A resize below 640 x 480 is raised to exactly 640 x 480 with one beep; 800 x 600 is allowed and
// does not beep.
void FrameTest::small_window_grows_with_a_beep()
{
    TestBench tb(TestBench::Link::None);
    sorvdemo w;
    w.show();
    w.resize(800, 600);
    QCOMPARE(tb.prompts.beeps(), 0);
    w.resize(500, 300);
    QCOMPARE(w.size(), QSize(640, 480));
    QCOMPARE(tb.prompts.beeps(), 1);
}

// On a full-HD screen the source-sweep and profile windows open whole in the main window; on a smaller
// screen the main window stays within it.
void FrameTest::opens_with_room_for_the_mode_windows()
{
    // The available geometry excludes panels, so it is the room the window may take.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // On a screen narrower than 1920 only the fit within the screen is checked here, and the rest
    // runs in a second copy.
    if (room.width() < 1920) {
        TestBench tb(TestBench::Link::None);
        sorvdemo small;
        QVERIFY(small.width() <= room.width() && small.height() <= room.height());
        // The rest on a screen that has the room.
        run_again_on_screen(QSize(1920, 1080), "opens_with_room_for_the_mode_windows");
        return;
    }
    // In each mode, the first subwindow's geometry must lie wholly inside the area's viewport.
    for (const Mode mode : {Mode::SourceSweep, Mode::Profile}) {
        ModeSession<ModeWindow> session(mode);
        QVERIFY(session.enter());
        QVERIFY(QTest::qWaitForWindowExposed(session.main.get()));
        QMdiArea* area = session.main->mdi_area();
        const QRect sub = area->subWindowList().front()->geometry();
        QVERIFY2(area->viewport()->rect().contains(sub), qPrintable(QString("%1 x %2 in %3 x %4")
            .arg(sub.width()).arg(sub.height()).arg(area->viewport()->width()).arg(area->viewport()->height())));
    }
}

// Every row uses the same wanted client size 1200 x 742 and least size 640 x 480. Row one: the
// frame is 1202 x 772, so the corner is ((1920-1202)/2, (1080-772)/2) = (359, 154). Row two: 768
// less 30 of frame leaves a client height of 738, and x is (1366-1202)/2 = 82.
void FrameTest::window_fit_keeps_the_frame_in_the_work_area_data()
{
    QTest::addColumn<QRect>("work");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("corner");
    const QSize wanted(1200, 742);
    QTest::newRow("room to spare: the wanted size, the frame centred")
        << QRect(0, 0, 1920, 1080) << QMargins(1, 26, 1, 4) << wanted << QPoint(359, 154);
    QTest::newRow("1366 x 768: the height less the title bar and borders")
        << QRect(0, 0, 1366, 768) << QMargins(1, 26, 1, 4) << QSize(1200, 738) << QPoint(82, 0);
    // The client height is 738 - 34 = 704 and the frame width 1208, so x is 48 + (1318-1208)/2 =
    // 103 and y is the work area's top, 30.
    QTest::newRow("a panel above and beside: measured from the work area's corner")
        << QRect(48, 30, 1318, 738) << QMargins(4, 30, 4, 4) << QSize(1200, 704) << QPoint(103, 30);
    // Without a frame the wanted 1200 x 742 is cut to the 1024 x 700 work area.
    QTest::newRow("no frame: the whole work area")
        << QRect(0, 0, 1024, 700) << QMargins() << QSize(1024, 700) << QPoint(0, 0);
    // The least size wins over the work area, and the frame is put at the work area's corner.
    QTest::newRow("smaller than the least size: the least size at the corner")
        << QRect(10, 20, 600, 400) << QMargins(1, 26, 1, 4) << QSize(640, 480) << QPoint(10, 20);
}

void FrameTest::window_fit_keeps_the_frame_in_the_work_area()
{
    QFETCH(QRect, work);
    QFETCH(QMargins, frame);
    QFETCH(QSize, client);
    QFETCH(QPoint, corner);
    // Argument order: wanted client size, least client size, work area, frame margins.
    const WindowFit fit = fit_in_work_area(QSize(1200, 742), QSize(640, 480), work, frame);
    QCOMPARE(fit.client, client);
    QCOMPARE(fit.frame_top_left, corner);
}

// Needs available geometry of exactly 1366 x 720; any other screen hands the test to a second
// copy.
void FrameTest::opens_with_its_whole_frame_on_a_short_screen()
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    if (work.size() != QSize(1366, 720)) {
        run_again_on_screen(QSize(1366, 720), "opens_with_its_whole_frame_on_a_short_screen");
        return;
    }
    TestBench tb(TestBench::Link::None);
    // A stored configuration lets MDIForm_Load finish without boxes.
    store_full_config(tb.settings);
    sorvdemo w;
    QVERIFY(w.MDIForm_Load());
    const QRect frame = w.frameGeometry();
    QVERIFY2(work.contains(frame), qPrintable(QString("frame %1,%2 %3 x %4")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // and no room given away: the frame as high as the screen
    QCOMPARE(frame.height(), work.height());
}

// With instruments_ok false by default, entering a mode is refused with a box, no mode window
// opens, the mode bar stays enabled and the menu item stays unchecked.
void FrameTest::mode_entry_refused_when_check_fails()
{
    TestBench tb(TestBench::Link::None);
    sorvdemo w;
    w.menuReadout_Click();
    QCOMPARE(tb.prompts.boxes().last(), QString("Unable to goto that mode - system configuration problem."));
    QVERIFY(w.open_mode_window() == nullptr);
    QVERIFY(w.menuModeBar->isEnabled());
    QVERIFY(!w.menuReadout->isChecked());

    tb.prompts.clear();
    // Ready instruments but a meter model other than RQ5822K or RQ5821K: CDMA mode is refused,
    // with the model in the box's title.
    g().instruments_ok = true;
    g().meter_model = "RQ5811K";
    w.menuCDMA_Click();
    QCOMPARE(tb.prompts.boxes(), QStringList({"This mode is only allowed for the RQ5822K or RQ5821K type of Power Meters"}));
    QCOMPARE(tb.prompts.calls[0].title, QString("Wrong Power Meter Type: RQ5811K"));
    QVERIFY(w.open_mode_window() == nullptr);
}

// The form opens from the globals: Comms 2 checks choice 0, the Tolmare generator checks generator
// option 0, and the stored speed picks a list entry only if the list has it.
void FrameTest::config_form_link_choice_rules()
{
    TestBench tb(TestBench::Link::None);
    g().comms_type = 2;
    g().maker_synth = true;
    g().synth_address = 5;
    tb.serial.set_settings("57600,N,8,1");
    Configure_Form f;
    QVERIFY(f.Comms_choice[0]->isChecked());
    QVERIFY(f.Synth_type_option[0]->isChecked());
    QCOMPARE(f.synth_addr_box->text(), QString("5"));
    QCOMPARE(f.Baud_Rate_combo->currentIndex(), -1);  // 57600 is not in the list
    // Choosing serial forces generator option 2, and disables option 0 and the meter address box.
    f.Comms_choice[1]->setChecked(true);
    f.Comms_choice_Click(1);
    QVERIFY(f.Synth_type_option[2]->isChecked());
    QVERIFY(!f.Synth_type_option[0]->isEnabled());
    QVERIFY(!f.GPIB_address_box->isEnabled());
    // Back on GPIB, generator option 0 is checked and its address box enabled again.
    f.Comms_choice[0]->setChecked(true);
    f.Comms_choice_Click(0);
    QVERIFY(f.Synth_type_option[0]->isChecked());
    QVERIFY(f.synth_addr_box->isEnabled());

    // Clicking the link already chosen keeps the generator option picked since; a change of link
    // applies the rules, whether by click or from code.
    f.Synth_type_option[2]->click();
    // Clicking an already checked radio button does not change it, so the link rules are not
    // applied again.
    f.Comms_choice[0]->click();
    QVERIFY(f.Synth_type_option[2]->isChecked());
    f.Comms_choice[1]->click();
    QVERIFY(!f.synth_addr_box->isEnabled());
    // A plain setChecked, with no Comms_choice_Click, still applies the GPIB rules.
    f.Comms_choice[0]->setChecked(true);
    QVERIFY(f.Synth_type_option[0]->isChecked());
    QVERIFY(f.synth_addr_box->isEnabled());
    {
        // Opening on the serial link applies its rules before the stored generator is shown.
        g().comms_type = 1;
        g().maker_synth = false;
        Configure_Form fs;
        QVERIFY(fs.Comms_choice[1]->isChecked());
        QVERIFY(fs.Synth_type_option[2]->isChecked());
        QVERIFY(!fs.Synth_type_option[0]->isEnabled());
        g().comms_type = 2;
        g().maker_synth = true;
    }

    // Serial with no speed chosen asks for one and changes nothing.
    f.Comms_choice[1]->setChecked(true);
    f.Comms_choice_Click(1);
    f.OK_button_Click();
    QCOMPARE(tb.prompts.boxes(), QStringList({"Please select a baud rate."}));
    QCOMPARE(tb.prompts.calls[0].title, QString("Require information missing"));
    // The refusal stores nothing.
    QVERIFY(tb.settings.values.isEmpty());
}

// OK in the configuration window: the GPIB, serial and port-busy cases, each with a fresh form.
void FrameTest::config_form_confirm_rules()
{
    TestBench tb(TestBench::Link::None);
    g().comms_type = 2;
    tb.serial.set_settings("4800,N,8,1");
    // Preset GPIB status values, which a GPIB confirm sets back to 0.
    g().ibsta = qint16(0x8000);
    g().iberr = 6;
    // The main window must exist, since OK records its outcome in this window's Tag.
    sorvdemo main;
    {
        // GPIB with no speed selected: no baud asked for, port not opened, its settings kept.
        Configure_Form f;
        // No speed chosen, which on GPIB brings no box.
        f.Baud_Rate_combo->setCurrentIndex(-1);
        f.GPIB_address_box->setText("11");
        f.Synth_type_option[0]->setChecked(true);
        f.synth_addr_box->setText("4");
        // The port choice is ignored on GPIB: the port stays 2 and is not opened.
        f.Port_Choice[1]->setChecked(true);
        f.OK_button_Click();
        QVERIFY(tb.prompts.boxes().isEmpty());
        QCOMPARE(main.Tag, QString("ok"));
        QVERIFY(!tb.serial.is_open());
        QCOMPARE(tb.serial.settings(), QString("4800,N,8,1"));
        QCOMPARE(tb.serial.port(), 2);
        QCOMPARE(g().meter_address, 11);
        QCOMPARE(g().synth_address, 4);
        QVERIFY(g().gpib_in_use);
        QCOMPARE(g().ibsta, qint16(0));
        QCOMPARE(g().iberr, qint16(0));
    }
    {
        // Serial: the port is set up and opened; the generator is dropped.
        tb.serial.set_endpoint(&tb.bench.direct_line());
        Configure_Form f;
        f.Comms_choice[1]->setChecked(true);
        f.Comms_choice_Click(1);
        // List entry 3 is 9600, as the stored settings below show.
        f.Baud_Rate_combo->setCurrentIndex(3);
        f.Port_Choice[0]->setChecked(true);
        f.OK_button_Click();
        QVERIFY(tb.serial.is_open());
        QCOMPARE(tb.serial.settings(), QString("9600,N,8,1"));
        QCOMPARE(tb.serial.port(), 1);
        QVERIFY(g().serial_in_use);
        QVERIFY(!g().gpib_in_use);
        // The serial link drops the generator: the flag clears and the address becomes -1.
        QVERIFY(!g().maker_synth);
        QCOMPARE(g().synth_address, -1);
        // Serial is stored as Comms "1".
        QCOMPARE(tb.settings.values.value("Comms/Comms"), QString("1"));
        QCOMPARE(tb.settings.values.value("Serial/Settings"), QString("9600,N,8,1"));
    }
    {
        // A port held elsewhere keeps the window open with its own message.
        tb.serial.close();
        // The port now fails to open as held elsewhere.
        tb.serial.busy_elsewhere = true;
        tb.prompts.clear();
        // Cleared so the check below shows this OK did not set it.
        main.Tag.clear();
        Configure_Form f;
        f.Baud_Rate_combo->setCurrentIndex(3);
        f.OK_button_Click();
        QCOMPARE(tb.prompts.boxes(), QStringList({"Port already in use...please choose the other port."}));
        QVERIFY(main.Tag.isEmpty());
    }
}

// Each row is a stored key, the text typed or stored, the box OK shows (empty if the text is
// taken), the box load shows, and the setting afterwards. "&HD" and "&hd&" are taken as hex D,
// which is 13; any hex with extra characters, no hex digits or nothing after &H is refused. Phone
// texts with control characters, ";" or "&" are refused, and a text of only the allowed dial
// characters is kept verbatim.
void FrameTest::config_texts_refused_on_ok_and_at_load_data()
{
    QTest::addColumn<QString>("key");  // the stored key the box is saved under
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ok_box");    // the window's refusal; empty: taken
    QTest::addColumn<QString>("load_box");  // the start-up's refusal
    QTest::addColumn<QString>("held");      // the setting afterwards ("99" and "5550100" before)
    const QString address = "The RQ58xxK Address must be a number.";
    const QString synth = "The address of the Tolmare Synth Generator must be a number.";
    const QString phone = "The Phone Number may hold only digits, blanks and the dial characters , - ( ) + * # W P T !";
    const QString mismatch = "Error: Type mismatch";
    const QString invalid = "Error: Invalid property value";
    const QString meter_key = "GPIB/RQ58xxK", phone_key = "Modem/Phone Number";
    QTest::newRow("address text") << meter_key << "thirteen" << address << mismatch << "99";
    QTest::newRow("address hex") << meter_key << "&HD" << "" << "" << "13";
    QTest::newRow("address hex 32-bit") << meter_key << "&hd&" << "" << "" << "13";
    QTest::newRow("address no hex digits") << meter_key << "&Hzz" << address << mismatch << "99";
    QTest::newRow("address hex and more") << meter_key << "&H1;*RST" << address << mismatch << "99";
    QTest::newRow("address bare &H") << meter_key << "&H" << address << mismatch << "99";
    QTest::newRow("generator hex and more") << "GPIB/Tolmare Synth addr" << "&H5 5" << synth << mismatch << "99";
    QTest::newRow("phone with CR LF") << phone_key << "555\r\nAT&F;*RST" << phone << invalid << "5550100";
    QTest::newRow("phone with tab") << phone_key << "555\t1234" << phone << invalid << "5550100";
    QTest::newRow("phone with modem commands") << phone_key << "5551234;&F&W" << phone << invalid << "5550100";
    QTest::newRow("phone dial string") << phone_key << "9,(01) 555-1234 W*70#!+P T" << "" << "" << "9,(01) 555-1234 W*70#!+P T";
}

void FrameTest::config_texts_refused_on_ok_and_at_load()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, ok_box);
    QFETCH(QString, load_box);
    QFETCH(QString, held);
    // Reads the global that the row's key maps to as text, so every row compares one column.
    const auto setting = [&] {
        const Globals& gs = g();
        return key == "Modem/Phone Number" ? gs.phone_number
                                           : QString::number(key == "GPIB/RQ58xxK" ? gs.meter_address : gs.synth_address);
    };
    // Sets the values that a refused text must leave in place: 99 for both addresses and "5550100"
    // for the phone.
    const auto preset = [] {
        g().meter_address = 99;
        g().synth_address = 99;
        g().phone_number = "5550100";
    };
    {
        TestBench tb(TestBench::Link::None);
        // GPIB with no speed chosen, so only the box under test can refuse OK.
        g().comms_type = 2;
        preset();
        Configure_Form f;
        f.Baud_Rate_combo->setCurrentIndex(-1);
        // Generator option 0 keeps the generator address box in use, so its text is checked too.
        f.Synth_type_option[0]->setChecked(true);
        QLineEdit* box = key == "GPIB/RQ58xxK"         ? f.GPIB_address_box
                         : key == "Modem/Phone Number" ? f.Phone_Number_Box
                                                       : f.synth_addr_box;
        box->setText(text);
        // The box keeps the text exactly as typed, so OK sees the raw text.
        QCOMPARE(box->text(), text);
        f.OK_button_Click();
        QCOMPARE(tb.prompts.boxes(), ok_box.isEmpty() ? QStringList() : QStringList{ok_box});
        QCOMPARE(setting(), held);
        // The configuration is stored only when the text is taken.
        QCOMPARE(tb.settings.values.isEmpty(), !ok_box.isEmpty());
    }
    TestBench tb(TestBench::Link::None);
    store_full_config(tb.settings);
    // The load path: the same text goes straight into the store over the full configuration.
    tb.settings.values[key] = text;
    preset();
    module1::load_config();
    // The load's box names the place of the bad value, e.g. GPIB/RQ58xxK gives Section "GPIB", key
    // "RQ58xxK", in File "memory", each part after CR LF.
    const QString named = QString("\r\nSection \"%1\", key \"%2\"\r\nFile \"memory\"").arg(key.section('/', 0, 0), key.section('/', 1));
    QCOMPARE(tb.prompts.boxes(), load_box.isEmpty() ? QStringList() : QStringList{load_box + named});
    QCOMPARE(setting(), held);
}

// Modem ticked with no phone number: OK shows a box and leaves the window open, though the port is
// already open and Modem "True" already stored.
void FrameTest::config_form_modem_without_number_stays_open()
{
    TestBench tb(TestBench::Link::None);
    tb.serial.set_endpoint(&tb.bench.direct_line());
    sorvdemo main;
    Configure_Form f;
    f.Comms_choice[1]->setChecked(true);
    f.Comms_choice_Click(1);
    f.Baud_Rate_combo->setCurrentIndex(3);
    f.Modem_connection_check->setChecked(true);
    f.Phone_Number_Box->setText("");
    f.OK_button_Click();
    QCOMPARE(tb.prompts.boxes(),
             QStringList({"You must supply a phone number if you are going to use the Modem Connection."}));
    QCOMPARE(tb.settings.values.value("Modem/Modem"), QString("True"));  // already stored
    QVERIFY(tb.serial.is_open());
    // The main window's Tag stays empty while the form remains open.
    QVERIFY(main.Tag.isEmpty());

    tb.prompts.clear();
    // With a number, OK goes through with an informational box and sets the Tag to "ok".
    f.Phone_Number_Box->setText("5551234");
    f.OK_button_Click();
    QCOMPARE(tb.prompts.boxes(),
             QStringList({"You will be asked to connect to the Power Meter before you go into any of the modes first."}));
    QCOMPARE(main.Tag, QString("ok"));
}

// The close box acts like Cancel: the Tag is "cancled" and nothing is stored.
void FrameTest::config_form_close_box_is_cancel()
{
    TestBench tb(TestBench::Link::None);
    sorvdemo main;
    Configure_Form f;
    f.show();
    f.close();
    QCOMPARE(main.Tag, QString("cancled"));
    QVERIFY(tb.settings.values.isEmpty());
}

void FrameTest::help_window_texts()
{
    TestBench tb(TestBench::Link::None);
    QTemporaryDir dir;
    // Help files are looked up in this folder by the name in the main window's Tag.
    Help_Window::set_program_folder(dir.path());
    sorvdemo main;
    {
        main.Tag = "GSMhelp.txt";
        Help_Window h;
        // A missing file gives a message with the file's full path as the text.
        QCOMPARE(h.text, "The file: " + dir.path() + "/GSMhelp.txt was not found.");
    }
    {
        QFile f(dir.path() + "/empty.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        main.Tag = "empty.txt";
        Help_Window h;
        // An empty file gives an empty text and an empty box.
        QCOMPARE(h.text, QString());
        QCOMPARE(h.Text1->toPlainText(), QString());
    }
    {
        QFile f(dir.path() + "/two.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("first\nlast without end");
        f.close();
        main.Tag = "two.txt";
        Help_Window h;
        // Each line, the last one too, ends in CR LF, even where the file had LF or no line end.
        QCOMPARE(h.text, QString("first\r\nlast without end\r\n"));
        // A very low window keeps the box's last height.
        h.show();
        h.resize(500, 400);
        const int height = h.Text1->height();
        QVERIFY(height > 0);
        // Shrinking the window to 40 high leaves the box at the height it had.
        h.resize(500, 40);
        QCOMPARE(h.Text1->height(), height);
    }
    // Reset so later tests do not read from the removed temporary folder.
    Help_Window::set_program_folder(QString());
    // The shipped help files are all there.
    for (const char* name : {"Introhelp.txt", "confighelp.txt", "Modeshelp.txt", "profile.txt", "CDMAhelp.txt",
                             "GSMhelp.txt", "readout.txt", "source.txt"})
        QVERIFY2(QFile::exists(QString(PELMORA_HELP_SOURCE_DIR) + "/" + name), name);
}

void FrameTest::help_texts_keep_their_columns()
{
    // The shipped texts line up their columns with spaces: every character of a text as wide as a space
    // in the window's font (whatever the font says of its pitch), and no line wrapped.
    TestBench tb(TestBench::Link::None);
    // The shipped help texts are loaded from the folder they are built from.
    Help_Window::set_program_folder(QString(PELMORA_HELP_SOURCE_DIR));
    sorvdemo main;
    for (const char* name : {"Introhelp.txt", "confighelp.txt", "readout.txt", "Modeshelp.txt", "profile.txt",
                             "source.txt", "CDMAhelp.txt", "GSMhelp.txt"}) {
        main.Tag = name;
        Help_Window h;
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        // The width of a space in the box's font is the width every character must have.
        const QFontMetricsF metrics(h.Text1->font());
        const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
        QString other_widths;
        // Each character whose advance differs from a space by more than 0.01 px is listed once;
        // line ends are skipped.
        for (const QChar c : h.Text1->toPlainText())
            if (c != QLatin1Char('\n') && !other_widths.contains(c) &&
                qAbs(metrics.horizontalAdvance(QString(c)) - space) > 0.01)
                other_widths += c;
        QVERIFY2(other_widths.isEmpty(), qPrintable(QStringLiteral("%1 in %2: not %3 px wide: %4")
            .arg(name, QFontInfo(h.Text1->font()).family()).arg(space).arg(other_widths)));
        QAbstractTextDocumentLayout* layout = h.Text1->document()->documentLayout();
        for (QTextBlock b = h.Text1->document()->begin(); b.isValid(); b = b.next()) {
            // Asked first so the block is laid out and its line count reflects the box's width.
            layout->blockBoundingRect(b);
            // More than one line in a block means the text wrapped.
            QVERIFY2(b.layout()->lineCount() == 1, qPrintable(name + QStringLiteral(": ") + b.text()));
        }
    }
    Help_Window::set_program_folder(QString());
}

QTEST_MAIN(FrameTest)
#include "test_frame.moc"
