#pragma once
// A 24-series serial EEPROM (24C01 ... 24C1024 and kin). Writes go into a
// page latch and are programmed at STOP, wrapping within the page; the chip
// then runs its write cycle (tWC of virtual time) during which it does not
// acknowledge its address. Reads run on sequentially and wrap at the end of
// memory. Parts larger than their word address can reach take the high
// address bits from the low bits of the device address (block select), so
// they answer several device addresses.

#include "sim/i2c_bus.h"
#include "sim/memory_target.h"
#include "sim/virtual_clock.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Eeprom24 : public MemoryTarget {
public:
    struct Config {
        std::string name;
        size_t size = 256;          // bytes, a power of two
        size_t pageSize = 8;        // bytes, a power of two
        int addressBytes = 1;       // word address bytes: 1 or 2
        uint8_t address = 0x50;     // 7-bit base address (block bits 0)
        uint64_t writeCycleUs = 5000;
        uint8_t fill = 0xA5;        // fresh memory: neither 0x00 nor 0xFF
    };

    Eeprom24(Config config, VirtualClock& clock);

    const Config& config() const { return config_; }
    // Device-address bits that select a block (e.g. 0x07 for a 24C16).
    uint8_t blockMask() const { return blockMask_; }

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    // For tests and the bench.
    bool busy() const;               // in the write cycle now
    size_t wordAddress() const;      // internal address counter
    size_t writeCycles() const;      // page writes programmed so far
    void setAddress(uint8_t address7);

private:
    enum class Phase { Idle, WordAddress, Data, Read };

    Config config_;
    VirtualClock& clock_;
    uint8_t blockMask_ = 0;
    Phase phase_ = Phase::Idle;
    uint8_t block_ = 0;              // block bits of the current address byte
    int addressBytesSeen_ = 0;
    size_t pendingAddress_ = 0;      // word address being assembled
    size_t counter_ = 0;             // internal address counter
    std::vector<std::pair<size_t, uint8_t>> latch_;
    uint64_t busyUntilUs_ = 0;
    size_t writeCycles_ = 0;
};

} // namespace sim
