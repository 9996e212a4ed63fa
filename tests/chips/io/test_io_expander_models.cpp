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
    for (const sim::IoExpanderPart& p : sim::ioExpanderParts())
        QTest::newRow(p.name.c_str()) << QString::fromStdString(p.name);
}

void TestIoExpanderModels::everyPart()
{
    QFETCH(QString, name);
    const sim::IoExpanderPart& part = *sim::findIoExpanderPart(name.toStdString());
    const uint8_t present = part.pins == 8 ? 0xFF : 0x0F;
    const uint8_t last = uint8_t(part.firstAddress + part.addressCount - 1);

    Bus b;
    auto chip = sim::makeIoExpander(part, 99);   // cut to the last address the pins can select
    b.bus.attach(chip);
    QVERIFY(chip->respondsTo(last));
    QVERIFY(!chip->respondsTo(uint8_t(last + 1)));
    QVERIFY(!chip->respondsTo(uint8_t(part.firstAddress - 1)) || part.addressCount > 1);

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
    const uint8_t pins = uint8_t(0x5A | ~present);
    const uint8_t config = uint8_t(0xF0 | ~present);
    const uint8_t polarity = uint8_t(0x81 & present);
    const uint8_t level = uint8_t(((pins & config) | (chip->reg(1) & ~config)) ^ polarity);
    QCOMPARE(b.read(last, 0, 1), std::vector<uint8_t>{level});
    if (part.pins == 4)
        QCOMPARE(level & 0xF0, 0xF0);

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
