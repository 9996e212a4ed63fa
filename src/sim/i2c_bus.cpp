#include "sim/i2c_bus.h"

#include <algorithm>

namespace sim {

namespace {
bool contains(const std::vector<std::shared_ptr<I2cTarget>>& v, const std::shared_ptr<I2cTarget>& t)
{
    return std::find(v.begin(), v.end(), t) != v.end();
}
} // namespace

void I2cBus::attach(std::shared_ptr<I2cTarget> target)
{
    std::lock_guard lock(mutex_);
    if (target && !contains(targets_, target))
        targets_.push_back(std::move(target));
}

void I2cBus::detach(const std::shared_ptr<I2cTarget>& target)
{
    std::lock_guard lock(mutex_);
    std::erase(targets_, target);
    std::erase(selected_, target);
    std::erase(involved_, target);
}

void I2cBus::detachAll()
{
    std::lock_guard lock(mutex_);
    targets_.clear();
    selected_.clear();
    involved_.clear();
    open_ = false;
}

std::vector<std::shared_ptr<I2cTarget>> I2cBus::targets() const
{
    std::lock_guard lock(mutex_);
    return targets_;
}

bool I2cBus::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    const uint8_t address7 = address8 >> 1;
    const bool generalCall = address8 == 0x00;
    std::vector<std::shared_ptr<I2cTarget>> addressed;
    for (const auto& t : targets_) {
        if (generalCall ? t->acceptsGeneralCall() : (address8 != 0x01 && t->respondsTo(address7)))
            addressed.push_back(t);
    }
    if (open_) {
        for (const auto& t : selected_)
            if (!contains(addressed, t))
                t->restartedElsewhere();
    }
    open_ = true;
    selected_.clear();
    bool ack = false;
    for (const auto& t : addressed) {
        if (!contains(involved_, t))
            involved_.push_back(t);
        if (t->start(address8)) {
            selected_.push_back(t);
            ack = true;
        }
    }
    return ack;
}

bool I2cBus::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    bool ack = false;
    for (const auto& t : selected_)
        ack = t->writeByte(byte) || ack;
    return ack;
}

uint8_t I2cBus::readByte(bool masterAcks)
{
    std::lock_guard lock(mutex_);
    uint8_t value = 0xFF;
    for (const auto& t : selected_)
        value &= t->readByte(masterAcks);
    return value;
}

void I2cBus::stop()
{
    std::lock_guard lock(mutex_);
    for (const auto& t : involved_)
        t->stop();
    involved_.clear();
    selected_.clear();
    open_ = false;
}

bool I2cBus::transferOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

} // namespace sim
