/*
 * Splits and joins the three per-group gradation register bytes. Every bit of each byte lands in
 * one field, so each pack gives back the byte its unpack took.
 */
#include "core/gradation.h"

namespace core::gradation {

RampRate unpackRampRate(uint8_t value)
{
    return {bool(value & 0x80), bool(value & 0x40), value & 0x3F};
}

uint8_t pack(const RampRate& r)
{
    // The rate is masked to six bits, so 64 packs as 0.
    return uint8_t((r.upEnable ? 0x80 : 0) | (r.downEnable ? 0x40 : 0) | (r.rate & 0x3F));
}

StepTime unpackStepTime(uint8_t value)
{
    return {bool(value & 0x80), bool(value & 0x40), value & 0x3F};
}

uint8_t pack(const StepTime& s)
{
    return uint8_t((s.bit7 ? 0x80 : 0) | (s.cycle8ms ? 0x40 : 0) | (s.factor & 0x3F));
}

HoldControl unpackHoldControl(uint8_t value)
{
    // 0xC9 -> both enables set, onCode (201 >> 3) & 7 = 1, offCode 201 & 7 = 1.
    return {bool(value & 0x80), bool(value & 0x40), (value >> 3) & 7, value & 7};
}

uint8_t pack(const HoldControl& h)
{
    return uint8_t((h.onEnable ? 0x80 : 0) | (h.offEnable ? 0x40 : 0) | ((h.onCode & 7) << 3) | (h.offCode & 7));
}

} // namespace core::gradation
