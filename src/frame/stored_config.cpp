#include "frame/stored_config.h"

#include "link/globals.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "util/number_text.h"

#include <algorithm>
#include <cmath>

namespace module1 {
namespace {

const QString type_mismatch = QStringLiteral("Type mismatch");

QString read_text(const QString& section, const QString& key)
{
    return platform().settings->read(section, key).value_or(QString());
}

// The keys of one load that do not convert, each with why; the others load all the same.
class KeyReader {
public:
    template <typename T>
    bool read(const QString& section, const QString& key, T* out, bool (*convert)(const QString&, T*, QString*))
    {
        T v{};
        QString error;
        if (!convert(read_text(section, key), &v, &error)) {
            refuse(section, key, error);
            return false;
        }
        *out = v;
        return true;
    }
    void refuse(const QString& section, const QString& key, const QString& error)
    {
        text_ += QStringLiteral("Error: %1\r\nSection \"%2\", key \"%3\"\r\n").arg(error, section, key);
    }
    // The box naming each bad key and the file; empty when every key loaded.
    QString box_text() const
    {
        if (text_.isEmpty())
            return {};
        return text_ + QStringLiteral("File \"%1\"").arg(platform().settings->location());
    }

private:
    QString text_;
};

// The stored link choice compared as a number: 1 serial, 2 GPIB, anything else neither (0).
int link_choice(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok)
        return d == 1 ? 1 : d == 2 ? 2 : 0;
    int v = 0;
    if (to_integer(text, &v, nullptr))
        return v == 1 || v == 2 ? v : 0;
    return 0;
}

// "&H" and hexadecimal digits, with the "&" that asks for 32 bits: "&Hzz" and "&H1;*RST" are no numbers,
// though Val reads 0 and 1 from them.
bool hex_text(const QString& t)
{
    if (!t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        return false;
    const QStringView digits = QStringView(t).mid(2).chopped(t.endsWith(u'&') ? 1 : 0);
    const auto hex_digit = [](QChar c) {
        const char16_t u = c.toLower().unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
    };
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), hex_digit);
}

}  // namespace

bool to_integer(const QString& text, int* out, QString* error)
{
    const QString t = text.trimmed();
    bool ok = false;
    double d = t.toDouble(&ok);
    // A hex text passes the same range check as a decimal one: "&HDDD82" is no 16-bit integer.
    if (!ok && hex_text(t)) {
        ok = true;
        d = numtext::val(t);
    }
    if (!ok || !std::isfinite(d)) {
        if (error)
            *error = type_mismatch;
        return false;
    }
    if (d < -32768.5 || d > 32767.5) {
        if (error)
            *error = QStringLiteral("Overflow");
        return false;
    }
    *out = numtext::cint(d);
    return true;
}

bool to_boolean(const QString& text, bool* out, QString* error)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) {
        if (error)
            *error = type_mismatch;
        return false;
    }
    *out = d != 0;
    return true;
}

bool dialable(const QString& phone_number)
{
    static const QString dial_characters = QStringLiteral("0123456789 ,-()+*#WPT!wpt");
    return std::all_of(phone_number.begin(), phone_number.end(), [](QChar c) { return dial_characters.contains(c); });
}

QString boolean_text(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

bool config_stored()
{
    // The meter address key, read with -256 as its default, tells whether anything is stored.
    const auto v = platform().settings->read(QStringLiteral("GPIB"), QStringLiteral("RQ58xxK"));
    return v.has_value() && numtext::val(*v) != -256;
}

void load_port_devices()
{
    SerialPort* port = platform().serial;
    if (!port)
        return;
    for (int n = 1; n <= 2; ++n) {
        const auto device = platform().settings->read(QStringLiteral("Serial"), QStringLiteral("Port %1 device").arg(n));
        if (device)
            port->set_device_override(n, *device);
        const auto carrier =
            platform().settings->read(QStringLiteral("Serial"), QStringLiteral("Port %1 carrier file").arg(n));
        if (carrier)
            port->set_carrier_file(n, *carrier);
    }
}

void load_config()
{
    Globals& gs = g();
    SerialPort* port = platform().serial;
    const QString gpib = QStringLiteral("GPIB"), modem = QStringLiteral("Modem"), serial = QStringLiteral("Serial");
    // Every key on its own: a bad one keeps the value the setting had, and OK writes the others back as
    // they were.
    KeyReader keys;
    QString error;
    // The link choice is plain text: a missing or odd value chooses no link but is no error.
    gs.comms_type = link_choice(read_text(QStringLiteral("Comms"), QStringLiteral("Comms")));
    keys.read(gpib, QStringLiteral("RQ58xxK"), &gs.meter_address, to_integer);
    keys.read(modem, QStringLiteral("Modem"), &gs.modem_in_use, to_boolean);
    const QString phone_key = QStringLiteral("Phone Number");
    const QString phone_number = read_text(modem, phone_key);
    // The store reads an unquoted ";" as the start of a comment: the line as it stands still has it.
    const QString phone_line = platform().settings->stored_line(modem, phone_key).value_or(QString());
    if (!dialable(phone_number) || phone_line.contains(u';'))
        keys.refuse(modem, phone_key, QStringLiteral("Invalid property value"));
    else
        gs.phone_number = phone_number;
    int port_number = 0;
    if (keys.read(serial, QStringLiteral("Port"), &port_number, to_integer) && port &&
        !port->set_port(port_number, &error))
        keys.refuse(serial, QStringLiteral("Port"), error);
    if (port && !port->set_settings(read_text(serial, QStringLiteral("Settings")), &error))
        keys.refuse(serial, QStringLiteral("Settings"), error);
    load_port_devices();
    const QString synth_key = QStringLiteral("Tolmare Synth addr");
    if (platform().settings->read(gpib, synth_key))
        keys.read(gpib, synth_key, &gs.synth_address, to_integer);
    else
        gs.synth_address = -1;
    keys.read(gpib, QStringLiteral("Other synth"), &gs.other_synth, to_boolean);
    keys.read(gpib, QStringLiteral("Tolmare Synth"), &gs.maker_synth, to_boolean);

    if (gs.comms_type == 2) {
        gs.gpib_in_use = true;
        gs.serial_in_use = false;
    } else if (gs.comms_type == 1) {
        gs.gpib_in_use = false;
        gs.serial_in_use = true;
    }
    const QString box = keys.box_text();
    if (!box.isEmpty())
        platform().prompts->message_box(box, Prompts::Buttons::Ok);
}

void save_config()
{
    const Globals& gs = g();
    SettingsStore& s = *platform().settings;
    const SerialPort* port = platform().serial;
    const QString gpib = QStringLiteral("GPIB");
    // One pass: the store's file is written once, whatever its size.
    const auto failure = s.write_all({
        {QStringLiteral("Comms"), QStringLiteral("Comms"), QString::number(gs.comms_type)},
        {gpib, QStringLiteral("RQ58xxK"), QString::number(gs.meter_address)},
        {QStringLiteral("Modem"), QStringLiteral("Modem"), boolean_text(gs.modem_in_use)},
        {QStringLiteral("Modem"), QStringLiteral("Phone Number"), gs.phone_number},
        {QStringLiteral("Serial"), QStringLiteral("Port"), QString::number(port ? port->port() : 1)},
        {QStringLiteral("Serial"), QStringLiteral("Settings"), port ? port->settings() : QString()},
        {gpib, QStringLiteral("Tolmare Synth addr"), QString::number(gs.synth_address)},
        {gpib, QStringLiteral("Other synth"), boolean_text(gs.other_synth)},
        {gpib, QStringLiteral("Tolmare Synth"), boolean_text(gs.maker_synth)},
    });
    if (failure)
        platform().prompts->message_box(QStringLiteral("Error: %1\r\nThe configuration could not be stored in \"%2\". "
                                                       "It holds until Pelmora ends.")
                                            .arg(*failure, s.location()),
                                        Prompts::Buttons::Ok);
}

QString unreadable_config_text()
{
    const SettingsStore& s = *platform().settings;
    const QString problem = s.read_problem();
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Error: %1\r\nThe configuration file \"%2\" cannot be read. OK in the configuration window "
                          "keeps it as \"%3\" and writes a new one.")
        .arg(problem, s.location(), s.kept_name());
}

}  // namespace module1
