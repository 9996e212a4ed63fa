#pragma once
// Simulated time. Nothing in the simulation sleeps: the program's sleeps and
// the bytes on the simulated bus move this clock forward, and busy chips
// (an EEPROM in its write cycle) compare against it.

#include <atomic>
#include <cstdint>

namespace sim {

class VirtualClock {
public:
    uint64_t nowUs() const { return now_.load(std::memory_order_acquire); }
    void advanceUs(uint64_t us) { now_.fetch_add(us, std::memory_order_acq_rel); }
    void advanceMs(uint64_t ms) { advanceUs(ms * 1000); }

private:
    std::atomic<uint64_t> now_{0};
};

} // namespace sim
