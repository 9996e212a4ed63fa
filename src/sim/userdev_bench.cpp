#include "sim/userdev_bench.h"

namespace sim {

RegisterChip::Config userDeviceBenchChipConfig()
{
    RegisterChip::Config c;
    c.name = "32-register device";
    c.address = kUserDeviceBenchAddress;
    c.count = kUserDeviceBenchRegisters;
    c.autoIncrement = true;
    // Something other than 0x00 or 0xFF at power-up, so a read shows itself.
    c.resetValues.resize(kUserDeviceBenchRegisters);
    for (size_t i = 0; i < c.resetValues.size(); ++i)
        c.resetValues[i] = uint8_t(0x10 + i * 3);
    return c;
}

std::shared_ptr<RegisterChip> makeUserDeviceBenchChip()
{
    return std::make_shared<RegisterChip>(userDeviceBenchChipConfig());
}

void addUserDeviceBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    adapter.attach(makeUserDeviceBenchChip());
}

} // namespace sim
