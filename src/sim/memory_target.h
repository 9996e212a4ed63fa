#pragma once
// What every simulated I2C memory chip shares: its array (memory_array.h);
// the word-address protocol of the 24-series memories; and the part
// tables' row.

#include "sim/i2c_bus.h"
#include "sim/memory_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace sim {

class MemoryTarget : public I2cTarget, public MemoryArray {};

// One serial memory part: what the windows, the bench and the tests agree on.
struct MemoryPart {
    const char* name;
    size_t size;            // bytes, a power of two
    int addressBytes;       // word address bytes: 1 or 2
    size_t pageSize;        // EEPROM write page; 0 for RAM / FRAM
    uint64_t writeCycleUs;  // 0 for RAM / FRAM
    bool ram;
};

// A 24-series memory behind a word address of one or two bytes. A write
// transfer carries the word address, then data; a read runs on from the
// internal counter and wraps at the end of memory. Parts larger than their
// word address can reach take the high address bits from the low bits of
// the device address (block select), so they answer several addresses.
// What a chip does with a data byte, whether it answers now, and what STOP
// does are its own: the hooks below.
class WordAddressMemory : public MemoryTarget {
public:
    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    // Device-address bits that select a block (e.g. 0x07 for a 24C16).
    uint8_t blockMask() const { return blockMask_; }
    size_t wordAddress() const;           // internal address counter
    uint8_t address() const;              // base address (block bits 0)
    void setAddress(uint8_t address7);

protected:
    WordAddressMemory(size_t size, int addressBytes, uint8_t address7, uint8_t fill);

    // The hooks run with mutex_ held.
    // Whether the chip leaves its address unacknowledged now (write cycle).
    virtual bool busyLocked() const { return false; }
    // A data byte for the address in counter_; moves counter_ on.
    virtual void storeLocked(uint8_t byte) = 0;
    // STOP after data bytes were written.
    virtual void writeStoppedLocked() {}
    // A START, or a repeated START to another chip: data written but not
    // ended with STOP is abandoned.
    virtual void writeAbandonedLocked() {}

    const size_t size_;
    size_t counter_ = 0;

private:
    enum class Phase { Idle, WordAddress, Data, Read };

    const int addressBytes_;
    uint8_t blockMask_ = 0;
    uint8_t address_;
    Phase phase_ = Phase::Idle;
    uint8_t block_ = 0;              // block bits of the current address byte
    int addressBytesSeen_ = 0;
    size_t pendingAddress_ = 0;      // word address being assembled
};

} // namespace sim
