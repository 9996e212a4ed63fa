// Real time on the simulated clock: once the clock follows a real time, what
// passes there counts beside the bus time, a wait of the program (which is
// real) counts once, and every part that keeps time reads the clock when it
// is asked, so a write cycle, an erase, a second or a blink ends after its
// time while nobody touches the part. The real time is one the test moves.

#include "manual_real_time.h"
#include "sim/led_blinkers.h"
#include "sim/memory_chips.h"
#include "sim/pca9500.h"
#include "sim/rtc_clock.h"
#include "sim/small_memories.h"
#include "sim/spi_memories.h"

#include <QtTest>

#include <functional>
#include <initializer_list>
#include <memory>

using namespace sim;

namespace {

// One selection of an SPI part; the last byte it answered.
uint8_t spi(SpiMemory& part, std::initializer_list<uint8_t> mosi)
{
    part.select();
    uint8_t miso = 0xFF;
    for (uint8_t b : mosi)
        miso = part.exchange(b);
    part.deselect();
    return miso;
}

// One write transfer on an I2C part, START to STOP.
void i2cWrite(I2cTarget& part, uint8_t address8, std::initializer_list<uint8_t> bytes)
{
    QVERIFY(part.start(address8));
    for (uint8_t b : bytes)
        QVERIFY(part.writeByte(b));
    part.stop();
}

// Whether the part leaves its address unacknowledged (busy), asked as a
// master asks: START, address, STOP.
bool nacks(I2cTarget& part, uint8_t address8)
{
    const bool ack = part.start(address8);
    part.stop();
    return !ack;
}

// A part that keeps time: `start` builds it on the clock and begins what
// lasts `us` (a write cycle, an erase, a second, a blink's lit share) and
// gives back the question "is it still going?".
struct TimedPart {
    const char* what;
    uint64_t us;
    std::function<std::function<bool()>(VirtualClock&)> start;
};

std::function<bool()> spiBusy(std::shared_ptr<SpiMemory> part)
{
    return [part] { return (spi(*part, {spiop::ReadStatus, 0x00}) & spisr::Wip) != 0; };
}

std::function<bool()> spiCycle(VirtualClock& clock, const char* name, std::initializer_list<uint8_t> command)
{
    auto part = makeSpiMemory(name, clock);
    spi(*part, {spiop::WriteEnable});
    spi(*part, command);
    return spiBusy(part);
}

std::function<bool()> i2cCycle(std::shared_ptr<I2cTarget> part, uint8_t address8, std::initializer_list<uint8_t> bytes)
{
    i2cWrite(*part, address8, bytes);
    return [part, address8] { return nacks(*part, address8); };
}

const std::vector<TimedPart>& timedParts()
{
    static const std::vector<TimedPart> parts{
        {"25xx512 Write", 5000, [](VirtualClock& c) { return spiCycle(c, "25xx512", {0x02, 0x00, 0x00, 0x5A}); }},
        {"25xx512 WRSR", 5000, [](VirtualClock& c) { return spiCycle(c, "25xx512", {0x01, 0x00}); }},
        {"25xx512 Chip Erase", 10000, [](VirtualClock& c) { return spiCycle(c, "25xx512", {0xC7}); }},
        {"25xx040A Write", 5000, [](VirtualClock& c) { return spiCycle(c, "25xx040A", {0x02, 0x10, 0x5A}); }},
        {"M25P128 Page Program", 1400,
         [](VirtualClock& c) { return spiCycle(c, "M25P128", {0x02, 0x00, 0x00, 0x00, 0x5A}); }},
        {"M25P128 Sector Erase", 2'000'000,
         [](VirtualClock& c) { return spiCycle(c, "M25P128", {0xD8, 0x00, 0x00, 0x00}); }},
        {"M25P128 Bulk Erase", 105'000'000, [](VirtualClock& c) { return spiCycle(c, "M25P128", {0xC7}); }},
        {"24C512 page write", 5000,
         [](VirtualClock& c) {
             return i2cCycle(makeEeprom(*findLargeMemoryPart("24C512"), c, 0x50), 0xA0, {0x00, 0x00, 0x5A});
         }},
        {"24C16 page write", 5000,
         [](VirtualClock& c) {
             return i2cCycle(makeSmallEeprom(*findSmallMemoryPart("24C16"), c, 0x50), 0xA0, {0x00, 0x5A});
         }},
        {"PCA24S08 page write", 5000,
         [](VirtualClock& c) { return i2cCycle(std::make_shared<Pca24s08>(Pca24s08::Config{}, c), 0xA0, {0x00, 0x5A}); }},
        {"PCA34C02 page write", 5000,
         [](VirtualClock& c) { return i2cCycle(std::make_shared<Pca34c02>(Pca34c02::Config{}, c), 0xAE, {0x80, 0x5A}); }},
        {"PCA34C02 Set RWP", 5000,
         [](VirtualClock& c) {
             auto part = std::make_shared<Pca34c02>(Pca34c02::Config{}, c);
             i2cWrite(*part, 0x62, {0x00, 0x00});
             return std::function<bool()>([part] { return nacks(*part, 0xAE); });
         }},
        {"PCA9501 EEPROM page write", 10000,
         [](VirtualClock& c) {
             return i2cCycle(makePca9500(*findPca9500Part("PCA9501"), 0, c).eeprom, 0x80, {0x00, 0x5A});
         }},
        {"PCF8563 second", 1'000'000,
         [](VirtualClock& c) {
             auto rtc = std::make_shared<Pcf8563>(c);
             rtc->setDateTime({2026, 3, 14, 6, 10, 30, 15});
             return std::function<bool()>([rtc] { return rtc->reg(0x02) == 0x95; });  // VL and 15 s
         }},
        // PSC0 151 and PWM0 64: a period of 1 s, lit for its first quarter.
        {"PCA9531 blink", 250'000,
         [](VirtualClock& c) {
             auto chip = makeLedChip(*findLedChipPart("PCA9531"), 0, &c);
             i2cWrite(*chip, 0xC0, {0x11, 151, 64, 0, 0, 0x02});
             return std::function<bool()>([chip] { return chip->lit(0); });
         }},
    };
    return parts;
}

} // namespace

class TestRealTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realTimeCountsBesideTheBusTime()
    {
        ManualRealTime real;
        VirtualClock clock;
        clock.advanceUs(70);
        real.passMs(1000);   // before the clock follows: not counted
        clock.followRealTime(&real);
        QCOMPARE(clock.nowUs(), uint64_t(70));
        real.passMs(2000);
        QCOMPARE(clock.nowUs(), uint64_t(2'000'070));
        QCOMPARE(clock.nowUs(), uint64_t(2'000'070));
        clock.advanceUs(90);   // a byte on the bus
        QCOMPARE(clock.nowUs(), uint64_t(2'000'160));
        real.passUs(40);
        QCOMPARE(clock.nowUs(), uint64_t(2'000'200));
        clock.followRealTime(nullptr);
        real.passMs(5000);
        QCOMPARE(clock.nowUs(), uint64_t(2'000'200));
    }

    // The program's waits are real: where real time counts, a wait is in it
    // already and is not counted again; without it the wait moves the clock.
    void aWaitCountsOnce()
    {
        VirtualClock simulated;
        simulated.waitedMs(5);
        simulated.waitedMs(-3);
        QCOMPARE(simulated.nowUs(), uint64_t(5000));

        ManualRealTime real;
        VirtualClock clock;
        clock.followRealTime(&real);
        real.passMs(5);   // the sleep itself
        clock.waitedMs(5);
        QCOMPARE(clock.nowUs(), uint64_t(5000));
        real.passMs(5);
        QCOMPARE(clock.nowUs(), uint64_t(10000));
    }

    // Each part, left alone after it started: still going 1 µs before its
    // time, done at its time.
    void timedPartsEndWhileNobodyAsks_data()
    {
        QTest::addColumn<int>("part");
        for (size_t i = 0; i < timedParts().size(); ++i)
            QTest::newRow(timedParts()[i].what) << int(i);
    }
    void timedPartsEndWhileNobodyAsks()
    {
        QFETCH(int, part);
        const TimedPart& p = timedParts()[size_t(part)];
        ManualRealTime real;
        VirtualClock clock;
        clock.followRealTime(&real);
        const std::function<bool()> going = p.start(clock);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(going());
        real.passUs(p.us - 1);
        QVERIFY(going());
        real.passUs(1);
        QVERIFY(!going());
    }
};

QTEST_MAIN(TestRealTime)
#include "test_real_time.moc"
