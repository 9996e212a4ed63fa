/*
 * Turns the I²C program's bus calls into packets built by core::i2c and sent over the host's bulk
 * write and read. Reads go through transact, which owns the rule for short sends and short
 * replies. I2CWriteByte reads its fixed-length reply itself. I2CWriteArray only sends and reads no
 * reply. The byte and array reads and the byte write pass their status to the host's ErrorMessage.
 */
#include "bus/i2c/i2c_bus.h"

#include "core/i2c_packets.h"
#include "core/status.h"
#include "widgets/host.h"

#include <algorithm>

namespace cmd = core::i2c;

namespace i2c {

// The clock function is stored and called anew on each I2CClock, so a changed adapter clock shows
// without rebuilding the bus.
I2cBus::I2cBus(Host& host, std::function<int()> clock) : m_host(host), m_clock(std::move(clock)) {}

I2cBus::Reply I2cBus::transact(const std::vector<uint8_t>& packet, int dataBytes, uint8_t shortSendStatus,
                               uint8_t failStatus)
{
    Reply r;
    if (packet.empty() || m_host.UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size())) {
        r.status = shortSendStatus;
        return r;
    }
    r.sent = true;
    // A negative dataBytes counts as 0, so only the status byte is asked for.
    const int n = std::max(dataBytes, 0);
    std::vector<uint8_t> reply(size_t(n) + 1, 0);
    // The clamp keeps a negative or oversized count from the host inside the buffer. With
    // dataBytes 4, the buffer holds 5 and at most 5 bytes are counted.
    const int got = std::clamp(m_host.UsbBulkRead(n + 1, reply.data()), 0, n + 1);
    r.status = core::replyStatus(reply.data(), got, n, failStatus);
    // With got of 1 only the status byte arrived, so data stays empty.
    if (got > 1)
        r.data.assign(reply.begin() + 1, reply.begin() + got);
    return r;
}

uint8_t I2cBus::I2CWriteByte(uint8_t Address, uint8_t Subaddress, uint8_t DataByte)
{
    const auto packet = cmd::writeBytePacket(Address, Subaddress, DataByte);
    uint8_t status = core::status::HardwareNotDetected;
    // On a short send nothing is read and the status stays HardwareNotDetected, which is still
    // passed to ErrorMessage below.
    if (m_host.UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        // Asks for two bytes; the adapter answers a write with its status byte alone.
        uint8_t reply[cmd::kWriteReplyLength] = {};
        const int got = m_host.UsbBulkRead(cmd::kWriteReplyLength, reply);
        status = core::replyStatus(reply, got, 0);
    }
    m_host.ErrorMessage(status);
    return status;
}

void I2cBus::I2CReadByte(uint8_t Address, uint8_t Subaddress, uint8_t* ReceiveBuffer)
{
    I2CReadArray(Address, Subaddress, 1, ReceiveBuffer);
}

void I2cBus::I2CReadArray(uint8_t Address, uint8_t Subaddress, int NumBytes, uint8_t* ReceiveBuffer)
{
    // Clamped to 0..0xFFFF so the count fits the packet's 16-bit length field.
    const int n = std::clamp(NumBytes, 0, 0xFFFF);
    const Reply r = transact(cmd::readArrayPacket(Address, Subaddress, uint16_t(n)), n);
    // Data only from a complete reply, whatever its status says (with
    // ignore-acknowledge a read answers 11 and its data): never stale bytes.
    if (int(r.data.size()) == n)
        std::copy(r.data.begin(), r.data.end(), ReceiveBuffer + 1);
    // Byte 0 always gets the status, even when no data was copied, so the buffer must hold n + 1
    // bytes.
    ReceiveBuffer[0] = r.status;
    m_host.ErrorMessage(r.status);
}

uint16_t I2cBus::I2CWriteArray(uint8_t address, uint8_t subaddress, uint16_t NumBytes, const uint8_t* DataPointer)
{
    const auto packet = cmd::writeArrayPacket(address, subaddress, NumBytes, DataPointer);
    // A packet that could not be built sends nothing and reports 0 bytes sent.
    if (packet.empty())
        return 0;
    return uint16_t(m_host.UsbBulkWrite(int(packet.size()), packet.data()));
}

} // namespace i2c
