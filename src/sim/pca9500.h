#pragma once
// PCA9500 and PCA9501: an 8-bit quasi-bidirectional port and a 256-byte
// EEPROM in one package, at two bus addresses that the same address pins
// set. The port behaves as the quasi-bidirectional expanders do (power-up
// latch 0xFF, a high latch is a weak pull-up an outside driver can pull
// low, no command byte, no general call reset, no Device ID). The EEPROM
// takes a one-byte word address, writes pages of 4 bytes (data wraps
// within the page), programs them at STOP and then runs its write cycle,
// during which it does not acknowledge its address; sequential reads wrap
// from 0xFF to 0x00.
//
// Addresses (7-bit), from the pins:
// - PCA9500, pins A2..A0: port 0x20 + pins, EEPROM 0x50 + pins;
// - PCA9501, pins A5..A0: port 0x00 + pins, EEPROM 0x40 + pins.

#include "sim/eeprom24.h"
#include "sim/quasi_expanders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

struct Pca9500Part {
    std::string name;
    int addressPins;          // 3 or 6
    uint8_t portBase;         // 7-bit, pins low
    uint8_t eepromBase;       // 7-bit, pins low
};

const std::vector<Pca9500Part>& pca9500Parts();
const Pca9500Part* findPca9500Part(std::string_view name);

// The longest EEPROM write cycle of the parts.
inline constexpr uint64_t kPca9500WriteCycleUs = 10000;
inline constexpr size_t kPca9500EepromSize = 256;
inline constexpr size_t kPca9500PageSize = 4;

// The two halves sit on the bus as two targets (each answers its own
// address); the pins are cut to the part's pin count.
struct Pca9500Chip {
    std::shared_ptr<QuasiPortChip> port;
    std::shared_ptr<Eeprom24> eeprom;
};
Pca9500Chip makePca9500(const Pca9500Part& part, unsigned pins, VirtualClock& clock);

// The bench's PCA9501, behind channel 7 of the bench's PCA9548A (see the
// .cpp for the pins); some outside pins pulled low.
inline constexpr unsigned kBenchPca9501Pins = 0x1D;
void addPca9500BenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
