#pragma once

class WindowRegistry;

namespace i2c {

class I2cBus;

// The User Definable Device window ("TfrmLongI2C").
void registerUserDeviceWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
