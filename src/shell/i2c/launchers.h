#pragma once

class WindowRegistry;

namespace i2c {

class I2cBus;

// Registers every window class this program can open from its menus.
void registerAllWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
