#pragma once

class WindowRegistry;

namespace i2c {

// The register expander windows: TfrmPCA9536 and TfrmPCA9554.
void registerIoWindows(WindowRegistry& registry);

} // namespace i2c
