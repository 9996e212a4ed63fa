#pragma once

class WindowRegistry;

namespace i2c {

class I2cBus;

// The I/O expander windows.
void registerIoWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
