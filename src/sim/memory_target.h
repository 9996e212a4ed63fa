#pragma once
// What every simulated memory chip shares: its array, guarded by one mutex
// (the bus and the tests reach it from different threads), and the
// accessors tests and the bench use.

#include "sim/i2c_bus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class MemoryTarget : public I2cTarget {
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

} // namespace sim
