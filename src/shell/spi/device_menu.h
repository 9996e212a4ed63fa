#pragma once
// The Device menu of the SPI program as plain data: the memory items of
// "EEPROM / Flash" with what each launcher writes into its new window, and
// "Universal Modes". Items whose window class this build lacks stay in the
// menu, disabled.

#include "widgets/device_menu_kit.h"

#include <vector>

namespace spi {

// Every row of the Device menu in menu order.
const std::vector<DeviceMenuEntry>& deviceMenuTable();

// The item with this component name, or nullptr.
const DeviceMenuEntry* findDeviceMenuEntry(const QString& componentName);

// The flash items' sizes by their Tag (2, 4, 8, 16 MB); another tag sets none.
QString flashSizeText(int tag);

} // namespace spi
