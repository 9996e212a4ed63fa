#pragma once
// The bus switch, multiplexer and master selector windows.

class WindowRegistry;

namespace i2c {

void registerSwitchWindows(WindowRegistry& registry);

} // namespace i2c
