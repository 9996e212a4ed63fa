#include "sim/pca9500.h"

#include "sim/bus_switches.h"
#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

const std::vector<Pca9500Part>& pca9500Parts()
{
    static const std::vector<Pca9500Part> parts{
        {"PCA9500", 3, 0x20, 0x50},
        {"PCA9501", 6, 0x00, 0x40},
    };
    return parts;
}

const Pca9500Part* findPca9500Part(std::string_view name)
{
    const auto& parts = pca9500Parts();
    const auto it = std::find_if(parts.begin(), parts.end(), [name](const Pca9500Part& p) { return p.name == name; });
    return it == parts.end() ? nullptr : &*it;
}

Pca9500Chip makePca9500(const Pca9500Part& part, unsigned pins, VirtualClock& clock)
{
    pins &= (1u << part.addressPins) - 1;
    QuasiPortChip::Config port;
    port.name = part.name + " port";
    port.address = uint8_t(part.portBase + pins);
    port.ports = 1;
    Eeprom24::Config eeprom;
    eeprom.name = part.name + " EEPROM";
    eeprom.size = kPca9500EepromSize;
    eeprom.pageSize = kPca9500PageSize;
    eeprom.addressBytes = 1;
    eeprom.address = uint8_t(part.eepromBase + pins);
    eeprom.writeCycleUs = kPca9500WriteCycleUs;
    return {std::make_shared<QuasiPortChip>(port), std::make_shared<Eeprom24>(eeprom, clock)};
}

void addPca9500BenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    // The window starts at port 0x30 and EEPROM 0xB0 (pins 0x18), where
    // main-bus chips answer (a temperature sensor and a memory), and every
    // PCA9500 pin setting meets a main-bus chip too. So the bench carries a
    // PCA9501 behind channel 7 of its PCA9548A, at pins 0x1D: port 0x3A and
    // EEPROM 0xBA (8-bit), where nothing else answers once the channel is
    // connected.
    auto pca9548 = benchSwitchPCA9548A(adapter);
    if (!pca9548)
        return;
    const Pca9500Chip chip = makePca9500(*findPca9500Part("PCA9501"), kBenchPca9501Pins, clock);
    chip.port->setOutsidePins(0, 0x7E);
    pca9548->channel(7).attach(chip.port);
    pca9548->channel(7).attach(chip.eeprom);
}

} // namespace sim
