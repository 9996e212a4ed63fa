#include "sim/temperature_sensors.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

int roundedCount(double celsius, double unit, int low, int high)
{
    return std::clamp(int(std::lround(celsius / unit)), low, high);
}

int signed16(uint16_t word)
{
    return word & 0x8000 ? int(word) - 0x10000 : int(word);
}

int signed8(uint8_t value)
{
    return value & 0x80 ? int(value) - 0x100 : int(value);
}

} // namespace

// ---- Thermometer ------------------------------------------------------------------

void Thermometer::set(double celsius)
{
    m_celsius = celsius;
    m_step = 0.0;
}

void Thermometer::wander(double step, double low, double high)
{
    m_step = step;
    m_low = std::min(low, high);
    m_high = std::max(low, high);
}

double Thermometer::sample()
{
    const double now = m_celsius;
    if (m_step != 0.0) {
        m_celsius += m_step;
        if (m_celsius > m_high || m_celsius < m_low) {
            m_step = -m_step;
            m_celsius = std::clamp(m_celsius, m_low, m_high);
        }
    }
    return now;
}

// ---- PointerChip ------------------------------------------------------------------

bool PointerChip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(m_mutex);
    return m_present && address7 == m_address;
}

bool PointerChip::start(uint8_t address8)
{
    std::lock_guard lock(m_mutex);
    finish();
    if (!m_present)
        return false;
    if (address8 & 1) {
        m_phase = Phase::Read;
        m_readIndex = 0;
        readBegins(m_pointer);
    } else {
        m_phase = Phase::Pointer;
    }
    return true;
}

bool PointerChip::writeByte(uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    switch (m_phase) {
    case Phase::Pointer:
        if (!pointerValid(byte)) {
            m_phase = Phase::Idle;
            return false;
        }
        m_pointer = byte;
        m_data.clear();
        m_phase = Phase::Data;
        return true;
    case Phase::Data:
        if (!writable(m_pointer))
            return false;
        m_data.push_back(byte);
        return true;
    default:
        return false;
    }
}

uint8_t PointerChip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Read)
        return 0xFF;
    return readData(m_pointer, m_readIndex++);
}

void PointerChip::stop()
{
    std::lock_guard lock(m_mutex);
    finish();
}

void PointerChip::finish()
{
    if (m_phase == Phase::Data)
        commit(m_pointer, m_data);
    else if (m_phase == Phase::Read)
        readEnded(m_pointer);
    m_data.clear();
    m_phase = Phase::Idle;
}

uint8_t PointerChip::address() const
{
    std::lock_guard lock(m_mutex);
    return m_address;
}

void PointerChip::setAddress(uint8_t address7)
{
    std::lock_guard lock(m_mutex);
    m_address = address7;
}

void PointerChip::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

uint8_t PointerChip::pointer() const
{
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

// ---- Lm75Chip -----------------------------------------------------------------------

Lm75Chip::Lm75Chip(Part part, uint8_t address7) : PointerChip(address7), m_part(part)
{
    if (m_part == Part::PCT2202)
        m_conf = 0x0080;   // 4 conversions per second; R1/R0 and AL are added on reading
    convert();
}

bool Lm75Chip::pointerValid(uint8_t pointer) const
{
    return pointer <= (m_part == Part::PCT2075 ? 4 : 3);
}

bool Lm75Chip::wide(uint8_t r) const
{
    return r == 0 || r == 2 || r == 3 || (r == 1 && m_part == Part::PCT2202);
}

uint16_t Lm75Chip::limitMask() const
{
    return m_part == Part::PCT2202 ? 0xFFF0 : 0xFF80;
}

bool Lm75Chip::shutDown() const
{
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
    m_highRun = above ? m_highRun + 1 : 0;
    m_lowRun = below ? m_lowRun + 1 : 0;
    const int queue = faultQueue();
    if (!interruptMode()) {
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
        const bool wasInterrupt = interruptMode();
        if (m_part == Part::PCT2202) {
            m_conf = uint16_t(value & 0x1FD0);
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
    return m_os == activeHigh();
}

void Lm75Chip::readBegins(uint8_t pointer)
{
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
    if (!wide(pointer))
        return uint8_t(v);
    return index % 2 == 0 ? uint8_t(v >> 8) : uint8_t(v);
}

void Lm75Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    if (data.empty())
        return;
    if (!wide(pointer)) {
        store(pointer, data.back());
        return;
    }
    // A single byte sets the most significant half only.
    const uint16_t old = readValue(pointer);
    const uint16_t v = data.size() >= 2 ? uint16_t(data[0] << 8 | data[1]) : uint16_t(data[0] << 8 | (old & 0xFF));
    store(pointer, v);
}

// ---- Ne1617Chip ------------------------------------------------------------------------

Ne1617Chip::Ne1617Chip(uint8_t address7) : PointerChip(address7)
{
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
        m_regs[3] = uint8_t(v & 0xC0);
        break;
    case 0x0A:
        m_regs[4] = uint8_t(v & 0x07);
        break;
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
        m_regs[pointer - 0x06] = v;
        break;
    default:
        break;
    }
}

// ---- Sa56004Chip --------------------------------------------------------------------------

namespace {
// Read address -> the register it shows; write addresses of the same.
constexpr uint8_t kSaAliases[][2] = {{0x09, 0x03}, {0x0A, 0x04}, {0x0B, 0x05},
                                     {0x0C, 0x06}, {0x0D, 0x07}, {0x0E, 0x08}};
constexpr uint8_t kSaShared[] = {0x11, 0x12, 0x13, 0x14, 0x19, 0x20, 0x21};
constexpr uint8_t kSaReadOnly[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                   0x08, 0x10, 0x22, 0xFE, 0xFF};

template <size_t N>
bool contains(const uint8_t (&list)[N], uint8_t v)
{
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}
} // namespace

Sa56004Chip::Sa56004Chip(uint8_t address7) : PointerChip(address7)
{
    m_regs[0x03] = 0x00;
    m_regs[0x04] = 0x08;
    m_regs[0x05] = 0x46;
    m_regs[0x06] = 0x00;
    m_regs[0x07] = 0x46;
    m_regs[0x08] = 0x00;
    m_regs[0x19] = 0x55;
    m_regs[0x20] = 0x55;
    m_regs[0x21] = 0x0A;
    m_regs[0xFE] = kManufacturerId;
    m_regs[0xFF] = kRevision;
    convert();
}

bool Sa56004Chip::pointerValid(uint8_t p) const
{
    return contains(kSaReadOnly, p) || contains(kSaShared, p) || p == 0x0F || p == 0xBF ||
           (p >= 0x09 && p <= 0x0E);
}

bool Sa56004Chip::writable(uint8_t p) const
{
    return !contains(kSaReadOnly, p);
}

void Sa56004Chip::setTemperatures(double local, double remote)
{
    std::lock_guard lock(m_mutex);
    m_local.set(local);
    m_remote.set(remote);
    convert();
}

void Sa56004Chip::setRemoteOpen(bool open)
{
    std::lock_guard lock(m_mutex);
    m_open = open;
    convert();
}

int Sa56004Chip::remoteOffsetCount() const
{
    // The offset registers add to the remote reading (11 bits, counts of 0.125 °C).
    return signed8(m_regs[0x11]) * 8 + (m_regs[0x12] >> 5);
}

uint8_t Sa56004Chip::conditions() const
{
    const int local = m_localCount;
    const int remote = m_remoteCount;
    auto pair = [this](uint8_t high, uint8_t low) { return signed8(m_regs[high]) * 8 + (m_regs[low] >> 5); };
    uint8_t s = 0;
    if (local > signed8(m_regs[0x05]) * 8)
        s |= 0x40;
    if (local < signed8(m_regs[0x06]) * 8)
        s |= 0x20;
    if (remote > pair(0x07, 0x13))
        s |= 0x10;
    if (remote < pair(0x08, 0x14))
        s |= 0x08;
    if (m_open)
        s |= 0x04;
    if (!(m_regs[0x03] & 0x10) && remote >= signed8(m_regs[0x19]) * 8)
        s |= 0x02;
    if (!(m_regs[0x03] & 0x04) && local >= signed8(m_regs[0x20]) * 8)
        s |= 0x01;
    return s;
}

void Sa56004Chip::convert()
{
    std::lock_guard lock(m_mutex);
    m_localCount = roundedCount(m_local.sample(), 0.125, -1024, 1023);
    m_remoteCount = m_open ? 1023 : std::clamp(roundedCount(m_remote.sample(), 0.125, -1024, 1023) + remoteOffsetCount(), -1024, 1023);
    m_regs[0x02] = uint8_t(m_regs[0x02] | conditions());
}

uint8_t Sa56004Chip::reg(uint8_t r) const
{
    std::lock_guard lock(m_mutex);
    switch (r) {
    case 0x00:
        return uint8_t(m_localCount >> 3);
    case 0x22:
        return uint8_t((m_localCount & 7) << 5);
    case 0x01:
        return uint8_t(m_remoteCount >> 3);
    case 0x10:
        return uint8_t((m_remoteCount & 7) << 5);
    default:
        return m_regs[r];
    }
}

void Sa56004Chip::setReg(uint8_t r, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    m_regs[r] = value;
}

int Sa56004Chip::oneShots() const
{
    std::lock_guard lock(m_mutex);
    return m_oneShots;
}

bool Sa56004Chip::alert() const
{
    std::lock_guard lock(m_mutex);
    return (m_regs[0x02] & 0x7C) && !(m_regs[0x03] & 0x80);
}

void Sa56004Chip::readBegins(uint8_t pointer)
{
    // Reading a high byte converts (a running chip has converted since)
    // and latches its low byte until it is read.
    const bool running = !(m_regs[0x03] & 0x40);
    if (pointer == 0x00 || pointer == 0x01) {
        if (running)
            convert();
        const int count = pointer == 0x00 ? m_localCount : m_remoteCount;
        m_latchedLow = uint8_t((count & 7) << 5);
    }
}

void Sa56004Chip::readEnded(uint8_t pointer)
{
    if (pointer == 0x02)
        m_regs[0x02] = conditions();
}

uint8_t Sa56004Chip::readData(uint8_t pointer, size_t /*index*/)
{
    switch (pointer) {
    case 0x00:
        return uint8_t(m_localCount >> 3);
    case 0x01:
        return uint8_t(m_remoteCount >> 3);
    case 0x22:
    case 0x10:
        return m_latchedLow;
    case 0x0F:
    case 0xBF:
        return 0xFF;
    default:
        if (pointer >= 0x09 && pointer <= 0x0E)
            return 0xFF;
        return m_regs[pointer];
    }
}

void Sa56004Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    if (data.empty())
        return;
    const uint8_t v = data.back();
    if (pointer == 0x0F) {
        ++m_oneShots;
        convert();
        return;
    }
    for (const auto& a : kSaAliases)
        if (a[0] == pointer) {
            m_regs[a[1]] = a[1] == 0x04 ? uint8_t(v & 0x0F) : v;
            return;
        }
    switch (pointer) {
    case 0x12:
    case 0x13:
    case 0x14:
        m_regs[pointer] = uint8_t(v & 0xE0);
        break;
    case 0xBF:
        m_regs[pointer] = uint8_t(v & 0x01);
        break;
    default:
        m_regs[pointer] = v;
        break;
    }
}

// ---- Jc42Chip ---------------------------------------------------------------------------------

Jc42Chip::Jc42Chip(Part part, uint8_t address7) : PointerChip(address7), m_part(part)
{
    convert();
}

bool Jc42Chip::pointerValid(uint8_t pointer) const
{
    return pointer <= 0x07 || pointer == 0x22;
}

bool Jc42Chip::writable(uint8_t pointer) const
{
    return (pointer >= 0x01 && pointer <= 0x04) || pointer == 0x22;
}

uint16_t Jc42Chip::smbusMask() const
{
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
    const auto limit = [](uint16_t w) { return (w & 0x1000) ? int(w & 0x1FFC) - 0x2000 : int(w & 0x1FFC); };
    const bool act = m_count >= limit(m_critical);
    const bool aaw = m_count > limit(m_upper);
    const bool baw = m_count < limit(m_lower);
    const bool criticalOnly = m_config & 0x0004;
    const bool condition = criticalOnly ? act : (act || aaw || baw);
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
        return uint16_t((m_config & ~0x0030) | (m_event ? 0x0010 : 0));
    case 0x02:
        return m_upper;
    case 0x03:
        return m_lower;
    case 0x04:
        return m_critical;
    case 0x05: {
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
    if (!(m_config & 0x0008))
        return true;
    const bool activeHigh = m_config & 0x0002;
    return m_event == activeHigh;
}

void Jc42Chip::readBegins(uint8_t pointer)
{
    if (pointer == 0x05)
        convert();
}

uint8_t Jc42Chip::readData(uint8_t pointer, size_t index)
{
    const uint16_t v = readValue(pointer);
    return index % 2 == 0 ? uint8_t(v >> 8) : uint8_t(v);
}

void Jc42Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    if (data.size() < 2)
        return; // a 16-bit register takes a whole word
    store(pointer, uint16_t(data[0] << 8 | data[1]));
}

// ---- bench ------------------------------------------------------------------------------------

void addTemperatureSensorBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto lm75 = std::make_shared<Lm75Chip>(Lm75Chip::Part::LM75A, sensorbench::LM75A);
    lm75->setTemperature(24.5);
    lm75->thermometer().wander(0.125, 22.0, 28.0);
    adapter.attach(lm75);

    auto pct2075 = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2075, sensorbench::PCT2075);
    pct2075->setTemperature(26.0);
    pct2075->thermometer().wander(0.125, 23.0, 29.0);
    adapter.attach(pct2075);

    auto pct2202 = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2202, sensorbench::PCT2202);
    pct2202->setTemperature(23.5);
    pct2202->thermometer().wander(0.0625, 21.0, 26.0);
    adapter.attach(pct2202);

    auto ne1617 = std::make_shared<Ne1617Chip>(sensorbench::NE1617);
    ne1617->setTemperatures(31.0, 45.0);
    ne1617->local().wander(1.0, 28.0, 36.0);
    ne1617->remote().wander(1.0, 40.0, 60.0);
    adapter.attach(ne1617);

    auto sa56004 = std::make_shared<Sa56004Chip>(sensorbench::SA56004);
    sa56004->setTemperatures(27.25, 52.5);
    sa56004->local().wander(0.125, 25.0, 30.0);
    sa56004->remote().wander(0.25, 45.0, 65.0);
    adapter.attach(sa56004);

    const struct {
        Jc42Chip::Part part;
        uint8_t address;
        double celsius;
    } dimms[] = {{Jc42Chip::Part::SE98, sensorbench::SE98, 38.0},
                 {Jc42Chip::Part::SE97, sensorbench::SE97, 41.0},
                 {Jc42Chip::Part::SE97B, sensorbench::SE97B, 43.5}};
    for (const auto& d : dimms) {
        auto chip = std::make_shared<Jc42Chip>(d.part, d.address);
        // Limits as the system's firmware would set them: 0 .. 80 °C, critical 85 °C.
        chip->setReg(0x02, 0x0500);
        chip->setReg(0x04, 0x0550);
        chip->setTemperature(d.celsius);
        chip->thermometer().wander(0.125, d.celsius - 3.0, d.celsius + 3.0);
        adapter.attach(chip);
    }
}

} // namespace sim
