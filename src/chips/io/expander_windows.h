#pragma once
// The PCA9556/PCA9557, PCA8550-family and agile I/O (PCAL) expander windows.

class WindowRegistry;

namespace i2c {

class I2cBus;

void registerExpanderWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
