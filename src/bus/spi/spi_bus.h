#pragma once
// The SPI program's bus calls over the main window's link, and the one rule
// every SPI transfer follows (transact). The slave-select line chosen in the
// main window goes into every SPI bus command.

#include <cstdint>
#include <vector>

class Host;

namespace spi {

class SpiBus {
public:
    explicit SpiBus(Host& host) : m_host(host) {}

    Host& host() const { return m_host; }

    // The line (0 to 2) the SPI bus commands address.
    uint8_t SlaveSelect = 0;

    struct Reply {
        uint8_t status = 255;
        bool sent = false;  // the packet went out whole
        std::vector<uint8_t> data;
        bool ok() const { return status == 0; }
    };
    // Sends `packet`. When not every byte went out: {shortSendStatus},
    // nothing is read. Otherwise reads `replyBytes` (none for 0) into data;
    // a reply shorter than that is {failStatus} with what arrived.
    Reply transact(const std::vector<uint8_t>& packet, int replyBytes, uint8_t shortSendStatus = 255,
                   uint8_t failStatus = 255);
    // Sends a packet whose reply nobody reads; true when it went out whole.
    bool send(const std::vector<uint8_t>& packet);

    // ---- bus calls --------------------------------------------------------
    // The reply byte; 255 when the packet did not go out or nothing came back.
    uint8_t SPI_Write(uint16_t nBytes, const uint8_t* WriteData);
    // ReceiveBuffer takes 2 bytes; its first byte is 255 on failure. Shows
    // 74 or 255 in the status bar.
    uint8_t SPI_WriteByteOC(uint8_t OpCode, uint8_t WriteOpCode, uint8_t Subaddress, uint8_t DataByte,
                            uint8_t* ReceiveBuffer);
    // The number of packet bytes sent, modulo 256. Like SPI_WriteByteOC.
    uint8_t SPI_WriteArrayOC(uint8_t OpCode, uint8_t WriteOpCode, uint8_t Subaddress, uint16_t NumBytes,
                             const uint8_t* DataPointer, uint8_t* ReceiveBuffer);
    // ReceiveBuffer takes NumBytes + 2 bytes, the data from index 2.
    // 0 on success, 255 otherwise (the buffer is then left as it was).
    uint8_t SPI_ReadArray(uint8_t ReadOpCode, uint8_t Subaddress, uint16_t NumBytes, uint8_t* ReceiveBuffer);
    // ReceiveBuffer takes ReadBytes bytes. 9 on success, 0 otherwise.
    uint8_t SPI_ReadArrayDB(uint8_t ReadOpCode, uint8_t Highaddress, uint8_t LowAddress, uint16_t WriteBytes,
                            uint16_t ReadBytes, uint8_t* ReceiveBuffer);
    // ReceiveBuffer takes ReadBytes bytes. 0 on success, 170 otherwise.
    uint8_t SPI_ReadArrayTB(uint8_t ReadOpCode, uint32_t EEaddress, uint16_t WriteBytes, uint16_t ReadBytes,
                            uint8_t* ReceiveBuffer);

    // The SPI clock in kHz as the adapter's configuration last said.
    int SpiFrequency = 1000;

private:
    // The outcome of a write with pre-opcode, as both such calls report it.
    void opcodeWriteDone(const Reply& r, uint8_t* ReceiveBuffer);

    Host& m_host;
};

} // namespace spi
