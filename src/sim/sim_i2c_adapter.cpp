#include "sim/sim_i2c_adapter.h"

#include <algorithm>
#include <cstdio>

namespace sim {

AdapterPipes adapterPipes(uint16_t productId)
{
    if ((productId >= 0x1000 && productId <= 0x2001) || (productId >= 0xF297 && productId <= 0xF299))
        return {0x02, 0x82};
    if ((productId >= 0x2003 && productId <= 0x2009) || productId == 0x200C)
        return {0x03, 0x83};
    return {};
}

uint32_t adapterClockHz(uint16_t productId)
{
    return productId == 0x200C ? 72'000'000u : 60'000'000u;
}

namespace {

std::string hex2(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
    return buf;
}

uint16_t be16(std::span<const uint8_t> p, size_t at)
{
    return uint16_t((p[at] << 8) | p[at + 1]);
}

} // namespace

SimI2cAdapter::SimI2cAdapter(VirtualClock& clock, uint16_t productId, std::string serial)
    : clock_(clock), productId_(productId), pipes_(adapterPipes(productId)),
      clockHz_(adapterClockHz(productId)), serial_(std::move(serial)),
      slaveBuffer_(kSlaveBufferSize, 0)
{
    // The descriptor holds exactly four characters.
    serial_.resize(4, '0');
}

std::string SimI2cAdapter::serial() const
{
    std::lock_guard lock(mutex_);
    return serial_;
}

bool SimI2cAdapter::servesOut(uint8_t pipe) const { return pipes_.out != 0 && pipe == pipes_.out; }
bool SimI2cAdapter::servesIn(uint8_t pipe) const { return pipes_.in != 0 && pipe == pipes_.in; }

void SimI2cAdapter::record(Direction d, uint8_t pipe, std::span<const uint8_t> bytes, Outcome o,
                           const std::array<uint8_t, 8>& setup)
{
    transcript_.push_back({d, pipe, std::vector<uint8_t>(bytes.begin(), bytes.end()), o, setup});
}

Transfer SimI2cAdapter::bulkOut(uint8_t pipe, std::span<const uint8_t> data)
{
    std::lock_guard lock(mutex_);
    if (!servesOut(pipe)) {
        record(Direction::Out, pipe, data, Outcome::Stall);
        return {Outcome::Stall, 0};
    }
    if (faultFailSend_) {
        faultFailSend_ = false;
        record(Direction::Out, pipe, {}, Outcome::Io);
        return {Outcome::Io, 0};
    }
    if (faultShortSend_) {
        const size_t n = std::min(*faultShortSend_, data.size());
        faultShortSend_.reset();
        record(Direction::Out, pipe, data.first(n), Outcome::Timeout);
        return {Outcome::Timeout, n};
    }
    record(Direction::Out, pipe, data, Outcome::Ok);
    execute(data);
    return {Outcome::Ok, data.size()};
}

Transfer SimI2cAdapter::bulkIn(uint8_t pipe, std::span<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    if (!servesIn(pipe)) {
        record(Direction::In, pipe, {}, Outcome::Stall);
        return {Outcome::Stall, 0};
    }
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
    if (faultShortReply_) {
        const size_t n = std::min(*faultShortReply_, reply.bytes.size() - reply.offset);
        faultShortReply_.reset();
        reply.bytes.resize(reply.offset + n);
    }
    size_t copied = 0;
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
    return {Outcome::Ok, copied};
}

Transfer SimI2cAdapter::controlIn(std::span<const uint8_t, 8> setup, std::span<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    std::array<uint8_t, 8> s{};
    std::copy(setup.begin(), setup.end(), s.begin());
    if (s != kSerialDescriptorSetup) {
        record(Direction::Control, 0, {}, Outcome::Stall, s);
        return {Outcome::Stall, 0};
    }
    std::array<uint8_t, 10> descriptor{0x0A, 0x03};
    for (size_t i = 0; i < 4; ++i)
        descriptor[2 + 2 * i] = uint8_t(serial_[i]);
    const size_t n = std::min(data.size(), descriptor.size());
    std::copy_n(descriptor.begin(), n, data.begin());
    record(Direction::Control, 0, data.first(n), Outcome::Ok, s);
    return {Outcome::Ok, n};
}

void SimI2cAdapter::queueReply(std::vector<uint8_t> bytes)
{
    if (!bytes.empty())
        replies_.push_back({std::move(bytes), 0});
}

void SimI2cAdapter::protocolError(std::string text)
{
    protocolErrors_.push_back(std::move(text));
}

void SimI2cAdapter::busByte()
{
    // 9 SCL periods of (high + low) peripheral clock cycles, kept exact by
    // carrying the remainder in µs·Hz.
    const uint64_t units = busTimeRemainder_ + 9ull * (uint64_t(sclHigh_) + sclLow_) * 1'000'000ull;
    clock_.advanceUs(units / clockHz_);
    busTimeRemainder_ = units % clockHz_;
}

bool SimI2cAdapter::busStart(uint8_t address8)
{
    busByte();
    const bool ack = bus_.start(address8);
    if (faultNackAddress_) {
        faultNackAddress_ = false;
        return false;
    }
    return ack;
}

uint8_t SimI2cAdapter::busWrite(uint8_t address8, std::span<const uint8_t> bytes, bool sendStop, uint8_t command)
{
    if (address8 & 1) {
        protocolError("command " + hex2(command) + ": write address " + hex2(address8) + " has bit 0 set");
        address8 &= 0xFE;
    }
    uint8_t status = i2cstatus::Ok;
    if (!busStart(address8)) {
        if (!ignoreAck_) {
            bus_.stop();
            faultNackData_.reset();
            return i2cstatus::AddressNack;
        }
        status = i2cstatus::SentWithNoAck;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        busByte();
        bool ack = bus_.writeByte(bytes[i]);
        if (faultNackData_ && *faultNackData_ == i) {
            faultNackData_.reset();
            ack = false;
        }
        if (!ack) {
            if (!ignoreAck_) {
                bus_.stop();
                return i2cstatus::DataNack;
            }
            status = i2cstatus::SentWithNoAck;
        }
    }
    if (sendStop)
        bus_.stop();
    return status;
}

uint8_t SimI2cAdapter::busRead(uint8_t address8, std::span<uint8_t> out, bool sendStop, uint8_t command)
{
    if (!(address8 & 1)) {
        protocolError("command " + hex2(command) + ": read address " + hex2(address8) + " has bit 0 clear");
        address8 |= 1;
    }
    uint8_t status = i2cstatus::Ok;
    if (!busStart(address8)) {
        if (!ignoreAck_) {
            bus_.stop();
            return i2cstatus::AddressNack;
        }
        status = i2cstatus::SentWithNoAck;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        busByte();
        out[i] = bus_.readByte(i + 1 < out.size());
    }
    if (sendStop)
        bus_.stop();
    return status;
}

void SimI2cAdapter::execute(std::span<const uint8_t> p)
{
    if (p.empty()) {
        protocolError("empty packet");
        return;
    }
    const size_t expectedCount = (p.size() + kPacketSize - 1) / kPacketSize;
    if (p[0] != expectedCount)
        protocolError("packet count " + std::to_string(p[0]) + ", expected " + std::to_string(expectedCount) +
                      " for " + std::to_string(p.size()) + " bytes");
    if (p.size() < 2) {
        protocolError("packet without command code");
        return;
    }
    const uint8_t cmd = p[1];
    auto need = [&](size_t bytes) {
        if (p.size() >= bytes)
            return true;
        protocolError("command " + hex2(cmd) + ": " + std::to_string(p.size()) + " bytes, needs " +
                      std::to_string(bytes));
        return false;
    };
    auto ok1 = [&] { queueReply({0x00}); };

    switch (cmd) {
    case i2ccmd::Write:
    case i2ccmd::WriteNoStop: {
        if (!need(5))
            return;
        const uint16_t length = be16(p, 2);
        if (p.size() < 5u + length) {
            protocolError("command " + hex2(cmd) + ": length " + std::to_string(length) + " exceeds the " +
                          std::to_string(p.size()) + "-byte transfer");
            return;
        }
        const uint8_t status = busWrite(p[4], p.subspan(5, length), cmd == i2ccmd::Write, cmd);
        std::vector<uint8_t> reply(std::max<size_t>(writeReplyLength_, 1), 0x00);
        reply[0] = status;
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::Read:
    case i2ccmd::ReadNoStop: {
        if (!need(5))
            return;
        const uint16_t length = be16(p, 2);
        std::vector<uint8_t> reply(1 + size_t(length));
        reply[0] = busRead(p[4], std::span(reply).subspan(1), cmd == i2ccmd::Read, cmd);
        if (reply[0] != i2cstatus::Ok && reply[0] != i2cstatus::SentWithNoAck)
            reply.resize(1);
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::WriteRead: {
        if (!need(8))
            return;
        const uint16_t writeLength = be16(p, 2);
        const uint16_t readLength = be16(p, 4);
        if (p.size() < 8u + writeLength) {
            protocolError("command " + hex2(cmd) + ": write length " + std::to_string(writeLength) +
                          " exceeds the " + std::to_string(p.size()) + "-byte transfer");
            return;
        }
        std::vector<uint8_t> reply(1 + size_t(readLength));
        uint8_t status = busWrite(p[6], p.subspan(8, writeLength), false, cmd);
        if (status == i2cstatus::Ok || status == i2cstatus::SentWithNoAck) {
            const uint8_t readStatus = busRead(p[7], std::span(reply).subspan(1), true, cmd);
            if (readStatus != i2cstatus::Ok)
                status = readStatus;
        } else if (!(p[7] & 1)) {
            // The read never went out; the host's mistake still counts.
            protocolError("command " + hex2(cmd) + ": read address " + hex2(p[7]) + " has bit 0 clear");
        }
        reply[0] = status;
        if (status != i2cstatus::Ok && status != i2cstatus::SentWithNoAck)
            reply.resize(1);
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::IgnoreAck:
        if (!need(3))
            return;
        ignoreAck_ = p[2] != 0;
        ok1();
        return;
    case i2ccmd::SlaveEnable:
        if (!need(3))
            return;
        if (p[2] & 1)
            protocolError("command " + hex2(cmd) + ": slave address " + hex2(p[2]) + " has bit 0 set");
        slaveAddress_ = p[2] & 0xFE;
        slaveEnabled_ = true;
        slaveIdle_ = false;
        ok1();
        return;
    case i2ccmd::MasterEnable:
        slaveEnabled_ = false;
        slaveIdle_ = false;
        ok1();
        return;
    case i2ccmd::SlaveIdle:
        slaveIdle_ = true;
        ok1();
        return;
    case i2ccmd::SlaveResume:
        slaveIdle_ = false;
        ok1();
        return;
    case i2ccmd::SlaveRead: {
        if (!need(4))
            return;
        const uint16_t size = be16(p, 2);
        std::vector<uint8_t> reply(size, slaveFill_);
        std::copy_n(slaveBuffer_.begin(), std::min<size_t>(size, slaveBuffer_.size()), reply.begin());
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::SlaveSize:
        if (!need(4))
            return;
        slaveSize_ = be16(p, 2);
        ok1();
        return;
    case i2ccmd::SlaveFill:
        if (!need(3))
            return;
        slaveFill_ = p[2];
        std::fill(slaveBuffer_.begin(), slaveBuffer_.end(), slaveFill_);
        ok1();
        return;
    case i2ccmd::ReadInput:
        queueReply({uint8_t(input_ ? 1 : 0)});
        return;
    case i2ccmd::TriggerLow:
        trigger_ = false;
        return;
    case i2ccmd::TriggerHigh:
        trigger_ = true;
        return;
    case i2ccmd::Power3V3Off:
        power_ &= ~0x01;
        return;
    case i2ccmd::Power3V3On:
        power_ |= 0x01;
        return;
    case i2ccmd::Power5VOff:
        power_ &= ~0x02;
        return;
    case i2ccmd::Power5VOn:
        power_ |= 0x02;
        return;
    case i2ccmd::GpioConfig:
        if (!need(3))
            return;
        gpioDir_ = p[2];
        queueReply({0x00, gpioDir_});
        return;
    case i2ccmd::GpioRead:
        queueReply({uint8_t((gpioOut_ & gpioDir_) | (gpioPins_ & ~gpioDir_))});
        return;
    case i2ccmd::GpioWrite:
        if (!need(3))
            return;
        gpioOut_ = p[2];
        queueReply({0x00, gpioOut_});
        return;
    case i2ccmd::SetBitRate:
        if (!need(6))
            return;
        sclHigh_ = be16(p, 2);
        sclLow_ = be16(p, 4);
        ok1();
        return;
    case i2ccmd::FirmwareRevision:
        queueReply({firmware_, 0x00});
        return;
    case i2ccmd::GetStatus:
        queueReply({uint8_t(sclHigh_ >> 8), uint8_t(sclHigh_), uint8_t(sclLow_ >> 8), uint8_t(sclLow_), power_});
        return;
    default:
        protocolError("unknown command " + hex2(cmd));
        return;
    }
}

std::vector<SimI2cAdapter::TranscriptEntry> SimI2cAdapter::transcript() const
{
    std::lock_guard lock(mutex_);
    return transcript_;
}

std::vector<std::vector<uint8_t>> SimI2cAdapter::sentPackets() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    for (const auto& e : transcript_)
        if (e.direction == Direction::Out)
            out.push_back(e.bytes);
    return out;
}

void SimI2cAdapter::clearTranscript()
{
    std::lock_guard lock(mutex_);
    transcript_.clear();
}

std::vector<std::string> SimI2cAdapter::protocolErrors() const
{
    std::lock_guard lock(mutex_);
    return protocolErrors_;
}

void SimI2cAdapter::clearProtocolErrors()
{
    std::lock_guard lock(mutex_);
    protocolErrors_.clear();
}

void SimI2cAdapter::injectFault(Fault fault, size_t n)
{
    std::lock_guard lock(mutex_);
    switch (fault) {
    case Fault::FailSend: faultFailSend_ = true; break;
    case Fault::ShortSend: faultShortSend_ = n; break;
    case Fault::EmptyReply: faultEmptyReply_ = true; break;
    case Fault::ShortReply: faultShortReply_ = n; break;
    case Fault::NackAddress: faultNackAddress_ = true; break;
    case Fault::NackData: faultNackData_ = n; break;
    }
}

void SimI2cAdapter::clearFaults()
{
    std::lock_guard lock(mutex_);
    faultFailSend_ = false;
    faultShortSend_.reset();
    faultEmptyReply_ = false;
    faultShortReply_.reset();
    faultNackAddress_ = false;
    faultNackData_.reset();
}

size_t SimI2cAdapter::pendingReplyBytes() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& r : replies_)
        n += r.bytes.size() - r.offset;
    return n;
}

void SimI2cAdapter::clearReplies()
{
    std::lock_guard lock(mutex_);
    replies_.clear();
}

void SimI2cAdapter::setWriteReplyLength(size_t length)
{
    std::lock_guard lock(mutex_);
    writeReplyLength_ = length == 2 ? 2 : 1;
}

uint8_t SimI2cAdapter::powerFlags() const { std::lock_guard lock(mutex_); return power_; }
uint16_t SimI2cAdapter::sclHighCount() const { std::lock_guard lock(mutex_); return sclHigh_; }
uint16_t SimI2cAdapter::sclLowCount() const { std::lock_guard lock(mutex_); return sclLow_; }

uint32_t SimI2cAdapter::busFrequencyHz() const
{
    std::lock_guard lock(mutex_);
    const uint32_t cycles = uint32_t(sclHigh_) + sclLow_;
    return cycles ? clockHz_ / cycles : 0;
}

bool SimI2cAdapter::ignoreAck() const { std::lock_guard lock(mutex_); return ignoreAck_; }
uint8_t SimI2cAdapter::gpioDirection() const { std::lock_guard lock(mutex_); return gpioDir_; }
uint8_t SimI2cAdapter::gpioOutput() const { std::lock_guard lock(mutex_); return gpioOut_; }
void SimI2cAdapter::setGpioPins(uint8_t pins) { std::lock_guard lock(mutex_); gpioPins_ = pins; }
uint8_t SimI2cAdapter::gpioPins() const { std::lock_guard lock(mutex_); return gpioPins_; }
bool SimI2cAdapter::triggerHigh() const { std::lock_guard lock(mutex_); return trigger_; }
void SimI2cAdapter::setInputPin(bool high) { std::lock_guard lock(mutex_); input_ = high; }
void SimI2cAdapter::setFirmwareRevision(uint8_t revision) { std::lock_guard lock(mutex_); firmware_ = revision; }

bool SimI2cAdapter::slaveEnabled() const { std::lock_guard lock(mutex_); return slaveEnabled_; }
bool SimI2cAdapter::slaveIdle() const { std::lock_guard lock(mutex_); return slaveIdle_; }
uint8_t SimI2cAdapter::slaveAddress() const { std::lock_guard lock(mutex_); return slaveAddress_; }
uint16_t SimI2cAdapter::slaveSize() const { std::lock_guard lock(mutex_); return slaveSize_; }
uint8_t SimI2cAdapter::slaveFill() const { std::lock_guard lock(mutex_); return slaveFill_; }

std::vector<uint8_t> SimI2cAdapter::slaveBuffer() const
{
    std::lock_guard lock(mutex_);
    return slaveBuffer_;
}

void SimI2cAdapter::setSlaveBuffer(std::span<const uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    std::copy_n(bytes.begin(), std::min(bytes.size(), slaveBuffer_.size()), slaveBuffer_.begin());
}

bool SimI2cAdapter::externalMasterWrite(uint8_t address7, std::span<const uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    if (!slaveEnabled_ || slaveIdle_ || address7 != (slaveAddress_ >> 1))
        return false;
    const size_t wrap = (slaveSize_ > 0 && slaveSize_ < slaveBuffer_.size()) ? slaveSize_ : slaveBuffer_.size();
    for (size_t i = 0; i < bytes.size(); ++i)
        slaveBuffer_[i % wrap] = bytes[i];
    return true;
}

} // namespace sim
