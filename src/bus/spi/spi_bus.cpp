/*
 * Carries the SPI program's bus calls as packets built by core::spi, each addressed to the current
 * SlaveSelect, over the host's bulk write and read. transact sends a packet and reads a reply of
 * fixed length. Each call then maps the Reply to its own return convention: a reply byte, 0/255, a
 * packet size, or a status code. The two pre-opcode writes share opcodeWriteDone, which fills the
 * caller's buffer and sets the status bar.
 */
#include "bus/spi/spi_bus.h"

#include "core/spi_packets.h"
#include "core/status.h"
#include "widgets/host.h"

#include <algorithm>

namespace spi {

namespace cmd = core::spi;

SpiBus::Reply SpiBus::transact(const std::vector<uint8_t>& packet, int replyBytes, uint8_t shortSendStatus,
                               uint8_t failStatus)
{
    Reply r;
    // send refuses an empty packet, so a packet that could not be built counts as a short send.
    if (!send(packet)) {
        r.status = shortSendStatus;
        return r;
    }
    r.sent = true;
    // With nothing to read, a packet that went out whole is already a success.
    if (replyBytes <= 0) {
        r.status = 0;
        return r;
    }
    r.data.assign(size_t(replyBytes), 0);
    // A short or failed read keeps what came in. Asking for 6 bytes and getting 4 leaves 4 bytes
    // in data with status failStatus.
    const int got = std::clamp(m_host.UsbBulkRead(replyBytes, r.data.data()), 0, replyBytes);
    r.data.resize(size_t(got));
    r.status = got == replyBytes ? 0 : failStatus;
    return r;
}

bool SpiBus::send(const std::vector<uint8_t>& packet)
{
    if (packet.empty())
        return false;
    const int n = int(packet.size());
    return m_host.UsbBulkWrite(n, packet.data()) == n;
}

uint8_t SpiBus::SPI_Write(uint16_t nBytes, const uint8_t* WriteData)
{
    const Reply r = transact(cmd::writePacket(SlaveSelect, nBytes, WriteData), cmd::kWriteReplyLength);
    // Only a complete reply's first byte is returned.
    return r.ok() ? r.data[0] : 255;
}

uint8_t SpiBus::SPI_WriteByteOC(uint8_t OpCode, uint8_t WriteOpCode, uint8_t Subaddress, uint8_t DataByte,
                                uint8_t* ReceiveBuffer)
{
    const Reply r = transact(cmd::writeByteOCPacket(SlaveSelect, OpCode, WriteOpCode, Subaddress, DataByte),
                             cmd::kOpcodeWriteReplyLength);
    opcodeWriteDone(r, ReceiveBuffer);
    return r.ok() ? 0 : 255;
}

uint8_t SpiBus::SPI_WriteArrayOC(uint8_t OpCode, uint8_t WriteOpCode, uint8_t Subaddress, uint16_t NumBytes,
                                 const uint8_t* DataPointer, uint8_t* ReceiveBuffer)
{
    const auto p = cmd::writeArrayOCPacket(SlaveSelect, OpCode, WriteOpCode, Subaddress, NumBytes, DataPointer);
    const Reply r = transact(p, cmd::kOpcodeWriteReplyLength);
    opcodeWriteDone(r, ReceiveBuffer);
    // Reports the packet size whenever it went out, even when the reply failed. A 300-byte packet
    // gives 300 & 0xFF = 44; a packet that did not go out gives 0.
    return r.sent ? uint8_t(p.size() & 0xFF) : 0;
}

void SpiBus::opcodeWriteDone(const Reply& r, uint8_t* ReceiveBuffer)
{
    // On success the whole reply is copied, so ReceiveBuffer must hold kOpcodeWriteReplyLength
    // bytes; on failure only its first byte is set.
    if (r.ok())
        std::copy(r.data.begin(), r.data.end(), ReceiveBuffer);
    else
        ReceiveBuffer[0] = 255;
    // The status bar is set either way, so each such write replaces the previous message.
    m_host.ErrorMessage(r.ok() ? core::status::SpiComplete : core::status::HardwareNotDetected);
}

uint8_t SpiBus::SPI_ReadArray(uint8_t ReadOpCode, uint8_t Subaddress, uint16_t NumBytes, uint8_t* ReceiveBuffer)
{
    // The expected length comes from readArrayReplyLength. On failure nothing is copied and the
    // buffer keeps its old contents.
    const Reply r = transact(cmd::readArrayPacket(SlaveSelect, ReadOpCode, Subaddress, NumBytes),
                             cmd::readArrayReplyLength(NumBytes));
    if (!r.ok())
        return 255;
    std::copy(r.data.begin(), r.data.end(), ReceiveBuffer);
    return 0;
}

uint8_t SpiBus::SPI_ReadArrayDB(uint8_t ReadOpCode, uint8_t Highaddress, uint8_t LowAddress, uint16_t WriteBytes,
                                uint16_t ReadBytes, uint8_t* ReceiveBuffer)
{
    const auto p = cmd::readArrayDBPacket(SlaveSelect, ReadOpCode, Highaddress, LowAddress, WriteBytes, ReadBytes);
    // Exactly ReadBytes are expected back. On success the return is the packet's length, not a
    // status code.
    const Reply r = transact(p, ReadBytes);
    if (!r.ok())
        return 0;
    std::copy(r.data.begin(), r.data.end(), ReceiveBuffer);
    return uint8_t(p.size());
}

uint8_t SpiBus::SPI_ReadArrayTB(uint8_t ReadOpCode, uint32_t EEaddress, uint16_t WriteBytes, uint16_t ReadBytes,
                                uint8_t* ReceiveBuffer)
{
    const Reply r = transact(cmd::readArrayTBPacket(SlaveSelect, ReadOpCode, EEaddress, WriteBytes, ReadBytes),
                             ReadBytes, core::status::NoHardwareConnected, core::status::NoHardwareConnected);
    if (!r.ok())
        return core::status::NoHardwareConnected;
    std::copy(r.data.begin(), r.data.end(), ReceiveBuffer);
    return 0;
}

} // namespace spi
