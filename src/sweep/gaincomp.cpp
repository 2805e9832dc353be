/*
 * Shows the amplifier test's connection window and asks for each sensor's offset. The
 * configuration and offsets are kept in the program's globals, so they outlast the dialog. The
 * constructor builds and wires the widgets, then runs Form_Load, which applies the saved
 * configuration through Config_Click. Config_Click records the choice, hides sensor B's offset for
 * configuration 2 and redraws. The diagram is drawn by draw_connection_diagram and redrawn from
 * each resize that the dialog's event filter sees. The offset buttons go through choose_offset,
 * which writes kind, fixed value and table straight into the globals.
 */
#include "sweep/gaincomp.h"

#include "frame/meter_limits.h"
#include "link/globals.h"
#include "platform/canvas.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "util/entry_rule.h"
#include "util/number_text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

void choose_offset(const QString& sensor, bool frequency_run, int& kind, double& fixed_db, int& table)
{
    Prompts& p = *platform().prompts;
    // The table question is asked only in a run over frequencies. A No, or a run at one frequency,
    // falls through to the fixed value.
    if (frequency_run &&
        p.message_box(QStringLiteral("Do you wish to use an Offset Table with Sensor ") + sensor + QStringLiteral("?"),
                      Prompts::Buttons::YesNo, Prompts::Icon::Question,
                      QStringLiteral("Gain/Comp Test over frequency range")) == Prompts::Answer::Yes) {
        const QString answer = p.input_box(QStringLiteral("Enter Offset Table Number"),
                                           QStringLiteral("Offset Table Number for Sensor ") + sensor,
                                           numtext::str_int(table).trimmed());
        // A blank answer leaves kind, fixed value and table as they were.
        if (answer.trimmed().isEmpty())
            return;
        // The whole answer must be the number: "1;*RST" names no table, and "1.5" is not table 2.
        const auto number = entry::sendable(answer, {0, 32767, false, true});
        if (!number) {
            p.message_box(QStringLiteral("Offset table numbers are whole numbers from 0 to 32767."),
                          Prompts::Buttons::Ok, Prompts::Icon::Exclamation,
                          QStringLiteral("Offset Table Number for Sensor ") + sensor);
            return;
        }
        // Only an accepted number sets kind 2 and the table; fixed_db is left as it was.
        kind = 2;
        table = int(number->value);
        return;
    }
    const QString answer = p.input_box(QStringLiteral("Enter Fixed Offset Value in dBm"), QStringLiteral("Fixed offset value"),
                                       numtext::cstr_double(fixed_db));
    if (answer.trimmed().isEmpty())
        return;
    // The offset goes to the meter as a number: "1e999" would go as the largest double, "nan" as 0.
    const auto number = entry::sendable(answer, meter_limits::kOffsetDb);
    if (!number) {
        p.message_box(QStringLiteral("The fixed offset must be a number of dB."), Prompts::Buttons::Ok,
                      Prompts::Icon::Exclamation, QStringLiteral("Fixed offset value"));
        return;
    }
    // Kind 1 with the accepted value; the table number is left as it was.
    kind = 1;
    fixed_db = number->value;
}

GainComp::GainComp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Amplifier Gain and Compression Test"));
    Config = new QComboBox;
    Config->addItems({QStringLiteral("Configuration 1"), QStringLiteral("Configuration 2")});
    Offset_A = new QPushButton(QStringLiteral("Offset"));
    Offset_B = new QPushButton(QStringLiteral("Offset"));
    OK_button = new QPushButton(QStringLiteral("OK"));
    diagram = new CanvasWidget;
    diagram->setMinimumSize(420, 180);
    diagram->canvas().set_back_color(Qt::white);
    auto* l = new QGridLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Select Config.")), 0, 0);
    l->addWidget(Config, 0, 1);
    l->addWidget(diagram, 1, 0, 1, 4);
    l->addWidget(new QLabel(QStringLiteral("Sensor A")), 2, 0);
    l->addWidget(Offset_A, 2, 1);
    l->addWidget(new QLabel(QStringLiteral("Sensor B")), 3, 0);
    l->addWidget(Offset_B, 3, 1);
    l->addWidget(OK_button, 3, 3);
    // Every index change reaches Config_Click, including one made by Form_Load.
    connect(Config, &QComboBox::currentIndexChanged, this, [this] { Config_Click(); });
    connect(Offset_A, &QPushButton::clicked, this, [this] { Offset_A_Click(); });
    connect(Offset_B, &QPushButton::clicked, this, [this] { Offset_B_Click(); });
    connect(OK_button, &QPushButton::clicked, this, [this] { OK_button_Click(); });
    // Resizes of the diagram come to eventFilter, which redraws at the new size.
    diagram->installEventFilter(this);
    // Runs last, once every widget it touches exists.
    Form_Load();
}

void GainComp::Form_Load()
{
    Globals& gs = g();
    const int index = gs.gaincomp_config_index;
    // setCurrentIndex emits no change when the index is already current, so Config_Click is called
    // directly in that case; otherwise the change signal calls it.
    if (Config->currentIndex() == index)
        Config_Click();
    else
        Config->setCurrentIndex(index);
    // Both offset modes are set to 1 each time the window loads, after the configuration has been
    // applied.
    gs.offset_mode_a = 1;
    gs.offset_mode_b = 1;
}

void GainComp::Config_Click()
{
    Globals& gs = g();
    // Stored in the globals, so the next window opens on the same configuration.
    gs.gaincomp_config_index = Config->currentIndex();
    const bool second = gs.gaincomp_config_index == 1;
    // Configuration 2 has no offset button for sensor B, and its offset mode is set to 0.
    Offset_B->setVisible(!second);
    if (second)
        gs.offset_mode_b = 0;
    draw_diagram();
}

void GainComp::draw_diagram() { draw_connection_diagram(diagram->canvas(), g().gaincomp_config_index == 1); }

bool GainComp::eventFilter(QObject* watched, QEvent* event)
{
    // The generator's box is sized for its text at the diagram's size: drawn again for a new size.
    if (watched == diagram && event->type() == QEvent::Resize) {
        // The canvas takes the new pixel size and the diagram's vertical DPI before redrawing, so
        // text widths are measured at the size shown.
        diagram->canvas().set_device(static_cast<QResizeEvent*>(event)->size(), diagram->logicalDpiY());
        draw_diagram();
    }
    // The event is still passed on, so the widget resizes as usual.
    return QDialog::eventFilter(watched, event);
}

void draw_connection_diagram(Canvas& c, bool second)
{
    // Generator -> coupler -> amplifier -> attenuator; sensor A on the coupler, sensor B after the attenuator
    // (configuration 1) or on the amplifier's output directly (configuration 2). The generator's box holds
    // its text with room round it; the rest of the chain, drawn for 24 to 100 across, takes what is left.
    c.scale(0, 0, 100, 40);
    c.cls();
    const QColor ink(0, 0, 0);
    const QString generator = QStringLiteral("Signal Generator");
    // Half an X's width, left on each side of the generator's text.
    const double pad = c.text_width(QStringLiteral("X")) / 2;
    // Text width plus the pads, from x = 1, clamped to 24..60. Example: text 30 wide with a pad of
    // 1 gives a right edge of 33.
    const double gen_right = std::min(60.0, std::max(24.0, 1 + c.text_width(generator) + 2 * pad));
    // Maps the design's 24..99 onto gen_right..99. Example: with gen_right 40, the amplifier's tip
    // at design 62 lands at 40 + 38 * 59 / 75, about 69.9.
    const auto x = [gen_right](double design) { return gen_right + (design - 24) * (99 - gen_right) / 75; };
    c.box(1, 14, gen_right, 24, ink, false);
    // The text is centred across the box and about its middle line at 19.
    c.set_current((1 + gen_right - c.text_width(generator)) / 2, 19 - c.text_height(generator) / 2);
    c.print(generator);
    c.line(x(24), 19, x(30), 19, ink);
    c.box(x(30), 16, x(38), 22, ink, false);  // coupler
    c.line(x(34), 22, x(34), 32, ink);
    const QString sensor_a = QStringLiteral("Sensor A");
    c.set_current(x(34) - c.text_width(sensor_a) / 2, 33);
    c.print(sensor_a);
    c.line(x(38), 19, x(50), 19, ink);
    c.line(x(50), 13, x(50), 25, ink);  // amplifier
    c.line(x(50), 13, x(62), 19, ink);
    c.line(x(50), 25, x(62), 19, ink);
    // Configuration 1 puts the attenuator between the amplifier and sensor B's tap at design 90;
    // configuration 2 runs a plain line there.
    if (!second) {
        c.line(x(62), 19, x(72), 19, ink);
        c.box(x(72), 16, x(80), 22, ink, false);  // attenuator
        c.line(x(80), 19, x(90), 19, ink);
    } else {
        c.line(x(62), 19, x(90), 19, ink);
    }
    c.line(x(90), 19, x(90), 32, ink);
    // Under its line, kept inside the diagram.
    const QString sensor_b = QStringLiteral("Sensor B");
    // Centred under its line, unless that would pass the right edge at 100; then it is set flush
    // against that edge.
    c.set_current(std::min(x(90) - c.text_width(sensor_b) / 2, 100 - c.text_width(sensor_b)), 33);
    c.print(sensor_b);
}

void GainComp::Offset_A_Click()
{
    Globals& gs = g();
    // The references write the chosen kind, value and table straight into the globals for sensor
    // A; sensor B's handler does the same for B.
    choose_offset(QStringLiteral("A"), gs.amp_freq_sweep, gs.offset_mode_a, gs.offset_fixed_a, gs.offset_table_a);
}

void GainComp::Offset_B_Click()
{
    Globals& gs = g();
    choose_offset(QStringLiteral("B"), gs.amp_freq_sweep, gs.offset_mode_b, gs.offset_fixed_b, gs.offset_table_b);
}

void GainComp::OK_button_Click() { accept(); }
