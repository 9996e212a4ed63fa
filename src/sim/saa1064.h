#pragma once
// The SAA1064 four-digit LED display driver as its data sheet describes it:
// - four addresses 0x38..0x3B (7-bit) chosen by the ADR pin's level;
// - a write: instruction byte (subaddress, bits 2-0), then data bytes; the
//   subaddress moves on after each byte (0 control, 1-4 digits, 5-7 unused);
// - a read returns the status byte: bit 7 is the power-reset flag, set at
//   power-on and cleared by the read.

#include "sim/i2c_bus.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class Saa1064 : public I2cTarget {
public:
    explicit Saa1064(uint8_t address7 = 0x38);

    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    uint8_t control() const;
    uint8_t digit(int n) const;     // 1..4
    bool powerResetFlag() const;
    void powerOn();                 // registers 0, flag set
    size_t writes() const;          // data bytes taken

private:
    enum class Phase { Idle, Instruction, Data, Read };
    mutable std::mutex m_mutex;
    uint8_t m_address;
    Phase m_phase = Phase::Idle;
    uint8_t m_subaddress = 0;
    std::array<uint8_t, 8> m_regs{};
    bool m_powerReset = true;
    size_t m_writes = 0;
};

// 0x72 on the bus: the window's first address 0x70 belongs to the bench's
// PCA9554A, so this one sits at the next ADR level.
constexpr uint8_t kBenchSaa1064Address = 0x39;

void addSaa1064BenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
