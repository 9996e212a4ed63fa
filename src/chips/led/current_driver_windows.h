#pragma once
// The constant-current LED drivers' and the SAA1064's window classes.

class WindowRegistry;

namespace i2c {

class I2cBus;

void registerCurrentDriverWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
