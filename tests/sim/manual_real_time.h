#pragma once
// Real time that a test moves on by hand. A clock that follows it counts it
// as it counts the computer's, so a test shows what waiting does without
// waiting.

#include "sim/virtual_clock.h"

#include <atomic>
#include <cstdint>

class ManualRealTime : public sim::RealTime {
public:
    uint64_t nowUs() const override { return m_us.load(); }
    void passUs(uint64_t us) { m_us.fetch_add(us); }
    void passMs(uint64_t ms) { passUs(ms * 1000); }

private:
    std::atomic<uint64_t> m_us{0};
};
