#pragma once
// The I²C adapter's command packets. Byte 0 is the number of 64-byte USB
// packets the whole packet spans, byte 1 the command code; 16-bit values are
// big-endian. Pure functions so that the bus calls and the simulated adapter
// can both be checked against them.

#include "core/adapter_packet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core::i2c {

enum Command : uint8_t {
    cmdWrite = 0x00,
    cmdWriteNoStop = 0x01,
    cmdRead = 0x20,
    cmdReadNoStop = 0x21,
    cmdWriteRead = 0x40,
    cmdIgnoreAck = 0x43,
    cmdSlaveEnable = 0x55,
    cmdMasterEnable = 0x56,
    cmdSlaveIdle = 0x57,
    cmdSlaveResume = 0x58,
    cmdSlaveRead = 0x59,
    cmdSlaveSize = 0x5A,
    cmdSlaveFill = 0x5B,
    cmdReadInput = 0x83,
    cmdTriggerLow = 0x86,
    cmdTriggerHigh = 0x87,
    cmdPower3V3Off = 0xB0,
    cmdPower3V3On = 0xB1,
    cmdPower5VOff = 0xB4,
    cmdPower5VOn = 0xB5,
    cmdGpioConfig = 0xC0,
    cmdGpioRead = 0xC1,
    cmdGpioWrite = 0xC2,
    cmdSetBitRate = 0xD0,
    cmdFirmwareRevision = 0xF0,
    cmdGetStatus = 0xF7,
};

// Reply lengths the program asks for.
constexpr int kWriteReplyLength = 2;      // the adapter sends the status byte alone
constexpr int kStatusReplyLength = 5;
constexpr int kFirmwareReplyLength = 2;
constexpr int kGpioReplyLength = 2;

inline uint8_t writeAddress(uint8_t address) { return uint8_t(address & 0xFE); }
inline uint8_t readAddress(uint8_t address) { return uint8_t(address | 0x01); }

// cmdWrite / cmdWriteNoStop: length counts the bytes after the address.
// Empty when the packet would not fit kMaxPacketLength.
std::vector<uint8_t> write(uint8_t address, const std::vector<uint8_t>& bytes, bool noStop = false);
// cmdRead / cmdReadNoStop.
std::vector<uint8_t> read(uint8_t address, uint16_t length, bool noStop = false);
// cmdWriteRead: write the subaddress bytes, repeated start, read `readLength`.
std::vector<uint8_t> writeRead(uint8_t address, const std::vector<uint8_t>& subaddress,
                               uint16_t readLength);
// One-byte commands and commands with one or two plain parameters.
std::vector<uint8_t> simple(Command command);
std::vector<uint8_t> withByte(Command command, uint8_t value);
std::vector<uint8_t> withWord(Command command, uint16_t value);
std::vector<uint8_t> setBitRate(uint16_t sclHigh, uint16_t sclLow);

// The four bus calls' packets.
std::vector<uint8_t> writeBytePacket(uint8_t address, uint8_t subaddress, uint8_t data);
std::vector<uint8_t> readArrayPacket(uint8_t address, uint8_t subaddress, uint16_t numBytes);
// numBytes counts the subaddress plus the data; data holds numBytes - 1 bytes.
// Empty result when numBytes < 1 or the packet would not fit.
std::vector<uint8_t> writeArrayPacket(uint8_t address, uint8_t subaddress, uint16_t numBytes,
                                      const uint8_t* data);

} // namespace core::i2c
