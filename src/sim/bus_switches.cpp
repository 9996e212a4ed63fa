/*
 * Models chips that sit on an I²C bus as a target and pass traffic on to downstream buses they
 * own. ChannelSelector holds the downstream buses and routes every transfer. A START whose 7-bit
 * address is the chip's own goes to the subclass's own-side hooks. Any other address is forwarded
 * to each connected channel, and STOP ends both sides. Subclasses report the connected channels
 * through connection(), which they change in ownEnd at a STOP; BusSwitch decodes its control byte
 * from a BusSwitchPart row, and MasterSelector keeps the two-master register set. The bench
 * function builds a fixed tree of these chips with expanders behind them.
 */
#include "sim/bus_switches.h"

#include "sim/io_expanders.h"
#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

namespace {
// The START byte address: no chip answers it. Sent downstream to tell the
// chips there that the transfer went on with another address.
constexpr uint8_t kNobody = 0x01;
} // namespace

// ---- ChannelSelector ---------------------------------------------------------------------

ChannelSelector::ChannelSelector(uint8_t address7, int channels) : address_(uint8_t(address7 & 0x7F))
{
    // At least one channel is created even for zero or negative counts, so channel(0) exists on
    // every selector.
    for (int i = 0; i < std::max(channels, 1); ++i)
        channels_.push_back(std::make_unique<I2cBus>());
}

I2cBus& ChannelSelector::channel(int n)
{
    // at() throws std::out_of_range for an index past the end; a negative n becomes a huge size_t
    // and throws too.
    return *channels_.at(size_t(n));
}

uint8_t ChannelSelector::address() const
{
    std::lock_guard lock(mutex_);
    return address_;
}

void ChannelSelector::setAddress(uint8_t address7)
{
    std::lock_guard lock(mutex_);
    // Masked to 7 bits, so passing an 8-bit form such as 0xF0 stores 0x70.
    address_ = uint8_t(address7 & 0x7F);
}

void ChannelSelector::setPresent(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
}

uint32_t ChannelSelector::connectedChannels() const
{
    std::lock_guard lock(mutex_);
    return connection();
}

bool ChannelSelector::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    // The own address answers even when present_ is false; start() then refuses the acknowledge.
    if (address7 == address_)
        return true;
    // Only chips on channels connected now count, so a chip behind an unconnected channel is
    // invisible on the main bus.
    const uint32_t c = connection();
    for (size_t i = 0; i < channels_.size(); ++i)
        if (c & (1u << i))
            for (const auto& t : channels_[i]->targets())
                if (t->respondsTo(address7))
                    return true;
    return false;
}

bool ChannelSelector::acceptsGeneralCall() const
{
    std::lock_guard lock(mutex_);
    const uint32_t c = connection();
    for (size_t i = 0; i < channels_.size(); ++i)
        if (c & (1u << i))
            for (const auto& t : channels_[i]->targets())
                if (t->acceptsGeneralCall())
                    return true;
    return false;
}

void ChannelSelector::restartForwarded()
{
    // Called with mutex_ held. Each channel that saw part of this transfer gets a START to
    // kNobody, so the chips there drop out of it; forwarded_ itself is left as it is.
    for (size_t i = 0; i < channels_.size(); ++i)
        if (forwarded_ & (1u << i))
            channels_[i]->start(kNobody);
}

void ChannelSelector::endOwn()
{
    // ownEnd runs only after a transfer that addressed the chip; a STOP after a forwarded transfer
    // leaves the selection as it was.
    if (mode_ == Mode::Own)
        ownEnd();
}

bool ChannelSelector::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    // address8 carries the 7-bit address in bits 7..1 and R/W in bit 0, so 0xE3 is a read from
    // 0x71. 0x00 is the general call, which is forwarded and never taken as the chip's own.
    if (address8 != 0x00 && (address8 >> 1) == address_) {
        // A repeated START to the chip ends what was forwarded before it.
        restartForwarded();
        // An absent chip leaves mode_ Idle, so later writes are refused and reads return 0xFF.
        if (!present_) {
            mode_ = Mode::Idle;
            return false;
        }
        mode_ = Mode::Own;
        // Bit 0 of the address byte is the read flag.
        ownStart(address8 & 1);
        return true;
    }
    mode_ = Mode::Forward;
    const uint32_t c = connection();
    bool ack = false;
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (c & (1u << i)) {
            // The call comes before || so every connected channel gets the START even after an
            // earlier one acknowledged.
            ack = channels_[i]->start(address8) || ack;
            // forwarded_ collects channels across repeated STARTs until stop(), so each of them
            // hears about later address changes.
            forwarded_ |= 1u << i;
        } else if (forwarded_ & (1u << i)) {
            // A channel that saw an earlier part but is not connected now gets kNobody instead of
            // the address.
            channels_[i]->start(kNobody);
        }
    }
    return ack;
}

bool ChannelSelector::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::Own)
        return ownWrite(byte);
    // In Idle (not addressed, or absent) a write is not acknowledged.
    if (mode_ != Mode::Forward)
        return false;
    bool ack = false;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (forwarded_ & (1u << i))
            ack = channels_[i]->writeByte(byte) || ack;
    return ack;
}

uint8_t ChannelSelector::readByte(bool masterAcks)
{
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::Own)
        return ownRead();
    // Forwarded reads are a wired AND: each chip can only pull bits low, so 0x96 and 0x69 read
    // together give 0x00; in Idle or with no channel the value stays 0xFF.
    uint8_t value = 0xFF;
    if (mode_ == Mode::Forward)
        for (size_t i = 0; i < channels_.size(); ++i)
            if (forwarded_ & (1u << i))
                value &= channels_[i]->readByte(masterAcks);
    return value;
}

void ChannelSelector::stop()
{
    std::lock_guard lock(mutex_);
    // ownEnd runs before mode_ is reset, so a control write takes effect at this STOP; the STOP
    // still reaches every channel that saw the transfer, even one just disconnected.
    endOwn();
    for (size_t i = 0; i < channels_.size(); ++i)
        if (forwarded_ & (1u << i))
            channels_[i]->stop();
    forwarded_ = 0;
    mode_ = Mode::Idle;
}

void ChannelSelector::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    // Another target got the repeated START: downstream chips drop out, and mode_ goes Idle
    // without running ownEnd.
    restartForwarded();
    mode_ = Mode::Idle;
}

// ---- switches and multiplexers ----------------------------------------------------------

const std::vector<BusSwitchPart>& busSwitchParts()
{
    // name, channels, multiplexer, enable bit, write mask, INT inputs, first address, addresses
    static const std::vector<BusSwitchPart> parts{
        {"PCA9540B", 2, true, 0x04, 0x07, 0, 0x70, 1},
        {"PCA9542A", 2, true, 0x04, 0x07, 2, 0x70, 8},
        {"PCA9544A", 4, true, 0x04, 0x07, 4, 0x70, 8},
        {"PCA9547", 8, true, 0x08, 0x0F, 0, 0x70, 8},
        {"PCA9543A", 2, false, 0, 0x03, 2, 0x70, 4},
        {"PCA9545A", 4, false, 0, 0x0F, 4, 0x70, 4},
        {"PCA9546A", 4, false, 0, 0x0F, 0, 0x70, 8},
        {"PCA9548A", 8, false, 0, 0xFF, 0, 0x70, 8},
        {"PCA9549", 8, false, 0, 0xFF, 0, 0x70, 8},
    };
    // A function-local static built on first call, so the pointers findBusSwitchPart returns into
    // it stay valid for the program's life.
    return parts;
}

const BusSwitchPart* findBusSwitchPart(std::string_view name)
{
    // Exact match on the name; nullptr for an unknown part.
    for (const BusSwitchPart& p : busSwitchParts())
        if (p.name == name)
            return &p;
    return nullptr;
}

// Pins beyond the part's range clamp to its last address: the PCA9540B has one, so any pins give
// 0x70; a PCA9548A with pins 5 sits at 0x75.
BusSwitch::BusSwitch(BusSwitchPart part, unsigned addressPins)
    : ChannelSelector(uint8_t(part.firstAddress + std::min<unsigned>(addressPins, unsigned(part.addressCount - 1))),
                      part.channels),
      part_(std::move(part))
{
}

uint32_t BusSwitch::decode(uint8_t control) const
{
    // Switch: each control bit below the channel count connects that channel; with 4 channels,
    // control 0x0B keeps 0x0B, channels 0, 1 and 3.
    if (!part_.multiplexer)
        return control & ((1u << part_.channels) - 1);
    if (!(control & part_.enableBit))
        return 0;
    // enableBit - 1 masks the channel number below the enable bit: PCA9547 control 0x0B has 0x08
    // set, n = 3, result 0x08; PCA9540B control 0x07 gives n = 3, not below 2, so nothing
    // connects.
    const int n = control & (part_.enableBit - 1);
    return n < part_.channels ? 1u << n : 0;
}

uint8_t BusSwitch::control() const
{
    std::lock_guard lock(mutex_);
    // Interrupt inputs are ORed in from bit 4 up.
    return uint8_t(control_ | (interrupts_ << 4));
}

void BusSwitch::setInterrupt(int input, bool asserted)
{
    std::lock_guard lock(mutex_);
    // Inputs the part lacks are ignored, so those bits keep reading 0.
    if (input < 0 || input >= part_.interruptInputs)
        return;
    if (asserted)
        interrupts_ = uint8_t(interrupts_ | (1u << input));
    else
        interrupts_ = uint8_t(interrupts_ & ~(1u << input));
}

size_t BusSwitch::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writeCount_;
}

// No register pointer: a read or a write goes straight to the control register.
void BusSwitch::ownStart(bool /*read*/) {}

bool BusSwitch::ownWrite(uint8_t byte)
{
    // Bits outside writeMask are dropped; every data byte overwrites control_, so the last byte
    // before STOP is the one applied.
    control_ = uint8_t(byte & part_.writeMask);
    written_ = true;
    ++writeCount_;
    return true;
}

uint8_t BusSwitch::ownRead()
{
    // A read shows a newly written value even before the STOP that connects it.
    return uint8_t(control_ | (interrupts_ << 4));
}

void BusSwitch::ownEnd()
{
    // A transfer that only read leaves connected_ unchanged.
    if (written_)
        connected_ = decode(control_);
    written_ = false;
}

uint32_t BusSwitch::connection() const
{
    return connected_;
}

std::shared_ptr<BusSwitch> makeBusSwitch(std::string_view name, unsigned addressPins)
{
    const BusSwitchPart* part = findBusSwitchPart(name);
    // nullptr for a part name busSwitchParts lacks.
    return part ? std::make_shared<BusSwitch>(*part, addressPins) : nullptr;
}

// ---- PCA9541 ---------------------------------------------------------------------------------

MasterSelector::MasterSelector(unsigned addressPins) : ChannelSelector(uint8_t(0x70 + std::min(addressPins, 15u)), 1)
{
}

bool MasterSelector::ownsAndOn() const
{
    // Master 0 owns the bus while both MYBUS bits match and the bus is on while the BUSON bits
    // differ: MYBUS 0/0 with BUSON 1/0 connects.
    return myBus0_ == myBus1_ && busOn0_ != busOn1_;
}

uint8_t MasterSelector::readLocked(int r) const
{
    switch (r) {
    case 0:
        return ie_;
    case 1:
        return uint8_t(myBus0_ | myBus1_ << 1 | busOn0_ << 2 | busOn1_ << 3 | busInit_ << 4 | testOn0_ << 6 |
                       ntestOn0_ << 7);
    case 2:
        // INTIN is live in bit 0; latched_ supplies bits 1..3.
        return uint8_t(intIn_ | latched_ | testOn0_ << 6 | ntestOn1_ << 7);
    default:
        // The command byte keeps two bits, so only pointer 3 lands here.
        return 0xFF;
    }
}

uint8_t MasterSelector::reg(int r) const
{
    std::lock_guard lock(mutex_);
    return readLocked(r);
}

void MasterSelector::settle(bool wasConnected)
{
    connected_ = ownsAndOn();
    if (connected_ && !wasConnected)
        latched_ |= 0x04;   // BUSOK
    // BUSLOST is set only when ownership moved, not when the bus was just switched off.
    if (!connected_ && wasConnected && !(myBus0_ == myBus1_))
        latched_ |= 0x08;   // BUSLOST: the other master owns it now
}

void MasterSelector::setOtherMaster(bool myBus, bool busOn, bool ntestOn)
{
    std::lock_guard lock(mutex_);
    // Master 1's side is applied at once rather than at a STOP, since it is set from outside the
    // bus.
    const bool was = connected_;
    myBus1_ = myBus;
    busOn1_ = busOn;
    ntestOn1_ = ntestOn;
    settle(was);
}

void MasterSelector::setInterruptInput(bool asserted)
{
    std::lock_guard lock(mutex_);
    intIn_ = asserted;
}

size_t MasterSelector::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writeCount_;
}

void MasterSelector::ownStart(bool read)
{
    // A write starts with the command byte; a read starts at the current pointer.
    phase_ = read ? Phase::Read : Phase::Pointer;
}

bool MasterSelector::ownWrite(uint8_t byte)
{
    switch (phase_) {
    case Phase::Pointer:
        // Only bits 1..0 are kept; pointer 3 is stored but not acknowledged.
        pointer_ = uint8_t(byte & 0x03);
        phase_ = Phase::Data;
        return pointer_ <= 2;
    // The phase stays Data, so further bytes go to the same register.
    case Phase::Data:
        if (pointer_ == 0) {
            ie_ = uint8_t(byte & 0x0F);
        } else if (pointer_ == 1) {
            myBus0_ = byte & 0x01;
            busOn0_ = byte & 0x04;
            busInit_ = byte & 0x10;
            testOn0_ = byte & 0x40;
            ntestOn0_ = byte & 0x80;
            // ownEnd applies the new control bits at STOP.
            wroteControl_ = true;
        } else if (pointer_ == 2) {
            // Register 2 is read only: the byte is refused and not counted.
            return false;   // read only
        }
        ++writeCount_;
        return true;
    default:
        return false;
    }
}

uint8_t MasterSelector::ownRead()
{
    // Data here means only the command byte was written before the repeated START; Idle and
    // Pointer give 0xFF.
    if (phase_ != Phase::Read && phase_ != Phase::Data)
        return 0xFF;
    phase_ = Phase::Read;
    const uint8_t v = readLocked(pointer_);
    // v already holds the latched bits when a bus read of register 2 clears them.
    if (pointer_ == 2)
        latched_ = 0;
    return v;
}

void MasterSelector::ownEnd()
{
    if (wroteControl_) {
        const bool was = connected_;
        settle(was);
        // A bus initialisation is done at once on the simulated bus.
        if (busInit_ && connected_)
            latched_ |= 0x02;
    }
    wroteControl_ = false;
    // Idle until the next ownStart, so stray reads return 0xFF.
    phase_ = Phase::Idle;
}

uint32_t MasterSelector::connection() const
{
    // Only channel 0 exists, bit 0.
    return connected_ ? 1u : 0u;
}

// ---- bench ---------------------------------------------------------------------------------------

void addBusSwitchBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    // Pins 1 give 7-bit 0x71, which is 0xE2 in the 8-bit form of the comments.
    auto pca9543 = makeBusSwitch("PCA9543A", 1);   // 0xE2
    pca9543->setInterrupt(1, true);
    auto pca9545 = makeBusSwitch("PCA9545A", 2);   // 0xE4
    pca9545->setInterrupt(0, true);
    pca9545->setInterrupt(2, true);
    auto pca9548 = makeBusSwitch("PCA9548A", 5);   // 0xEA
    auto pca9546 = makeBusSwitch("PCA9546A", 6);   // 0xEC
    auto pca9544 = makeBusSwitch("PCA9544A", 7);   // 0xEE
    pca9544->setInterrupt(2, true);
    auto pca9541 = std::make_shared<MasterSelector>(8);   // 0xF0
    pca9541->setInterruptInput(true);

    // The multiplexers without a free main-bus address, behind the PCA9548A.
    pca9548->channel(0).attach(makeBusSwitch("PCA9540B"));    // 0xE0
    pca9548->channel(3).attach(makeBusSwitch("PCA9547", 4));  // 0xE8
    // At 0x70 like the PCA9540B on channel 0; both answer together only when channels 0 and 5 are
    // both connected.
    pca9548->channel(5).attach(makeBusSwitch("PCA9542A", 0)); // 0xE0
    // Expanders at free addresses show what connecting a channel does.
    auto behind1 = makePCA9554A(5);   // 0x7A
    setIoExpanderInputs(*behind1, 0x96);
    pca9548->channel(1).attach(behind1);
    auto behind2 = makePCA9554A(7);   // 0x7E
    setIoExpanderInputs(*behind2, 0x69);
    pca9548->channel(2).attach(behind2);
    auto behind546 = makePCA9554A(6); // 0x7C
    setIoExpanderInputs(*behind546, 0x0F);
    pca9546->channel(3).attach(behind546);
    auto behind541 = makePCA9554(4);  // 0x48
    setIoExpanderInputs(*behind541, 0xF0);
    pca9541->channel(0).attach(behind541);

    // Only these chips join the main bus; everything behind a channel reaches it through them.
    adapter.attach(pca9543);
    adapter.attach(pca9545);
    adapter.attach(pca9548);
    adapter.attach(pca9546);
    adapter.attach(pca9544);
    adapter.attach(pca9541);
}

std::shared_ptr<BusSwitch> benchSwitchPCA9548A(SimI2cAdapter& adapter)
{
    return benchSwitch(adapter, "PCA9548A");
}

std::shared_ptr<BusSwitch> benchSwitch(SimI2cAdapter& adapter, std::string_view part)
{
    for (const auto& t : adapter.bus().targets())
        if (auto s = std::dynamic_pointer_cast<BusSwitch>(t); s && s->part().name == part)
            return s;
    return nullptr;
}

} // namespace sim
