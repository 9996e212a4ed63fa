/*
 * Simulates the I2C adapter's command set on top of SimAdapter. execute() decodes each framed
 * command packet, drives the attached I2cBus through busStart, busWrite and busRead, and queues
 * the reply the host reads back. Every byte put on the bus advances the shared virtual clock
 * through busByte, so the rate set by SetBitRate shows up as elapsed time. Slave mode is only
 * bookkeeping: a buffer filled by externalMasterWrite or setSlaveBuffer and read back by
 * SlaveRead. execute() and the bus helpers run with mutex_ already held; the public accessors and
 * fault setters take it themselves.
 */
#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

// Product ids 0x1000 to 0x2001 and 0xF297 to 0xF299 use pipes 0x02/0x82, and 0x2003 to 0x2009 and
// 0x200C use 0x03/0x83; any other id, 0x2002, 0x200A and 0x200B included, gets {0, 0}.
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

SimI2cAdapter::SimI2cAdapter(VirtualClock& clock, uint16_t productId, std::string serial)
    : SimAdapter(clock, productId, adapterPipes(productId), std::move(serial)),
      clockHz_(adapterClockHz(productId)), slaveBuffer_(kSlaveBufferSize, 0)
{
}

std::array<uint8_t, 4> SimI2cAdapter::statusHead() const
{
    return {uint8_t(sclHigh_ >> 8), uint8_t(sclHigh_), uint8_t(sclLow_ >> 8), uint8_t(sclLow_)};
}

void SimI2cAdapter::busByte()
{
    // 9 SCL periods of (high + low) peripheral clock cycles, kept exact by
    // carrying the remainder in µs·Hz.
    const uint64_t units = busTimeRemainder_ + 9ull * (uint64_t(sclHigh_) + sclLow_) * 1'000'000ull;
    // At the default counts 300 + 300 and 60 MHz, units = 9 x 600 x 10^6 = 5.4 x 10^9, so each
    // byte takes exactly 90 µs (75 µs at 72 MHz). With counts summing to 7, each byte is 63/60 µs:
    // the clock moves 1 µs and carries 3 x 10^6 units, and after 20 bytes it has moved exactly 21
    // µs.
    clock_.advanceUs(units / clockHz_);
    busTimeRemainder_ = units % clockHz_;
}

bool SimI2cAdapter::busStart(uint8_t address8)
{
    busByte();
    const bool ack = bus_.start(address8);
    // An injected address NACK does not skip bus_.start; only its answer is replaced. The fault is
    // spent on the first address byte of any write or read.
    if (faultNackAddress_) {
        faultNackAddress_ = false;
        return false;
    }
    return ack;
}

uint8_t SimI2cAdapter::busWrite(uint8_t address8, std::span<const uint8_t> bytes, bool sendStop, uint8_t command)
{
    // A wrong bit 0 is both recorded and corrected, so the transfer still runs as a write.
    if (address8 & 1) {
        protocolError("command " + hex2(command) + ": write address " + hex2(address8) + " has bit 0 set");
        address8 &= 0xFE;
    }
    uint8_t status = i2cstatus::Ok;
    if (!busStart(address8)) {
        // On an address NACK without ignore-ack, the bus is stopped even for the no-stop variants.
        // A pending data-NACK fault is dropped rather than left for a later write.
        if (!ignoreAck_) {
            bus_.stop();
            faultNackData_.reset();
            return i2cstatus::AddressNack;
        }
        // With ignore-ack on, the write goes ahead and only the status records the missing
        // acknowledge.
        status = i2cstatus::SentWithNoAck;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        busByte();
        bool ack = bus_.writeByte(bytes[i]);
        // The data-NACK fault fires only on the write whose byte index equals n. A write with n or
        // fewer data bytes leaves it pending for the next write.
        if (faultNackData_ && *faultNackData_ == i) {
            faultNackData_.reset();
            ack = false;
        }
        // A refused data byte ends the write at once, and the remaining bytes are not sent. With
        // ignore-ack on, every byte still goes out and the status becomes SentWithNoAck.
        if (!ack) {
            if (!ignoreAck_) {
                bus_.stop();
                return i2cstatus::DataNack;
            }
            status = i2cstatus::SentWithNoAck;
        }
    }
    // Only Write sends the STOP here; WriteNoStop and the write phase of WriteRead leave it out.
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
        // Passes true for every byte but the last, so the last byte read is not acknowledged. No
        // injected data NACK applies to reads.
        out[i] = bus_.readByte(i + 1 < out.size());
    }
    if (sendStop)
        bus_.stop();
    return status;
}

void SimI2cAdapter::execute(uint8_t cmd, std::span<const uint8_t> p)
{
    // Power, input, firmware and status commands are handled by the base class before this
    // adapter's own codes.
    if (executeCommon(cmd))
        return;
    // The 1-byte zero reply that the configuration commands answer with.
    auto ok1 = [&] { queueReply({0x00}); };

    switch (cmd) {
    case i2ccmd::Write:
    case i2ccmd::WriteNoStop: {
        // Bytes 2 and 3 hold the data length and byte 4 the 8-bit address, with data from byte 5.
        // A 2-byte Write therefore needs at least 7 bytes, and a shorter packet answers nothing.
        if (!need(p, 5))
            return;
        const uint16_t length = be16(p, 2);
        if (p.size() < 5u + length) {
            protocolError("command " + hex2(cmd) + ": length " + std::to_string(length) + " exceeds the " +
                          std::to_string(p.size()) + "-byte transfer");
            return;
        }
        const uint8_t status = busWrite(p[4], p.subspan(5, length), cmd == i2ccmd::Write, cmd);
        // The reply is writeReplyLength_ bytes (1 or 2) with the status first. For example, a data
        // NACK with length 2 answers {0x02, 0x00}.
        std::vector<uint8_t> reply(std::max<size_t>(writeReplyLength_, 1), 0x00);
        reply[0] = status;
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::Read:
    case i2ccmd::ReadNoStop: {
        if (!need(p, 5))
            return;
        const uint16_t length = be16(p, 2);
        // The reply is the status followed by length data bytes. On an address NACK it is cut to
        // the status alone, e.g. {0x01}. With ignore-ack, the data read without an acknowledge is
        // kept.
        std::vector<uint8_t> reply(1 + size_t(length));
        reply[0] = busRead(p[4], std::span(reply).subspan(1), cmd == i2ccmd::Read, cmd);
        if (reply[0] != i2cstatus::Ok && reply[0] != i2cstatus::SentWithNoAck)
            reply.resize(1);
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::WriteRead: {
        // Layout: write length at bytes 2 and 3, read length at 4 and 5, write address at 6, read
        // address at 7, write data from 8.
        if (!need(p, 8))
            return;
        const uint16_t writeLength = be16(p, 2);
        const uint16_t readLength = be16(p, 4);
        if (p.size() < 8u + writeLength) {
            protocolError("command " + hex2(cmd) + ": write length " + std::to_string(writeLength) +
                          " exceeds the " + std::to_string(p.size()) + "-byte transfer");
            return;
        }
        std::vector<uint8_t> reply(1 + size_t(readLength));
        // The write leaves out the STOP and the read sends it, so the read's address follows as a
        // repeated START.
        uint8_t status = busWrite(p[6], p.subspan(8, writeLength), false, cmd);
        if (status == i2cstatus::Ok || status == i2cstatus::SentWithNoAck) {
            const uint8_t readStatus = busRead(p[7], std::span(reply).subspan(1), true, cmd);
            // A SentWithNoAck from the write survives an Ok read. Any other read status, for
            // example an address NACK on the read, replaces it.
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
        if (!need(p, 3))
            return;
        // Any nonzero byte turns ignore-ack on, and it stays in force for every later bus command.
        ignoreAck_ = p[2] != 0;
        ok1();
        return;
    case i2ccmd::SlaveEnable:
        if (!need(p, 3))
            return;
        if (p[2] & 1)
            protocolError("command " + hex2(cmd) + ": slave address " + hex2(p[2]) + " has bit 0 set");
        // The address is kept as 8-bit with bit 0 cleared, e.g. 0xA1 is stored as 0xA0. Enabling
        // also leaves idle.
        slaveAddress_ = p[2] & 0xFE;
        slaveEnabled_ = true;
        slaveIdle_ = false;
        ok1();
        return;
    case i2ccmd::MasterEnable:
        // Back to master mode; the slave buffer, address, size and fill are kept.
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
        if (!need(p, 4))
            return;
        const uint16_t size = be16(p, 2);
        // Replies exactly size bytes: the buffer's 256 bytes first, then the fill byte. For
        // example, size 300 gives the buffer plus 44 fill bytes.
        std::vector<uint8_t> reply(size, slaveFill_);
        std::copy_n(slaveBuffer_.begin(), std::min<size_t>(size, slaveBuffer_.size()), reply.begin());
        queueReply(std::move(reply));
        return;
    }
    case i2ccmd::SlaveSize:
        if (!need(p, 4))
            return;
        // The size only sets where externalMasterWrite wraps; SlaveRead does not use it.
        slaveSize_ = be16(p, 2);
        ok1();
        return;
    case i2ccmd::SlaveFill:
        if (!need(p, 3))
            return;
        slaveFill_ = p[2];
        // Setting the fill also overwrites the whole buffer with it.
        std::fill(slaveBuffer_.begin(), slaveBuffer_.end(), slaveFill_);
        ok1();
        return;
    case i2ccmd::TriggerLow:
        // The two trigger commands queue no reply.
        trigger_ = false;
        return;
    case i2ccmd::TriggerHigh:
        trigger_ = true;
        return;
    case i2ccmd::GpioConfig:
        if (!need(p, 3))
            return;
        gpioDir_ = p[2];
        queueReply({0x00, gpioDir_});
        return;
    case i2ccmd::GpioRead:
        // Gives the output bits where the direction bit is 1 and the external pins where it is 0.
        // Direction 0x0F, output 0x05 and pins 0xF0 read as 0xF5.
        queueReply({uint8_t((gpioOut_ & gpioDir_) | (gpioPins_ & ~gpioDir_))});
        return;
    case i2ccmd::GpioWrite:
        if (!need(p, 3))
            return;
        gpioOut_ = p[2];
        queueReply({0x00, gpioOut_});
        return;
    case i2ccmd::SetBitRate:
        if (!need(p, 6))
            return;
        // The counts set both the bus time per byte and busFrequencyHz. If both are 0, bus bytes
        // take no time.
        sclHigh_ = be16(p, 2);
        sclLow_ = be16(p, 4);
        ok1();
        return;
    default:
        // An unknown code is recorded and answers nothing.
        protocolError("unknown command " + hex2(cmd));
        return;
    }
}

void SimI2cAdapter::injectFault(Fault fault, size_t n)
{
    switch (fault) {
    // The four transfer faults go to the base class. The two bus faults are set here under mutex_,
    // the lock execute() runs under.
    case Fault::FailSend: SimAdapter::injectFault(TransferFault::FailSend, n); return;
    case Fault::ShortSend: SimAdapter::injectFault(TransferFault::ShortSend, n); return;
    case Fault::EmptyReply: SimAdapter::injectFault(TransferFault::EmptyReply, n); return;
    case Fault::ShortReply: SimAdapter::injectFault(TransferFault::ShortReply, n); return;
    case Fault::NackAddress: {
        std::lock_guard lock(mutex_);
        faultNackAddress_ = true;
        return;
    }
    case Fault::NackData: {
        std::lock_guard lock(mutex_);
        // A second NackData before the first fires replaces its index; n is not used for
        // NackAddress.
        faultNackData_ = n;
        return;
    }
    }
}

void SimI2cAdapter::clearFaults()
{
    SimAdapter::clearFaults();
    std::lock_guard lock(mutex_);
    faultNackAddress_ = false;
    faultNackData_.reset();
}

void SimI2cAdapter::setWriteReplyLength(size_t length)
{
    std::lock_guard lock(mutex_);
    // Any length other than 2, 0 included, falls back to 1.
    writeReplyLength_ = length == 2 ? 2 : 1;
}

uint16_t SimI2cAdapter::sclHighCount() const { std::lock_guard lock(mutex_); return sclHigh_; }
uint16_t SimI2cAdapter::sclLowCount() const { std::lock_guard lock(mutex_); return sclLow_; }

uint32_t SimI2cAdapter::busFrequencyHz() const
{
    std::lock_guard lock(mutex_);
    const uint32_t cycles = uint32_t(sclHigh_) + sclLow_;
    // With the default counts 300 + 300 this is 60 MHz / 600 = 100 kHz, or 120 kHz on product
    // 0x200C.
    return cycles ? clockHz_ / cycles : 0;
}

bool SimI2cAdapter::ignoreAck() const { std::lock_guard lock(mutex_); return ignoreAck_; }
uint8_t SimI2cAdapter::gpioDirection() const { std::lock_guard lock(mutex_); return gpioDir_; }
uint8_t SimI2cAdapter::gpioOutput() const { std::lock_guard lock(mutex_); return gpioOut_; }
void SimI2cAdapter::setGpioPins(uint8_t pins) { std::lock_guard lock(mutex_); gpioPins_ = pins; }
uint8_t SimI2cAdapter::gpioPins() const { std::lock_guard lock(mutex_); return gpioPins_; }
bool SimI2cAdapter::triggerHigh() const { std::lock_guard lock(mutex_); return trigger_; }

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
    // Copies from the start of the buffer. Bytes past 256 are dropped, and a shorter span leaves
    // the rest of the buffer as it was.
    std::copy_n(bytes.begin(), std::min(bytes.size(), slaveBuffer_.size()), slaveBuffer_.begin());
}

bool SimI2cAdapter::externalMasterWrite(uint8_t address7, std::span<const uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    // The 7-bit address is matched against the stored 8-bit one shifted right, so 0x50 reaches a
    // slave set to 0xA0.
    if (!slaveEnabled_ || slaveIdle_ || address7 != (slaveAddress_ >> 1))
        return false;
    // Writes wrap at the slave size when it is 1 to 255, otherwise at 256. With size 4, writing 1
    // to 6 leaves the first four bytes as 5, 6, 3, 4.
    const size_t wrap = (slaveSize_ > 0 && slaveSize_ < slaveBuffer_.size()) ? slaveSize_ : slaveBuffer_.size();
    for (size_t i = 0; i < bytes.size(); ++i)
        slaveBuffer_[i % wrap] = bytes[i];
    return true;
}

} // namespace sim
