/*
 * Runs the readout mode window: it sets the power meter up on load, sends sensor, trigger and
 * calibration settings as controls change, and reads the meter in a loop, showing the last reading
 * and the reading rate. Form_Load keeps the menu bar and controls disabled until set-up succeeds
 * and closes the window if it fails. menuRun_Click runs start_test, which yields after each
 * reading. This lets Stop, Exit and the update menu act through shared state: stop_requested,
 * exit_pending, update_count and gs.test_running. Command texts come from the readout namespace;
 * this file decides when to send them and keeps menus and tabs in step with fast_mode and
 * display_on.
 */
#include "readout/readout_spd.h"

#include "frame/about_window.h"
#include "frame/fixed_label.h"
#include "frame/meter_limits.h"
#include "frame/meter_routines.h"
#include "frame/sorvdemo.h"
#include "link/app_error.h"
#include "link/globals.h"
#include "link/gpibgen.h"
#include "link/vbib32.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "readout/readout_rules.h"
#include "util/entry_rule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every sleep, yield and message box in this file goes through these two platform shortcuts.
Clock& clk() { return *platform().clock; }
Prompts& prompts() { return *platform().prompts; }

// The hourglass over one window while a setting is being made.
class WaitPointer {
public:
    explicit WaitPointer(QWidget* w) : w_(w) { w_->setCursor(Qt::WaitCursor); }
    ~WaitPointer() { w_->unsetCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

private:
    QWidget* w_;
};

// Right-aligned so the custom grid's captions line up against their boxes.
QLabel* caption_label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

readout_spd::readout_spd(QWidget* parent) : ModeWindow(parent)
{
    setWindowTitle(QStringLiteral("Readout mode"));
    build_controls();
    build_menus();
    // reading_buffer starts as all blanks at its fixed size.
    reading_buffer = readout::place_reading(QByteArray());
    // Whenever the screen's free area changes, the active window is refitted to it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { SysInfo1_DisplayChanged(); });
}

readout_spd::~readout_spd()
{
    // Deletes the please-wait window only while the pointer still holds one.
    if (please_wait_)
        delete please_wait_.data();
}

int readout_spd::meter() const { return g().meter_address; }

// Most meter commands of this window go through here, to the board and address kept in the
// globals.
void readout_spd::send(const QString& text) { vbib32::Send(g().gpib_board, meter(), text); }

// ---- layout --------------------------------------------------------------------------------------------

void readout_spd::build_controls()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    SSTab1 = new QTabWidget(central);
    outer->addWidget(SSTab1);
    setCentralWidget(central);

    // Tab 0: the sensors and the custom trigger set-up.
    auto* sensors_tab = new QWidget;
    auto* sensors_row = new QHBoxLayout(sensors_tab);
    // Sensor_Mode_opt holds three options per sensor at index s * 3 + m, the order
    // readout::sensor_mode_command decodes.
    QGroupBox* frames[2];
    for (int s = 0; s < 2; ++s) {
        frames[s] = new QGroupBox(s == 0 ? QStringLiteral("Sensor A") : QStringLiteral("Sensor B"), sensors_tab);
        auto* form = new QFormLayout(frames[s]);
        Averaging_combo[s] = new QComboBox(frames[s]);
        Averaging_combo[s]->addItems(readout::averaging_items());
        Averaging_combo[s]->setToolTip(QStringLiteral("Turn on averaging"));
        form->addRow(QStringLiteral("Average"), Averaging_combo[s]);
        range_hold_combo[s] = new QComboBox(frames[s]);
        range_hold_combo[s]->addItems(readout::range_hold_items());
        range_hold_combo[s]->setToolTip(QStringLiteral("Hold the meter in one of its ranges"));
        form->addRow(QStringLiteral("Range Hold "), range_hold_combo[s]);
        static const char* const mode_names[3] = {"Default (CW measurement)", "Modulating Signal", "Custom"};
        for (int m = 0; m < 3; ++m) {
            QRadioButton*& opt = Sensor_Mode_opt[s * 3 + m];
            opt = new QRadioButton(QLatin1String(mode_names[m]), frames[s]);
            form->addRow(opt);
        }
        // Each sensor starts in Default mode, so the custom frame starts hidden.
        Sensor_Mode_opt[s * 3]->setChecked(true);
        sensors_row->addWidget(frames[s]);
        connect(Averaging_combo[s], &QComboBox::activated, this, [this, s] { Averaging_combo_Click(s); });
        connect(range_hold_combo[s], &QComboBox::activated, this, [this, s] { range_hold_combo_Click(s); });
        for (int m = 0; m < 3; ++m) {
            const int index = s * 3 + m;
            connect(Sensor_Mode_opt[index], &QRadioButton::clicked, this, [this, index] { Sensor_Mode_opt_Click(index); });
        }
    }
    // Frame4, sensor B's box, is hidden by Form_Load on a single-input meter.
    Frame3 = frames[0];
    Frame4 = frames[1];

    Custom_frame = new QGroupBox(QStringLiteral("Custom Setup"), sensors_tab);
    auto* custom = new QGridLayout(Custom_frame);
    TrigSource = new QComboBox(Custom_frame);
    TrigSource->addItems(readout::trigger_source_items());
    TrigSource->setToolTip(QStringLiteral("Choose where the trigger is from"));
    custom->addWidget(caption_label(QStringLiteral("Source"), Custom_frame), 0, 0);
    custom->addWidget(TrigSource, 0, 1, 1, 2);
    Level = new QLineEdit(QStringLiteral("-15"), Custom_frame);
    Level->setToolTip(QStringLiteral("Select the Trigger level if Internal Triggering"));
    custom->addWidget(caption_label(QStringLiteral("Level"), Custom_frame), 1, 0);
    custom->addWidget(Level, 1, 1);
    custom->addWidget(new QLabel(QStringLiteral("dBm"), Custom_frame), 1, 2);
    auto* edges = new QWidget(Custom_frame);
    auto* edge_row = new QHBoxLayout(edges);
    edge_row->setContentsMargins(0, 0, 0, 0);
    InternalType[0] = new QRadioButton(QStringLiteral("Rising edge"), edges);
    InternalType[1] = new QRadioButton(QStringLiteral("Falling edge"), edges);
    InternalType[0]->setChecked(true);
    edge_row->addWidget(InternalType[0]);
    edge_row->addWidget(InternalType[1]);
    custom->addWidget(edges, 2, 0, 1, 3);
    Trigger_Delay_Box = new QLineEdit(QStringLiteral("1.00"), Custom_frame);
    custom->addWidget(caption_label(QStringLiteral("Trigger Delay"), Custom_frame), 3, 0);
    custom->addWidget(Trigger_Delay_Box, 3, 1);
    Trigger_Width_Box = new QLineEdit(QStringLiteral("20.00"), Custom_frame);
    custom->addWidget(caption_label(QStringLiteral("Trigger Width"), Custom_frame), 4, 0);
    custom->addWidget(Trigger_Width_Box, 4, 1);
    level_sent_ = SentText(Level);
    delay_sent_ = SentText(Trigger_Delay_Box);
    width_sent_ = SentText(Trigger_Width_Box);
    // Delay and width send when left; the level, Enter only, shows again what the meter has when left refused.
    put_back_when_left(
        Level, [](const QString& t) { return entry::sendable(t, meter_limits::kTriggerLevelDbm).has_value(); },
        [this] { return level_sent_.text(); });
    custom->setRowStretch(5, 1);
    // Stays hidden until update_custom_frame finds a Custom sensor that the current channel reads.
    Custom_frame->hide();
    sensors_row->addWidget(Custom_frame);
    sensors_row->addStretch(1);
    connect(TrigSource, &QComboBox::activated, this, [this] { TrigSource_Click(); });
    for (int e = 0; e < 2; ++e)
        connect(InternalType[e], &QRadioButton::clicked, this, [this, e] { InternalType_Click(e); });
    connect(Level, &QLineEdit::returnPressed, this, [this] { Level_Enter(); });
    connect(Trigger_Delay_Box, &QLineEdit::returnPressed, this, [this] { Trigger_Delay_Box_Done(); });
    connect(Trigger_Width_Box, &QLineEdit::returnPressed, this, [this] { Trigger_Width_Box_Done(); });
    // eventFilter sends the delay and width when focus leaves these boxes.
    Trigger_Delay_Box->installEventFilter(this);
    Trigger_Width_Box->installEventFilter(this);
    SSTab1->addTab(sensors_tab, QStringLiteral("Sensor(s) Setup"));

    // Tab 1: zero, calibration and the RF calibrator.
    auto* cal_tab = new QWidget;
    auto* cal_grid = new QGridLayout(cal_tab);
    for (int s = 0; s < 2; ++s) {
        const QString letter = readout::sensor_letter(s);
        Zero_but[s] = new QPushButton(QStringLiteral("Zero Sensor ") + letter, cal_tab);
        Cal_but[s] = new QPushButton(QStringLiteral("Cal Sensor ") + letter + QStringLiteral(" to 0dBm"), cal_tab);
        cal_grid->addWidget(Zero_but[s], 0, s);
        cal_grid->addWidget(Cal_but[s], 1, s);
        connect(Zero_but[s], &QPushButton::clicked, this, [this, s] { Zero_but_Click(s); });
        connect(Cal_but[s], &QPushButton::clicked, this, [this, s] { Cal_but_Click(s); });
    }
    RFCal_check = new QCheckBox(QStringLiteral("RF Calibrator ON/OFF"), cal_tab);
    RFCal_check->setToolTip(QStringLiteral("Turn the RF Calibrator on the Power Meter on or off."));
    cal_grid->addWidget(RFCal_check, 2, 0, 1, 2);
    cal_grid->setRowStretch(3, 1);
    cal_grid->setColumnStretch(2, 1);
    connect(RFCal_check, &QCheckBox::clicked, this, [this] { RFCal_check_Click(); });
    SSTab1->addTab(cal_tab, QStringLiteral("RF Calibrator"));

    // Tab 2: the reading and the rate figures.
    auto* timing_tab = new QWidget;
    auto* timing = new QGridLayout(timing_tab);
    readings = new FixedLabel(readout::placeholder_text(0), QStringLiteral("B/A -888.888 dBm"), timing_tab);
    readings->setToolTip(QStringLiteral("This display is updated every 50 readings"));
    QFont big = readings->font();
    // Twice the base size plus 4: a 9-point font becomes 22 points.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    readings->setFont(big);
    readings->setAlignment(Qt::AlignCenter);
    readings->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    readings->setAutoFillBackground(true);
    readings->setBackgroundRole(QPalette::Base);
    // Wide enough for the widest reading plus 40 pixels, and two lines high.
    readings->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("B/A -888.888 dBm")) + 40);
    readings->setMinimumHeight(QFontMetrics(big).height() * 2);
    timing->addWidget(readings, 0, 0, 1, 4);
    // Boxes that change every pass: redrawn at the screen's pace, without moving the layout.
    rdgs_per_sec = new FixedLabel(QString(), QStringLiteral("0000000"), timing_tab);
    avg_time = new FixedLabel(QString(), QStringLiteral("0000.00"), timing_tab);
    for (FixedLabel* box : {rdgs_per_sec, avg_time}) {
        box->set_box_look(true);
        box->setAlignment(Qt::AlignRight);
        // Capped at ten characters' width plus 16 so the rate boxes do not stretch across the tab.
        box->setMaximumWidth(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("0000000.00")) + 16);
    }
    timing->addWidget(rdgs_per_sec, 1, 0, Qt::AlignRight);
    timing->addWidget(new QLabel(QStringLiteral("rdgs/sec"), timing_tab), 1, 1);
    timing->addWidget(avg_time, 1, 2, Qt::AlignRight);
    timing->addWidget(new QLabel(QStringLiteral("time/rdg"), timing_tab), 1, 3);
    timing->setRowStretch(2, 1);
    SSTab1->addTab(timing_tab, QStringLiteral("Timings"));
}

void readout_spd::build_menus()
{
    menuFileBar = menuBar()->addMenu(QStringLiteral("&File"));
    menuExit = menuFileBar->addAction(QStringLiteral("E&xit"), this, [this] { menuExit_Click(); });

    menuControlBar = menuBar()->addMenu(QStringLiteral("&Control"));
    menuRun = menuControlBar->addAction(QStringLiteral("&Run"), this, [this] { menuRun_Click(); });
    menuStop = menuControlBar->addAction(QStringLiteral("&Stop"), this, [this] { menuStop_Click(); });
    menuReset = menuControlBar->addAction(QStringLiteral("R&eset to default setup"), this, [this] { menuReset_Click(); });
    menuFastest = menuControlBar->addAction(QStringLiteral("&Configure for fastest setup"), this,
                                            [this] { menuFastest_Click(); });
    menuFastMode = menuControlBar->addAction(QStringLiteral("&Fast Mode"), this, [this] { menuFastMode_Click(); });
    menuDisplay = menuControlBar->addAction(QStringLiteral("Power Meter &Display"), this, [this] { menuDisplay_Click(); });
    // The Fast Mode and Display marks follow fast_mode and display_on; Stop stays disabled until a
    // run starts.
    menuFastMode->setCheckable(true);
    menuDisplay->setCheckable(true);
    menuDisplay->setChecked(true);
    menuStop->setEnabled(false);

    menuMeasBar = menuBar()->addMenu(QStringLiteral("&Measurement"));
    static const char* const meas_names[6] = {"Measure &A",          "Measure &B",        "&Measure (A - B)",
                                              "M&easure (B - A)", "Mea&sure (A / B)", "Meas&ure (B / A)"};
    for (int i = 0; i < 6; ++i) {
        // Item i sets channel index i, the index readout's label table uses.
        menuMeas[i] = menuMeasBar->addAction(QLatin1String(meas_names[i]), this, [this, i] { menuMeas_Click(i); });
        menuMeas[i]->setCheckable(true);
    }
    menuMeas[0]->setChecked(true);

    menuUpdateBar = menuBar()->addMenu(QStringLiteral("This Display Update Every"));
    for (int i = 0; i < readout::update_item_count; ++i) {
        // Labels come from the same table as the counts, from "Every 500" down to "Every 1".
        menuDisplayUpdate[i] =
            menuUpdateBar->addAction(QStringLiteral("Every ") + QString::number(readout::update_count_for_item(i)), this,
                                     [this, i] { menuDisplayUpdate_Click(i); });
        menuDisplayUpdate[i]->setCheckable(true);
    }
    // The count is 50 at load: its item carries the mark from the start.
    menuDisplayUpdate[readout::update_item_for_count(50)]->setChecked(true);

    menuHelpBar = menuBar()->addMenu(QStringLiteral("&Help"));
    menuAbout = menuHelpBar->addAction(QStringLiteral("&About"), this, [this] { menuAbout_Click(); });
}

// ---- helpers -------------------------------------------------------------------------------------------

void readout_spd::update_custom_frame()
{
    // Options 2 and 5 are the Custom buttons of sensors A and B.
    const bool shown = readout::custom_frame_visible(Sensor_Mode_opt[2]->isChecked(), Sensor_Mode_opt[5]->isChecked(),
                                                     channel_index);
    // Returns when the frame already has the wanted visibility, so the window grows only on a
    // change.
    if (shown == !Custom_frame->isHidden())
        return;
    Custom_frame->setVisible(shown);
    // The frame needs room: the window grows to show it whole (an MDI child does not grow by itself).
    if (shown) {
        QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        // The tab's shortfall on each axis, with negatives clamped to 0. A hint of 600x400 against
        // a size of 500x420 gives 100x0, and the window grows 100 wide.
        const QSize short_by = (SSTab1->sizeHint() - SSTab1->size()).expandedTo(QSize(0, 0));
        if (!short_by.isNull())
            frame->resize(frame->size() + short_by);
    }
}

void readout_spd::set_run_menus(bool running)
{
    // While running, Stop is the only one of these enabled, so no reset, fast-mode or fastest
    // set-up starts during the loop.
    for (QAction* a : {menuFastMode, menuFastest, menuReset, menuRun})
        a->setEnabled(!running);
    menuStop->setEnabled(running);
}

bool readout_spd::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box sends its value only once the menu bar is enabled, which happens after
    // Form_Load's set-up succeeds. The event always goes on to ModeWindow.
    if ((watched == Trigger_Delay_Box || watched == Trigger_Width_Box) && left_by_user(event) && menuBar()->isEnabled()) {
        if (watched == Trigger_Delay_Box)
            Trigger_Delay_Box_Done();
        else
            Trigger_Width_Box_Done();
    }
    return ModeWindow::eventFilter(watched, event);
}

// ---- set-up and closing --------------------------------------------------------------------------------

void readout_spd::Form_Load()
{
    Globals& gs = g();
    // Nothing of this window acts until the meter is set up.
    menuBar()->setEnabled(false);
    centralWidget()->setEnabled(false);
    // The please-wait window is dismissed whether set-up succeeds or fails.
    please_wait_ = new PleaseWait(sorvdemo::instance());
    clk().yield(true);

    exit_pending = false;
    // stop_requested starts true and test_running false, so no loop runs before Run. update_count
    // 50 matches the menu's initial mark.
    stop_requested = true;
    gs.test_running = false;
    update_count = 50;

    const int board = gs.gpib_board;
    bool ok = false;
    try {
        // Interface clear, then device clear, then half a second before the meter is first asked
        // anything.
        vbib32::SendIFC(board);
        gpibgen::gpib_error(QStringLiteral("Readout IFC"));
        vbib32::DevClear(board, meter());
        clk().sleep_ms(500);

        // A single-input meter loses sensor B's box and every Measurement item except Measure A.
        two_input = !module1::is_single_channel_meter(board, meter());
        if (!two_input) {
            Frame4->hide();
            for (int i = 1; i < 6; ++i)
                menuMeas[i]->setEnabled(false);
        }

        if (readout::has_reading_mode(gs.meter_model)) {
            // Only these models are asked for their reading mode. A CDMA reply switches the meter
            // to RDMODE STAND, followed by a 12-second wait.
            send(QStringLiteral("RDMODE?"));
            QByteArray reply = vbib32::fixed_buffer(50);
            vbib32::Receive(board, meter(), reply);
            if (readout::reading_mode_needs_change(vbib32::text_of(reply))) {
                send(QStringLiteral("RDMODE STAND"));
                clk().sleep_ms(12000);
            }
        }

        // ok comes from this reset-and-setup step. The steps after it still run and can turn ok
        // false only by throwing.
        ok = gpibgen::configure_with_opc(readout::setup_command(gs.serial_in_use), 13, board, meter());
        if (gs.serial_in_use) {
            // The serial link has no display or fast-mode commands.
            menuFastest->setVisible(false);
            menuFastMode->setVisible(false);
            menuDisplay->setVisible(false);
        }

        // Both sensors, sensor B even on a single-input meter, get range hold Auto and averaging
        // OFF, matching each combo's first item.
        for (int s = 0; s < 2; ++s) {
            range_hold_combo[s]->setCurrentIndex(0);
            send(readout::range_hold_command(s, 0));
        }
        for (int s = 0; s < 2; ++s) {
            Averaging_combo[s]->setCurrentIndex(0);
            module1::set_averaging(readout::sensor_letter(s), readout::averaging_count(Averaging_combo[s]->currentText()));
        }
        TrigSource->setCurrentIndex(0);
        // Throws AppError when gpib_error reports a non-zero result, and the catch below then
        // fails the set-up.
        send_trigger_source();
    } catch (const AppError&) {
        // An instrument that fails during the set-up fails the set-up.
        ok = false;
    }

    if (ok) {
        // The board's unit descriptor is used in place of the board number when the globals mark
        // it valid.
        vbib32::ibtmo(gs.gpib_board_ud_valid ? gs.gpib_board_ud : board, 12);
        fast_mode = false;
        display_on = true;
        menuDisplay->setChecked(true);
        menuFastMode->setChecked(false);
        PleaseWait::dismiss(please_wait_);
        menuBar()->setEnabled(true);
        centralWidget()->setEnabled(true);
    } else {
        // On failure the user is told, and the window closes rather than staying disabled.
        prompts().message_box(QStringLiteral("Quiting Readout Mode"), Prompts::Buttons::Ok, Prompts::Icon::Critical,
                              QStringLiteral("Pelmora"));
        PleaseWait::dismiss(please_wait_);
        request_close();
    }
}

void readout_spd::Form_Unload()
{
    Globals& gs = g();
    // Nothing of this window may start while it says goodbye to the meter.
    setEnabled(false);
    PleaseWait::dismiss(please_wait_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clk().yield();
    // A running loop sees this between passes and ends.
    stop_requested = true;
    // The leave command goes first, then event enables are cleared with *ESE 0 and *SRE 0. Each
    // send is followed by gpib_error with its label.
    send(readout::leave_command(gs.serial_in_use));
    gpibgen::gpib_error(QStringLiteral("Put in readout mode and clearout"));
    send(QStringLiteral("*CLS;*ESE 0;*SRE 0"));
    gpibgen::gpib_error(QStringLiteral("Clear events"));
    clk().sleep_ms(100);
    QApplication::restoreOverrideCursor();
    clk().yield();
}

// ---- run loop ------------------------------------------------------------------------------------------

void readout_spd::menuRun_Click()
{
    // Run is ignored while a loop is running, so only one start_test runs at a time.
    if (unloaded() || g().test_running)
        return;
    guarded([this] { start_test(); });
    // Exit during a run only sets exit_pending; the close happens here, once start_test has
    // returned.
    if (exit_pending)
        request_close();
}

void readout_spd::start_test()
{
    Globals& gs = g();
    Clock& clock = clk();
    const int board = gs.gpib_board;
    const int address = meter();
    // Sent before each reading on the normal path.
    static const QByteArray request = QByteArrayLiteral("O 1");

    stop_requested = false;
    set_run_menus(true);
    // The driver's talk-once calls exist on GPIB only.
    const bool fast_path = fast_mode && !gs.serial_in_use;
    // The fast path sends FAST ON and sets up the driver's receive once; each reading after that
    // is only received.
    if (fast_path) {
        vbib32::Send(board, address, QByteArrayLiteral("FAST ON"));
        vbib32::ReceiveSetup(board, address);
    }
    gs.test_running = true;

    QByteArray buffer = vbib32::fixed_buffer(readout::reading_buffer_size);
    // The flags are checked only between passes, so Stop takes effect after the current pass of n
    // readings. A reply with no bytes ends the run at once.
    while (!stop_requested && gs.test_running) {
        const qint64 t0 = clock.now_us();
        // update_count is read once per pass, so an update-menu change applies from the next pass.
        const int n = update_count;
        int arrived = 0;
        bool shown = false;
        // A pass cut short is timed up to its last reading: the wait for the missing one is no reading.
        qint64 t_last = t0;
        bool cut_short = false;
        for (int i = 0; i < n; ++i) {
            if (fast_path) {
                vbib32::RcvRespMsg(board, buffer);
            } else {
                vbib32::Send(board, address, request);
                vbib32::Receive(board, address, buffer);
            }
            // gs.ibcnt is taken as the reply's byte count; zero or less ends the run with a
            // message.
            const int count = gs.ibcnt;
            if (count <= 0) {
                cut_short = true;
                prompts().message_box(QStringLiteral("No data read"), Prompts::Buttons::Ok, Prompts::Icon::Critical,
                                      QStringLiteral("Pelmora"));
                stop_requested = true;
                break;
            }
            t_last = clock.now_us();
            ++arrived;
            const QByteArray reply = buffer.left(count);
            // Only replies that parse as a reading replace reading_buffer, but every arrived reply
            // still counts toward the rate.
            if (readout::is_reading(reply)) {
                reading_buffer = readout::place_reading(reply);
                shown = true;
            }
            // Yielding after each reading lets Stop, Exit and menu clicks be handled during a
            // pass.
            clock.yield();
        }
        // Example: 50 readings in 250,000 µs give 5 ms per reading, shown as "5.00", and "200"
        // readings per second.
        const qint64 t1 = cut_short ? t_last : clock.now_us();

        const readout::RateFigures figures = readout::rate_figures(t1 - t0, arrived);
        last_ms_per_reading = figures.ms_per_reading;
        avg_time->setText(figures.avg_time);
        rdgs_per_sec->setText(figures.rdgs_per_sec);
        // A pass without a valid reading leaves the display as it was.
        if (shown) {
            // Shown at the screen's next frame: the loop yields next, and a display every reading must not
            // make every reading wait for the screen.
            readings->setText(readout::reading_text(channel_index, reading_buffer));
        }
        clock.yield();
    }

    // Cleared on every way out of the loop, so Run is accepted again.
    gs.test_running = false;
    set_run_menus(false);
}

// Only sets a flag: start_test stops after the pass it is in.
void readout_spd::menuStop_Click() { stop_requested = true; }

void readout_spd::menuExit_Click()
{
    if (unloaded())
        return;
    // During a run, the close is left to menuRun_Click after the loop ends.
    if (g().test_running) {
        stop_requested = true;
        exit_pending = true;
        return;
    }
    request_close();
}

// ---- fastest set-up ------------------------------------------------------------------------------------

void readout_spd::menuFastest_Click()
{
    guarded([this] {
        {
            // The inner block drops the wait cursor before the final yield.
            WaitPointer wait(this);
            clk().yield();
            set_fastest_readout();
        }
        clk().yield();
    });
}

void readout_spd::set_fastest_readout()
{
    const int board = g().gpib_board;
    // Each step's gpib_error result is ignored; only the *OPC wait below decides the outcome.
    const auto step = [this](const QString& text, const QString& label) {
        send(text);
        gpibgen::gpib_error(label);
    };
    vbib32::DevClear(board, meter());
    clk().sleep_ms(100);
    step(QStringLiteral("*CLS;*ESE 0;*SRE 0"), QStringLiteral("Clear events"));
    step(QStringLiteral("FAST OFF;DISP ON"), QStringLiteral("Start fastest setup"));
    step(readout::fastest_first_command(), QStringLiteral("FASTEST readout config"));
    step(readout::fastest_second_command(two_input), QStringLiteral("FASTEST readout config"));
    // Waits for the *OPC that fastest_second_command ends with.
    if (!gpibgen::wait_opc(13, meter(), board)) {
        prompts().message_box(QStringLiteral("Could not setup sorvane"), Prompts::Buttons::Ok, Prompts::Icon::Critical,
                              QStringLiteral("RQ5810 demo programme"));
        // On failure only the Control menu is disabled, leaving File, Measurement and Help usable.
        exit_only();
    } else {
        // On success the window is in fast mode with the display off: both settings tabs are
        // disabled and the Timings tab is shown.
        display_on = false;
        menuDisplay->setChecked(false);
        menuDisplay->setEnabled(false);
        fast_mode = true;
        menuFastMode->setChecked(true);
        SSTab1->setTabEnabled(0, false);
        SSTab1->setTabEnabled(1, false);
        SSTab1->setCurrentIndex(2);
    }
    // Whatever the outcome, events are cleared, FAST ON is sent and two seconds pass.
    step(QStringLiteral("*CLS;*ESE 0;*SRE 0"), QStringLiteral("Clear events"));
    step(QStringLiteral("FAST ON"), QStringLiteral("Set FAST on"));
    clk().sleep_ms(2000);
    clk().yield();
}

void readout_spd::exit_only()
{
    // Both the menu and its entry on the menu bar are disabled.
    menuControlBar->setEnabled(false);
    menuControlBar->menuAction()->setEnabled(false);
}

// ---- Control menu --------------------------------------------------------------------------------------

void readout_spd::menuFastMode_Click()
{
    guarded([this] {
        WaitPointer wait(this);
        clk().yield();
        // Turning fast mode on disables the Display menu and both settings tabs and shows Timings.
        // Turning it off restores them, takes the Display mark from display_on, and shows the RF
        // Calibrator tab.
        if (!fast_mode) {
            send(QStringLiteral("FAST ON"));
            gpibgen::gpib_error(QStringLiteral("Fast on"));
            menuFastMode->setChecked(true);
            menuDisplay->setEnabled(false);
            menuDisplay->setChecked(false);
            SSTab1->setTabEnabled(0, false);
            SSTab1->setTabEnabled(1, false);
            SSTab1->setCurrentIndex(2);
            fast_mode = true;
        } else {
            send(QStringLiteral("FAST OFF"));
            gpibgen::gpib_error(QStringLiteral("Fast off"));
            menuFastMode->setChecked(false);
            menuDisplay->setEnabled(true);
            menuDisplay->setChecked(display_on);
            SSTab1->setTabEnabled(0, true);
            SSTab1->setTabEnabled(1, true);
            SSTab1->setCurrentIndex(1);
            fast_mode = false;
        }
        // The wait cursor stays on through a two-second pause after the switch.
        clk().sleep_ms(2000);
        clk().yield();
    });
}

void readout_spd::menuDisplay_Click()
{
    guarded([this] {
        {
            WaitPointer wait(this);
            clk().yield();
            // Flips the meter's display and display_on together.
            if (!display_on) {
                send(QStringLiteral("DISP ON"));
                gpibgen::gpib_error(QStringLiteral("Disp on"));
                display_on = true;
            } else {
                send(QStringLiteral("DISP OFF"));
                gpibgen::gpib_error(QStringLiteral("Disp off"));
                display_on = false;
            }
            menuDisplay->setChecked(display_on);
            clk().sleep_ms(1000);
        }
        clk().yield();
    });
    // Qt toggled the mark on the click; it follows the meter's state instead.
    menuDisplay->setChecked(display_on);
}

void readout_spd::menuReset_Click()
{
    guarded([this] {
        {
            WaitPointer wait(this);
            clk().yield();
            vbib32::DevClear(g().gpib_board, meter());
            clk().sleep_ms(1000);
            // Skipped on the serial link, as in setup_command.
            if (!g().serial_in_use) {
                send(QStringLiteral("FAST OFF"));
                clk().sleep_ms(500);
                send(QStringLiteral("DISP ON"));
            }
            send(QStringLiteral("*RST"));
            gpibgen::gpib_error(QStringLiteral("Set default"));
            clk().sleep_ms(2000);
            // The window's state follows the reset: fast mode off, display on, both tabs enabled.
            // The combos and trigger boxes keep what they show.
            fast_mode = false;
            display_on = true;
            menuDisplay->setChecked(true);
            menuDisplay->setEnabled(true);
            menuFastMode->setChecked(false);
            menuFastMode->setEnabled(true);
            SSTab1->setTabEnabled(0, true);
            SSTab1->setTabEnabled(1, true);
        }
        clk().yield();
    });
}

void readout_spd::menuMeas_Click(int index)
{
    // Any index outside the channel table does nothing.
    if (unloaded() || index < 0 || index >= readout::channel_count)
        return;
    // The marks are kept exclusive by hand: all cleared, then the chosen one set.
    for (QAction* a : menuMeas)
        a->setChecked(false);
    menuMeas[index]->setChecked(true);
    // channel_index picks the label for later readings and the sensors the custom frame checks.
    // The placeholder shows until a pass brings a reading.
    channel_index = index;
    send(readout::measure_command(index));
    readings->setText(readout::placeholder_text(index));
    update_custom_frame();
}

void readout_spd::menuDisplayUpdate_Click(int index)
{
    if (index < 0 || index >= readout::update_item_count)
        return;
    for (QAction* a : menuDisplayUpdate)
        a->setChecked(false);
    menuDisplayUpdate[index]->setChecked(true);
    // start_test picks up the new count at its next pass.
    update_count = readout::update_count_for_item(index);
}

void readout_spd::menuAbout_Click()
{
    guarded([] {
        if (sorvdemo* main = sorvdemo::instance())
            main->show_help(QStringLiteral("readout.txt"));
    });
}

// ---- sensor settings -----------------------------------------------------------------------------------

void readout_spd::Averaging_combo_Click(int sensor)
{
    if (unloaded())
        return;
    // AUTO reaches set_averaging as -1; other items pass through readout::averaging_count.
    module1::set_averaging(readout::sensor_letter(sensor),
                           readout::averaging_count(Averaging_combo[sensor]->currentText()));
}

void readout_spd::range_hold_combo_Click(int sensor)
{
    if (unloaded())
        return;
    // The combo index is the range sent: 0 for Auto, 1 to 5 for the numbered ranges.
    send(readout::range_hold_command(sensor, range_hold_combo[sensor]->currentIndex()));
}

void readout_spd::Sensor_Mode_opt_Click(int index)
{
    if (unloaded() || index < 0 || index > 5)
        return;
    // Recheck the custom frame, because options 2 and 5 decide whether it shows.
    send(readout::sensor_mode_command(index));
    update_custom_frame();
}

// ---- trigger -------------------------------------------------------------------------------------------

void readout_spd::send_trigger_source()
{
    const int index = TrigSource->currentIndex();
    // The edge buttons are enabled for every source except Continuous.
    const bool edges = readout::edge_options_enabled(index);
    InternalType[0]->setEnabled(edges);
    InternalType[1]->setEnabled(edges);
    send(readout::trigger_source_command(index));
    // From Form_Load the throw fails the set-up; from the Source combo it goes to guarded.
    if (gpibgen::gpib_error(QStringLiteral("Update trigger source")) != 0)
        throw AppError(AppError::meter);
}

void readout_spd::send_trigger_edge()
{
    // The falling-edge button decides: checked gives item 1, FALL.
    send(readout::trigger_edge_command(InternalType[1]->isChecked() ? 1 : 0));
    if (gpibgen::gpib_error(QStringLiteral("Update internal Trigger Type")) != 0)
        throw AppError(AppError::meter);
}

void readout_spd::set_internal_trig_level(double level)
{
    send(readout::trigger_level_command(level));
    if (gpibgen::gpib_error(QStringLiteral("Update internal trig level")) != 0)
        throw AppError(AppError::meter);
}

void readout_spd::TrigSource_Click()
{
    guarded([this] { send_trigger_source(); });
}

void readout_spd::InternalType_Click(int index)
{
    if (index < 0 || index > 1)
        return;
    // The clicked button is checked before sending, so send_trigger_edge reads the new edge.
    InternalType[index]->setChecked(true);
    guarded([this] { send_trigger_edge(); });
}

void readout_spd::Level_Enter()
{
    guarded([this] {
        {
            WaitPointer wait(this);
            clk().yield();
            // The level is sent only when entry::sendable accepts the text against
            // kTriggerLevelDbm and level_sent_.commit returns true. level->value is read only in
            // that case.
            const auto level = entry::sendable(Level->text(), meter_limits::kTriggerLevelDbm);
            if (level_sent_.commit(level.has_value()))
                set_internal_trig_level(level->value);
        }
        clk().yield();
    });
}

void readout_spd::Trigger_Delay_Box_Done()
{
    // Reached by Enter and by leaving the box. A command is sent only when delay_sent_.commit
    // passes one on.
    if (!unloaded())
        if (const auto command = delay_sent_.commit(readout::trigger_delay_command(Trigger_Delay_Box->text())))
            send(*command);
}

void readout_spd::Trigger_Width_Box_Done()
{
    // Same as the delay box, with width_sent_ and the width limit.
    if (!unloaded())
        if (const auto command = width_sent_.commit(readout::trigger_width_command(Trigger_Width_Box->text())))
            send(*command);
}

// ---- RF calibrator tab ---------------------------------------------------------------------------------

void readout_spd::Zero_but_Click(int sensor)
{
    guarded([this, sensor] {
        const Globals& gs = g();
        // The zero is taken with no RF on the sensor: the maker's generator is switched off around it.
        if (gs.maker_synth)
            vbib32::Send(gs.gpib_board, gs.synth_address, QStringLiteral("RF0"));
        module1::zero_sensor(this, readout::sensor_letter(sensor));
        if (gs.maker_synth)
            vbib32::Send(gs.gpib_board, gs.synth_address, QStringLiteral("RF1"));
    });
}

void readout_spd::Cal_but_Click(int sensor)
{
    guarded([this, sensor] { module1::cal_sensor(this, readout::sensor_letter(sensor)); });
}

void readout_spd::RFCal_check_Click()
{
    if (unloaded())
        return;
    // isChecked already gives the state after the click, so the command matches the box.
    send(readout::rfcal_command(RFCal_check->isChecked()));
}

// ---- display change ------------------------------------------------------------------------------------

void readout_spd::SysInfo1_DisplayChanged()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The application's active window is fitted, which need not be this window. Nothing happens
    // without a primary screen or an active window.
    QWidget* active = QApplication::activeWindow();
    if (!screen || !active)
        return;
    const QRect fitted = readout::fit_to_work_area(active->geometry(), screen->availableGeometry());
    // The geometry is set only when the fit changed it.
    if (fitted != active->geometry())
        active->setGeometry(fitted);
}
