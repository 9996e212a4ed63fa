#pragma once
// The PCA9955A gradation engine's register fields, packed and unpacked as
// the gradation page shows them. One group g has four registers from
// 0x28 + 4g: ramp rate, step time, hold control and group current.

#include <array>
#include <cstdint>

namespace core::gradation {

// RAMP_RATE_GRPg: bit 7 ramp-up enable, bit 6 ramp-down enable, bits 5-0 rate.
struct RampRate {
    bool upEnable = false;
    bool downEnable = false;
    int rate = 0;            // 0..63
    bool operator==(const RampRate&) const = default;
};
RampRate unpackRampRate(uint8_t value);
uint8_t pack(const RampRate& r);

// STEP_TIME_GRPg: bit 7 kept as it is, bit 6 cycle time (0 = 0.5 ms,
// 1 = 8 ms), bits 5-0 the factor per step.
struct StepTime {
    bool bit7 = false;
    bool cycle8ms = false;
    int factor = 0;          // 0..63
    bool operator==(const StepTime&) const = default;
};
StepTime unpackStepTime(uint8_t value);
uint8_t pack(const StepTime& s);

// HOLD_CNTL_GRPg: bit 7 hold ON enable, bit 6 hold OFF enable, bits 5-3 the
// hold ON time code, bits 2-0 the hold OFF time code.
struct HoldControl {
    bool onEnable = false;
    bool offEnable = false;
    int onCode = 0;          // 0..7
    int offCode = 0;         // 0..7
    bool operator==(const HoldControl&) const = default;
};
HoldControl unpackHoldControl(uint8_t value);
uint8_t pack(const HoldControl& h);

// The hold times of the codes 0..7, in seconds, as the lists show them.
constexpr std::array<const char*, 8> kHoldTimeTexts = {"0.00", "0.25", "0.50", "0.75",
                                                       "1.00", "2.00", "4.00", "6.00"};
constexpr std::array<const char*, 2> kCycleTimeTexts = {"0.5 ms", "8 ms"};

// GRAD_CNTL: bit 2g continuous (1) or single shot (0), bit 2g + 1 started.
constexpr int continuousBit(int group) { return 2 * group; }
constexpr int startBit(int group) { return 2 * group + 1; }

} // namespace core::gradation
