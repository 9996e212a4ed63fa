#pragma once

class WindowRegistry;

namespace i2c {

// The User Definable Device window ("TfrmLongI2C").
void registerUserDeviceWindows(WindowRegistry& registry);

} // namespace i2c
