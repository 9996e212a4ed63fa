/*
 * Builds the register-file expanders. Three factories fill a RegisterChip::Config, so pointer
 * movement, read-only bits and pin ports are data. The PCA9502 has its own target class because
 * its sub-addresses are sparse and it never auto-increments. PCA9502Chip keeps a pointer/data/read
 * phase under one mutex, and a read returns whichever register the last write's pointer byte
 * chose.
 */
#include "sim/register_arrays.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

std::shared_ptr<RegisterChip> makePCA9555Family(std::string_view name, unsigned addressPins)
{
    // PCA9535 and PCA9555: A2..A0 give 0x20..0x27; PCA9539: A1..A0 give 0x74..0x77.
    const bool pca9539 = name == "PCA9539";
    RegisterChip::Config c;
    c.name = std::string(name);
    // Pins are clamped to the part's range and added to its base: PCA9555 with pins 6 gives 0x26,
    // the 8-bit 0x4C. Any name other than PCA9539 takes the 0x20 base.
    c.address = uint8_t((pca9539 ? 0x74 : 0x20) + std::min(addressPins, pca9539 ? 3u : 7u));
    c.count = 8;
    c.registerMask = 0xFF;
    // With eight registers and the full mask, a command of 8 or more fails pointerValid and is
    // NACKed.
    c.nackInvalidPointer = true;
    c.autoIncrement = true;
    c.incrementMask = 0x01;   // toggles between the two registers of a pair
    c.resetValues = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
    // Zero masks make both input registers read-only over the bus.
    c.writeMasks = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    c.ports = {RegisterChip::PinPort{0, 2, 6, 4}, RegisterChip::PinPort{1, 3, 7, 5}};
    return std::make_shared<RegisterChip>(std::move(c));
}

std::shared_ptr<RegisterChip> makePCA9574(unsigned addressPins)
{
    RegisterChip::Config c;
    c.name = "PCA9574";
    c.address = uint8_t(0x20 + std::min(addressPins, 1u));
    c.count = 8;
    // Only bits 2..0 choose the register, so the flag in bit 7 does not invalidate the pointer:
    // 0x85 selects register 5.
    c.registerMask = 0x07;
    c.autoIncrement = true;
    c.autoIncrementFlag = 0x80;
    c.incrementMask = 0x07;   // 7 wraps to 0, the flag stays
    // input, polarity, bus-hold enable, pull-up/down select, configuration,
    // output, interrupt mask, interrupt status
    c.resetValues = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00};
    c.writeMasks = {0x00, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    c.ports = {RegisterChip::PinPort{0, 5, 4, 1}};
    c.softwareReset = true;
    return std::make_shared<RegisterChip>(std::move(c));
}

std::shared_ptr<RegisterChip> makePCA9575(unsigned addressPins)
{
    RegisterChip::Config c;
    c.name = "PCA9575";
    // Pins 15 give 0x2F, the 8-bit 0x5E used on the bench.
    c.address = uint8_t(0x20 + std::min(addressPins, 15u));
    c.count = 16;
    c.registerMask = 0x0F;
    c.autoIncrement = true;
    c.autoIncrementFlag = 0x80;   // without it the same byte register again
    // Pointer 0x8F advances to 0x80: the low nibble wraps at sixteen and the flag bit is kept.
    c.incrementMask = 0x0F;
    c.resetValues = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                     0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    c.writeMasks = {0x00, 0x00, 0xFF, 0xFF, 0x03, 0x03, 0xFF, 0xFF,
                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    c.ports = {RegisterChip::PinPort{0, 0x0A, 0x08, 0x02}, RegisterChip::PinPort{1, 0x0B, 0x09, 0x03}};
    c.softwareReset = true;
    return std::make_shared<RegisterChip>(std::move(c));
}

// ---- PCA9502 -------------------------------------------------------------------

PCA9502Chip::PCA9502Chip(uint8_t address7) : address_(address7 & 0x7F)
{
    // All four registers start at 0, so every pin is an input until IODir is written.
    resetRegisters();
}

int PCA9502Chip::index(uint8_t subaddress)
{
    switch (subaddress) {
    case IODir:
        return 0;
    case IOState:
        return 1;
    case IOIntEna:
        return 2;
    case IOControl:
        return 3;
    default:
        return -1;
    }
}

void PCA9502Chip::resetRegisters()
{
    regs_[0] = regs_[1] = regs_[2] = regs_[3] = 0x00;
}

bool PCA9502Chip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == address_;
}

bool PCA9502Chip::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    if (!present_) {
        phase_ = Phase::Idle;
        return false;
    }
    // A read leaves pointer_ alone, so it returns the register from the last pointer byte, or 0xFF
    // if that byte was invalid or none was written.
    phase_ = (address8 & 1) ? Phase::Read : Phase::Pointer;
    return true;
}

bool PCA9502Chip::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::Pointer:
        // An unknown sub-address is NACKed, but the phase still moves to Data, where the -1
        // pointer NACKs every following byte.
        pointer_ = index(byte);
        phase_ = Phase::Data;
        return pointer_ >= 0;
    case Phase::Data:
        if (pointer_ < 0)
            return false;
        // Every byte of a multi-byte write is counted, SReset writes included, and each rewrites
        // the same register.
        ++writeCount_;
        if (pointer_ == 3) {
            if (byte & 0x08) {   // SReset: the whole chip back to reset; the bit clears itself
                resetRegisters();
                return true;
            }
            // Only IOLATCH (bit 0) is stored.
            regs_[3] = byte & 0x01;
        } else {
            regs_[pointer_] = byte;
        }
        return true;
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t PCA9502Chip::readValue(int i) const
{
    if (i == 1) {
        // Outputs show their latch, inputs the pins.
        const uint8_t out = regs_[0];
        // IODir 0x0F, latch 0x05 and pins 0xB4 give (0x05 & 0x0F) | (0xB4 & 0xF0) = 0xB5.
        return uint8_t((regs_[1] & out) | (pins_ & ~out));
    }
    return i >= 0 ? regs_[i] : 0xFF;
}

uint8_t PCA9502Chip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    return phase_ == Phase::Read ? readValue(pointer_) : 0xFF;
}

void PCA9502Chip::stop()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

void PCA9502Chip::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

uint8_t PCA9502Chip::reg(uint8_t subaddress) const
{
    std::lock_guard lock(mutex_);
    const int i = index(subaddress);
    // A bus read of an unknown sub-address gives 0xFF; this gives 0.
    return i >= 0 ? regs_[i] : 0;
}

void PCA9502Chip::setReg(uint8_t subaddress, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (const int i = index(subaddress); i >= 0)
        regs_[i] = value;
}

void PCA9502Chip::setInputPins(uint8_t pins)
{
    std::lock_guard lock(mutex_);
    pins_ = pins;
}

void PCA9502Chip::setPresent(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
}

size_t PCA9502Chip::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writeCount_;
}

std::shared_ptr<PCA9502Chip> makePCA9502(unsigned addressPins)
{
    // Pins 7 give 0x4F, the 8-bit 0x9E used on the bench.
    return std::make_shared<PCA9502Chip>(uint8_t(0x48 + std::min(addressPins, 15u)));
}

void addRegisterArrayBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto pca9539 = makePCA9555Family("PCA9539", 0);   // 0xE8
    pca9539->setInputPins(0, 0x3C);
    pca9539->setInputPins(1, 0xA5);
    adapter.attach(pca9539);
    auto pca9555 = makePCA9555Family("PCA9555", 6);   // 0x4C
    pca9555->setInputPins(0, 0x5A);
    pca9555->setInputPins(1, 0x0F);
    adapter.attach(pca9555);
    auto pca9574 = makePCA9574(1);                    // 0x42
    pca9574->setInputPins(0, 0x96);
    adapter.attach(pca9574);
    auto pca9575 = makePCA9575(15);                   // 0x5E
    pca9575->setInputPins(0, 0x69);
    pca9575->setInputPins(1, 0xC3);
    adapter.attach(pca9575);
    auto pca9502 = makePCA9502(7);                    // 0x9E
    pca9502->setInputPins(0xB4);
    adapter.attach(pca9502);
}

} // namespace sim
