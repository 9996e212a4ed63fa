// The constant-current LED drivers and the SAA1064 on the simulated bus,
// driven condition by condition with literal bytes.

#include "sim/constant_current_drivers.h"
#include "sim/i2c_bus.h"
#include "sim/saa1064.h"
#include "bus_transfers.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;
using namespace bus_transfers;


class TestLedDriverModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void powerOnValues_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<QByteArray>("first");   // registers 0x00..0x09
        QTest::addColumn<int>("offsetReg");
        QTest::addColumn<QByteArray>("tail");    // OFFSET, SUBADR1-3, ALLCALLADR
        QTest::newRow("PCA9955A") << 0 << QByteArray::fromHex("8901aaaaaaaaff000000") << 0x3F
                                  << QByteArray::fromHex("08ecececE0");
        QTest::newRow("PCA9956A") << 1 << QByteArray::fromHex("8905aaaaaaaaaaaaff00") << 0x3A
                                  << QByteArray::fromHex("08eeeeeeE0");
        QTest::newRow("PCA9955") << 2 << QByteArray::fromHex("8905000000000000ff00") << 0x3A
                                 << QByteArray::fromHex("08ecececE0");
    }
    void powerOnValues()
    {
        QFETCH(int, chip);
        QFETCH(QByteArray, first);
        QFETCH(int, offsetReg);
        QFETCH(QByteArray, tail);
        I2cBus bus;
        std::shared_ptr<ConstantCurrentDriver> c[] = {makePCA9955A(0x01), makePCA9956A(0x02), makePCA9955(0x67)};
        bus.attach(c[chip]);
        const uint8_t a = uint8_t(c[chip]->config().address);
        // Pointer 0x80 is register 0 with bit 7 set, so the ten reads step through registers 0x00
        // to 0x09.
        QCOMPARE(readAt(bus, a, {0x80}, 10), Bytes(first.begin(), first.end()));
        // The tail starts at a different register on each part (0x3F on PCA9955A, 0x3A on the
        // other two), so each row supplies its own.
        QCOMPARE(readAt(bus, a, {uint8_t(0x80 | offsetReg)}, 5), Bytes(tail.begin(), tail.end()));
    }

    void pointerAutoIncrementsOnlyWithBit7()
    {
        I2cBus bus;
        auto c = makePCA9955A(0x01);
        bus.attach(c);
        // 0x88 is register 0x08 with bit 7 set, so the three bytes land on 0x08, 0x09 and 0x0A.
        QVERIFY(write(bus, 0x01, {0x88, 0x11, 0x22, 0x33}));   // PWM0..PWM2
        QCOMPARE(c->reg(0x08), uint8_t(0x11));
        QCOMPARE(c->reg(0x0A), uint8_t(0x33));
        // Bit 7 is clear, so both bytes go to 0x18 and 0x55 overwrites 0x44, leaving 0x19 at zero.
        QVERIFY(write(bus, 0x01, {0x18, 0x44, 0x55}));         // IREF0 twice
        QCOMPARE(c->reg(0x18), uint8_t(0x55));
        QCOMPARE(c->reg(0x19), uint8_t(0x00));
        // The last register wraps to register 0.
        c->setLedFaults({});
        // 0xC9 points at 0x49 with auto-increment; 0x49 reads 0x00 with no faults set, then the
        // pointer wraps to register 0, whose power-on 0x89 matches powerOnValues.
        QCOMPARE(readAt(bus, 0x01, {0xC9}, 2), (Bytes{0x00, 0x89}));
    }

    void readOnlyBitsAndClearError()
    {
        I2cBus bus;
        auto c = makePCA9955A(0x01);
        bus.attach(c);
        c->setLedFaults({0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
        c->setOverTemperature(true);
        // Two bits per LED, LED 0 lowest: LED 1 code 1 gives 0x04 and LED 2 code 2 gives 0x20, so
        // 0x24; LED 15 code 2 sits in bits 6-7 of the fourth register, giving 0x80.
        QCOMPARE(readAt(bus, 0x01, {0x80 | 0x46}, 4), (Bytes{0x24, 0x00, 0x00, 0x80}));
        QCOMPARE(c->reg(0x01), uint8_t(0xC1));
        // The flags cannot be written; MODE2's fixed bits stay 01.
        QVERIFY(write(bus, 0x01, {0x46, 0x00}));
        QCOMPARE(c->reg(0x46), uint8_t(0x24));
        QVERIFY(write(bus, 0x01, {0x01, 0x2C}));
        // 0x2C with the fixed low bits 01 becomes 0x2D, and the flag bits 0xC0 still read set,
        // giving 0xED.
        QCOMPARE(c->reg(0x01), uint8_t(0xED));
        // CLRERR clears the flags and ERROR, and reads 0.
        QVERIFY(write(bus, 0x01, {0x01, 0x35}));
        QCOMPARE(c->reg(0x01), uint8_t(0xA5));
        QCOMPARE(readAt(bus, 0x01, {0x80 | 0x46}, 4), (Bytes{0x00, 0x00, 0x00, 0x00}));
    }

    void allRegistersReachEveryChannel()
    {
        I2cBus bus;
        auto c = makePCA9956A(0x02);
        bus.attach(c);
        // One write to PWMALL and one to IREFALL; the checks below look at the first and last of
        // each channel block.
        QVERIFY(write(bus, 0x02, {0x3F, 0x7F}));   // PWMALL
        QVERIFY(write(bus, 0x02, {0x40, 0x20}));   // IREFALL
        QCOMPARE(c->reg(0x0A), uint8_t(0x7F));
        QCOMPARE(c->reg(0x21), uint8_t(0x7F));
        QCOMPARE(c->reg(0x22), uint8_t(0x20));
        QCOMPARE(c->reg(0x39), uint8_t(0x20));
        QCOMPARE(c->reg(0x3A), uint8_t(0x08));     // OFFSET untouched
    }

    void pca9955FaultTest()
    {
        I2cBus bus;
        auto c = makePCA9955(0x67);
        bus.attach(c);
        c->setLedFaults({0, 0, 0, 1, 0, 0, 0, 0, 0, 2});
        QCOMPARE(c->reg(0x44), uint8_t(0x00));      // nothing until a test runs
        // Writes 0x45 to MODE2; the model runs one fault test and drops the 0x40 bit, so MODE2
        // reads 0x05.
        QVERIFY(write(bus, 0x67, {0x01, 0x45}));
        QCOMPARE(c->faultTests(), 1);
        QCOMPARE(c->reg(0x01), uint8_t(0x05));      // FAULTTEST cleared when done
        // One bit per LED here: LED 3 sets bit 3 of 0x44 (0x08) and LED 9 sets bit 1 of 0x45
        // (0x02), whichever fault code it has.
        QCOMPARE(readAt(bus, 0x67, {0xC4}, 2), (Bytes{0x08, 0x02}));
    }

    void saa1064()
    {
        I2cBus bus;
        auto s = std::make_shared<Saa1064>(0x39);
        bus.attach(s);
        // The target only answers at its own address, so the write to 0x38 is not acknowledged.
        QVERIFY(!write(bus, 0x38, {0x00, 0x01}));   // ADR selects one address
        // Pointer 0x00 selects control; the following bytes step on to digits 1 to 4.
        QVERIFY(write(bus, 0x39, {0x00, 0x17, 0x3F, 0x06, 0x5B, 0x4F}));
        QCOMPARE(s->control(), uint8_t(0x17));
        QCOMPARE(s->digit(1), uint8_t(0x3F));
        QCOMPARE(s->digit(4), uint8_t(0x4F));
        QVERIFY(write(bus, 0x39, {0x03, 0xAA}));
        QCOMPARE(s->digit(3), uint8_t(0xAA));
        // Power-reset flag on the first read, then clear.
        QCOMPARE(read(bus, 0x39, 1), Bytes{0x80});
        QCOMPARE(read(bus, 0x39, 1), Bytes{0x00});
        // powerOn raises the flag again and zeroes control, as the next two checks show.
        s->powerOn();
        QCOMPARE(read(bus, 0x39, 1), Bytes{0x80});
        QCOMPARE(s->control(), uint8_t(0x00));
    }
};

QTEST_GUILESS_MAIN(TestLedDriverModels)
#include "test_led_driver_models.moc"
