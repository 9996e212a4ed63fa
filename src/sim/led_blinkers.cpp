/*
 * Models the LED blinker and dimmer family. LedChip keeps a RegisterChip for the register file and
 * computes the input registers from the LED states on each read. The register layout is inputs,
 * then PSC0, PWM0, PSC1 and PWM1, then the LED selectors. Each LED's drive comes from its selector
 * code, and the two rates are timed on the virtual clock. The bench function preloads registers on
 * one chip of each part.
 */
#include "sim/led_blinkers.h"

#include "sim/sim_i2c_adapter.h"
#include "sim/virtual_clock.h"

#include <cmath>

namespace sim {

namespace {
constexpr uint8_t kRegisterBits = 0x0F;
constexpr uint8_t kAutoIncrement = 0x10;

RegisterChip::Config fileConfig(const LedChipPart& part, unsigned addressPins)
{
    // A 16-LED PCA9552 gets 2 input registers and 4 selectors, 10 registers in all; a 2-LED
    // PCA9550 gets 1 and 1, 6 in all.
    const int inputs = part.leds > 8 ? 2 : 1;
    const int selectors = (part.leds + 3) / 4;
    RegisterChip::Config c;
    c.name = part.name;
    // Pin settings wrap rather than clamp: a PCA9553 (0x62, 2 addresses) asked for 3 sits at 0x63.
    c.address = uint8_t(part.firstAddress + int(addressPins % unsigned(part.addressCount)));
    c.count = size_t(inputs + 4 + selectors);
    // The low four bits of the command pick the register, and bit 4 is given to RegisterChip as
    // the auto-increment flag.
    c.registerMask = kRegisterBits;
    c.autoIncrement = true;
    c.incrementMask = kRegisterBits;
    c.autoIncrementFlag = kAutoIncrement;
    c.resetValues.assign(c.count, 0);
    c.writeMasks.assign(c.count, 0xFF);
    for (int i = 0; i < inputs; ++i)
        c.writeMasks[size_t(i)] = 0x00; // read-only
    // Because of the layout, PSC0 and PSC1 sit at inputs and inputs + 2, with each PWM register
    // just after its prescaler.
    c.resetValues[size_t(inputs + 1)] = 0x80; // PWM0
    c.resetValues[size_t(inputs + 3)] = 0x80; // PWM1
    for (int i = 0; i < selectors; ++i)
        c.resetValues[size_t(inputs + 4 + i)] = part.selectorReset;
    return c;
}
} // namespace

const std::vector<LedChipPart>& ledChipParts()
{
    using K = LedChipKind;
    static const std::vector<LedChipPart> parts{
        {"PCA9550", K::Blinker, 2, 0x60, 2, 38.0, 0x05},
        {"PCA9551", K::Blinker, 8, 0x60, 8, 38.0, 0x55},
        {"PCA9552", K::Blinker, 16, 0x60, 8, 38.0, 0x55},
        {"PCA9553", K::Blinker, 4, 0x62, 2, 44.0, 0x55}, // /01 at 0x62, /02 at 0x63
        {"PCA9530", K::Dimmer, 2, 0x60, 2, 152.0, 0x00},
        {"PCA9531", K::Dimmer, 8, 0x60, 8, 152.0, 0x00},
        {"PCA9532", K::Dimmer, 16, 0x60, 8, 152.0, 0x00},
        {"PCA9533", K::Dimmer, 4, 0x62, 2, 152.0, 0x00}, // /01 at 0x62, /02 at 0x63
    };
    return parts;
}

const LedChipPart* findLedChipPart(std::string_view name)
{
    for (const auto& p : ledChipParts())
        if (p.name == name)
            return &p;
    return nullptr;
}

LedChip::LedChip(const LedChipPart& part, unsigned addressPins, const VirtualClock* clock)
    : part_(part), file_(fileConfig(part, addressPins)), clock_(clock)
{
}

uint8_t LedChip::readByte(bool masterAcks)
{
    // The index is taken before the read, because readByte moves the pointer on.
    const int index = file_.pointer() & kRegisterBits;
    const uint8_t stored = file_.readByte(masterAcks); // moves the pointer on
    // Input registers ignore the stored value and report the live pin levels instead.
    if (index >= inputCount())
        return stored;
    const uint16_t mask = part_.leds >= 16 ? 0xFFFF : uint16_t((1u << part_.leds) - 1);
    // Input register 1 gives LEDs 8 to 15.
    return uint8_t((pinLevels() & mask) >> (8 * index));
}

LedChip::Drive LedChip::drive(int led) const
{
    if (led < 0 || led >= part_.leds)
        return Drive::HighZ;
    const uint8_t selector = reg(selector0() + led / 4);
    // Each selector holds four LEDs of two bits each: LED 5 uses bits 3 and 2 of selector 1.
    const int code = (selector >> (2 * (led % 4))) & 0x03;
    switch (code) {
    case 0:
        // Codes 0 and 1 have swapped meanings between blinkers and dimmers.
        return part_.kind == LedChipKind::Blinker ? Drive::Low : Drive::HighZ;
    case 1:
        return part_.kind == LedChipKind::Blinker ? Drive::HighZ : Drive::Low;
    case 2:
        return Drive::Rate0;
    default:
        return Drive::Rate1;
    }
}

bool LedChip::rateOn(int rate) const
{
    const int psc = reg(psc0() + 2 * rate);
    const int pwm = reg(psc0() + 2 * rate + 1);
    // PSC 0x25 on a 38 Hz blinker gives (37 + 1) * 1e6 / 38 = 1,000,000 µs, a one-second period.
    const double periodUs = (psc + 1) * 1e6 / part_.rateBase;
    const double now = clock_ ? double(clock_->nowUs()) : 0.0;
    // Without a clock the time stays at 0, so the phase is 0 and the rate reads on whenever its on
    // share is above zero.
    const double phase = std::fmod(now, periodUs) / periodUs;
    // A blinker with PWM 0x40 is on (256 - 64) / 256 = 0.75 of the period; a dimmer is on PWM /
    // 256.
    const double onShare = part_.kind == LedChipKind::Dimmer ? pwm / 256.0 : (256 - pwm) / 256.0;
    return phase < onShare;
}

bool LedChip::lit(int led) const
{
    switch (drive(led)) {
    case Drive::Low:
        return true;
    case Drive::HighZ:
        return false;
    case Drive::Rate0:
        return rateOn(0);
    case Drive::Rate1:
        return rateOn(1);
    }
    return false;
}

uint16_t LedChip::pinLevels() const
{
    uint16_t levels = 0;
    for (int n = 0; n < part_.leds; ++n) {
        // A lit LED pulls its pin low; otherwise the pin takes its level from outside_.
        const bool high = lit(n) ? false : bool(outside_ & (1u << n));
        if (high)
            levels = uint16_t(levels | (1u << n));
    }
    return levels;
}

std::shared_ptr<LedChip> makeLedChip(const LedChipPart& part, unsigned addressPins, const VirtualClock* clock)
{
    return std::make_shared<LedChip>(part, addressPins, clock);
}

void addLedBenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    struct Placement {
        const char* name;
        unsigned addressPins;
        std::vector<uint8_t> registers; // from PSC0 on
    };
    // Rates and selectors set as if a board had programmed them, one LED of
    // each mode, so that a Read All shows more than the power-on values.
    const std::vector<Placement> bench{
        {"PCA9550", 0, {0x25, 0x40, 0x4B, 0xC0, 0xF9}},
        {"PCA9530", 1, {0x12, 0x30, 0x97, 0xA0, 0xF6}},
        {"PCA9553", 0, {0x26, 0x60, 0x0C, 0x20, 0xE4}},
        {"PCA9533", 1, {0x97, 0x33, 0x4B, 0xCC, 0xE4}},
        {"PCA9551", 4, {0x26, 0x70, 0x4C, 0x40, 0xE4, 0x1B}},
        {"PCA9552", 5, {0x13, 0x60, 0x98, 0x20, 0xE4, 0x1B, 0x55, 0xAA}},
        {"PCA9531", 6, {0x4B, 0x19, 0x97, 0xE6, 0xE4, 0x1B}},
        {"PCA9532", 7, {0x97, 0x40, 0x0F, 0xC0, 0xE4, 0x1B, 0x55, 0xAA}},
    };
    for (const Placement& p : bench) {
        // Each bench name is in the parts table, so the lookup finds a part.
        auto chip = makeLedChip(*findLedChipPart(p.name), p.addressPins, &clock);
        for (size_t i = 0; i < p.registers.size(); ++i)
            chip->setReg(chip->psc0() + int(i), p.registers[i]);
        adapter.attach(chip);
    }
}

} // namespace sim
