// Chip models on the simulated bus: register files of the different
// families and 24-series EEPROMs, driven condition by condition.

#include "sim/eeprom24.h"
#include "sim/i2c_bus.h"
#include "sim/register_chip.h"
#include "bus_transfers.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;
using namespace bus_transfers;

namespace {

// Reads registers 0 to count-1 one by one through reg(), so a test can compare the whole register
// file with one expected vector.
Bytes regs(const RegisterChip& c)
{
    Bytes out;
    for (size_t i = 0; i < c.config().count; ++i)
        out.push_back(c.reg(i));
    return out;
}

// Eight registers at 7-bit address 0x20 whose reset values are 0x10 plus the index, so an
// untouched register shows its own number and a written one stands out.
RegisterChip::Config eightRegisters()
{
    RegisterChip::Config c;
    c.address = 0x20;
    c.count = 8;
    c.resetValues = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    return c;
}

// PCA9534-like port: input, output, polarity, configuration.
RegisterChip::Config ioPort(bool autoIncrement)
{
    RegisterChip::Config c;
    c.address = 0x38;
    c.count = 4;
    c.autoIncrement = autoIncrement;
    c.resetValues = {0x00, 0xFF, 0x00, 0xFF};
    // A write mask of 0x00 on register 0 leaves it unwritable while the write is still
    // acknowledged, as inputPort checks.
    c.writeMasks = {0x00, 0xFF, 0xFF, 0xFF};
    c.ports = {{0, 1, 3, 2}};
    return c;
}

} // namespace

class TestI2cChips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerPointer_data();
    void registerPointer();
    void inputPort();
    void registerNacks();
    void generalCallReset();
    void eepromWrites_data();
    void eepromWrites();
    void eepromBlockSelect();
    void eepromWriteCycle();
    void eepromSequentialReadWraps();
    void eepromRepeatedStartDropsWrite();
};

void TestI2cChips::registerPointer_data()
{
    QTest::addColumn<int>("variant"); // 0: auto-increment, 1: none, 2: flag 0x80
    QTest::addColumn<Bytes>("written");
    QTest::addColumn<Bytes>("regsAfter");
    QTest::addColumn<Bytes>("pointerForRead");
    QTest::addColumn<Bytes>("readBack");

    // Pointer 6 takes A0, 7 takes A1, and A2 wraps to register 0; reading from 7 then gives A1, A2
    // from register 0 and 0x11 from register 1.
    QTest::newRow("increments and wraps") << 0 << Bytes{0x06, 0xA0, 0xA1, 0xA2}
                                          << Bytes{0xA2, 0x11, 0x12, 0x13, 0x14, 0x15, 0xA0, 0xA1}
                                          << Bytes{0x07} << Bytes{0xA1, 0xA2, 0x11};
    // Without auto-increment, both data bytes land on register 1, so the later A1 wins.
    QTest::newRow("no increment: same register") << 1 << Bytes{0x01, 0xA0, 0xA1}
                                                 << Bytes{0x10, 0xA1, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}
                                                 << Bytes{0x01} << Bytes{0xA1, 0xA1};
    // Register mask 0x0F turns pointer 0x82 into register 2, and the set 0x80 flag makes it
    // increment; the read from 0x86 runs through 6 and 7 and wraps to 0.
    QTest::newRow("flag set: increments") << 2 << Bytes{0x82, 0xA0, 0xA1}
                                          << Bytes{0x10, 0x11, 0xA0, 0xA1, 0x14, 0x15, 0x16, 0x17}
                                          << Bytes{0x86} << Bytes{0x16, 0x17, 0x10};
    // With the flag clear, pointer 2 stays put, so A1 overwrites A0 and the read from 5 repeats
    // 0x15.
    QTest::newRow("flag clear: stays") << 2 << Bytes{0x02, 0xA0, 0xA1}
                                       << Bytes{0x10, 0x11, 0xA1, 0x13, 0x14, 0x15, 0x16, 0x17}
                                       << Bytes{0x05} << Bytes{0x15, 0x15};
    // A pointer-only write changes no register; the following plain read starts at register 3.
    QTest::newRow("pointer only") << 0 << Bytes{0x03} << Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}
                                  << Bytes{} << Bytes{0x13, 0x14};
}

void TestI2cChips::registerPointer()
{
    QFETCH(int, variant);
    QFETCH(Bytes, written);
    QFETCH(Bytes, regsAfter);
    QFETCH(Bytes, pointerForRead);
    QFETCH(Bytes, readBack);
    RegisterChip::Config c = eightRegisters();
    // Only variant 1 turns auto-increment off; variant 2 also adds the masks and the flag.
    c.autoIncrement = variant != 1;
    if (variant == 2) {
        c.registerMask = 0x0F;
        c.incrementMask = 0x0F;
        c.autoIncrementFlag = 0x80;
    }
    auto chip = std::make_shared<RegisterChip>(c);
    I2cBus bus;
    bus.attach(chip);
    QVERIFY(write(bus, 0x20, written));
    QCOMPARE(regs(*chip), regsAfter);
    // An empty pointer means a current-address read that continues from wherever the write left
    // the pointer.
    const Bytes got = pointerForRead.empty() ? read(bus, 0x20, readBack.size())
                                             : readAt(bus, 0x20, pointerForRead, readBack.size());
    QCOMPARE(got, readBack);
}

void TestI2cChips::inputPort()
{
    // Every transfer here touches one register, so both auto-increment settings must give the same
    // bytes.
    for (bool autoIncrement : {false, true}) {
        auto chip = std::make_shared<RegisterChip>(ioPort(autoIncrement));
        I2cBus bus;
        bus.attach(chip);
        chip->setInputPins(0, 0x5A);
        // Inputs after reset: every pin an input.
        QCOMPARE(readAt(bus, 0x38, {0x00}, 1), Bytes{0x5A});
        // Low nibble inputs, high nibble driven by the output register, bit 0 inverted.
        QVERIFY(write(bus, 0x38, {0x01, 0xC3}));
        QVERIFY(write(bus, 0x38, {0x02, 0x01}));
        QVERIFY(write(bus, 0x38, {0x03, 0x0F}));
        // The low nibble comes from the pins (A of 0x5A) and the high nibble from the output
        // register (C of 0xC3), giving 0xCA; polarity bit 0 flips it to 0xCB.
        QCOMPARE(readAt(bus, 0x38, {0x00}, 1), Bytes{0xCB});
        // The input register cannot be written.
        QVERIFY(write(bus, 0x38, {0x00, 0x77}));
        QCOMPARE(chip->reg(0), uint8_t(0x00));
        QCOMPARE(chip->reg(1), uint8_t(0xC3));
    }
}

void TestI2cChips::registerNacks()
{
    auto chip = std::make_shared<RegisterChip>(eightRegisters());
    I2cBus bus;
    bus.attach(chip);
    // No chip answers 0x21, so the address byte is not acknowledged and the read returns nothing.
    QVERIFY(!write(bus, 0x21, {0x00}));    // nobody there
    QVERIFY(read(bus, 0x21, 1).empty());
    chip->setPresent(false);
    QVERIFY(!write(bus, 0x20, {0x00}));
    chip->setPresent(true);
    chip->setNackData(true);
    // Raw bus calls separate the two acknowledgements: the address 0x40 (0x20 shifted) is taken,
    // and only the data byte is refused.
    QVERIFY(bus.start(0x40));
    QVERIFY(!bus.writeByte(0x00));
    bus.stop();
    chip->setNackData(false);

    RegisterChip::Config strict = eightRegisters();
    // With nackInvalidPointer set, pointer 8 (past the eight registers) is refused, while 7, the
    // last register, is accepted.
    strict.nackInvalidPointer = true;
    auto s = std::make_shared<RegisterChip>(strict);
    // The second chip moves off 0x20 so it does not answer together with the first.
    s->setAddress(0x22);
    bus.attach(s);
    QVERIFY(!write(bus, 0x22, {0x08}));
    QVERIFY(write(bus, 0x22, {0x07, 0x99}));
    QCOMPARE(s->reg(7), uint8_t(0x99));
}

void TestI2cChips::generalCallReset()
{
    RegisterChip::Config c = eightRegisters();
    c.generalCallReset = true;
    auto listening = std::make_shared<RegisterChip>(c);
    c.generalCallReset = false;
    c.address = 0x21;
    auto deaf = std::make_shared<RegisterChip>(c);
    I2cBus bus;
    bus.attach(listening);
    bus.attach(deaf);
    listening->setReg(0, 0xEE);
    deaf->setReg(0, 0xEE);
    // The general call 0x00 with byte 0x06 is acknowledged because the listening chip takes it;
    // only that chip returns to its reset value 0x10.
    QVERIFY(write(bus, 0x00, {0x06}));
    QCOMPARE(listening->reg(0), uint8_t(0x10));
    QCOMPARE(deaf->reg(0), uint8_t(0xEE));
}

void TestI2cChips::eepromWrites_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("addressBytes");
    QTest::addColumn<Bytes>("written");   // word address bytes, then data
    QTest::addColumn<QList<int>>("where"); // memory addresses of the data bytes

    // In each row, 'where' maps each data byte to its memory address, and -1 marks a byte
    // overwritten later in the same transfer.
    QTest::newRow("24C02 in page") << 256 << 8 << 1 << Bytes{0x10, 1, 2, 3} << QList<int>{0x10, 0x11, 0x12};
    QTest::newRow("24C02 page wrap") << 256 << 8 << 1 << Bytes{0x06, 1, 2, 3, 4} << QList<int>{6, 7, 0, 1};
    // Nine bytes into an eight-byte page from 0: the first lands at 0, the ninth wraps back onto
    // 0, so the first byte leaves no trace.
    QTest::newRow("24C02 more than a page") << 256 << 8 << 1 << Bytes{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                            << QList<int>{-1, 1, 2, 3, 4, 5, 6, 7, 0};
    // From 0x123E the third byte passes the end of the 32-byte page and wraps to its start,
    // 0x1220.
    QTest::newRow("24C64 two-byte address") << 8192 << 32 << 2 << Bytes{0x12, 0x3E, 1, 2, 3}
                                            << QList<int>{0x123E, 0x123F, 0x1220};
    QTest::newRow("24C256 top page") << 32768 << 64 << 2 << Bytes{0x7F, 0xFF, 1, 2}
                                     << QList<int>{0x7FFF, 0x7FC0};
}

void TestI2cChips::eepromWrites()
{
    QFETCH(int, size);
    QFETCH(int, page);
    QFETCH(int, addressBytes);
    QFETCH(Bytes, written);
    QFETCH(QList<int>, where);
    VirtualClock clock;
    // Untouched bytes read 0xA5, and each write cycle keeps the chip busy for 5000 microseconds of
    // the virtual clock, as eepromWriteCycle shows.
    auto ee = std::make_shared<Eeprom24>(Eeprom24::Config{"", size_t(size), size_t(page), addressBytes, 0x50, 5000, 0xA5}, clock);
    I2cBus bus;
    bus.attach(ee);
    QVERIFY(write(bus, 0x50, written));
    Bytes expected(size_t(size), 0xA5);
    const size_t first = size_t(addressBytes);
    for (int i = 0; i < where.size(); ++i)
        if (where[i] >= 0)
            expected[size_t(where[i])] = written[first + size_t(i)];
    QCOMPARE(ee->contents(), expected);
    // A whole page write, even one that wraps, counts as a single write cycle.
    QCOMPARE(ee->writeCycles(), size_t(1));
}

void TestI2cChips::eepromBlockSelect()
{
    VirtualClock clock;
    auto ee = std::make_shared<Eeprom24>(Eeprom24::Config{"24C16", 2048, 16, 1, 0x50, 5000, 0xA5}, clock);
    // 2048 bytes with one address byte is eight 256-byte blocks, chosen by the low three address
    // bits, so it answers 0x50 to 0x57; 0x53 with offset 0x10 is 3 × 256 + 0x10 = 0x310.
    QCOMPARE(int(ee->blockMask()), 0x07);
    for (int a = 0x4F; a <= 0x58; ++a)
        QCOMPARE(ee->respondsTo(uint8_t(a)), a >= 0x50 && a <= 0x57);
    I2cBus bus;
    bus.attach(ee);
    QVERIFY(write(bus, 0x53, {0x10, 0x42}));
    QCOMPARE(ee->byte(0x310), uint8_t(0x42));
    // Reading straight away would be refused, because the write cycle still runs.
    clock.advanceMs(5);
    QCOMPARE(readAt(bus, 0x53, {0x10}, 1), Bytes{0x42});
    QCOMPARE(readAt(bus, 0x50, {0x10}, 1), Bytes{0xA5});

    // A 24C04 takes one block bit; a 24C1024 one bit beyond its two-byte address.
    auto c04 = Eeprom24(Eeprom24::Config{"24C04", 512, 16, 1, 0x54, 5000, 0xA5}, clock);
    QCOMPARE(int(c04.blockMask()), 0x01);
    QVERIFY(c04.respondsTo(0x55) && !c04.respondsTo(0x56));
    auto c1024 = Eeprom24(Eeprom24::Config{"24C1024", 131072, 256, 2, 0x50, 5000, 0xA5}, clock);
    QCOMPARE(int(c1024.blockMask()), 0x01);
    auto c02 = Eeprom24(Eeprom24::Config{"24C02", 256, 8, 1, 0x52, 5000, 0xA5}, clock);
    QVERIFY(c02.respondsTo(0x52) && !c02.respondsTo(0x53) && !c02.respondsTo(0x50));
}

void TestI2cChips::eepromWriteCycle()
{
    VirtualClock clock;
    auto ee = std::make_shared<Eeprom24>(Eeprom24::Config{"24C02", 256, 8, 1, 0x50, 5000, 0xA5}, clock);
    I2cBus bus;
    bus.attach(ee);
    // A word address alone (a read's dummy write) starts no write cycle.
    QVERIFY(write(bus, 0x50, {0x00}));
    QVERIFY(!ee->busy());
    QVERIFY(write(bus, 0x50, {0x00, 0x11}));
    QVERIFY(ee->busy());
    // The refused write stores nothing, which is why byte 1 still reads 0xA5 below.
    QVERIFY(!write(bus, 0x50, {0x01, 0x22}));  // not acknowledged while busy
    // At 4999 microseconds the chip is still busy; one more microsecond ends the 5000 microsecond
    // cycle.
    clock.advanceUs(4999);
    QVERIFY(read(bus, 0x50, 1).empty());
    clock.advanceUs(1);
    QVERIFY(!ee->busy());
    QCOMPARE(readAt(bus, 0x50, {0x00}, 2), (Bytes{0x11, 0xA5}));
    QCOMPARE(ee->writeCycles(), size_t(1));
}

void TestI2cChips::eepromSequentialReadWraps()
{
    VirtualClock clock;
    auto ee = std::make_shared<Eeprom24>(Eeprom24::Config{"24C02", 256, 8, 1, 0x50, 5000, 0xA5}, clock);
    for (size_t i = 0; i < 256; ++i)
        ee->setByte(i, uint8_t(i));
    I2cBus bus;
    bus.attach(ee);
    // The 256-byte array wraps past 0xFF to 0x00 during a sequential read.
    QCOMPARE(readAt(bus, 0x50, {0xFE}, 4), (Bytes{0xFE, 0xFF, 0x00, 0x01}));
    // Current-address read carries on from there.
    QCOMPARE(read(bus, 0x50, 1), Bytes{0x02});
}

void TestI2cChips::eepromRepeatedStartDropsWrite()
{
    VirtualClock clock;
    auto ee = std::make_shared<Eeprom24>(Eeprom24::Config{"24C02", 256, 8, 1, 0x50, 5000, 0xA5}, clock);
    auto other = std::make_shared<RegisterChip>(eightRegisters());
    I2cBus bus;
    bus.attach(ee);
    bus.attach(other);
    // Data, then a repeated START to another chip and STOP: nothing is programmed.
    QVERIFY(write(bus, 0x50, {0x00, 0x99}, false));
    QCOMPARE(read(bus, 0x20, 1), Bytes{0x10});
    QCOMPARE(ee->byte(0), uint8_t(0xA5));
    QVERIFY(!ee->busy());
    // Same with a repeated START to the EEPROM itself.
    QVERIFY(write(bus, 0x50, {0x00, 0x99}, false));
    QCOMPARE(read(bus, 0x50, 1), Bytes{0xA5});
    QCOMPARE(ee->writeCycles(), size_t(0));
}

// Only chip models are driven here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestI2cChips)
#include "test_i2c_chips.moc"
