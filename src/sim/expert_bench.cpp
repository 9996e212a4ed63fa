/*
 * Builds the Expert Mode register file and attaches it to the adapter as the only chip of this
 * bench.
 */
#include "sim/expert_bench.h"

namespace sim {

std::shared_ptr<RegisterChip> makeExpertRegisterFile(uint8_t address7)
{
    RegisterChip::Config c;
    c.name = "256-byte register file";
    c.address = address7;
    c.count = 256;
    c.autoIncrement = true;
    c.resetValues.resize(256);
    for (size_t i = 0; i < 256; ++i)
        c.resetValues[i] = uint8_t(0x40 + (i & 0x7F));
    return std::make_shared<RegisterChip>(c);
}

void addExpertBenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    (void)clock;  // the register file has no busy time
    adapter.attach(makeExpertRegisterFile());
}

} // namespace sim
