/*
 * Models the 40-bit expanders PCA9505, PCA9506 and PCA9698. A 0x2B-byte array holds the output,
 * polarity, configuration, mask and PCA9698 mode registers, and pins_ holds the outside level of
 * each bank. Input registers are computed from both whenever they are read. The command byte sets
 * pointer_, whose bit 7 lets advance step within a category of five. setInputPins raises
 * interrupt_ when a watched pin changes. Reading an input port or answering the alert clears it,
 * and alertAddress reports it only for a PCA9698 with SMBA set.
 */
#include "sim/pca9698.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

Pca9698Chip::Pca9698Chip(std::string name, uint8_t address7, bool pca9698)
    : name_(std::move(name)), address_(address7 & 0x7F), pca9698_(pca9698)
{
    // Outside pins start high. Configuration 0xFF makes every pin an input, and mask 0xFF keeps
    // every interrupt off.
    pins_.fill(0xFF);
    for (int b = 0; b < kBanks; ++b) {
        regs_[size_t(0x18 + b)] = 0xFF;   // all pins inputs
        regs_[size_t(0x20 + b)] = 0xFF;   // all interrupts masked
    }
    regs_[OUTCONF] = 0xFF;
    regs_[ALLBNK] = 0x80;
    regs_[MODE] = 0x02;
}

// Below 0x28 the bank number in bits 2-0 must be under 5, and the index must be under 0x25. For
// example, 0x0C (output bank 4) is valid, 0x0D is not, and 0x24 is the last mask register.
// 0x28..0x2A exist only on the PCA9698.
bool Pca9698Chip::valid(uint8_t index) const
{
    if (index >= 0x28)
        return pca9698_ && index <= MODE;
    return (index & 0x07) < kBanks && index < 0x25;
}

// Input-configured bits take the outside pin, output bits take the output latch, and then the
// polarity register inverts the result. Example: config 0xF0, pins 0xAA and output 0x05 give 0xA0
// | 0x05 = 0xA5; polarity 0x01 turns that into 0xA4.
uint8_t Pca9698Chip::value(uint8_t index) const
{
    if (index < kBanks) {
        const uint8_t inputs = regs_[size_t(0x18 + index)];
        const uint8_t level = uint8_t((pins_[index] & inputs) | (regs_[size_t(0x08 + index)] & ~inputs));
        return uint8_t(level ^ regs_[size_t(0x10 + index)]);
    }
    return regs_[index];
}

void Pca9698Chip::advance()
{
    if (!(pointer_ & 0x80))
        return;
    const uint8_t index = pointer_ & 0x7F;
    if (index >= 0x28)
        return;
    const uint8_t base = index & 0xF8;
    // Pointer 0x8C (auto-increment, output bank 4) has base 0x08, and (4 + 1) % 5 = 0 gives 0x88,
    // the output bank 0. Commands 0x28 and up never move.
    pointer_ = uint8_t(0x80 | (base + (index - base + 1) % kBanks));
}

bool Pca9698Chip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == address_;
}

bool Pca9698Chip::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    if (!present_) {
        phase_ = Phase::Idle;
        return false;
    }
    phase_ = (address8 & 1) ? Phase::Read : Phase::Pointer;
    return true;
}

bool Pca9698Chip::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::Pointer:
        // The pointer is kept even when it names no register. The NACK then makes every data byte
        // fail as well.
        pointer_ = byte;
        phase_ = Phase::Data;
        return valid(byte & 0x7F);
    case Phase::Data: {
        const uint8_t index = pointer_ & 0x7F;
        if (!valid(index))
            return false;
        // Writes to the input registers are acknowledged but change nothing.
        if (index >= kBanks)   // input registers ignore writes
            regs_[index] = byte;
        advance();
        return true;
    }
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t Pca9698Chip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    const uint8_t index = pointer_ & 0x7F;
    // An invalid pointer gives 0xFF and does not advance.
    if (!valid(index))
        return 0xFF;
    const uint8_t v = value(index);
    if (index < kBanks)
        interrupt_ = false;   // reading an input port clears the interrupt
    advance();
    return v;
}

void Pca9698Chip::stop()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

void Pca9698Chip::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

std::optional<std::array<uint8_t, 3>> Pca9698Chip::deviceId() const
{
    std::lock_guard lock(mutex_);
    if (!pca9698_ || !present_)
        return std::nullopt;
    // NXP (manufacturer 0x000), part 0x030, revision 0.
    return std::array<uint8_t, 3>{0x00, 0x01, 0x80};
}

std::optional<uint8_t> Pca9698Chip::alertAddress() const
{
    std::lock_guard lock(mutex_);
    if (pca9698_ && present_ && interrupt_ && (regs_[MODE] & 0x10))
        return uint8_t(address_ << 1);
    return std::nullopt;
}

void Pca9698Chip::alertAnswered()
{
    std::lock_guard lock(mutex_);
    interrupt_ = false;
}

uint8_t Pca9698Chip::reg(uint8_t command) const
{
    std::lock_guard lock(mutex_);
    // Bit 7 (auto-increment) is dropped, so 0x80 reads input bank 0 the same way a bus read would.
    const uint8_t index = command & 0x7F;
    return index < regs_.size() ? value(index) : 0;
}

void Pca9698Chip::setReg(uint8_t command, uint8_t v)
{
    std::lock_guard lock(mutex_);
    const uint8_t index = command & 0x7F;
    if (index < regs_.size())
        regs_[index] = v;
}

void Pca9698Chip::setInputPins(int bank, uint8_t pins)
{
    std::lock_guard lock(mutex_);
    if (bank < 0 || bank >= kBanks)
        return;
    const uint8_t changed = uint8_t(pins_[size_t(bank)] ^ pins);
    // A pin is watched when it is an input and its mask bit is 0. For example, with config 0xFF
    // and mask 0xFE, only a change on pin 0 raises the interrupt. The pin levels are stored either
    // way.
    const uint8_t watched = uint8_t(regs_[size_t(0x18 + bank)] & ~regs_[size_t(0x20 + bank)]);
    pins_[size_t(bank)] = pins;
    if (changed & watched)
        interrupt_ = true;
}

void Pca9698Chip::setPresent(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
}

bool Pca9698Chip::interruptPending() const
{
    std::lock_guard lock(mutex_);
    return interrupt_;
}

std::shared_ptr<Pca9698Chip> makePCA9505(unsigned addressPins)
{
    // Address pins above 7 are clamped, so 9 gives 0x27.
    return std::make_shared<Pca9698Chip>("PCA9505", uint8_t(0x20 + std::min(addressPins, 7u)), false);
}

std::shared_ptr<Pca9698Chip> makePCA9506(unsigned addressPins)
{
    return std::make_shared<Pca9698Chip>("PCA9506", uint8_t(0x20 + std::min(addressPins, 7u)), false);
}

std::shared_ptr<Pca9698Chip> makePCA9698(uint8_t address7)
{
    return std::make_shared<Pca9698Chip>("PCA9698", address7, true);
}

void addPca9698BenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto pca9698 = makePCA9698(0x2E);   // 0x5C
    // Bank b gets 0x11 * (b + 1), from 0x11 for bank 0 to 0x55 for bank 4, so each bank reads back
    // a distinct pattern.
    for (int b = 0; b < Pca9698Chip::kBanks; ++b)
        pca9698->setInputPins(b, uint8_t(0x11 * (b + 1)));
    adapter.attach(pca9698);
    auto pca9506 = makePCA9506(7);      // 0x4E
    adapter.attach(pca9506);
}

} // namespace sim
