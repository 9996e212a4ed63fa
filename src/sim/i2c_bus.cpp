/*
 * Runs the simulated bus. start() picks the targets that answer an address byte and acknowledges
 * if any of them did, writeByte and readByte go to the picked targets, and stop() reaches every
 * target that saw a START since the last STOP. The bus answers four reserved addresses itself as
 * services, using per-transfer state that stop() clears. Every public method takes the one mutex,
 * and startService runs with it already held.
 */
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
    if (idTarget_ == target)
        idTarget_.reset();
}

void I2cBus::detachAll()
{
    std::lock_guard lock(mutex_);
    targets_.clear();
    selected_.clear();
    involved_.clear();
    idTarget_.reset();
    service_ = Service::None;
    open_ = false;
}

std::vector<std::shared_ptr<I2cTarget>> I2cBus::targets() const
{
    std::lock_guard lock(mutex_);
    return targets_;
}

bool I2cBus::startService(uint8_t address8)
{
    // The previous service is kept so a Device ID read can check that the START just before it was
    // the Device ID write; every service START also restarts the byte count.
    const Service before = service_;
    service_ = Service::None;
    serviceIndex_ = 0;
    switch (address8) {
    case kSoftwareReset:
        resetArmed_ = false;
        service_ = Service::SoftwareReset;
        // The reset address is acknowledged only if some target supports software reset.
        return std::any_of(targets_.begin(), targets_.end(),
                           [](const auto& t) { return t->acceptsSoftwareReset(); });
    case kDeviceIdWrite:
        idTarget_.reset();
        service_ = Service::DeviceIdWrite;
        return std::any_of(targets_.begin(), targets_.end(), [](const auto& t) { return t->deviceId().has_value(); });
    case kDeviceIdRead:
        // Only right after the chip was named.
        if (before != Service::DeviceIdWrite || !idTarget_)
            return false;
        service_ = Service::DeviceIdRead;
        return true;
    case kAlertResponse:
        service_ = Service::AlertResponse;
        return std::any_of(targets_.begin(), targets_.end(), [](const auto& t) { return t->alertAddress().has_value(); });
    default:
        return false;
    }
}

bool I2cBus::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    // A reserved address ends the transfer of every selected chip, because none of them is
    // addressed by it.
    const bool reserved = address8 == kSoftwareReset || address8 == kDeviceIdWrite || address8 == kDeviceIdRead
        || address8 == kAlertResponse;
    if (reserved) {
        for (const auto& t : selected_)
            t->restartedElsewhere();
        selected_.clear();
        open_ = true;
        return startService(address8);
    }
    service_ = Service::None;
    const uint8_t address7 = address8 >> 1;
    const bool generalCall = address8 == 0x00;
    std::vector<std::shared_ptr<I2cTarget>> addressed;
    for (const auto& t : targets_) {
        // The 8-bit byte drops its read bit, so 0xA1 asks for 0x50; 0x00 reaches only general-call
        // targets, and 0x01 selects no target.
        if (generalCall ? t->acceptsGeneralCall() : (address8 != 0x01 && t->respondsTo(address7)))
            addressed.push_back(t);
    }
    if (open_) {
        // Targets that are addressed again are not told of a restart, since they get a new start()
        // below instead.
        for (const auto& t : selected_)
            if (!contains(addressed, t))
                t->restartedElsewhere();
    }
    open_ = true;
    selected_.clear();
    bool ack = false;
    for (const auto& t : addressed) {
        // Every addressed target is recorded, even one that does not acknowledge, so that stop()
        // still reaches it.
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
    switch (service_) {
    case Service::SoftwareReset: {
        // The reset service expects A5 and then 5A; index 2 marks the sequence as done or failed,
        // so any third byte is not acknowledged and disarms the reset.
        const uint8_t expected = serviceIndex_ == 0 ? 0xA5 : 0x5A;
        if (serviceIndex_ > 1 || byte != expected) {
            resetArmed_ = false;
            serviceIndex_ = 2;
            return false;
        }
        resetArmed_ = ++serviceIndex_ == 2;
        return true;
    }
    case Service::DeviceIdWrite:
        // Only the first byte names a chip, as its 8-bit write address: 0xA0 names the target at
        // 0x50. The first target that responds and has an ID is chosen.
        if (serviceIndex_++ != 0)
            return false;
        for (const auto& t : targets_)
            if (t->respondsTo(byte >> 1) && t->deviceId()) {
                idTarget_ = t;
                return true;
            }
        return false;
    case Service::DeviceIdRead:
    case Service::AlertResponse:
        return false;
    case Service::None:
        break;
    }
    bool ack = false;
    for (const auto& t : selected_)
        ack = t->writeByte(byte) || ack;
    return ack;
}

uint8_t I2cBus::readByte(bool masterAcks)
{
    std::lock_guard lock(mutex_);
    if (service_ == Service::DeviceIdRead) {
        const auto id = idTarget_ ? idTarget_->deviceId() : std::nullopt;
        const int i = serviceIndex_++;
        // Bytes 0 to 2 give the ID; any later byte, or a missing ID, reads 0xFF.
        return id && i < 3 ? (*id)[size_t(i)] : 0xFF;
    }
    if (service_ == Service::AlertResponse) {
        // The alert response is one byte; further reads return 0xFF.
        if (serviceIndex_++ != 0)
            return 0xFF;
        // Arbitration: the lowest address wins, the others lose and keep their alert.
        std::shared_ptr<I2cTarget> winner;
        uint8_t lowest = 0xFF;
        for (const auto& t : targets_)
            if (const auto a = t->alertAddress(); a && (!winner || *a < lowest)) {
                winner = t;
                lowest = *a;
            }
        if (!winner)
            return 0xFF;
        winner->alertAnswered();
        return lowest;
    }
    uint8_t value = 0xFF;
    // The wired-AND starts at 0xFF, so with no target selected the read gives 0xFF.
    for (const auto& t : selected_)
        value &= t->readByte(masterAcks);
    return value;
}

void I2cBus::stop()
{
    std::lock_guard lock(mutex_);
    // The reset fires only at STOP, and only after both bytes matched.
    if (service_ == Service::SoftwareReset && resetArmed_)
        for (const auto& t : targets_)
            if (t->acceptsSoftwareReset())
                t->softwareReset();
    service_ = Service::None;
    serviceIndex_ = 0;
    resetArmed_ = false;
    idTarget_.reset();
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
