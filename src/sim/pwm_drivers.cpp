/*
 * Simulates the PCA963x/PCA962x LED drivers with one class, whose PwmDriverLayout sets the
 * register count, the channel count and where the group, LEDOUT and call-address registers sit.
 * The first byte written after the address is a control byte. Its masked low bits set the pointer,
 * and the whole byte stays in m_control, where its top bits choose the auto-increment mode and
 * also appear in MODE1 reads. Bus and test accesses both go through readLocked and writeLocked,
 * which apply the range and bit rules, and advance then moves the pointer. ledLevel turns LEDOUT,
 * PWM and group registers into a level at a given time.
 */
#include "sim/pwm_drivers.h"

#include "sim/sim_i2c_adapter.h"

#include <cmath>

namespace sim {

namespace {
constexpr size_t kMode1 = 0x00;
constexpr size_t kMode2 = 0x01;
constexpr size_t kPwm0 = 0x02;
constexpr uint8_t kAutoIncrement = 0x80;
constexpr uint8_t kSub1 = 0x08, kSub2 = 0x04, kSub3 = 0x02, kAllCall = 0x01;

PwmDriverLayout four(const char* name)
{
    // With a pointer mask of 0x0F, a control byte can name 16 numbers on a 13-register chip.
    // Numbers past the end read 0 and drop writes.
    return {name, 13, 4, 0x06, 0x07, 0x08, 0x09, 0x0C, 0x0F, true, false};
}
PwmDriverLayout eight(const char* name, bool noOe)
{
    return {name, 18, 8, 0x0A, 0x0B, 0x0C, 0x0E, 0x11, 0x1F, true, noOe};
}
PwmDriverLayout sixteen(const char* name, bool noOe)
{
    return {name, 28, 16, 0x12, 0x13, 0x14, 0x18, 0x1B, 0x1F, true, noOe};
}
} // namespace

const PwmDriverLayout& pca9633Layout() { static const PwmDriverLayout l = four("PCA9633"); return l; }
const PwmDriverLayout& pca9632Layout() { static const PwmDriverLayout l = four("PCA9632"); return l; }
const PwmDriverLayout& pca9634Layout() { static const PwmDriverLayout l = eight("PCA9634", false); return l; }
const PwmDriverLayout& pca9624Layout() { static const PwmDriverLayout l = eight("PCA9624", true); return l; }
const PwmDriverLayout& pca9635Layout() { static const PwmDriverLayout l = sixteen("PCA9635", false); return l; }
const PwmDriverLayout& pca9622Layout() { static const PwmDriverLayout l = sixteen("PCA9622", true); return l; }
const PwmDriverLayout& pca9626Layout()
{
    // CHASE sits at 0x1C, between GRPFREQ and LEDOUT0.
    static const PwmDriverLayout l{"PCA9626", 39, 24, 0x1A, 0x1B, 0x1D, 0x23, 0x26, 0x7F, false, true};
    return l;
}

PwmLedDriver::PwmLedDriver(const PwmDriverLayout& layout, uint8_t address7)
    : m_layout(layout), m_address(address7), m_regs(layout.count, 0)
{
    resetLocked();
}

// Callers hold the mutex, or call from the constructor. Clearing m_control turns auto-increment
// off until the next control byte.
void PwmLedDriver::resetLocked()
{
    std::fill(m_regs.begin(), m_regs.end(), 0);
    m_regs[kMode1] = 0x11;   // SLEEP, ALLCALL
    m_regs[kMode2] = 0x05;   // OUTDRV, OUTNE 01
    m_regs[m_layout.grppwm] = 0xFF;
    m_regs[m_layout.subadr1] = 0xE2;
    m_regs[m_layout.subadr1 + 1u] = 0xE4;
    m_regs[m_layout.subadr1 + 2u] = 0xE8;
    m_regs[m_layout.allcalladr] = 0xE0;
    m_control = 0;
    m_pointer = 0;
}

bool PwmLedDriver::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(m_mutex);
    if (!m_present)
        return false;
    if (address7 == m_address)
        return true;
    // With call addresses unwired, only the chip's own address answers, whatever MODE1 and the
    // sub-address registers hold.
    if (!m_wired)
        return false;
    const uint8_t mode1 = m_regs[kMode1];
    const uint8_t bits[4] = {kSub1, kSub2, kSub3, kAllCall};
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t reg = i < 3 ? uint8_t(m_layout.subadr1 + i) : m_layout.allcalladr;
        if ((mode1 & bits[i]) && (m_regs[reg] >> 1) == address7)
            return true;
    }
    return false;
}

void PwmLedDriver::softwareReset()
{
    std::lock_guard lock(m_mutex);
    resetLocked();
}

bool PwmLedDriver::start(uint8_t address8)
{
    std::lock_guard lock(m_mutex);
    // Only a write expects a control byte. A read continues at the current pointer.
    m_expectControl = (address8 & 1) == 0;
    return m_present;
}

bool PwmLedDriver::writeByte(uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    if (m_expectControl) {
        m_expectControl = false;
        m_control = byte;
        // For example, control 0x82 on a 16-register mask gives pointer 0x02 with AI set.
        m_pointer = uint8_t(byte & m_layout.pointerMask);
        return true;
    }
    // Every data byte is acknowledged, including those past the last register, which writeLocked
    // drops.
    writeLocked(m_pointer, byte);
    advance();
    return true;
}

uint8_t PwmLedDriver::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(m_mutex);
    const uint8_t value = readLocked(m_pointer);
    advance();
    return value;
}

void PwmLedDriver::stop()
{
    std::lock_guard lock(m_mutex);
    m_expectControl = false;
}

uint8_t PwmLedDriver::readLocked(size_t index) const
{
    if (index >= m_regs.size())
        return 0x00;   // reserved
    if (index == kMode1) {
        // MODE1 bits 7-5 come from the control byte, not the register. Example: control 0xA2 with
        // a stored 0x11 reads 0xB1. Without auto-increment options only bit 7 is passed through.
        const uint8_t aiBits = m_layout.autoIncrementOptions ? 0xE0 : kAutoIncrement;
        return uint8_t((m_control & aiBits) | (m_regs[kMode1] & 0x1F));
    }
    return m_regs[index];
}

void PwmLedDriver::writeLocked(size_t index, uint8_t value)
{
    if (index >= m_regs.size())
        return;
    // Only bits 4-0 of MODE1 are stored, because the bits above are taken from the control byte on
    // reads.
    if (index == kMode1)
        value &= 0x1F;
    else if (index == kMode2) {
        value &= 0x3F;
        if (m_layout.noOutputEnable)
            value = uint8_t((value & 0x38) | 0x05);
    }
    m_regs[index] = value;
}

void PwmLedDriver::advance()
{
    // AI is taken from the last control byte, so a write to MODE1 cannot switch it.
    if (!(m_control & kAutoIncrement))
        return;
    const uint8_t last = uint8_t(m_layout.count - 1);
    const uint8_t lastPwm = uint8_t(kPwm0 + m_layout.channels - 1);
    uint8_t first = 0, end = last;
    if (m_layout.autoIncrementOptions) {
        switch ((m_control >> 5) & 3) {
        case 1: first = kPwm0; end = lastPwm; break;                    // brightness
        case 2: first = m_layout.grppwm; end = m_layout.grpfreq; break; // global control
        case 3: first = kPwm0; end = m_layout.grpfreq; break;           // both
        default: break;
        }
    }
    // PCA9633 example: control 0xA2 selects mode 1, so first is 2 and end is 2 + 4 - 1 = 5, and
    // pointer 5 wraps to 2. In mode 0 end is count - 1 = 12, which wraps to 0. A pointer outside
    // [first, end] just counts up under the mask.
    m_pointer = m_pointer == end ? first : uint8_t((m_pointer + 1) & m_layout.pointerMask);
}

uint8_t PwmLedDriver::reg(size_t index) const
{
    std::lock_guard lock(m_mutex);
    return readLocked(index);
}

void PwmLedDriver::setReg(size_t index, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    writeLocked(index, value);
}

uint8_t PwmLedDriver::pointer() const
{
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

void PwmLedDriver::setCallAddressesWired(bool wired)
{
    std::lock_guard lock(m_mutex);
    m_wired = wired;
}

void PwmLedDriver::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

double PwmLedDriver::ledLevel(int led, double seconds) const
{
    std::lock_guard lock(m_mutex);
    if (led < 0 || led >= m_layout.channels)
        return 0.0;
    // Each LEDOUT register holds four 2-bit codes. LED 5 reads LEDOUT + 1, bits 3-2.
    const int code = (m_regs[size_t(m_layout.ledout + led / 4)] >> (2 * (led % 4))) & 3;
    const double own = m_regs[size_t(kPwm0 + led)] / 256.0;
    const double group = m_regs[m_layout.grppwm] / 256.0;
    switch (code) {
    case 0: return 0.0;
    case 1: return 1.0;
    case 2: return own;
    default: break;
    }
    // Codes 0 and 1 are fully off and on, and code 2 is PWM / 256. Code 3 also applies GRPPWM,
    // either as a dimming factor or, with DMBLNK set, as the on-fraction of a blink.
    if (!(m_regs[kMode2] & 0x20))   // DMBLNK clear: group dimming
        return own * group;
    const double period = (m_regs[m_layout.grpfreq] + 1) / 24.0;
    const double phase = std::fmod(seconds, period);
    // The period is (GRPFREQ + 1) / 24 seconds. For example, GRPFREQ 23 gives a 1 s period, and
    // GRPPWM 128 gives 0.5, so the LED shows its own PWM level for the first 0.5 s of each second
    // and is off for the rest.
    return phase < group * period ? own : 0.0;
}

std::shared_ptr<PwmLedDriver> makePwmLedDriver(const PwmDriverLayout& layout, uint8_t address7)
{
    return std::make_shared<PwmLedDriver>(layout, address7);
}

void addPwmDriverBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    const std::pair<const PwmDriverLayout*, uint8_t> chips[] = {
        {&pca9634Layout(), kBenchPca9634Address},
        {&pca9633Layout(), kBenchPca9633Address},
        {&pca9635Layout(), kBenchPca9635Address},
        {&pca9626Layout(), kBenchPca9626Address},
    };
    for (const auto& [layout, address] : chips) {
        auto chip = makePwmLedDriver(*layout, address);
        // Their power-on All Call address 0xE0 is the PCA9538's on this
        // bench, and their sub-addresses E2 and E8 belong to the PCA9543A
        // and the PCA9539: those calls are cut here.
        chip->setCallAddressesWired(false);
        adapter.attach(chip);
    }
}

} // namespace sim
