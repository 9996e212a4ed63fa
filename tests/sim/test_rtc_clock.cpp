// The PCF8563 model on the virtual clock: time passing across a minute, a
// month end, a leap day, a year end and a century; the weekday counter;
// the alarm and timer flags with the interrupt; STOP; the bus protocol.
#include "bus_transfers.h"
#include "sim/rtc_clock.h"
#include "sim/virtual_clock.h"

#include <QtTest>

using bus_transfers::Bytes;

namespace {

// The clock is declared before the rtc because the Pcf8563 is built from it in a member
// initialiser and members initialise in declaration order; the constructor attaches the model, so
// transfers to 7-bit address 0x51 reach it.
struct Rig {
    sim::VirtualClock clock;
    std::shared_ptr<sim::Pcf8563> rtc = std::make_shared<sim::Pcf8563>(clock);
    sim::I2cBus bus;
    Rig() { bus.attach(rtc); }
    // Registers 02..08 read over the bus.
    Bytes time() { return bus_transfers::readAt(bus, 0x51, {0x02}, 7); }
    // The first byte of b is the register pointer; a failing QVERIFY returns from this helper
    // only, so the calling test is marked failed but runs on to its next line.
    void write(const Bytes& b) { QVERIFY(bus_transfers::write(bus, 0x51, b)); }
};

} // namespace

class TestRtcClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void powerOn()
    {
        Rig r;
        // One 16-byte read from pointer 0x00 covers registers 00..0F, so the pointer must advance
        // on every byte; register 0D reads 0x80, which the clockOut test maps to 32768 Hz.
        const Bytes all = bus_transfers::readAt(r.bus, 0x51, {0x00}, 16);
        QCOMPARE(all, (Bytes{0x08, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80,
                             0x03, 0x00}));
        QCOMPARE(r.rtc->clockOutHz(), 32768);
    }

    void timePasses_data()
    {
        QTest::addColumn<Bytes>("set");       // registers 02..08 as written
        QTest::addColumn<int>("seconds");     // virtual time that passes
        QTest::addColumn<Bytes>("expected");  // registers 02..08 read back
        // Registers run seconds, minutes, hours, days, weekdays, months, years in BCD: seconds
        // 0x58 plus 3 s give 0x01 and carry minute 0x14 to 0x15.
        QTest::newRow("across a minute") << Bytes{0x58, 0x14, 0x09, 0x15, 0x03, 0x06, 0x24} << 3
                                         << Bytes{0x01, 0x15, 0x09, 0x15, 0x03, 0x06, 0x24};
        QTest::newRow("month end") << Bytes{0x59, 0x59, 0x23, 0x30, 0x02, 0x04, 0x25} << 1
                                   << Bytes{0x00, 0x00, 0x00, 0x01, 0x03, 0x05, 0x25};
        QTest::newRow("leap day") << Bytes{0x58, 0x59, 0x23, 0x28, 0x03, 0x02, 0x24} << 3
                                  << Bytes{0x01, 0x00, 0x00, 0x29, 0x04, 0x02, 0x24};
        QTest::newRow("no leap day") << Bytes{0x59, 0x59, 0x23, 0x28, 0x03, 0x02, 0x23} << 1
                                     << Bytes{0x00, 0x00, 0x00, 0x01, 0x04, 0x03, 0x23};
        QTest::newRow("year end") << Bytes{0x59, 0x59, 0x23, 0x31, 0x03, 0x12, 0x25} << 1
                                  << Bytes{0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x26};
        // 1999 -> 2000: the century bit (set for 19xx) toggles.
        QTest::newRow("century 1999") << Bytes{0x59, 0x59, 0x23, 0x31, 0x05, 0x92, 0x99} << 1
                                      << Bytes{0x00, 0x00, 0x00, 0x01, 0x06, 0x01, 0x00};
        // Month 0x12 without bit 7 rolls to 0x81, month 01 with bit 7 set, the opposite toggle of
        // the 1999 row.
        QTest::newRow("century 2099") << Bytes{0x59, 0x59, 0x23, 0x31, 0x06, 0x12, 0x99} << 1
                                      << Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x81, 0x00};
        // Bit 7 of the seconds register is kept while its count runs 00 to 01 and the 61 s carry
        // one minute.
        QTest::newRow("VL stays") << Bytes{0x80, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00} << 61
                                  << Bytes{0x81, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00};
        QTest::newRow("a whole day") << Bytes{0x30, 0x45, 0x12, 0x09, 0x02, 0x11, 0x26} << 86400
                                     << Bytes{0x30, 0x45, 0x12, 0x10, 0x03, 0x11, 0x26};
    }
    void timePasses()
    {
        QFETCH(Bytes, set);
        QFETCH(int, seconds);
        QFETCH(Bytes, expected);
        Rig r;
        Bytes packet{0x02};
        packet.insert(packet.end(), set.begin(), set.end());
        r.write(packet);
        r.clock.advanceMs(uint64_t(seconds) * 1000);
        QCOMPARE(r.time(), expected);
    }

    void weekdayCounterWrapsFromSixToZero()
    {
        // The counter runs 0..6 (Sunday 0); a 7 written by hand also goes
        // to 0 at midnight.
        for (auto [from, to] : {std::pair{5, 6}, std::pair{6, 0}, std::pair{7, 0}, std::pair{0, 1}}) {
            // A fresh Rig per pair keeps one case from leaking into the next; 23:59:59 with the
            // weekday in register 06 makes the single second cross midnight.
            Rig r;
            r.write({0x02, 0x59, 0x59, 0x23, 0x10, uint8_t(from), 0x05, 0x26});
            r.clock.advanceMs(1000);
            QCOMPARE(int(r.rtc->reg(0x06)), to);
        }
    }

    void stopHoldsTheTime()
    {
        Rig r;
        r.write({0x02, 0x10, 0x00, 0x00});
        // Writing 0x20 to register 00 is the STOP the test is named for; for the 5 s that follow
        // the seconds stay at 0x10.
        r.write({0x00, 0x20});
        r.clock.advanceMs(5000);
        QCOMPARE(int(r.rtc->reg(0x02)), 0x10);
        // The prescaler starts again: the next second is a full second on.
        r.clock.advanceMs(300);
        r.write({0x00, 0x00});
        // The 300 ms spent stopped is not kept: after the restart 900 ms still shows 0x10 and only
        // the full 1000 ms gives 0x11.
        r.clock.advanceMs(900);
        QCOMPARE(int(r.rtc->reg(0x02)), 0x10);
        r.clock.advanceMs(100);
        QCOMPARE(int(r.rtc->reg(0x02)), 0x11);
    }

    void alarmRaisesAfAndInterrupt()
    {
        Rig r;
        r.write({0x02, 0x58, 0x29, 0x07, 0x15, 0x02, 0x06, 0x26});
        // Minute 30 and hour 7 enabled, day and weekday disabled; AIE on.
        r.write({0x09, 0x30, 0x07, 0x80, 0x80});
        r.write({0x01, 0x02});
        QVERIFY(!r.rtc->interruptActive());
        // 07:29:58 plus 1 s flags nothing; at 07:30:00 register 01 goes from 0x02 to 0x0A, the
        // added 0x08 being AF, and the interrupt turns active.
        r.clock.advanceMs(1000);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x02);
        r.clock.advanceMs(1000);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x0A);
        QVERIFY(r.rtc->interruptActive());
        // Writing 1 leaves the flag; writing 0 clears it.
        r.write({0x01, 0x0A});
        QCOMPARE(int(r.rtc->reg(0x01)), 0x0A);
        r.write({0x01, 0x02});
        QCOMPARE(int(r.rtc->reg(0x01)), 0x02);
        QVERIFY(!r.rtc->interruptActive());
    }

    void alarmAllDisabledNeverFires()
    {
        // At power-on registers 09..0C read 0x80 (see powerOn), so every alarm field is disabled
        // and an hour leaves register 01 at 0.
        Rig r;
        r.clock.advanceMs(3600ull * 1000);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x00);
    }

    void timerCountsDownAndReloads()
    {
        Rig r;
        // 1 Hz, count 3, TIE.
        r.write({0x0E, 0x82, 0x03});
        r.write({0x01, 0x01});
        r.clock.advanceMs(2000);
        // After 2 s the count is 1; the third second sets 0x04 in register 01 and reloads the
        // count to 3.
        QCOMPARE(int(r.rtc->reg(0x0F)), 1);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x01);
        r.clock.advanceMs(1000);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x05);
        QCOMPARE(int(r.rtc->reg(0x0F)), 3);
        QVERIFY(r.rtc->interruptActive());
        // Pulses instead of a level with TI/TP.
        r.write({0x01, 0x11});
        QVERIFY(!r.rtc->interruptActive());
        r.clock.advanceMs(6000);
        QCOMPARE(r.rtc->interruptPulses(), 2);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x15);
    }

    void timerFastSourceAndDisabled()
    {
        Rig r;
        // 64 Hz, count 64: one second.
        r.write({0x0F, 0x40});
        r.write({0x0E, 0x81});
        r.clock.advanceMs(999);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x00);
        r.clock.advanceMs(1);
        QCOMPARE(int(r.rtc->reg(0x01)), 0x04);
        // Disabled: the count stays.
        r.write({0x0E, 0x01, 0x10});
        r.clock.advanceMs(5000);
        QCOMPARE(int(r.rtc->reg(0x0F)), 0x10);
    }

    void clockOut()
    {
        Rig r;
        // One Rig serves every case, each write to 0D replacing the last; 0x03 with bit 7 clear
        // gives 0 Hz where 0x83 gives 1 Hz.
        const std::pair<uint8_t, int> cases[] = {{0x80, 32768}, {0x81, 1024}, {0x82, 32}, {0x83, 1}, {0x03, 0}};
        for (auto [reg, hz] : cases) {
            r.write({0x0D, reg});
            QCOMPARE(r.rtc->clockOutHz(), hz);
        }
    }

    void registersWrapAndUnusedBitsReadZero()
    {
        Rig r;
        // The pointer wraps from 0F to 00: 0xFF written to 00 and 01 reads back as 0xA8 and 0x13,
        // while 0x44 stays whole in 0F.
        r.write({0x0F, 0x44, 0xFF, 0xFF});   // 0F, then 00 and 01
        QCOMPARE(bus_transfers::readAt(r.bus, 0x51, {0x0F}, 3), (Bytes{0x44, 0xA8, 0x13}));
        r.write({0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        QCOMPARE(bus_transfers::readAt(r.bus, 0x51, {0x03}, 5), (Bytes{0x7F, 0x3F, 0x3F, 0x07, 0x9F}));
        // Another address is not acknowledged.
        QVERIFY(!bus_transfers::write(r.bus, 0x50, {0x00}));
    }
};

// QTEST_APPLESS_MAIN creates no application object, so nothing in these slots may rely on one.
QTEST_APPLESS_MAIN(TestRtcClock)
#include "test_rtc_clock.moc"
