#pragma once
// The real-time clock windows of the I²C program.

class WindowRegistry;

namespace i2c {

class I2cBus;

void registerRtcWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
