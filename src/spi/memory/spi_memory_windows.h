#pragma once
// The SPI grid windows this library gives the SPI program's Device menu.

class WindowRegistry;

namespace spi {
class SpiBus;

// TfrmSmallEE and TfrmEEPROM.
void registerSpiMemoryWindows(WindowRegistry& registry, SpiBus& bus);
} // namespace spi
