#pragma once
// The PCA9556/PCA9557, PCA8550-family and agile I/O (PCAL) expander windows.

class WindowRegistry;

namespace i2c {

void registerExpanderWindows(WindowRegistry& registry);

} // namespace i2c
