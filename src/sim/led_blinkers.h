#pragma once
// The LED blinkers (PCA9550, PCA9551, PCA9552, PCA9553) and dimmers
// (PCA9530, PCA9531, PCA9532, PCA9533), from their data sheets:
// - registers: INPUT (one per eight LEDs), PSC0, PWM0, PSC1, PWM1, then one
//   LED selector per four LEDs; the control byte's low four bits select the
//   register and bit 4 turns auto-increment on, which wraps from the last
//   register to register 0; the input registers are read-only;
// - LED n is the 2-bit field 2(n mod 4) of selector n div 4. Blinkers: 00
//   output low (LED on), 01 high impedance (off), 10 BLINK0, 11 BLINK1.
//   Dimmers: 00 high impedance (off), 01 output low (on), 10 PWM0, 11 PWM1;
// - a rate's period is (PSC + 1) / base seconds; the LED is on for
//   PWM / 256 of it on a dimmer and (256 - PWM) / 256 on a blinker;
// - the input registers read the pin levels: a pin driven low reads 0, a
//   high-impedance pin reads what is outside (pulled up unless a test says
//   otherwise), a blinking pin follows its rate on the virtual clock.

#include "sim/register_chip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

enum class LedChipKind { Blinker, Dimmer };

struct LedChipPart {
    std::string name;        // "PCA9551"
    LedChipKind kind;
    int leds;                // 2, 4, 8 or 16
    uint8_t firstAddress;    // 7-bit address with all address pins low
    int addressCount;        // addresses the address pins select (1 = fixed)
    double rateBase;         // Hz: period = (PSC + 1) / rateBase
    uint8_t selectorReset;   // every LED off
};

// Every part of the family.
const std::vector<LedChipPart>& ledChipParts();
// nullptr when the name is not in the table.
const LedChipPart* findLedChipPart(std::string_view name);

class LedChip : public I2cTarget {
public:
    // Field values of an LED selector as the chip drives the pin.
    enum class Drive { Low, HighZ, Rate0, Rate1 };

    // clock may be null: blinking pins then read as at time 0.
    LedChip(const LedChipPart& part, unsigned addressPins, const VirtualClock* clock);

    const LedChipPart& part() const { return part_; }
    int inputCount() const { return part_.leds > 8 ? 2 : 1; }
    int psc0() const { return inputCount(); }
    int selector0() const { return inputCount() + 4; }
    int registerCount() const { return selector0() + (part_.leds + 3) / 4; }

    // I2cTarget
    bool respondsTo(uint8_t address7) const override { return file_.respondsTo(address7); }
    bool start(uint8_t address8) override { return file_.start(address8); }
    bool writeByte(uint8_t byte) override { return file_.writeByte(byte); }
    uint8_t readByte(bool masterAcks) override;
    void stop() override { file_.stop(); }
    void restartedElsewhere() override { file_.restartedElsewhere(); }

    uint8_t reg(int index) const { return file_.reg(size_t(index)); }
    void setReg(int index, uint8_t value) { file_.setReg(size_t(index), value); }
    uint8_t pointer() const { return file_.pointer(); }
    size_t writeCount() const { return file_.writeCount(); }
    void setPresent(bool present) { file_.setPresent(present); }
    void setNackData(bool nack) { file_.setNackData(nack); }

    Drive drive(int led) const;
    // Whether the LED is lit now (its pin pulled low).
    bool lit(int led) const;
    // Levels outside the chip for the pins left high-impedance; bit n of
    // `levels` is LED n (default all high).
    void setPinLevels(uint16_t levels) { outside_ = levels; }
    // What the input registers show now: bit n = LED n's pin.
    uint16_t pinLevels() const;

private:
    bool rateOn(int rate) const;

    LedChipPart part_;
    RegisterChip file_;
    const VirtualClock* clock_;
    uint16_t outside_ = 0xFFFF;
};

std::shared_ptr<LedChip> makeLedChip(const LedChipPart& part, unsigned addressPins = 0,
                                     const VirtualClock* clock = nullptr);

// One chip of each part, all on different addresses of the 0xC0-0xCE range
// the windows offer: PCA9550 0xC0, PCA9530 0xC2, PCA9553 0xC4, PCA9533
// 0xC6 (each at its window's first or only other address), PCA9551 0xC8,
// PCA9552 0xCA, PCA9531 0xCC, PCA9532 0xCE. Registers hold values other
// than the power-on ones, so that a Read All shows itself.
void addLedBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
