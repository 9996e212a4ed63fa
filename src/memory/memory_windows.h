#pragma once
// The memory windows this library gives the I²C program's Device menu.

class WindowRegistry;

// TfrmEEPROM and TfrmLargeRAM.
void registerMemoryWindows(WindowRegistry& registry);
