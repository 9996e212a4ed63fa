#pragma once

class WindowRegistry;

namespace i2c {

class I2cBus;

// The register expander windows: TfrmPCA9536 and TfrmPCA9554.
void registerIoWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
