#pragma once
// The temperature sensor windows of the I²C program.

class WindowRegistry;

namespace i2c {

class I2cBus;

void registerSensorWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
