#pragma once
// Two-bit fields of four LEDs in one byte (output states, error flags,
// gradation groups): LED n sits in register base + n / 4, at bits
// 2 (n mod 4) + 1 and 2 (n mod 4).

#include <cstdint>

namespace core::led {

constexpr int fieldShift(int led) { return 2 * (led % 4); }
constexpr int field(uint8_t value, int led) { return (value >> fieldShift(led)) & 3; }
constexpr uint8_t withField(uint8_t value, int led, int code)
{
    return uint8_t((value & ~(3 << fieldShift(led))) | ((code & 3) << fieldShift(led)));
}

} // namespace core::led
