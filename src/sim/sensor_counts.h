#pragma once
// Counts and signed values the simulated temperature sensors share: a
// temperature rounded to a count of the chip's unit, and register bytes or
// words read as two's complement.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sim::sensorcounts {

inline int roundedCount(double celsius, double unit, int low, int high)
{
    return std::clamp(int(std::lround(celsius / unit)), low, high);
}

inline int signed16(uint16_t word)
{
    return word & 0x8000 ? int(word) - 0x10000 : int(word);
}

inline int signed8(uint8_t value)
{
    return value & 0x80 ? int(value) - 0x100 : int(value);
}

} // namespace sim::sensorcounts
