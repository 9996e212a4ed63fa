/*
 * Builds the byte packets the SPI adapter is sent. Bus commands go through start, which puts a 0
 * byte and the bus code for the slave select, then length fields and payload, and finishPacket
 * completes them. Configuration and GPIO commands are short literals led by 1. Each builder that
 * checks its size against kMaxPacketLength returns an empty vector when the size is too large or
 * the arguments are refused. The higher-level calls (page writes, EEPROM-style reads, the named OC
 * packets) are built from write, transfer, writeThenRead and opcodeWrite.
 */
#include "core/spi_packets.h"

namespace core::spi {

namespace {

std::vector<uint8_t> start(Command base, uint8_t slaveSelect, size_t total)
{
    std::vector<uint8_t> p;
    // total is counted by the caller from the same fields it then appends, so the vector grows
    // only once.
    p.reserve(total);
    p.push_back(0);
    p.push_back(busCode(base, slaveSelect));
    return p;
}

void append(std::vector<uint8_t>& p, std::span<const uint8_t> bytes)
{
    p.insert(p.end(), bytes.begin(), bytes.end());
}

} // namespace

std::vector<uint8_t> write(uint8_t slaveSelect, std::span<const uint8_t> data)
{
    // The size is checked before anything is built: the two leading bytes, the length field and
    // the data.
    const size_t total = 4 + data.size();
    if (total > kMaxPacketLength)
        return {};
    auto p = start(cmdSpiWrite, slaveSelect, total);
    putWord(p, uint16_t(data.size()));
    append(p, data);
    return finishPacket(std::move(p));
}

std::vector<uint8_t> transfer(uint8_t slaveSelect, uint16_t length, std::span<const uint8_t> mosi)
{
    const size_t total = 4 + mosi.size();
    // The announced length may be larger than the MOSI bytes carried, never smaller.
    if (mosi.size() > length || total > kMaxPacketLength)
        return {};
    auto p = start(cmdSpiTransfer, slaveSelect, total);
    putWord(p, length);
    append(p, mosi);
    return finishPacket(std::move(p));
}

std::vector<uint8_t> writeThenRead(uint8_t slaveSelect, std::span<const uint8_t> mosi, uint16_t readLength)
{
    // Two length fields here, the write count and the read count, on top of the two leading bytes.
    const size_t total = 6 + mosi.size();
    if (total > kMaxPacketLength)
        return {};
    auto p = start(cmdSpiWriteThenRead, slaveSelect, total);
    putWord(p, uint16_t(mosi.size()));
    putWord(p, readLength);
    append(p, mosi);
    return finishPacket(std::move(p));
}

std::vector<uint8_t> opcodeWrite(uint8_t slaveSelect, uint8_t preOpcode, std::span<const uint8_t> bytes)
{
    // One byte more than write for the pre-opcode, which goes after the length. The length counts
    // only the bytes, not the pre-opcode.
    const size_t total = 5 + bytes.size();
    if (total > kMaxPacketLength)
        return {};
    auto p = start(cmdSpiOpcodeWrite, slaveSelect, total);
    putWord(p, uint16_t(bytes.size()));
    p.push_back(preOpcode);
    append(p, bytes);
    return finishPacket(std::move(p));
}

std::vector<uint8_t> pageWrite(uint8_t slaveSelect, uint8_t writeEnable, uint8_t writeOpcode,
                               uint32_t address, int addressBytes, std::span<const uint8_t> data)
{
    if (addressBytes < 1 || addressBytes > 3)
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(1 + size_t(addressBytes) + data.size());
    bytes.push_back(writeOpcode);
    // The address goes most significant byte first, cut to addressBytes: address 0x012345 with 2
    // address bytes gives 0x23, 0x45.
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(uint8_t(address >> (8 * i)));
    append(bytes, data);
    // writeEnable becomes the pre-opcode, and the length counts the write opcode, the address and
    // the data together.
    return opcodeWrite(slaveSelect, writeEnable, bytes);
}

std::vector<uint8_t> readStatusRegister(uint8_t slaveSelect, uint8_t rdsrOpcode)
{
    // The second byte only fills the two-byte transfer.
    const uint8_t mosi[] = {rdsrOpcode, 0xFF};
    return transfer(slaveSelect, 2, mosi);
}

std::vector<uint8_t> setClock(uint8_t scr, uint8_t cpsdvsr) { return {1, cmdSpiSetClock, scr, cpsdvsr}; }
std::vector<uint8_t> setMode(uint8_t cr0) { return {1, cmdSpiSetMode, cr0}; }
std::vector<uint8_t> simple(Command command) { return {1, command}; }
std::vector<uint8_t> gpioWrite(uint8_t value) { return {1, cmdGpioWrite, value}; }

std::vector<uint8_t> writePacket(uint8_t slaveSelect, uint16_t nBytes, const uint8_t* writeData)
{
    return write(slaveSelect, std::span<const uint8_t>(writeData, nBytes));
}

std::vector<uint8_t> writeByteOCPacket(uint8_t slaveSelect, uint8_t opCode, uint8_t writeOpCode,
                                       uint8_t subaddress, uint8_t dataByte)
{
    const uint8_t bytes[] = {writeOpCode, subaddress, dataByte};
    return opcodeWrite(slaveSelect, opCode, bytes);
}

std::vector<uint8_t> writeArrayOCPacket(uint8_t slaveSelect, uint8_t opCode, uint8_t writeOpCode,
                                        uint8_t subaddress, uint16_t numBytes, const uint8_t* data)
{
    // A single address byte, the subaddress, so this is pageWrite with addressBytes 1.
    return pageWrite(slaveSelect, opCode, writeOpCode, subaddress, 1, std::span<const uint8_t>(data, numBytes));
}

std::vector<uint8_t> readArrayPacket(uint8_t slaveSelect, uint8_t readOpCode, uint8_t subaddress,
                                     uint16_t numBytes)
{
    // numBytes + 2 must still fit the 16-bit length: 0xFFFE or more is refused.
    if (numBytes > 0xFFFF - 2)
        return {};
    const uint8_t mosi[] = {readOpCode, subaddress};
    // The transfer length covers the opcode and subaddress as well as the data, so 16 bytes read
    // gives a length of 18, matching readArrayReplyLength.
    return transfer(slaveSelect, uint16_t(numBytes + 2), mosi);
}

int readArrayReplyLength(uint16_t numBytes) { return int(numBytes) + 2; }

namespace {
// The read calls announce a write length that counts the opcode on top of
// the caller's address bytes, whatever the packet carries.
std::vector<uint8_t> addressedRead(uint8_t slaveSelect, uint16_t writeBytes, uint16_t readBytes,
                                   std::span<const uint8_t> mosi)
{
    // writeBytes + 1 would wrap to 0 in 16 bits, so 0xFFFF is refused.
    if (writeBytes == 0xFFFF)
        return {};
    auto p = start(cmdSpiWriteThenRead, slaveSelect, 6 + mosi.size());
    putWord(p, uint16_t(writeBytes + 1));
    putWord(p, readBytes);
    append(p, mosi);
    return finishPacket(std::move(p));
}
} // namespace

std::vector<uint8_t> readArrayDBPacket(uint8_t slaveSelect, uint8_t readOpCode, uint8_t highAddress,
                                       uint8_t lowAddress, uint16_t writeBytes, uint16_t readBytes)
{
    // For example, writeBytes 2 (the two address bytes) is announced as 3 with the opcode, the
    // same as the three MOSI bytes carried.
    const uint8_t mosi[] = {readOpCode, highAddress, lowAddress};
    return addressedRead(slaveSelect, writeBytes, readBytes, mosi);
}

std::vector<uint8_t> readArrayTBPacket(uint8_t slaveSelect, uint8_t readOpCode, uint32_t eeAddress,
                                       uint16_t writeBytes, uint16_t readBytes)
{
    const uint8_t mosi[] = {readOpCode, uint8_t(eeAddress >> 16), uint8_t(eeAddress >> 8), uint8_t(eeAddress)};
    return addressedRead(slaveSelect, writeBytes, readBytes, mosi);
}

} // namespace core::spi
