// The simulated SA56004 local/remote temperature sensor.

#include "sim/temperature_sensors.h"
#include "sim/sensor_counts.h"

#include <algorithm>
#include <iterator>

namespace sim {

using namespace sensorcounts;

// ---- Sa56004Chip --------------------------------------------------------------------------

namespace {
// Read address -> the register it shows; write addresses of the same.
constexpr uint8_t kSaAliases[][2] = {{0x09, 0x03}, {0x0A, 0x04}, {0x0B, 0x05},
                                     {0x0C, 0x06}, {0x0D, 0x07}, {0x0E, 0x08}};
// Addresses read and written at the same place; with 0x0F, 0xBF and 0x09..0x0E they make up what
// pointerValid accepts besides the read-only ones.
constexpr uint8_t kSaShared[] = {0x11, 0x12, 0x13, 0x14, 0x19, 0x20, 0x21};
// writable refuses these, so registers 03..08 change only through the write addresses 09..0E in
// kSaAliases.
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
    // convert runs once so counts and status hold from the start.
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

// Example: 0x11 = 0xFF and 0x12 = 0xE0 give -8 + 7 = -1, i.e. -0.125 °C; only the top three bits
// of 0x12 count.
int Sa56004Chip::remoteOffsetCount() const
{
    // The offset registers add to the remote reading (11 bits, counts of 0.125 °C).
    return signed8(m_regs[0x11]) * 8 + (m_regs[0x12] >> 5);
}

uint8_t Sa56004Chip::conditions() const
{
    const int local = m_localCount;
    const int remote = m_remoteCount;
    // pair joins a signed whole-degree byte with three fraction bits; the local limits 05 and 06
    // have no fraction and compare as whole degrees times 8.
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
    // Bits 0x10 and 0x04 of register 03 keep the 0x02 and 0x01 conditions out of the status.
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
    // An open remote reads as the top count 1023; otherwise the offset is added after rounding and
    // the sum is clamped again to 11 bits.
    m_remoteCount = m_open ? 1023 : std::clamp(roundedCount(m_remote.sample(), 0.125, -1024, 1023) + remoteOffsetCount(), -1024, 1023);
    // Conditions are ORed in, so a flag stays set in 02 after its cause is gone until readEnded of
    // 02 replaces it.
    m_regs[0x02] = uint8_t(m_regs[0x02] | conditions());
}

uint8_t Sa56004Chip::reg(uint8_t r) const
{
    std::lock_guard lock(m_mutex);
    switch (r) {
    case 0x00:
        // Example: count 203 (25.375 °C) gives 25 here and 3 << 5 = 0x60 as the low byte; count -3
        // gives 0xFF and 0xA0.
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
    // Stores the byte unmasked and runs no convert.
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
    // Only status bits 0x7C raise the alert, and bit 7 of register 03 masks it.
    return (m_regs[0x02] & 0x7C) && !(m_regs[0x03] & 0x80);
}

void Sa56004Chip::readBegins(uint8_t pointer)
{
    // Reading a high byte converts (a running chip has converted since)
    // and latches its low byte until it is read.
    const bool running = !(m_regs[0x03] & 0x40);
    // With bit 6 of register 03 set, the counts stay as the last convert left them, e.g. from a
    // one-shot.
    if (pointer == 0x00 || pointer == 0x01) {
        if (running)
            convert();
        const int count = pointer == 0x00 ? m_localCount : m_remoteCount;
        // The low byte comes from the count the high byte is read from, so a later read of 22 or
        // 10 matches it even if the temperature was set between.
        m_latchedLow = uint8_t((count & 7) << 5);
    }
}

void Sa56004Chip::readEnded(uint8_t pointer)
{
    // Reading status replaces its held flags with the conditions that hold now.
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
        // The one-shot, 0xBF and the write addresses 09..0E all read as 0xFF.
        if (pointer >= 0x09 && pointer <= 0x0E)
            return 0xFF;
        return m_regs[pointer];
    }
}

void Sa56004Chip::commit(uint8_t pointer, const std::vector<uint8_t>& data)
{
    if (data.empty())
        return;
    // Only the last byte written counts; an empty write changes nothing.
    const uint8_t v = data.back();
    if (pointer == 0x0F) {
        // Any value written to 0F counts one one-shot and converts at once.
        ++m_oneShots;
        convert();
        return;
    }
    for (const auto& a : kSaAliases)
        if (a[0] == pointer) {
            // Register 04 keeps only its low four bits.
            m_regs[a[1]] = a[1] == 0x04 ? uint8_t(v & 0x0F) : v;
            return;
        }
    switch (pointer) {
    case 0x12:
    case 0x13:
    case 0x14:
        // These fraction registers keep only their top three bits.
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

} // namespace sim
