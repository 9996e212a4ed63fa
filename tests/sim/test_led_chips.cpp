// The LED blinkers and dimmers on the simulated adapter: register files with
// auto-increment and wrap, read-only inputs, and pins that follow the LED
// selectors and the blink rates on the virtual clock.

#include "sim/led_blinkers.h"
#include "sim/sim_i2c_adapter.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;

namespace {

struct Bench {
    VirtualClock clock;
    SimI2cAdapter adapter{clock};

    // One command packet and its whole reply.
    Bytes send(const Bytes& packet)
    {
        adapter.bulkOut(0x02, packet);
        Bytes buf(64);
        const Transfer t = adapter.bulkIn(0x82, buf);
        buf.resize(t.count);
        return buf;
    }
};

} // namespace

class TestLedChips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerFile_data();
    void registerFile();
    void withoutAutoIncrementStays();
    void outputsFollowSelectors_data();
    void outputsFollowSelectors();
    void blinkFollowsRate();
    void sixteenLedInputs();
    void benchAddresses();
};

// Every part: a write from PSC0 with the auto-increment flag fills the rates
// and selectors and leaves the input alone; a read from PSC0 runs over the
// last register and wraps to the input register(s), which show the pins.
void TestLedChips::registerFile_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<Bytes>("write");      // packet
    QTest::addColumn<Bytes>("read");       // packet
    QTest::addColumn<Bytes>("reply");
    // All LEDs off, so the pins read high (pulled up).
    QTest::newRow("PCA9550") << "PCA9550" << Bytes{1, 0, 0, 6, 0xC0, 0x11, 0x0A, 0x40, 0x14, 0xC0, 0xF5}
                             << Bytes{1, 0x40, 0, 1, 0, 6, 0xC0, 0xC1, 0x11}
                             << Bytes{0, 0x0A, 0x40, 0x14, 0xC0, 0xF5, 0x03};
    QTest::newRow("PCA9551") << "PCA9551" << Bytes{1, 0, 0, 7, 0xC0, 0x11, 1, 2, 3, 4, 0x55, 0x55}
                             << Bytes{1, 0x40, 0, 1, 0, 7, 0xC0, 0xC1, 0x11}
                             << Bytes{0, 1, 2, 3, 4, 0x55, 0x55, 0xFF};
    QTest::newRow("PCA9552") << "PCA9552"
                             << Bytes{1, 0, 0, 9, 0xC0, 0x12, 1, 2, 3, 4, 0x55, 0x55, 0x55, 0x55}
                             << Bytes{1, 0x40, 0, 1, 0, 10, 0xC0, 0xC1, 0x11}
                             << Bytes{0, 0xFF, 1, 2, 3, 4, 0x55, 0x55, 0x55, 0x55, 0xFF};
    QTest::newRow("PCA9553") << "PCA9553" << Bytes{1, 0, 0, 6, 0xC4, 0x11, 9, 8, 7, 6, 0x55}
                             << Bytes{1, 0x40, 0, 1, 0, 6, 0xC4, 0xC5, 0x11}
                             << Bytes{0, 9, 8, 7, 6, 0x55, 0x0F};
    QTest::newRow("PCA9530") << "PCA9530" << Bytes{1, 0, 0, 6, 0xC0, 0x11, 0, 0x80, 0, 0x80, 0xF0}
                             << Bytes{1, 0x40, 0, 1, 0, 6, 0xC0, 0xC1, 0x11}
                             << Bytes{0, 0, 0x80, 0, 0x80, 0xF0, 0x03};
    QTest::newRow("PCA9531") << "PCA9531" << Bytes{1, 0, 0, 7, 0xC0, 0x11, 5, 6, 7, 8, 0, 0}
                             << Bytes{1, 0x40, 0, 1, 0, 7, 0xC0, 0xC1, 0x11}
                             << Bytes{0, 5, 6, 7, 8, 0, 0, 0xFF};
    QTest::newRow("PCA9532") << "PCA9532" << Bytes{1, 0, 0, 9, 0xC0, 0x12, 5, 6, 7, 8, 0, 0, 0, 0}
                             << Bytes{1, 0x40, 0, 1, 0, 10, 0xC0, 0xC1, 0x11}
                             << Bytes{0, 0xFF, 5, 6, 7, 8, 0, 0, 0, 0, 0xFF};
    QTest::newRow("PCA9533") << "PCA9533" << Bytes{1, 0, 0, 6, 0xC4, 0x11, 0x0A, 0x40, 0x14, 0xC0, 0}
                             << Bytes{1, 0x40, 0, 1, 0, 6, 0xC4, 0xC5, 0x11}
                             << Bytes{0, 0x0A, 0x40, 0x14, 0xC0, 0, 0x0F};
}

void TestLedChips::registerFile()
{
    QFETCH(QString, part);
    QFETCH(Bytes, write);
    QFETCH(Bytes, read);
    QFETCH(Bytes, reply);
    Bench b;
    auto chip = makeLedChip(*findLedChipPart(part.toStdString()), 0, &b.clock);
    chip->setReg(0, 0x3C); // the input register ignores stored bytes
    b.adapter.attach(chip);
    QCOMPARE(b.send(write), (Bytes{0}));
    QCOMPARE(b.send(read), reply);
    // Writing the input register changes nothing.
    QCOMPARE(b.send(Bytes{1, 0, 0, 2, write[4], 0x00, 0x00}), (Bytes{0}));
    QCOMPARE(b.send(Bytes{1, 0x40, 0, 1, 0, 1, write[4], uint8_t(write[4] | 1), 0x00}),
             (Bytes{0, reply.back()}));
    QVERIFY(b.adapter.protocolErrors().empty());
}

void TestLedChips::withoutAutoIncrementStays()
{
    Bench b;
    auto chip = makeLedChip(*findLedChipPart("PCA9551"));
    b.adapter.attach(chip);
    b.send(Bytes{1, 0, 0, 3, 0xC0, 0x02, 0x11, 0x22});
    QCOMPARE(chip->reg(2), uint8_t(0x22));
    QCOMPARE(chip->reg(3), uint8_t(0x00)); // power-on PSC1
    QCOMPARE(b.send(Bytes{1, 0x40, 0, 1, 0, 2, 0xC0, 0xC1, 0x02}), (Bytes{0, 0x22, 0x22}));
}

// LED 0 in each selector code: which codes light the LED differs between
// blinkers (00 on) and dimmers (01 on). PWM 0 keeps a blinker's rate on all
// the time and a dimmer's off.
void TestLedChips::outputsFollowSelectors_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("lit");
    QTest::newRow("blinker 00 on") << "PCA9551" << 0 << true;
    QTest::newRow("blinker 01 off") << "PCA9551" << 1 << false;
    QTest::newRow("blinker rate 0") << "PCA9551" << 2 << true;
    QTest::newRow("blinker rate 1") << "PCA9551" << 3 << true;
    QTest::newRow("dimmer 00 off") << "PCA9531" << 0 << false;
    QTest::newRow("dimmer 01 on") << "PCA9531" << 1 << true;
    QTest::newRow("dimmer rate 0") << "PCA9531" << 2 << false;
    QTest::newRow("dimmer rate 1") << "PCA9531" << 3 << false;
}

void TestLedChips::outputsFollowSelectors()
{
    QFETCH(QString, part);
    QFETCH(int, code);
    QFETCH(bool, lit);
    Bench b;
    auto chip = makeLedChip(*findLedChipPart(part.toStdString()), 0, &b.clock);
    b.adapter.attach(chip);
    // PWM0 = PWM1 = 0, LED 0 gets the code, LEDs 1-3 off.
    const uint8_t offCode = part == QLatin1String("PCA9551") ? 0x01 : 0x00;
    const uint8_t ls0 = uint8_t((offCode * 0x54) | code);
    QCOMPARE(b.send(Bytes{1, 0, 0, 6, 0xC0, 0x11, 0, 0, 0, 0, ls0}), (Bytes{0}));
    QCOMPARE(chip->lit(0), lit);
    QCOMPARE(chip->lit(1), false);
    QCOMPARE(b.send(Bytes{1, 0x40, 0, 1, 0, 1, 0xC0, 0xC1, 0x00}), (Bytes{0, uint8_t(lit ? 0xFE : 0xFF)}));
}

// PCA9531 PWM0: period (PSC + 1) / 152 s, on for PWM / 256 of it.
// PSC 151 gives one second; PWM 64 is on for the first quarter.
void TestLedChips::blinkFollowsRate()
{
    Bench b;
    auto chip = makeLedChip(*findLedChipPart("PCA9531"), 0, &b.clock);
    b.adapter.attach(chip);
    b.send(Bytes{1, 0, 0, 7, 0xC0, 0x11, 151, 64, 0, 0, 0x02, 0x00});
    const uint64_t start = b.clock.nowUs() % 1000000;
    b.clock.advanceUs(1000000 - start + 100000); // 0.1 s into a period
    QVERIFY(chip->lit(0));
    b.clock.advanceUs(200000); // 0.3 s
    QVERIFY(!chip->lit(0));
    b.clock.advanceUs(800000); // 1.1 s
    QVERIFY(chip->lit(0));
    // A blinker turns the share round: PWM 64 is on for three quarters.
    auto blinker = makeLedChip(*findLedChipPart("PCA9551"), 1, &b.clock);
    b.adapter.attach(blinker);
    b.send(Bytes{1, 0, 0, 7, 0xC2, 0x11, 37, 64, 0, 0, 0x59, 0x55}); // (37 + 1) / 38 = 1 s
    b.clock.advanceUs(1000000 - b.clock.nowUs() % 1000000 + 600000);
    QVERIFY(blinker->lit(1));
    b.clock.advanceUs(300000);
    QVERIFY(!blinker->lit(1));
}

void TestLedChips::sixteenLedInputs()
{
    Bench b;
    auto chip = makeLedChip(*findLedChipPart("PCA9532"), 0, &b.clock);
    b.adapter.attach(chip);
    // LED 0 and LED 9 on; LED 15's pin held low from outside.
    chip->setPinLevels(0x7FFF);
    b.send(Bytes{1, 0, 0, 5, 0xC0, 0x16, 0x01, 0x00, 0x04, 0x00});
    QCOMPARE(b.send(Bytes{1, 0x40, 0, 1, 0, 2, 0xC0, 0xC1, 0x10}), (Bytes{0, 0xFE, 0x7D}));
}

void TestLedChips::benchAddresses()
{
    VirtualClock clock;
    SimI2cAdapter adapter(clock);
    addLedBenchChips(adapter, clock);
    const std::vector<std::pair<std::string, uint8_t>> expected{
        {"PCA9550", 0x60}, {"PCA9530", 0x61}, {"PCA9553", 0x62}, {"PCA9533", 0x63},
        {"PCA9551", 0x64}, {"PCA9552", 0x65}, {"PCA9531", 0x66}, {"PCA9532", 0x67},
    };
    const auto targets = adapter.bus().targets();
    QCOMPARE(targets.size(), expected.size());
    for (const auto& [name, address] : expected) {
        int found = 0;
        for (const auto& t : targets) {
            const auto* chip = dynamic_cast<const LedChip*>(t.get());
            if (chip && chip->part().name == name && chip->respondsTo(address))
                ++found;
        }
        QVERIFY2(found == 1, name.c_str());
    }
}

QTEST_GUILESS_MAIN(TestLedChips)
#include "test_led_chips.moc"
