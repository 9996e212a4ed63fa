// Bus switches, multiplexers, the master selector, the non-volatile
// registers and the agile I/O expanders, driven through the simulated
// adapter with the command packets a window sends; replies checked byte for
// byte.

#include "sim/agile_expanders.h"
#include "sim/bus_switches.h"
#include "sim/io_expanders.h"
#include "sim/nv_registers.h"
#include "sim/sim_i2c_adapter.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;

namespace {

// Turns space-separated hex words into bytes, so "00 5A" gives {0x00, 0x5A}; empty words are
// skipped, and a word that toUInt cannot parse becomes 0.
Bytes hex(const char* text)
{
    Bytes out;
    for (const QString& word : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(uint8_t(word.toUInt(nullptr, 16)));
    return out;
}

// Owns a clock and the simulated adapter built on it; clock is declared first, so it is
// constructed before the adapter that takes it.
struct Wire {
    VirtualClock clock;
    SimI2cAdapter adapter{clock};

    // One packet out, its whole reply back.
    Bytes exchange(const Bytes& packet)
    {
        // The packet goes out on endpoint 0x02 and the reply is read from 0x82 into a 64-byte
        // buffer.
        adapter.bulkOut(0x02, packet);
        Bytes reply(64);
        const Transfer t = adapter.bulkIn(0x82, reply);
        // The buffer is cut to the bytes actually returned; any outcome other than Ok gives an
        // empty reply, which matches no expected hex string.
        reply.resize(t.outcome == Outcome::Ok ? t.count : 0);
        return reply;
    }
    // 8-bit address, register, one byte.
    Bytes readReg(uint8_t a8, uint8_t r, int n = 1)
    {
        // The packet carries the count n as its sixth byte, then the write address, the read
        // address a8 | 1 and the register pointer. In the tests, a reply is 0x00 followed by the n
        // data bytes, or a lone 0x01 when the address goes unanswered.
        return exchange({0x01, 0x40, 0x00, 0x01, 0x00, uint8_t(n), a8, uint8_t(a8 | 1), r});
    }
    Bytes write(uint8_t a8, const Bytes& payload)
    {
        // The fourth byte is the payload length and the fifth the write address. The tests expect
        // a reply of 0x00 when every byte is taken and 0x02 when a byte is refused.
        Bytes p{0x01, 0x00, 0x00, uint8_t(payload.size()), a8};
        p.insert(p.end(), payload.begin(), payload.end());
        return exchange(p);
    }
    // A plain read: only the count and the read address a8 | 1, with no register pointer sent
    // first.
    Bytes read(uint8_t a8, int n) { return exchange({0x01, 0x20, 0x00, uint8_t(n), uint8_t(a8 | 1)}); }
};

} // namespace

// Each slot builds its own Wire or I2cBus and its own devices, so no device state carries from one
// test to the next.
class TestSwitchAndAgileModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A chip behind channel 2 answers only while channel 2 is connected.
    void switchConnectsItsChannels()
    {
        Wire w;
        auto sw = makeBusSwitch("PCA9548A", 0);    // 0xE0
        auto behind = makePCA9554(4);              // 0x48
        setIoExpanderInputs(*behind, 0x5A);
        sw->channel(2).attach(behind);
        w.adapter.attach(sw);

        // No control byte has been written yet, so the switch connects nothing and the reply is
        // the lone 0x01.
        QCOMPARE(w.readReg(0x48, 0x00), hex("01"));
        // 0x02 sets only bit 1 of the control byte, and the chip hangs on channel 2, so it stays
        // unreachable.
        QCOMPARE(w.write(0xE0, {0x02}), hex("00"));        // channel 1 only
        QCOMPARE(w.readReg(0x48, 0x00), hex("01"));
        QCOMPARE(w.write(0xE0, {0x04}), hex("00"));        // channel 2
        // The data byte is the 0x5A given through setIoExpanderInputs.
        QCOMPARE(w.readReg(0x48, 0x00), hex("00 5A"));
        QCOMPARE(w.write(0x48, {0x01, 0x3C}), hex("00"));
        QCOMPARE(behind->reg(1), uint8_t(0x3C));
        // A plain read of the switch returns the control byte last written, 0x04.
        QCOMPARE(w.read(0xE0, 1), hex("00 04"));
        QCOMPARE(w.write(0xE0, {0x00}), hex("00"));
        QCOMPARE(w.readReg(0x48, 0x00), hex("01"));
        // connectedChannels is a bit mask of channels, and it is 0 once 0x00 is written.
        QCOMPARE(sw->connectedChannels(), 0u);
    }

    // The new selection holds from the STOP on, not from the data byte.
    void selectionTakesEffectAtStop()
    {
        auto sw = makeBusSwitch("PCA9546A", 0);
        auto behind = makePCA9554(0);   // 0x20
        sw->channel(0).attach(behind);
        // A bare I2cBus lets the test place START, data and STOP one at a time. Here start takes
        // the 8-bit address: 0xE0 for the switch, and 0x40 for the chip at 7-bit 0x20.
        I2cBus bus;
        bus.attach(sw);
        QVERIFY(bus.start(0xE0));
        QVERIFY(bus.writeByte(0x01));
        QCOMPARE(sw->connectedChannels(), 0u);
        QVERIFY(!bus.start(0x40));      // repeated START: channel 0 not yet there
        QCOMPARE(sw->connectedChannels(), 0u);
        bus.stop();
        // The selection is written again in a fresh transaction. The mask reads 1, channel 0, only
        // after that transaction's stop.
        QVERIFY(bus.start(0xE0));
        QVERIFY(bus.writeByte(0x01));
        bus.stop();
        QCOMPARE(sw->connectedChannels(), 1u);
        // The chip at 0x40 now acknowledges through channel 0.
        QVERIFY(bus.start(0x40));
        bus.stop();
    }

    // Each row gives part, byte written, byte read back and mask connected. PCA9540B keeps three
    // bits, so 0xFF reads 0x07 and connects nothing. PCA9544A reads 0x47 back as 0x07 and connects
    // channel 3, mask 0x8; 0x03, with bit 2 clear, connects none. PCA9547 turns 0x0F into channel
    // 7, mask 0x80. PCA9543A and PCA9545A use their low two and four bits as the mask itself: 0xFF
    // gives 0x03 and 0x35 gives 0x05. PCA9548A uses all eight.
    void controlByteDecodes_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("readBack");
        QTest::addColumn<int>("connected");
        QTest::newRow("9540B none") << "PCA9540B" << 0x00 << 0x00 << 0x0;
        QTest::newRow("9540B ch0") << "PCA9540B" << 0x04 << 0x04 << 0x1;
        QTest::newRow("9540B ch1") << "PCA9540B" << 0x05 << 0x05 << 0x2;
        QTest::newRow("9540B 6 none") << "PCA9540B" << 0x06 << 0x06 << 0x0;
        QTest::newRow("9540B 7 none") << "PCA9540B" << 0xFF << 0x07 << 0x0;
        QTest::newRow("9544A ch3") << "PCA9544A" << 0x47 << 0x07 << 0x8;
        QTest::newRow("9544A off") << "PCA9544A" << 0x03 << 0x03 << 0x0;
        QTest::newRow("9547 ch7") << "PCA9547" << 0x0F << 0x0F << 0x80;
        QTest::newRow("9547 bit3 clear") << "PCA9547" << 0x05 << 0x05 << 0x0;
        QTest::newRow("9543A") << "PCA9543A" << 0xFF << 0x03 << 0x3;
        QTest::newRow("9545A") << "PCA9545A" << 0x35 << 0x05 << 0x5;
        QTest::newRow("9548A") << "PCA9548A" << 0x81 << 0x81 << 0x81;
    }
    // One part per row on a fresh Wire; each is built with index 0, so each answers at 0xE0.
    void controlByteDecodes()
    {
        QFETCH(QString, part);
        QFETCH(int, written);
        QFETCH(int, readBack);
        QFETCH(int, connected);
        Wire w;
        auto sw = makeBusSwitch(part.toStdString(), 0);
        w.adapter.attach(sw);
        QCOMPARE(w.write(0xE0, {uint8_t(written)}), hex("00"));
        QCOMPARE(w.read(0xE0, 1), (Bytes{0x00, uint8_t(readBack)}));
        QCOMPARE(sw->connectedChannels(), uint32_t(connected));
    }

    void interruptInputsShowInTheUpperBits()
    {
        Wire w;
        // Index 1 places the switch at 0xE2, one 8-bit address step above 0xE0.
        auto sw = makeBusSwitch("PCA9545A", 1);   // 0xE2
        w.adapter.attach(sw);
        sw->setInterrupt(0, true);
        sw->setInterrupt(2, true);
        // The written 0xF2 keeps only its low nibble, 0x2. The reply 0x52 adds bits 4 and 6 from
        // interrupt inputs 0 and 2.
        QCOMPARE(w.write(0xE2, {0xF2}), hex("00"));
        QCOMPARE(w.read(0xE2, 1), hex("00 52"));
        // Dropping input 0 clears bit 4, leaving 0x42.
        sw->setInterrupt(0, false);
        QCOMPARE(w.read(0xE2, 1), hex("00 42"));
        // A switch without interrupt logic has nothing there.
        auto plain = makeBusSwitch("PCA9546A", 2);
        plain->setInterrupt(0, true);
        // The second switch goes on the same adapter at index 2, address 0xE4. It reads 0x00
        // although input 0 is set and nothing was written to it.
        w.adapter.attach(plain);
        QCOMPARE(w.read(0xE4, 1), hex("00 00"));
    }

    // Master 0 takes the bus, sees BUSOK, then loses it to master 1.
    void masterSelectorOwnership()
    {
        Wire w;
        // Index 0 puts the selector at 0xE0; setInterruptInput drives the INTIN flag seen in
        // register 2.
        auto sel = std::make_shared<MasterSelector>(0);   // 0xE0
        auto behind = makePCA9554(0);                     // 0x40
        sel->channel(0).attach(behind);
        sel->setInterruptInput(true);
        w.adapter.attach(sel);

        // The pointer byte in readReg selects a selector register, so register 1 can be read
        // without a separate write.
        QCOMPARE(w.readReg(0xE0, 0x01), hex("00 00"));     // owned by master 0, bus off
        // Until BUSON is set, the chip at 0x40 is cut off and only the lone 0x01 comes back.
        QCOMPARE(w.readReg(0x40, 0x03), hex("01"));
        QCOMPARE(w.write(0xE0, {0x01, 0x04}), hex("00"));  // BUSON
        QCOMPARE(w.readReg(0x40, 0x03), hex("00 FF"));
        QCOMPARE(w.readReg(0xE0, 0x02), hex("00 05"));     // BUSOK, INTIN
        // The first read of register 2 cleared BUSOK, so the second shows only INTIN.
        QCOMPARE(w.readReg(0xE0, 0x02), hex("00 01"));     // BUSOK read away
        sel->setOtherMaster(true, false, true);            // master 1 takes it
        QCOMPARE(w.readReg(0xE0, 0x01), hex("00 06"));     // NMYBUS, BUSON
        QCOMPARE(w.readReg(0xE0, 0x02), hex("00 89"));     // NMYTEST, BUSLOST, INTIN
        // With the bus taken by master 1, 0x40 goes unanswered again.
        QCOMPARE(w.readReg(0x40, 0x03), hex("01"));
        // Read-only bits and register 2 ignore writes; register 3 is refused.
        QCOMPARE(w.write(0xE0, {0x00, 0xFF}), hex("00"));
        // Of the 0xFF written to register 0, it reads back only 0x0F.
        QCOMPARE(sel->reg(0), uint8_t(0x0F));
        QCOMPARE(w.write(0xE0, {0x02, 0xFF}), hex("02"));
        QCOMPARE(w.write(0xE0, {0x03}), hex("02"));
        QCOMPARE(w.write(0xE0, {0x01, 0x40}), hex("00"));  // TESTON
        // Register 2 reads 0xC1 once TESTON is written to register 1.
        QCOMPARE(w.readReg(0xE0, 0x02), hex("00 C1"));     // NMYTEST, MYTEST, INTIN
    }

    void nonVolatileBytes()
    {
        Wire w;
        // The PCA8550 takes no index and answers at 0x9C. The other two take an index: 0 gives
        // 0x98 and 1 gives 0x9A.
        auto pca8550 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA8550);
        auto pca9561 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA9561, 0);   // 0x98
        auto pca9560 = std::make_shared<NvRegisterChip>(NvRegisterChip::Kind::PCA9560, 1);   // 0x9A
        w.adapter.attach(pca8550);
        w.adapter.attach(pca9561);
        w.adapter.attach(pca9560);

        // A single byte with no pointer: 0xF4 reads back 0x14, only its low five bits (0xF4 &
        // 0x1F).
        QCOMPARE(w.write(0x9C, {0xF4}), hex("00"));
        QCOMPARE(w.read(0x9C, 1), hex("00 14"));
        // The stored byte survives powerCycle, so eeprom(0) still holds 0x14.
        pca8550->powerCycle();
        QCOMPARE(pca8550->eeprom(0), uint8_t(0x14));

        // Pointer 0, then four registers. The fourth reads 0x3F from 0xFF, so it keeps six bits.
        QCOMPARE(w.write(0x98, {0x00, 0x11, 0x22, 0x33, 0xFF}), hex("00"));
        QCOMPARE(w.readReg(0x98, 0x00, 4), hex("00 11 22 33 3F"));
        pca9561->setMuxIn(0x2A);
        // Pointer 0xFF returns the mux input pins set by setMuxIn, not a stored register.
        QCOMPARE(w.readReg(0x98, 0xFF), hex("00 2A"));
        QCOMPARE(pca9561->command(), uint8_t(0x00));      // a pointer, not a command
        // A lone 0xF8 is taken as a command. muxOut then carries 0x33, the byte stored in register
        // 2.
        QCOMPARE(w.write(0x98, {0xF8}), hex("00"));
        QCOMPARE(pca9561->command(), uint8_t(0xF8));
        QCOMPARE(pca9561->muxOut(), uint8_t(0x33));
        QCOMPARE(w.write(0x98, {0x04}), hex("02"));       // no register 4

        QCOMPARE(w.write(0x9A, {0x00, 0x12, 0x34}), hex("00"));
        QCOMPARE(w.readReg(0x9A, 0x00, 2), hex("00 12 34"));
        // On the PCA9560, command 0xFC puts register 1's value, 0x34, on muxOut.
        QCOMPARE(w.write(0x9A, {0xFC}), hex("00"));
        QCOMPARE(pca9560->muxOut(), uint8_t(0x34));
    }

    // Register pairs: the pointer toggles within the pair; no other
    // command byte is acknowledged.
    void pcal9555aPairsAndPins()
    {
        Wire w;
        auto chip = makeAgileExpander("PCAL9555A", 0);   // 0x40
        w.adapter.attach(chip);
        // The pair 0x40/0x41 reads FF FF at power-on.
        QCOMPARE(w.readReg(0x40, 0x40, 2), hex("00 FF FF"));
        // The write starts at 0x41 and the pointer toggles back to 0x40, so 0x12 lands in 0x41 and
        // 0x34 in 0x40.
        QCOMPARE(w.write(0x40, {0x41, 0x12, 0x34}), hex("00"));
        QCOMPARE(chip->reg(0x41), uint8_t(0x12));
        QCOMPARE(chip->reg(0x40), uint8_t(0x34));
        // Both 0x08 and 0x4E get 0x02, refused as command bytes.
        QCOMPARE(w.write(0x40, {0x08, 0x00}), hex("02"));
        QCOMPARE(w.write(0x40, {0x4E}), hex("02"));

        // Pull-down on floating inputs, then port 0 pins 0..3 as outputs low.
        QCOMPARE(w.write(0x40, {0x46, 0xFF, 0x00}), hex("00"));   // pull enable port 0
        QCOMPARE(w.write(0x40, {0x48, 0x0F, 0xFF}), hex("00"));   // pull-ups on pins 3..0
        // On port 0, pins 3..0 read high through pull-ups and pins 7..4 low through pull-downs,
        // giving 0x0F. Port 1 had its pulls disabled by the 0x00 and reads 0xFF.
        QCOMPARE(w.readReg(0x40, 0x00, 2), hex("00 0F FF"));
        QCOMPARE(w.write(0x40, {0x02, 0x0A, 0xFF}), hex("00"));
        // Configuration 0xF0 makes pins 3..0 outputs. They drive 0x0A while pins 7..4 stay pulled
        // down, so the input reads 0x0A.
        QCOMPARE(w.write(0x40, {0x06, 0xF0, 0xFF}), hex("00"));
        QCOMPARE(w.readReg(0x40, 0x00), hex("00 0A"));
        // Open drain on port 0: a 1 lets the pin go to its pull resistor.
        QCOMPARE(w.write(0x40, {0x02, 0x0F}), hex("00"));
        QCOMPARE(w.write(0x40, {0x48, 0x00}), hex("00"));   // pull-downs
        // Push-pull outputs drive 0x0F whatever the pulls, now all set to pull down.
        QCOMPARE(w.readReg(0x40, 0x00), hex("00 0F"));
        QCOMPARE(w.write(0x40, {0x4F, 0xFF}), hex("00"));
        // Register 0x4F keeps only 0x03 of the 0xFF written.
        QCOMPARE(chip->reg(0x4F), uint8_t(0x03));
        QCOMPARE(w.readReg(0x40, 0x00), hex("00 00"));
    }

    void interruptsAndLatch()
    {
        Wire w;
        auto chip = makeAgileExpander("PCAL9538A", 0);   // 0xE0
        w.adapter.attach(chip);
        // Port 0 is driven with all pins low, so the input reads 0x00.
        chip->drivePins(0, 0xFF, 0x00);
        QCOMPARE(w.readReg(0xE0, 0x00), hex("00 00"));
        QCOMPARE(w.write(0xE0, {0x45, 0xFC}), hex("00"));   // pins 0, 1 unmasked
        QCOMPARE(w.write(0xE0, {0x42, 0x02}), hex("00"));   // pin 1 latched
        // Pins 0, 1 and 2 go high. Pin 2 is masked, so interrupt status shows 0x03.
        chip->drivePins(0, 0xFF, 0x07);
        QCOMPARE(w.readReg(0xE0, 0x46), hex("00 03"));      // pin 2 masked
        chip->drivePins(0, 0xFF, 0x00);
        QCOMPARE(w.readReg(0xE0, 0x46), hex("00 02"));      // pin 0 back, pin 1 held
        QCOMPARE(w.readReg(0xE0, 0x00), hex("00 02"));      // the latched level
        // Reading the input port cleared pin 1's status and released its latch, so both registers
        // now read 0.
        QCOMPARE(w.readReg(0xE0, 0x46), hex("00 00"));
        QCOMPARE(w.readReg(0xE0, 0x00), hex("00 00"));
        QCOMPARE(w.write(0xE0, {0x46, 0xFF}), hex("00"));   // read only
        // A lone 0x47 is refused with 0x02.
        QCOMPARE(w.write(0xE0, {0x47}), hex("02"));
    }

    // Bit 7 of the command byte moves the pointer through the map.
    void pcal6524AutoIncrementEdgesAndReset()
    {
        Wire w;
        auto chip = makeAgileExpander("PCAL6524", 0);    // 0x40
        w.adapter.attach(chip);
        // 0x84 has bit 7 set, so the three bytes fill 0x04, 0x05 and 0x06 in turn.
        QCOMPARE(w.write(0x40, {0x84, 0xFF, 0x00, 0x5A}), hex("00"));
        QCOMPARE(chip->reg(0x04), uint8_t(0xFF));
        QCOMPARE(chip->reg(0x05), uint8_t(0x00));
        QCOMPARE(chip->reg(0x06), uint8_t(0x5A));
        // Without bit 7, both bytes go to 0x08. The last one, 0x02, stays and 0x09 is untouched.
        QCOMPARE(w.write(0x40, {0x08, 0x01, 0x02}), hex("00"));   // no AI: one register
        QCOMPARE(chip->reg(0x08), uint8_t(0x02));
        QCOMPARE(chip->reg(0x09), uint8_t(0x00));
        // 0xF4 is 0x74 with auto-increment, filling 0x74 to 0x76.
        QCOMPARE(w.write(0x40, {0xF4, 0x03, 0x00, 0x21}), hex("00"));
        QCOMPARE(w.readReg(0x40, 0xF4, 3), hex("00 03 00 21"));
        // From 0x76 the pointer wraps to the input port at 0x00. The inputs read high, and 0x08
        // holds 0x02, so the byte is 0xFF ^ 0x02 = 0xFD.
        QCOMPARE(w.readReg(0x40, 0xF6, 2), hex("00 21 FD"));     // 0x76, then 0x00 (pin 0.1 inverted)
        // 0xC0 reads six registers from 0x40 on, all 0xFF at power-on.
        QCOMPARE(w.readReg(0x40, 0xC0, 6), hex("00 FF FF FF FF FF FF"));
        QCOMPARE(w.write(0x40, {0x03}), hex("02"));

        // Rising edge on pin 0.1, cleared through 0x68.
        QCOMPARE(w.write(0x40, {0x08, 0x00}), hex("00"));
        // Polarity inversion was just cleared, so the low pins read 0 as driven.
        chip->drivePins(0, 0xFF, 0x00);
        QCOMPARE(w.readReg(0x40, 0x00), hex("00 00"));
        // Mask 0xFD unmasks only pin 0.1, and 0x04 in 0x60 selects the edge for that pin.
        QCOMPARE(w.write(0x40, {0x54, 0xFD}), hex("00"));
        QCOMPARE(w.write(0x40, {0x60, 0x04}), hex("00"));
        // A high pulse and back: the rising edge stays recorded though the pin is low again.
        chip->drivePins(0, 0xFF, 0x02);
        chip->drivePins(0, 0xFF, 0x00);
        QCOMPARE(w.readReg(0x40, 0x58), hex("00 02"));
        // Reading 0x6C returns 0 and leaves the status in 0x58 set.
        QCOMPARE(w.readReg(0x40, 0x6C), hex("00 00"));
        QCOMPARE(w.readReg(0x40, 0x58), hex("00 02"));    // input status kept it
        // Writing 0x02 to 0x68 clears status bit 1; 0x68 itself reads back 0.
        QCOMPARE(w.write(0x40, {0x68, 0x02}), hex("00"));
        QCOMPARE(w.readReg(0x40, 0x58), hex("00 00"));
        QCOMPARE(w.readReg(0x40, 0x68), hex("00 00"));

        // General call 0x00 with 0x06 resets the registers written above. 0x04, 0x06 and 0x54
        // return to 0xFF, and 0x74 to 0x00.
        QCOMPARE(w.write(0x00, {0x06}), hex("00"));         // software reset
        QCOMPARE(chip->reg(0x04), uint8_t(0xFF));
        QCOMPARE(chip->reg(0x06), uint8_t(0xFF));
        QCOMPARE(chip->reg(0x74), uint8_t(0x00));
        QCOMPARE(chip->reg(0x54), uint8_t(0xFF));
    }

    void pca9557PowerOn()
    {
        Wire w;
        // Index 7 gives 0x3E; the input pins are set to 0xA5 before the chip is attached.
        auto chip = makePCA9557(7);    // 0x3E
        chip->setInputPins(0, 0xA5);
        w.adapter.attach(chip);
        QCOMPARE(w.readReg(0x3E, 0x01), hex("00 00"));
        // Polarity powers on at 0xF0, so the input 0xA5 reads 0xA5 ^ 0xF0 = 0x55.
        QCOMPARE(w.readReg(0x3E, 0x02), hex("00 F0"));
        QCOMPARE(w.readReg(0x3E, 0x03), hex("00 FF"));
        QCOMPARE(w.readReg(0x3E, 0x00), hex("00 55"));     // pins 7..4 inverted
        // There is no register 4, so the write is refused with 0x02.
        QCOMPARE(w.write(0x3E, {0x04, 0x00}), hex("02"));
    }
};

QTEST_GUILESS_MAIN(TestSwitchAndAgileModels)
#include "test_switch_and_agile_models.moc"
