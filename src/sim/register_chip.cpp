/*
 * Runs RegisterChip as a bus target shaped by its Config. start picks general call, pointer or
 * read; in a write the first byte sets pointer_ and later bytes pass through writeMasks into
 * regs_. Each data or read byte then calls advancePointer. Port input registers are computed from
 * pins_ and the configuration, output and polarity registers. Public methods take the one mutex;
 * private helpers expect it held.
 */
#include "sim/register_chip.h"

namespace sim {

RegisterChip::RegisterChip(Config config) : config_(std::move(config))
{
    // A count of 0 becomes 1 so the register file is never empty.
    if (config_.count == 0)
        config_.count = 1;
    regs_.assign(config_.count, 0);
    pins_.assign(config_.ports.size(), 0xFF); // inputs float high through pull-ups
    // Runs after both vectors are sized, so restoreResetValues fills the whole file.
    reset();
}

bool RegisterChip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == config_.address;
}

bool RegisterChip::acceptsGeneralCall() const
{
    std::lock_guard lock(mutex_);
    return config_.generalCallReset;
}

bool RegisterChip::acceptsSoftwareReset() const
{
    std::lock_guard lock(mutex_);
    return config_.softwareReset && present_;
}

void RegisterChip::softwareReset()
{
    std::lock_guard lock(mutex_);
    restoreResetValues();
}

std::optional<std::array<uint8_t, 3>> RegisterChip::deviceId() const
{
    std::lock_guard lock(mutex_);
    return present_ ? config_.deviceId : std::nullopt;
}

void RegisterChip::restoreResetValues()
{
    for (size_t i = 0; i < regs_.size(); ++i)
        regs_[i] = i < config_.resetValues.size() ? config_.resetValues[i] : 0;
    pointer_ = 0;
}

bool RegisterChip::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    if (!present_) {
        phase_ = Phase::Idle;
        return false;
    }
    if (address8 == 0x00)
        phase_ = Phase::GeneralCall;
    else
        phase_ = (address8 & 1) ? Phase::Read : Phase::Pointer;
    return true;
}

bool RegisterChip::pointerValid() const
{
    // Only registerMask bits count, so flag bits above it do not invalidate the pointer.
    return size_t(pointer_ & config_.registerMask) < config_.count;
}

void RegisterChip::advancePointer()
{
    if (!config_.autoIncrement)
        return;
    // With a flag configured, a pointer written without it stays on one register.
    if (config_.autoIncrementFlag && !(pointer_ & config_.autoIncrementFlag))
        return;
    const uint8_t inc = config_.incrementMask;
    uint8_t next = uint8_t((pointer_ & ~inc) | ((pointer_ + 1) & inc));
    // Past the last register the counting bits fall to 0: with count 4 and mask 0xFF, pointer 3
    // goes to 0.
    if (size_t(next & config_.registerMask) >= config_.count)
        next = uint8_t(pointer_ & ~inc);
    pointer_ = next;
}

bool RegisterChip::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::GeneralCall:
        if (byte == 0x06)
            restoreResetValues();
        phase_ = Phase::Idle;
        return true;
    case Phase::Pointer:
        if (nackData_)
            return false;
        pointer_ = byte;
        phase_ = Phase::Data;
        // The pointer is stored and the phase moves on even when it is invalid; only
        // nackInvalidPointer refuses the byte.
        return !(config_.nackInvalidPointer && !pointerValid());
    case Phase::Data: {
        if (nackData_)
            return false;
        // Bytes for an invalid pointer are acknowledged but dropped and not counted; the pointer
        // still advances.
        if (pointerValid()) {
            const size_t i = pointer_ & config_.registerMask;
            const uint8_t mask = i < config_.writeMasks.size() ? config_.writeMasks[i] : 0xFF;
            // Mask 0x03 on value 0xFF with byte 0x00 leaves 0xFC.
            regs_[i] = uint8_t((regs_[i] & ~mask) | (byte & mask));
            ++writeCount_;
        }
        advancePointer();
        return true;
    }
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t RegisterChip::readRegister(size_t index) const
{
    for (size_t p = 0; p < config_.ports.size(); ++p) {
        const PinPort& port = config_.ports[p];
        if (port.input != int(index))
            continue;
        const uint8_t inputs = port.config >= 0 ? regs_[size_t(port.config)] : 0xFF;
        const uint8_t outputs = port.output >= 0 ? regs_[size_t(port.output)] : 0x00;
        // Configuration 0xF0, output 0x0A and pins 0x3C give 0x3A; polarity 0x01 then makes 0x3B.
        uint8_t level = uint8_t((pins_[p] & inputs) | (outputs & ~inputs));
        if (port.polarity >= 0)
            level ^= regs_[size_t(port.polarity)];
        return level;
    }
    return regs_[index];
}

uint8_t RegisterChip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    uint8_t value = 0x00;
    // An invalid pointer reads 0x00, while a read outside a read transfer gives 0xFF.
    if (pointerValid())
        value = readRegister(pointer_ & config_.registerMask);
    advancePointer();
    return value;
}

void RegisterChip::stop()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

void RegisterChip::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

uint8_t RegisterChip::reg(size_t index) const
{
    std::lock_guard lock(mutex_);
    // reg and setReg use the raw file, bypassing writeMasks and the pin computation.
    return index < regs_.size() ? regs_[index] : 0;
}

void RegisterChip::setReg(size_t index, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (index < regs_.size())
        regs_[index] = value;
}

uint8_t RegisterChip::pointer() const
{
    std::lock_guard lock(mutex_);
    return pointer_;
}

void RegisterChip::setInputPins(size_t port, uint8_t pins)
{
    std::lock_guard lock(mutex_);
    if (port < pins_.size())
        pins_[port] = pins;
}

uint8_t RegisterChip::inputPins(size_t port) const
{
    std::lock_guard lock(mutex_);
    return port < pins_.size() ? pins_[port] : 0;
}

void RegisterChip::setAddress(uint8_t address7)
{
    std::lock_guard lock(mutex_);
    config_.address = address7 & 0x7F;
}

void RegisterChip::reset()
{
    std::lock_guard lock(mutex_);
    restoreResetValues();
    phase_ = Phase::Idle;
}

void RegisterChip::setPresent(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
}

void RegisterChip::setNackData(bool nack)
{
    std::lock_guard lock(mutex_);
    nackData_ = nack;
}

size_t RegisterChip::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writeCount_;
}

} // namespace sim
