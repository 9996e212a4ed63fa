#pragma once
// The adapter's own windows: the I²C Frequency dialog, GPIO Control and
// I²C Slave Control.

class WindowRegistry;

namespace i2c {

class I2cBus;

void registerAdapterDialogs(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
