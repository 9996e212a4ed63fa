#pragma once
// What the sensor windows share: building their controls (value lamps,
// buttons, lists) and showing a flag box with the caption of its state.
// The transfers themselves go through each window's own routines, whose
// short-send statuses and stop rules differ per window.

#include <QString>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace i2c::sensor {

// A sunken value text, lime on black.
QLabel* makeLamp(QWidget* parent, const QString& name, const QString& text);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);
// A drop-down list with these items, the first selected.
QComboBox* makeCombo(QWidget* parent, const QString& name, const QStringList& items);
QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& caption);
// A caption above a control.
QWidget* labelled(QWidget* parent, const QString& caption, QWidget* control);

// Caption colours, in shades that read on the dark window style: red,
// green, and the light blue that stands for navy.
extern const char* const kRed;
extern const char* const kGreen;
extern const char* const kNavy;

enum class FlagColour {
    None,         // the caption keeps the font colour
    RedWhenSet,   // red when ticked, green when not
};
// Ticks or unticks the box (no click handler runs) and gives it the
// caption of that state.
void showFlag(QCheckBox* box, bool on, const QString& onText, const QString& offText,
              FlagColour colour = FlagColour::RedWhenSet);
// Red or green caption (or the font colour when `colour` is empty).
void setCaptionColour(QWidget* control, const QString& colour);

// Upper-case hex digits without a prefix: (0x0A, 2) -> "0A".
QString hexDigits(uint32_t value, int digits);

// The 8-bit address a list item names ("0x6A" -> 0x6A); 0 when it names none.
uint8_t addressOf(const QComboBox* combo);

} // namespace i2c::sensor
