#pragma once

class WindowRegistry;

namespace spi {

class SpiBus;

// Registers the SPI Expert Mode window.
void registerExpertWindows(WindowRegistry& registry, SpiBus& bus);

} // namespace spi
