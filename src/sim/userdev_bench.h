#pragma once
// A register chip on the simulated bench for the User Definable Device
// window to define: 32 byte registers behind a one-byte pointer that moves
// on after each byte and wraps at the end, at 7-bit address 0x5A (write
// address 0xB4), clear of the other chips of the bench.

#include "sim/register_chip.h"
#include "sim/sim_i2c_adapter.h"
#include "sim/virtual_clock.h"

#include <memory>

namespace sim {

constexpr uint8_t kUserDeviceBenchAddress = 0x5A;  // 7-bit
constexpr size_t kUserDeviceBenchRegisters = 32;

RegisterChip::Config userDeviceBenchChipConfig();
std::shared_ptr<RegisterChip> makeUserDeviceBenchChip();

void addUserDeviceBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
