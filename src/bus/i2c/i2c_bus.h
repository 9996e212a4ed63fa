#pragma once
// The I²C program's bus calls over the host's transfers, and the one rule
// every transfer is judged by: send the packet; a short send records the
// status the caller names and reads nothing; otherwise read the reply and
// count a missing status byte or missing data as a failure.

#include <cstdint>
#include <functional>
#include <vector>

class Host;

namespace i2c {

// The I²C clock state the status bar and the frequency dialog share.
struct I2cClockState {
    int I2CFrequency = 100000;  // Hz
    uint16_t SCLH = 300;
    uint16_t SCLL = 300;
};

class I2cBus {
public:
    // clock: the adapter's I²C peripheral clock in Hz, asked each time.
    I2cBus(Host& host, std::function<int()> clock);

    struct Reply {
        uint8_t status = 255;
        std::vector<uint8_t> data;   // the data bytes that arrived after the status byte
        bool sent = false;           // every byte of the packet went out (a reply was read)
        bool ok() const { return status == 0; }
    };
    // Sends `packet`. When not every byte went out: {shortSendStatus}, nothing
    // is read. Otherwise reads 1 + dataBytes and judges the reply with
    // core::replyStatus (missing status byte, or status 0 without all its
    // data -> failStatus).
    Reply transact(const std::vector<uint8_t>& packet, int dataBytes, uint8_t shortSendStatus = 255,
                   uint8_t failStatus = 255);

    // Buffers: I2CReadByte fills 2 bytes (status, data); I2CReadArray fills
    // NumBytes + 1 bytes (status, data...). Each reports its status through
    // the host's ErrorMessage, as the main window's calls always did.
    uint8_t I2CWriteByte(uint8_t Address, uint8_t Subaddress, uint8_t DataByte);
    void I2CReadByte(uint8_t Address, uint8_t Subaddress, uint8_t* ReceiveBuffer);
    // NumBytes counts the subaddress plus the data bytes at DataPointer.
    // Returns the bytes that went out (NumBytes + 5 when all of them did).
    uint16_t I2CWriteArray(uint8_t address, uint8_t subaddress, uint16_t NumBytes,
                           const uint8_t* DataPointer);
    void I2CReadArray(uint8_t Address, uint8_t Subaddress, int NumBytes, uint8_t* ReceiveBuffer);

    // The adapter's I²C peripheral clock (Hz) and the SCL state.
    int I2CClock() const { return m_clock(); }
    I2cClockState& clockState() { return m_clockState; }

    Host& host() const { return m_host; }

private:
    Host& m_host;
    std::function<int()> m_clock;
    I2cClockState m_clockState;
};

} // namespace i2c
