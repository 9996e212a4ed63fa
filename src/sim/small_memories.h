#pragma once
// The serial memories of 16 to 2048 bytes with a one-byte word address, as
// plain data, and the chips of that kind that need more than sim::Eeprom24:
// - SmallRam: a RAM / FRAM (PCF8570, FM24C04B ... FM24C16B), the Fram24
//   with a one-byte word address: parts beyond 256 bytes take the high
//   address bits from the device address (block select).
// - Pca24s08: a 1 KB EEPROM in four blocks at 0xA8 ... 0xAE with eleven
//   security registers at 0xB8 that limit what the I²C port may do with
//   each 128-byte sector.
// - Pca34c02: a 256-byte SPD EEPROM with software write protection of its
//   lower half: a reversible state set and cleared by commands at 0x62 and
//   0x66 (with the high voltage on A0) and a permanent one set at
//   0x60 | A2A1A0 << 1 that nothing clears.

#include "sim/eeprom24.h"
#include "sim/i2c_bus.h"
#include "sim/memory_chips.h"
#include "sim/memory_target.h"
#include "sim/virtual_clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class SimI2cAdapter;

using SmallMemoryPart = MemoryPart;

// 24C00 ... 24C16 and RAMs / FRAMs of the small sizes, smallest first.
const std::vector<SmallMemoryPart>& smallMemoryParts();
const SmallMemoryPart* findSmallMemoryPart(const std::string& name);

// A small RAM / FRAM is a Fram24 with a one-byte word address.
using SmallRam = Fram24;

// A small EEPROM part of the table as an Eeprom24, or a RAM part as a SmallRam.
inline std::shared_ptr<Eeprom24> makeSmallEeprom(const SmallMemoryPart& part, VirtualClock& clock, uint8_t address7)
{
    return makeEeprom(part, clock, address7);
}
inline std::shared_ptr<SmallRam> makeSmallRam(const SmallMemoryPart& part, uint8_t address7)
{
    return makeRam(part, address7);
}

class Pca24s08 : public MemoryTarget {
public:
    static constexpr size_t kSize = 1024;
    static constexpr size_t kPageSize = 16;
    static constexpr size_t kSectorSize = 128;
    static constexpr int kRegisters = 11;
    static constexpr uint8_t kMemoryAddress = 0x54;    // 7-bit: 0xA8 ... 0xAE with the block bits
    static constexpr uint8_t kSecurityAddress = 0x5C;  // 7-bit: 0xB8

    // Access of the I²C port to a sector (register bits 1-0) and to the
    // security registers (PBAP): 0 and 1 none, 2 read only, 3 no restrictions.
    enum Access : uint8_t { NoAccess = 0, NoAccess1 = 1, ReadOnly = 2, Full = 3 };

    struct Config {
        uint64_t writeCycleUs = 5000;
        uint8_t fill = 0xC3;
    };

    Pca24s08(Config config, VirtualClock& clock);

    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    uint8_t securityRegister(int n) const;
    void setSecurityRegister(int n, uint8_t value);  // for tests, masked, ignores locks
    bool busy() const;

    // The bits each register holds; the others read 0.
    static uint8_t registerMask(int n);
    // Registers as delivered: every sector and the registers open.
    static uint8_t resetValue(int n);

private:
    enum class Phase { Idle, WordAddress, Data, Read, RegPointer, RegData, RegRead };

    uint8_t sectorAccess(size_t address) const;
    bool registerWritable(int n) const;

    Config config_;
    VirtualClock& clock_;
    std::array<uint8_t, kRegisters> registers_{};
    Phase phase_ = Phase::Idle;
    uint8_t block_ = 0;
    size_t counter_ = 0;
    int pointer_ = 0;
    bool refused_ = false;   // a data byte of this transfer was refused
    PageLatch latch_;
    uint64_t busyUntilUs_ = 0;
};

class Pca34c02 : public I2cTarget {
public:
    static constexpr size_t kSize = 256;
    static constexpr size_t kPageSize = 16;
    static constexpr size_t kProtectedEnd = 0x80;   // the lower half is protected

    struct Config {
        uint8_t pins = 0x7;          // A2 A1 A0: memory at 0x50 | pins
        bool highVoltageOnA0 = true; // needed by the reversible commands
        uint64_t writeCycleUs = 5000;
        uint8_t fill = 0x96;
    };

    Pca34c02(Config config, VirtualClock& clock);

    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    Eeprom24& memory() { return *memory_; }
    bool reversibleProtection() const;
    bool permanentProtection() const;
    void setReversibleProtection(bool on);  // for tests
    bool busy() const;

    // 7-bit command addresses.
    static constexpr uint8_t kSetRwp = 0x31;    // 0x62
    static constexpr uint8_t kClearRwp = 0x33;  // 0x66
    static constexpr uint8_t kPwpBase = 0x30;   // 0x60 | pins << 1

private:
    enum class Command { None, SetRwp, ClearRwp, SetPwp };
    enum class Phase { Idle, Memory, MemoryData, Command, CommandRead };

    Command commandAt(uint8_t address7) const;
    bool protects(size_t address) const;

    Config config_;
    VirtualClock& clock_;
    std::unique_ptr<Eeprom24> memory_;
    mutable std::mutex mutex_;
    Phase phase_ = Phase::Idle;
    Command command_ = Command::None;
    int commandBytes_ = 0;
    bool refused_ = false;
    bool rwp_ = false;
    bool pwp_ = false;
    uint64_t busyUntilUs_ = 0;
};

// Where the bench puts them (7-bit), clear of the 24C512 at 0x50 and the
// FRAM at 0x52: a 256-byte RAM at 0x51 ("A2") behind channel 0 of the
// PCA9546A (0xEC), since the real-time clock has that fixed address and
// sits behind channel 6 of the PCA9548A, and the PCA24S08 at its fixed
// 0x54-0x57 (0xA8 ... 0xAE) with its registers at 0x5C (0xB8). The
// PCA34C02 sits where its window starts, at 0x57 ("AE", high voltage on
// A0, so 0x62 / 0x66 reach its reversible protection); that is the
// PCA24S08's last block, so it sits on another adapter of the bench.
constexpr uint8_t kBenchSmallRamAddress = 0x51;
constexpr uint8_t kBenchPca34c02Pins = 0x7;   // 0x57
void addSmallMemoryBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
