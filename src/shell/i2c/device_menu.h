#pragma once
// The Device menu of the I²C program as plain data: every submenu, item and
// separator in menu order, which window each item opens and what its
// launcher writes into that window. The main window's launchers, the
// simulated bench and the tests all read this one table.

#include "chips/io/expander_facts.h"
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


// Builds the "&Device" menu: submenus, items (objectName = component name,
// text = caption), separators and hidden rows as the table holds them.
// An item whose window is not available stays in the menu but disabled;
// items with empty handlers are always enabled. Triggering an item calls
// onTriggered with its table row.
QMenu* buildDeviceMenu(QWidget* parent,
                       const std::function<void(const DeviceMenuEntry&)>& onTriggered,
                       const std::function<bool(const DeviceMenuEntry&)>& isAvailable);

}  // namespace i2c
