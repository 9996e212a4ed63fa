#pragma once
// The SPI adapter's command packets. The frame is the one every adapter
// packet shares (core/adapter_packet.h); the four bus commands carry the
// slave-select line in their low bits. Pure functions, so that the bus
// calls, the windows that build their own packets and the simulated
// adapter can all be checked against them.

#include "core/adapter_packet.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace core::spi {

enum Command : uint8_t {
    cmdSpiWrite = 0x60,          // + slave select
    cmdSpiTransfer = 0x70,       // + slave select, full duplex
    cmdSpiWriteThenRead = 0x80,  // + slave select
    cmdSpiOpcodeWrite = 0x90,    // + slave select, pre-opcode as its own transaction
    cmdSpiSetClock = 0xA4,
    cmdSpiSetMode = 0xA5,
    cmdSpiReadConfig = 0xA6,
    cmdPower3V3Off = 0xB0,
    cmdPower3V3On = 0xB1,
    cmdPower5VOff = 0xB4,
    cmdPower5VOn = 0xB5,
    cmdGpioWrite = 0xC2,
    cmdReadInput = 0x83,
    cmdFirmwareRevision = 0xF0,
    cmdGetStatus = 0xF7,
};

// Slave-select lines SSN0 to SSN2.
constexpr int kSlaveSelectCount = 3;

// Reply lengths. The full-duplex transfer answers its n bytes and the
// write-then-read its r bytes, neither with a status; the power commands
// answer nothing.
constexpr int kWriteReplyLength = 1;         // status
constexpr int kOpcodeWriteReplyLength = 2;   // not interpreted
constexpr int kSetClockReplyLength = 1;      // not interpreted
constexpr int kSetModeReplyLength = 1;       // not interpreted
constexpr int kConfigReplyLength = 3;        // CR0, SCR, CPSDVSR
constexpr int kGpioReplyLength = 1;          // not interpreted
constexpr int kInputReplyLength = 1;         // 0 low, 1 high
constexpr int kFirmwareReplyLength = 2;      // byte 0: major.minor nibbles
constexpr int kStatusReplyLength = 5;        // byte 4: power flags

// The status reply's power flags.
constexpr int kStatusPowerByte = 4;
constexpr uint8_t kPower3V3Flag = 0x01;
constexpr uint8_t kPower5VFlag = 0x02;

// Values of the trigger output command.
constexpr uint8_t kTriggerHigh = 0x3F;
constexpr uint8_t kTriggerLow = 0x2F;

// A bus command's code on the given line (0 to 2).
inline uint8_t busCode(Command base, uint8_t slaveSelect)
{
    return uint8_t(base | (slaveSelect & 0x03));
}

// The builders return an empty packet when it would not fit 255 USB
// packets or a length field would overflow.

// 0x60: select, clock the bytes out, deselect.
std::vector<uint8_t> write(uint8_t slaveSelect, std::span<const uint8_t> data);
// 0x70: clock `length` bytes; the packet carries the first mosi.size() of
// them (at most `length`), the adapter supplies the rest.
std::vector<uint8_t> transfer(uint8_t slaveSelect, uint16_t length, std::span<const uint8_t> mosi);
// 0x80: within one selection send `mosi`, then read `readLength` bytes.
std::vector<uint8_t> writeThenRead(uint8_t slaveSelect, std::span<const uint8_t> mosi, uint16_t readLength);
// 0x90: the pre-opcode as a transaction of its own, then `bytes` as the
// write transaction; the length field counts `bytes`.
std::vector<uint8_t> opcodeWrite(uint8_t slaveSelect, uint8_t preOpcode, std::span<const uint8_t> bytes);
// 0x90 as the memory windows build it for one page: write enable, write
// opcode, the address in `addressBytes` (1 to 3) big-endian bytes, data.
std::vector<uint8_t> pageWrite(uint8_t slaveSelect, uint8_t writeEnable, uint8_t writeOpcode,
                               uint32_t address, int addressBytes, std::span<const uint8_t> data);
// 0x70 of two bytes, the status register read: opcode, then FF while the
// status comes in (reply byte 1).
std::vector<uint8_t> readStatusRegister(uint8_t slaveSelect, uint8_t rdsrOpcode);

std::vector<uint8_t> setClock(uint8_t scr, uint8_t cpsdvsr);
std::vector<uint8_t> setMode(uint8_t cr0);
// Commands without parameters: configuration, power, input, firmware, status.
std::vector<uint8_t> simple(Command command);
std::vector<uint8_t> gpioWrite(uint8_t value);

// The bus calls' packets, with the main window's parameter names.
// SPI_Write.
std::vector<uint8_t> writePacket(uint8_t slaveSelect, uint16_t nBytes, const uint8_t* writeData);
// SPI_WriteByteOC: 8 bytes.
std::vector<uint8_t> writeByteOCPacket(uint8_t slaveSelect, uint8_t opCode, uint8_t writeOpCode,
                                       uint8_t subaddress, uint8_t dataByte);
// SPI_WriteArrayOC: the length field is numBytes + 2.
std::vector<uint8_t> writeArrayOCPacket(uint8_t slaveSelect, uint8_t opCode, uint8_t writeOpCode,
                                        uint8_t subaddress, uint16_t numBytes, const uint8_t* data);
// SPI_ReadArray: 6 bytes announcing numBytes + 2; the reply has that many
// bytes, the data from index 2.
std::vector<uint8_t> readArrayPacket(uint8_t slaveSelect, uint8_t readOpCode, uint8_t subaddress,
                                     uint16_t numBytes);
int readArrayReplyLength(uint16_t numBytes);
// SPI_ReadArrayDB: 9 bytes, write length writeBytes + 1; the reply is the
// readBytes data bytes.
std::vector<uint8_t> readArrayDBPacket(uint8_t slaveSelect, uint8_t readOpCode, uint8_t highAddress,
                                       uint8_t lowAddress, uint16_t writeBytes, uint16_t readBytes);
// SPI_ReadArrayTB: 10 bytes, bits 23 to 0 of the address after the opcode.
std::vector<uint8_t> readArrayTBPacket(uint8_t slaveSelect, uint8_t readOpCode, uint32_t eeAddress,
                                       uint16_t writeBytes, uint16_t readBytes);

} // namespace core::spi
