#pragma once
#include <QFont>
#include <QString>

class QCoreApplication;
class QWidget;

// A window manager cuts a title that does not fit its window's title bar ("Change P...efinition"), so a
// window the program shows is at least as wide as its whole title.
namespace title_width {

// The width that shows a title whole: its advance in the title bar's font and room for the manager's icon
// and buttons (window managers put up to four beside it, with padding), six title-bar heights.
int needed(double title_advance, double bar_height);
// The title-bar font, as window managers draw titles: the application's font in bold.
QFont bar_font();
// What needed() gives for a window's title (the application's name where it has none of its own).
int of(const QWidget& window);
// Makes every window the program shows with a title bar (dialogs, message and input boxes, notices) at
// least that wide, from one application-wide filter; once per application.
void keep_whole(QCoreApplication& app);

}  // namespace title_width
