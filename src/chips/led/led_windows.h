#pragma once

class WindowRegistry;

namespace i2c {

class I2cBus;

// The LED blinker and dimmer windows (TfrmPCA9530 ... TfrmPCA9553).
void registerLedWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
