#pragma once
// The I2C adapter's firmware as seen from USB: command packets in on the bulk
// OUT pipe, replies out on the bulk IN pipe in 64-byte packets, the serial
// number string descriptor on the control pipe, and an I2C bus of simulated
// chips behind it.
//
// Choices where the adapter's behaviour is not pinned down (recorded in
// protocolErrors() where the host broke the framing, so tests can insist on
// an empty list), beyond those of every simulated adapter (sim_adapter.h):
// - A command too short for its fixed parameters, or whose length field
//   reaches past the end of the transfer, is not executed and answers
//   nothing (the firmware would still be waiting for the rest). Bytes after
//   what a command uses are ignored.
// - A write address with bit 0 set, or a read address with bit 0 clear, is
//   sent with the bit corrected.
// - Replies the host does not interpret: 1-byte replies are 0x00; the GPIO
//   configure/write replies are 0x00 followed by the byte just set; the
//   second firmware byte is 0x00; the optional second write-reply byte is 0x00.
// - Bus time: every byte on the bus (address bytes included) takes 9 SCL
//   periods; one period is (high + low count) cycles of the peripheral clock,
//   72 MHz for product 0x200C and 60 MHz otherwise. START and STOP take no time.

#include "sim/i2c_bus.h"
#include "sim/sim_adapter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Command codes of the I2C adapter.
namespace i2ccmd {
constexpr uint8_t Write = 0x00;
constexpr uint8_t WriteNoStop = 0x01;
constexpr uint8_t Read = 0x20;
constexpr uint8_t ReadNoStop = 0x21;
constexpr uint8_t WriteRead = 0x40;
constexpr uint8_t IgnoreAck = 0x43;
constexpr uint8_t SlaveEnable = 0x55;
constexpr uint8_t MasterEnable = 0x56;
constexpr uint8_t SlaveIdle = 0x57;
constexpr uint8_t SlaveResume = 0x58;
constexpr uint8_t SlaveRead = 0x59;
constexpr uint8_t SlaveSize = 0x5A;
constexpr uint8_t SlaveFill = 0x5B;
constexpr uint8_t ReadInput = 0x83;
constexpr uint8_t TriggerLow = 0x86;
constexpr uint8_t TriggerHigh = 0x87;
constexpr uint8_t Power3V3Off = 0xB0;
constexpr uint8_t Power3V3On = 0xB1;
constexpr uint8_t Power5VOff = 0xB4;
constexpr uint8_t Power5VOn = 0xB5;
constexpr uint8_t GpioConfig = 0xC0;
constexpr uint8_t GpioRead = 0xC1;
constexpr uint8_t GpioWrite = 0xC2;
constexpr uint8_t SetBitRate = 0xD0;
constexpr uint8_t FirmwareRevision = 0xF0;
constexpr uint8_t GetStatus = 0xF7;
} // namespace i2ccmd

// Adapter status bytes of the bus commands.
namespace i2cstatus {
constexpr uint8_t Ok = 0;
constexpr uint8_t AddressNack = 1;
constexpr uint8_t DataNack = 2;
constexpr uint8_t SentWithNoAck = 11;
} // namespace i2cstatus

// Bulk pipes an I2C adapter of this product id serves; {0, 0} = none.
AdapterPipes adapterPipes(uint16_t productId);
// I2C peripheral clock of the adapter, in Hz.
uint32_t adapterClockHz(uint16_t productId);

class SimI2cAdapter : public SimAdapter {
public:
    static constexpr size_t kSlaveBufferSize = 256;
    static constexpr uint16_t kDefaultProductId = 0x1000;

    // One-shot faults; each applies to the next transfer or bus operation it fits.
    enum class Fault {
        FailSend,     // next bulk OUT: nothing sent, Io; the command is lost
        ShortSend,    // next bulk OUT: only n bytes arrive (Timeout, n); the command is lost
        EmptyReply,   // next bulk IN: Timeout with 0 bytes; the reply it would have taken is lost
        ShortReply,   // next bulk IN: only the first n bytes of the reply arrive
        NackAddress,  // next address byte on the bus is not acknowledged
        NackData,     // data byte n (0-based, after the address) of the next write is not acknowledged
    };

    SimI2cAdapter(VirtualClock& clock, uint16_t productId = kDefaultProductId, std::string serial = "0001");

    I2cBus& bus() { return bus_; }
    void attach(std::shared_ptr<I2cTarget> target) { bus_.attach(std::move(target)); }

    void injectFault(Fault fault, size_t n = 0);
    void clearFaults();

    // Options.
    void setWriteReplyLength(size_t length); // 1 (default) or 2

    // Adapter state, for tests and the bench.
    uint16_t sclHighCount() const;
    uint16_t sclLowCount() const;
    uint32_t busFrequencyHz() const;          // from the counts; 0 when both are 0
    bool ignoreAck() const;
    uint8_t gpioDirection() const;
    uint8_t gpioOutput() const;
    void setGpioPins(uint8_t pins);
    uint8_t gpioPins() const;
    bool triggerHigh() const;

    bool slaveEnabled() const;
    bool slaveIdle() const;
    uint8_t slaveAddress() const;             // 8-bit, as the host set it
    uint16_t slaveSize() const;
    uint8_t slaveFill() const;
    std::vector<uint8_t> slaveBuffer() const;
    void setSlaveBuffer(std::span<const uint8_t> bytes);
    // An external master writes to the adapter in slave mode. Returns the
    // adapter's acknowledge (false unless slave mode is on, not idle, and the
    // address matches). Bytes go into the buffer from its start, wrapping at
    // the slave size.
    bool externalMasterWrite(uint8_t address7, std::span<const uint8_t> bytes);

private:
    void execute(uint8_t command, std::span<const uint8_t> packet) override;
    std::array<uint8_t, 4> statusHead() const override;
    void busByte();
    bool busStart(uint8_t address8);
    uint8_t busWrite(uint8_t address8, std::span<const uint8_t> bytes, bool sendStop, uint8_t command);
    uint8_t busRead(uint8_t address8, std::span<uint8_t> out, bool sendStop, uint8_t command);

    const uint32_t clockHz_;
    I2cBus bus_;

    bool faultNackAddress_ = false;
    std::optional<size_t> faultNackData_;

    size_t writeReplyLength_ = 1;
    uint64_t busTimeRemainder_ = 0; // in µs * clockHz units

    uint16_t sclHigh_ = 300;
    uint16_t sclLow_ = 300;
    bool ignoreAck_ = false;
    uint8_t gpioDir_ = 0;
    uint8_t gpioOut_ = 0;
    uint8_t gpioPins_ = 0xFF;
    bool trigger_ = false;

    bool slaveEnabled_ = false;
    bool slaveIdle_ = false;
    uint8_t slaveAddress_ = 0;
    uint16_t slaveSize_ = 0;
    uint8_t slaveFill_ = 0;
    std::vector<uint8_t> slaveBuffer_;
};

} // namespace sim
