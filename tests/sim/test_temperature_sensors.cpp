// The temperature sensor models on the simulated bus, byte by byte: the
// register encodings at set temperatures, what writes keep, the flags and
// outputs that follow the temperature, and the bytes a chip refuses.

#include "sim/i2c_bus.h"
#include "sim/temperature_sensors.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;

namespace {

// Drives I2cBus directly, taking 7-bit addresses and shifting them left to form the address byte.
struct Bus {
    I2cBus bus;

    bool write(uint8_t a7, const Bytes& bytes, bool stop = true)
    {
        // A NACK on the address or on any data byte ends the transaction with a STOP, so the bus
        // is idle for the next call.
        if (!bus.start(uint8_t(a7 << 1))) {
            bus.stop();
            return false;
        }
        for (uint8_t b : bytes)
            if (!bus.writeByte(b)) {
                bus.stop();
                return false;
            }
        // With stop false the bus stays held, so readAt can follow with a repeated START.
        if (stop)
            bus.stop();
        return true;
    }
    Bytes readAt(uint8_t a7, uint8_t pointer, size_t n)
    {
        // The pointer write stops on failure, so an empty result means the address or the pointer
        // was refused.
        if (!write(a7, {pointer}, false))
            return {};
        // The read address's acknowledge is not checked; readAt still collects n bytes.
        bus.start(uint8_t(a7 << 1 | 1));
        Bytes out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(bus.readByte(i + 1 < n));
        bus.stop();
        return out;
    }
};

} // namespace

// Each slot uses its own Bus and chip, so no register state crosses tests.
class TestTemperatureSensors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // LM75A words hold whole degrees in the high byte and eighths in the top three bits of the low
    // byte. 25.125 gives 0x19 0x20, and -0.125 is FF E0 in two's complement. 200 is clamped to 7F
    // E0, 127.875.
    void lm75TemperatureWords_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<Bytes>("word");
        QTest::newRow("25.125") << 25.125 << Bytes{0x19, 0x20};
        QTest::newRow("-0.125") << -0.125 << Bytes{0xFF, 0xE0};
        QTest::newRow("-25") << -25.0 << Bytes{0xE7, 0x00};
        QTest::newRow("above range") << 200.0 << Bytes{0x7F, 0xE0};
    }
    void lm75TemperatureWords()
    {
        QFETCH(double, celsius);
        QFETCH(Bytes, word);
        Bus b;
        auto chip = std::make_shared<Lm75Chip>(Lm75Chip::Part::LM75A, 0x48);
        b.bus.attach(chip);
        chip->setTemperature(celsius);
        // Reads past the word repeat it: the pointer does not move on.
        Bytes twice = word;
        twice.insert(twice.end(), word.begin(), word.end());
        // readAt asks for four bytes from pointer 0.
        QCOMPARE(b.readAt(0x48, 0, 4), twice);
    }

    void lm75Registers()
    {
        Bus b;
        auto chip = std::make_shared<Lm75Chip>(Lm75Chip::Part::LM75A, 0x48);
        b.bus.attach(chip);
        // Power-on limits 75 and 80 °C.
        QCOMPARE(b.readAt(0x48, 2, 2), (Bytes{0x4B, 0x00}));
        QCOMPARE(b.readAt(0x48, 3, 2), (Bytes{0x50, 0x00}));
        // Limits keep nine bits.
        QVERIFY(b.write(0x48, {2, 0xFF, 0xFF}));
        // 0xFFFF is kept as FF 80, only the top nine bits.
        QCOMPARE(b.readAt(0x48, 2, 2), (Bytes{0xFF, 0x80}));
        QVERIFY(b.write(0x48, {1, 0xE0}));
        // The configuration register is one byte wide, and a second read repeats it: E0 E0.
        QCOMPARE(b.readAt(0x48, 1, 2), (Bytes{0xE0, 0xE0}));
        // The temperature is read-only, pointer 4 does not exist on an LM75A.
        QVERIFY(!b.write(0x48, {0, 0x12}));
        QVERIFY(!b.write(0x48, {4}));
        // A refused pointer leaves readAt with an empty result.
        QVERIFY(b.readAt(0x48, 4, 1).empty());
    }

    void lm75ComparatorOutput()
    {
        Bus b;
        auto chip = std::make_shared<Lm75Chip>(Lm75Chip::Part::LM75A, 0x48);
        b.bus.attach(chip);
        QVERIFY(b.write(0x48, {1, 0x08}));   // fault queue 2, comparator, active low
        chip->setTemperature(81.0);
        // After setTemperature alone the output is still off; the convert below supplies the
        // second consecutive fault that queue 2 needs.
        QVERIFY(!chip->osActive());           // one fault is not enough
        chip->convert();
        QVERIFY(chip->osActive());
        QVERIFY(!chip->osPinHigh());
        chip->setTemperature(77.0);           // between Thyst and Tos: stays
        chip->convert();
        QVERIFY(chip->osActive());
        chip->setTemperature(70.0);
        chip->convert();
        // 70 °C is below Thyst (75), so the output releases; being active low, the pin goes high.
        QVERIFY(!chip->osActive());
        QVERIFY(chip->osPinHigh());
    }

    void lm75InterruptOutput()
    {
        Bus b;
        auto chip = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2075, 0x28);
        b.bus.attach(chip);
        QVERIFY(b.write(0x28, {1, 0x06}));   // interrupt, active high
        chip->setTemperature(85.0);
        // 85 °C is above Tos (80), so the event is raised at once, and active high shows as
        // osPinHigh.
        QVERIFY(chip->osActive());
        QVERIFY(chip->osPinHigh());
        b.readAt(0x28, 1, 1);                 // any read resets it
        QVERIFY(!chip->osActive());
        chip->convert();                       // still hot: no new event
        QVERIFY(!chip->osActive());
        chip->setTemperature(60.0);           // below Thyst: the second event
        QVERIFY(chip->osActive());
        // Reading Thyst clears the event as well.
        b.readAt(0x28, 2, 2);
        QVERIFY(!chip->osActive());
    }

    void pct2075IdleTime()
    {
        Bus b;
        auto chip = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2075, 0x28);
        b.bus.attach(chip);
        // Register 4 powers on at 0. 0xFF written reads back 0x1F, five bits kept, and pointer 5
        // is refused.
        QCOMPARE(b.readAt(0x28, 4, 1), (Bytes{0x00}));
        QVERIFY(b.write(0x28, {4, 0xFF}));
        QCOMPARE(b.readAt(0x28, 4, 1), (Bytes{0x1F}));
        QVERIFY(!b.write(0x28, {5}));
    }

    void pct2202()
    {
        Bus b;
        auto chip = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2202, 0x4A);
        b.bus.attach(chip);
        chip->setTemperature(25.0);
        // At power-on the configuration reads 60 A0. 25 °C reads 19 00, since 25 × 16 = 0x190
        // shifted left four bits.
        QCOMPARE(b.readAt(0x4A, 1, 2), (Bytes{0x60, 0xA0}));
        QCOMPARE(b.readAt(0x4A, 0, 2), (Bytes{0x19, 0x00}));
        // Extended mode: 13 bits.
        QVERIFY(b.write(0x4A, {1, 0x60, 0xB0}));
        QCOMPARE(b.readAt(0x4A, 1, 2), (Bytes{0x60, 0xB0}));
        // 0x10 in the low configuration byte gives 13 bits: 0x190 shifted left three bits is
        // 0x0C80.
        QCOMPARE(b.readAt(0x4A, 0, 2), (Bytes{0x0C, 0x80}));
        // Shut down, the last reading stays; a one-shot converts once.
        QVERIFY(b.write(0x4A, {1, 0x01, 0x80}));
        chip->thermometer().set(-0.0625);
        // setting the thermometer to -0.0625 °C while shut down leaves the reading at 0x0C80.
        QCOMPARE(b.readAt(0x4A, 0, 2), (Bytes{0x0C, 0x80}));
        QVERIFY(b.write(0x4A, {1, 0x81, 0x80}));
        // The low byte 0x80 drops the 0x10 bit, so the one-shot result is 12 bits: -0.0625 × 16 =
        // -1 = 0xFFF, shifted left four = 0xFFF0.
        QCOMPARE(b.readAt(0x4A, 0, 2), (Bytes{0xFF, 0xF0}));
        // 0x81 was written and 0x61 reads back. The low byte reads A0 from a written 0x80, so bit
        // 0x20 does not come from the write.
        QCOMPARE(b.readAt(0x4A, 1, 2), (Bytes{0x61, 0xA0}));   // OS reads 0
        // AL drops while the alert is active (POL low).
        QVERIFY(b.write(0x4A, {1, 0x60, 0xA0}));
        chip->setTemperature(90.0);
        // At 90 °C that 0x20 bit drops, and A0 becomes 80.
        QCOMPARE(b.readAt(0x4A, 1, 2), (Bytes{0x60, 0x80}));
    }

    void ne1617()
    {
        Bus b;
        auto chip = std::make_shared<Ne1617Chip>(0x18);
        b.bus.attach(chip);
        chip->setTemperatures(-25.0, 40.0);
        // Each reading is one two's-complement byte: -25 °C is 0xE7 and 40 °C is 0x28.
        QCOMPARE(b.readAt(0x18, 0x00, 1), (Bytes{0xE7}));
        QCOMPARE(b.readAt(0x18, 0x01, 1), (Bytes{0x28}));
        QCOMPARE(b.readAt(0x18, 0x04, 1), (Bytes{0x02}));
        QCOMPARE(b.readAt(0x18, 0x05, 1), (Bytes{0x7F}));
        QCOMPARE(b.readAt(0x18, 0x06, 1), (Bytes{0xC9}));
        // Write addresses update the read registers.
        QVERIFY(b.write(0x18, {0x0B, 0xC9}));
        QVERIFY(b.write(0x18, {0x09, 0xC0}));
        QVERIFY(b.write(0x18, {0x0A, 0x07}));
        QCOMPARE(b.readAt(0x18, 0x05, 1), (Bytes{0xC9}));
        QCOMPARE(b.readAt(0x18, 0x03, 1), (Bytes{0xC0}));
        QCOMPARE(b.readAt(0x18, 0x04, 1), (Bytes{0x07}));
        QVERIFY(!b.write(0x18, {0x05, 0x00}));  // a read address takes no data
        // Flags latch and clear on a status read once the condition is gone.
        QVERIFY(b.write(0x18, {0x09, 0x00}));
        QVERIFY(b.write(0x18, {0x0B, 0x7F}));
        // -60 °C on the local channel lies below 0xC9 (-55), the value read at 0x06, and alert()
        // rises.
        chip->setTemperatures(-60.0, 40.0);
        QVERIFY(chip->alert());
        chip->setTemperatures(25.0, 40.0);
        // The first status read shows 0x20 though 25 °C is back in range; that read clears it, so
        // the second reads 0.
        QCOMPARE(b.readAt(0x18, 0x02, 1), (Bytes{0x20}));
        QCOMPARE(b.readAt(0x18, 0x02, 1), (Bytes{0x00}));
        chip->setRemoteOpen(true);
        // An open remote reads 0x7F and sets status bit 0x04.
        QCOMPARE(b.readAt(0x18, 0x01, 1), (Bytes{0x7F}));
        QCOMPARE(b.readAt(0x18, 0x02, 1), (Bytes{0x04}));
        // The one-shot pointer alone.
        QVERIFY(b.write(0x18, {0x0F}));
        QCOMPARE(chip->oneShots(), 1);
        QVERIFY(!b.write(0x18, {0x10}));
    }

    void sa56004()
    {
        Bus b;
        auto chip = std::make_shared<Sa56004Chip>(0x4C);
        b.bus.attach(chip);
        chip->setTemperatures(25.125, -25.0);
        // Local 25.125 °C splits into 0x19 at 0x00 and 0x20 at 0x22, the eighth in bits 7-5.
        // Remote -25 °C reads E7, with 00 at 0x10.
        QCOMPARE(b.readAt(0x4C, 0x00, 1), (Bytes{0x19}));
        QCOMPARE(b.readAt(0x4C, 0x22, 1), (Bytes{0x20}));
        QCOMPARE(b.readAt(0x4C, 0x01, 1), (Bytes{0xE7}));
        QCOMPARE(b.readAt(0x4C, 0x10, 1), (Bytes{0x00}));
        // Power-on values.
        const Bytes resets[][2] = {{{0x04}, {0x08}}, {{0x05}, {0x46}}, {{0x07}, {0x46}}, {{0x19}, {0x55}},
                                   {{0x20}, {0x55}}, {{0x21}, {0x0A}}, {{0xFE}, {0x5E}}, {{0xFF}, {0x07}}};
        // Each pair is a pointer and the single byte expected there at power-on.
        for (const auto& r : resets)
            QCOMPARE(b.readAt(0x4C, r[0][0], 1), r[1]);
        // Write addresses and the shared ones; low bytes keep bits 7-5.
        QVERIFY(b.write(0x4C, {0x0E, 0xF6}));
        QVERIFY(b.write(0x4C, {0x14, 0xFF}));
        QVERIFY(b.write(0x4C, {0x09, 0x2A}));
        QCOMPARE(b.readAt(0x4C, 0x08, 1), (Bytes{0xF6}));
        QCOMPARE(b.readAt(0x4C, 0x14, 1), (Bytes{0xE0}));
        QCOMPARE(b.readAt(0x4C, 0x03, 1), (Bytes{0x2A}));
        QVERIFY(!b.write(0x4C, {0x03, 0x00}));
        QVERIFY(!b.write(0x4C, {0x15}));
        // The offset adds to the remote reading: +1.5 °C.
        QVERIFY(b.write(0x4C, {0x11, 0x01}));
        QVERIFY(b.write(0x4C, {0x12, 0x80}));
        // Offset 0x01 high and 0x80 low adds 1.5 °C: -25 + 1.5 = -23.5 reads E8 (-24) plus 0x80
        // (one half) at 0x10.
        QCOMPARE(b.readAt(0x4C, 0x01, 1), (Bytes{0xE8}));
        QCOMPARE(b.readAt(0x4C, 0x10, 1), (Bytes{0x80}));
        // Critical flags: local at or above 85 °C.
        // The remote low flag latched at -25 °C shows once more.
        chip->setTemperatures(85.0, 20.0);
        QCOMPARE(b.readAt(0x4C, 0x02, 1), (Bytes{0x49}));
        // Bit 0x08 drops after the first read; 0x41 stays because its conditions still hold at 85
        // °C.
        QCOMPARE(b.readAt(0x4C, 0x02, 1), (Bytes{0x41}));
        QVERIFY(b.write(0x4C, {0x0F, 0x00}));
        // 0x0F taken with a data byte counts one conversion.
        QCOMPARE(chip->oneShots(), 1);
    }

    // Words count sixteenths of a degree in the low 13 bits: 25 is 400 = 0x190 and 25.125 is 402 =
    // 0x192. -1 is -16 = 0x1FF0, plus 0x2000 for below the window, giving 0x3FF0. 90 is 1440 =
    // 0x5A0, plus 0xC000 for above upper and critical.
    void jc42Temperature_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<Bytes>("word");
        QTest::newRow("25") << 25.0 << Bytes{0x01, 0x90};
        QTest::newRow("25.125") << 25.125 << Bytes{0x01, 0x92};
        QTest::newRow("-1 below the window") << -1.0 << Bytes{0x3F, 0xF0};
        QTest::newRow("90 above critical") << 90.0 << Bytes{0xC5, 0xA0};
    }
    void jc42Temperature()
    {
        QFETCH(double, celsius);
        QFETCH(Bytes, word);
        Bus b;
        auto chip = std::make_shared<Jc42Chip>(Jc42Chip::Part::SE98, 0x18);
        b.bus.attach(chip);
        // The limits use the same sixteenths: 80 is 0x0500 and 85 is 0x0550.
        QVERIFY(b.write(0x18, {0x02, 0x05, 0x00}));   // upper 80
        QVERIFY(b.write(0x18, {0x03, 0x00, 0x00}));   // lower 0
        QVERIFY(b.write(0x18, {0x04, 0x05, 0x50}));   // critical 85
        chip->setTemperature(celsius);
        QCOMPARE(b.readAt(0x18, 0x05, 2), word);
    }

    void jc42Registers()
    {
        Bus b;
        auto se98 = std::make_shared<Jc42Chip>(Jc42Chip::Part::SE98, 0x18);
        auto se97b = std::make_shared<Jc42Chip>(Jc42Chip::Part::SE97B, 0x1B);
        b.bus.attach(se98);
        b.bus.attach(se97b);
        QVERIFY(b.write(0x18, {0x02, 0xFF, 0xFF}));
        // The upper limit keeps bits 12 to 2. 0xFFFF reads 0x1FFC, which is -4 × 0.0625 = -0.25 °C
        // in 13-bit two's complement.
        QCOMPARE(b.readAt(0x18, 0x02, 2), (Bytes{0x1F, 0xFC}));
        QVERIFY(b.write(0x18, {0x22, 0xFF, 0xFF}));
        QVERIFY(b.write(0x1B, {0x22, 0xFF, 0xFF}));
        // Register 0x22 keeps different bits per part: 0xFFFF reads 0x0081 on the SE98 and 0x00BD
        // on the SE97B.
        QCOMPARE(b.readAt(0x18, 0x22, 2), (Bytes{0x00, 0x81}));
        QCOMPARE(b.readAt(0x1B, 0x22, 2), (Bytes{0x00, 0xBD}));
        QCOMPARE(b.readAt(0x18, 0x06, 2), (Bytes{0x7E, 0x7E}));
        // The temperature register refuses data, and pointer 0x08 is refused outright.
        QVERIFY(!b.write(0x18, {0x05, 0x00, 0x00}));
        QVERIFY(!b.write(0x18, {0x08}));
        // The critical lock holds the limit and itself.
        QVERIFY(b.write(0x18, {0x04, 0x05, 0x50}));
        // 0x0080 sets the lock. The later critical write of 0x0100 and configuration write of
        // 0x0000 are both acknowledged, yet change neither register.
        QVERIFY(b.write(0x18, {0x01, 0x00, 0x80}));
        QVERIFY(b.write(0x18, {0x04, 0x01, 0x00}));
        QVERIFY(b.write(0x18, {0x01, 0x00, 0x00}));
        QCOMPARE(b.readAt(0x18, 0x04, 2), (Bytes{0x05, 0x50}));
        // 25 °C is above the window (upper limit -0.25 °C): the event shows.
        QCOMPARE(b.readAt(0x18, 0x01, 2), (Bytes{0x00, 0x90}));
    }

    void jc42Event()
    {
        Bus b;
        auto chip = std::make_shared<Jc42Chip>(Jc42Chip::Part::SE97, 0x1A);
        b.bus.attach(chip);
        QVERIFY(b.write(0x1A, {0x02, 0x05, 0x00}));   // upper 80
        QVERIFY(b.write(0x1A, {0x04, 0x05, 0x50}));   // critical 85
        QVERIFY(b.write(0x1A, {0x01, 0x00, 0x09}));   // output on, interrupt mode, active low
        chip->setTemperature(82.0);
        QVERIFY(chip->event());
        QVERIFY(!chip->eventPinHigh());
        chip->setTemperature(20.0);
        QVERIFY(chip->event());                       // latched
        // The configuration reads the written 0x09 plus 0x10 for the latched event.
        QCOMPARE(b.readAt(0x1A, 0x01, 2), (Bytes{0x00, 0x19}));
        // The 0x20 bit clears the event and is not kept: the next read shows 0x09.
        QVERIFY(b.write(0x1A, {0x01, 0x00, 0x29}));   // clear event
        QVERIFY(!chip->event());
        QCOMPARE(b.readAt(0x1A, 0x01, 2), (Bytes{0x00, 0x09}));
        // Clearing bit 0 switches to comparator mode, where event() tracks the temperature: set at
        // 82 °C, gone at 20 °C.
        QVERIFY(b.write(0x1A, {0x01, 0x00, 0x08}));   // comparator follows
        chip->setTemperature(82.0);
        QVERIFY(chip->event());
        chip->setTemperature(20.0);
        QVERIFY(!chip->event());
    }

    void wandering()
    {
        Thermometer t;
        t.set(25.0);
        // Step 1.0 between bounds 24 and 26.
        t.wander(1.0, 24.0, 26.0);
        QList<double> seen;
        for (int i = 0; i < 6; ++i)
            seen << t.sample();
        // From 25 the samples climb by one to 26 and repeat it, then fall to 24 and repeat that,
        // so each bound is returned twice before the turn.
        QCOMPARE(seen, (QList<double>{25.0, 26.0, 26.0, 25.0, 24.0, 24.0}));
    }
};

QTEST_GUILESS_MAIN(TestTemperatureSensors)
#include "test_temperature_sensors.moc"
