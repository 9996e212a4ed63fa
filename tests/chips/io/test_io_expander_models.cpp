// The simulated register expanders against their data sheets, driven on the
// bus the way any master would, for every part in the table.

#include "sim/io_expanders.h"
#include "sim/sim_i2c_adapter.h"

#include <QTest>

#include <set>

namespace {

struct Bus {
    sim::I2cBus bus;

    bool write(uint8_t address7, std::vector<uint8_t> bytes)
    {
        bool ack = bus.start(uint8_t(address7 << 1));
        for (uint8_t b : bytes)
            ack = ack && bus.writeByte(b);
        bus.stop();
        return ack;
    }
    // Command byte, repeated start, `count` bytes.
    std::vector<uint8_t> read(uint8_t address7, uint8_t command, int count)
    {
        std::vector<uint8_t> out;
        if (!bus.start(uint8_t(address7 << 1)) || !bus.writeByte(command) || !bus.start(uint8_t(address7 << 1 | 1))) {
            bus.stop();
            return out;
        }
        for (int i = 0; i < count; ++i)
            out.push_back(bus.readByte(i + 1 < count));
        bus.stop();
        return out;
    }
};

} // namespace

class TestIoExpanderModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table();
    void everyPart_data();
    void everyPart();
    void benchPlacesOneOfEach();
};

void TestIoExpanderModels::table()
{
    // Address facts from the data sheets; the table must hold exactly these.
    struct Fact {
        const char* name;
        int pins;
        uint8_t first;
        int count;
    };
    const Fact facts[] = {{"PCA9536", 4, 0x41, 1}, {"PCA9537", 4, 0x49, 1}, {"PCA9534", 8, 0x20, 8},
                          {"PCA9538", 8, 0x70, 4}, {"PCA9554", 8, 0x20, 8}, {"PCA9554A", 8, 0x38, 8}};
    QCOMPARE(sim::ioExpanderParts().size(), std::size(facts));
    std::set<std::string> names;
    for (const Fact& f : facts) {
        const sim::IoExpanderPart* p = sim::findIoExpanderPart(f.name);
        QVERIFY2(p, f.name);
        QCOMPARE(p->pins, f.pins);
        QCOMPARE(p->firstAddress, f.first);
        QCOMPARE(p->addressCount, f.count);
        QVERIFY(names.insert(p->name).second);
    }
    QVERIFY(!sim::findIoExpanderPart("PCA9555"));
}

void TestIoExpanderModels::everyPart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("first");    // 7-bit, address pins low
    QTest::addColumn<int>("last");     // 7-bit, address pins high
    QTest::addColumn<int>("level");    // input register after the pin test below
    // From the data sheets; the level is worked out by hand: pins 5A, pins
    // 7..4 inputs, outputs A6, polarity 81 (the 4-bit parts keep only their
    // low nibble of each and read 1 on the missing pins).
    QTest::newRow("PCA9536") << "PCA9536" << 0x41 << 0x41 << 0xF7;
    QTest::newRow("PCA9537") << "PCA9537" << 0x49 << 0x49 << 0xF7;
    QTest::newRow("PCA9534") << "PCA9534" << 0x20 << 0x27 << 0xD7;
    QTest::newRow("PCA9538") << "PCA9538" << 0x70 << 0x73 << 0xD7;
    QTest::newRow("PCA9554") << "PCA9554" << 0x20 << 0x27 << 0xD7;
    QTest::newRow("PCA9554A") << "PCA9554A" << 0x38 << 0x3F << 0xD7;
}

void TestIoExpanderModels::everyPart()
{
    QFETCH(QString, name);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, level);
    const sim::IoExpanderPart& part = *sim::findIoExpanderPart(name.toStdString());
    const uint8_t present = part.pins == 8 ? 0xFF : 0x0F;

    // Address pins low: the first address and no other.
    auto low = sim::makeIoExpander(part, 0);
    QVERIFY(low->respondsTo(uint8_t(first)));
    QVERIFY(!low->respondsTo(uint8_t(first - 1)));
    QVERIFY(!low->respondsTo(uint8_t(first + 1)));

    Bus b;
    auto chip = sim::makeIoExpander(part, 99);   // cut to the last address the pins can select
    b.bus.attach(chip);
    QVERIFY(chip->respondsTo(uint8_t(last)));
    QVERIFY(!chip->respondsTo(uint8_t(last + 1)));
    QVERIFY(!chip->respondsTo(uint8_t(first - 1)));
    QVERIFY(!chip->respondsTo(uint8_t(last - 1)));

    // Reset: inputs float high, output FF, polarity 00, all pins inputs.
    QCOMPARE(b.read(last, 0, 1), std::vector<uint8_t>{0xFF});
    QCOMPARE(b.read(last, 1, 1), std::vector<uint8_t>{0xFF});
    QCOMPARE(b.read(last, 2, 1), std::vector<uint8_t>{0x00});
    QCOMPARE(b.read(last, 3, 1), std::vector<uint8_t>{0xFF});

    // No auto-increment: a second data byte lands in the same register, a
    // longer read repeats it; the next register is untouched.
    QVERIFY(b.write(last, {1, 0x11, 0xA6}));
    QCOMPARE(int(chip->reg(1)), 0xA6 | (0xFF & ~present));
    QCOMPARE(int(chip->reg(2)), 0x00);
    QCOMPARE(b.read(last, 1, 3).size(), size_t(3));
    QCOMPARE(b.read(last, 1, 3)[2], chip->reg(1));

    // The input register shows pins (inputs) and outputs, inverted by polarity;
    // writing it changes nothing. Missing pins read 1.
    sim::setIoExpanderInputs(*chip, 0x5A);
    QVERIFY(b.write(last, {3, 0xF0}));   // pins 3..0 drive the output register
    QVERIFY(b.write(last, {2, 0x81}));
    QVERIFY(b.write(last, {0, 0x00}));
    QCOMPARE(b.read(last, 0, 1), std::vector<uint8_t>{uint8_t(level)});

    // A command the part does not define is refused.
    QVERIFY(!b.write(last, {4, 0x00}));
    QVERIFY(!b.write(last, {0x81, 0x00}));
}

void TestIoExpanderModels::benchPlacesOneOfEach()
{
    sim::VirtualClock clock;
    sim::SimI2cAdapter adapter(clock);
    sim::addIoExpanderBenchChips(adapter, clock);
    std::set<std::string> parts;
    std::set<uint8_t> addresses;
    for (const auto& t : adapter.bus().targets()) {
        auto chip = std::dynamic_pointer_cast<sim::RegisterChip>(t);
        QVERIFY(chip);
        parts.insert(chip->config().name);
        QVERIFY(addresses.insert(chip->config().address).second);
    }
    QCOMPARE(parts.size(), sim::ioExpanderParts().size());
    // Where the windows look first: 0x82, 0x92, 0x40, 0x70, 0xE0.
    for (uint8_t a8 : {0x82, 0x92, 0x40, 0x70, 0xE0})
        QVERIFY(addresses.count(uint8_t(a8 >> 1)));
}

QTEST_MAIN(TestIoExpanderModels)
#include "test_io_expander_models.moc"
