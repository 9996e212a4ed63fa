/*
 * Checks the text helpers in core/hex_text.h against tables: bare hex with a digit limit, prefixed
 * or decimal integers with their byte-sized address form, formatting of bytes, addresses and
 * padded hex, and the hex error message. Refused inputs are written as -1 in the value columns,
 * and the columns are qint64 so that -1 can never be a real result. Each parse row also runs the
 * narrower byte or address parser on the same text, so one table covers two functions. The format
 * test ends with a round trip through all 256 byte values.
 */
#include "core/hex_text.h"

#include <QTest>

#include <optional>
#include <string>

class TestHexText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseHex_data();
    void parseHex();
    void parseIntegerText_data();
    void parseIntegerText();
    void format();
    void padHexText_data();
    void padHexText();
    void errorText();
};

// value -1 = refused
void TestHexText::parseHex_data()
{
    // parseHex takes only hex digits, in either case, up to maxDigits of them. Prefixes, signs and
    // blanks are refused: "0x1" fails even with room for 4 digits.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<qint64>("value");
    QTest::newRow("two digits") << "7F" << 2 << qint64(0x7F);
    QTest::newRow("lower case") << "ab" << 2 << qint64(0xAB);
    QTest::newRow("one digit") << "7" << 2 << qint64(7);
    QTest::newRow("zero") << "00" << 2 << qint64(0);
    QTest::newRow("empty") << "" << 2 << qint64(-1);
    QTest::newRow("too long") << "123" << 2 << qint64(-1);
    QTest::newRow("letter g") << "g" << 2 << qint64(-1);
    QTest::newRow("ZZ") << "ZZ" << 2 << qint64(-1);
    QTest::newRow("minus") << "-1" << 2 << qint64(-1);
    QTest::newRow("blank inside") << "1 " << 2 << qint64(-1);
    QTest::newRow("prefix not taken") << "0x1" << 4 << qint64(-1);
    QTest::newRow("dollar not taken") << "$1" << 4 << qint64(-1);
    QTest::newRow("four digits") << "1FFF" << 4 << qint64(0x1FFF);
    // The full eight digits still fit the qint64 column, so the -1 sentinel cannot collide with a
    // real value.
    QTest::newRow("eight digits") << "FFFFFFFF" << 8 << qint64(0xFFFFFFFF);
    QTest::newRow("nine digits") << "100000000" << 8 << qint64(-1);
}

void TestHexText::parseHex()
{
    QFETCH(QString, text);
    QFETCH(int, maxDigits);
    QFETCH(qint64, value);
    const auto got = core::parseHex(text.toStdString(), maxDigits);
    QCOMPARE(got.has_value(), value >= 0);
    if (got)
        QCOMPARE(qint64(*got), value);
    // parseHexByte is compared only on rows with a limit of two digits, where it must accept and
    // refuse exactly what parseHex does.
    if (maxDigits == 2) {
        const auto byte = core::parseHexByte(text.toStdString());
        QCOMPARE(byte.has_value(), value >= 0);
        if (byte)
            QCOMPARE(qint64(*byte), value);
    }
}

void TestHexText::parseIntegerText_data()
{
    // parseIntegerText reads a 0x or 0X prefix, or $, as hex and anything else as decimal, up to
    // 0xFFFFFFFF. parseAddressText accepts the same text but only for values of 255 or less.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("isAddress");   // fits 0..255
    QTest::newRow("0x82") << "0x82" << qint64(0x82) << true;
    QTest::newRow("0XE0") << "0XE0" << qint64(0xE0) << true;
    QTest::newRow("lower hex") << "0xfe" << qint64(0xFE) << true;
    QTest::newRow("dollar") << "$A0" << qint64(0xA0) << true;
    QTest::newRow("decimal") << "130" << qint64(130) << true;
    // Leading zeros after the prefix do not count against any digit limit.
    QTest::newRow("zeros after prefix") << "0x0000000082" << qint64(0x82) << true;
    QTest::newRow("too big for an address") << "0x100" << qint64(0x100) << false;
    QTest::newRow("max") << "4294967295" << qint64(0xFFFFFFFF) << false;
    // One past 4294967295 is refused rather than wrapping around.
    QTest::newRow("over max") << "4294967296" << qint64(-1) << false;
    QTest::newRow("prefix only") << "0x" << qint64(-1) << false;
    QTest::newRow("dollar only") << "$" << qint64(-1) << false;
    QTest::newRow("empty") << "" << qint64(-1) << false;
    QTest::newRow("bad digit") << "0x8G" << qint64(-1) << false;
    QTest::newRow("blank") << " 0x82" << qint64(-1) << false;
    QTest::newRow("hex without prefix") << "82h" << qint64(-1) << false;
}

void TestHexText::parseIntegerText()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(bool, isAddress);
    const auto got = core::parseIntegerText(text.toStdString());
    QCOMPARE(got.has_value(), value >= 0);
    if (got)
        QCOMPARE(qint64(*got), value);
    // The address parser must return the same value whenever it accepts the text.
    const auto address = core::parseAddressText(text.toStdString());
    QCOMPARE(address.has_value(), isAddress);
    if (address)
        QCOMPARE(qint64(*address), value);
}

void TestHexText::format()
{
    // hexByte gives two upper-case digits. addressText adds 0x in front. hexText pads to a minimum
    // digit count but never cuts: 0xDEADBEEF with 2 still gives all eight digits.
    QCOMPARE(core::hexByte(0x0A), std::string("0A"));
    QCOMPARE(core::hexByte(0xFF), std::string("FF"));
    QCOMPARE(core::hexByte(0), std::string("00"));
    QCOMPARE(core::addressText(0x82), std::string("0x82"));
    QCOMPARE(core::addressText(0x0E), std::string("0x0E"));
    QCOMPARE(core::hexText(7, 3), std::string("007"));
    QCOMPARE(core::hexText(0x1FFF, 3), std::string("1FFF"));
    QCOMPARE(core::hexText(0, 1), std::string("0"));
    QCOMPARE(core::hexText(0xDEADBEEF, 2), std::string("DEADBEEF"));
    // Round trip over every byte.
    for (int v = 0; v < 256; ++v) {
        // Each formatter's output must parse back to the same byte, so the text and the parsers
        // stay compatible over the whole range.
        const auto byte = core::parseHexByte(core::hexByte(uint8_t(v)));
        const auto address = core::parseAddressText(core::addressText(uint8_t(v)));
        QVERIFY(byte && address);
        QCOMPARE(int(*byte), v);
        QCOMPARE(int(*address), v);
    }
}

void TestHexText::padHexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("emptyText");
    QTest::addColumn<QString>("expected");
    // Empty text is replaced by emptyText exactly as given. Any other text is left-padded with
    // zeros to the digit count, so "7" with 4 becomes "0007".
    QTest::newRow("empty") << "" << 2 << "00" << "00";
    QTest::newRow("empty, other default") << "" << 2 << "FF" << "FF";
    QTest::newRow("one digit") << "7" << 2 << "00" << "07";
    QTest::newRow("two digits") << "AB" << 2 << "00" << "AB";
    QTest::newRow("wide") << "7" << 4 << "0000" << "0007";
}

void TestHexText::padHexText()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(QString, emptyText);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(
                 core::padHexText(text.toStdString(), digits, emptyText.toStdString())),
             expected);
}

void TestHexText::errorText()
{
    // Only two things are checked: the message quotes the input in single quotes and contains the
    // word "hexadecimal".
    const std::string msg = core::hexErrorText("ZZ");
    QVERIFY(msg.find("'ZZ'") != std::string::npos);
    QVERIFY(msg.find("hexadecimal") != std::string::npos);
    // Even an empty input yields a non-empty message.
    QVERIFY(!core::hexErrorText("").empty());
}

// No application object is needed, because the helpers work on std::string.
QTEST_APPLESS_MAIN(TestHexText)
#include "test_hex_text.moc"
