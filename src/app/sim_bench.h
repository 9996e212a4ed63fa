#pragma once
// The simulated bench behind PRESTAN_SIMULATE=1: one simulated adapter with
// chips at the addresses the windows start with, for trying the program
// without hardware and for screenshots.

#include "sim/sim_i2c_adapter.h"
#include "sim/sim_spi_adapter.h"
#include "sim/virtual_clock.h"
#include "usbkit/sim_kit.h"

#include <memory>

namespace app {

// True when PRESTAN_SIMULATE is set to something other than "" or "0".
bool simulationRequested();

// Puts the bench's chips on the adapter's bus.
void populateI2cBench(sim::SimI2cAdapter& adapter, sim::VirtualClock& clock);

struct I2cBench {
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    std::shared_ptr<sim::SimI2cAdapter> adapter;
    usbkit::DeviceId id = 0;
    // Plugs the adapter in (its attach arrives once the kit starts).
    void plug();
};

// The SPI program's bench: a 16 MB flash on SSN0, a 64 KB EEPROM on SSN1
// and a loopback slave on SSN2.
void populateSpiBench(sim::SimSpiAdapter& adapter, sim::VirtualClock& clock);
// An adapter has three slave-select lines: the further memories sit on a
// second adapter of the bench (chosen in the Options menu), a 1 MB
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
