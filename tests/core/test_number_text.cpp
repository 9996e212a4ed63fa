#include "core/number_text.h"

#include <QLocale>
#include <QTest>

#include <optional>

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixed_data();
    void fixed();
    void commaLocale();
    void typedDecimals_data();
    void typedDecimals();
};

void TestNumberText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("significant");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // Exact binary ties: halves go away from zero (printf would give 0.312, 90.62, 3.12).
    QTest::newRow("blinker frequency tie") << 40.0 / 128 << 6 << 3 << "0.313";
    QTest::newRow("blinker duty tie") << 100 - 24 / 256.0 * 100 << 5 << 2 << "90.63";
    QTest::newRow("dimmer duty tie") << 8 / 256.0 * 100 << 5 << 2 << "3.13";
    QTest::newRow("negative tie") << -0.5 << 3 << 0 << "-1";
    QTest::newRow("tie at no decimals") << 2.5 << 5 << 0 << "3";
    // Significant digits cut first; the places after them show as 0.
    QTest::newRow("40/3 six digits") << 40.0 / 3 << 6 << 5 << "13.33330";
    QTest::newRow("integer places beyond P") << 1234567.0 << 5 << 1 << "1234600.0";
    // One rounding at the coarser of the two positions, not a second rounding
    // of an already rounded text (that would give 1.040, 0.61539 and 1.395).
    QTest::newRow("dimmer period pos 157") << 158 / 152.0 << 5 << 3 << "1.039";
    QTest::newRow("blinker frequency pos 64") << 40.0 / 65 << 6 << 5 << "0.61538";
    QTest::newRow("dimmer frequency pos 108") << 152.0 / 109 << 6 << 3 << "1.394";
    // The decimal value decides, not the binary noise beneath it.
    QTest::newRow("1.005 rounds up") << 1.005 << 5 << 2 << "1.01";
    // Ordinary values, padding and carries.
    QTest::newRow("shortest period") << 1 / 40.0 << 5 << 3 << "0.025";
    QTest::newRow("padded") << 6.4 << 5 << 3 << "6.400";
    QTest::newRow("whole") << 152.0 << 6 << 3 << "152.000";
    QTest::newRow("hundred percent") << 100.0 << 5 << 2 << "100.00";
    QTest::newRow("below half") << 1 / 256.0 * 100 << 5 << 2 << "0.39";
    QTest::newRow("carry into new digit") << 9.9996 << 5 << 3 << "10.000";
    QTest::newRow("carry from below the first place") << 0.0006 << 5 << 3 << "0.001";
    QTest::newRow("zero") << 0.0 << 5 << 3 << "0.000";
    QTest::newRow("negative rounds to zero, no sign") << -0.0004 << 5 << 3 << "0.000";
    QTest::newRow("negative") << -25.125 << 5 << 3 << "-25.125";
    QTest::newRow("tiny") << 1e-9 << 5 << 3 << "0.000";
}

void TestNumberText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, significant);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(core::numberText(value, significant, decimals, QLocale::c()), text);
}

void TestNumberText::commaLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(core::numberText(40.0 / 128, 6, 3, german), QStringLiteral("0,313"));
    QCOMPARE(core::numberText(1234.5, 6, 1, german), QStringLiteral("1234,5")); // no group separator
    // The overload without a locale follows the user's locale.
    const QLocale saved;
    QLocale::setDefault(german);
    QCOMPARE(core::numberText(3.125, 5, 2), QStringLiteral("3,13"));
    QLocale::setDefault(saved);
}

void TestNumberText::typedDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "75.9" << true << 75.9;
    QTest::newRow("negative") << "-0.3" << true << -0.3;
    QTest::newRow("whole") << "200" << true << 200.0;
    QTest::newRow("exponent") << "1e2" << true << 100.0;
    QTest::newRow("not a number") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // Texts the number parser takes for values that are no number at all.
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("NaN") << "NaN" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("-inf") << "-inf" << false << 0.0;
    QTest::newRow("+INF") << "+INF" << false << 0.0;
    QTest::newRow("infinity") << "infinity" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
}

void TestNumberText::typedDecimals()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    const std::optional<double> v = core::typedDecimal(text, QLocale::c());
    QCOMPARE(v.has_value(), accepted);
    if (accepted)
        QCOMPARE(*v, value);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "test_number_text.moc"
