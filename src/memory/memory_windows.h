#pragma once
// The memory windows this library gives the I²C program's Device menu.

class WindowRegistry;

// TfrmEEPROM, TfrmLargeRAM, TfrmSmallEE, TfrmSmallRAM, TfrmPCA34C02 and Tfrm24S08.
void registerMemoryWindows(WindowRegistry& registry);
