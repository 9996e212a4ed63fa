// The PCA9500 / PCA9501 model on its own: the addresses the pins give, the
// quasi-bidirectional port and the EEPROM's pages, write cycle and reads.

#include "bus_transfers.h"
#include "sim/i2c_bus.h"
#include "sim/pca9500.h"
#include "sim/virtual_clock.h"

#include <QtTest>

using namespace bus_transfers;

namespace {

// A PCA9501 at the window's start pins: port 0x18, EEPROM 0x58.
struct Board {
    sim::VirtualClock clock;
    sim::I2cBus bus;
    sim::Pca9500Chip chip = sim::makePca9500(*sim::findPca9500Part("PCA9501"), 0x18, clock);
    Board()
    {
        bus.attach(chip.port);
        bus.attach(chip.eeprom);
    }
};

} // namespace

class TestPca9500 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pinsGiveBothAddresses_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<unsigned>("pins");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("eeprom");
        QTest::newRow("PCA9500 pins 0") << "PCA9500" << 0u << 0x20 << 0x50;
        QTest::newRow("PCA9500 pins 5") << "PCA9500" << 5u << 0x25 << 0x55;
        QTest::newRow("PCA9500 has three pins") << "PCA9500" << 0x0Fu << 0x27 << 0x57;
        QTest::newRow("PCA9501 window defaults") << "PCA9501" << 0x18u << 0x18 << 0x58;
        QTest::newRow("PCA9501 bench") << "PCA9501" << 0x1Du << 0x1D << 0x5D;
        QTest::newRow("PCA9501 has six pins") << "PCA9501" << 0x7Fu << 0x3F << 0x7F;
    }
    void pinsGiveBothAddresses()
    {
        QFETCH(QString, part);
        QFETCH(unsigned, pins);
        QFETCH(int, port);
        QFETCH(int, eeprom);
        sim::VirtualClock clock;
        const auto chip = sim::makePca9500(*sim::findPca9500Part(part.toStdString()), pins, clock);
        for (int a = 0; a < 0x80; ++a) {
            QCOMPARE(chip.port->respondsTo(uint8_t(a)), a == port);
            QCOMPARE(chip.eeprom->respondsTo(uint8_t(a)), a == eeprom);
        }
    }

    void portIsQuasiBidirectional()
    {
        Board board;
        auto& bus = board.bus;
        auto& chip = board.chip;
        // Power-up: every latch high, read back as the pins stand.
        QCOMPARE(read(bus, 0x18, 1), Bytes{0xFF});
        chip.port->setOutsidePins(0, 0x7E);
        QCOMPARE(read(bus, 0x18, 1), Bytes{0x7E});
        // A written 0 drives the pin low; a 1 is only a weak high.
        QVERIFY(write(bus, 0x18, {0xF5}));
        QCOMPARE(chip.port->latch(0), uint8_t(0xF5));
        QCOMPARE(read(bus, 0x18, 1), Bytes{0x74});
        // No general call reset.
        QVERIFY(!chip.port->acceptsGeneralCall());
    }

    void eepromPagesWriteCycleAndReads()
    {
        Board board;
        auto& bus = board.bus;
        auto& chip = board.chip;
        auto& clock = board.clock;
        chip.eeprom->fill(0x3C);

        // Five bytes from word 0x06: the fifth wraps to the start of the
        // 4-byte page 0x04..0x07 and overwrites what the first wrote.
        QVERIFY(write(bus, 0x58, {0x06, 0x11, 0x22, 0x33, 0x44, 0x55}));
        QVERIFY(chip.eeprom->busy());
        // During the write cycle the EEPROM leaves its address unanswered;
        // the port at the other address still answers.
        QVERIFY(!write(bus, 0x58, {0x00}));
        QCOMPARE(read(bus, 0x18, 1), Bytes{0xFF});
        clock.advanceMs(9);
        QVERIFY(!write(bus, 0x58, {0x00}));
        clock.advanceMs(1);
        QVERIFY(!chip.eeprom->busy());
        QCOMPARE(readAt(bus, 0x58, {0x03}, 6), (Bytes{0x3C, 0x33, 0x44, 0x55, 0x22, 0x3C}));
        QCOMPARE(chip.eeprom->writeCycles(), size_t(1));

        // A sequential read runs on from 0xFF to 0x00.
        chip.eeprom->setByte(0xFF, 0xA1);
        chip.eeprom->setByte(0x00, 0xB2);
        QCOMPARE(readAt(bus, 0x58, {0xFF}, 2), (Bytes{0xA1, 0xB2}));
        // A word address alone programs nothing.
        QVERIFY(write(bus, 0x58, {0x10}));
        QVERIFY(!chip.eeprom->busy());
    }
};

QTEST_GUILESS_MAIN(TestPca9500)
#include "test_pca9500.moc"
