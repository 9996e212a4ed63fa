/*
 * Registers the two SPI grid windows by class name. Each factory captures the bus by reference, so
 * the bus must outlive every window these factories create.
 */
#include "spi/memory/spi_memory_windows.h"

#include "spi/memory/frm_eeprom.h"
#include "spi/memory/frm_small_ee.h"
#include "widgets/window_registry.h"

namespace spi {

void registerSpiMemoryWindows(WindowRegistry& registry, SpiBus& bus)
{
    registry.add(QStringLiteral("TfrmSmallEE"), [&bus](Host& host) { return new TfrmSmallEE(host, bus); });
    registry.add(QStringLiteral("TfrmEEPROM"), [&bus](Host& host) { return new TfrmEEPROM(host, bus); });
}

} // namespace spi
