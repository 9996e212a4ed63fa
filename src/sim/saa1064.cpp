/*
 * Simulates the SAA1064 display driver as an I2C target: the first byte of a write picks a
 * subaddress in 0..7, and each further byte is stored there and moves it on, wrapping from 7 to 0.
 * A read returns only the status byte. The accessors give the stored control and digit bytes;
 * powerOn clears them and raises the reset flag again.
 */
#include "sim/saa1064.h"

#include "sim/sim_i2c_adapter.h"

namespace sim {

Saa1064::Saa1064(uint8_t address7) : m_address(address7) {}

bool Saa1064::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(m_mutex);
    return address7 == m_address;
}

bool Saa1064::start(uint8_t address8)
{
    std::lock_guard lock(m_mutex);
    m_phase = (address8 & 1) ? Phase::Read : Phase::Instruction;
    return true;
}

bool Saa1064::writeByte(uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    switch (m_phase) {
    case Phase::Instruction:
        m_subaddress = byte & 7;
        m_phase = Phase::Data;
        return true;
    case Phase::Data:
        m_regs[m_subaddress] = byte;
        m_subaddress = (m_subaddress + 1) & 7;
        ++m_writes;
        return true;
    default:
        return false;
    }
}

uint8_t Saa1064::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Read)
        return 0xFF;
    // The first read after power-on returns 0x80 and clears the flag; later reads give 0x00.
    const uint8_t status = m_powerReset ? 0x80 : 0x00;
    m_powerReset = false;
    return status;
}

void Saa1064::stop()
{
    std::lock_guard lock(m_mutex);
    m_phase = Phase::Idle;
}

void Saa1064::restartedElsewhere()
{
    // Handled as a stop, so further bytes are refused until a new start.
    stop();
}

uint8_t Saa1064::control() const
{
    std::lock_guard lock(m_mutex);
    return m_regs[0];
}

uint8_t Saa1064::digit(int n) const
{
    std::lock_guard lock(m_mutex);
    // Digit numbers outside 1..4 read 0.
    return n >= 1 && n <= 4 ? m_regs[size_t(n)] : 0;
}

bool Saa1064::powerResetFlag() const
{
    std::lock_guard lock(m_mutex);
    return m_powerReset;
}

void Saa1064::powerOn()
{
    std::lock_guard lock(m_mutex);
    m_regs.fill(0);
    m_powerReset = true;
    m_phase = Phase::Idle;
}

size_t Saa1064::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void addSaa1064BenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    adapter.attach(std::make_shared<Saa1064>(kBenchSaa1064Address));
}

} // namespace sim
