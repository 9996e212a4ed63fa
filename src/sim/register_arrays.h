#pragma once
// The register-file I/O expanders with more than four registers, each from
// its data sheet:
// - PCA9535 / PCA9539 / PCA9555: eight registers in pairs (input 0/1,
//   output 2/3, polarity 4/5, configuration 6/7). After each data byte the
//   command moves to the other register of its pair, so a pair is written
//   or read in one transfer; commands above 7 are not acknowledged.
// - PCA9574: eight registers; bit 7 of the command is the auto-increment
//   flag (7 wraps to 0); input and interrupt status are read-only, the
//   bus-hold register keeps bits 1..0.
// - PCA9575: sixteen byte registers, register n of the window at 2n (port 0)
//   and 2n + 1 (port 1); bit 7 of the command is the auto-increment flag,
//   and without it every byte of a transfer reads or writes the same
//   register.
// PCA9574 and PCA9575 reset on the software reset address (A5 5A).
// - PCA9502: GPIO registers behind a sub-address (register << 3): IODir
//   0x50 (1 = output), IOState 0x58 (pins; a write sets the output latch),
//   IOIntEna 0x60 and IOControl 0x70 (bit 0 IOLATCH, bit 3 SReset, which
//   resets the chip and reads 0); other sub-addresses are not acknowledged
//   and there is no auto-increment.

#include "sim/register_chip.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

// PCA9535, PCA9539, PCA9555 at address pin setting `addressPins`.
std::shared_ptr<RegisterChip> makePCA9555Family(std::string_view name, unsigned addressPins = 0);
std::shared_ptr<RegisterChip> makePCA9574(unsigned addressPins = 0);   // 0x20, 0x21
std::shared_ptr<RegisterChip> makePCA9575(unsigned addressPins = 0);   // 0x20..0x2F

class PCA9502Chip : public I2cTarget {
public:
    static constexpr uint8_t IODir = 0x50;
    static constexpr uint8_t IOState = 0x58;
    static constexpr uint8_t IOIntEna = 0x60;
    static constexpr uint8_t IOControl = 0x70;

    explicit PCA9502Chip(uint8_t address7);

    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    // By sub-address; IOState gives the output latch.
    uint8_t reg(uint8_t subaddress) const;
    void setReg(uint8_t subaddress, uint8_t value);
    void setInputPins(uint8_t pins);
    void setPresent(bool present);
    size_t writeCount() const;

private:
    enum class Phase { Idle, Pointer, Data, Read };
    static int index(uint8_t subaddress);   // -1: not a register of the part
    uint8_t readValue(int i) const;
    void resetRegisters();

    mutable std::mutex mutex_;
    uint8_t address_;
    uint8_t regs_[4] = {};   // IODir, IOState latch, IOIntEna, IOControl
    uint8_t pins_ = 0xFF;
    int pointer_ = -1;
    Phase phase_ = Phase::Idle;
    bool present_ = true;
    size_t writeCount_ = 0;
};

// 0x40..0x5E (8-bit) by address pins 0..15.
std::shared_ptr<PCA9502Chip> makePCA9502(unsigned addressPins = 0);

// A PCA9539 at 0xE8 (where the PCA9539 item starts), a PCA9555 at 0x4C, a
// PCA9574 at 0x42, a PCA9575 at 0x5E and a PCA9502 at 0x9E: free addresses
// the windows' lists offer.
void addRegisterArrayBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
