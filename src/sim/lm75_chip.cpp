// The simulated LM75 family (LM75A/B, PCT2075, PCT2202).

#include "sim/temperature_sensors.h"
#include "sim/sensor_counts.h"

namespace sim {

using namespace sensorcounts;

// ---- Lm75Chip -----------------------------------------------------------------------

Lm75Chip::Lm75Chip(Part part, uint8_t address7) : PointerChip(address7), m_part(part)
{
    // The PCT2202 keeps its configuration as a 16-bit word, so its startup value sits in the high
    // bits; other parts keep m_conf's initial value. Converting here gives the temperature
    // register a value before the first read.
    if (m_part == Part::PCT2202)
        m_conf = 0x0080;   // 4 conversions per second; R1/R0 and AL are added on reading
    convert();
}

bool Lm75Chip::pointerValid(uint8_t pointer) const
{
    // Pointer 4 (Tidle) exists only on the PCT2075, and any pointer past the part's last register
    // is refused.
    return pointer <= (m_part == Part::PCT2075 ? 4 : 3);
}

bool Lm75Chip::wide(uint8_t r) const
{
    // Wide registers move two bytes, most significant first; the configuration takes one byte
    // except on the PCT2202.
    return r == 0 || r == 2 || r == 3 || (r == 1 && m_part == Part::PCT2202);
}

uint16_t Lm75Chip::limitMask() const
{
    // LM75-type limits keep the top 9 bits of the word, PCT2202 limits the top 12.
    return m_part == Part::PCT2202 ? 0xFFF0 : 0xFF80;
}

bool Lm75Chip::shutDown() const
{
    // The PCT2202 keeps shutdown, mode, polarity and fault queue in its high byte, so the same
    // fields sit 8 bits higher there.
    return m_part == Part::PCT2202 ? (m_conf & 0x0100) : (m_conf & 0x01);
}

bool Lm75Chip::interruptMode() const
{
    return m_part == Part::PCT2202 ? (m_conf & 0x0200) : (m_conf & 0x02);
}

bool Lm75Chip::activeHigh() const
{
    return m_part == Part::PCT2202 ? (m_conf & 0x0400) : (m_conf & 0x04);
}

int Lm75Chip::faultQueue() const
{
    static constexpr int kQueue[] = {1, 2, 4, 6};
    // Two configuration bits index the queue: an LM75 conf of 0x18 gives (0x18>>3)&3 = 3, so six
    // conversions in a row must be out of limit.
    return kQueue[m_part == Part::PCT2202 ? (m_conf >> 11) & 3 : (m_conf >> 3) & 3];
}

void Lm75Chip::setTemperature(double celsius)
{
    std::lock_guard lock(m_mutex);
    m_thermometer.set(celsius);
    convert();
}

void Lm75Chip::convert()
{
    std::lock_guard lock(m_mutex);
    const double t = m_thermometer.sample();
    if (m_part == Part::PCT2202) {
        // Bit 4 selects 13-bit counts shifted left by 3 in place of 12-bit counts shifted by 4.
        // LM75-type parts give 11-bit counts of 0.125 °C shifted by 5: 25.0 °C is count 200, so
        // 200*32 = 0x1900.
        if (m_conf & 0x0010)
            m_temp = uint16_t(roundedCount(t, 0.0625, -4096, 4095) * 8);
        else
            m_temp = uint16_t(roundedCount(t, 0.0625, -2048, 2047) * 16);
    } else {
        m_temp = uint16_t(roundedCount(t, 0.125, -1024, 1023) * 32);
    }
    // The comparison runs on the limit's resolution.
    const int temp16 = signed16(m_temp);
    const bool above = temp16 > signed16(m_tos);
    const bool below = temp16 < signed16(m_thyst);
    // A conversion inside a limit resets that run to zero, which makes the fault queue count only
    // conversions in a row.
    m_highRun = above ? m_highRun + 1 : 0;
    m_lowRun = below ? m_lowRun + 1 : 0;
    const int queue = faultQueue();
    if (!interruptMode()) {
        // Comparator mode: the output holds its last state while the temperature lies between
        // Thyst and Tos.
        if (m_highRun >= queue)
            m_os = true;
        else if (m_lowRun >= queue)
            m_os = false;
        return;
    }
    // Interrupt mode: a rise above Tos, then a fall below Thyst, each
    // activates the output until a register is read.
    if (!m_waitForLow && m_highRun >= queue) {
        m_os = true;
        // m_waitForLow makes events alternate: after a high event only a low event can activate
        // again, so a temperature that stays high does not re-trigger once a read clears the
        // output.
        m_waitForLow = true;
    } else if (m_waitForLow && m_lowRun >= queue) {
        m_os = true;
        m_waitForLow = false;
    }
}

uint16_t Lm75Chip::readValue(uint8_t r) const
{
    switch (r) {
    case 0:
        return m_temp;
    case 1:
        if (m_part == Part::PCT2202) {
            // R1/R0 read 11, OS reads 0, AL follows the alert with POL.
            const bool al = m_os ? activeHigh() : !activeHigh();
            return uint16_t((m_conf & 0x1FD0) | 0x6000 | (al ? 0x0020 : 0));
        }
        return m_conf;
    case 2:
        return m_thyst;
    case 3:
        return m_tos;
    case 4:
        return m_tidle;
    default:
        // Pointers without a register read all ones.
        return 0xFFFF;
    }
}

uint16_t Lm75Chip::reg(uint8_t r) const
{
    std::lock_guard lock(m_mutex);
    return readValue(r);
}

void Lm75Chip::store(uint8_t r, uint16_t value)
{
    switch (r) {
    case 1: {
        // Switching between comparator and interrupt mode clears both the output and the
        // alternation, so the new mode starts idle.
        const bool wasInterrupt = interruptMode();
        if (m_part == Part::PCT2202) {
            m_conf = uint16_t(value & 0x1FD0);
            // Bit 15 is not stored; it runs a single conversion only while the chip is shut down.
            if ((value & 0x8000) && shutDown())
                convert();   // one-shot
        } else {
            m_conf = uint16_t(value & 0xFF);
        }
        if (wasInterrupt != interruptMode()) {
            m_os = false;
            m_waitForLow = false;
        }
        break;
    }
    case 2:
        m_thyst = uint16_t(value & limitMask());
        break;
    case 3:
        m_tos = uint16_t(value & limitMask());
        break;
    case 4:
        m_tidle = uint8_t(value & 0x1F);
        break;
    default:
        break;
    }
}

void Lm75Chip::setReg(uint8_t r, uint16_t value)
{
    std::lock_guard lock(m_mutex);
    // Writing register 0 sets the raw temperature word and skips the comparison.
    if (r == 0)
        m_temp = value;
    else
        store(r, value);
}

bool Lm75Chip::osActive() const
{
    std::lock_guard lock(m_mutex);
    return m_os;
}

bool Lm75Chip::osPinHigh() const
{
    std::lock_guard lock(m_mutex);
    // The pin is high when active with active-high polarity, or inactive with active-low.
    return m_os == activeHigh();
}

void Lm75Chip::readBegins(uint8_t pointer)
{
    // While shut down, reads keep the last conversion; other pointers never convert.
    if (pointer == 0 && !shutDown())
        convert();
}

void Lm75Chip::readEnded(uint8_t /*pointer*/)
{
    // Interrupt mode: reading any register resets the output.
    if (interruptMode())
        m_os = false;
}

uint8_t Lm75Chip::readData(uint8_t pointer, size_t index)
{
    const uint16_t v = readValue(pointer);
    // One-byte registers give the same byte at every index, while wide ones alternate high and
    // low, so a longer read repeats the register.
    if (!wide(pointer))
        return uint8_t(v);
    return index % 2 == 0 ? uint8_t(v >> 8) : uint8_t(v);
}

void Lm75Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    if (data.empty())
        return;
    if (!wide(pointer)) {
        // In a one-byte register only the last byte written counts.
        store(pointer, data.back());
        return;
    }
    // A single byte sets the most significant half only.
    const uint16_t old = readValue(pointer);
    // Example: a single byte 0x50 written to Tos that holds 0x4B80 gives 0x5080.
    const uint16_t v = data.size() >= 2 ? uint16_t(data[0] << 8 | data[1]) : uint16_t(data[0] << 8 | (old & 0xFF));
    store(pointer, v);
}

} // namespace sim
