#pragma once
// The simulated bench behind PRESTAN_SIMULATE=1: simulated adapters with
// chips at the addresses the windows start with, for trying the program
// without hardware and for screenshots.

#include "sim/sim_i2c_adapter.h"
#include "sim/sim_spi_adapter.h"
#include "sim/virtual_clock.h"
#include "usbkit/sim_kit.h"

#include <memory>
#include <vector>

class QtServices;

namespace app {

// True when PRESTAN_SIMULATE is set to something other than "" or "0".
bool simulationRequested();

// The program's bench runs in real time: what passes in the real world
// counts on its clock too, so a part ends its write cycle and the real-time
// clock's seconds move while the program idles; the program's waits, real
// ones, move it once. The screenshot programs keep to simulated time; the
// tests give a real time of their own that they move on.
void runInRealTime(sim::VirtualClock& clock, QtServices& services,
                   const sim::RealTime& real = sim::steadyRealTime());

// Puts the bench's chips on the adapter's bus.
void populateI2cBench(sim::SimI2cAdapter& adapter, sim::VirtualClock& clock);

// Every memory window starts at 0xA0 (the small RAM windows of up to 256
// bytes at 0xA8, the PCA34C02's at 0xAE) and must find a chip of its kind
// there, so each kind sits on an adapter of its own, chosen in the Options
// menu. The main adapter carries the 64 KB EEPROM for the EEPROM windows of
// 4 KB to 64 KB; the others:
enum class I2cMemoryAdapter {
    SmallEeprom,  // a 2 KB EEPROM with a one-byte word address at 0xA0-0xAE (16 bytes to 2 KB)
    SmallRam,     // a 2 KB FRAM with a one-byte word address at 0xA0-0xAE (16 bytes to 2 KB)
    LargeRam,     // a 64 KB FRAM at 0xA0 (4 KB to 64 KB) and the PCA34C02 at 0xAE
};
inline constexpr I2cMemoryAdapter kI2cMemoryAdapters[] = {I2cMemoryAdapter::SmallEeprom, I2cMemoryAdapter::SmallRam,
                                                          I2cMemoryAdapter::LargeRam};
// Its serial number, as the Options menu shows it after "SN".
const char* serialOf(I2cMemoryAdapter which);
void populateI2cMemoryBench(sim::SimI2cAdapter& adapter, sim::VirtualClock& clock, I2cMemoryAdapter which);

struct I2cBench {
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    std::shared_ptr<sim::SimI2cAdapter> adapter;
    usbkit::DeviceId id = 0;
    // The memory adapters, in the order of kI2cMemoryAdapters.
    std::vector<std::shared_ptr<sim::SimI2cAdapter>> memoryAdapters;
    std::vector<usbkit::DeviceId> memoryIds;
    // Plugs the adapters in (their attach arrives once the kit starts); the
    // main one is chosen.
    void plug();
};

// The SPI program's bench: a 16 MB flash on SSN0, a 64 KB EEPROM on SSN1
// and a loopback slave on SSN2.
void populateSpiBench(sim::SimSpiAdapter& adapter, sim::VirtualClock& clock);
// An adapter has three slave-select lines: the further memories sit on a
// second adapter of the bench (chosen in the Options menu), a 512-byte
// EEPROM with the address bit in the opcode on its SSN0 and a 1 MB
// three-byte EEPROM on its SSN1.
void populateSpiMemoryBench(sim::SimSpiAdapter& adapter, sim::VirtualClock& clock);

struct SpiBench {
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    std::shared_ptr<sim::SimSpiAdapter> adapter;
    usbkit::DeviceId id = 0;
    std::shared_ptr<sim::SimSpiAdapter> memoryAdapter;
    usbkit::DeviceId memoryId = 0;
    // Plugs the adapters in (their attach arrives once the kit starts); the
    // first one is chosen.
    void plug();
};

} // namespace app
