#pragma once
// The simulated I2C bus: targets (chip models) behind a small interface, and
// the bus that the adapter drives one condition or byte at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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

    // Bus-level services the bus runs itself (see I2cBus). Chips that
    // support one override its pair.
    // Software reset address 0x06 with the data A5 5A.
    virtual bool acceptsSoftwareReset() const { return false; }
    virtual void softwareReset() {}
    // Device ID (manufacturer, part, revision in 24 bits), when the chip has one.
    virtual std::optional<std::array<uint8_t, 3>> deviceId() const { return std::nullopt; }
    // SMBus alert: the byte the chip answers on the Alert Response Address
    // (its 8-bit address) while its alert is pending; answering clears it.
    virtual std::optional<uint8_t> alertAddress() const { return std::nullopt; }
    virtual void alertAnswered() {}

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
//
// The bus also answers the reserved addresses for the chips behind it, as
// the I²C-bus and SMBus standards define them:
// - software reset: write to 0x06 of A5 5A resets every chip that supports
//   it at the STOP; other data is not acknowledged;
// - Device ID: write to 0xF8 of a chip's address, repeated START, read of
//   three bytes from 0xF9 gives that chip's ID; a chip without one (or no
//   chip) does not acknowledge its address byte;
// - Alert Response Address 0x19: a read of one byte; of the chips whose
//   alert is pending the lowest address wins, answers it and clears its
//   alert; with none pending the address is not acknowledged.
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

    static constexpr uint8_t kSoftwareReset = 0x06;
    static constexpr uint8_t kDeviceIdWrite = 0xF8;
    static constexpr uint8_t kDeviceIdRead = 0xF9;
    static constexpr uint8_t kAlertResponse = 0x19;

private:
    enum class Service { None, SoftwareReset, DeviceIdWrite, DeviceIdRead, AlertResponse };
    bool startService(uint8_t address8);

    Service service_ = Service::None;
    int serviceIndex_ = 0;                  // bytes of the service so far
    bool resetArmed_ = false;               // A5 5A received
    std::shared_ptr<I2cTarget> idTarget_;   // the chip named after 0xF8

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<I2cTarget>> targets_;
    std::vector<std::shared_ptr<I2cTarget>> selected_; // acked the last address
    std::vector<std::shared_ptr<I2cTarget>> involved_; // saw a START since the last STOP
    bool open_ = false;
};

} // namespace sim
