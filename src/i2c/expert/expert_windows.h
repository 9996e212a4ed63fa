#pragma once

class WindowRegistry;

namespace i2c {

// Registers the Expert Mode window.
void registerExpertWindows(WindowRegistry& registry);

} // namespace i2c
