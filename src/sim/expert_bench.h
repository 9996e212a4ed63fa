#pragma once
// The chip Expert Mode talks to on the simulated bench: a plain file of 256
// byte registers behind a pointer byte, at bus address 0xB0 (7-bit 0x58),
// clear of the EEPROM at 0xA0 and the I/O expanders. A write message sets the
// pointer and fills registers from there; a read message reads on from the
// pointer; both auto-increment and wrap at 256.

#include "sim/register_chip.h"
#include "sim/sim_i2c_adapter.h"
#include "sim/virtual_clock.h"

#include <memory>

namespace sim {

constexpr uint8_t kExpertBenchAddress = 0x58;  // 7-bit; 0xB0 / 0xB1 on the bus

// Registers reset to a pattern that is neither 0x00 nor 0xFF, so a read that
// never reached the chip cannot look right.
std::shared_ptr<RegisterChip> makeExpertRegisterFile(uint8_t address7 = kExpertBenchAddress);

void addExpertBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
