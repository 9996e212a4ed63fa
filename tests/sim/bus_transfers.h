#pragma once
// Whole transfers on the simulated bus, condition by condition, for the
// chip model tests.

#include "sim/i2c_bus.h"

#include <cstdint>
#include <vector>

namespace bus_transfers {

using Bytes = std::vector<uint8_t>;

// One write transfer; returns false at the first NACK (then STOP).
inline bool write(sim::I2cBus& bus, uint8_t address7, const Bytes& bytes, bool stop = true)
{
    if (!bus.start(uint8_t(address7 << 1))) {
        bus.stop();
        return false;
    }
    for (uint8_t b : bytes) {
        if (!bus.writeByte(b)) {
            bus.stop();
            return false;
        }
    }
    if (stop)
        bus.stop();
    return true;
}

inline Bytes read(sim::I2cBus& bus, uint8_t address7, size_t n)
{
    Bytes out;
    if (!bus.start(uint8_t((address7 << 1) | 1))) {
        bus.stop();
        return out;
    }
    for (size_t i = 0; i < n; ++i)
        out.push_back(bus.readByte(i + 1 < n));
    bus.stop();
    return out;
}

// Register pointer write, repeated START, read.
inline Bytes readAt(sim::I2cBus& bus, uint8_t address7, const Bytes& pointer, size_t n)
{
    if (!write(bus, address7, pointer, false))
        return {};
    return read(bus, address7, n);
}

} // namespace bus_transfers
