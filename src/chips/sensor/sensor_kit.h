#pragma once
// What the sensor windows share: building their controls (value lamps,
// buttons, lists) and showing a flag box with the caption of its state.
// The transfers themselves go through each window's own routines, whose
// short-send statuses and stop rules differ per window.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class ChipWindow;

namespace kit {
class AddressCombo;
}

namespace i2c::sensor {

// A sunken value text, lime on black.
QLabel* makeLamp(QWidget* parent, const QString& name, const QString& text);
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

// One bit of a register as a flag box shows it.
struct FlagText {
    int bit;
    const char* name;    // the box's object name
    const char* set;     // caption when the bit is 1
    const char* clear;   // caption when it is 0
};
// The status flags the NE1617 and the SA56004 share (bits 7 to 2).
extern const FlagText kMonitorStatusFlags[6];

// Display-only boxes, one per flag with its cleared caption: they take no
// input but keep readable captions. Appends the boxes to `boxes`.
QWidget* makeFlagPanel(QWidget* parent, std::span<const FlagText> flags, std::vector<QCheckBox*>& boxes);
// Each box (in the order of `flags`) from its bit of `value`.
void showFlags(const std::vector<QCheckBox*>& boxes, std::span<const FlagText> flags, uint32_t value,
               FlagColour colour);

// Calls `deactivated` whenever another child of the MDI area the window
// is shown in becomes the active one (FormDeactivate). A null activation
// (the main window itself lost the focus, say to a message box) is not
// another child.
void callWhenDeactivated(ChipWindow* window, std::function<void()> deactivated);

// The cyclic read's button: "Cyclic Read Stop" in red while the read runs,
// "Cyclic Read Start" in navy while it does not.
void showCyclicButton(QPushButton* button, bool running);

// Red or green caption (or the font colour when `colour` is empty).
void setCaptionColour(QWidget* control, const QString& colour);

// Upper-case hex digits without a prefix: (0x0A, 2) -> "0A".
QString hexDigits(uint32_t value, int digits);

// The "Device Address" list of a window: these items, the first selected.
kit::AddressCombo* addressCombo(QWidget* parent, const QStringList& items);

} // namespace i2c::sensor
