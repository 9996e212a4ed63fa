/*
 * Models a 24-series EEPROM on top of WordAddressMemory. Each written byte goes to a page latch,
 * which is given the page size. At STOP the latch is programmed into memory, which starts a busy
 * window measured on the virtual clock. An abandoned write clears the latch instead.
 */
#include "sim/eeprom24.h"

#include <utility>

namespace sim {

Eeprom24::Eeprom24(Config config, VirtualClock& clock)
    : WordAddressMemory(config.size, config.addressBytes == 2 ? 2 : 1, config.address, config.fill),
      config_(std::move(config)), clock_(clock)
{
    // Stores back the size the base class holds, so that config() reports that size rather than
    // the request.
    config_.size = size_;
    if (config_.pageSize == 0)
        config_.pageSize = 1;
    if (config_.addressBytes != 2)
        config_.addressBytes = 1;
}

Eeprom24::Config Eeprom24::config() const
{
    Config c = config_;
    c.address = address();
    return c;
}

bool Eeprom24::busyLocked() const { return clock_.nowUs() < busyUntilUs_; }

void Eeprom24::storeLocked(uint8_t byte) { counter_ = latch_.take(counter_, byte, config_.pageSize); }

void Eeprom24::writeStoppedLocked()
{
    // The write cycle is counted and the busy window starts only when programInto reports a
    // program; with the default 5000 µs, a STOP at 1000 µs keeps the chip busy until 6000 µs.
    if (latch_.programInto(memory_)) {
        ++writeCycles_;
        busyUntilUs_ = clock_.nowUs() + config_.writeCycleUs;
    }
}

void Eeprom24::writeAbandonedLocked() { latch_.clear(); }

bool Eeprom24::busy() const
{
    std::lock_guard lock(mutex_);
    return busyLocked();
}

size_t Eeprom24::writeCycles() const
{
    std::lock_guard lock(mutex_);
    return writeCycles_;
}

} // namespace sim
