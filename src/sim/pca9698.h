#pragma once
// The 40-bit I/O expanders PCA9505, PCA9506 and PCA9698, from their data
// sheets: five banks of eight pins, with input (0x00 + b), output (0x08 + b),
// polarity inversion (0x10 + b), configuration (0x18 + b, 1 = input) and
// interrupt mask (0x20 + b) registers. Bit 7 of the command is the
// auto-increment flag: the pointer then moves on within its category of
// five and wraps to the category's first register. The PCA9698 adds
// OUTCONF 0x28, ALLBNK 0x29 and MODE 0x2A, a Device ID, and the SMBus alert:
// with MODE bit 4 (SMBA) set, an input change on an unmasked pin makes it
// answer the Alert Response Address. Commands that name no register are
// not acknowledged (on the PCA9505/06 that includes 0x28..0x2A).

#include "sim/i2c_bus.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class Pca9698Chip : public I2cTarget {
public:
    static constexpr int kBanks = 5;
    static constexpr uint8_t OUTCONF = 0x28, ALLBNK = 0x29, MODE = 0x2A;

    Pca9698Chip(std::string name, uint8_t address7, bool pca9698);

    const std::string& name() const { return name_; }

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;
    std::optional<std::array<uint8_t, 3>> deviceId() const override;
    std::optional<uint8_t> alertAddress() const override;
    void alertAnswered() override;

    // Register contents by command (0x00..0x2A); the input registers give
    // what a read returns.
    uint8_t reg(uint8_t command) const;
    void setReg(uint8_t command, uint8_t value);
    void setInputPins(int bank, uint8_t pins);
    void setPresent(bool present);
    bool interruptPending() const;

private:
    enum class Phase { Idle, Pointer, Data, Read };
    bool valid(uint8_t index) const;
    uint8_t value(uint8_t index) const;
    void advance();

    mutable std::mutex mutex_;
    std::string name_;
    uint8_t address_;
    bool pca9698_;
    std::array<uint8_t, 0x2B> regs_{};
    std::array<uint8_t, kBanks> pins_{};
    uint8_t pointer_ = 0;
    Phase phase_ = Phase::Idle;
    bool present_ = true;
    bool interrupt_ = false;
};

// PCA9505 / PCA9506: 0x20..0x27 by address pins; PCA9698: 64 addresses,
// here the 7-bit address itself.
std::shared_ptr<Pca9698Chip> makePCA9505(unsigned addressPins = 0);
std::shared_ptr<Pca9698Chip> makePCA9506(unsigned addressPins = 0);
std::shared_ptr<Pca9698Chip> makePCA9698(uint8_t address7 = 0x21);

// A PCA9698 at 0x5C and a PCA9506 at 0x4E (0x42, where the window starts,
// belongs to the PCA9574, which has no other free address).
void addPca9698BenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
