/*
 * Builds the simulated benches that stand in for real adapters. Each plug() makes an adapter on
 * the bench's shared virtual clock, puts its simulated chips on it, and only then plugs it into
 * the kit with a device description. The I²C bench has a main adapter plus one memory adapter per
 * I2cMemoryAdapter kind. The SPI bench has a main adapter plus a second one for further memories.
 * Chips that are given the clock run their write cycles and erases on it, so whoever moves that
 * clock decides when those finish. runInRealTime ties the clock to a real-time source and routes
 * the program's sleeps to it.
 */
#include "app/sim_bench.h"

#include "sim/constant_current_drivers.h"
#include "sim/expert_bench.h"
#include "sim/io_expanders.h"
#include "sim/bus_switches.h"
#include "sim/nv_registers.h"
#include "sim/pca9500.h"
#include "sim/agile_expanders.h"
#include "sim/led_blinkers.h"
#include "sim/memory_chips.h"
#include "sim/pca9698.h"
#include "sim/pwm_drivers.h"
#include "sim/quasi_expanders.h"
#include "sim/register_arrays.h"
#include "sim/small_memories.h"
#include "sim/temperature_sensors.h"
#include "sim/userdev_bench.h"
#include "sim/register_chip.h"
#include "sim/rtc_clock.h"
#include "sim/spi_memories.h"
#include "sim/saa1064.h"
#include "sim/pca9685.h"
#include "widgets/services.h"

#include <cstdlib>
#include <cstring>

namespace app {

// An unset variable, an empty value and "0" all mean off; any other value, such as "1" or "no",
// turns the bench on.
bool simulationRequested()
{
    const char* v = std::getenv("PRESTAN_SIMULATE");
    return v && *v && std::strcmp(v, "0") != 0;
}

void runInRealTime(sim::VirtualClock& clock, QtServices& services, const sim::RealTime& real)
{
    // From here the clock also follows `real`, so time passing outside the program counts even
    // while nothing sleeps.
    clock.followRealTime(&real);
    // Each sleep is reported through waitedMs rather than advancing the clock directly, unlike the
    // screenshot program's hook, which calls advanceMs itself.
    services.setSleepHook([&clock](int ms) { clock.waitedMs(ms); });
}

void populateI2cBench(sim::SimI2cAdapter& adapter, sim::VirtualClock& clock)
{
    // Each family's chips at addresses of its windows' lists: at the one a
    // window starts with where that is free, else at another (the README's
    // table says where); memories with the same default address sit at the
    // next free one.
    sim::addIoExpanderBenchChips(adapter, clock);
    sim::addBusSwitchBenchChips(adapter, clock);
    sim::addNvRegisterBenchChips(adapter, clock);
    sim::addPca9500BenchChips(adapter, clock);
    sim::addAgileExpanderBenchChips(adapter, clock);
    sim::addQuasiExpanderBenchChips(adapter, clock);
    sim::addRegisterArrayBenchChips(adapter, clock);
    sim::addPca9698BenchChips(adapter, clock);
    sim::addMemoryBenchChips(adapter, clock);
    sim::addSmallMemoryBenchChips(adapter, clock);
    sim::addExpertBenchChips(adapter, clock);
    sim::addUserDeviceBenchChips(adapter, clock);
    sim::addLedBenchChips(adapter, clock);
    sim::addConstantCurrentBenchChips(adapter, clock);
    sim::addSaa1064BenchChips(adapter, clock);
    sim::addPwmDriverBenchChips(adapter, clock);
    sim::addTemperatureSensorBenchChips(adapter, clock);
    sim::addRtcBenchChips(adapter, clock);
    sim::addPca9685BenchChips(adapter, clock);
}

const char* serialOf(I2cMemoryAdapter which)
{
    // Each kind gets a serial of its own, so the adapters can be told apart even though they share
    // one device description.
    switch (which) {
    case I2cMemoryAdapter::SmallEeprom:
        return "5IM4";
    case I2cMemoryAdapter::SmallRam:
        return "5IM5";
    case I2cMemoryAdapter::LargeRam:
        // LargeRam leaves the switch and takes the final return, which also catches any value
        // outside the enum.
        break;
    }
    return "5IM6";
}

void populateI2cMemoryBench(sim::SimI2cAdapter& adapter, sim::VirtualClock& clock, I2cMemoryAdapter which)
{
    // The 2 KB parts take the high address bits from the device address, so
    // the smaller windows find their bytes in the first block.
    switch (which) {
    // Every kind puts its chips at the 7-bit address 0x50, which is 0xA0 in the 8-bit form the
    // windows start at. Each find*Part result is dereferenced at once, so these part names must be
    // in the part tables.
    case I2cMemoryAdapter::SmallEeprom:
        // The EEPROM takes the clock because its write cycles run on it; the RAM parts are made
        // without it.
        adapter.attach(sim::makeSmallEeprom(*sim::findSmallMemoryPart("24C16"), clock, 0x50));
        break;
    case I2cMemoryAdapter::SmallRam:
        adapter.attach(sim::makeSmallRam(*sim::findSmallMemoryPart("FM24C16B"), 0x50));
        break;
    case I2cMemoryAdapter::LargeRam: {
        adapter.attach(sim::makeRam(*sim::findLargeMemoryPart("FM24V05"), 0x50));
        sim::Pca34c02::Config spd;
        // The pins set where the PCA34C02 answers; the header puts it at 0xAE on this adapter.
        spd.pins = sim::kBenchPca34c02Pins;
        adapter.attach(std::make_shared<sim::Pca34c02>(spd, clock));
        break;
    }
    }
}

void I2cBench::plug()
{
    // The adapter shares the bench's clock with every chip that populateI2cBench puts on it.
    adapter = std::make_shared<sim::SimI2cAdapter>(clock, sim::SimI2cAdapter::kDefaultProductId, "5IM1");
    // The chips are attached before kit.plug, so the adapter is complete when the kit reports it.
    populateI2cBench(*adapter, clock);
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = sim::SimI2cAdapter::kDefaultProductId;
    info.location = "simulated";
    id = kit.plug(adapter, info);
    // memoryAdapters and memoryIds grow in step with kI2cMemoryAdapters, so index i of each
    // belongs to the same kind.
    for (I2cMemoryAdapter which : kI2cMemoryAdapters) {
        auto memory = std::make_shared<sim::SimI2cAdapter>(clock, sim::SimI2cAdapter::kDefaultProductId, serialOf(which));
        populateI2cMemoryBench(*memory, clock, which);
        memoryAdapters.push_back(memory);
        // The same info is reused for every adapter; only the serial from serialOf tells them
        // apart.
        memoryIds.push_back(kit.plug(memory, info));
    }
}

void populateSpiBench(sim::SimSpiAdapter& adapter, sim::VirtualClock& clock)
{
    // The first argument is the slave-select line, so these three chips sit on SSN0, SSN1 and
    // SSN2.
    adapter.attach(0, sim::makeSpiMemory("M25P128", clock));
    adapter.attach(1, sim::makeSpiMemory("25xx512", clock));
    adapter.attach(2, std::make_shared<sim::LoopbackSlave>());
}

void populateSpiMemoryBench(sim::SimSpiAdapter& adapter, sim::VirtualClock& clock)
{
    adapter.attach(0, sim::makeSpiMemory("25xx040A", clock));
    adapter.attach(1, sim::makeSpiMemory("25xx8M", clock));
}

void SpiBench::plug()
{
    // The main adapter is plugged first; the header says that one is chosen.
    adapter = std::make_shared<sim::SimSpiAdapter>(clock, sim::SimSpiAdapter::kDefaultProductId, "5IM2");
    populateSpiBench(*adapter, clock);
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = sim::SimSpiAdapter::kDefaultProductId;
    info.location = "simulated";
    id = kit.plug(adapter, info);
    // Same vendor, product and location as the main adapter; only its serial differs.
    memoryAdapter = std::make_shared<sim::SimSpiAdapter>(clock, sim::SimSpiAdapter::kDefaultProductId, "5IM3");
    populateSpiMemoryBench(*memoryAdapter, clock);
    memoryId = kit.plug(memoryAdapter, info);
}

} // namespace app
