// The simulated expanders beyond the four-register ones, and the reserved
// addresses the simulated bus answers for them, driven the way any master
// would drive them. Expected bytes come from the data sheets, written out.

#include "sim/pca9698.h"
#include "sim/quasi_expanders.h"
#include "sim/register_arrays.h"

#include <QTest>

using Bytes = std::vector<uint8_t>;

namespace {

struct Bus {
    sim::I2cBus bus;

    // START, the bytes, STOP; true when everything was acknowledged.
    bool write(uint8_t address8, const Bytes& bytes)
    {
        bool ack = bus.start(address8);
        for (uint8_t b : bytes)
            ack = ack && bus.writeByte(b);
        bus.stop();
        return ack;
    }
    // START, the sub-address bytes, repeated START, `count` bytes; empty on a NACK.
    Bytes writeRead(uint8_t address8, const Bytes& sub, int count)
    {
        bool ack = bus.start(address8);
        for (uint8_t b : sub)
            ack = ack && bus.writeByte(b);
        ack = ack && bus.start(uint8_t(address8 | 1));
        Bytes out;
        for (int i = 0; ack && i < count; ++i)
            out.push_back(bus.readByte(i + 1 < count));
        bus.stop();
        return out;
    }
    Bytes read(uint8_t address8, int count)
    {
        Bytes out;
        if (bus.start(uint8_t(address8 | 1)))
            for (int i = 0; i < count; ++i)
                out.push_back(bus.readByte(i + 1 < count));
        bus.stop();
        return out;
    }
};

} // namespace

class TestExpanderChips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quasiPartsTable_data();
    void quasiPartsTable();
    void quasiPorts();
    void generalCallResetsOnlyThePartsThatTakeIt();
    void deviceIdThroughReservedAddress();
    void softwareResetAddress();
    void alertResponseLowestAddressWins();
    void pca9555PairsToggle();
    void pca9574AutoIncrementAndMasks();
    void pca9575WithoutFlagStaysOnOneRegister();
    void pca9502Registers();
    void pca9698CategoriesAndConfiguration();
};

void TestExpanderChips::quasiPartsTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ports");
    QTest::addColumn<bool>("pca967x");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("PCF8574") << "PCF8574" << 1 << false << 8 << 0x40 << 0x4E;
    QTest::newRow("PCF8574A") << "PCF8574A" << 1 << false << 8 << 0x70 << 0x7E;
    QTest::newRow("PCA8574") << "PCA8574" << 1 << false << 8 << 0x40 << 0x4E;
    QTest::newRow("PCA8574A") << "PCA8574A" << 1 << false << 8 << 0x70 << 0x7E;
    QTest::newRow("PCA9670") << "PCA9670" << 1 << true << 64 << 0x20 << 0xEE;
    QTest::newRow("PCA9672") << "PCA9672" << 1 << true << 16 << 0x20 << 0x56;
    QTest::newRow("PCA9674") << "PCA9674" << 1 << true << 64 << 0x20 << 0xEE;
    QTest::newRow("PCA9674A") << "PCA9674A" << 1 << true << 62 << 0x02 << 0xFE;
    QTest::newRow("PCF8575") << "PCF8575" << 2 << false << 8 << 0x40 << 0x4E;
    QTest::newRow("PCA8575") << "PCA8575" << 2 << false << 8 << 0x40 << 0x4E;
    QTest::newRow("PCA9671") << "PCA9671" << 2 << true << 64 << 0x20 << 0xEE;
    QTest::newRow("PCA9673") << "PCA9673" << 2 << true << 16 << 0x28 << 0x5E;
    QTest::newRow("PCA9675") << "PCA9675" << 2 << true << 64 << 0x20 << 0xEE;
}

void TestExpanderChips::quasiPartsTable()
{
    QFETCH(QString, name);
    const sim::QuasiPart* p = sim::findQuasiPart(name.toStdString());
    QVERIFY(p);
    QTEST(p->ports, "ports");
    QTEST(p->pca967x, "pca967x");
    QTEST(int(p->addresses.size()), "count");
    QTEST(int(p->addresses.front()), "first");
    QTEST(int(p->addresses.back()), "last");
    // Write addresses only, ascending, never the Device ID address.
    for (size_t i = 0; i < p->addresses.size(); ++i) {
        QCOMPARE(p->addresses[i] & 1, 0);
        QVERIFY(p->addresses[i] != 0xF8);
        if (i > 0)
            QVERIFY(p->addresses[i] > p->addresses[i - 1]);
    }
}

void TestExpanderChips::quasiPorts()
{
    Bus b;
    auto chip = sim::makeQuasiExpander(*sim::findQuasiPart("PCA9673"), 0x48);
    b.bus.attach(chip);
    QCOMPARE(b.read(0x48, 2), (Bytes{0xFF, 0xFF}));   // power-up latches high
    QVERIFY(b.write(0x48, {0xAA, 0x55}));
    QCOMPARE(chip->latch(0), uint8_t(0xAA));
    QCOMPARE(chip->latch(1), uint8_t(0x55));
    QVERIFY(b.write(0x48, {0x0F}));                      // one byte: port 0 only
    QCOMPARE(chip->latch(0), uint8_t(0x0F));
    QCOMPARE(chip->latch(1), uint8_t(0x55));
    chip->setOutsidePins(0, 0xFE);                       // pin 0 held low outside
    QCOMPARE(b.read(0x48, 3), (Bytes{0x0E, 0x55, 0x0E}));
    QVERIFY(!b.write(0x4A, {0x00}));                     // not its address

    auto eight = sim::makeQuasiExpander(*sim::findQuasiPart("PCF8574"), 0x40);
    Bus c;
    c.bus.attach(eight);
    QVERIFY(c.write(0x40, {0x12, 0x34}));                // one port: the last byte stays
    QCOMPARE(eight->latch(0), uint8_t(0x34));
    QCOMPARE(c.read(0x40, 2), (Bytes{0x34, 0x34}));
}

void TestExpanderChips::generalCallResetsOnlyThePartsThatTakeIt()
{
    Bus b;
    auto pca = sim::makeQuasiExpander(*sim::findQuasiPart("PCA9672"), 0x26);
    auto pcf = sim::makeQuasiExpander(*sim::findQuasiPart("PCF8574"), 0x40);
    b.bus.attach(pca);
    b.bus.attach(pcf);
    QVERIFY(b.write(0x26, {0x00}));
    QVERIFY(b.write(0x40, {0x00}));
    QVERIFY(b.write(0x00, {0x06}));
    QCOMPARE(pca->latch(0), uint8_t(0xFF));
    QCOMPARE(pcf->latch(0), uint8_t(0x00));

    Bus alone;
    alone.bus.attach(pcf);
    QVERIFY(!alone.write(0x00, {0x06}));   // nobody takes the general call
}

void TestExpanderChips::deviceIdThroughReservedAddress()
{
    Bus b;
    b.bus.attach(sim::makeQuasiExpander(*sim::findQuasiPart("PCA9672"), 0x26));
    b.bus.attach(sim::makeQuasiExpander(*sim::findQuasiPart("PCF8574"), 0x40));
    b.bus.attach(sim::makePCA9698(0x2E));
    // NXP: manufacturer 000; PCA9672 part 012; PCA9698 part 030; revision 0.
    QCOMPARE(b.writeRead(0xF8, {0x26}, 3), (Bytes{0x00, 0x00, 0x90}));
    QCOMPARE(b.writeRead(0xF8, {0x27}, 3), (Bytes{0x00, 0x00, 0x90}));   // the R/W bit is ignored
    QCOMPARE(b.writeRead(0xF8, {0x5C}, 3), (Bytes{0x00, 0x01, 0x80}));
    QCOMPARE(b.writeRead(0xF8, {0x40}, 3), Bytes{});   // no Device ID
    QCOMPARE(b.writeRead(0xF8, {0x50}, 3), Bytes{});   // nobody there
    QCOMPARE(b.read(0xF9, 3), Bytes{});               // not named first

    Bus none;
    none.bus.attach(sim::makeQuasiExpander(*sim::findQuasiPart("PCF8574"), 0x40));
    QVERIFY(!none.bus.start(0xF8));
    none.bus.stop();
}

void TestExpanderChips::softwareResetAddress()
{
    Bus b;
    auto pca9574 = sim::makePCA9574(0);
    auto pca9575 = sim::makePCA9575(1);
    auto pca9555 = sim::makePCA9555Family("PCA9539", 0);   // 0xE8
    b.bus.attach(pca9574);
    b.bus.attach(pca9575);
    b.bus.attach(pca9555);
    QVERIFY(b.write(0x40, {0x05, 0x3C}));
    QVERIFY(b.write(0x42, {0x0A, 0x77}));
    QVERIFY(b.write(0xE8, {0x02, 0x11}));

    QVERIFY(!b.write(0x06, {0xA5, 0x00}));   // wrong second byte: refused, nothing reset
    QCOMPARE(pca9574->reg(5), uint8_t(0x3C));
    QVERIFY(b.write(0x06, {0xA5, 0x5A}));
    QCOMPARE(pca9574->reg(5), uint8_t(0x00));
    QCOMPARE(pca9575->reg(0x0A), uint8_t(0x00));
    QCOMPARE(pca9555->reg(2), uint8_t(0x11));   // no software reset on this part

    Bus none;
    none.bus.attach(pca9555);
    QVERIFY(!none.write(0x06, {0xA5, 0x5A}));
}

void TestExpanderChips::alertResponseLowestAddressWins()
{
    Bus b;
    auto high = sim::makePCA9698(0x2E);   // 0x5C
    auto low = sim::makePCA9698(0x21);    // 0x42
    b.bus.attach(high);
    b.bus.attach(low);
    QCOMPARE(b.read(0x19, 1), Bytes{});   // nothing pending: not acknowledged
    for (auto& chip : {high, low}) {
        chip->setReg(0x20, 0xFE);           // bank 0, pin 0 unmasked
        chip->setReg(sim::Pca9698Chip::MODE, 0x12);   // SMBA on
        chip->setInputPins(0, 0xFE);
    }
    QCOMPARE(b.read(0x19, 1), Bytes{0x42});
    QCOMPARE(b.read(0x19, 1), Bytes{0x5C});
    QCOMPARE(b.read(0x19, 1), Bytes{});

    // Without SMBA the chip keeps its interrupt but does not answer.
    high->setReg(sim::Pca9698Chip::MODE, 0x02);
    high->setInputPins(0, 0xFF);
    QVERIFY(high->interruptPending());
    QCOMPARE(b.read(0x19, 1), Bytes{});
}

void TestExpanderChips::pca9555PairsToggle()
{
    Bus b;
    auto chip = sim::makePCA9555Family("PCA9539", 3);   // 0x77 -> 0xEE
    b.bus.attach(chip);
    QVERIFY(b.write(0xEE, {0x02, 0x12, 0x34, 0x56}));   // 2, 3, 2
    QCOMPARE(chip->reg(2), uint8_t(0x56));
    QCOMPARE(chip->reg(3), uint8_t(0x34));
    QVERIFY(b.write(0xEE, {0x07, 0x0F, 0xF0}));         // 7, then 6
    QCOMPARE(chip->reg(7), uint8_t(0x0F));
    QCOMPARE(chip->reg(6), uint8_t(0xF0));
    chip->setInputPins(0, 0xA5);
    chip->setInputPins(1, 0x3C);
    // Port 0: pins 7..4 inputs (A5), 3..0 outputs (56); port 1: 3..0 inputs
    // (3C), 7..4 outputs (34). The read toggles too: 0, 1, 0.
    QCOMPARE(b.writeRead(0xEE, {0x00}, 3), (Bytes{0xA6, 0x3C, 0xA6}));
    QVERIFY(!b.write(0xEE, {0x08, 0x00}));
    QVERIFY(!sim::makePCA9555Family("PCA9555", 7)->respondsTo(0x28));
    QVERIFY(sim::makePCA9555Family("PCA9555", 7)->respondsTo(0x27));
    QVERIFY(sim::makePCA9555Family("PCA9539", 0)->respondsTo(0x74));
}

void TestExpanderChips::pca9574AutoIncrementAndMasks()
{
    Bus b;
    auto chip = sim::makePCA9574(1);   // 0x42
    b.bus.attach(chip);
    chip->setInputPins(0, 0x96);
    // Write All from register 1 with the flag: 1..7; 2 keeps two bits, 7 is read-only.
    QVERIFY(b.write(0x42, {0x81, 0x00, 0xFF, 0xFF, 0x0F, 0x5A, 0xFF, 0x77}));
    QCOMPARE(chip->reg(2), uint8_t(0x03));
    QCOMPARE(chip->reg(4), uint8_t(0x0F));
    QCOMPARE(chip->reg(7), uint8_t(0x00));
    // Input: pins 7..4 outputs (5A), 3..0 inputs (96).
    QCOMPARE(b.writeRead(0x42, {0x80}, 9), (Bytes{0x56, 0x00, 0x03, 0xFF, 0x0F, 0x5A, 0xFF, 0x00, 0x56}));
    // Without the flag a read stays on its register.
    QCOMPARE(b.writeRead(0x42, {0x05}, 3), (Bytes{0x5A, 0x5A, 0x5A}));
    QVERIFY(!sim::makePCA9574(1)->respondsTo(0x22));
}

void TestExpanderChips::pca9575WithoutFlagStaysOnOneRegister()
{
    Bus b;
    auto chip = sim::makePCA9575(5);   // 0x25 -> 0x4A
    b.bus.attach(chip);
    // The pair of register 5 (output, byte addresses 0x0A and 0x0B).
    QVERIFY(b.write(0x4A, {0x0A, 0x00, 0x01}));
    QCOMPARE(chip->reg(0x0A), uint8_t(0x01));   // the high byte overwrote port 0
    QCOMPARE(chip->reg(0x0B), uint8_t(0x00));
    QVERIFY(b.write(0x4A, {0x8A, 0x34, 0x12}));
    QCOMPARE(chip->reg(0x0A), uint8_t(0x34));
    QCOMPARE(chip->reg(0x0B), uint8_t(0x12));
    QCOMPARE(b.writeRead(0x4A, {0x0A}, 2), (Bytes{0x34, 0x34}));
    QCOMPARE(b.writeRead(0x4A, {0x8A}, 2), (Bytes{0x34, 0x12}));
    QVERIFY(b.write(0x4A, {0x84, 0xFF, 0xFF}));   // bus-hold keeps two bits per byte
    QCOMPARE(chip->reg(4), uint8_t(0x03));
    QCOMPARE(chip->reg(5), uint8_t(0x03));
}

void TestExpanderChips::pca9502Registers()
{
    Bus b;
    auto chip = sim::makePCA9502(7);   // 0x4F -> 0x9E
    b.bus.attach(chip);
    chip->setInputPins(0xB4);
    QVERIFY(b.write(0x9E, {0x50, 0x0F}));   // pins 3..0 outputs
    QVERIFY(b.write(0x9E, {0x58, 0x05}));
    QCOMPARE(b.writeRead(0x9E, {0x58}, 1), Bytes{0xB5});
    QVERIFY(b.write(0x9E, {0x70, 0xFF}));   // reserved bits and SReset: reset, SReset reads 0
    QCOMPARE(chip->reg(0x50), uint8_t(0x00));
    QVERIFY(b.write(0x9E, {0x70, 0x07}));
    QCOMPARE(b.writeRead(0x9E, {0x70}, 1), Bytes{0x01});
    QVERIFY(!b.write(0x9E, {0x48, 0x00}));   // not a register of the part
    QVERIFY(!b.write(0x9E, {0x51, 0x00}));
    QCOMPARE(chip->writeCount(), size_t(4));
}

void TestExpanderChips::pca9698CategoriesAndConfiguration()
{
    Bus b;
    auto chip = sim::makePCA9698(0x21);   // 0x42
    auto pca9505 = sim::makePCA9505(0);   // 0x40
    b.bus.attach(chip);
    b.bus.attach(pca9505);
    // Start values: output 00, polarity 00, configuration FF, mask FF, OUTCONF FF, ALLBNK 80, MODE 02.
    QCOMPARE(b.writeRead(0x42, {0x28}, 1), Bytes{0xFF});
    QCOMPARE(b.writeRead(0x42, {0x29}, 1), Bytes{0x80});
    QCOMPARE(b.writeRead(0x42, {0x2A}, 1), Bytes{0x02});
    // A block of five from 0x8A wraps within the output category: 0A, 0B, 0C, 08, 09.
    QVERIFY(b.write(0x42, {0x8A, 0x01, 0x02, 0x03, 0x04, 0x05}));
    QCOMPARE(chip->reg(0x08), uint8_t(0x04));
    QCOMPARE(chip->reg(0x09), uint8_t(0x05));
    QCOMPARE(chip->reg(0x0A), uint8_t(0x01));
    QCOMPARE(chip->reg(0x0C), uint8_t(0x03));
    QCOMPARE(b.writeRead(0x42, {0x88}, 6), (Bytes{0x04, 0x05, 0x01, 0x02, 0x03, 0x04}));
    // Inputs: bank 2 pins all inputs except 7..4 made outputs (output 01 -> 0 on 7..4).
    chip->setInputPins(2, 0x3C);
    QVERIFY(b.write(0x42, {0x1A, 0x0F}));
    QCOMPARE(b.writeRead(0x42, {0x02}, 1), Bytes{0x0C});
    QVERIFY(!b.write(0x42, {0x05, 0x00}));   // no register 05
    QVERIFY(!b.write(0x40, {0x28, 0x00}));   // the PCA9505 has no OUTCONF
    QCOMPARE(b.writeRead(0x40, {0x98}, 5), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

QTEST_MAIN(TestExpanderChips)
#include "test_expander_chips.moc"
