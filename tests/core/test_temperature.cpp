// The sensor conversions as tables with literal expected texts: signed
// fields, the limit encodings, exact halves, negative temperatures, and the
// same texts under a comma locale.

#include "core/temperature.h"

#include <QLocale>
#include <QtTest>

#include <limits>

using namespace core::temp;

// Each slot compares the core::temp conversions with literal strings, so a change in sign
// extension, rounding, clamping or the decimal separator shows up as a text mismatch rather than
// as a small numeric drift.
class TestTemperature : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs init before every test function, so the German default that commaLocale installs
    // cannot reach a later slot; all the table texts expect '.' as the decimal point, which holds
    // under the C locale.
    void init() { QLocale::setDefault(QLocale::c()); }
    // After the last slot the process default is set back to C, so no test leaves the default
    // locale German.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void signedFields()
    {
        // Arguments are the value, then the top and bottom bit of the field. Bits 7..0 of 0xC9 are
        // 201, and as two's complement 201 - 256 = -55; 0x7F stays 127 and 0x80 is the most
        // negative 8-bit value.
        QCOMPARE(signedField(0xC9, 7, 0), -55);
        QCOMPARE(signedField(0x7F, 7, 0), 127);
        QCOMPARE(signedField(0x80, 7, 0), -128);
        QCOMPARE(signedByte(0xE7), -25);
        // A 13-bit field, bits 12..0: 0x1FF0 is 8176, and 8176 - 8192 = -16. The field's own top
        // bit gives the sign, not bit 15 of the word.
        QCOMPARE(signedField(0x1FF0, 12, 0), -16);
    }

    // The count is the word's top eleven bits as a signed value, in steps of 0.125 °C. For
    // example, 0x1920 shifted right by five is 201, and 201 × 0.125 = 25.125. 0xFFE0 gives -1, and
    // 0x7FFF gives 1023 because its low five bits are dropped.
    void lm75Temperatures_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("25.125") << 0x1920 << 201 << "25.125";
        QTest::newRow("-0.125") << 0xFFE0 << -1 << "-0.125";
        QTest::newRow("-25") << 0xE700 << -200 << "-25.000";
        QTest::newRow("max, low bits ignored") << 0x7FFF << 1023 << "127.875";
        QTest::newRow("min") << 0x8000 << -1024 << "-128.000";
    }
    void lm75Temperatures()
    {
        QFETCH(int, word);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(lm75TempCount(uint16_t(word)), count);
        // fixedText keeps trailing zeros to the requested number of decimals, so -200 × 0.125
        // prints as "-25.000", not "-25".
        QCOMPARE(fixedText(count * 0.125, 3), text);
    }

    // The count is the top nine bits as a signed value, in 0.5 °C steps. 0x4BFF divided by 128 is
    // 151 (75.5 °C). Written back, 151 becomes 0x4B80, so bits 6..0 do not survive the round trip.
    void halfDegreeLimits_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("75.0") << 0x4B00 << 150 << "75.0" << "0x4B00";
        QTest::newRow("-0.5") << 0xFF80 << -1 << "-0.5" << "0xFF80";
        QTest::newRow("-128.0") << 0x8000 << -256 << "-128.0" << "0x8000";
        QTest::newRow("127.5") << 0x7F80 << 255 << "127.5" << "0x7F80";
        QTest::newRow("low bits ignored") << 0x4BFF << 151 << "75.5" << "0x4B80";
    }
    void halfDegreeLimits()
    {
        QFETCH(int, word);
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(halfDegreeCount(uint16_t(word)), count);
        QCOMPARE(fixedText(count * 0.5, 1), text);
        // hexText gives a "0x" prefix and upper-case digits, zero-padded to the width.
        QCOMPARE(hexText(halfDegreeWord(count), 4), written);
    }

    // A typed value becomes half-degree steps with the fraction dropped toward zero: 75.9 × 2 =
    // 151.8 → 151, and -3.7 × 2 = -7.4 → -7. The result is then held within -256..255, and NaN
    // gives 0. shortestText drops trailing zeros, so 150 × 0.5 prints as "75".
    void typedLimits_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("edit");
        QTest::newRow("75.3") << 75.3 << 150 << "75";
        QTest::newRow("75.9") << 75.9 << 151 << "75.5";
        QTest::newRow("-3.7") << -3.7 << -7 << "-3.5";
        QTest::newRow("-0.3") << -0.3 << 0 << "0";
        QTest::newRow("200 clamps") << 200.0 << 255 << "127.5";
        QTest::newRow("-300 clamps") << -300.0 << -256 << "-128";
        QTest::newRow("infinity clamps") << std::numeric_limits<double>::infinity() << 255 << "127.5";
        QTest::newRow("NaN is no temperature") << std::numeric_limits<double>::quiet_NaN() << 0 << "0";
    }
    void typedLimits()
    {
        QFETCH(double, celsius);
        QFETCH(int, count);
        QFETCH(QString, edit);
        QCOMPARE(typedHalfDegreeCount(celsius), count);
        QCOMPARE(shortestText(count * 0.5), edit);
    }

    // Every case fits milliseconds divided by 100 with the fraction dropped, kept within 0..31:
    // 250 → 2, 3100 → 31, 3200 → 32 → 31, and negative input → 0.
    void idleTimes()
    {
        const struct {
            int ms;
            int code;
        } cases[] = {{3200, 31}, {3100, 31}, {250, 2}, {100, 1}, {99, 0}, {0, 0}, {-500, 0}};
        for (const auto& c : cases)
            QCOMPARE(int(idleTimeCode(c.ms)), c.code);
    }

    // Steps are 0.0625 °C. In normal mode 0x1900 shifted right by four is 400 (25 °C). Extended
    // mode shifts one bit less, so 0x0C80 reads 400 (25 °C) extended but 200 (12.5 °C) normal, and
    // 0x4B00 reaches 150 °C.
    void pct2202Temperatures_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("text");
        QTest::newRow("25") << 0x1900 << false << "25.0000";
        QTest::newRow("-0.0625") << 0xFFF0 << false << "-0.0625";
        QTest::newRow("-25") << 0xE700 << false << "-25.0000";
        QTest::newRow("25 extended") << 0x0C80 << true << "25.0000";
        QTest::newRow("12.5 normal") << 0x0C80 << false << "12.5000";
        QTest::newRow("150 extended") << 0x4B00 << true << "150.0000";
    }
    void pct2202Temperatures()
    {
        QFETCH(int, word);
        QFETCH(bool, extended);
        QFETCH(QString, text);
        QCOMPARE(fixedText(pct2202TempCount(uint16_t(word), extended) * 0.0625, 4), text);
    }

    // The high byte and the top three bits of the low byte form an eleven-bit signed count of
    // 0.125 °C. 0x19/0x20 gives 200 + 1 = 201 → 25.125. 0x46/0x1F gives 560 → 70.000, and
    // 0xFF/0xE0 gives 2047, which is -1.
    void sa56004Temperatures_data()
    {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<QString>("text");
        QTest::newRow("25.125") << 0x19 << 0x20 << "25.125";
        QTest::newRow("-25") << 0xE7 << 0x00 << "-25.000";
        QTest::newRow("-0.125") << 0xFF << 0xE0 << "-0.125";
        QTest::newRow("low bits 4-0 ignored") << 0x46 << 0x1F << "70.000";
        QTest::newRow("max") << 0x7F << 0xE0 << "127.875";
        QTest::newRow("min") << 0x80 << 0x00 << "-128.000";
    }
    void sa56004Temperatures()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(QString, text);
        QCOMPARE(fixedText(elevenBitCount(uint8_t(high), uint8_t(low)) * 0.125, 3), text);
    }

    // As a temperature, bits 12..1 are a signed count of 0.125 °C: 0x0192 gives 201 → 25.125,
    // printed "+25.13". As a limit, bits 12..2 count 0.25 °C: the same word gives 100 → "+25.00".
    void jc42Texts_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("limit");
        QTest::newRow("25") << 0x0190 << "+25.00" << "+25.00";
        QTest::newRow("-1") << 0x1FF0 << "-1.00" << "-1.00";
        // 25.125 has an exact half in the second decimal: away from zero.
        QTest::newRow("25.125 rounds up") << 0x0192 << "+25.13" << "+25.00";
        // A limit has no bits 1-0: the same word is -0.25 °C as a limit.
        QTest::newRow("-0.125 rounds away") << 0x1FFE << "-0.13" << "-0.25";
        QTest::newRow("85 limit") << 0x0550 << "+85.00" << "+85.00";
        // The temperature ignores the flag bits; a limit ignores bits 15-13.
        QTest::newRow("flags") << 0xE190 << "+25.00" << "+25.00";
    }
    void jc42Texts()
    {
        QFETCH(int, word);
        QFETCH(QString, temperature);
        QFETCH(QString, limit);
        // signedText always writes a sign, "+" for positive values, and rounds an exact half away
        // from zero.
        QCOMPARE(signedText(jc42Temperature(uint16_t(word)), 0.125, 2), temperature);
        QCOMPARE(signedText(jc42LimitRegister(uint16_t(word)), 0.25, 2), limit);
    }

    // A limit register read back: bits 12-2 are a two's complement count
    // of 0.25 °C; bits 15-13 and 1-0 are not part of it.
    void jc42LimitRegisters_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("limit");
        QTest::newRow("85") << 0x0550 << "+85.00";
        QTest::newRow("-1") << 0x1FF0 << "-1.00";
        QTest::newRow("top") << 0x0FFC << "+255.75";
        QTest::newRow("bottom") << 0x1000 << "-256.00";
        QTest::newRow("bottom with bits 15-13") << 0xF000 << "-256.00";
        QTest::newRow("-0.25") << 0x1FFC << "-0.25";
        QTest::newRow("bits 1-0 only") << 0x0003 << "+0.00";
        QTest::newRow("85 with bits 15-13") << 0xE550 << "+85.00";
        QTest::newRow("-1 with bit 13") << 0x3FF0 << "-1.00";
    }
    void jc42LimitRegisters()
    {
        QFETCH(int, word);
        QFETCH(QString, limit);
        QCOMPARE(signedText(jc42LimitRegister(uint16_t(word)), 0.25, 2), limit);
    }

    // A value of 16 shows as +1.00 and 4 as +0.25, so one unit of value is a sixteenth of a
    // degree. The word holds the quarter count in bits 12..2: 4 quarters is 0x0010, and -4 wraps
    // within thirteen bits to 0x1FF0. The texts put kJc42LimitMin and kJc42LimitMax at the two
    // ends of that range.
    void jc42Shadows_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("word");
        QTest::newRow("four fine steps") << 16 << "+1.00" << 0x0010;
        QTest::newRow("one coarse down") << -16 << "-1.00" << 0x1FF0;
        QTest::newRow("quarter") << 4 << "+0.25" << 0x0004;
        QTest::newRow("top") << kJc42LimitMax << "+255.75" << 0x0FFC;
        QTest::newRow("bottom") << kJc42LimitMin << "-256.00" << 0x1000;
    }
    void jc42Shadows()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(int, word);
        QCOMPARE(signedText(jc42LimitShadow(value), 0.25, 2), text);
        QCOMPARE(int(jc42LimitWord(value)), word);
    }

    // With the German default, the same calls give a comma as separator, and the exact half in
    // 25.125 still rounds away from zero.
    void commaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(fixedText(lm75TempCount(0x1920) * 0.125, 3), QStringLiteral("25,125"));
        QCOMPARE(fixedText(-0.5, 1), QStringLiteral("-0,5"));
        QCOMPARE(shortestText(75.5), QStringLiteral("75,5"));
        QCOMPARE(signedText(jc42Temperature(0x0192), 0.125, 2), QStringLiteral("+25,13"));
    }

    // Short values are zero-padded to the width: 0x0A with two digits is "0x0A".
    void hexTexts()
    {
        QCOMPARE(hexText(0x4B00, 4), QStringLiteral("0x4B00"));
        QCOMPARE(hexText(0x1F, 2), QStringLiteral("0x1F"));
        QCOMPARE(hexText(0x0A, 2), QStringLiteral("0x0A"));
    }
};

QTEST_GUILESS_MAIN(TestTemperature)
#include "test_temperature.moc"
