/*
 * Registers, under each class name, a factory that builds one SPI window bound to the given
 * SpiBus. Every factory captures the bus by reference, so the bus must outlive every call to these
 * factories.
 */
#include "shell/spi/launchers.h"

#include "spi/dialogs/frm_config.h"
#include "spi/expert/expert_windows.h"
#include "spi/flash/frm_large_flash.h"
#include "spi/large/frm_3sa_eeprom.h"
#include "spi/memory/spi_memory_windows.h"
#include "widgets/window_registry.h"

namespace spi {

void registerSpiWindows(WindowRegistry& registry, SpiBus& bus)
{
    registry.add(QStringLiteral("TfrmConfig"), [&bus](Host& host) { return new TfrmConfig(host, bus); });
    registry.add(QStringLiteral("TfrmLargeFlash"), [&bus](Host& host) { return new TfrmLargeFlash(host, bus); });
    registry.add(QStringLiteral("Tfrm3saEEPROM"), [&bus](Host& host) { return new Tfrm3saEEPROM(host, bus); });
    registerSpiMemoryWindows(registry, bus);
    registerExpertWindows(registry, bus);
}

} // namespace spi
