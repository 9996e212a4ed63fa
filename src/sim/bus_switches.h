#pragma once
// Chips that connect downstream buses to the bus they sit on: the I²C
// switches and multiplexers (PCA954x) and the PCA9541 2-to-1 master
// selector. While a channel is connected, the chips on it take part in every
// transfer of the main bus addressed to them, as if they were wired to it:
// a chip behind channel 2 answers only while channel 2 is connected. The
// selecting chip's own address is served by the chip itself and is not
// passed on.
//
// From the data sheets:
// - a new channel selection takes effect at the STOP that ends the write of
//   the control register; until then the old channels stay connected;
// - power-on: no channel connected;
// - a switch connects every channel whose bit is set in its control
//   register; a multiplexer connects one channel while its enable bit is set
//   (control = enable | channel) and none for a channel number it lacks;
// - switches and multiplexers with interrupt logic show their INT0..INT3
//   inputs in control bits 4..7 (read only); bits a part does not define
//   read 0 and ignore writes;
// - a general call reaches the chips on the connected channels.

#include "sim/i2c_bus.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class ChannelSelector : public I2cTarget {
public:
    ChannelSelector(uint8_t address7, int channels);

    // The bus behind channel n (0-based).
    I2cBus& channel(int n);
    int channelCount() const { return int(channels_.size()); }
    uint8_t address() const;
    void setAddress(uint8_t address7);
    // false: the chip never acknowledges its own address.
    void setPresent(bool present);
    // Bit n set: channel n is connected now.
    uint32_t connectedChannels() const;

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool acceptsGeneralCall() const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

protected:
    // The chip's own side; all called with mutex_ held.
    virtual void ownStart(bool read) = 0;
    virtual bool ownWrite(uint8_t byte) = 0;
    virtual uint8_t ownRead() = 0;
    // STOP after a transfer that addressed the chip: a new selection takes
    // effect here.
    virtual void ownEnd() = 0;
    virtual uint32_t connection() const = 0;

    mutable std::mutex mutex_;

private:
    enum class Mode { Idle, Own, Forward };
    void endOwn();
    void restartForwarded();

    std::vector<std::unique_ptr<I2cBus>> channels_;
    uint8_t address_;
    bool present_ = true;
    Mode mode_ = Mode::Idle;
    uint32_t forwarded_ = 0;   // channels whose bus saw this transfer
};

// ---- switches and multiplexers ----------------------------------------------------------

struct BusSwitchPart {
    std::string name;         // "PCA9548A"
    int channels = 8;
    bool multiplexer = false;
    uint8_t enableBit = 0;    // multiplexers: the bit that connects the chosen channel
    uint8_t writeMask = 0xFF; // control bits a write sets
    int interruptInputs = 0;  // INTn inputs shown in bits 4..
    uint8_t firstAddress = 0x70;  // 7-bit, address pins low
    int addressCount = 8;
};

// Every switch and multiplexer the windows serve, in menu order.
const std::vector<BusSwitchPart>& busSwitchParts();
const BusSwitchPart* findBusSwitchPart(std::string_view name);

class BusSwitch : public ChannelSelector {
public:
    BusSwitch(BusSwitchPart part, unsigned addressPins = 0);

    const BusSwitchPart& part() const { return part_; }
    // The control register as a read returns it.
    uint8_t control() const;
    // INTn input asserted (the downstream device pulls its line low).
    void setInterrupt(int input, bool asserted);
    // Data bytes written to the control register since creation.
    size_t writeCount() const;

protected:
    void ownStart(bool read) override;
    bool ownWrite(uint8_t byte) override;
    uint8_t ownRead() override;
    void ownEnd() override;
    uint32_t connection() const override;

private:
    uint32_t decode(uint8_t control) const;

    const BusSwitchPart part_;
    uint8_t control_ = 0;
    uint32_t connected_ = 0;
    bool written_ = false;
    uint8_t interrupts_ = 0;
    size_t writeCount_ = 0;
};

std::shared_ptr<BusSwitch> makeBusSwitch(std::string_view name, unsigned addressPins = 0);

// ---- PCA9541 master selector ----------------------------------------------------------
// Two masters share one downstream bus; the adapter is master 0. Registers
// behind a command byte (bits 1..0; 3 is not acknowledged, the pointer does
// not move on):
// 0 IE: interrupt enable masks, bits 3..0 (BUSLOSTMSK, BUSOKMSK, BUSINITMSK,
//   INTINMSK); power-on 0.
// 1 Control as master 0 sees it: MYBUS (0), NMYBUS (1, master 1's MYBUS,
//   read only), BUSON (2), NBUSON (3, master 1's BUSON, read only),
//   BUSINIT (4), TESTON (6), NTESTON (7); bit 5 reads 0.
//   Master 0 owns the bus while MYBUS = NMYBUS; the bus is on while
//   BUSON != NBUSON. The downstream bus is connected to master 0 while it
//   owns the bus and the bus is on (taking effect at STOP).
// 2 Interrupt status, read only: INTIN (0, the downstream INT input),
//   BUSINIT (1, a bus initialisation was done), BUSOK (2, the bus was
//   connected to master 0), BUSLOST (3, master 1 took the bus while it was
//   connected to master 0), MYTEST (6, master 0's TESTON), NMYTEST (7,
//   master 1's NTESTON: master 1 asks for the bus). BUSINIT, BUSOK and
//   BUSLOST stay set until register 2 is read.
class MasterSelector : public ChannelSelector {
public:
    explicit MasterSelector(unsigned addressPins = 0);   // 0x70 + pins, 16 addresses

    uint8_t reg(int r) const;    // as master 0 reads it (reading 2 here clears nothing)
    // Master 1's side of the control register.
    void setOtherMaster(bool myBus, bool busOn, bool ntestOn = false);
    void setInterruptInput(bool asserted);
    size_t writeCount() const;

protected:
    void ownStart(bool read) override;
    bool ownWrite(uint8_t byte) override;
    uint8_t ownRead() override;
    void ownEnd() override;
    uint32_t connection() const override;

private:
    bool ownsAndOn() const;
    uint8_t readLocked(int r) const;
    void settle(bool wasConnected);

    enum class Phase { Idle, Pointer, Data, Read };
    Phase phase_ = Phase::Idle;
    uint8_t pointer_ = 0;
    bool wroteControl_ = false;
    uint8_t ie_ = 0;
    bool myBus0_ = false, myBus1_ = false, busOn0_ = false, busOn1_ = false;
    bool busInit_ = false, testOn0_ = false, ntestOn0_ = false, ntestOn1_ = false;
    bool intIn_ = false;
    uint8_t latched_ = 0;        // ISTAT bits 1..3
    bool connected_ = false;     // as applied at the last STOP
    size_t writeCount_ = 0;
};

// The bench: a PCA9543A at 0xE2 (its window's start address), PCA9545A 0xE4,
// PCA9548A 0xEA, PCA9546A 0xEC, PCA9544A 0xEE and a PCA9541 at 0xF0; the
// other addresses of 0xE0..0xEE belong to expanders. The PCA9540B (0xE0),
// PCA9547 (0xE8) and PCA9542A (0xE0) sit behind channels 0, 3 and 5 of the
// PCA9548A, where the main-bus chip at the same address answers along with
// them. Expanders behind PCA9548A channels 1 (0x7A) and 2 (0x7E), PCA9546A
// channel 3 (0x7C) and the PCA9541 (0x48) show what connecting a channel does.
void addBusSwitchBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);
// The bench's PCA9548A, which other families put chips behind; nullptr
// when the bench has none.
std::shared_ptr<BusSwitch> benchSwitchPCA9548A(SimI2cAdapter& adapter);
// The bench's switch of that part; nullptr when the bench has none.
std::shared_ptr<BusSwitch> benchSwitch(SimI2cAdapter& adapter, std::string_view part);

} // namespace sim
