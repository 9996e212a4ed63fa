// The simulated JC-42 DIMM temperature sensors (SE98, SE97, SE97B).

#include "sim/temperature_sensors.h"
#include "sim/sensor_counts.h"

namespace sim {

using namespace sensorcounts;

// ---- Jc42Chip ---------------------------------------------------------------------------------

Jc42Chip::Jc42Chip(Part part, uint8_t address7) : PointerChip(address7), m_part(part)
{
    // Converts once, so the temperature register holds a reading from the start.
    convert();
}

bool Jc42Chip::pointerValid(uint8_t pointer) const
{
    // Pointers 0x00 to 0x07 and 0x22 are valid; pointers 0x00 and 0x05 to 0x07 are readable but
    // not writable.
    return pointer <= 0x07 || pointer == 0x22;
}

bool Jc42Chip::writable(uint8_t pointer) const
{
    return (pointer >= 0x01 && pointer <= 0x04) || pointer == 0x22;
}

uint16_t Jc42Chip::smbusMask() const
{
    // Selects which bits of the SMBus register can be written for this part.
    return m_part == Part::SE98 ? 0x0081 : 0x00BD;
}

void Jc42Chip::setTemperature(double celsius)
{
    std::lock_guard lock(m_mutex);
    m_thermometer.set(celsius);
    convert();
}

void Jc42Chip::convert()
{
    std::lock_guard lock(m_mutex);
    if (m_config & 0x0100)
        return; // shut down: the last reading stays
    // 0.125 °C resolution in the 1/16 °C field.
    m_count = roundedCount(m_thermometer.sample(), 0.125, -2048, 2047) * 2;
    // Keeps bits 12 to 2, with bit 12 as the sign: 0x0500 gives 1280, which is 80 °C, and 0x1FFC
    // gives -4, which is -0.25 °C.
    const auto limit = [](uint16_t w) { return (w & 0x1000) ? int(w & 0x1FFC) - 0x2000 : int(w & 0x1FFC); };
    // The critical limit trips at equality, while the upper and lower limits trip only when the
    // count is strictly beyond them.
    const bool act = m_count >= limit(m_critical);
    const bool aaw = m_count > limit(m_upper);
    const bool baw = m_count < limit(m_lower);
    // Config bit 2 limits the event to the critical alarm.
    const bool criticalOnly = m_config & 0x0004;
    const bool condition = criticalOnly ? act : (act || aaw || baw);
    // Config bit 0 selects interrupt mode, where the event is latched; otherwise the event follows
    // the condition on each conversion.
    if (m_config & 0x0001)
        m_event = m_event || condition;   // interrupt: latched until cleared
    else
        m_event = condition;
}

uint16_t Jc42Chip::readValue(uint8_t r) const
{
    const auto limit = [](uint16_t w) { return (w & 0x1000) ? int(w & 0x1FFC) - 0x2000 : int(w & 0x1FFC); };
    switch (r) {
    case 0x00:
        return m_part == Part::SE98 ? 0x0017 : 0x0077;
    case 0x01:
        // Config bits 5 and 4 are never stored as written; bit 4 reads back the event, and bit 5
        // reads 0.
        return uint16_t((m_config & ~0x0030) | (m_event ? 0x0010 : 0));
    case 0x02:
        return m_upper;
    case 0x03:
        return m_lower;
    case 0x04:
        return m_critical;
    case 0x05: {
        // Bits 12 to 0 carry the count in two's complement, and bits 15, 14 and 13 flag the
        // critical, upper and lower comparisons, the same as in convert().
        uint16_t w = uint16_t(m_count & 0x1FFF);
        if (m_count >= limit(m_critical))
            w |= 0x8000;
        if (m_count > limit(m_upper))
            w |= 0x4000;
        if (m_count < limit(m_lower))
            w |= 0x2000;
        return w;
    }
    case 0x06:
        return kManufacturerId;
    case 0x07:
        return m_part == Part::SE98 ? 0x0B98 : m_part == Part::SE97 ? 0x0B97 : 0x0B9B;
    case 0x22:
        return m_smbus;
    default:
        return 0;
    }
}

uint16_t Jc42Chip::reg(uint8_t r) const
{
    std::lock_guard lock(m_mutex);
    return readValue(r);
}

void Jc42Chip::store(uint8_t r, uint16_t value)
{
    // Both locks come from the current configuration, so a config write that sets a lock only
    // affects later writes.
    const bool criticalLocked = m_config & 0x0080;
    const bool windowLocked = m_config & 0x0040;
    switch (r) {
    case 0x01: {
        if (value & 0x0020)
            m_event = false; // clear event (interrupt mode)
        // A lock bit stays set until power is removed.
        uint16_t v = uint16_t(value & 0x07CF);
        v |= uint16_t(m_config & 0x00C0);
        m_config = v;
        break;
    }
    case 0x02:
        if (!windowLocked)
            m_upper = uint16_t(value & 0x1FFC);
        break;
    case 0x03:
        if (!windowLocked)
            m_lower = uint16_t(value & 0x1FFC);
        break;
    case 0x04:
        if (!criticalLocked)
            m_critical = uint16_t(value & 0x1FFC);
        break;
    case 0x22:
        m_smbus = uint16_t(value & smbusMask());
        break;
    default:
        break;
    }
}

void Jc42Chip::setReg(uint8_t r, uint16_t value)
{
    std::lock_guard lock(m_mutex);
    if (r == 0x01) {
        // Unlike a bus write, this replaces the lock bits too and leaves the event untouched.
        m_config = uint16_t(value & 0x07CF);
        return;
    }
    store(r, value);
}

bool Jc42Chip::event() const
{
    std::lock_guard lock(m_mutex);
    return m_event;
}

bool Jc42Chip::eventPinHigh() const
{
    std::lock_guard lock(m_mutex);
    // Config bit 3 enables the event output; when it is off, the pin reads high.
    if (!(m_config & 0x0008))
        return true;
    const bool activeHigh = m_config & 0x0002;
    // Config bit 1 chooses the polarity: the pin is high when the event matches it.
    return m_event == activeHigh;
}

void Jc42Chip::readBegins(uint8_t pointer)
{
    // A read of the temperature register converts first, so it shows the current temperature.
    if (pointer == 0x05)
        convert();
}

uint8_t Jc42Chip::readData(uint8_t pointer, size_t index)
{
    const uint16_t v = readValue(pointer);
    // Words go out most significant byte first; reads past two bytes repeat the word.
    return index % 2 == 0 ? uint8_t(v >> 8) : uint8_t(v);
}

void Jc42Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    // Bytes after the first two are ignored.
    if (data.size() < 2)
        return; // a 16-bit register takes a whole word
    store(pointer, uint16_t(data[0] << 8 | data[1]));
}

} // namespace sim
