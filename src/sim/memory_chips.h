#pragma once
// The serial memories with a two-byte word address (4 KB to 64 KB) as
// plain data, a RAM / FRAM model, and the memory chips of the simulated
// bench.
//
// RAM and FRAM parts (FM24C64, FM24V05, MB85RC512, and with a one-byte
// address PCF8570, FM24C04B ...) differ from EEPROMs where the program can
// tell: every byte is stored as it is acknowledged, there is no write cycle
// (the part answers again at once) and no page: the address counter runs
// on through the whole array for reads and writes alike and wraps at its
// end.

#include "sim/eeprom24.h"
#include "sim/memory_target.h"
#include "sim/virtual_clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class SimI2cAdapter;

using LargeMemoryPart = MemoryPart;

// The part of this name in a table, or nullptr.
const MemoryPart* findMemoryPart(const std::vector<MemoryPart>& table, const std::string& name);

// 24C32 ... 24C512 and FRAMs of the same sizes, smallest first.
const std::vector<LargeMemoryPart>& largeMemoryParts();
// The part of this name, or nullptr.
const LargeMemoryPart* findLargeMemoryPart(const std::string& name);

class Fram24 : public WordAddressMemory {
public:
    struct Config {
        std::string name;
        size_t size = 8192;
        int addressBytes = 2;     // word address bytes: 1 or 2
        uint8_t address = 0x50;   // 7-bit base address (block bits 0)
        uint8_t fill = 0x5A;      // fresh memory: neither 0x00 nor 0xFF
    };

    explicit Fram24(Config config);

    // As built, with the address it answers now.
    Config config() const;

    size_t bytesWritten() const;   // data bytes stored so far

private:
    void storeLocked(uint8_t byte) override;

    Config config_;
    size_t bytesWritten_ = 0;
};

// A part of a memory table at a 7-bit address: an EEPROM part as an
// Eeprom24, a RAM part as a Fram24, with the part's word address width.
std::shared_ptr<Eeprom24> makeEeprom(const MemoryPart& part, VirtualClock& clock, uint8_t address7);
std::shared_ptr<Fram24> makeRam(const MemoryPart& part, uint8_t address7);

inline std::shared_ptr<Eeprom24> makeLargeEeprom(const LargeMemoryPart& part, VirtualClock& clock, uint8_t address7)
{
    return makeEeprom(part, clock, address7);
}
inline std::shared_ptr<Fram24> makeLargeRam(const LargeMemoryPart& part, uint8_t address7)
{
    return makeRam(part, address7);
}

// Where the bench puts them: the EEPROM where the windows look first (0xA0),
// the FRAM at "A4".
constexpr uint8_t kBenchEeprom512Address = 0x50;  // 0xA0: 24C512, 64 KB, 128-byte page, 5 ms
constexpr uint8_t kBenchRamAddress = 0x52;        // 0xA4: FRAM, 64 KB

void addMemoryBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
