#pragma once
// The frame every adapter packet shares, whatever the bus: byte 0 is the
// number of 64-byte USB packets the whole packet spans, byte 1 the command
// code, and 16-bit fields are big-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

constexpr size_t kUsbPacketSize = 64;
// The count byte can span at most 255 USB packets.
constexpr size_t kMaxPacketLength = 255 * kUsbPacketSize;

// ceil(total / 64), at least 1.
inline uint8_t packetCount(size_t totalLength)
{
    const size_t n = (totalLength + kUsbPacketSize - 1) / kUsbPacketSize;
    return uint8_t(n == 0 ? 1 : n);
}

inline void putWord(std::vector<uint8_t>& p, uint16_t v)
{
    p.push_back(uint8_t(v >> 8));
    p.push_back(uint8_t(v & 0xFF));
}

// Writes the count byte once the packet is complete.
inline std::vector<uint8_t> finishPacket(std::vector<uint8_t> p)
{
    p[0] = packetCount(p.size());
    return p;
}

} // namespace core
