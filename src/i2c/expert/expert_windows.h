#pragma once

class WindowRegistry;

namespace i2c {

class I2cBus;

// Registers the Expert Mode window.
void registerExpertWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
