/*
 * Runs the GSM slot tester window: it builds the menus, the slot graph and one figure label per
 * slot, and puts the meter into its test settings on load. Run disables the menus and start_test
 * repeats run_pass, which asks the meter for an OGBD trace into reply_buffer, tests it with
 * is_counted_trace_block, decodes it over graph_trace, splits it into slot_average and then draws
 * and labels the slots. frame describes the slots; setup must follow each change of it, as it
 * resizes slot_average and lblslotavg to gsm_slots and lays them out again through Form_Resize.
 * gsm_stop_requested ends the loop after a pass, and gsm_exit_pending keeps the menus off while
 * the window closes.
 */
#include "gsm/frm_gsm.h"

#include "frame/data_file.h"
#include "frame/form_area.h"
#include "frame/meter_routines.h"
#include "frame/page_setup.h"
#include "frame/sorvdemo.h"
#include "frame/ui_scopes.h"
#include "gsm/frm_gsm_config.h"
#include "gsm/gsm_layout.h"
#include "link/globals.h"
#include "link/gpibgen.h"
#include "link/vbib32.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/prompts.h"

#include <QApplication>
#include <climits>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLocale>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Room for the 811-byte trace block and more.
constexpr int kReplyBufferSize = 1600;
const QString kCommsError = QStringLiteral("Comms Error");

Clock& clk() { return *platform().clock; }
Prompts& prompts() { return *platform().prompts; }

// No gpib_error call follows this send, unlike the sends of run_pass and Form_Unload.
void send_unchecked(const QString& text)
{
    vbib32::Send(g().gpib_board, g().meter_address, text, vbib32::NLend);
}

}  // namespace

// The printer chosen with "Printer Setup...", kept for each print.
struct frmGSM::Printing {
    PageSetup page_setup;
};

// ============================================================================================== building

frmGSM::frmGSM(QWidget* parent)
    : ModeWindow(parent), reply_buffer(vbib32::fixed_buffer(kReplyBufferSize)), printing_(std::make_unique<Printing>())
{
    setWindowTitle(QStringLiteral("GSM Slot Tester"));
    auto* area = new FormArea(this);
    form_ = area;
    setCentralWidget(form_);
    form_->setMouseTracking(true);
    // The filter lets a mouse move over the form hide the hover label (see eventFilter).
    form_->installEventFilter(this);
    build_menus();

    Frame1 = new QGroupBox(QStringLiteral("GSM Slots"), form_);
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    cmdResetAvg = new QPushButton(QStringLiteral("Reset Average"), Frame1);
    // The button's place is held in twips and converted with this window's DPI.
    cmdResetAvg->setGeometry(twips_to_px_x(gsm::kResetButton.left()), twips_to_px_y(gsm::kResetButton.top()),
                             twips_to_px_x(gsm::kResetButton.width()), twips_to_px_y(gsm::kResetButton.height()));
    // menuAvg_Click enables it for any averaging item but the first, which starts checked.
    cmdResetAvg->setEnabled(false);
    connect(cmdResetAvg, &QPushButton::clicked, this, guarded_slot([this] { cmdResetAvg_Click(); }));
    Slot_graph = new CanvasWidget(Frame1);
    Slot_graph->setMouseTracking(true);
    // Only x is passed on: the slot under the pointer is found from its horizontal position.
    connect(Slot_graph, &CanvasWidget::mouse_move, this, [this](double x, double, Qt::MouseButtons) {
        Slot_graph_MouseMove(x);
    });
    // A child of the graph, so its position is in graph coordinates, as Slot_graph_MouseMove sets
    // it.
    mouselabel = new QLabel(Slot_graph);
    mouselabel->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid gray; padding: 1px; }"));
    mouselabel->hide();

    // Never smaller than the layout can use; the designed size to start with.
    form_->setMinimumSize(twips_to_px_x(gsm::kMinOuterWidth - gsm::kBorderWidth),
                          twips_to_px_y(gsm::kMinOuterHeight - gsm::kBorderHeight));
    resize(designed_size());
    area->on_resize = [this] { Form_Resize(); };
}

QSize frmGSM::designed_size() const
{
    // The menu bar's height is added since it sits inside the window above the central form.
    return {twips_to_px_x(gsm::kClientWidth), twips_to_px_y(gsm::kClientHeight) + menuBar()->sizeHint().height()};
}

frmGSM::~frmGSM() = default;

void frmGSM::build_menus()
{
    // Wraps a member handler in guarded_slot; Exit and Stop are connected directly without it.
    const auto on = [this](void (frmGSM::*handler)()) { return guarded_slot([this, handler] { (this->*handler)(); }); };
    menuFileBar = menuBar()->addMenu(QStringLiteral("&File"));
    menuSave = menuFileBar->addAction(QStringLiteral("Save Graph"), this, on(&frmGSM::menuSave_Click));
    menuPrintSetup = menuFileBar->addAction(QStringLiteral("Printer Setup..."), this, on(&frmGSM::menuPrintSetup_Click));
    menuPrint = menuFileBar->addAction(QStringLiteral("Print"), this, on(&frmGSM::menuPrint_Click));
    menuExit = menuFileBar->addAction(QStringLiteral("E&xit"), this, [this] { menuExit_Click(); });
    menuControlBar = menuBar()->addMenu(QStringLiteral("Control"));
    menuconfig = menuControlBar->addAction(QStringLiteral("Configure..."), this, on(&frmGSM::menuconfig_Click));
    menuRun = menuControlBar->addAction(QStringLiteral("Run"), this, on(&frmGSM::menuRun_Click));
    menuStop = menuControlBar->addAction(QStringLiteral("Stop"), this, [this] { menuStop_Click(); });
    // Stop is enabled only while menuRun_Click's run is going.
    menuStop->setEnabled(false);
    menuDisplay = menuControlBar->addAction(QStringLiteral("Power Meter Display"), this, on(&frmGSM::menuDisplay_Click));
    menuDisplay->setCheckable(true);
    // menuDisplay_Click sends what the mark says after the click has flipped it, so this matches
    // the display being on.
    menuDisplay->setChecked(true);
    menuReset = menuControlBar->addAction(QStringLiteral("Reset Power Meter Comms"), this, on(&frmGSM::menuReset_Click));
    menuAvgBar = menuBar()->addMenu(QStringLiteral("Averaging"));
    // One checkable item per menuAvg entry, captioned from gsm::kAveragingItems; its index n goes
    // to menuAvg_Click.
    for (int n = 0; n < int(menuAvg.size()); ++n) {
        QAction* a = menuAvgBar->addAction(gsm::kAveragingItems[n], this, guarded_slot([this, n] { menuAvg_Click(n); }));
        a->setCheckable(true);
        menuAvg[std::size_t(n)] = a;
    }
    menuAvg[0]->setChecked(true);
    menuHelpBar = menuBar()->addMenu(QStringLiteral("Help"));
    menuAbout = menuHelpBar->addAction(QStringLiteral("About"), this, on(&frmGSM::menuAbout_Click));
}

// 1440 twips to an inch: e.g. 1440 twips at 96 dpi give 96 px; lround rounds halves away from
// zero.
int frmGSM::twips_to_px_x(double t) const { return int(std::lround(t * logicalDpiX() / 1440.0)); }

int frmGSM::twips_to_px_y(double t) const { return int(std::lround(t * logicalDpiY() / 1440.0)); }

// ============================================================================================== plumbing

QString frmGSM::error_title() const { return Prompts::default_title(); }

void frmGSM::request_stop()
{
    // Exit, the close box or the main window's closing during a run: the loop ends after its pass and the
    // window then closes.
    gsm_stop_requested = true;
    // Also keeps menuRun_Click from enabling the menus again once start_test returns.
    gsm_exit_pending = true;
}

bool frmGSM::eventFilter(QObject* watched, QEvent* event)
{
    // Moves over the form, the frame or a figure label hide the hover label; moves over the graph
    // update it through mouse_move instead.
    if (event->type() == QEvent::MouseMove && watched != Slot_graph)
        hide_mouse_label();
    return ModeWindow::eventFilter(watched, event);
}

// ============================================================================================== life cycle

void frmGSM::Form_Load()
{
    // Shown in the main window at the designed size. The frame's own size means nothing before it is
    // shown; its margins (border and title bar) are already set.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->resize(designed_size().grownBy(sub->contentsMargins()));
    // A default description; setup then sizes slot_average and the labels from its gsm_slots.
    frame = gsm::FrameDescription{};
    setup();
    send_unchecked(QStringLiteral("OPMD PROFILE"));
    send_unchecked(QStringLiteral("GRAVG OFF"));
    send_unchecked(QStringLiteral("GTDLY 0; GTGW 5.5ms; GTSRC EXTTTL"));
    // Cleared so that no stop or close asked for before loading ends the first run.
    gsm_stop_requested = false;
    gsm_exit_pending = false;
}

void frmGSM::Form_Unload()
{
    // Nothing may start while the leaving commands go out.
    menuBar()->setEnabled(false);
    // With the form off as well, no button can be clicked during the two seconds below.
    form_->setEnabled(false);
    {
        // The hourglass ends with this block, before the final yield.
        const Hourglass hourglass;
        clk().yield();
        // *RST resets the meter and DISP ON turns its display back on, whatever menuDisplay last
        // sent.
        vbib32::Send(g().gpib_board, g().meter_address, "*RST;DISP ON;opmd digit", vbib32::NLend);
        gpibgen::gpib_error(QStringLiteral("Exit form"));
        clk().sleep_ms(2000);
    }
    // The main window's menus come back through on_unloaded.
    clk().yield();
}

// ============================================================================================== layout

void frmGSM::Form_Resize()
{
    // Twips per pixel, e.g. 15 at 96 dpi.
    const double tx = 1440.0 / logicalDpiX();
    const double ty = 1440.0 / logicalDpiY();
    // The layout works on the outer size in twips, so the border is added back to the form's
    // client size.
    const QSizeF outer(form_->width() * tx + gsm::kBorderWidth, form_->height() * ty + gsm::kBorderHeight);
    const int labels = int(lblslotavg.size());
    // The figure fit comes first because the number of rows it picks changes the layout.
    const gsm::FigureFit fit = fit_slot_figures(outer, tx, ty);
    const auto layout = gsm::layout_for(outer, frame.gsm_slots, labels, fit.rows);
    if (!layout)
        return;  // too small to lay out: the controls stay as they are
    Frame1->setGeometry(gsm::to_pixels(layout->frame, tx, ty));
    Slot_graph->setGeometry(gsm::to_pixels(layout->graph, tx, ty));
    QFont f = figure_font();
    // Without a point size from the fit the labels keep the plain font and are hidden below.
    if (fit.points)
        f.setPointSizeF(*fit.points);
    for (int n = 0; n < labels; ++n) {
        QLabel* label = lblslotavg[std::size_t(n)];
        label->setGeometry(gsm::to_pixels(layout->labels[std::size_t(n)], tx, ty));
        label->setFont(f);
        // Too narrow for a readable figure even in two rows: the hover label shows the slot's value instead.
        label->setVisible(fit.points.has_value());
    }
    // The scale is set for the slot count before Draw_Slots draws on it.
    gsm::set_graph_scale(Slot_graph->canvas(), frame.gsm_slots);
    Draw_Slots();
}

QFont frmGSM::figure_font() const
{
    QFont f = font();
    // A font set in pixels reports no point size; QFontInfo gives the size actually used.
    if (f.pointSizeF() <= 0)
        f.setPointSizeF(QFontInfo(f).pointSizeF());
    return f;
}

gsm::FigureFit frmGSM::fit_slot_figures(QSizeF outer, double tx, double ty) const
{
    // With no labels there is nothing to fit, and the default fit is returned.
    if (lblslotavg.empty())
        return {};
    const QFont f = figure_font();
    // The widest figure in this font with a blank's room, half each side, so that neighbours never run
    // together; measured on the screen the labels are drawn on.
    const auto needed = [&](double pt) {
        QFont sized = f;
        sized.setPointSizeF(pt);
        const QFontMetricsF metrics(sized, Slot_graph);
        const QString widest = gsm::widest_label_text([&](QChar c) { return metrics.horizontalAdvance(c); });
        return metrics.horizontalAdvance(widest + QLatin1Char(' '));
    };
    // The narrowest label cell in pixels for that many rows, or 0 when layout_for finds no layout.
    const auto narrowest = [&](int rows) {
        const auto layout = gsm::layout_for(outer, frame.gsm_slots, int(lblslotavg.size()), rows);
        int px = INT_MAX;
        for (const QRectF& r : layout ? layout->labels : std::vector<QRectF>{})
            px = std::min(px, gsm::to_pixels(r, tx, ty).width());
        return layout ? double(px) : 0.0;
    };
    return gsm::fit_figures(f.pointSizeF(), narrowest, needed);
}

void frmGSM::setup()
{
    // Every average starts again at 0; a negative slot count leaves none.
    slot_average.assign(std::size_t(std::max(frame.gsm_slots, 0)), 0.0f);
    while (int(lblslotavg.size()) > frame.gsm_slots) {
        delete lblslotavg.back();
        lblslotavg.pop_back();
    }
    // Labels are deleted or added to match the slot count; new ones get the filter so moves over
    // them hide the hover label.
    while (int(lblslotavg.size()) < frame.gsm_slots) {
        auto* label = new QLabel(Frame1);
        label->setAlignment(Qt::AlignCenter);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        lblslotavg.push_back(label);
    }
    for (QLabel* label : lblslotavg)
        label->setText(QStringLiteral("0.00dBm"));
    // mouse_slot counts from 1 (slot_average is indexed with mouse_slot - 1), so a slot above
    // gsm_slots no longer exists.
    if (mouse_slot && *mouse_slot > frame.gsm_slots) {
        mouse_slot.reset();
        mouselabel->hide();
    }
    // The values have started again: the hover label says so too.
    refresh_mouse_label();
    // Lays the new labels out and redraws the slots.
    Form_Resize();
}

// ============================================================================================== menus

void frmGSM::menuRun_Click()
{
    menuRun->setEnabled(false);
    menuconfig->setEnabled(false);
    menuReset->setEnabled(false);
    // The File menu is off during the run as well, so Save and Print wait until it ends.
    menuFileBar->menuAction()->setEnabled(false);
    menuStop->setEnabled(true);
    start_test();
    // After a close asked for during the run, the menus stay off while the window closes.
    if (!gsm_exit_pending) {
        menuRun->setEnabled(true);
        menuconfig->setEnabled(true);
        menuReset->setEnabled(true);
        menuFileBar->menuAction()->setEnabled(true);
        menuStop->setEnabled(false);
    }
}

void frmGSM::menuconfig_Click()
{
    // The dialog works on a copy; only OK replaces frame, but setup runs either way, so Cancel too
    // sets every figure back to 0.00dBm.
    frmGSMconfig dialog(frame, this);
    if (dialog.exec() == QDialog::Accepted)
        frame = dialog.frame();
    setup();
}

void frmGSM::menuAvg_Click(int index)
{
    for (QAction* a : menuAvg)
        a->setChecked(false);
    // The check mark's index is clamped to 0..9; the reset button and the commands use index as
    // given.
    menuAvg[std::size_t(std::clamp(index, 0, 9))]->setChecked(true);
    cmdResetAvg->setEnabled(index > 0);
    for (const QString& command : gsm::averaging_commands(index))
        send_unchecked(command);
}

void frmGSM::cmdResetAvg_Click() { send_unchecked(QStringLiteral("GRSWR")); }

void frmGSM::menuDisplay_Click()
{
    // The item's check mark has already flipped with the click: it now says what to send.
    send_unchecked(menuDisplay->isChecked() ? QStringLiteral("DISP ON") : QStringLiteral("DISP OFF"));
}

void frmGSM::menuReset_Click()
{
    module1::clear_meter_comms(this, g().gpib_board);
}

void frmGSM::menuAbout_Click()
{
    // With no main window instance nothing is shown.
    if (sorvdemo* main = sorvdemo::instance())
        main->show_help(QStringLiteral("GSMhelp.txt"));
}

void frmGSM::menuSave_Click()
{
    const QString path = data_file::ask_target(QStringLiteral("Save TDMA Slot Data"), Prompts::default_title());
    // An empty path means no file was chosen, and nothing is asked or written.
    if (path.isEmpty())
        return;
    const QString comment = prompts().input_box(
        QStringLiteral("Enter comment for this data.\r\nPress cancel for no comment"), Prompts::default_title(),
        gsm::default_comment(frame));
    // The desktop's own forms: the system's unless the program was given another.
    const QLocale desktop;
    const QString date = desktop.toString(clk().date_time().date(), QLocale::ShortFormat);
    // The date goes in the desktop's short form, and its decimal point goes to data_file_text with
    // the averages.
    const QString text = gsm::data_file_text(frame, slot_average, date, comment, desktop.decimalPoint());
    data_file::write_whole(path, text, Prompts::default_title());
}

void frmGSM::menuPrintSetup_Click() { printing_->page_setup.setup(); }

void frmGSM::menuPrint_Click()
{
    Canvas page;
    // When begin refuses, nothing is drawn and finish is not called.
    if (!printing_->page_setup.begin(page))
        return;
    // The page shows slot_average as the last pass or setup left it.
    gsm::draw_page(page, slot_average, frame.gsm_slots);
    printing_->page_setup.finish(page);
}

PageSetup& frmGSM::page_setup() { return printing_->page_setup; }

// ============================================================================================== mouse

void frmGSM::Slot_graph_MouseMove(double x)
{
    // An empty result means the pointer is over no slot.
    mouse_slot = gsm::slot_at(x, frame.gsm_slots);
    if (!mouse_slot) {
        mouselabel->hide();
        return;
    }
    mouselabel->setText(gsm::mouse_label_text(*mouse_slot, slot_average[std::size_t(*mouse_slot - 1)]));
    mouselabel->adjustSize();
    const QPoint at = Slot_graph->mapFromGlobal(QCursor::pos());
    // Beside the pointer, kept inside the graph.
    const int left = std::clamp(at.x() + 12, 0, std::max(0, Slot_graph->width() - mouselabel->width()));
    const int top = std::clamp(at.y() + 12, 0, std::max(0, Slot_graph->height() - mouselabel->height()));
    mouselabel->move(left, top);
    mouselabel->show();
}

void frmGSM::hide_mouse_label()
{
    mouse_slot.reset();
    mouselabel->hide();
}

// ============================================================================================== run loop

void frmGSM::start_test()
{
    enter_busy();
    run_in_progress_ = true;
    // The frame period command goes out before setup sets the averages back to 0.
    send_unchecked(gsm::frame_period_command(frame));
    // Cleared so that a stop from an earlier run does not end this one at once.
    gsm_stop_requested = false;
    setup();
    try {
        while (!gsm_stop_requested)
            if (!run_pass())
                break;
    } catch (const std::exception& e) {
        // An exception ends the run with an error box; the run flag is still cleared and busy left
        // below.
        show_error(QString::fromLocal8Bit(e.what()));
    }
    run_in_progress_ = false;
    // A close asked for during the run happens now, from the event loop.
    leave_busy();
}

bool frmGSM::run_pass()
{
    Globals& gs = g();
    vbib32::Send(gs.gpib_board, gs.meter_address, "OGBD", vbib32::NLend);
    // A result above 0 counts as failure; the receive is skipped when the request already failed.
    bool failed = gpibgen::gpib_error(QStringLiteral("Asking for Graph data")) > 0;
    if (!failed) {
        vbib32::Receive(gs.gpib_board, gs.meter_address, reply_buffer, vbib32::STOPend);
        failed = gpibgen::gpib_error(QStringLiteral("Reading back Graph data")) > 0;
    }
    if (failed) {
        prompts().message_box(QStringLiteral("Communications Error with Power Meter\r\nStopping test."),
                              Prompts::Buttons::Ok, Prompts::Icon::None, kCommsError);
        return false;
    }
    // A block garbled into impossible powers is as wrong as a short one.
    if (!is_counted_trace_block(reply_buffer, gs.ibcnt, gs.ibcntl)) {
        prompts().message_box(QStringLiteral("Something wrong with profile data.\r\nStopping test"),
                              Prompts::Buttons::Ok, Prompts::Icon::None, kCommsError);
        return false;
    }
    // The long count, not the 16-bit one, limits how many points are decoded.
    extract_graph_data(gs.ibcntl);
    Split_Slots();
    Draw_Slots();
    Label_Slots();
    clk().yield();
    return true;
}

void frmGSM::extract_graph_data(long byte_count)
{
    // Passing the old trace keeps its points beyond what a short block covers.
    graph_trace = decode_trace_block(reply_buffer, byte_count, graph_trace).points;
}

void frmGSM::Split_Slots()
{
    const std::vector<float> dbm = gsm::trace_dbm(graph_trace);
    slot_average = gsm::split_slots(dbm.data(), frame);
}

void frmGSM::Draw_Slots() { gsm::draw_slots(Slot_graph->canvas(), slot_average, frame.gsm_slots); }

void frmGSM::Label_Slots()
{
    // Bounded by both sizes, in case they differ.
    for (std::size_t n = 0; n < lblslotavg.size() && n < slot_average.size(); ++n)
        lblslotavg[n]->setText(gsm::slot_label_text(slot_average[n]));
    refresh_mouse_label();
}

void frmGSM::refresh_mouse_label()
{
    // Only a shown label whose slot still exists is rewritten; otherwise it stays as it is.
    if (mouse_slot && *mouse_slot <= int(slot_average.size()) && mouselabel->isVisible()) {
        mouselabel->setText(gsm::mouse_label_text(*mouse_slot, slot_average[std::size_t(*mouse_slot - 1)]));
        mouselabel->adjustSize();
    }
}
