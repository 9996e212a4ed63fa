/*
 * Simulates the USB side of a bus adapter. bulkOut takes one command packet, charges USB time to
 * the virtual clock and hands it to frame, which checks the packet count in byte 0 and passes the
 * command code in byte 1 to execute. Commands queue their answers in replies_, which bulkIn
 * returns packet by packet. executeCommon covers the codes both command sets share, injectFault
 * arms one-shot transfer faults, and transfers are recorded in the transcript while it is enabled.
 */
#include "sim/sim_adapter.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {
// Codes both command sets give the same meaning.
constexpr uint8_t kReadInput = 0x83;
constexpr uint8_t kPower3V3Off = 0xB0;
constexpr uint8_t kPower3V3On = 0xB1;
constexpr uint8_t kPower5VOff = 0xB4;
constexpr uint8_t kPower5VOn = 0xB5;
constexpr uint8_t kFirmwareRevision = 0xF0;
constexpr uint8_t kGetStatus = 0xF7;
} // namespace

// The serial is cut or padded with '0' to four characters: "12" becomes "1200", "ABCDE" becomes
// "ABCD".
SimAdapter::SimAdapter(VirtualClock& clock, uint16_t productId, AdapterPipes pipes, std::string serial)
    : clock_(clock), productId_(productId), pipes_(pipes), serial_(std::move(serial))
{
    // The descriptor holds exactly four characters.
    serial_.resize(4, '0');
}

std::string SimAdapter::hex2(unsigned v)
{
    char buf[8];
    // Only the low byte is printed: 0x1F3 gives "0xF3".
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
    return buf;
}

uint16_t SimAdapter::be16(std::span<const uint8_t> p, size_t at)
{
    // Big-endian: bytes 0x12 0x34 starting at at give 0x1234; at + 1 must be inside p.
    return uint16_t((p[at] << 8) | p[at + 1]);
}

std::string SimAdapter::serial() const
{
    std::lock_guard lock(mutex_);
    return serial_;
}

void SimAdapter::record(Direction d, uint8_t pipe, std::span<const uint8_t> bytes, Outcome o,
                        const std::array<uint8_t, 8>& setup)
{
    // With the transcript off nothing is kept, so sentPackets returns nothing for that time
    // either.
    if (!transcriptEnabled_)
        return;
    transcript_.push_back({d, pipe, std::vector<uint8_t>(bytes.begin(), bytes.end()), o, setup});
}

void SimAdapter::usbTime(size_t bytes)
{
    // Even an empty transfer counts one packet; the time is the per-transfer cost plus the
    // per-packet cost for each started packet.
    const size_t packets = std::max<size_t>(1, (bytes + kPacketSize - 1) / kPacketSize);
    clock_.advanceUs(usbPerTransferUs_ + packets * usbPerPacketUs_);
}

void SimAdapter::setUsbTiming(uint64_t perTransferUs, uint64_t perPacketUs)
{
    std::lock_guard lock(mutex_);
    usbPerTransferUs_ = perTransferUs;
    usbPerPacketUs_ = perPacketUs;
}

Transfer SimAdapter::bulkOut(uint8_t pipe, std::span<const uint8_t> data)
{
    std::lock_guard lock(mutex_);
    // A pipe number of 0 means no such endpoint, so every transfer to it stalls.
    if (pipes_.out == 0 || pipe != pipes_.out) {
        record(Direction::Out, pipe, data, Outcome::Stall);
        return {Outcome::Stall, 0};
    }
    // Each armed fault acts on one transfer and is then cleared.
    if (faultFailSend_) {
        faultFailSend_ = false;
        record(Direction::Out, pipe, {}, Outcome::Io);
        return {Outcome::Io, 0};
    }
    if (faultShortSend_) {
        // A short send records and times only the first n bytes and reports Timeout; the packet is
        // not framed, so its command never runs.
        const size_t n = std::min(*faultShortSend_, data.size());
        faultShortSend_.reset();
        record(Direction::Out, pipe, data.first(n), Outcome::Timeout);
        usbTime(n);
        return {Outcome::Timeout, n};
    }
    record(Direction::Out, pipe, data, Outcome::Ok);
    usbTime(data.size());
    frame(data);
    return {Outcome::Ok, data.size()};
}

Transfer SimAdapter::bulkIn(uint8_t pipe, std::span<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    if (pipes_.in == 0 || pipe != pipes_.in) {
        record(Direction::In, pipe, {}, Outcome::Stall);
        return {Outcome::Stall, 0};
    }
    // An empty reply drops the whole front reply, even one partly read.
    if (faultEmptyReply_) {
        faultEmptyReply_ = false;
        if (!replies_.empty())
            replies_.pop_front();
        record(Direction::In, pipe, {}, Outcome::Timeout);
        return {Outcome::Timeout, 0};
    }
    if (replies_.empty()) {
        record(Direction::In, pipe, {}, Outcome::Timeout);
        return {Outcome::Timeout, 0};
    }
    Reply& reply = replies_.front();
    // A short reply cuts the front reply for good to n unread bytes.
    if (faultShortReply_) {
        const size_t n = std::min(*faultShortReply_, reply.bytes.size() - reply.offset);
        faultShortReply_.reset();
        reply.bytes.resize(reply.offset + n);
    }
    size_t copied = 0;
    // Bytes leave in packets of kPacketSize; a shorter packet ends the transfer, and a reply
    // longer than the buffer stays queued at its offset for the next bulkIn.
    while (copied < data.size() && reply.offset < reply.bytes.size()) {
        const size_t packet = std::min(kPacketSize, reply.bytes.size() - reply.offset);
        const size_t take = std::min(packet, data.size() - copied);
        std::copy_n(reply.bytes.begin() + ptrdiff_t(reply.offset), take, data.begin() + ptrdiff_t(copied));
        copied += take;
        reply.offset += packet;
        if (packet < kPacketSize)
            break;
    }
    if (reply.offset >= reply.bytes.size())
        replies_.pop_front();
    record(Direction::In, pipe, data.first(copied), Outcome::Ok);
    usbTime(copied);
    return {Outcome::Ok, copied};
}

Transfer SimAdapter::controlIn(std::span<const uint8_t, 8> setup, std::span<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    std::array<uint8_t, 8> s{};
    std::copy(setup.begin(), setup.end(), s.begin());
    // Only the serial string-descriptor request is answered; any other control request stalls.
    if (s != kSerialDescriptorSetup) {
        record(Direction::Control, 0, {}, Outcome::Stall, s);
        return {Outcome::Stall, 0};
    }
    // A USB string descriptor: length 10, type 3, then the four serial characters as UTF-16LE with
    // their high bytes left 0; it is cut to the caller's buffer.
    std::array<uint8_t, 10> descriptor{0x0A, 0x03};
    for (size_t i = 0; i < 4; ++i)
        descriptor[2 + 2 * i] = uint8_t(serial_[i]);
    const size_t n = std::min(data.size(), descriptor.size());
    std::copy_n(descriptor.begin(), n, data.begin());
    record(Direction::Control, 0, data.first(n), Outcome::Ok, s);
    return {Outcome::Ok, n};
}

void SimAdapter::frame(std::span<const uint8_t> p)
{
    if (p.empty()) {
        protocolError("empty packet");
        return;
    }
    const size_t expectedCount = (p.size() + kPacketSize - 1) / kPacketSize;
    // A wrong count is only logged; the command still runs.
    if (p[0] != expectedCount)
        protocolError("packet count " + std::to_string(p[0]) + ", expected " + std::to_string(expectedCount) +
                      " for " + std::to_string(p.size()) + " bytes");
    if (p.size() < 2) {
        protocolError("packet without command code");
        return;
    }
    execute(p[1], p);
}

bool SimAdapter::executeCommon(uint8_t command)
{
    switch (command) {
    case kReadInput:
        queueReply({uint8_t(input_ ? 1 : 0)});
        return true;
    case kPower3V3Off:
        // power_ keeps 3.3 V in bit 0 and 5 V in bit 1; the status reply gives the four head bytes
        // and then these flags.
        power_ &= ~0x01;
        return true;
    case kPower3V3On:
        power_ |= 0x01;
        return true;
    case kPower5VOff:
        power_ &= ~0x02;
        return true;
    case kPower5VOn:
        power_ |= 0x02;
        return true;
    case kFirmwareRevision:
        queueReply({firmware_, 0x00});
        return true;
    case kGetStatus: {
        const auto head = statusHead();
        queueReply({head[0], head[1], head[2], head[3], power_});
        return true;
    }
    default:
        // false leaves the code to the caller's own command set.
        return false;
    }
}

void SimAdapter::queueReply(std::vector<uint8_t> bytes)
{
    // Empty answers are not queued, so after a command without one the next bulkIn times out.
    if (!bytes.empty())
        replies_.push_back({std::move(bytes), 0});
}

void SimAdapter::protocolError(std::string text)
{
    protocolErrors_.push_back(std::move(text));
}

bool SimAdapter::need(std::span<const uint8_t> p, size_t bytes)
{
    if (p.size() >= bytes)
        return true;
    // Reads p[1], which frame guarantees by returning earlier for packets under two bytes.
    protocolError("command " + hex2(p[1]) + ": " + std::to_string(p.size()) + " bytes, needs " +
                  std::to_string(bytes));
    return false;
}

std::vector<SimAdapter::TranscriptEntry> SimAdapter::transcript() const
{
    std::lock_guard lock(mutex_);
    return transcript_;
}

std::vector<std::vector<uint8_t>> SimAdapter::sentPackets() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    // Built from the transcript, so stalled and faulted sends appear as they were recorded.
    for (const auto& e : transcript_)
        if (e.direction == Direction::Out)
            out.push_back(e.bytes);
    return out;
}

void SimAdapter::setTranscriptEnabled(bool on)
{
    std::lock_guard lock(mutex_);
    transcriptEnabled_ = on;
}

void SimAdapter::clearTranscript()
{
    std::lock_guard lock(mutex_);
    transcript_.clear();
}

std::vector<std::string> SimAdapter::protocolErrors() const
{
    std::lock_guard lock(mutex_);
    return protocolErrors_;
}

void SimAdapter::clearProtocolErrors()
{
    std::lock_guard lock(mutex_);
    protocolErrors_.clear();
}

void SimAdapter::injectFault(TransferFault fault, size_t n)
{
    std::lock_guard lock(mutex_);
    switch (fault) {
    case TransferFault::FailSend: faultFailSend_ = true; break;
    // n is kept only by ShortSend and ShortReply; the other two faults ignore it.
    case TransferFault::ShortSend: faultShortSend_ = n; break;
    case TransferFault::EmptyReply: faultEmptyReply_ = true; break;
    case TransferFault::ShortReply: faultShortReply_ = n; break;
    }
}

void SimAdapter::clearFaults()
{
    std::lock_guard lock(mutex_);
    faultFailSend_ = false;
    faultShortSend_.reset();
    faultEmptyReply_ = false;
    faultShortReply_.reset();
}

size_t SimAdapter::pendingReplyBytes() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Only the unread bytes of each queued reply count.
    for (const auto& r : replies_)
        n += r.bytes.size() - r.offset;
    return n;
}

void SimAdapter::clearReplies()
{
    std::lock_guard lock(mutex_);
    replies_.clear();
}

uint8_t SimAdapter::powerFlags() const { std::lock_guard lock(mutex_); return power_; }
void SimAdapter::setInputPin(bool high) { std::lock_guard lock(mutex_); input_ = high; }
void SimAdapter::setFirmwareRevision(uint8_t revision) { std::lock_guard lock(mutex_); firmware_ = revision; }

} // namespace sim
