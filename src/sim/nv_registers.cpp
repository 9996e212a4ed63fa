/*
 * Models small I2C chips that hold one to four nonvolatile bytes and drive a multiplexed output.
 * muxOut picks between EEPROM bytes and the MUX_IN levels by chip kind, select pin and latched
 * command. A transfer runs start, then writeByte or readByte, then stop; when hasPointer() holds,
 * the first written byte is a pointer or a command, and endTransfer latches it as a command only
 * when it stood alone before STOP. Each public method locks one mutex, and addNvRegisterBenchChips
 * puts two chips on the main bus and two behind a switch channel.
 */
#include "sim/nv_registers.h"

#include "sim/bus_switches.h"
#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

NvRegisterChip::NvRegisterChip(Kind kind, unsigned addressPins) : kind_(kind)
{
    // The PCA8550 has one fixed address; the other kinds use 0x4C plus their address pins, clamped
    // to 3, so larger pin values give 0x4F. The kinds hold 4, 2 or 1 EEPROM bytes.
    address_ = kind == Kind::PCA8550 ? 0x4E : uint8_t(0x4C + std::min(addressPins, 3u));
    const size_t count = kind == Kind::PCA9561 ? 4 : kind == Kind::PCA9560 ? 2 : 1;
    eeprom_.assign(count, 0x00);
}

uint8_t NvRegisterChip::address() const
{
    std::lock_guard lock(mutex_);
    return address_;
}

uint8_t NvRegisterChip::eeprom(size_t index) const
{
    std::lock_guard lock(mutex_);
    return index < eeprom_.size() ? eeprom_[index] : 0;
}

void NvRegisterChip::setEeprom(size_t index, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (index < eeprom_.size())
        eeprom_[index] = uint8_t(value & bitMask());
}

void NvRegisterChip::setMuxIn(uint8_t levels)
{
    std::lock_guard lock(mutex_);
    muxIn_ = uint8_t(levels & bitMask());
}

void NvRegisterChip::setMuxSelect(bool high)
{
    std::lock_guard lock(mutex_);
    muxSelect_ = high;
}

uint8_t NvRegisterChip::command() const
{
    std::lock_guard lock(mutex_);
    return command_;
}

uint8_t NvRegisterChip::muxOut() const
{
    std::lock_guard lock(mutex_);
    switch (kind_) {
    case Kind::PCA8550:
    case Kind::PCA9559:
        // With select high the stored byte drives the output; with select low MUX_IN passes
        // through.
        return muxSelect_ ? eeprom_[0] : muxIn_;
    case Kind::PCA9560:
        // Commands 0xF8 and 0xFC force register 0 or 1, and 0xFE passes MUX_IN; any other command,
        // including 0 after a power cycle, lets the select pin choose.
        switch (command_) {
        case 0xF8: return eeprom_[0];
        case 0xFC: return eeprom_[1];
        case 0xFE: return muxIn_;
        default: return eeprom_[muxSelect_ ? 1 : 0];
        }
    case Kind::PCA9561: {
        // Bits 3 and 2 of the command pick the register: 0xF9 gives (0xF9>>2)&3 = 2, and with bit
        // 0 set the select pin chooses between register 2 and MUX_IN.
        const size_t r = (command_ >> 2) & 0x03;
        if (command_ == 0xF2)
            return muxIn_;
        if (command_ & 0x01)
            return muxSelect_ ? eeprom_[r] : muxIn_;
        return eeprom_[r];
    }
    }
    return 0;
}

void NvRegisterChip::powerCycle()
{
    std::lock_guard lock(mutex_);
    // The command and transfer state reset, while the EEPROM bytes stay as they were.
    command_ = 0;
    phase_ = Phase::Idle;
    pointer_ = 0;
}

size_t NvRegisterChip::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writeCount_;
}

bool NvRegisterChip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == address_;
}

bool NvRegisterChip::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    // A new START ends any transfer not closed by STOP, so a command byte followed by a repeated
    // START never latches.
    endTransfer(false);
    phase_ = (address8 & 1) ? Phase::Read : Phase::First;
    bytesWritten_ = 0;
    return true;
}

bool NvRegisterChip::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Idle || phase_ == Phase::Read)
        return false;
    ++bytesWritten_;
    // Without a pointer, every byte overwrites register 0, so the last one wins.
    if (!hasPointer()) {
        eeprom_[0] = uint8_t(byte & bitMask());
        ++writeCount_;
        return true;
    }
    if (phase_ == Phase::First) {
        firstByte_ = byte;
        pointer_ = byte;
        phase_ = Phase::Data;
        // The pointer is stored either way, but only a valid register index or a command byte of
        // 0xF0 or more is acknowledged.
        return byte < eeprom_.size() || byte >= 0xF0;
    }
    // Data after an out-of-range pointer is refused and nothing is stored.
    if (pointer_ >= eeprom_.size())
        return false;
    eeprom_[pointer_] = uint8_t(byte & bitMask());
    ++writeCount_;
    // The pointer wraps within the EEPROM: with four bytes, a write at 3 moves it to 0.
    pointer_ = uint8_t((pointer_ + 1) % eeprom_.size());
    return true;
}

uint8_t NvRegisterChip::readAt(uint8_t pointer) const
{
    // Pointer 0xFF reads the MUX_IN levels; any other pointer past the EEPROM reads 0xFF and does
    // not advance.
    if (pointer == 0xFF)
        return muxIn_;
    return pointer < eeprom_.size() ? eeprom_[pointer] : 0xFF;
}

uint8_t NvRegisterChip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    if (!hasPointer())
        return eeprom_[0];
    const uint8_t v = readAt(pointer_);
    if (pointer_ < eeprom_.size())
        pointer_ = uint8_t((pointer_ + 1) % eeprom_.size());
    return v;
}

void NvRegisterChip::endTransfer(bool stopped)
{
    // A command byte alone, ended by STOP, is a command; followed by a
    // repeated START it only set the pointer (0xFF: MUX_IN).
    if (stopped && hasPointer() && phase_ == Phase::Data && bytesWritten_ == 1 && firstByte_ >= 0xF0)
        command_ = firstByte_;
    phase_ = Phase::Idle;
}

void NvRegisterChip::stop()
{
    std::lock_guard lock(mutex_);
    endTransfer(true);
}

void NvRegisterChip::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    endTransfer(false);
}

void addNvRegisterBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto pca8550 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA8550);
    pca8550->setEeprom(0, 0x0A);
    auto pca9559 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA9559, 1);
    pca9559->setEeprom(0, 0x25);
    auto pca9561 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA9561, 0);
    for (size_t i = 0; i < 4; ++i)
        pca9561->setEeprom(i, uint8_t(0x11 * (i + 1)));
    pca9561->setMuxIn(0x2A);
    // Pins 3 give 0x4C + 3 = 0x4F, which is 0x9E in 8-bit form.
    auto pca9560 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA9560, 3);   // 0x9E
    pca9560->setEeprom(0, 0x12);
    pca9560->setEeprom(1, 0x34);
    pca9560->setMuxIn(0x15);
    adapter.attach(pca8550);
    adapter.attach(pca9559);
    // 0x98 and 0x9E are taken on the main bus (SA56004, PCA9502): behind
    // channel 4 of the bench's PCA9548A (the chips at those addresses on the
    // main bus answer along with them).
    if (auto pca9548 = benchSwitchPCA9548A(adapter)) {
        pca9548->channel(4).attach(pca9561);
        pca9548->channel(4).attach(pca9560);
    }
}

} // namespace sim
