/*
 * Simulates a PCA9685 PWM driver as a bus target. start picks a phase from the address byte, and
 * writeByte then routes each byte by that phase: a general call reset, the register pointer, or a
 * register store through the write rules in store. readByte returns the register at the pointer,
 * and after each byte advance moves the pointer on. All registers live in one 256-entry array
 * behind a mutex, and setReg writes it without the rules. stop and restartedElsewhere put the
 * phase back to Idle, so any further byte is refused until a new start.
 */
#include "sim/pca9685.h"

#include "sim/sim_i2c_adapter.h"

namespace sim {

namespace {
constexpr uint8_t kRestart = 0x80;
constexpr uint8_t kExtClk = 0x40;
constexpr uint8_t kAutoIncrement = 0x20;
constexpr uint8_t kSleep = 0x10;
constexpr uint8_t kAllCall = 0x01;
constexpr uint8_t kLastLedRegister = 0x45;
constexpr uint8_t kGeneralCallSoftwareReset = 0x06;

// True for 0x00..0x45 and 0xFA..0xFE. For example, 0x46 or 0xFF gives false, so writes there are
// acknowledged but dropped and reads return 0.
bool implemented(uint8_t index)
{
    return index <= kLastLedRegister || (index >= Pca9685::ALL_LED_ON_L && index <= Pca9685::PRE_SCALE);
}
} // namespace

Pca9685::Pca9685(uint8_t address7) : m_address(address7)
{
    powerOn();
}

void Pca9685::powerOn()
{
    std::lock_guard lock(m_mutex);
    restorePowerOnValues();
}

// The caller must hold the mutex. This leaves m_present, m_nackData, m_resets and the phase
// untouched, so a software reset keeps the test switches as they were.
void Pca9685::restorePowerOnValues()
{
    m_regs.fill(0);
    m_regs[MODE1] = kSleep | kAllCall;
    m_regs[MODE2] = 0x04;
    m_regs[SUBADR1] = 0xE2;
    m_regs[SUBADR1 + 1] = 0xE4;
    m_regs[SUBADR1 + 2] = 0xE8;
    m_regs[ALLCALLADR] = 0xE0;
    // LED n's _OFF_H is at LED0_ON_L + 4n + 3: 0x09 for LED 0 and 0x45 for LED 15.
    for (int n = 0; n < 16; ++n)
        m_regs[size_t(LED0_ON_L + 4 * n + 3)] = 0x10;   // full off
    m_regs[PRE_SCALE] = 0x1E;                            // 200 Hz
    m_pointer = 0;
}

// m_present is not checked here, so start is what refuses an absent chip. The call registers hold
// 8-bit addresses, so 0xE0 matches 7-bit 0x70. 0x08 >> i tests SUB1, SUB2 and SUB3 as bits 3, 2
// and 1.
bool Pca9685::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(m_mutex);
    if (address7 == m_address)
        return true;
    const uint8_t mode1 = m_regs[MODE1];
    if ((mode1 & kAllCall) && address7 == m_regs[ALLCALLADR] >> 1)
        return true;
    for (int i = 0; i < 3; ++i)
        if ((mode1 & (0x08 >> i)) && address7 == m_regs[size_t(SUBADR1 + i)] >> 1)
            return true;
    return false;
}

bool Pca9685::acceptsGeneralCall() const
{
    std::lock_guard lock(m_mutex);
    return m_present;
}

bool Pca9685::start(uint8_t address8)
{
    std::lock_guard lock(m_mutex);
    if (!m_present) {
        m_phase = Phase::Idle;
        return false;
    }
    // An address byte of 0x00 is the general call. Otherwise bit 0 tells a read from a write.
    if (address8 == 0x00)
        m_phase = Phase::GeneralCall;
    else
        m_phase = (address8 & 1) ? Phase::Read : Phase::Pointer;
    return true;
}

void Pca9685::advance()
{
    // Judged after every byte: the byte just written may have set or cleared AI.
    if (!(m_regs[MODE1] & kAutoIncrement))
        return;
    // The pointer rolls over to 0 only from 0x45 and from 0xFE or above. Between them it steps
    // through the reserved numbers, so 0x46 goes to 0x47.
    if (m_pointer == kLastLedRegister || m_pointer >= PRE_SCALE)
        m_pointer = 0;
    else
        ++m_pointer;
}

// The caller holds the mutex and has already checked that the index is implemented.
void Pca9685::store(uint8_t index, uint8_t byte)
{
    if (index == MODE1) {
        const uint8_t old = m_regs[MODE1];
        uint8_t value = uint8_t(byte & ~(kRestart | kExtClk));
        // RESTART: a 1 written clears it, a 0 leaves it. EXTCLK is sticky.
        if (!(byte & kRestart))
            value |= old & kRestart;
        // old 0x91 with 0x81 written gives 0x01, because the written 1 clears RESTART. With 0x01
        // written it gives 0x81, because RESTART is kept. EXTCLK stays set once either value has
        // it.
        value |= (old | byte) & kExtClk;
        m_regs[MODE1] = value;
    } else if (index == MODE2) {
        m_regs[MODE2] = byte & 0x1F;
    } else if (index >= SUBADR1 && index <= ALLCALLADR) {
        m_regs[index] = byte & 0xFE;
    } else if (index >= LED0_ON_L && index <= kLastLedRegister) {
        // Odd offsets from LED0_ON_L are the _H registers; for example, 0x07 (LED0_ON_H) keeps
        // only bits 4-0.
        m_regs[index] = (index - LED0_ON_L) % 2 ? uint8_t(byte & 0x1F) : byte;
    } else if (index >= ALL_LED_ON_L && index < PRE_SCALE) {
        // Loads the same register of every LED; the ALL_LED registers keep nothing.
        const int offset = index - ALL_LED_ON_L;
        // Offsets 0..3 map to each LED's ON_L, ON_H, OFF_L and OFF_H. Nothing is stored at
        // 0xFA..0xFD.
        for (int n = 0; n < 16; ++n)
            m_regs[size_t(LED0_ON_L + 4 * n + offset)] = offset % 2 ? uint8_t(byte & 0x1F) : byte;
    } else if (index == PRE_SCALE) {
        // The write is dropped while SLEEP is clear. A value of 0, 1 or 2 is stored as 3.
        if (m_regs[MODE1] & kSleep)
            m_regs[PRE_SCALE] = byte < 3 ? 3 : byte;
    }
}

bool Pca9685::writeByte(uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    switch (m_phase) {
    case Phase::GeneralCall:
        m_phase = Phase::Idle;
        // Any general call byte other than 0x06 is NACKed, and the phase is already Idle.
        if (byte != kGeneralCallSoftwareReset)
            return false;
        ++m_resets;
        restorePowerOnValues();
        return true;
    case Phase::Pointer:
        // m_nackData refuses the pointer and data bytes but still lets the address and general
        // call through.
        if (m_nackData)
            return false;
        // The pointer byte itself never triggers advance. Auto-increment starts only after the
        // first data byte.
        m_pointer = byte;
        m_phase = Phase::Data;
        return true;
    case Phase::Data:
        if (m_nackData)
            return false;
        // An unimplemented pointer still acknowledges and advances, so a block write can run
        // across reserved numbers.
        if (implemented(m_pointer))
            store(m_pointer, byte);
        advance();
        return true;
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

// There is no pointer byte in a read, so it starts at the pointer that the last write or read left
// behind.
uint8_t Pca9685::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Read)
        return 0xFF;
    const bool allLed = m_pointer >= ALL_LED_ON_L && m_pointer < PRE_SCALE;
    // ALL_LED registers read back 0 here, even though reg() would show what setReg put there.
    const uint8_t value = implemented(m_pointer) && !allLed ? m_regs[m_pointer] : 0x00;
    advance();
    return value;
}

void Pca9685::stop()
{
    std::lock_guard lock(m_mutex);
    m_phase = Phase::Idle;
}

void Pca9685::restartedElsewhere()
{
    std::lock_guard lock(m_mutex);
    m_phase = Phase::Idle;
}

uint8_t Pca9685::reg(uint8_t index) const
{
    std::lock_guard lock(m_mutex);
    return m_regs[index];
}

void Pca9685::setReg(uint8_t index, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    m_regs[index] = value;
}

uint8_t Pca9685::pointer() const
{
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

// The count is the L byte plus the H byte shifted up by 8. For example, ON_L 0x00 and ON_H 0x10
// give 0x1000, the full-on flag.
uint16_t Pca9685::onCount(int led) const
{
    std::lock_guard lock(m_mutex);
    const size_t r = size_t(LED0_ON_L + 4 * led);
    return uint16_t(m_regs[r] | (m_regs[r + 1] << 8));
}

uint16_t Pca9685::offCount(int led) const
{
    std::lock_guard lock(m_mutex);
    const size_t r = size_t(LED0_ON_L + 4 * led + 2);
    return uint16_t(m_regs[r] | (m_regs[r + 1] << 8));
}

void Pca9685::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

void Pca9685::setNackData(bool nack)
{
    std::lock_guard lock(m_mutex);
    m_nackData = nack;
}

int Pca9685::resets() const
{
    std::lock_guard lock(m_mutex);
    return m_resets;
}

void addPca9685BenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto chip = std::make_shared<Pca9685>(kBenchPca9685Address);
    // ALLCALL off: at 0xE0 the bench has an expander and a switch channel's
    // multiplexer, and two chips answering one address read as garbage.
    chip->setReg(Pca9685::MODE1, 0x10);
    adapter.attach(chip);
}

} // namespace sim
