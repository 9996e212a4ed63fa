#pragma once
// The Device menu of the I²C program as plain data: every submenu, item and
// separator in menu order, which window each item opens and what its
// launcher writes into that window. The main window's launchers, the
// simulated bench and the tests all read this one table.

#include "widgets/device_menu_kit.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace i2c {

// The launcher kit (presets, launch kinds, menu rows, building the menu)
// is shared with the SPI program.
using ::LauncherPreset;
using ::LaunchKind;
using ::DeviceMenuEntry;
using ::applyPresets;

// Every row of the Device menu in menu order, memory submenus included.
const std::vector<DeviceMenuEntry>& deviceMenuTable();

// The item with this component name, or nullptr.
const DeviceMenuEntry* findDeviceMenuEntry(const QString& componentName);

// Address lists of the quasi-bidirectional expanders: each entry "0x" plus
// two upper-case hex digits, 8-bit write addresses, ascending by 2.
const QStringList& PCA9670AddressList();   // 64: PCA9670, PCA9674
const QStringList& PCA9672AddressList();   // 16
const QStringList& PCA9674AAddressList();  // 62: skips 0xF8, the Device ID address
const QStringList& PCF8574AddressList();   // 8: PCF8574, PCA8574
const QStringList& PCF8574AAddressList();  // 8: PCF8574A, PCA8574A
const QStringList& PCA9671AddressList();   // 64: PCA9671, PCA9675
const QStringList& PCA9673AddressList();   // 16
const QStringList& PCF8575AddressList();   // 8: PCF8575, PCA8575
// The list the PCA9505 and PCA9506 items put into the 40-bit window.
const QStringList& PCA9505AddressList();   // 8

// Builds the "&Device" menu: submenus, items (objectName = component name,
// text = caption), separators and hidden rows as the table holds them.
// An item whose window is not available stays in the menu but disabled;
// items with empty handlers are always enabled. Triggering an item calls
// onTriggered with its table row.
QMenu* buildDeviceMenu(QWidget* parent,
                       const std::function<void(const DeviceMenuEntry&)>& onTriggered,
                       const std::function<bool(const DeviceMenuEntry&)>& isAvailable);

}  // namespace i2c
