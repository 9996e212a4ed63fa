// The small windows' .mem record: layout, round trip of every size, and
// the files it refuses without reading past their end.

#include "core/memory_file_small.h"

#include <QTest>

using namespace core;
using Bytes = std::vector<uint8_t>;

namespace {
// Each byte is seed plus seven times its index, cut to eight bits. For seed 3 the bytes run 3, 10,
// 17, and byte 37 is 262 mod 256 = 6. A prefix never depends on n, which reading relies on.
Bytes pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}
QByteArray record(size_t size, uint16_t sizeField, size_t dataBytes)
{
    Bytes image = pattern(size, 3);
    QByteArray file = MemFileSmall::write(image, {});
    // Bytes 22 and 23 hold the stored size, low byte first: layout's header ends 00 01 for 256.
    // Overwriting them lets a record claim a size its data does not match. For example, 4096
    // becomes 00 10.
    file[22] = char(sizeField & 0xFF);
    file[23] = char(sizeField >> 8);
    // Keeps the header plus dataBytes of data. truncate leaves the array as it is when that
    // position is past its end, so dataBytes equal to size keeps the whole record.
    file.truncate(qsizetype(MemFileSmall::HeaderSize + dataBytes));
    return file;
}
} // namespace

class TestSmallMemoryFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void roundTrip_data();
    void roundTrip();
    void reading_data();
    void reading();
};

void TestSmallMemoryFile::layout()
{
    Bytes image(256, 0x11);
    // The braced settings are address, page size and write cycle, in the order roundTrip checks
    // them.
    const QByteArray file = MemFileSmall::write(image, {0xA2, 16, 10});
    // 24 header bytes plus 256 data bytes.
    QCOMPARE(file.size(), 280);
    // After the 18-byte signature come address A2, page 0x10, write cycle 10 as 0a 00 and size 256
    // as 00 01. Both 16-bit fields are little-endian.
    QCOMPARE(file.left(24), QByteArray("DrumvaleSmallEE256") + QByteArray::fromHex("a2100a000001"));
    QCOMPARE(MemFileSmall::write(Bytes(1024, 0), {}).left(18), QByteArray("DrumvaleSmallEE1KB"));
    // 300 is none of the sizes roundTrip lists, so write gives an empty array.
    QVERIFY(MemFileSmall::write(Bytes(300, 0), {}).isEmpty());
}

void TestSmallMemoryFile::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("fileSize");
    // fileSize is in each row the size plus the 24 header bytes.
    QTest::newRow("16") << 16 << QByteArray("DrumvaleSmallEE016") << 40;
    QTest::newRow("128") << 128 << QByteArray("DrumvaleSmallEE128") << 152;
    QTest::newRow("256") << 256 << QByteArray("DrumvaleSmallEE256") << 280;
    QTest::newRow("512") << 512 << QByteArray("DrumvaleSmallEE512") << 536;
    QTest::newRow("1KB") << 1024 << QByteArray("DrumvaleSmallEE1KB") << 1048;
    QTest::newRow("2KB") << 2048 << QByteArray("DrumvaleSmallEE2KB") << 2072;
}

void TestSmallMemoryFile::roundTrip()
{
    QFETCH(int, size);
    QFETCH(QByteArray, signature);
    QFETCH(int, fileSize);
    const Bytes image = pattern(size_t(size), 0x21);
    const QByteArray file = MemFileSmall::write(image, {0xAC, 32, 300});
    QCOMPARE(file.size(), fileSize);
    QCOMPARE(file.left(18), signature);
    // The current image is passed zero-filled. The record's size equals the device size, so every
    // byte must come from the file.
    const auto r = MemFileSmall::read(file, size_t(size), Bytes(size_t(size), 0x00));
    QVERIFY(r.ok());
    QCOMPARE(r.image, image);
    QCOMPARE(r.settings.deviceAddress, uint8_t(0xAC));
    QCOMPARE(r.settings.pageSize, uint8_t(32));
    QCOMPARE(r.settings.writeCycle, uint16_t(300));
    QCOMPARE(int(r.storedSize), size);
}

void TestSmallMemoryFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("deviceSize");
    QTest::addColumn<int>("error");       // -1 ok, else MemFileError::Kind
    QTest::addColumn<int>("loaded");      // bytes taken from the file

    using K = MemFileError::Kind;
    // A file shorter than the 24-byte header, or whose data stops before the size the header
    // announces, gives ReadBeyondEnd.
    QTest::newRow("empty") << QByteArray() << 256 << int(K::ReadBeyondEnd) << 0;
    QTest::newRow("23 bytes") << record(256, 256, 0).left(23) << 256 << int(K::ReadBeyondEnd) << 0;
    QTest::newRow("header only") << record(256, 256, 0) << 256 << int(K::ReadBeyondEnd) << 0;
    QTest::newRow("data cut short") << record(256, 256, 255) << 256 << int(K::ReadBeyondEnd) << 0;
    // This gives InvalidFile rather than ReadBeyondEnd, although only 256 of the 4096 announced
    // bytes follow. So a size field no small record can have is judged before the data length.
    QTest::newRow("size field of a large record") << record(256, 4096, 256) << 256 << int(K::InvalidFile) << 0;
    QTest::newRow("size field 0") << record(16, 0, 16) << 16 << int(K::InvalidFile) << 0;
    // A 128-byte record in a 256-byte device fills the first 128 bytes; the rest keeps the current
    // image.
    QTest::newRow("smaller record") << record(128, 128, 128) << 256 << -1 << 128;
    // A 2048-byte record in a 512-byte device gives only its first 512 bytes.
    QTest::newRow("larger record") << record(2048, 2048, 2048) << 512 << -1 << 512;
    QByteArray foreign = record(256, 256, 256);
    // The signature is overwritten with 'x', yet the file still reads, so the signature is not
    // checked.
    foreign.replace(0, 18, QByteArray(18, 'x'));
    QTest::newRow("any signature") << foreign << 256 << -1 << 256;
    // Bytes after the announced data are ignored.
    QTest::newRow("trailing bytes") << record(16, 16, 16) + QByteArray(10, 'z') << 16 << -1 << 16;
}

void TestSmallMemoryFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(int, deviceSize);
    QFETCH(int, error);
    QFETCH(int, loaded);
    // 0x44 marks the bytes the file must leave alone.
    const Bytes current(size_t(deviceSize), 0x44);
    const auto r = MemFileSmall::read(file, size_t(deviceSize), current);
    if (error >= 0) {
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error->kind), error);
        // A failed read returns no partial image.
        QVERIFY(r.image.empty());
        return;
    }
    QVERIFY(r.ok());
    QCOMPARE(int(r.image.size()), deviceSize);
    // Uses the same seed 3 as record, and pattern's prefix does not depend on n, so this matches
    // every record's data. The max with 2048 keeps the array as long as the largest record and the
    // device.
    const Bytes data = pattern(size_t(std::max(deviceSize, 2048)), 3);
    for (int i = 0; i < deviceSize; ++i)
        QCOMPARE(r.image[size_t(i)], i < loaded ? data[size_t(i)] : uint8_t(0x44));
}

// No application object is created; these tests use no widgets.
QTEST_APPLESS_MAIN(TestSmallMemoryFile)
#include "test_small_memory_file.moc"
