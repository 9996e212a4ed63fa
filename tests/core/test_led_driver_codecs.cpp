// The gradation registers' fields, the two-bit LED fields and the SAA1064
// data file, as pack/unpack tables with literal bytes.

#include "core/gradation.h"
#include "core/led_fields.h"
#include "core/saa1064_file.h"

#include <QtTest>

using namespace core;
using Bytes = std::vector<uint8_t>;

namespace {
// Returns the 15-byte signature followed by tail. QByteArray's size leaves out the terminating
// null, so the null is never copied.
Bytes signaturePlus(const Bytes& tail)
{
    // Built whole at its final size: GCC 12 at -O2 takes an insert after a
    // 15-byte initializer list for a write past its end (-Warray-bounds).
    const QByteArray signature("SAA1064datafile");
    Bytes b(std::size_t(signature.size()) + tail.size());
    std::copy(signature.begin(), signature.end(), b.begin());
    std::copy(tail.begin(), tail.end(), b.begin() + signature.size());
    return b;
}
} // namespace

class TestLedDriverCodecs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bit 7 maps to the first flag, bit 6 to the second, and the low six bits to the rate (0..63).
    // So 0x80|10 unpacks to {true, false, 10}, and pack turns it back into the same byte.
    void rampRate()
    {
        using gradation::RampRate;
        const struct {
            uint8_t byte;
            RampRate fields;
        } rows[] = {
            {0x00, {false, false, 0}},
            {0xFF, {true, true, 63}},
            {0x80 | 10, {true, false, 10}},
            {0x40 | 63, {false, true, 63}},
        };
        for (const auto& r : rows) {
            QCOMPARE(gradation::unpackRampRate(r.byte), r.fields);
            QCOMPARE(gradation::pack(r.fields), r.byte);
        }
        // The handler's rule: a new rate keeps the enable bits.
        auto f = gradation::unpackRampRate(0xC5);
        f.rate = 63;
        QCOMPARE(gradation::pack(f), uint8_t(0xFF));
    }

    void stepTime()
    {
        using gradation::StepTime;
        // "8 ms" with a factor of 10 -> 0x4A; factor 63 with "0.5 ms" -> 0x3F;
        // bit 7 is kept through a change.
        QCOMPARE(gradation::pack(StepTime{false, true, 10}), uint8_t(0x4A));
        QCOMPARE(gradation::pack(StepTime{false, false, 63}), uint8_t(0x3F));
        QCOMPARE(gradation::unpackStepTime(0x4A), (StepTime{false, true, 10}));
        // 0xC1 with cycle8ms cleared keeps bit 7 and the factor, so it becomes 0x81.
        auto s = gradation::unpackStepTime(0xC1);
        s.cycle8ms = false;
        QCOMPARE(gradation::pack(s), uint8_t(0x81));
    }

    void holdControl()
    {
        using gradation::HoldControl;
        // Hold ON "6.00" on 0x00 -> 0x38; then Hold OFF "0.75" -> 0x3B.
        auto h = gradation::unpackHoldControl(0x00);
        // The ON code sits in bits 5..3, so 7<<3 gives 0x38. The OFF code sits in bits 2..0, so
        // adding 3 gives 0x3B.
        h.onCode = 7;
        QCOMPARE(gradation::pack(h), uint8_t(0x38));
        h.offCode = 3;
        QCOMPARE(gradation::pack(h), uint8_t(0x3B));
        // 0x9B: ON enabled, OFF disabled, both codes "0.75".
        QCOMPARE(gradation::unpackHoldControl(0x9B), (HoldControl{true, false, 3, 3}));
        // The hold time text is looked up by its code used as the index.
        QCOMPARE(QString::fromLatin1(gradation::kHoldTimeTexts[3]), QStringLiteral("0.75"));
        QCOMPARE(QString::fromLatin1(gradation::kHoldTimeTexts[7]), QStringLiteral("6.00"));
    }

    void ledFields()
    {
        // 0xE4 -> LED0 group 0, LED1 group 1, LED2 group 2, LED3 group 3.
        for (int n = 0; n < 4; ++n)
            QCOMPARE(led::field(0xE4, n), n);
        // LED13 wraps to the same bit pair as LED1.
        QCOMPARE(led::field(0xE4, 13), 1);
        // "Group 3" for LED5 in 0x55 -> 0x5D.
        QCOMPARE(led::withField(0x55, 5, 3), uint8_t(0x5D));
        QCOMPARE(led::withField(0xFF, 0, 0), uint8_t(0xFC));
        QCOMPARE(gradation::startBit(2), 5);
        QCOMPARE(gradation::continuousBit(3), 6);
    }

    void saa1064Record()
    {
        // A file is the signature, then the address, the control byte and four digit bytes: 21
        // bytes in all.
        const saa1064::Record rec{0x74, 0x17, {0x3F, 0x06, 0x5B, 0x4F}};
        QCOMPARE(saa1064::toBytes(rec), signaturePlus({0x74, 0x17, 0x3F, 0x06, 0x5B, 0x4F}));
        const auto back = saa1064::fromBytes(saa1064::toBytes(rec));
        QCOMPARE(int(back.outcome), int(saa1064::ReadOutcome::Ok));
        QVERIFY(back.record == rec);
    }

    void saa1064BadFiles_data()
    {
        // Anything under 21 bytes is TooShort, even when its first bytes match the signature. The
        // signature is compared case by case, so a lower-case first letter counts as BadSignature.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("address");
        using O = saa1064::ReadOutcome;
        auto qb = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
        QTest::newRow("empty") << QByteArray() << int(O::TooShort) << -1;
        QTest::newRow("10 bytes of signature") << qb(Bytes{'S', 'A', 'A', '1', '0', '6', '4', 'd', 'a', 't'})
                                               << int(O::TooShort) << -1;
        QTest::newRow("17 bytes") << qb(signaturePlus({0x70, 0x01})) << int(O::TooShort) << -1;
        QTest::newRow("18 bytes") << qb(signaturePlus({0x70, 0x01, 0x02})) << int(O::TooShort) << -1;
        QTest::newRow("19 bytes") << qb(signaturePlus({0x70, 0x01, 0x02, 0x03})) << int(O::TooShort) << -1;
        QTest::newRow("20 bytes, one short") << qb(signaturePlus({0x70, 0x01, 0x02, 0x03, 0x04})) << int(O::TooShort)
                                             << -1;
        QTest::newRow("foreign signature") << qb(Bytes(21, 'x')) << int(O::BadSignature) << -1;
        QTest::newRow("lower-case signature")
            << qb([] { auto b = signaturePlus({0x70, 0, 0, 0, 0, 0}); b[0] = 's'; return b; }())
            << int(O::BadSignature) << -1;
        // 0x71 is refused as an address, while 0x74 and 0x76 are read. A refused address still
        // leaves the record filled in.
        QTest::newRow("address 0x71") << qb(signaturePlus({0x71, 0x01, 0x02, 0x03, 0x04, 0x05}))
                                      << int(O::BadAddress) << 0x71;
        // Bytes after the first 21 are ignored.
        QTest::newRow("longer file, tail ignored")
            << qb(signaturePlus({0x76, 0x01, 0x02, 0x03, 0x04, 0x05, 0xEE, 0xEE})) << int(O::Ok) << 0x76;
    }
    void saa1064BadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        QFETCH(int, address);
        const auto r = saa1064::fromBytes(Bytes(bytes.begin(), bytes.end()));
        QCOMPARE(int(r.outcome), outcome);
        // Rows with an address also check the parsed fields, so a BadAddress result must carry the
        // same record data as an Ok one.
        if (address >= 0) {
            QCOMPARE(int(r.record.address), address);
            QCOMPARE(r.record.control, uint8_t(0x01));
            QCOMPARE(r.record.digits[3], uint8_t(0x05));
        }
    }
};

// Needs no GUI, because only byte vectors are packed and unpacked.
QTEST_GUILESS_MAIN(TestLedDriverCodecs)
#include "test_led_driver_codecs.moc"
