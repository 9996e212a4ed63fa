#include "app/sim_bench.h"

#include "sim/eeprom24.h"
#include "sim/io_expanders.h"
#include "sim/memory_chips.h"
#include "sim/register_chip.h"

#include <cstdlib>
#include <cstring>

namespace app {

bool simulationRequested()
{
    const char* v = std::getenv("PRESTAN_SIMULATE");
    return v && *v && std::strcmp(v, "0") != 0;
}

void populateI2cBench(sim::SimI2cAdapter& adapter, sim::VirtualClock& clock)
{
    // A serial EEPROM where the memory windows look first (0xA0).
    sim::Eeprom24::Config ee;
    ee.name = "24C256";
    ee.size = 32768;
    ee.pageSize = 64;
    ee.addressBytes = 2;
    ee.address = 0x50;
    ee.writeCycleUs = 5000;
    adapter.attach(std::make_shared<sim::Eeprom24>(ee, clock));

    sim::addIoExpanderBenchChips(adapter, clock);
    sim::addMemoryBenchChips(adapter, clock);
}

void I2cBench::plug()
{
    adapter = std::make_shared<sim::SimI2cAdapter>(clock, sim::SimI2cAdapter::kDefaultProductId, "5IM1");
    populateI2cBench(*adapter, clock);
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = sim::SimI2cAdapter::kDefaultProductId;
    info.location = "simulated";
    id = kit.plug(adapter, info);
}

} // namespace app
