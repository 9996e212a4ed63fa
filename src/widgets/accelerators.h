#pragma once
// An Alt letter does one thing. Inside the main window a child's buttons
// share their Alt letters with the menu bar; when two own the same letter,
// Qt only moves the focus between them. The menu bar's letter wins, as it
// did on the platform these programs come from, and among the window's
// buttons the first one keeps it.

#include <QChar>
#include <QString>

class QMenuBar;
class QWidget;

// The letter a caption underlines ("&Write All" -> 'W'; "&&" is no
// underline), upper case; a null QChar when there is none.
QChar acceleratorOf(const QString& caption);

// The letters a menu bar's visible menus underline.
QString menuBarAccelerators(const QMenuBar& bar);

// Takes the "&" out of the caption of every button of `window` whose letter
// is in `taken` or already belongs to an earlier button of the window.
void dropTakenAccelerators(QWidget& window, QString taken);
