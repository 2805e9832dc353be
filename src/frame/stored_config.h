#pragma once
#include <QString>

// The link choice, addresses, generator kind, modem use and serial settings kept between runs.
namespace module1 {

// True when a configuration is stored (the meter address key is present).
bool config_stored();
// Reads everything into the program-wide values and the serial port. Each key that does not convert keeps
// the setting's value; one "Error: " box names them all, with the file.
void load_config();
// The optional device names of ports 1 and 2 (a USB adapter, a pseudo-terminal) and the files standing in
// for a pseudo-terminal's missing carrier line; never written. Also read before the configuration window
// of the first start, which opens the port.
void load_port_devices();
// Writes the whole configuration in one pass; a failed write shows an "Error: " box naming the file.
void save_config();
// The start-up's words for a configuration file that is there but cannot be read, with the name OK keeps
// it under; empty when it can be read or there is none.
QString unreadable_config_text();

// Conversions of stored texts; false with a description when the text does not convert.
bool to_integer(const QString& text, int* out, QString* error);
bool to_boolean(const QString& text, bool* out, QString* error);
QString boolean_text(bool value);
// A phone number the modem may be given: digits, blanks and the dial characters , - ( ) + * # W P T !.
// Anything else may end the dial command and start another: after ";" a modem runs the rest as commands
// ("5551234;&F&W"), a control character ends the line ("555\r\nAT&F").
bool dialable(const QString& phone_number);

}  // namespace module1
