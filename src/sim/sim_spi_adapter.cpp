/*
 * Simulates the SPI adapter's command set on top of SimAdapter. execute() splits a bus command
 * code into an operation (high nibble) and a slave-select line (low nibble). It runs the command
 * as one or two selections of the chip attached to that line, then queues the MISO bytes or a
 * status as the reply. Each selection advances the virtual clock by the bytes it clocks at the
 * configured rate, even when no chip is attached. The port configuration is stored exactly as
 * sent, and doubtful values are only recorded as host mistakes.
 */
#include "sim/sim_spi_adapter.h"

#include <algorithm>

namespace sim {

// Same pipe ranges as the I2C adapter, except that the 0x03/0x83 range stops at 0x2005, so 0x2006
// to 0x2009 get {0, 0}.
AdapterPipes spiAdapterPipes(uint16_t productId)
{
    if ((productId >= 0x1000 && productId <= 0x2001) || (productId >= 0xF297 && productId <= 0xF299))
        return {0x02, 0x82};
    if ((productId >= 0x2003 && productId <= 0x2005) || productId == 0x200C)
        return {0x03, 0x83};
    return {};
}

SimSpiAdapter::SimSpiAdapter(VirtualClock& clock, uint16_t productId, std::string serial)
    : SimAdapter(clock, productId, spiAdapterPipes(productId), std::move(serial))
{
}

void SimSpiAdapter::attach(int line, std::shared_ptr<SpiTarget> target)
{
    std::lock_guard lock(mutex_);
    // A line outside 0 to 2 is ignored, and nothing is recorded.
    if (line >= 0 && line < kSlaveSelects)
        targets_[size_t(line)] = std::move(target);
}

std::shared_ptr<SpiTarget> SimSpiAdapter::target(int line) const
{
    std::lock_guard lock(mutex_);
    return line >= 0 && line < kSlaveSelects ? targets_[size_t(line)] : nullptr;
}

void SimSpiAdapter::setMosiFiller(uint8_t value) { std::lock_guard lock(mutex_); filler_ = value; }
uint8_t SimSpiAdapter::cr0() const { std::lock_guard lock(mutex_); return cr0_; }
uint8_t SimSpiAdapter::scr() const { std::lock_guard lock(mutex_); return scr_; }
uint8_t SimSpiAdapter::cpsdvsr() const { std::lock_guard lock(mutex_); return cpsdvsr_; }

void SimSpiAdapter::setConfiguration(uint8_t cr0, uint8_t scr, uint8_t cpsdvsr)
{
    std::lock_guard lock(mutex_);
    cr0_ = cr0;
    scr_ = scr;
    cpsdvsr_ = cpsdvsr;
}

uint32_t SimSpiAdapter::spiClockHz() const
{
    std::lock_guard lock(mutex_);
    // The defaults SCR 29 and CPSDVSR 2 give 60 MHz / (2 x 30) = 1 MHz.
    return cpsdvsr_ ? kPortClockHz / (uint32_t(cpsdvsr_) * (uint32_t(scr_) + 1)) : 0;
}

int SimSpiAdapter::spiMode() const
{
    std::lock_guard lock(mutex_);
    // CR0 0xC7 has both bits set and gives mode 3; the default 0x07 gives mode 0.
    return ((cr0_ & 0x80) ? 1 : 0) + ((cr0_ & 0x40) ? 2 : 0);
}

uint8_t SimSpiAdapter::triggerOutput() const { std::lock_guard lock(mutex_); return trigger_; }
bool SimSpiAdapter::triggerHigh() const { std::lock_guard lock(mutex_); return trigger_ & 0x10; }

size_t SimSpiAdapter::selections(int line) const
{
    std::lock_guard lock(mutex_);
    return line >= 0 && line < kSlaveSelects ? selections_[size_t(line)] : 0;
}

std::array<uint8_t, 4> SimSpiAdapter::statusHead() const
{
    return {0x00, 0x00, 0x00, 0x00};
}

void SimSpiAdapter::busBytes(size_t count)
{
    // A prescaler below 2 counts as 2. At the default 2 x 30 = 60, one byte is 8 x 60 = 480 port
    // cycles, which is 8 µs. The remainder is carried between calls, so sub-µs bytes add up
    // exactly.
    const uint64_t prescale = std::max<uint64_t>(cpsdvsr_, 2) * (uint64_t(scr_) + 1);
    const uint64_t units = busTimeRemainder_ + uint64_t(count) * 8 * prescale * 1'000'000ull;
    clock_.advanceUs(units / kPortClockHz);
    busTimeRemainder_ = units % kPortClockHz;
}

std::vector<uint8_t> SimSpiAdapter::transaction(int line, std::span<const uint8_t> out, size_t extra)
{
    // MISO reads 0xFF wherever no chip answers. The selection is counted and its bus time charged
    // even on an empty line.
    std::vector<uint8_t> miso(out.size() + extra, 0xFF);
    ++selections_[size_t(line)];
    busBytes(miso.size());
    SpiTarget* chip = targets_[size_t(line)].get();
    if (!chip)
        return miso;
    chip->select();
    for (size_t i = 0; i < miso.size(); ++i)
        miso[i] = chip->exchange(i < out.size() ? out[i] : filler_);
    chip->deselect();
    return miso;
}

void SimSpiAdapter::execute(uint8_t cmd, std::span<const uint8_t> p)
{
    if (executeCommon(cmd))
        return;

    // The bus commands: the carried bytes must be there in full.
    auto carries = [&](size_t from, size_t length, const char* what) {
        if (p.size() >= from + length)
            return true;
        protocolError("command " + hex2(cmd) + ": " + what + " " + std::to_string(length) + " exceeds the " +
                      std::to_string(p.size()) + "-byte transfer");
        return false;
    };
    const uint8_t base = cmd & 0xF0;
    const int line = cmd & 0x0F;
    const bool bus = base == spicmd::Write || base == spicmd::Transfer || base == spicmd::WriteThenRead ||
                     base == spicmd::OpcodeWrite;
    if (bus && line < kSlaveSelects) {
        switch (base) {
        case spicmd::Write: {
            if (!need(p, 4))
                return;
            const uint16_t n = be16(p, 2);
            if (!carries(4, n, "length"))
                return;
            // The MISO bytes are discarded; only status 0x00 goes back.
            transaction(line, p.subspan(4, n), 0);
            queueReply({0x00});
            return;
        }
        case spicmd::Transfer: {
            if (!need(p, 4))
                return;
            const uint16_t n = be16(p, 2);
            // No length check is made here: bytes the packet lacks are clocked as filler. For
            // example, n = 10 in an 8-byte packet carries 4 bytes and clocks 6 filler bytes, and
            // the reply holds all 10 MISO bytes.
            const size_t carried = std::min<size_t>(p.size() - 4, n);
            queueReply(transaction(line, p.subspan(4, carried), n - carried));
            return;
        }
        case spicmd::WriteThenRead: {
            if (!need(p, 6))
                return;
            const uint16_t w = be16(p, 2);
            const uint16_t r = be16(p, 4);
            if (!carries(6, w, "write length"))
                return;
            // One selection clocks w + r bytes, and the reply drops the w bytes read during the
            // write. For example, w = 1, r = 3 answers 3 bytes.
            std::vector<uint8_t> miso = transaction(line, p.subspan(6, w), r);
            queueReply(std::vector<uint8_t>(miso.begin() + w, miso.end()));
            return;
        }
        case spicmd::OpcodeWrite: {
            if (!need(p, 5))
                return;
            const uint16_t n = be16(p, 2);
            if (!carries(5, n, "length"))
                return;
            // The opcode at byte 4 and the data are two separate selections. The line's selection
            // count therefore rises by 2, and the chip is deselected between them.
            transaction(line, p.subspan(4, 1), 0);
            transaction(line, p.subspan(5, n), 0);
            queueReply({0x00, 0x00});
            return;
        }
        default:
            break;
        }
    }

    switch (cmd) {
    case spicmd::SetClock:
        if (!need(p, 4))
            return;
        // A flagged prescaler is still stored below, and bus time then counts a prescaler below 2
        // as 2.
        if (p[3] < 2 || (p[3] & 1))
            protocolError("command " + hex2(cmd) + ": prescaler " + std::to_string(p[3]) +
                          " is not an even number from 2");
        scr_ = p[2];
        cpsdvsr_ = p[3];
        queueReply({0x00});
        return;
    case spicmd::SetMode:
        if (!need(p, 3))
            return;
        if ((p[2] & 0x3F) != 0x07)
            protocolError("command " + hex2(cmd) + ": CR0 " + hex2(p[2]) + " is not an 8-bit SPI frame (low bits 000111)");
        cr0_ = p[2];
        queueReply({0x00});
        return;
    case spicmd::ReadConfig:
        // Answers the three configuration bytes in the order CR0, SCR, CPSDVSR.
        queueReply({cr0_, scr_, cpsdvsr_});
        return;
    case spicmd::TriggerOutput:
        if (!need(p, 3))
            return;
        // The whole byte is kept; only bit 4 decides triggerHigh().
        trigger_ = p[2];
        queueReply({0x00});
        return;
    default:
        protocolError("unknown command " + hex2(cmd));
        return;
    }
}

} // namespace sim
