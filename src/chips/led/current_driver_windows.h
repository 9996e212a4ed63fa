#pragma once
// The constant-current LED drivers' and the SAA1064's window classes.

class WindowRegistry;

namespace i2c {

void registerCurrentDriverWindows(WindowRegistry& registry);

} // namespace i2c
