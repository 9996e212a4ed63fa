#pragma once
// What both simulated adapters' firmware does alike, seen from USB: the
// packet frame (count byte checked), replies queued and read back in
// 64-byte packets, the serial-number string descriptor on the control
// pipe, the power outputs, the trigger input, the firmware revision, the
// transcript of every transfer and the injected transfer faults. Each
// adapter adds its own command set on top.
//
// Choices where the firmware's behaviour is not pinned down:
// - A packet whose count byte is not ceil(length / 64) is still executed as
//   received (and recorded in protocolErrors()).
// - An IN transfer never runs on into the next reply, as if every reply ended
//   with a short packet; whole packets of a reply left unread stay queued,
//   the unread rest of a packet is lost.

#include "sim/sim_device.h"
#include "sim/virtual_clock.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

// Bulk pipes an adapter of a product id serves; {0, 0} = none.
struct AdapterPipes {
    uint8_t out = 0;
    uint8_t in = 0;
};

// The only control request the adapters answer: string descriptor 0x40,
// language 0x0409, 10 bytes.
constexpr std::array<uint8_t, 8> kSerialDescriptorSetup{0x80, 0x06, 0x40, 0x03, 0x09, 0x04, 0x0A, 0x00};

class SimAdapter : public SimDevice {
public:
    static constexpr size_t kPacketSize = 64;

    enum class Direction { Out, In, Control };
    struct TranscriptEntry {
        Direction direction = Direction::Out;
        uint8_t pipe = 0;                // 0 for control
        std::vector<uint8_t> bytes;      // sent (Out), delivered (In/Control)
        Outcome outcome = Outcome::Ok;
        std::array<uint8_t, 8> setup{};  // control only
    };

    // One-shot faults of the USB transfers; each applies to the next transfer it fits.
    enum class TransferFault {
        FailSend,     // next bulk OUT: nothing sent, Io; the command is lost
        ShortSend,    // next bulk OUT: only n bytes arrive (Timeout, n); the command is lost
        EmptyReply,   // next bulk IN: Timeout with 0 bytes; the reply it would have taken is lost
        ShortReply,   // next bulk IN: only the first n bytes of the reply arrive
    };

    // SimDevice
    Transfer bulkOut(uint8_t pipe, std::span<const uint8_t> data) final;
    Transfer bulkIn(uint8_t pipe, std::span<uint8_t> data) final;
    Transfer controlIn(std::span<const uint8_t, 8> setup, std::span<uint8_t> data) final;

    uint16_t productId() const { return productId_; }
    AdapterPipes pipes() const { return pipes_; }
    std::string serial() const;
    VirtualClock& clock() { return clock_; }

    // Transcript of every transfer (on by default; long runs that must keep
    // their memory flat turn it off).
    void setTranscriptEnabled(bool on);
    std::vector<TranscriptEntry> transcript() const;
    // The OUT transfers only, in order.
    std::vector<std::vector<uint8_t>> sentPackets() const;
    void clearTranscript();

    // Framing mistakes of the host, in order; tests expect none.
    std::vector<std::string> protocolErrors() const;
    void clearProtocolErrors();

    void injectFault(TransferFault fault, size_t n = 0);
    void clearFaults();

    // Queued reply bytes not yet read.
    size_t pendingReplyBytes() const;
    void clearReplies();

    // USB time as the host sees it, off (0) by default: every bulk transfer
    // that reaches the adapter advances the virtual clock by perTransferUs
    // plus perPacketUs for each 64-byte packet it moves, so that a run
    // against the simulated adapter can predict its wall time.
    void setUsbTiming(uint64_t perTransferUs, uint64_t perPacketUs);

    // Adapter state both adapters share.
    uint8_t powerFlags() const;               // bit 0: 3.3 V on, bit 1: 5 V on
    void setInputPin(bool high);
    void setFirmwareRevision(uint8_t revision);

protected:
    SimAdapter(VirtualClock& clock, uint16_t productId, AdapterPipes pipes, std::string serial);

    // Runs one command whose frame has been checked (at least the count
    // byte and the code are there); called with mutex_ held.
    virtual void execute(uint8_t command, std::span<const uint8_t> packet) = 0;
    // Bytes 0 to 3 of the status reply; byte 4 is the power flags.
    virtual std::array<uint8_t, 4> statusHead() const = 0;

    // The commands both command sets share: power outputs, trigger input,
    // firmware revision, status. False when `command` is none of them.
    bool executeCommon(uint8_t command);

    void queueReply(std::vector<uint8_t> bytes);
    void protocolError(std::string text);
    // True when the packet has `bytes` bytes; records the shortfall otherwise.
    bool need(std::span<const uint8_t> packet, size_t bytes);

    static std::string hex2(unsigned value);
    static uint16_t be16(std::span<const uint8_t> p, size_t at);

    mutable std::mutex mutex_;
    VirtualClock& clock_;

private:
    struct Reply {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
    };

    void frame(std::span<const uint8_t> packet);
    void record(Direction d, uint8_t pipe, std::span<const uint8_t> bytes, Outcome o,
                const std::array<uint8_t, 8>& setup = {});
    void usbTime(size_t bytes);

    const uint16_t productId_;
    const AdapterPipes pipes_;
    std::string serial_;

    std::deque<Reply> replies_;
    std::vector<TranscriptEntry> transcript_;
    std::vector<std::string> protocolErrors_;

    std::optional<size_t> faultShortSend_;
    bool faultFailSend_ = false;
    bool faultEmptyReply_ = false;
    std::optional<size_t> faultShortReply_;

    bool transcriptEnabled_ = true;
    uint64_t usbPerTransferUs_ = 0;
    uint64_t usbPerPacketUs_ = 0;

    uint8_t power_ = 0;
    bool input_ = true;  // the input line idles high
    uint8_t firmware_ = 0x23;
};

} // namespace sim
