#pragma once
class WindowRegistry;

namespace spi {

class SpiBus;

// Registers every window class of the SPI program; the windows reach the
// adapter through `bus`.
void registerSpiWindows(WindowRegistry& registry, SpiBus& bus);

} // namespace spi
