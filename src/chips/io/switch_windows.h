#pragma once
// The bus switch, multiplexer and master selector windows.

class WindowRegistry;

namespace i2c {

class I2cBus;

void registerSwitchWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
