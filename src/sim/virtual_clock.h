#pragma once
// Simulated time. Nothing in the simulation sleeps: the bytes on the
// simulated bus and the program's waits move this clock forward, and the
// parts that keep time (an EEPROM or flash in its write cycle or erase, a
// real-time clock, a blinking LED) compare against it whenever they are
// asked, never by being ticked.
//
// On the programs' own simulated bench the clock also follows real time,
// so that what a user does by hand shows what a real part would: a write
// cycle ends and the seconds move while the program idles. Real time is
// counted beside the bus time; the program's waits are real ones there, so
// they are in it already and are not counted twice. Tests and the
// screenshot programs keep to simulated time, or give the clock a real time
// of their own that they move on by hand.

#include <atomic>
#include <cstdint>

namespace sim {

// Real time in µs since an arbitrary start; it never goes back.
class RealTime {
public:
    virtual ~RealTime() = default;
    virtual uint64_t nowUs() const = 0;
};

// The computer's monotonic clock, the one the program's sleeps run on.
const RealTime& steadyRealTime();

class VirtualClock {
public:
    // The present, with the real time that passed since the clock last
    // looked counted first.
    uint64_t nowUs() const;
    // Simulated time passing (bytes on the bus, USB transfers).
    void advanceUs(uint64_t us);
    void advanceMs(uint64_t ms) { advanceUs(ms * 1000); }
    // The program waited `ms` (negative: not at all). Without real time the
    // clock moves by that; with it, the wait was real and is counted once.
    void waitedMs(int ms);
    // From now on the real time that passes on `source` counts too; null
    // stops it. The source must outlive the clock or be replaced first.
    void followRealTime(const RealTime* source);

private:
    // Adds the real time since the last look; returns the present.
    uint64_t catchUp() const;

    mutable std::atomic<uint64_t> now_{0};
    std::atomic<const RealTime*> real_{nullptr};
    mutable std::atomic<uint64_t> realSeen_{0};   // the source's time last counted
};

} // namespace sim
