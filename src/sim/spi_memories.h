#pragma once
// SPI serial memories on a slave-select line: the 25-series EEPROMs with
// one-, two- and three-byte addresses and the 25-series NOR flash, as
// plain part data and one model that follows their data sheets.
//
// What every part does:
// - WREN (06) sets and WRDI (04) clears the write enable latch when chip
//   select goes high; RDSR (05) drives the status register for as long as
//   it is clocked; WRSR (01) writes the block-protect bits (and bit 7, WPEN
//   or SRWD, where the part has it) when chip select goes high after the
//   data byte, needs the latch and runs a write cycle. The WP pin is not
//   wired: WPEN and SRWD are stored and protect nothing.
// - READ (03) runs on through the array and wraps from the last address to
//   0. Address bits above the array are ignored.
// - WRITE / page program (02) needs the latch; its data wrap inside the
//   page and are programmed when chip select goes high after a whole data
//   byte, then the write cycle runs. An EEPROM cell takes the byte; a flash
//   cell can only lose 1 bits (the byte is ANDed in), so a page must be
//   erased before it is programmed with different data.
// - During a write or erase cycle the part answers only RDSR (WIP, bit 0,
//   is set; the latch, bit 1, stays set until the cycle ends and is then
//   cleared); every other instruction is ignored and MISO stays high.
// - Unknown instructions are ignored. A write into a block the BP bits
//   protect is not done, and the latch stays as it was.
// - Parts of 512 bytes with one address byte take address bit 8 from bit 3
//   of the READ and WRITE opcodes (0B, 0A) and ignore bit 3 otherwise.
// - Flash: RDID (9F) drives the three JEDEC id bytes, then 00; sector erase
//   (D8) and bulk erase (C7) need the latch and set the cells to FF; bulk
//   erase runs only while no BP bit is set. EEPROMs with a chip erase
//   instruction (C7) do the same.
// - Protection: BP = 0 protects nothing; BP = b protects the upper
//   size / 2^(protectShift - b + 1) bytes, and everything once that exponent
//   reaches 0 (25-series EEPROMs: quarter, half, all).
//
// Fresh EEPROM cells hold a value that is neither 00 nor FF, so a read that
// never reached the part cannot look right; fresh flash is erased (FF).

#include "sim/memory_array.h"
#include "sim/spi_target.h"
#include "sim/virtual_clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// Instructions of the 25-series parts.
namespace spiop {
constexpr uint8_t WriteStatus = 0x01;
constexpr uint8_t Write = 0x02;
constexpr uint8_t Read = 0x03;
constexpr uint8_t WriteDisable = 0x04;
constexpr uint8_t ReadStatus = 0x05;
constexpr uint8_t WriteEnable = 0x06;
constexpr uint8_t ReadId = 0x9F;
constexpr uint8_t ChipErase = 0xC7;
constexpr uint8_t SectorErase = 0xD8;
} // namespace spiop

// Status register bits.
namespace spisr {
constexpr uint8_t Wip = 0x01;
constexpr uint8_t Wel = 0x02;
} // namespace spisr

enum class SpiMemoryKind { Eeprom, Flash };

struct SpiMemoryPart {
    const char* name;
    SpiMemoryKind kind;
    size_t size;                // bytes, a power of two
    size_t pageSize;            // write page, a power of two
    int addressBytes;           // 1, 2 or 3
    bool a8InOpcode;            // address bit 8 in opcode bit 3
    int bpBits;                 // block-protect bits from bit 2: 2 or 3
    int protectShift;           // BP = 1 protects size >> protectShift
    bool statusBit7;            // WPEN / SRWD is writable
    uint64_t writeCycleUs;      // EEPROM write cycle / flash page program
    uint64_t statusWriteUs;     // WRSR cycle
    size_t sectorSize;          // D8 sector; 0: no sector erase
    uint64_t sectorEraseUs;
    uint64_t chipEraseUs;       // 0: no chip erase
    std::array<uint8_t, 3> jedecId;  // all 0: no RDID
};

// The 25-series EEPROMs, smallest first.
const std::vector<SpiMemoryPart>& spiEepromParts();
// The 25-series NOR flash of 2 to 16 MB, smallest first.
const std::vector<SpiMemoryPart>& spiFlashParts();
// The part of this name in either table, or nullptr.
const SpiMemoryPart* findSpiMemoryPart(const std::string& name);

class SpiMemory : public SpiTarget, public MemoryArray {
public:
    static constexpr uint8_t kEepromFill = 0xA5;

    // `fill` is what fresh cells hold: kEepromFill for EEPROMs, 0xFF for flash
    // (the default chooses by kind).
    SpiMemory(const SpiMemoryPart& part, VirtualClock& clock, int fill = -1);

    void select() override;
    uint8_t exchange(uint8_t mosi) override;
    void deselect() override;

    const SpiMemoryPart& part() const { return part_; }
    size_t size() const { return part_.size; }

    // As RDSR reads it now.
    uint8_t statusRegister() const;
    // Sets the writable bits as a completed WRSR would (tests).
    void setProtection(uint8_t status);
    bool busy() const;
    // Page programs, status writes and erases run so far.
    size_t writeCycles() const;
    // Selections that ended so far.
    size_t selections() const;

private:
    enum class Op { None, Ignored, WriteEnable, WriteDisable, ReadStatus, WriteStatus, Read, Write,
                    SectorErase, ChipErase, ReadId };

    bool busyLocked() const;
    void settleLocked();
    uint8_t statusLocked() const;
    uint8_t writableBits() const;
    bool protectedLocked(size_t address) const;
    void startCycleLocked(uint64_t us);
    void commitLocked();

    const SpiMemoryPart part_;
    VirtualClock& clock_;
    const size_t addressMask_;

    // Non-volatile status bits and the latch.
    uint8_t status_ = 0;
    bool wel_ = false;
    uint64_t busyUntilUs_ = 0;
    bool welClearsAfterCycle_ = false;
    size_t writeCycles_ = 0;
    size_t selections_ = 0;

    // The selection in progress.
    Op op_ = Op::None;
    size_t clocked_ = 0;          // bytes exchanged in this selection
    int addressSeen_ = 0;
    size_t address_ = 0;
    uint8_t statusData_ = 0;
    bool statusDataSeen_ = false;

    // The page buffer of a write in progress.
    std::vector<uint8_t> page_;
    std::vector<bool> loaded_;
    size_t pageStart_ = 0;
    size_t pageOffset_ = 0;
    bool anyLoaded_ = false;
};

// A part of the tables as a chip, fresh.
std::shared_ptr<SpiMemory> makeSpiMemory(const std::string& name, VirtualClock& clock);

} // namespace sim
