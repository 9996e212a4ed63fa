#pragma once
// The simulated I2C bus: targets (chip models) behind a small interface, and
// the bus that the adapter drives one condition or byte at a time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

// One chip on the bus. Calls arrive in bus order; a target only sees the
// transfers addressed to it.
class I2cTarget {
public:
    virtual ~I2cTarget() = default;

    // Whether the 7-bit address selects this chip (an EEPROM with block
    // select bits answers several addresses).
    virtual bool respondsTo(uint8_t address7) const = 0;
    // Whether the chip listens to the general call address (0x00, write).
    virtual bool acceptsGeneralCall() const { return false; }

    // START or repeated START with the 8-bit address byte (bit 0 = read).
    // Returns the chip's acknowledge of the address byte.
    virtual bool start(uint8_t address8) = 0;
    // A byte written by the master; returns the chip's acknowledge.
    virtual bool writeByte(uint8_t byte) = 0;
    // A byte read by the master; masterAcks is false for the last byte.
    virtual uint8_t readByte(bool masterAcks) = 0;
    // STOP condition after this chip took part in the transfer.
    virtual void stop() = 0;
    // A repeated START addressed other chips: this chip's transfer ended
    // without a STOP.
    virtual void restartedElsewhere() {}
};

// Wired-AND bus: several chips answering the same address all see the
// transfer; an acknowledge from any of them counts, read bytes are ANDed and a
// read nobody drives gives 0xFF.
class I2cBus {
public:
    void attach(std::shared_ptr<I2cTarget> target);
    void detach(const std::shared_ptr<I2cTarget>& target);
    void detachAll();
    std::vector<std::shared_ptr<I2cTarget>> targets() const;

    // START, or repeated START while a transfer is open. Returns the address ACK.
    bool start(uint8_t address8);
    bool writeByte(uint8_t byte);
    uint8_t readByte(bool masterAcks);
    // Ends the open transfer; harmless when none is open.
    void stop();
    bool transferOpen() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<I2cTarget>> targets_;
    std::vector<std::shared_ptr<I2cTarget>> selected_; // acked the last address
    std::vector<std::shared_ptr<I2cTarget>> involved_; // saw a START since the last STOP
    bool open_ = false;
};

} // namespace sim
