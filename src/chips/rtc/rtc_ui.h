#pragma once
// How the clock window builds its displays, arrows and boxes (both of its
// source files use them).

#include <QString>

#include <initializer_list>

class QCheckBox;
class QHBoxLayout;
class QLCDNumber;
class QWidget;

namespace kit {
class ArrowPair;
}

namespace i2c::rtc_ui {

// A flat LED-style number display of `digits` places.
QLCDNumber* makeDisplay(QWidget* parent, const char* name, int digits);
// Up/down arrows that repeat every 150 ms while held.
kit::ArrowPair* makeArrows(QWidget* parent, const char* name);
// A row that puts each arrow pair under its part of a display showing as
// many fields ("HH:MM:SS": three), each centred in an equal share.
QHBoxLayout* arrowsUnder(std::initializer_list<kit::ArrowPair*> arrows);
// A check box; a non-zero tag is the bit it stands for.
QCheckBox* makeBox(QWidget* parent, const char* name, const QString& text, int tag = 0);

} // namespace i2c::rtc_ui
