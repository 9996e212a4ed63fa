// The clock's register codes and display rules, as tables.
#include "core/bcd_clock.h"

#include <QtTest>

using namespace core::rtc;

class TestBcdClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // bcdToBin reads each nibble as a decimal digit and clamps it at 9. So 0x3F gives 3*10+9 = 39
    // and 0xA5 gives 9*10+5 = 95.
    void bcd_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0x00 << 0;
        QTest::newRow("59") << 0x59 << 59;
        QTest::newRow("low digit F counts as 9") << 0x3F << 39;
        QTest::newRow("high digit A counts as 9") << 0xA5 << 95;
        QTest::newRow("both above 9") << 0xFF << 99;
        // The caller masks the seconds register's top bit before converting: 0x85 & 0x7F is 0x05,
        // which shows as 5.
        QTest::newRow("seconds with VL masked") << (0x85 & 0x7F) << 5;
    }
    void bcd()
    {
        QFETCH(int, reg);
        QFETCH(int, shown);
        QCOMPARE(bcdToBin(uint8_t(reg)), shown);
    }

    // The tens digit goes in the high nibble and the units digit in the low nibble, so 31 becomes
    // 0x31.
    void binToBcdTable()
    {
        const std::pair<int, int> cases[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {31, 0x31}, {59, 0x59}, {99, 0x99}};
        for (auto [v, code] : cases)
            QCOMPARE(int(binToBcd(v)), code);
    }

    void weekdays()
    {
        // The chip's numbers: Sunday 0 .. Saturday 6.
        const char* names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        for (int n = 0; n <= 6; ++n)
            QCOMPARE(QString::fromStdString(weekdayName(n)), QString::fromLatin1(names[n]));
        // Numbers outside 0..6 give an empty string rather than a name.
        QCOMPARE(weekdayName(7), std::string());
        QCOMPARE(weekdayName(-1), std::string());
        // Monday 1 .. Sunday 7 -> Sunday 0 .. Saturday 6.
        QCOMPARE(weekdayNumber(1), 1);
        QCOMPARE(weekdayNumber(3), 3);
        QCOMPARE(weekdayNumber(6), 6);
        QCOMPARE(weekdayNumber(7), 0);
    }

    // yearRegister keeps the last two digits as BCD: 987 gives 0x87 and 2100 gives 0x00. The
    // century bit is expected clear for 2024 and 5, and set for 1999, 2100, 9999 and 987.
    void years_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("reg");
        QTest::addColumn<bool>("century");
        QTest::newRow("2024") << 2024 << 0x24 << false;
        QTest::newRow("1999") << 1999 << 0x99 << true;
        QTest::newRow("2100 odd hundred") << 2100 << 0x00 << true;
        QTest::newRow("9999") << 9999 << 0x99 << true;
        QTest::newRow("below 1000: year of the century") << 987 << 0x87 << true;
        QTest::newRow("single digit") << 5 << 0x05 << false;
    }
    void years()
    {
        QFETCH(int, year);
        QFETCH(int, reg);
        QFETCH(bool, century);
        QCOMPARE(int(yearRegister(year)), reg);
        QCOMPARE(centuryBitFor(year), century);
    }

    void yearsFromRegisters()
    {
        // Bit 7 of the month register picks the century: 0x92 gives 19xx and 0x12 gives 20xx. The
        // year 0x0F clamps to 09, which gives 2009.
        QCOMPARE(yearFrom(0x92, 0x99), 1999);
        QCOMPARE(yearFrom(0x12, 0x99), 2099);
        QCOMPARE(yearFrom(0x01, 0x0F), 2009);   // a digit above 9 counts as 9
    }

    void monthKeepsCentury()
    {
        // The month's top bit is taken from the old register. 0x92 has it, so month 3 becomes
        // 0x80|0x03 = 0x83. 0x05 lacks it, so month 12 stays 0x12.
        QCOMPARE(int(monthRegister(3, 0x92)), 0x83);
        QCOMPARE(int(monthRegister(12, 0x05)), 0x12);
    }

    // At the edges stepUp wraps high to low and stepDown wraps low to high. A value above high
    // steps up to low and down to value-1 (79 gives 0 and 78). A value below low steps up to low
    // and down to high (day 0 gives 1 and 31).
    void arrows_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::newRow("seconds 59") << 59 << 0 << 59 << 0 << 58;
        QTest::newRow("seconds 0") << 0 << 0 << 59 << 1 << 59;
        QTest::newRow("seconds 79 from BCD 0x7F") << 79 << 0 << 59 << 0 << 78;
        QTest::newRow("hours 39") << 39 << 0 << 23 << 0 << 38;
        QTest::newRow("day 31") << 31 << 1 << 31 << 1 << 30;
        QTest::newRow("day 1") << 1 << 1 << 31 << 2 << 31;
        QTest::newRow("day 0") << 0 << 1 << 31 << 1 << 31;
        QTest::newRow("weekday 0") << 0 << 0 << 6 << 1 << 6;
        QTest::newRow("weekday 6") << 6 << 0 << 6 << 0 << 5;
        QTest::newRow("weekday 7 from the chip") << 7 << 0 << 6 << 0 << 6;
    }
    void arrows()
    {
        QFETCH(int, value);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(stepUp(value, low, high), up);
        QCOMPARE(stepDown(value, low, high), down);
    }

    void displays()
    {
        // Out-of-range codes are shown at the field's maximum: months above 12 as 12, alarm hours
        // as 23, alarm days as 31. Alarm day 0x80 shows as 1 and alarm weekday 0x86 shows as 6.
        QCOMPARE(monthShown(0x92), 12);
        QCOMPARE(monthShown(0x15), 12);
        QCOMPARE(monthShown(0x09), 9);
        QCOMPARE(alarmHourShown(0x24), 23);
        QCOMPARE(alarmHourShown(0xA3), 23);
        QCOMPARE(alarmHourShown(0x3F), 23);
        QCOMPARE(alarmHourShown(0x13), 13);
        QCOMPARE(alarmDayShown(0x80), 1);
        QCOMPARE(alarmDayShown(0x3F), 31);
        QCOMPARE(alarmDayShown(0x15), 15);
        QCOMPARE(alarmWeekdayShown(0x80), 0);
        QCOMPARE(alarmWeekdayShown(0x86), 6);
        // clockText prints each field as two digits with no range check, so 79 seconds appear as
        // they are. The two-argument form leaves out the seconds.
        QCOMPARE(QString::fromStdString(clockText(39, 79, 5)), QStringLiteral("39:79:05"));
        QCOMPARE(QString::fromStdString(clockText(7, 0)), QStringLiteral("07:00"));
    }
};

// No application object is created here, because these tests build no widgets.
QTEST_APPLESS_MAIN(TestBcdClock)
#include "test_bcd_clock.moc"
