/*
 * Builds the adapter's command packets as byte vectors. The bulk transfers put the count byte, the
 * command, their 16-bit length words and the bus address ahead of any payload. The plain commands
 * are byte 1 plus their parameters, and the four bus-call helpers map register accesses onto write
 * and writeRead. Builders that carry a payload return an empty vector when the packet would be too
 * long, and pass every other packet through finishPacket.
 */
#include "core/i2c_packets.h"

namespace core::i2c {

std::vector<uint8_t> write(uint8_t address, const std::vector<uint8_t>& bytes, bool noStop)
{
    // Five header bytes come before the data: count, command, two length bytes and the address.
    // Three data bytes therefore make a packet of 8.
    if (5 + bytes.size() > kMaxPacketLength)
        return {};
    std::vector<uint8_t> p{0, noStop ? cmdWriteNoStop : cmdWrite};
    p.reserve(5 + bytes.size());
    putWord(p, uint16_t(bytes.size()));
    p.push_back(address);
    p.insert(p.end(), bytes.begin(), bytes.end());
    return finishPacket(std::move(p));
}

std::vector<uint8_t> read(uint8_t address, uint16_t length, bool noStop)
{
    std::vector<uint8_t> p{1, noStop ? cmdReadNoStop : cmdRead};
    putWord(p, length);
    p.push_back(address);
    return p;
}

std::vector<uint8_t> writeRead(uint8_t address, const std::vector<uint8_t>& subaddress,
                               uint16_t readLength)
{
    // Eight header bytes: count, command, two length words, then the address twice, with bit 0
    // cleared for the write and set for the read (0xA1 gives 0xA0 and 0xA1).
    if (8 + subaddress.size() > kMaxPacketLength)
        return {};
    std::vector<uint8_t> p{0, cmdWriteRead};
    putWord(p, uint16_t(subaddress.size()));
    putWord(p, readLength);
    p.push_back(writeAddress(address));
    p.push_back(readAddress(address));
    p.insert(p.end(), subaddress.begin(), subaddress.end());
    return finishPacket(std::move(p));
}

std::vector<uint8_t> simple(Command command) { return {1, command}; }
std::vector<uint8_t> withByte(Command command, uint8_t value) { return {1, command, value}; }

std::vector<uint8_t> withWord(Command command, uint16_t value)
{
    std::vector<uint8_t> p{1, command};
    putWord(p, value);
    return p;
}

std::vector<uint8_t> setBitRate(uint16_t sclHigh, uint16_t sclLow)
{
    std::vector<uint8_t> p{1, cmdSetBitRate};
    putWord(p, sclHigh);
    putWord(p, sclLow);
    return p;
}

std::vector<uint8_t> writeBytePacket(uint8_t address, uint8_t subaddress, uint8_t data)
{
    return write(writeAddress(address), {subaddress, data});
}

std::vector<uint8_t> readArrayPacket(uint8_t address, uint8_t subaddress, uint16_t numBytes)
{
    return writeRead(address, {subaddress}, numBytes);
}

std::vector<uint8_t> writeArrayPacket(uint8_t address, uint8_t subaddress, uint16_t numBytes,
                                      const uint8_t* data)
{
    if (numBytes < 1 || size_t(numBytes) + 5 > kMaxPacketLength)
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(numBytes);
    bytes.push_back(subaddress);
    if (numBytes > 1)
        bytes.insert(bytes.end(), data, data + (numBytes - 1));
    // The address goes out as the caller gave it.
    return write(address, bytes);
}

} // namespace core::i2c
