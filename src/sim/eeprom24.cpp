#include "sim/eeprom24.h"

#include <algorithm>

namespace sim {

Eeprom24::Eeprom24(Config config, VirtualClock& clock) : config_(std::move(config)), clock_(clock)
{
    if (config_.size == 0)
        config_.size = 1;
    if (config_.pageSize == 0)
        config_.pageSize = 1;
    if (config_.addressBytes != 2)
        config_.addressBytes = 1;
    memory_.assign(config_.size, config_.fill);
    // Blocks beyond what the word address reaches come from the device address.
    const size_t reach = size_t(1) << (8 * config_.addressBytes);
    size_t blocks = config_.size > reach ? config_.size / reach : 1;
    while (blocks > 1) {
        blockMask_ = uint8_t((blockMask_ << 1) | 1);
        blocks >>= 1;
    }
    blockMask_ &= 0x07;
}

bool Eeprom24::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return (address7 & ~blockMask_) == (config_.address & ~blockMask_ & 0x7F);
}

bool Eeprom24::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    // A repeated START abandons data written but not yet ended with STOP.
    latch_.clear();
    if (clock_.nowUs() < busyUntilUs_) {
        phase_ = Phase::Idle;
        return false;
    }
    block_ = uint8_t((address8 >> 1) & blockMask_);
    if (address8 & 1) {
        phase_ = Phase::Read;
    } else {
        phase_ = Phase::WordAddress;
        addressBytesSeen_ = 0;
        pendingAddress_ = 0;
    }
    return true;
}

bool Eeprom24::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::WordAddress: {
        pendingAddress_ = (pendingAddress_ << 8) | byte;
        if (++addressBytesSeen_ == config_.addressBytes) {
            const size_t reach = size_t(1) << (8 * config_.addressBytes);
            counter_ = (size_t(block_) * reach + pendingAddress_) % config_.size;
            phase_ = Phase::Data;
        }
        return true;
    }
    case Phase::Data: {
        latch_.emplace_back(counter_, byte);
        // The address rolls over within the page.
        const size_t page = counter_ - counter_ % config_.pageSize;
        counter_ = page + (counter_ + 1) % config_.pageSize;
        return true;
    }
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t Eeprom24::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    const uint8_t value = memory_[counter_];
    counter_ = (counter_ + 1) % config_.size;
    return value;
}

void Eeprom24::stop()
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Data && !latch_.empty()) {
        for (const auto& [address, value] : latch_)
            memory_[address] = value;
        ++writeCycles_;
        busyUntilUs_ = clock_.nowUs() + config_.writeCycleUs;
    }
    latch_.clear();
    phase_ = Phase::Idle;
}

void Eeprom24::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    latch_.clear();
    phase_ = Phase::Idle;
}

bool Eeprom24::busy() const
{
    std::lock_guard lock(mutex_);
    return clock_.nowUs() < busyUntilUs_;
}

size_t Eeprom24::wordAddress() const
{
    std::lock_guard lock(mutex_);
    return counter_;
}

size_t Eeprom24::writeCycles() const
{
    std::lock_guard lock(mutex_);
    return writeCycles_;
}

void Eeprom24::setAddress(uint8_t address7)
{
    std::lock_guard lock(mutex_);
    config_.address = address7 & 0x7F;
}

} // namespace sim
