#pragma once
// The programs' window style "Slate Classico": the Fusion style with a dark
// blue-grey palette and a style sheet kept as a resource.

#include <QColor>

class QApplication;
class QPalette;
class QString;
class QWidget;

void applySlateClassico(QApplication& app);

// Parts of it, for tests and for windows that reset a palette of their own.
QPalette slateClassicoPalette();
QString slateClassicoStyleSheet();

// The classic text colours (clRed "Off", clGreen "On", clBlue links, clOlive) in
// shades that read on the style's slate background.
namespace slate {
inline QColor goodText() { return QColor(0x6c, 0xd9, 0x7e); }
inline QColor badText() { return QColor(0xff, 0x7a, 0x7a); }
inline QColor linkText() { return QColor(0x8c, 0xc4, 0xff); }
inline QColor linkHoverText() { return QColor(0x6c, 0xd9, 0x7e); }
inline QColor oliveText() { return QColor(0xc8, 0xc8, 0x5c); }
// The fixed row and column of a grid drawn as cells, in the colours of the
// style's grid headers.
inline QColor headerFace() { return QColor(0x33, 0x40, 0x4d); }
inline QColor headerText() { return QColor(0xc9, 0xd6, 0xe2); }
}  // namespace slate

// Gives one widget its own text colour. The program's style sheet sets the
// text colour of whole classes of widgets and would override a palette
// colour, so this goes through the widget's own style sheet, which wins.
// An invalid colour returns the widget to the style's colour.
void setTextColour(QWidget* widget, const QColor& colour);
