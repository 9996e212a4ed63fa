#pragma once
// The I2C adapter's firmware as seen from USB: command packets in on the bulk
// OUT pipe, replies out on the bulk IN pipe in 64-byte packets, the serial
// number string descriptor on the control pipe, and an I2C bus of simulated
// chips behind it.
//
// Choices where the adapter's behaviour is not pinned down (recorded in
// protocolErrors() where the host broke the framing, so tests can insist on
// an empty list):
// - A packet whose count byte is not ceil(length / 64) is still executed as
//   received.
// - A command too short for its fixed parameters, or whose length field
//   reaches past the end of the transfer, is not executed and answers
//   nothing (the firmware would still be waiting for the rest). Bytes after
//   what a command uses are ignored.
// - A write address with bit 0 set, or a read address with bit 0 clear, is
//   sent with the bit corrected.
// - Replies the host does not interpret: 1-byte replies are 0x00; the GPIO
//   configure/write replies are 0x00 followed by the byte just set; the
//   second firmware byte is 0x00; the optional second write-reply byte is 0x00.
// - An IN transfer never runs on into the next reply, as if every reply ended
//   with a short packet; whole packets of a reply left unread stay queued,
//   the unread rest of a packet is lost.
// - Bus time: every byte on the bus (address bytes included) takes 9 SCL
//   periods; one period is (high + low count) cycles of the peripheral clock,
//   72 MHz for product 0x200C and 60 MHz otherwise. START and STOP take no time.

#include "sim/i2c_bus.h"
#include "sim/sim_device.h"
#include "sim/virtual_clock.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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

// Bulk pipes an adapter of this product id serves; {0, 0} = none.
struct AdapterPipes {
    uint8_t out = 0;
    uint8_t in = 0;
};
AdapterPipes adapterPipes(uint16_t productId);
// I2C peripheral clock of the adapter, in Hz.
uint32_t adapterClockHz(uint16_t productId);

// The only control request the adapter answers: string descriptor 0x40,
// language 0x0409, 10 bytes.
constexpr std::array<uint8_t, 8> kSerialDescriptorSetup{0x80, 0x06, 0x40, 0x03, 0x09, 0x04, 0x0A, 0x00};

class SimI2cAdapter : public SimDevice {
public:
    static constexpr size_t kPacketSize = 64;
    static constexpr size_t kSlaveBufferSize = 256;
    static constexpr uint16_t kDefaultProductId = 0x1000;

    enum class Direction { Out, In, Control };
    struct TranscriptEntry {
        Direction direction = Direction::Out;
        uint8_t pipe = 0;                // 0 for control
        std::vector<uint8_t> bytes;      // sent (Out), delivered (In/Control)
        Outcome outcome = Outcome::Ok;
        std::array<uint8_t, 8> setup{};  // control only
    };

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

    // SimDevice
    Transfer bulkOut(uint8_t pipe, std::span<const uint8_t> data) override;
    Transfer bulkIn(uint8_t pipe, std::span<uint8_t> data) override;
    Transfer controlIn(std::span<const uint8_t, 8> setup, std::span<uint8_t> data) override;

    uint16_t productId() const { return productId_; }
    std::string serial() const;
    I2cBus& bus() { return bus_; }
    void attach(std::shared_ptr<I2cTarget> target) { bus_.attach(std::move(target)); }
    VirtualClock& clock() { return clock_; }

    // Transcript of every transfer.
    std::vector<TranscriptEntry> transcript() const;
    // The OUT transfers only, in order.
    std::vector<std::vector<uint8_t>> sentPackets() const;
    void clearTranscript();

    // Framing mistakes of the host, in order; tests expect none.
    std::vector<std::string> protocolErrors() const;
    void clearProtocolErrors();

    void injectFault(Fault fault, size_t n = 0);
    void clearFaults();

    // Queued reply bytes not yet read.
    size_t pendingReplyBytes() const;
    void clearReplies();

    // Options.
    void setWriteReplyLength(size_t length); // 1 (default) or 2

    // Adapter state, for tests and the bench.
    uint8_t powerFlags() const;               // bit 0: 3.3 V on, bit 1: 5 V on
    uint16_t sclHighCount() const;
    uint16_t sclLowCount() const;
    uint32_t busFrequencyHz() const;          // from the counts; 0 when both are 0
    bool ignoreAck() const;
    uint8_t gpioDirection() const;
    uint8_t gpioOutput() const;
    void setGpioPins(uint8_t pins);
    uint8_t gpioPins() const;
    bool triggerHigh() const;
    void setInputPin(bool high);
    void setFirmwareRevision(uint8_t revision);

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
    struct Reply {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
    };

    void execute(std::span<const uint8_t> packet);
    void queueReply(std::vector<uint8_t> bytes);
    void protocolError(std::string text);
    void busByte();
    bool busStart(uint8_t address8);
    uint8_t busWrite(uint8_t address8, std::span<const uint8_t> bytes, bool sendStop, uint8_t command);
    uint8_t busRead(uint8_t address8, std::span<uint8_t> out, bool sendStop, uint8_t command);
    bool servesOut(uint8_t pipe) const;
    bool servesIn(uint8_t pipe) const;
    void record(Direction d, uint8_t pipe, std::span<const uint8_t> bytes, Outcome o,
                const std::array<uint8_t, 8>& setup = {});

    mutable std::mutex mutex_;
    VirtualClock& clock_;
    const uint16_t productId_;
    const AdapterPipes pipes_;
    const uint32_t clockHz_;
    std::string serial_;
    I2cBus bus_;

    std::deque<Reply> replies_;
    std::vector<TranscriptEntry> transcript_;
    std::vector<std::string> protocolErrors_;

    std::optional<size_t> faultShortSend_;
    bool faultFailSend_ = false;
    bool faultEmptyReply_ = false;
    std::optional<size_t> faultShortReply_;
    bool faultNackAddress_ = false;
    std::optional<size_t> faultNackData_;

    size_t writeReplyLength_ = 1;
    uint64_t busTimeRemainder_ = 0; // in µs * clockHz units

    uint8_t power_ = 0;
    uint16_t sclHigh_ = 300;
    uint16_t sclLow_ = 300;
    bool ignoreAck_ = false;
    uint8_t gpioDir_ = 0;
    uint8_t gpioOut_ = 0;
    uint8_t gpioPins_ = 0xFF;
    bool trigger_ = false;
    bool input_ = true;  // the input line idles high
    uint8_t firmware_ = 0x23;

    bool slaveEnabled_ = false;
    bool slaveIdle_ = false;
    uint8_t slaveAddress_ = 0;
    uint16_t slaveSize_ = 0;
    uint8_t slaveFill_ = 0;
    std::vector<uint8_t> slaveBuffer_;
};

} // namespace sim
