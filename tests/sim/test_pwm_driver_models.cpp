// The PWM LED drivers (PCA963x family) on the simulated bus, driven
// condition by condition with literal bytes.

#include "sim/i2c_bus.h"
#include "sim/pwm_drivers.h"
#include "bus_transfers.h"

#include <QtTest>

using namespace sim;
using namespace bus_transfers;

namespace {
constexpr uint8_t kAddr = 0x60;   // 8-bit 0xC0

struct Bench {
    I2cBus bus;
    std::shared_ptr<PwmLedDriver> chip;
    explicit Bench(const PwmDriverLayout& layout) : chip(makePwmLedDriver(layout, kAddr)) { bus.attach(chip); }
};
} // namespace

class TestPwmDriverModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void powerOnAndAutoIncrementAcrossEveryRegister()
    {
        Bench b(pca9634Layout());
        // Control byte 0x80: all 18 registers from 0x00; MODE1 shows AI 100.
        QCOMPARE(readAt(b.bus, kAddr, {0x80}, 19),
                 (Bytes{0x91, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0xE2, 0xE4, 0xE8, 0xE0, 0x91}));
        // Without the flag the pointer stays: MODE1 then shows AI 000.
        QCOMPARE(readAt(b.bus, kAddr, {0x00}, 3), (Bytes{0x11, 0x11, 0x11}));
        // A write of MODE1 keeps its read-only AI bits out of the register.
        QVERIFY(write(b.bus, kAddr, {0x00, 0xE1}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0x01));
    }

    void autoIncrementOptionsRollOverInTheirRange_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QByteArray>("pointers");   // pointer after each of 6 data bytes
        QTest::newRow("101 brightness") << 0xA8 << QByteArray::fromHex("0902030405 06");
        QTest::newRow("110 global") << 0xCA << QByteArray::fromHex("0b0a0b0a0b0a");
        QTest::newRow("111 both") << 0xEA << QByteArray::fromHex("0b0203040506");
        QTest::newRow("100 all") << 0x90 << QByteArray::fromHex("1100010203 04");
        QTest::newRow("000 none") << 0x05 << QByteArray::fromHex("050505050505");
    }
    void autoIncrementOptionsRollOverInTheirRange()
    {
        QFETCH(int, control);
        QFETCH(QByteArray, pointers);
        Bench b(pca9634Layout());
        QVERIFY(write(b.bus, kAddr, {uint8_t(control)}, false));
        for (int i = 0; i < 6; ++i) {
            QVERIFY(b.bus.writeByte(uint8_t(0x40 + i)));
            QCOMPARE(int(b.chip->pointer()), int(uint8_t(pointers[i])));
        }
        b.bus.stop();
    }

    void pca9626HasAWidePointerAndFixedMode2Bits()
    {
        Bench b(pca9626Layout());
        // Register 0x26 (ALLCALLADR) is reachable; 0x80 rolls over after it.
        QCOMPARE(readAt(b.bus, kAddr, {0x25}, 2), (Bytes{0xE8, 0xE8}));
        QCOMPARE(readAt(b.bus, kAddr, {0xA5}, 3), (Bytes{0xE8, 0xE0, 0x91}));
        QVERIFY(write(b.bus, kAddr, {0x01, 0xFA}));
        QCOMPARE(b.chip->reg(0x01), uint8_t(0x3D));   // 7-6 reserved, 2-0 stay 101
        Bench nine634(pca9634Layout());
        QVERIFY(write(nine634.bus, kAddr, {0x01, 0xFA}));
        QCOMPARE(nine634.chip->reg(0x01), uint8_t(0x3A));
    }

    void callAddressesAndSoftwareReset()
    {
        Bench b(pca9633Layout());
        // All Call (0xE0) answers at power-on, sub-address 1 (0xE2) only once enabled.
        QVERIFY(write(b.bus, 0x70, {0x02, 0x33}));
        QCOMPARE(b.chip->reg(0x02), uint8_t(0x33));
        QVERIFY(!write(b.bus, 0x71, {0x03, 0x44}));
        QVERIFY(write(b.bus, kAddr, {0x00, 0x19}));   // SUB1 on
        QVERIFY(write(b.bus, 0x71, {0x03, 0x44}));
        QCOMPARE(b.chip->reg(0x03), uint8_t(0x44));
        // Cut on a shared bench: only the own address answers.
        b.chip->setCallAddressesWired(false);
        QVERIFY(!b.chip->respondsTo(0x70));
        QVERIFY(!b.chip->respondsTo(0x71));
        // The software reset brings back every power-on value.
        QVERIFY(write(b.bus, I2cBus::kSoftwareReset >> 1, {0xA5, 0x5A}));
        QCOMPARE(readAt(b.bus, kAddr, {0x80}, 13),
                 (Bytes{0x91, 0x05, 0, 0, 0, 0, 0xFF, 0, 0, 0xE2, 0xE4, 0xE8, 0xE0}));
    }

    void outputsFollowTheirFieldAndTheGroupControl()
    {
        Bench b(pca9634Layout());
        // LED0 on, LED1 own PWM, LED2 PWM and group, LED3 off; PWM 0x80 each.
        QVERIFY(write(b.bus, kAddr, {0x82, 0x80, 0x80, 0x80, 0x80}));
        QVERIFY(write(b.bus, kAddr, {0x0C, 0x39}));
        QVERIFY(write(b.bus, kAddr, {0x0A, 0x40}));   // GRPPWM 25 %
        QCOMPARE(b.chip->ledLevel(0), 1.0);
        QCOMPARE(b.chip->ledLevel(1), 0.5);
        QCOMPARE(b.chip->ledLevel(2), 0.125);
        QCOMPARE(b.chip->ledLevel(3), 0.0);
        // Blinking: period (23 + 1) / 24 = 1 s, on for the first quarter.
        QVERIFY(write(b.bus, kAddr, {0x01, 0x25}));
        QVERIFY(write(b.bus, kAddr, {0x0B, 23}));
        QCOMPARE(b.chip->ledLevel(2, 0.2), 0.5);
        QCOMPARE(b.chip->ledLevel(2, 0.3), 0.0);
        QCOMPARE(b.chip->ledLevel(2, 1.1), 0.5);
    }
};

QTEST_GUILESS_MAIN(TestPwmDriverModels)
#include "test_pwm_driver_models.moc"
