#pragma once
// What every simulated memory chip shares, on either bus: its array,
// guarded by one mutex (the bus and the tests reach it from different
// threads), with the accessors tests and the bench use; and the page latch
// of a part that programs a page at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace sim {

class MemoryArray {
public:
    uint8_t byte(size_t address) const
    {
        std::lock_guard lock(mutex_);
        return memory_[address % memory_.size()];
    }
    void setByte(size_t address, uint8_t value)
    {
        std::lock_guard lock(mutex_);
        memory_[address % memory_.size()] = value;
    }
    std::vector<uint8_t> contents() const
    {
        std::lock_guard lock(mutex_);
        return memory_;
    }
    void fill(uint8_t value)
    {
        std::lock_guard lock(mutex_);
        std::fill(memory_.begin(), memory_.end(), value);
    }

protected:
    mutable std::mutex mutex_;
    std::vector<uint8_t> memory_;
};

// The page buffer of an EEPROM: written bytes wait here and are programmed
// together when the write ends (STOP on I2C, chip select going high on SPI).
class PageLatch {
public:
    // Takes the byte for address and returns the address of the next one,
    // which rolls over within the page.
    size_t take(size_t address, uint8_t byte, size_t pageSize)
    {
        bytes_.emplace_back(address, byte);
        const size_t page = address - address % pageSize;
        return page + (address + 1) % pageSize;
    }
    // Programs what the latch holds into memory and empties it; false when
    // it held nothing (then no write cycle runs). A later byte for an
    // address replaces an earlier one.
    bool programInto(std::vector<uint8_t>& memory)
    {
        const bool any = !bytes_.empty();
        for (const auto& [address, value] : bytes_)
            memory[address] = value;
        bytes_.clear();
        return any;
    }
    void clear() { bytes_.clear(); }

private:
    std::vector<std::pair<size_t, uint8_t>> bytes_;
};

} // namespace sim
