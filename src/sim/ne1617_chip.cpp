// The simulated NE1617 local/remote temperature monitor.

#include "sim/temperature_sensors.h"
#include "sim/sensor_counts.h"

namespace sim {

using namespace sensorcounts;

// ---- Ne1617Chip ------------------------------------------------------------------------

Ne1617Chip::Ne1617Chip(uint8_t address7) : PointerChip(address7)
{
    // Through signed8 the limits 0x7F and 0xC9 compare as 127 and -55.
    m_regs[0x04] = 0x02;
    m_regs[0x05] = 0x7F;
    m_regs[0x06] = 0xC9;
    m_regs[0x07] = 0x7F;
    m_regs[0x08] = 0xC9;
    convert();
}

void Ne1617Chip::setTemperatures(double local, double remote)
{
    std::lock_guard lock(m_mutex);
    m_local.set(local);
    m_remote.set(remote);
    convert();
}

void Ne1617Chip::setRemoteOpen(bool open)
{
    std::lock_guard lock(m_mutex);
    m_open = open;
    convert();
}

uint8_t Ne1617Chip::conditions() const
{
    const int in = signed8(m_regs[0]);
    const int ex = signed8(m_regs[1]);
    uint8_t s = 0;
    // The status bits are 0x40 and 0x20 for local high and low, 0x10 and 0x08 for remote high and
    // low, and 0x04 for an open diode; the comparisons are strict, so a reading equal to a limit
    // sets nothing.
    if (in > signed8(m_regs[0x05]))
        s |= 0x40;
    if (in < signed8(m_regs[0x06]))
        s |= 0x20;
    if (ex > signed8(m_regs[0x07]))
        s |= 0x10;
    if (ex < signed8(m_regs[0x08]))
        s |= 0x08;
    if (m_open)
        s |= 0x04;
    return s;
}

void Ne1617Chip::convert()
{
    std::lock_guard lock(m_mutex);
    m_regs[0] = uint8_t(roundedCount(m_local.sample(), 1.0, -128, 127));
    // An open diode reads as the top of the range.
    m_regs[1] = m_open ? uint8_t(0x7F) : uint8_t(roundedCount(m_remote.sample(), 1.0, -128, 127));
    // ORing keeps a flag latched after its condition has gone; only a status read recomputes the
    // flags from scratch.
    m_regs[2] = uint8_t(m_regs[2] | conditions());
}

uint8_t Ne1617Chip::reg(uint8_t r) const
{
    std::lock_guard lock(m_mutex);
    return r < 9 ? m_regs[r] : 0xFF;
}

void Ne1617Chip::setReg(uint8_t r, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    if (r < 9)
        m_regs[r] = value;
}

int Ne1617Chip::oneShots() const
{
    std::lock_guard lock(m_mutex);
    return m_oneShots;
}

bool Ne1617Chip::alert() const
{
    std::lock_guard lock(m_mutex);
    // The alert holds while any flag in 0x7C is set and bit 7 of the configuration is clear.
    return (m_regs[2] & 0x7C) && !(m_regs[3] & 0x80);
}

void Ne1617Chip::readBegins(uint8_t pointer)
{
    // A running chip has converted since the last reading.
    if (pointer <= 1 && !(m_regs[3] & 0x40))
        convert();
}

void Ne1617Chip::readEnded(uint8_t pointer)
{
    // Reading the status clears the flags whose condition has gone.
    if (pointer == 2)
        m_regs[2] = conditions();
}

uint8_t Ne1617Chip::readData(uint8_t pointer, size_t /*index*/)
{
    // The write-only registers read as nothing.
    return pointer < 9 ? m_regs[pointer] : uint8_t(0xFF);
}

void Ne1617Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    // A write to 0x0F counts and converts even when it carries no data byte.
    if (pointer == 0x0F) {
        ++m_oneShots;
        convert();
        return;
    }
    if (data.empty())
        return;
    const uint8_t v = data.back();
    switch (pointer) {
    case 0x09:
        // The configuration keeps only bits 7 and 6.
        m_regs[3] = uint8_t(v & 0xC0);
        break;
    case 0x0A:
        m_regs[4] = uint8_t(v & 0x07);
        break;
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
        // Write pointers 0x0B to 0x0E land on registers 5 to 8: 0x0B - 6 = 5.
        m_regs[pointer - 0x06] = v;
        break;
    default:
        break;
    }
}

} // namespace sim
