#include "sim/memory_chips.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

const std::vector<LargeMemoryPart>& largeMemoryParts()
{
    static const std::vector<LargeMemoryPart> parts{
        {"24C32", 4096, 32, 5000, false},
        {"24C64", 8192, 32, 5000, false},
        {"24C128", 16384, 64, 5000, false},
        {"24C256", 32768, 64, 5000, false},
        {"24C512", 65536, 128, 5000, false},
        {"FM24CL04-2B", 4096, 0, 0, true},   // 4 KB FRAM with a two-byte address
        {"FM24C64", 8192, 0, 0, true},
        {"FM24V01", 16384, 0, 0, true},
        {"FM24V02", 32768, 0, 0, true},
        {"FM24V05", 65536, 0, 0, true},
    };
    return parts;
}

const LargeMemoryPart* findLargeMemoryPart(const std::string& name)
{
    for (const LargeMemoryPart& p : largeMemoryParts())
        if (name == p.name)
            return &p;
    return nullptr;
}

// ---- FRAM -------------------------------------------------------------------

Fram24::Fram24(Config config) : config_(std::move(config))
{
    if (config_.size == 0)
        config_.size = 1;
    if (config_.addressBytes != 1)
        config_.addressBytes = 2;
    memory_.assign(config_.size, config_.fill);
}

bool Fram24::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == (config_.address & 0x7F);
}

bool Fram24::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    if (address8 & 1) {
        phase_ = Phase::Read;
    } else {
        phase_ = Phase::WordAddress;
        addressBytesSeen_ = 0;
        pendingAddress_ = 0;
    }
    return true;
}

bool Fram24::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::WordAddress:
        pendingAddress_ = (pendingAddress_ << 8) | byte;
        if (++addressBytesSeen_ == config_.addressBytes) {
            counter_ = pendingAddress_ % config_.size;
            phase_ = Phase::Data;
        }
        return true;
    case Phase::Data:
        memory_[counter_] = byte;
        counter_ = (counter_ + 1) % config_.size;
        ++bytesWritten_;
        return true;
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t Fram24::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    const uint8_t value = memory_[counter_];
    counter_ = (counter_ + 1) % config_.size;
    return value;
}

void Fram24::stop()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

void Fram24::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

size_t Fram24::wordAddress() const
{
    std::lock_guard lock(mutex_);
    return counter_;
}

size_t Fram24::bytesWritten() const
{
    std::lock_guard lock(mutex_);
    return bytesWritten_;
}

// ---- bench ------------------------------------------------------------------

std::shared_ptr<Eeprom24> makeLargeEeprom(const LargeMemoryPart& part, VirtualClock& clock, uint8_t address7)
{
    Eeprom24::Config c;
    c.name = part.name;
    c.size = part.size;
    c.pageSize = part.pageSize ? part.pageSize : 1;
    c.addressBytes = 2;
    c.address = address7;
    c.writeCycleUs = part.writeCycleUs;
    return std::make_shared<Eeprom24>(c, clock);
}

std::shared_ptr<Fram24> makeLargeRam(const LargeMemoryPart& part, uint8_t address7)
{
    Fram24::Config c;
    c.name = part.name;
    c.size = part.size;
    c.addressBytes = 2;
    c.address = address7;
    return std::make_shared<Fram24>(c);
}

void addMemoryBenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    adapter.attach(makeLargeEeprom(*findLargeMemoryPart("24C512"), clock, kBenchEeprom512Address));
    adapter.attach(makeLargeRam(*findLargeMemoryPart("FM24V05"), kBenchRamAddress));
}

} // namespace sim
