#pragma once
// How the clock window builds its displays, arrows and boxes (both of its
// source files use them).

#include <QString>

class QCheckBox;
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
// A check box; a non-zero tag is the bit it stands for.
QCheckBox* makeBox(QWidget* parent, const char* name, const QString& text, int tag = 0);

} // namespace i2c::rtc_ui
