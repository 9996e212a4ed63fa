/*
 * Models the 25-series SPI EEPROMs and NOR flash as part tables plus one SpiMemory that follows
 * chip-select framing. select resets the state of a selection, exchange decodes the opcode on the
 * first byte, collects the address bytes and then streams data, and deselect carries out what the
 * selection asked for: latch changes, status writes, page commits and erases. A write or erase
 * cycle is only a deadline on the virtual clock, and settleLocked clears the latch lazily once
 * that deadline has passed, so each entry point calls it first. One mutex guards all state, and
 * the *Locked helpers expect it to be held.
 */
#include "sim/spi_memories.h"

#include <algorithm>

namespace sim {

namespace {
using K = SpiMemoryKind;
// An all-zero id marks a part without RDID; exchange compares jedecId against it before it accepts
// 9F.
constexpr std::array<uint8_t, 3> kNoId{0, 0, 0};
} // namespace

// Microchip 25AA/25LC: tWC 5 ms (6 ms for the 1 Mbit part); the parts of
// 1 Kbit to 4 Kbit have no WPEN bit; the 512 Kbit and 1 Mbit parts erase
// the chip with C7. ST M95M02/M95M04: tW 10 ms, no chip erase.
const std::vector<SpiMemoryPart>& spiEepromParts()
{
    static const std::vector<SpiMemoryPart> parts{
        {"25xx010A", K::Eeprom, 128, 16, 1, false, 2, 2, false, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx020A", K::Eeprom, 256, 16, 1, false, 2, 2, false, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx040A", K::Eeprom, 512, 16, 1, true, 2, 2, false, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx080C", K::Eeprom, 1024, 16, 2, false, 2, 2, true, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx160D", K::Eeprom, 2048, 32, 2, false, 2, 2, true, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx320A", K::Eeprom, 4096, 32, 2, false, 2, 2, true, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx640A", K::Eeprom, 8192, 32, 2, false, 2, 2, true, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx128", K::Eeprom, 16384, 64, 2, false, 2, 2, true, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx256", K::Eeprom, 32768, 64, 2, false, 2, 2, true, 5000, 5000, 0, 0, 0, kNoId},
        {"25xx512", K::Eeprom, 65536, 128, 2, false, 2, 2, true, 5000, 5000, 0, 0, 10000, kNoId},
        {"25xx1024", K::Eeprom, 131072, 256, 3, false, 2, 2, true, 6000, 6000, 0, 0, 10000, kNoId},
        {"M95M02", K::Eeprom, 262144, 256, 3, false, 2, 2, true, 10000, 10000, 0, 0, 0, kNoId},
        {"M95M04", K::Eeprom, 524288, 512, 3, false, 2, 2, true, 10000, 10000, 0, 0, 0, kNoId},
        // The largest part the three-byte window serves: the M95M04 at twice
        // its size, with the chip erase (C7) of the 1 Mbit Microchip part.
        {"25xx8M", K::Eeprom, 1048576, 512, 3, false, 2, 2, true, 10000, 10000, 0, 0, 10000, kNoId},
    };
    return parts;
}

// ST/Micron M25P: 256-byte pages, BP2..BP0 and SRWD, typical times of the
// data sheets (page program, status write 5 ms, sector erase, bulk erase);
// the 128 Mbit part has 256 KB sectors.
const std::vector<SpiMemoryPart>& spiFlashParts()
{
    static const std::vector<SpiMemoryPart> parts{
        {"M25P16", K::Flash, 2u << 20, 256, 3, false, 3, 5, true, 640, 5000, 65536, 600'000, 13'000'000,
         {0x20, 0x20, 0x15}},
        {"M25P32", K::Flash, 4u << 20, 256, 3, false, 3, 6, true, 640, 5000, 65536, 600'000, 23'000'000,
         {0x20, 0x20, 0x16}},
        {"M25P64", K::Flash, 8u << 20, 256, 3, false, 3, 6, true, 1400, 5000, 65536, 1'000'000, 68'000'000,
         {0x20, 0x20, 0x17}},
        {"M25P128", K::Flash, 16u << 20, 256, 3, false, 3, 6, true, 1400, 5000, 262144, 2'000'000, 105'000'000,
         {0x20, 0x20, 0x18}},
    };
    return parts;
}

const SpiMemoryPart* findSpiMemoryPart(const std::string& name)
{
    // The EEPROM table is searched before the flash table, and the first matching name wins.
    for (const auto* table : {&spiEepromParts(), &spiFlashParts()})
        for (const auto& p : *table)
            if (name == p.name)
                return &p;
    return nullptr;
}

std::shared_ptr<SpiMemory> makeSpiMemory(const std::string& name, VirtualClock& clock)
{
    const SpiMemoryPart* part = findSpiMemoryPart(name);
    // An unknown name yields nullptr rather than a chip.
    return part ? std::make_shared<SpiMemory>(*part, clock) : nullptr;
}

SpiMemory::SpiMemory(const SpiMemoryPart& part, VirtualClock& clock, int fill)
    : part_(part), clock_(clock), addressMask_(part.size - 1), page_(part.pageSize, 0xFF),
      loaded_(part.pageSize, false)
{
    // A negative fill, which is the default, chooses by kind: 0xFF for flash and kEepromFill for
    // EEPROMs.
    const uint8_t fresh = fill >= 0 ? uint8_t(fill) : part.kind == SpiMemoryKind::Flash ? 0xFF : kEepromFill;
    memory_.assign(part.size, fresh);
}

bool SpiMemory::busyLocked() const
{
    return clock_.nowUs() < busyUntilUs_;
}

void SpiMemory::settleLocked()
{
    // The latch clears only after a cycle started by startCycleLocked has ended, not when a WREN
    // merely sets it.
    if (welClearsAfterCycle_ && !busyLocked()) {
        wel_ = false;
        welClearsAfterCycle_ = false;
    }
}

uint8_t SpiMemory::statusLocked() const
{
    return uint8_t(status_ | (busyLocked() ? spisr::Wip : 0) | (wel_ ? spisr::Wel : 0));
}

uint8_t SpiMemory::writableBits() const
{
    // For example, bpBits 3 gives 0x07 << 2 = 0x1C, and 0x9C when bit 7 is writable; bpBits 2
    // gives 0x0C.
    const uint8_t bp = uint8_t(((1u << part_.bpBits) - 1) << 2);
    return uint8_t(bp | (part_.statusBit7 ? 0x80 : 0));
}

bool SpiMemory::protectedLocked(size_t address) const
{
    const int bp = (status_ >> 2) & ((1 << part_.bpBits) - 1);
    if (bp == 0)
        return false;
    // With protectShift 2, BP 1 gives shift 2 (the upper quarter), BP 2 gives shift 1 (the upper
    // half) and BP 3 gives shift 0 (all). With protectShift 5 on a 2 MB part, BP 1 protects the
    // top 64 KB.
    const int shift = part_.protectShift - bp + 1;
    if (shift <= 0)
        return true;
    return address >= part_.size - (part_.size >> shift);
}

void SpiMemory::startCycleLocked(uint64_t us)
{
    busyUntilUs_ = clock_.nowUs() + us;
    // If us were 0, the deadline would already be past and the settleLocked call below would clear
    // WEL at once.
    welClearsAfterCycle_ = true;
    ++writeCycles_;
    settleLocked();
}

void SpiMemory::select()
{
    std::lock_guard lock(mutex_);
    settleLocked();
    // page_ and loaded_ are not touched here; loaded_ is cleared when the last address byte
    // arrives.
    op_ = Op::None;
    clocked_ = 0;
    addressSeen_ = 0;
    address_ = 0;
    statusDataSeen_ = false;
    anyLoaded_ = false;
}

uint8_t SpiMemory::exchange(uint8_t mosi)
{
    std::lock_guard lock(mutex_);
    settleLocked();
    const size_t index = clocked_++;
    if (index == 0) {
        uint8_t opcode = mosi;
        if (part_.a8InOpcode) {
            // Opcode 0x0B sets address_ to 1 before the address byte arrives, so a following
            // address byte 0x20 makes 0x120.
            address_ = (opcode & 0x08) ? 1 : 0;  // the bits above the address bytes
            opcode &= uint8_t(~0x08);
        }
        // While a cycle runs, only RDSR is decoded; every later byte of an ignored selection
        // returns 0xFF.
        if (busyLocked()) {
            op_ = opcode == spiop::ReadStatus ? Op::ReadStatus : Op::Ignored;
            return 0xFF;
        }
        switch (opcode) {
        case spiop::WriteEnable: op_ = Op::WriteEnable; break;
        case spiop::WriteDisable: op_ = Op::WriteDisable; break;
        case spiop::ReadStatus: op_ = Op::ReadStatus; break;
        case spiop::Read: op_ = Op::Read; break;
        // WEL is checked when the opcode arrives; without it the instruction is Ignored for the
        // rest of the selection.
        case spiop::WriteStatus: op_ = wel_ ? Op::WriteStatus : Op::Ignored; break;
        case spiop::Write: op_ = wel_ ? Op::Write : Op::Ignored; break;
        case spiop::SectorErase: op_ = wel_ && part_.sectorSize ? Op::SectorErase : Op::Ignored; break;
        case spiop::ChipErase: op_ = wel_ && part_.chipEraseUs ? Op::ChipErase : Op::Ignored; break;
        case spiop::ReadId: op_ = part_.jedecId != kNoId ? Op::ReadId : Op::Ignored; break;
        default: op_ = Op::Ignored; break;
        }
        return 0xFF;
    }

    // Only READ, WRITE and sector erase take address bytes; chip erase and the status instructions
    // take none.
    const bool addressing = addressSeen_ < part_.addressBytes &&
                            (op_ == Op::Read || op_ == Op::Write || op_ == Op::SectorErase);
    if (addressing) {
        address_ = (address_ << 8) | mosi;
        if (++addressSeen_ == part_.addressBytes) {
            address_ &= addressMask_;
            // For example, with a 16-byte page, address 0x25 gives pageStart_ 0x20 and pageOffset_
            // 5.
            pageStart_ = address_ - address_ % part_.pageSize;
            pageOffset_ = address_ % part_.pageSize;
            // Clearing loaded_ means only the bytes sent in this selection are programmed.
            std::fill(loaded_.begin(), loaded_.end(), false);
        }
        return 0xFF;
    }

    switch (op_) {
    case Op::ReadStatus:
        return statusLocked();
    case Op::Read: {
        const uint8_t out = memory_[address_];
        address_ = (address_ + 1) & addressMask_;
        return out;
    }
    case Op::Write:
        page_[pageOffset_] = mosi;
        loaded_[pageOffset_] = true;
        anyLoaded_ = true;
        // With a 16-byte page and offset 14, the third data byte lands at offset 0 of the same
        // page.
        pageOffset_ = (pageOffset_ + 1) % part_.pageSize;
        return 0xFF;
    case Op::WriteStatus:
        // Only the first data byte after WRSR counts; later ones are dropped.
        if (!statusDataSeen_) {
            statusData_ = mosi;
            statusDataSeen_ = true;
        }
        return 0xFF;
    case Op::ReadId:
        // The opcode is index 0, so indices 1 to 3 give the id bytes and every later index gives
        // 0x00.
        return index - 1 < part_.jedecId.size() ? part_.jedecId[index - 1] : 0x00;
    default:
        return 0xFF;
    }
}

void SpiMemory::commitLocked()
{
    // Protection is checked once, for the page start; a refused page starts no cycle.
    if (protectedLocked(pageStart_))
        return;
    for (size_t i = 0; i < part_.pageSize; ++i) {
        if (!loaded_[i])
            continue;
        uint8_t& cell = memory_[pageStart_ + i];
        // Only the cells loaded in this selection change: flash ANDs the byte in, an EEPROM takes
        // it whole.
        cell = part_.kind == SpiMemoryKind::Flash ? uint8_t(cell & page_[i]) : page_[i];
    }
    startCycleLocked(part_.writeCycleUs);
}

void SpiMemory::deselect()
{
    std::lock_guard lock(mutex_);
    settleLocked();
    // A WRITE or sector erase whose address was cut short does nothing at deselect.
    const bool addressed = addressSeen_ == part_.addressBytes;
    switch (op_) {
    case Op::WriteEnable:
        wel_ = true;
        break;
    case Op::WriteDisable:
        wel_ = false;
        break;
    case Op::WriteStatus:
        if (statusDataSeen_) {
            const uint8_t writable = writableBits();
            status_ = uint8_t((status_ & ~writable) | (statusData_ & writable));
            startCycleLocked(part_.statusWriteUs);
        }
        break;
    case Op::Write:
        // A WRITE with no data byte starts no cycle and leaves WEL set.
        if (addressed && anyLoaded_)
            commitLocked();
        break;
    case Op::SectorErase:
        if (addressed) {
            // For example, a 64 KB sector and address 0x12345 give start 0x10000; the sector's
            // last byte is tested because the protected region sits at the top of the array.
            const size_t start = address_ - address_ % part_.sectorSize;
            if (!protectedLocked(start + part_.sectorSize - 1)) {
                std::fill_n(memory_.begin() + ptrdiff_t(start), part_.sectorSize, uint8_t(0xFF));
                startCycleLocked(part_.sectorEraseUs);
            }
        }
        break;
    case Op::ChipErase:
        // Chip erase runs only while every BP bit is clear.
        if (((status_ >> 2) & ((1 << part_.bpBits) - 1)) == 0) {
            std::fill(memory_.begin(), memory_.end(), uint8_t(0xFF));
            startCycleLocked(part_.chipEraseUs);
        }
        break;
    default:
        break;
    }
    // selections_ counts every deselect, including ones that carried no instruction.
    op_ = Op::None;
    ++selections_;
}

uint8_t SpiMemory::statusRegister() const
{
    std::lock_guard lock(mutex_);
    // WEL is computed the way settleLocked would clear it, without changing state, because this
    // method is const.
    const bool welNow = wel_ && !(welClearsAfterCycle_ && !busyLocked());
    return uint8_t(status_ | (busyLocked() ? spisr::Wip : 0) | (welNow ? spisr::Wel : 0));
}

void SpiMemory::setProtection(uint8_t status)
{
    std::lock_guard lock(mutex_);
    const uint8_t writable = writableBits();
    // This skips the latch check and the write cycle that a WRSR would need.
    status_ = uint8_t((status_ & ~writable) | (status & writable));
}

bool SpiMemory::busy() const
{
    std::lock_guard lock(mutex_);
    return busyLocked();
}

size_t SpiMemory::writeCycles() const
{
    std::lock_guard lock(mutex_);
    return writeCycles_;
}

size_t SpiMemory::selections() const
{
    std::lock_guard lock(mutex_);
    return selections_;
}

} // namespace sim
