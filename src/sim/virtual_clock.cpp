#include "sim/virtual_clock.h"

#include <chrono>

namespace sim {

namespace {

class SteadyRealTime : public RealTime {
public:
    uint64_t nowUs() const override
    {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
    }
};

} // namespace

const RealTime& steadyRealTime()
{
    static const SteadyRealTime clock;
    return clock;
}

uint64_t VirtualClock::catchUp() const
{
    const RealTime* source = real_.load(std::memory_order_acquire);
    if (source) {
        // Several threads may look at once: each microsecond of real time
        // goes to the one that moved realSeen_ over it.
        const uint64_t real = source->nowUs();
        uint64_t seen = realSeen_.load(std::memory_order_acquire);
        while (real > seen) {
            if (realSeen_.compare_exchange_weak(seen, real, std::memory_order_acq_rel)) {
                return now_.fetch_add(real - seen, std::memory_order_acq_rel) + (real - seen);
            }
        }
    }
    return now_.load(std::memory_order_acquire);
}

uint64_t VirtualClock::nowUs() const { return catchUp(); }

void VirtualClock::advanceUs(uint64_t us)
{
    catchUp();
    now_.fetch_add(us, std::memory_order_acq_rel);
}

void VirtualClock::waitedMs(int ms)
{
    if (real_.load(std::memory_order_acquire)) {
        catchUp();
        return;
    }
    now_.fetch_add(uint64_t(ms > 0 ? ms : 0) * 1000, std::memory_order_acq_rel);
}

void VirtualClock::followRealTime(const RealTime* source)
{
    catchUp();   // what passed on the old source counts up to now
    if (source)
        realSeen_.store(source->nowUs(), std::memory_order_release);
    real_.store(source, std::memory_order_release);
}

} // namespace sim
