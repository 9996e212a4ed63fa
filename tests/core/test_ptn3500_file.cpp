// The PCA9500/PCA9501 window's data file: the exact bytes of a record, and
// the files the reader refuses.

#include "core/memory_file_ptn3500.h"

#include <QtTest>

namespace ptn = core::MemFilePTN3500;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces between byte pairs
// here are only for reading.
QByteArray hexBytes(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Header: signature, EEPROM address B0, write time 10, size 256.
const QByteArray kHeader = hexBytes("B0 50 54 4E 33 35 30 30 B1 64 61 74 61 66 69 6C 65 33 B0 00 0A 00 00 01");

// Gives the 284-byte record: the 24-byte header, 256 data bytes where byte i holds i XOR 0x5A so
// every position differs, then the port address and port value as little-endian 16-bit words.
QByteArray goldenFile()
{
    QByteArray file = kHeader;
    for (int i = 0; i < 256; ++i)
        file.append(char(i ^ 0x5A));
    file.append(hexBytes("32 00 C3 00"));   // port address 32, port value C3
    return file;
}

} // namespace

class TestPtn3500File : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheGoldenBytes()
    {
        ptn::Record r;
        r.eepromAddress = 0xB0;
        r.writeTime = 10;
        for (int i = 0; i < 256; ++i)
            r.data[size_t(i)] = uint8_t(i ^ 0x5A);
        r.ioAddress = 0x32;
        r.ioValue = 0xC3;
        const QByteArray file = ptn::write(r);
        // 24 header bytes + 256 data bytes + 4 bytes for the two port words give 284.
        QCOMPARE(file.size(), 284);
        QCOMPARE(file, goldenFile());

        const auto back = ptn::read(file);
        QVERIFY(back.ok());
        QCOMPARE(back.record->eepromAddress, uint16_t(0xB0));
        QCOMPARE(back.record->writeTime, uint16_t(10));
        QCOMPARE(back.record->ioAddress, uint16_t(0x32));
        QCOMPARE(back.record->ioValue, uint16_t(0xC3));
        // Worked example: 0x2A XOR 0x5A = 0x70.
        QCOMPARE(back.record->data[0x2A], uint8_t(0x70));
        QVERIFY(back.record->data == r.data);
    }

    void readsWordsLittleEndianAndIgnoresATail()
    {
        QByteArray file = goldenFile();
        // Bytes 18–19 hold the EEPROM address and 20–21 the write time, low byte first, so putting
        // 0xC8 at offset 20 reads back as 200.
        file[20] = char(0xC8);   // write time 200
        file.append("left over from a longer file");
        const auto r = ptn::read(file);
        QVERIFY(r.ok());
        QCOMPARE(r.record->writeTime, uint16_t(200));
        // 0xFF XOR 0x5A = 0xA5: the last data byte still comes from its own place although extra
        // bytes follow the record.
        QCOMPARE(r.record->data[255], uint8_t(0xA5));
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("refusal");
        const int invalid = int(ptn::Refusal::Invalid);
        const int shortFile = int(ptn::Refusal::Short);
        const QByteArray good = goldenFile();
        // Copies the good file and lays the bytes of hex over it at offset, keeping its length.
        auto with = [&](int offset, const char* hex) {
            QByteArray f = good;
            const QByteArray b = hexBytes(hex);
            f.replace(offset, b.size(), b);
            return f;
        };
        QTest::newRow("empty") << QByteArray() << invalid;
        // 23 bytes, one short of the header, counts as Invalid; a whole header with too little
        // after it counts as Short.
        QTest::newRow("shorter than the header") << good.left(23) << invalid;
        QTest::newRow("signature one letter off") << with(1, "51") << invalid;
        // This signature is two bytes longer, so every later field sits two bytes off.
        QTest::newRow("signature as UTF-8") << QByteArray("\xC2\xB0PTN3500\xC2\xB1" "datafile3") + good.mid(18)
                                            << invalid;
        QTest::newRow("older signature") << with(17, "32") << invalid;
        // Offset 22 holds the size word, and 256 is the only size that reads.
        QTest::newRow("size 255") << with(22, "FF 00") << invalid;
        QTest::newRow("size 512") << with(22, "00 02") << invalid;
        QTest::newRow("header only") << good.left(24) << shortFile;
        QTest::newRow("one byte short") << good.left(283) << shortFile;
        // Each of these words fits in 16 bits but is above 0xFF, for example 0x01B0.
        QTest::newRow("EEPROM address above a byte") << with(18, "B0 01") << invalid;
        QTest::newRow("port address above a byte") << with(280, "30 01") << invalid;
        QTest::newRow("port value above a byte") << with(282, "FF 01") << invalid;
    }
    void refusesBadFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, refusal);
        const auto r = ptn::read(file);
        QVERIFY(!r.ok());
        QCOMPARE(int(r.refusal), refusal);
    }
};

QTEST_GUILESS_MAIN(TestPtn3500File)
#include "test_ptn3500_file.moc"
