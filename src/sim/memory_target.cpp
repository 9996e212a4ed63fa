/*
 * Carries out the word-address protocol that the 24-series memory models share. A write START
 * collects one or two address bytes into the counter, and later bytes go to the subclass's
 * storeLocked; a read START streams bytes from the counter, wrapping at the end of the array.
 * Every entry point takes the mutex and calls the subclass hooks with it held. START first
 * abandons any pending write and refuses while busyLocked holds, STOP after data ends the write,
 * and a repeated START to another chip abandons it.
 */
#include "sim/memory_target.h"

namespace sim {

WordAddressMemory::WordAddressMemory(size_t size, int addressBytes, uint8_t address7, uint8_t fill)
    : size_(size ? size : 1), addressBytes_(addressBytes), address_(uint8_t(address7 & 0x7F))
{
    memory_.assign(size_, fill);
    // Blocks beyond what the word address reaches come from the device address.
    const size_t reach = size_t(1) << (8 * addressBytes_);
    // Example: 2048 bytes with a one-byte address gives reach 256 and 8 blocks, so the loop runs
    // three times and the mask becomes 0x07; a part within its reach keeps mask 0. The mask is
    // capped at three bits.
    for (size_t blocks = size_ > reach ? size_ / reach : 1; blocks > 1; blocks >>= 1)
        blockMask_ = uint8_t((blockMask_ << 1) | 1);
    blockMask_ &= 0x07;
}

bool WordAddressMemory::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    // Block bits are left out of the comparison, so a mask of 0x07 answers eight consecutive
    // addresses.
    return (address7 & ~blockMask_) == (address_ & ~blockMask_);
}

bool WordAddressMemory::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    writeAbandonedLocked();
    if (busyLocked()) {
        phase_ = Phase::Idle;
        return false;
    }
    // A read START leaves the counter alone, so a read goes on from wherever the last access
    // stopped; only a write START reloads the block and the address.
    if (address8 & 1) {
        phase_ = Phase::Read;
    } else {
        block_ = uint8_t((address8 >> 1) & blockMask_);
        phase_ = Phase::WordAddress;
        addressBytesSeen_ = 0;
        pendingAddress_ = 0;
    }
    return true;
}

bool WordAddressMemory::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::WordAddress:
        pendingAddress_ = (pendingAddress_ << 8) | byte;
        if (++addressBytesSeen_ == addressBytes_) {
            const size_t reach = size_t(1) << (8 * addressBytes_);
            // The block bits supply the high part: block 3 with address byte 0x10 on a one-byte
            // part gives 3*256+0x10 = 0x310.
            counter_ = (size_t(block_) * reach + pendingAddress_) % size_;
            phase_ = Phase::Data;
        }
        return true;
    case Phase::Data:
        storeLocked(byte);
        return true;
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t WordAddressMemory::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    // Outside a read transfer the chip returns 0xFF and does not move the counter.
    if (phase_ != Phase::Read)
        return 0xFF;
    const uint8_t value = memory_[counter_];
    counter_ = (counter_ + 1) % size_;
    return value;
}

void WordAddressMemory::stop()
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Data)
        writeStoppedLocked();
    phase_ = Phase::Idle;
}

void WordAddressMemory::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    writeAbandonedLocked();
    phase_ = Phase::Idle;
}

size_t WordAddressMemory::wordAddress() const
{
    std::lock_guard lock(mutex_);
    return counter_;
}

uint8_t WordAddressMemory::address() const
{
    std::lock_guard lock(mutex_);
    return address_;
}

void WordAddressMemory::setAddress(uint8_t address7)
{
    std::lock_guard lock(mutex_);
    address_ = address7 & 0x7F;
}

} // namespace sim
