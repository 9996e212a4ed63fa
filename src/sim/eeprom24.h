#pragma once
// A 24-series serial EEPROM (24C01 ... 24C1024 and kin). Writes go into a
// page latch and are programmed at STOP, wrapping within the page; the chip
// then runs its write cycle (tWC of virtual time) during which it does not
// acknowledge its address. Reads run on sequentially and wrap at the end of
// memory. Parts larger than their word address can reach take the high
// address bits from the low bits of the device address (block select), so
// they answer several device addresses.

#include "sim/memory_target.h"
#include "sim/virtual_clock.h"

#include <cstdint>
#include <string>

namespace sim {

class Eeprom24 : public WordAddressMemory {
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

    // As built, with the address it answers now.
    Config config() const;

    // For tests and the bench.
    bool busy() const;               // in the write cycle now
    size_t writeCycles() const;      // page writes programmed so far

private:
    bool busyLocked() const override;
    void storeLocked(uint8_t byte) override;
    void writeStoppedLocked() override;
    void writeAbandonedLocked() override;

    Config config_;
    VirtualClock& clock_;
    PageLatch latch_;
    uint64_t busyUntilUs_ = 0;
    size_t writeCycles_ = 0;
};

} // namespace sim
