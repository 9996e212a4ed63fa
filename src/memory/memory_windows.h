#pragma once
// The memory windows this library gives the I²C program's Device menu.

class WindowRegistry;
namespace i2c {
class I2cBus;
}

// TfrmEEPROM, TfrmLargeRAM, TfrmSmallEE, TfrmSmallRAM, TfrmPCA34C02 and Tfrm24S08.
void registerMemoryWindows(WindowRegistry& registry, i2c::I2cBus& bus);
