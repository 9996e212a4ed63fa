#pragma once
// The serial memories with a two-byte word address (4 KB to 64 KB) as
// plain data, a RAM / FRAM model, and the memory chips of the simulated
// bench.
//
// RAM and FRAM parts (FM24C64, FM24V05, MB85RC512 ...) differ from EEPROMs
// where the program can tell: every byte is stored as it is acknowledged,
// there is no write cycle (the part answers again at once) and no page:
// the address counter runs on through the whole array for reads and writes
// alike and wraps at its end.

#include "sim/eeprom24.h"
#include "sim/i2c_bus.h"
#include "sim/memory_target.h"
#include "sim/virtual_clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class SimI2cAdapter;

// One memory part: what the windows, the bench and the tests agree on.
struct LargeMemoryPart {
    const char* name;
    size_t size;            // bytes
    size_t pageSize;        // EEPROM write page; 0 for RAM / FRAM
    uint64_t writeCycleUs;  // 0 for RAM / FRAM
    bool ram;
};

// 24C32 ... 24C512 and FRAMs of the same sizes, smallest first.
const std::vector<LargeMemoryPart>& largeMemoryParts();
// The part of this name, or nullptr.
const LargeMemoryPart* findLargeMemoryPart(const std::string& name);

class Fram24 : public MemoryTarget {
public:
    struct Config {
        std::string name;
        size_t size = 8192;
        int addressBytes = 2;     // word address bytes: 1 or 2
        uint8_t address = 0x50;   // 7-bit
        uint8_t fill = 0x5A;      // fresh memory: neither 0x00 nor 0xFF
    };

    explicit Fram24(Config config);

    const Config& config() const { return config_; }

    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    size_t wordAddress() const;
    size_t bytesWritten() const;   // data bytes stored so far

private:
    enum class Phase { Idle, WordAddress, Data, Read };

    Config config_;
    Phase phase_ = Phase::Idle;
    int addressBytesSeen_ = 0;
    size_t pendingAddress_ = 0;
    size_t counter_ = 0;
    size_t bytesWritten_ = 0;
};

// A part of largeMemoryParts() at a 7-bit address: an Eeprom24 with a
// two-byte word address, or a Fram24.
std::shared_ptr<Eeprom24> makeLargeEeprom(const LargeMemoryPart& part, VirtualClock& clock, uint8_t address7);
std::shared_ptr<Fram24> makeLargeRam(const LargeMemoryPart& part, uint8_t address7);

// Where the bench puts them: the EEPROM where the windows look first (0xA0),
// the FRAM at "A4".
constexpr uint8_t kBenchEeprom512Address = 0x50;  // 0xA0: 24C512, 64 KB, 128-byte page, 5 ms
constexpr uint8_t kBenchRamAddress = 0x52;        // 0xA4: FRAM, 64 KB

void addMemoryBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
