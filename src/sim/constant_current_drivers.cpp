/*
 * Simulates three constant-current LED drivers on top of RegisterChip, one ConstantCurrentLayout
 * per part giving register offsets and quirks. configFor turns a layout into RegisterChip's reset
 * values and write masks. The driver then watches bus writes to add what plain registers lack:
 * PWMALL and IREFALL fan-out and MODE2 error clearing or fault testing. Callers feed LED faults
 * and over-temperature in from outside, and latchFaults packs the faults into the error-flag
 * registers.
 */
#include "sim/constant_current_drivers.h"

#include "sim/sim_i2c_adapter.h"

namespace sim {

namespace {
constexpr size_t kMode1 = 0x00;
constexpr size_t kMode2 = 0x01;
constexpr uint8_t kOverTemp = 0x80;
constexpr uint8_t kErrorOrFaultTest = 0x40;
constexpr uint8_t kClearError = 0x10;

RegisterChip::Config configFor(const ConstantCurrentLayout& l, uint8_t address7)
{
    RegisterChip::Config c;
    c.name = l.name;
    c.address = address7;
    c.count = l.count;
    // Bits 6..0 of the control byte select the register; bit 7 turns on auto-increment.
    c.registerMask = 0x7F;
    c.incrementMask = 0x7F;
    c.autoIncrementFlag = 0x80;
    c.generalCallReset = true;

    std::vector<uint8_t> reset(l.count, 0x00);
    reset[kMode1] = 0x89;
    reset[kMode2] = l.mode2Fixed;
    // One LEDOUT register per four channels, rounded up: 16 channels give 4, 24 give 6.
    const int ledoutCount = (l.channels + 3) / 4;
    for (int i = 0; i < ledoutCount; ++i)
        reset[size_t(l.ledout + i)] = l.ledoutReset;
    reset[l.grppwm] = 0xFF;
    reset[l.offset] = 0x08;
    const uint8_t sub = l.channels == 24 ? 0xEE : 0xEC;
    for (int i = 0; i < 3; ++i)
        reset[size_t(l.subadr1 + i)] = sub;
    reset[l.allcalladr] = 0xE0;
    if (l.gradation) {
        // Gradation groups: LED0-3 group 0 ... LED12-15 group 3.
        reset[0x3A] = 0x00;
        reset[0x3B] = 0x55;
        reset[0x3C] = 0xAA;
        reset[0x3D] = 0xFF;
    }
    c.resetValues = reset;

    std::vector<uint8_t> masks(l.count, 0xFF);
    // Read-only MODE2 bits: OVERTEMP, CLRERR and the fixed low bits, plus ERROR on parts without
    // FAULTTEST; for the PCA9955A that is 0xD3, leaving write mask 0x2C.
    uint8_t mode2ReadOnly = uint8_t(kOverTemp | kClearError | l.mode2FixedMask);
    if (!l.faultTest)
        mode2ReadOnly |= kErrorOrFaultTest;
    masks[kMode2] = uint8_t(~mode2ReadOnly);
    for (int i = 0; i < l.eflagCount; ++i)
        masks[size_t(l.eflag0 + i)] = 0x00;
    c.writeMasks = masks;
    return c;
}
} // namespace

const ConstantCurrentLayout& pca9955aLayout()
{
    static const ConstantCurrentLayout l{.name = "PCA9955A", .count = 0x4A, .channels = 16,
                                         .ledout = 0x02, .grppwm = 0x06, .grpfreq = 0x07, .pwm0 = 0x08,
                                         .iref0 = 0x18, .offset = 0x3F, .subadr1 = 0x40, .allcalladr = 0x43,
                                         .pwmall = 0x44, .irefall = 0x45, .eflag0 = 0x46, .eflagCount = 4,
                                         .ledsPerEflag = 4, .mode2Fixed = 0x01, .mode2FixedMask = 0x03,
                                         .faultTest = false, .ledoutReset = 0xAA, .gradation = true};
    return l;
}

const ConstantCurrentLayout& pca9956aLayout()
{
    static const ConstantCurrentLayout l{.name = "PCA9956A", .count = 0x47, .channels = 24,
                                         .ledout = 0x02, .grppwm = 0x08, .grpfreq = 0x09, .pwm0 = 0x0A,
                                         .iref0 = 0x22, .offset = 0x3A, .subadr1 = 0x3B, .allcalladr = 0x3E,
                                         .pwmall = 0x3F, .irefall = 0x40, .eflag0 = 0x41, .eflagCount = 6,
                                         .ledsPerEflag = 4, .mode2Fixed = 0x05, .mode2FixedMask = 0x07,
                                         .faultTest = false, .ledoutReset = 0xAA, .gradation = false};
    return l;
}

const ConstantCurrentLayout& pca9955Layout()
{
    static const ConstantCurrentLayout l{.name = "PCA9955", .count = 0x46, .channels = 16,
                                         .ledout = 0x02, .grppwm = 0x08, .grpfreq = 0x09, .pwm0 = 0x0A,
                                         .iref0 = 0x22, .offset = 0x3A, .subadr1 = 0x3B, .allcalladr = 0x3E,
                                         .pwmall = 0x42, .irefall = 0x43, .eflag0 = 0x44, .eflagCount = 2,
                                         .ledsPerEflag = 8, .mode2Fixed = 0x05, .mode2FixedMask = 0x07,
                                         .faultTest = true, .ledoutReset = 0x00, .gradation = false};
    return l;
}

ConstantCurrentDriver::ConstantCurrentDriver(const ConstantCurrentLayout& layout, uint8_t address7)
    : RegisterChip(configFor(layout, address7)), m_layout(layout), m_faults(size_t(layout.channels), 0)
{
}

bool ConstantCurrentDriver::start(uint8_t address8)
{
    // Only a write transfer starts with a control byte; a read goes straight to data.
    m_expectPointer = (address8 & 1) == 0;
    return RegisterChip::start(address8);
}

bool ConstantCurrentDriver::writeByte(uint8_t byte)
{
    if (m_expectPointer) {
        m_expectPointer = false;
        return RegisterChip::writeByte(byte);
    }
    // Taken before the base write, which can move an auto-incrementing pointer on.
    const size_t reg = pointer() & 0x7F;
    const bool ack = RegisterChip::writeByte(byte);
    // Side effects follow only acknowledged bytes inside the register file.
    if (ack && reg < m_layout.count)
        afterWrite(reg, byte);
    return ack;
}

void ConstantCurrentDriver::afterWrite(size_t reg, uint8_t byte)
{
    // The byte is copied to every channel's register: a PCA9956A PWMALL write fills 0x0A through
    // 0x21.
    if (reg == m_layout.pwmall || reg == m_layout.irefall) {
        const uint8_t first = reg == m_layout.pwmall ? m_layout.pwm0 : m_layout.iref0;
        for (int n = 0; n < m_layout.channels; ++n)
            setReg(size_t(first + n), byte);
        return;
    }
    if (reg != kMode2)
        return;
    // On the PCA9955 bit 6 is FAULTTEST, and CLRERR has no handling here.
    if (m_layout.faultTest) {
        if (byte & kErrorOrFaultTest) {
            ++m_faultTests;
            latchFaults();
            // Clearing the bit shows the test as done to the next read.
            setReg(kMode2, uint8_t(this->reg(kMode2) & ~kErrorOrFaultTest)); // test complete
        }
        return;
    }
    // CLRERR clears the flags and ERROR; the write mask already kept CLRERR itself from being
    // stored.
    if (byte & kClearError) {
        for (int i = 0; i < m_layout.eflagCount; ++i)
            setReg(size_t(m_layout.eflag0 + i), 0x00);
        setReg(kMode2, uint8_t(this->reg(kMode2) & ~kErrorOrFaultTest));
    }
}

void ConstantCurrentDriver::latchFaults()
{
    bool any = false;
    for (int i = 0; i < m_layout.eflagCount; ++i) {
        uint8_t v = 0;
        for (int j = 0; j < m_layout.ledsPerEflag; ++j) {
            const int led = i * m_layout.ledsPerEflag + j;
            // LED numbers past the channel count read as no fault.
            const int fault = led < m_layout.channels ? m_faults[size_t(led)] : 0;
            any = any || fault != 0;
            if (m_layout.ledsPerEflag == 8)
                v = uint8_t(v | ((fault ? 1 : 0) << j));
            else
                v = uint8_t(v | ((fault & 3) << (2 * j)));
        }
        setReg(size_t(m_layout.eflag0 + i), v);
    }
    // ERROR follows any fault; on the PCA9955 bit 6 is FAULTTEST and is left alone.
    if (!m_layout.faultTest) {
        const uint8_t mode2 = reg(kMode2);
        setReg(kMode2, any ? uint8_t(mode2 | kErrorOrFaultTest) : uint8_t(mode2 & ~kErrorOrFaultTest));
    }
}

void ConstantCurrentDriver::setLedFaults(const std::vector<int>& faults)
{
    // A shorter list leaves the remaining LEDs at 0; extra entries are ignored.
    for (size_t i = 0; i < m_faults.size(); ++i)
        m_faults[i] = i < faults.size() ? faults[i] : 0;
    // The PCA9955 latches only on its next fault test.
    if (!m_layout.faultTest)
        latchFaults();
}

void ConstantCurrentDriver::setOverTemperature(bool on)
{
    const uint8_t mode2 = reg(kMode2);
    // Only bit 7 changes; the rest of MODE2 is kept.
    setReg(kMode2, on ? uint8_t(mode2 | kOverTemp) : uint8_t(mode2 & ~kOverTemp));
}

std::shared_ptr<ConstantCurrentDriver> makePCA9955A(uint8_t address7)
{
    return std::make_shared<ConstantCurrentDriver>(pca9955aLayout(), address7);
}

std::shared_ptr<ConstantCurrentDriver> makePCA9956A(uint8_t address7)
{
    return std::make_shared<ConstantCurrentDriver>(pca9956aLayout(), address7);
}

std::shared_ptr<ConstantCurrentDriver> makePCA9955(uint8_t address7)
{
    return std::make_shared<ConstantCurrentDriver>(pca9955Layout(), address7);
}

void addConstantCurrentBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto a = makePCA9955A(kBenchPca9955aAddress);
    // An open LED and a short one, so that the error flags show something.
    a->setLedFaults({0, 0, 2, 0, 0, 1});
    adapter.attach(a);
    adapter.attach(makePCA9956A(kBenchPca9956aAddress));
    // The LED blinkers fill 0xC0 to 0xCE on the shared bench, so the PCA9955
    // answers at 0xD6 there (type "D6" in its window).
    adapter.attach(makePCA9955(0x6B));
}

} // namespace sim
