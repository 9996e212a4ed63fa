#pragma once

class WindowRegistry;

namespace i2c {

// Registers every window class this program can open from its menus.
void registerAllWindows(WindowRegistry& registry);

} // namespace i2c
