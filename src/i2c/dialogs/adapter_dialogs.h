#pragma once
// The adapter's own windows: the I²C Frequency dialog, GPIO Control and
// I²C Slave Control.

class WindowRegistry;

namespace i2c {

void registerAdapterDialogs(WindowRegistry& registry);

} // namespace i2c
