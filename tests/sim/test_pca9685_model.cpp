// The PCA9685 model on its own: the auto-increment rule, the ON/OFF counts
// with their full flags, ALL_LED, the prescaler, the addresses it answers
// and the general-call software reset.

#include "bus_transfers.h"
#include "sim/pca9685.h"

#include <QtTest>

using namespace bus_transfers;

namespace {
constexpr uint8_t kAddress = 0x40;

struct Bench {
    sim::I2cBus bus;
    std::shared_ptr<sim::Pca9685> chip = std::make_shared<sim::Pca9685>(kAddress);
    Bench() { bus.attach(chip); }
};
} // namespace

class TestPca9685Model : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void powerOnValues()
    {
        Bench b;
        QCOMPARE(readAt(b.bus, kAddress, {0x00}, 1), Bytes{0x11});   // SLEEP and ALLCALL, no AI
        const Bytes expected{0x04};
        QCOMPARE(readAt(b.bus, kAddress, {0x01}, 1), expected);
        QCOMPARE(b.chip->reg(0x02), uint8_t(0xE2));
        QCOMPARE(b.chip->reg(0x05), uint8_t(0xE0));
        QCOMPARE(b.chip->offCount(15), uint16_t(0x1000));
        QCOMPARE(b.chip->onCount(0), uint16_t(0x0000));
        QCOMPARE(b.chip->reg(0xFE), uint8_t(0x1E));
    }

    void autoIncrementFollowsMode1()
    {
        Bench b;
        // AI clear: every byte lands in the same register.
        QVERIFY(write(b.bus, kAddress, {0x06, 0x11, 0x22, 0x33}));
        QCOMPARE(b.chip->reg(0x06), uint8_t(0x33));
        QCOMPARE(b.chip->reg(0x07), uint8_t(0x00));
        QCOMPARE(readAt(b.bus, kAddress, {0x06}, 2), (Bytes{0x33, 0x33}));
        // A write whose first byte sets AI moves on from there.
        QVERIFY(write(b.bus, kAddress, {0x00, 0x31, 0x05, 0xA0}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0x31));
        QCOMPARE(b.chip->reg(0x01), uint8_t(0x05));
        QCOMPARE(b.chip->reg(0x02), uint8_t(0xA0));
        // Rolls over from 0x45 to 0x00 and from 0xFE to 0x00.
        QCOMPARE(readAt(b.bus, kAddress, {0x44}, 3), (Bytes{0x00, 0x10, 0x31}));
        QCOMPARE(readAt(b.bus, kAddress, {0xFE}, 2), (Bytes{0x1E, 0x31}));
        // Clearing AI in the middle of a write stops the pointer there.
        QVERIFY(write(b.bus, kAddress, {0x00, 0x11, 0x01}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0x01));
        QCOMPARE(b.chip->reg(0x01), uint8_t(0x05));
    }

    void countsFlagsAndReadOnlyBits()
    {
        Bench b;
        QVERIFY(write(b.bus, kAddress, {0x00, 0x21}));
        QVERIFY(write(b.bus, kAddress, {0x0A, 0x00, 0xFF, 0x23, 0xF8}));
        QCOMPARE(b.chip->onCount(1), uint16_t(0x1F00));   // bits 15-13 read 0
        QCOMPARE(b.chip->offCount(1), uint16_t(0x1823));
        QVERIFY(write(b.bus, kAddress, {0x01, 0xFF, 0xE5}));
        QCOMPARE(b.chip->reg(0x01), uint8_t(0x1F));
        QCOMPARE(b.chip->reg(0x02), uint8_t(0xE4));
        // ALL_LED loads every LED and reads back 0.
        QVERIFY(write(b.bus, kAddress, {0xFA, 0x34, 0x02, 0x00, 0x10}));
        for (int n = 0; n < 16; ++n) {
            QCOMPARE(b.chip->onCount(n), uint16_t(0x0234));
            QCOMPARE(b.chip->offCount(n), uint16_t(0x1000));
        }
        QCOMPARE(readAt(b.bus, kAddress, {0xFA}, 4), (Bytes{0, 0, 0, 0}));
        // RESTART: a written 1 clears it, a 0 leaves it; EXTCLK is sticky.
        b.chip->setReg(0x00, 0xA1);
        QVERIFY(write(b.bus, kAddress, {0x00, 0x61}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0xE1));
        QVERIFY(write(b.bus, kAddress, {0x00, 0x80}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0x40));
    }

    void prescalerOnlyWhileAsleep()
    {
        Bench b;
        QVERIFY(write(b.bus, kAddress, {0xFE, 0x79}));   // asleep at power-on
        QCOMPARE(b.chip->reg(0xFE), uint8_t(0x79));
        QVERIFY(write(b.bus, kAddress, {0xFE, 0x01}));
        QCOMPARE(b.chip->reg(0xFE), uint8_t(0x03));      // never below 3
        QVERIFY(write(b.bus, kAddress, {0x00, 0x01}));   // awake
        QVERIFY(write(b.bus, kAddress, {0xFE, 0x40}));
        QCOMPARE(b.chip->reg(0xFE), uint8_t(0x03));
    }

    void addressesItAnswers()
    {
        Bench b;
        QVERIFY(b.chip->respondsTo(kAddress));
        QVERIFY(b.chip->respondsTo(0x70));                // LED All Call at power-on
        QVERIFY(!b.chip->respondsTo(0x71));               // SUB1 off
        QVERIFY(write(b.bus, kAddress, {0x00, 0x08}));    // SUB1 on, ALLCALL off
        QVERIFY(b.chip->respondsTo(0x71));
        QVERIFY(!b.chip->respondsTo(0x70));
        // A write through the sub-address reaches the chip.
        QVERIFY(write(b.bus, 0x71, {0x06, 0x42}));
        QCOMPARE(b.chip->reg(0x06), uint8_t(0x42));
    }

    void generalCallSoftwareReset()
    {
        Bench b;
        auto other = std::make_shared<sim::Pca9685>(0x41);
        b.bus.attach(other);
        QVERIFY(write(b.bus, kAddress, {0x00, 0x21, 0x00, 0xAA}));
        QVERIFY(write(b.bus, 0x41, {0x06, 0x55}));
        // Another byte than 0x06 is not acknowledged and resets nothing.
        QVERIFY(!write(b.bus, 0x00, {0x07}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0x21));
        QVERIFY(write(b.bus, 0x00, {0x06}));
        QCOMPARE(b.chip->reg(0x00), uint8_t(0x11));
        QCOMPARE(b.chip->reg(0x02), uint8_t(0xE2));
        QCOMPARE(other->reg(0x06), uint8_t(0x00));       // every chip on the bus
        QCOMPARE(b.chip->resets(), 1);
        QCOMPARE(other->resets(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPca9685Model)
#include "test_pca9685_model.moc"
