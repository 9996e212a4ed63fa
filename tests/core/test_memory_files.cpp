// Memory-image files: one suite that every codec must pass (round trips,
// refusals that leave the image alone), then a table per format.

#include "core/memory_files.h"

#include <QBuffer>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

using namespace core;
using Kind = MemFileError::Kind;
using Bytes = std::vector<uint8_t>;

namespace {

// Fresh memory is neither 0x00 nor 0xFF, so a byte a reader never set
// cannot look right by accident.
constexpr uint8_t kFresh = 0x5A;

// One row of the shared suite: a writer and reader for one format, plus the flags that tell
// refusals() whether that format refuses or loads each bad input. Rows are addressed by their
// index in codecs(), so the index stored in a data row must stay in step with the list order.
struct Codec {
    const char* name;
    std::function<QByteArray(const Bytes&)> write;
    // The reader takes the file, the device size and the current image. Codecs that keep the
    // current bytes fall back on that image for bytes the file leaves out. The HexFile/device
    // entry ignores it and passes only a block size.
    std::function<ImageReadResult(QByteArrayView, std::size_t, const Bytes&)> read;
    bool refusesTruncated;   // a file cut in the middle is refused (else loads what is there)
    bool refusesBigger;      // an image of a bigger device is refused (else its start is loaded)
    bool unsetBytesAreFF;    // bytes the file does not name become 0xFF (else keep the current)
    int emptyFile;           // an empty file: -1 loads, else the Kind of its refusal
};

// The file forms of the HEX codec, through a device in small blocks, so
// that records and line ends fall across block boundaries.
QByteArray hexThroughDevice(const Bytes& image, std::size_t rowsPerBlock) {
    // The QBuffer appends into out. HexFile::write gets rowsPerBlock, so a small value forces many
    // separate device writes.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // On failure this returns the literal text "write failed" instead of a partial file, so any
    // comparison against an expected HEX text fails visibly.
    if (!HexFile::write(buffer, image, rowsPerBlock))
        return "write failed";
    return out;
}

ImageReadResult hexFromDevice(QByteArrayView file, std::size_t deviceSize, std::size_t blockBytes) {
    // QBuffer needs a pointer to a QByteArray, so the view is copied into a local array first. The
    // array must outlive the buffer, and it does because both are locals of this call.
    QByteArray bytes = file.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // This overload gets no current image, only a block size in bytes. It is checked against the
    // in-memory reader row by row in hexReader().
    return HexFile::read(buffer, deviceSize, blockBytes);
}

// A failure message is built even when the check passes, so it may read
// the error only when there is one.
QString refusal(const ImageReadResult& r) { return r.ok() ? QString() : r.error->text; }

// The list is built once, on first use, as a function-local static, and later calls return the
// same vector. The HexFile/device row writes 3 rows per block and reads 7 bytes per block. Neither
// number lines up with a record's length, so records and CRLFs are split across block boundaries.
const std::vector<Codec>& codecs() {
    static const std::vector<Codec> list = {
        {"BinFile", [](const Bytes& b) { return BinFile::write(b); },
         [](QByteArrayView f, std::size_t n, const Bytes& c) { return BinFile::read(f, n, c); }, false, false, false,
         -1},
        {"HexFile", [](const Bytes& b) { return HexFile::write(b); },
         [](QByteArrayView f, std::size_t n, const Bytes& c) { return HexFile::read(f, n, c); }, true, true, true,
         int(Kind::InvalidFile)},
        {"HexFile/device", [](const Bytes& b) { return hexThroughDevice(b, 3); },
         [](QByteArrayView f, std::size_t n, const Bytes&) { return hexFromDevice(f, n, 7); }, true, true, true,
         int(Kind::InvalidFile)},
        {"CsvFile", [](const Bytes& b) { return CsvFile::write(b); },
         [](QByteArrayView f, std::size_t n, const Bytes& c) { return CsvFile::read(f, n, c); }, true, true, false,
         -1},
        {"CsvFile/HexToInt", [](const Bytes& b) { return CsvFile::write(b); },
         [](QByteArrayView f, std::size_t n, const Bytes& c) {
             // The same CSV text as the row above, read with the HexToInt cell policy. Well-formed
             // two-digit cells must still round-trip unchanged under it.
             return CsvFile::read(f, n, c, CsvFile::CellPolicy::HexToInt);
         },
         true, true, false, -1},
        {"MemFileLarge/I2c",
         [](const Bytes& b) { return MemFileLarge::write(b, {0xA0, 10, 32}, MemFileLarge::Flavour::I2c); },
         [](QByteArrayView f, std::size_t n, const Bytes& c) -> ImageReadResult {
             // The explicit return type converts MemFileLarge::read's result, which also carries
             // settings and biggerThanDevice, into the ImageReadResult that Codec::read must
             // return.
             return MemFileLarge::read(f, n, c, MemFileLarge::Flavour::I2c);
         },
         false, false, false, int(Kind::ReadBeyondEnd)},
        {"MemFileLarge/Spi",
         [](const Bytes& b) { return MemFileLarge::write(b, {0, 5, 64}, MemFileLarge::Flavour::Spi); },
         [](QByteArrayView f, std::size_t n, const Bytes& c) -> ImageReadResult {
             return MemFileLarge::read(f, n, c, MemFileLarge::Flavour::Spi);
         },
         true, false, false, int(Kind::ReadBeyondEnd)},
    };
    return list;
}

// The fixed seed makes each data row reproducible across runs. The mt19937 gives 32-bit values,
// and the cast keeps only their low byte.
Bytes randomImage(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<uint8_t>(gen());
    return b;
}

// An Intel HEX record with its checksum.
QByteArray rec(int type, int address, const Bytes& data) {
    // The checksum is the two's complement of the low byte of count + address high byte + address
    // low byte + type + every data byte. For example, rec(0, 0x10, {1,2,3,4}) sums
    // 4+0x00+0x10+0+1+2+3+4 = 0x1E, giving 0x100-0x1E = 0xE2, which yields ":0400100001020304E2".
    QByteArray line = ":";
    // address >> 8 is taken without masking, so callers keep addresses within 16 bits, as a HEX
    // record's address field holds.
    unsigned sum = static_cast<unsigned>(data.size()) + static_cast<unsigned>(address >> 8) +
                   static_cast<unsigned>(address & 0xFF) + static_cast<unsigned>(type);
    line += QByteArray::number(static_cast<int>(data.size()), 16).rightJustified(2, '0');
    line += QByteArray::number(address, 16).rightJustified(4, '0');
    line += QByteArray::number(type, 16).rightJustified(2, '0');
    for (uint8_t v : data) {
        sum += v;
        line += QByteArray::number(v, 16).rightJustified(2, '0');
    }
    // The final & 0xFF makes a sum whose low byte is 00 give checksum "00" instead of the
    // three-digit "100".
    line += QByteArray::number((0x100 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0');
    // QByteArray::number writes lower-case hex digits. The tests compare against upper-case
    // literals, so the whole line is upper-cased here.
    return line.toUpper();
}

// The values wrap modulo 256 through the cast, so seq(0xF8, 16) runs F8..FF and then 00..07.
Bytes seq(uint8_t first, int count) {
    Bytes b(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(first + i);
    return b;
}

} // namespace

// QTest calls each *_data slot to build a table and then runs the matching slot once per row.
// Slots without a _data partner run once.
class TestMemoryFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- every codec
    void roundTrip_data();
    void roundTrip();
    void refusals_data();
    void refusals();

    // ---- per format
    void hexWriter_data();
    void hexWriter();
    void hexReader_data();
    void hexReader();
    void hexSegmentWraps_data();
    void hexSegmentWraps();
    void hexChecksumNamesTheLine_data();
    void hexChecksumNamesTheLine();
    void hexDeviceFailures();
    void csvReader_data();
    void csvReader();
    void csvWriter();
    void binFile();
    void memLargeWriter();
    void memLargeReader_data();
    void memLargeReader();
};

// ------------------------------------------------------------ every codec

void TestMemoryFiles::roundTrip_data() {
    // Images travel through the table as QByteArray and are turned back into Bytes in roundTrip().
    QTest::addColumn<int>("codec");
    QTest::addColumn<QByteArray>("image");
    auto asBa = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
    // The all-FF image makes the HEX writer emit only the end record, so the HEX readers must fill
    // the whole image themselves. The all-00 image makes every HEX row appear in the file.
    const std::pair<const char*, Bytes> images[] = {
        {"16 B", randomImage(16, 1)},
        {"256 B", randomImage(256, 2)},
        {"64 KB random", randomImage(65536, 3)},
        {"4 KB all FF", Bytes(4096, 0xFF)},
        {"64 KB all 00", Bytes(65536, 0x00)},
    };
    // 7 codecs times 5 images gives 35 rows. The int column is the codec's index in codecs().
    for (std::size_t c = 0; c < codecs().size(); ++c)
        for (const auto& [name, img] : images)
            QTest::addRow("%s %s", codecs()[c].name, name) << int(c) << asBa(img);
}

void TestMemoryFiles::roundTrip() {
    QFETCH(int, codec);
    QFETCH(QByteArray, image);
    const Codec& k = codecs()[static_cast<std::size_t>(codec)];
    const Bytes img(image.begin(), image.end());
    // The current image is all kFresh. A byte the reader neither took from the file nor set on its
    // own stays 0x5A, and the equality check below catches it.
    const Bytes current(img.size(), kFresh);

    const QByteArray file = k.write(img);
    // The device size equals the image size here, so no codec takes its truncating or refusing
    // path for a bigger image.
    const ImageReadResult r = k.read(file, img.size(), current);
    QVERIFY2(r.ok(), qPrintable(refusal(r)));
    QCOMPARE(r.image.size(), img.size());
    QVERIFY(r.image == img);
}

// The same bad inputs for every codec. A codec either refuses (empty image,
// an error) or loads: then the image has exactly the device size and every
// byte is the file's or the current one.
void TestMemoryFiles::refusals_data() {
    QTest::addColumn<int>("codec");
    QTest::addColumn<QString>("fault");
    for (std::size_t c = 0; c < codecs().size(); ++c)
        for (const char* fault : {"truncated", "bigger device", "empty file"})
            QTest::addRow("%s %s", codecs()[c].name, fault) << int(c) << QString::fromLatin1(fault);
}

void TestMemoryFiles::refusals() {
    QFETCH(int, codec);
    QFETCH(QString, fault);
    const Codec& k = codecs()[static_cast<std::size_t>(codec)];
    // 4096 bytes is small enough that every format writes many rows, yet large enough that half
    // the file still loads a good part of the image.
    const std::size_t device = 4096;
    const Bytes current(device, kFresh);

    if (fault == "truncated") {
        const Bytes img = randomImage(device, 7);
        QByteArray file = k.write(img);
        // Half the file plus 3 bytes, so for the text formats the cut lands inside a record
        // instead of on a line end.
        file.truncate(file.size() / 2 + 3); // mid-line for the text formats
        const ImageReadResult r = k.read(file, device, current);
        // Each codec must either refuse or load, exactly as its refusesTruncated flag says. A
        // refusal must also hand back an empty image.
        QCOMPARE(!r.ok(), k.refusesTruncated);
        if (!r.ok()) {
            QVERIFY(r.image.empty());
            return;
        }
        QCOMPARE(r.image.size(), device);
        bool seenCurrent = false;
        for (std::size_t i = 0; i < device; ++i) {
            // Bytes before the cut must match img. A mismatch means the loaded part has ended, and
            // from then on the byte must still be the current kFresh.
            if (r.image[i] != img[i]) {
                QCOMPARE(r.image[i], kFresh); // once past the loaded part, current bytes
                seenCurrent = true;
            } else if (seenCurrent) {
                // Past the cut, a byte may match img only by chance, which happens when the random
                // image itself holds 0x5A there.
                QVERIFY(img[i] == kFresh);
            }
        }
        // Some byte past the cut must have kept its current value. Otherwise the codec invented
        // data the truncated file no longer holds.
        QVERIFY(seenCurrent);
    } else if (fault == "bigger device") {
        // This image is twice the device size, so the file names addresses from 4096 up to 8191
        // that the device lacks.
        const Bytes img = randomImage(2 * device, 8);
        const ImageReadResult r = k.read(k.write(img), device, current);
        QCOMPARE(!r.ok(), k.refusesBigger);
        if (!r.ok()) {
            // Refusing codecs report a bigger image as an address error, not as a malformed file.
            QCOMPARE(r.error->kind, Kind::InvalidAddress);
            QVERIFY(r.image.empty());
            return;
        }
        QCOMPARE(r.image.size(), device);
        // Codecs that accept it load only the first device-size bytes of the bigger image.
        QVERIFY(std::equal(r.image.begin(), r.image.end(), img.begin()));
    } else { // empty file
        // A .mem record needs its header; a HEX file without a single
        // record is no image at all, not an erased one.
        const ImageReadResult r = k.read(QByteArrayView(), device, current);
        // A load maps to -1 and a refusal to its Kind, so one comparison checks both the outcome
        // and the kind of error.
        QCOMPARE(r.ok() ? -1 : int(r.error->kind), k.emptyFile);
        if (!r.ok()) {
            QVERIFY(r.image.empty());
            return;
        }
        // The only codecs that load an empty file, BinFile and the CSV ones, keep the current
        // bytes. The FF branch covers any codec whose flag says otherwise.
        QVERIFY(r.image == Bytes(device, k.unsetBytesAreFF ? 0xFF : kFresh));
    }
}

// ---------------------------------------------------------------- HexFile

void TestMemoryFiles::hexWriter_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("expected");
    auto ba = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };

    // A 16-byte row that is all FF is not written at all, so an erased 4 KB device leaves only the
    // end record.
    QTest::newRow("fresh 4 KB: end record only") << ba(Bytes(4096, 0xFF)) << QByteArray(":00000001FF\r\n");

    // Row 0x10 holds 00..0F. Its checksum is 0x100 - low byte of (0x10 + 0x00 + 0x10 + 0 + 120) =
    // 0x100 - 0x98 = 0x68.
    Bytes row10(4096, 0xFF);
    for (int i = 0; i < 16; ++i)
        row10[0x10 + std::size_t(i)] = uint8_t(i);
    QTest::newRow("00..0F at 0x0010")
        << ba(row10) << QByteArray(":10001000000102030405060708090A0B0C0D0E0F68\r\n:00000001FF\r\n");

    Bytes zeros100(512, 0xFF);
    // Zero bytes still count as data. Address 0x0100 gives the checksum 0x100 - (0x10 + 0x01 +
    // 0x00) = 0xEF.
    std::fill(zeros100.begin() + 0x100, zeros100.begin() + 0x110, 0x00);
    QTest::newRow("16 x 00 at 0x0100")
        << ba(zeros100) << ":10010000" + QByteArray(32, '0') + "EF\r\n:00000001FF\r\n";

    // A row whose only byte other than FF is its last is still written.
    Bytes lastOnly(256, 0xFF);
    // The sum is 0x10 + 0x20 + 15 x 0xFF + 0x00 = 0xF21, whose low byte 0x21 gives the checksum
    // 0xDF. The FF bytes before the 00 are written as part of the row.
    lastOnly[0x2F] = 0x00;
    QTest::newRow("only the last byte of row 0x0020")
        << ba(lastOnly) << QByteArray(":10002000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00DF\r\n:00000001FF\r\n");

    // Past 64 KB an extended linear address record names the segment.
    Bytes big(0x20000, 0xFF);
    // Byte 0x10010 lies in segment 1 at offset 0x0010, so its record follows the type 04 line and
    // uses address 0010.
    big[0x0000] = 0x11;
    big[0x10010] = 0x22;
    QTest::newRow("128 KB: type 04 before segment 1")
        << ba(big)
        << QByteArray(":1000000011FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEE\r\n"
                      ":020000040001F9\r\n"
                      ":1000100022FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFCD\r\n"
                      ":00000001FF\r\n");
}

// The direct writer and the device writer must both produce exactly the expected text.
void TestMemoryFiles::hexWriter() {
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, expected);
    const Bytes img(image.begin(), image.end());
    QCOMPARE(HexFile::write(img), expected);
    // Written to a file block by block, byte for byte the same.
    for (std::size_t rows : {1, 2, 4096})
        QCOMPARE(hexThroughDevice(img, rows), expected);
}

// Each row gives the file, the device size, the expected Kind or -1, an address with the bytes
// expected there, and how many image bytes end up not FF.
void TestMemoryFiles::hexReader_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("deviceSize");
    QTest::addColumn<int>("error"); // -1: loads
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes"); // expected at address when it loads
    QTest::addColumn<int>("named");        // bytes of the image that are not 0xFF

    const QByteArray end = ":00000001FF";
    // The record puts 01 02 03 04 at 0x10 with checksum E2, as worked out at rec().
    const QByteArray r10 = rec(0, 0x10, {1, 2, 3, 4});
    const QByteArray b1234("\x01\x02\x03\x04", 4);
    // -1 means the file loads. The other two are the Kind values hexReader() compares against.
    const int ok = -1, bad = int(Kind::InvalidFile), badAddr = int(Kind::InvalidAddress);

    QTest::newRow("CRLF") << r10 + "\r\n" + end + "\r\n" << 4096 << ok << 0x10 << b1234 << 4;
    QTest::newRow("LF") << r10 + "\n" + end + "\n" << 4096 << ok << 0x10 << b1234 << 4;
    QTest::newRow("UTF-8 BOM") << "\xEF\xBB\xBF" + r10 + "\r\n" + end << 4096 << ok << 0x10 << b1234 << 4;
    QTest::newRow("lower case") << r10.toLower() + "\r\n" + end << 4096 << ok << 0x10 << b1234 << 4;
    // Bytes 0x0E and 0x0F precede the record and come back FF. The HEX reader starts from all FF,
    // not from the kFresh current image.
    QTest::newRow("unset bytes are FF") << r10 + "\r\n" + end << 4096 << ok << 0x0E << QByteArray("\xFF\xFF\x01", 3) << 4;
    QTest::newRow("checksum wrong") << QByteArray(":0400100001020304E3\r\n") + end << 4096 << bad << 0
                                    << QByteArray() << 0;
    // A record holding the single byte FF has a sum of 0x100, so its correct checksum is 00 and
    // the file loads. FF is not counted as named.
    QTest::newRow("checksum 00") << QByteArray(":01000000FF00\r\n") + end << 4096 << ok << 0 << QByteArray("\xFF")
                                 << 0;
    // A 4096-byte device ends at 0xFFF, so a record starting at 0x1000 is an address refusal, not
    // a malformed file.
    QTest::newRow("record at 0x1000 in 4 KB") << rec(0, 0x1000, {1}) + "\r\n" + end << 4096 << badAddr << 0
                                              << QByteArray() << 0;
    // The record runs from 0xFF8 to 0x1007 and crosses the end. The whole file is refused rather
    // than cut.
    QTest::newRow("record running past the end")
        << rec(0, 0xFF8, seq(0, 16)) + "\r\n" + end << 4096 << badAddr << 0 << QByteArray() << 0;
    // A one-byte record at 0xFFF fills exactly the last cell and is accepted.
    QTest::newRow("last byte of the device") << rec(0, 0xFFF, {0x42}) + "\r\n" + end << 4096 << ok << 0xFFF
                                             << QByteArray("\x42") << 1;
    // One CRLF after the end record is accepted, as the CRLF row shows. A further empty line is
    // not.
    QTest::newRow("blank line after end record") << r10 + "\r\n" + end + "\r\n\r\n" << 4096 << bad << 0 << QByteArray() << 0;
    QTest::newRow("no colon") << "0400100001020304E2\r\n" + end << 4096 << bad << 0 << QByteArray() << 0;
    // ":04001000010" is 12 characters, far short of a whole record, and it ends the file with no
    // end record.
    QTest::newRow("truncated last line") << r10 + "\r\n" + r10.left(12) << 4096 << bad << 0 << QByteArray() << 0;
    QTest::newRow("checksum missing") << r10.left(r10.size() - 2) + "\r\n" + end << 4096 << bad << 0 << QByteArray() << 0;
    QTest::newRow("bad digit") << QByteArray(":04001000010G0304E2\r\n") + end << 4096 << bad << 0 << QByteArray() << 0;
    // A bad digit in the byte count must be refused too, not only in the data.
    QTest::newRow("bad digit in count") << QByteArray(":0X001000010203E2\r\n") + end << 4096 << bad << 0
                                        << QByteArray() << 0;
    // No record at all is no image; an end record alone is an erased one,
    // as the writer saves an image of all FF.
    QTest::newRow("empty file") << QByteArray() << 4096 << bad << 0 << QByteArray() << 0;
    QTest::newRow("UTF-8 BOM only") << QByteArray("\xEF\xBB\xBF") << 4096 << bad << 0 << QByteArray() << 0;
    // The writer saves an all-FF image as this very file, so reading it gives an erased image with
    // no named bytes.
    QTest::newRow("end record only") << end + "\r\n" << 4096 << ok << 0 << QByteArray("\xFF\xFF", 2) << 0;

    // Records that are not data must not land in the image as data.
    QTest::newRow("type 04 of segment 0 first") << ":020000040000FA\r\n" + r10 + "\r\n" + end << 4096 << ok << 0
                                                << QByteArray("\xFF\xFF", 2) << 4;
    QTest::newRow("type 04 segment 1 in 128 KB")
        << rec(4, 0, {0x00, 0x01}) + "\r\n" + r10 + "\r\n" + end << 0x20000 << ok << 0x10010 << b1234 << 4;
    QTest::newRow("type 04 segment 1 in 64 KB")
        << rec(4, 0, {0x00, 0x01}) + "\r\n" + r10 + "\r\n" + end << 0x10000 << badAddr << 0 << QByteArray() << 0;
    QTest::newRow("type 02 segment 0x1000 in 128 KB")
        << rec(2, 0, {0x10, 0x00}) + "\r\n" + r10 + "\r\n" + end << 0x20000 << ok << 0x10010 << b1234 << 4;
    QTest::newRow("type 03 and 05 skipped")
        << rec(3, 0, {0, 0, 0x38, 0}) + "\r\n" + rec(5, 0, {0, 0, 0, 0xCD}) + "\r\n" + end << 4096 << ok << 0
        << QByteArray("\xFF\xFF\xFF\xFF", 4) << 0;
    // An empty data record places nothing, wherever it points.
    QTest::newRow("empty record at the device's size")
        << QByteArray(":00100000F0\r\n:0400100001020304E2\r\n:00000001FF\r\n") << 4096 << ok << 0x10 << b1234 << 4;
    QTest::newRow("empty record far above the device")
        << QByteArray(":00FFFF0002\r\n:00000001FF\r\n") << 4096 << ok << 0xFFE << QByteArray("\xFF\xFF", 2) << 0;
    // A type 04 record must carry exactly two data bytes. Three make the file invalid.
    QTest::newRow("type 04 with 3 bytes") << rec(4, 0, {0, 1, 2}) + "\r\n" + end << 0x20000 << bad << 0 << QByteArray() << 0;
}

void TestMemoryFiles::hexReader() {
    QFETCH(QByteArray, file);
    QFETCH(int, deviceSize);
    QFETCH(int, error);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    QFETCH(int, named);
    // This is passed only to the in-memory reader. Since the HEX reader fills unset bytes with FF,
    // the kFresh value never shows in a loaded image.
    const Bytes current(std::size_t(deviceSize), kFresh);
    const ImageReadResult r = HexFile::read(file, std::size_t(deviceSize), current);
    // Read from a file in blocks of any size, the same outcome.
    for (std::size_t block : {1, 2, 5, 65536}) {
        const ImageReadResult d = hexFromDevice(file, std::size_t(deviceSize), block);
        QCOMPARE(d.ok(), r.ok());
        if (!r.ok()) {
            QCOMPARE(d.error->kind, r.error->kind);
            QCOMPARE(d.error->text, r.error->text);
            QCOMPARE(d.error->line, r.error->line);
        }
        QVERIFY(d.image == r.image);
    }
    if (error >= 0) {
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error->kind), error);
        // The error text depends only on the kind, so each refusal maps to one of two fixed
        // messages.
        QCOMPARE(r.error->text, QString(error == int(Kind::InvalidAddress) ? "Invalid Hex File Address"
                                                                           : "Invalid Hex File"));
        QVERIFY(r.image.empty());
        return;
    }
    QVERIFY2(r.ok(), qPrintable(refusal(r)));
    QCOMPARE(r.image.size(), std::size_t(deviceSize));
    // The expected bytes sit at address in the image. The slice is as long as the expected bytes,
    // so rows list only the cells they check.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.image.data()) + address, bytes.size()), bytes);
    // Only the data records changed the all-FF start.
    QCOMPARE(int(std::count_if(r.image.begin(), r.image.end(), [](uint8_t v) { return v != 0xFF; })), named);
}

// In extended-segment mode (type 02) a record's offset wraps within its
// 64 KB segment; in extended-linear mode (type 04) the address runs on.
void TestMemoryFiles::hexSegmentWraps_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("deviceSize");
    QTest::addColumn<QList<int>>("addresses"); // -1 as the only one: refused (address)
    QTest::addColumn<QByteArray>("bytes");     // at the addresses; every other byte FF
    // The record starts at offset 0xFFFE with 4 bytes, so its last two bytes cross a 64 KB
    // boundary. Its checksum is 0x100 - 0xAB = 0x55.
    const QByteArray data = ":04FFFE001122334455\r\n:00000001FF\r\n";
    const QByteArray b1234("\x11\x22\x33\x44", 4);
    // The base is 0x1000 x 16 = 0x10000. Offsets FFFE and FFFF land at 0x1FFFE and 0x1FFFF, then
    // the offset wraps to 0000 and 0001, giving 0x10000 and 0x10001.
    QTest::newRow("segment 0x1000, over its end, 128 KB")
        << ":020000021000EC\r\n" + data << 0x20000 << QList<int>{0x1FFFE, 0x1FFFF, 0x10000, 0x10001} << b1234;
    QTest::newRow("segment 0x1000, over its end, 256 KB")
        << ":020000021000EC\r\n" + data << 0x40000 << QList<int>{0x1FFFE, 0x1FFFF, 0x10000, 0x10001} << b1234;
    // The base is 0x1FFF x 16 = 0x1FFF0. FFFE adds to 0x2FFEE, and the wrapped offsets return to
    // 0x1FFF0 and 0x1FFF1, not to 0x20000.
    QTest::newRow("segment 0x1FFF wraps to its own base")
        << ":020000021FFFDE\r\n" + data << 0x40000 << QList<int>{0x2FFEE, 0x2FFEF, 0x1FFF0, 0x1FFF1} << b1234;
    QTest::newRow("segment 0xF000, top of 1 MB")
        << ":02000002F0000C\r\n" + data << 0x100000 << QList<int>{0xFFFFE, 0xFFFFF, 0xF0000, 0xF0001} << b1234;
    // Offsets FFFC..FFFF end exactly at the segment's end, so no byte wraps.
    QTest::newRow("segment 0x1000, ending at its end")
        << QByteArray(":020000021000EC\r\n:04FFFC001122334457\r\n:00000001FF\r\n") << 0x20000
        << QList<int>{0x1FFFC, 0x1FFFD, 0x1FFFE, 0x1FFFF} << b1234;
    // Even with wrapping, the segment's base 0x10000 lies past a 64 KB device, so the file is
    // refused on its address.
    QTest::newRow("segment 0x1000 in 64 KB") << ":020000021000EC\r\n" + data << 0x10000 << QList<int>{-1} << QByteArray();
    // In linear mode the upper 16 bits stay 0x0001 and the offset carries into 0x20000 and 0x20001
    // instead of wrapping.
    QTest::newRow("linear 0x0001 runs on") << ":020000040001F9\r\n" + data << 0x40000
                                           << QList<int>{0x1FFFE, 0x1FFFF, 0x20000, 0x20001} << b1234;
    // Running on puts the last two bytes at 0x20000 and above, past a 128 KB device.
    QTest::newRow("linear 0x0001, past 128 KB") << ":020000040001F9\r\n" + data << 0x20000 << QList<int>{-1}
                                                << QByteArray();
}

void TestMemoryFiles::hexSegmentWraps() {
    QFETCH(QByteArray, file);
    QFETCH(int, deviceSize);
    QFETCH(QList<int>, addresses);
    QFETCH(QByteArray, bytes);
    // Called without a current image, since the HEX reader fills unset cells with FF in any case.
    const ImageReadResult whole = HexFile::read(file, std::size_t(deviceSize));
    // The same expectations must hold for the in-memory read and for a device read in 5-byte
    // blocks.
    for (const ImageReadResult& r : {whole, hexFromDevice(file, std::size_t(deviceSize), 5)}) {
        if (addresses == QList<int>{-1}) {
            QVERIFY(!r.ok());
            QCOMPARE(r.error->kind, Kind::InvalidAddress);
            QCOMPARE(r.error->text, QStringLiteral("Invalid Hex File Address"));
            continue;
        }
        QVERIFY2(r.ok(), qPrintable(refusal(r)));
        QCOMPARE(r.image.size(), std::size_t(deviceSize));
        // The expected image is all FF except the listed addresses, so a stray write anywhere
        // fails the comparison.
        Bytes want(std::size_t(deviceSize), 0xFF);
        for (qsizetype i = 0; i < addresses.size(); ++i)
            want[std::size_t(addresses[i])] = uint8_t(bytes[i]);
        QVERIFY(r.image == want);
    }
}

// A record refused for its checksum names its line (the first is 1), so
// that a hand-edited file can be put right; the other refusals keep their
// texts alone (line 0).
void TestMemoryFiles::hexChecksumNamesTheLine_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");
    const QByteArray good = ":0400100001020304E2";
    const int bad = int(Kind::InvalidFile), badAddr = int(Kind::InvalidAddress);
    QTest::newRow("data record, line 1") << QByteArray(":0400100001020304E3\r\n:00000001FF\r\n") << bad << 1;
    QTest::newRow("data record, line 3, LF")
        << good + "\n:0400200001020304D2\n:0400300001020304C3\n:00000001FF\n" << bad << 3;
    QTest::newRow("after a BOM, line 2") << "\xEF\xBB\xBF" + good + "\r\n:0400200001020304D3\r\n" << bad << 2;
    QTest::newRow("end record") << good + "\r\n:00000001FE\r\n" << bad << 2;
    // The type 04 record's correct checksum is F9, so its checksum is checked like a data
    // record's.
    QTest::newRow("type 04 record") << QByteArray(":020000040001F8\r\n") + good << bad << 1;
    QTest::newRow("type 05 record") << QByteArray(":0400000500000000F8\r\n") + good << bad << 1;
    // Changing 04 to 14 raises the sum by 0x10, so the stated D2 no longer matches the needed C2.
    QTest::newRow("one data digit changed") << good + "\r\n:0400200001020314D2\r\n" << bad << 2;
    QTest::newRow("no colon: no line") << good + "\r\n0400200001020304D2\r\n" << bad << 0;
    // This record's checksum F0 is correct. It is refused only because 0x1000 is past 4 KB, and
    // address refusals carry no line.
    QTest::newRow("past the end: no line") << good + "\r\n:01100000FFF0\r\n" << badAddr << 0;
}

void TestMemoryFiles::hexChecksumNamesTheLine() {
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(int, line);
    // The device is 4096 bytes, matching the address cases in the rows.
    const ImageReadResult r = HexFile::read(file, 4096, Bytes(4096, kFresh));
    QVERIFY(!r.ok());
    QCOMPARE(int(r.error->kind), kind);
    QCOMPARE(r.error->text, QString(kind == int(Kind::InvalidFile) ? "Invalid Hex File" : "Invalid Hex File Address"));
    QCOMPARE(r.error->line, std::size_t(line));
    // Lines must be counted the same way when CRLFs and records are split across 3-byte reads.
    const ImageReadResult d = hexFromDevice(file, 4096, 3);
    QVERIFY(!d.ok());
    QCOMPARE(d.error->line, std::size_t(line));
}

// A device that fails half-way: the reader refuses, the writer says so.
void TestMemoryFiles::hexDeviceFailures() {
    // m_left is the number of bytes the device still handles. Once it is used up, each read or
    // write fails and sets an error string, which the reader is expected to pass on.
    class FailingDevice : public QIODevice {
    public:
        explicit FailingDevice(qint64 goodBytes) : m_left(goodBytes) {}
    protected:
        qint64 readData(char* data, qint64 max) override {
            if (m_left <= 0) {
                setErrorString("Input/output error");
                return -1;
            }
            const qint64 n = std::min(max, m_left);
            // The bytes read are all ':', so the reader sees a run of colons before the failure,
            // not a well-formed file.
            std::memset(data, ':', std::size_t(n));
            m_left -= n;
            return n;
        }
        qint64 writeData(const char*, qint64 n) override {
            if (m_left <= 0) {
                setErrorString("No space left on device");
                return -1;
            }
            // A write larger than what is left still succeeds once and drives m_left below zero.
            // The next write then fails.
            m_left -= n;
            return n;
        }
    private:
        qint64 m_left;
    };

    FailingDevice in(100);
    // Unbuffered makes each read by the reader call readData directly, so the failure arrives at
    // the planned point instead of behind QIODevice's own buffer.
    QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const ImageReadResult r = HexFile::read(in, 4096, 16);
    QVERIFY(!r.ok());
    QCOMPARE(r.error->kind, Kind::InvalidFile);
    // The message is "Cannot read the file. " followed by the device's error string.
    QCOMPARE(r.error->text, QStringLiteral("Cannot read the file. Input/output error"));
    QVERIFY(r.image.empty());

    FailingDevice out(100);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // A random 4 KB image, written 2 rows per block, needs far more than 100 bytes, so a later
    // write fails and write() must return false.
    QVERIFY(!HexFile::write(out, randomImage(4096, 9), 2));
}

// ---------------------------------------------------------------- CsvFile

void TestMemoryFiles::csvReader_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("hexToInt");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("row0"); // expected first 16 bytes when it loads

    // One row of 16 two-digit upper-case fields, 00..0F, which is exactly what the writer emits
    // for seq(0, 16).
    const QByteArray line = "00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F";
    const Bytes s = seq(0, 16);
    const QByteArray row(reinterpret_cast<const char*>(s.data()), 16);
    // An empty CSV file loads and leaves the current bytes alone, so its first row stays kFresh.
    const QByteArray fresh(16, char(kFresh));
    const int ok = -1, bad = int(Kind::InvalidFile), badAddr = int(Kind::InvalidAddress);

    QTest::newRow("CRLF") << line + "\r\n" << false << ok << row;
    QTest::newRow("LF, no final line end") << line << false << ok << row;
    QTest::newRow("UTF-8 BOM") << "\xEF\xBB\xBF" + line + "\r\n" << false << ok << row;
    {
        // FF FE followed by each ASCII byte and a zero byte is the UTF-16LE form of the same line,
        // which must read the same.
        QByteArray u16("\xFF\xFE", 2);
        for (char c : line + "\r\n") {
            u16 += c;
            u16 += '\0';
        }
        QTest::newRow("UTF-16LE BOM") << u16 << false << ok << row;
    }
    QTest::newRow("quotes, blanks, single digits")
        << QByteArray("\"00\", 1 ,2,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f\r\n") << false << ok << row;
    QTest::newRow("trailing blank lines") << line + "\r\n\r\n\n" << false << ok << row;
    QTest::newRow("empty file keeps the image") << QByteArray() << false << ok << fresh;
    // Cutting at the last comma drops the 16th field, leaving 15.
    QTest::newRow("15 fields") << line.left(line.lastIndexOf(',')) + "\r\n" << false << bad << QByteArray();
    QTest::newRow("17 fields") << line + ",10\r\n" << false << bad << QByteArray();
    QTest::newRow("empty field") << QByteArray(",01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F") << false << bad
                                 << QByteArray();
    // Replacing "00" with "100" gives a first field of three digits.
    QTest::newRow("three digits") << "100" + line.mid(2) << false << bad << QByteArray();
    QTest::newRow("G1 strict") << "G1" + line.mid(2) << false << bad << QByteArray();
    // Under HexToInt the cell "G1" reads as 0x01 and the row loads. Under Strict the same cell
    // refuses the file.
    QTest::newRow("G1 as HexToInt") << "G1" + line.mid(2) << true << ok << QByteArray("\x01", 1) + row.mid(1);
    // The first 20 characters of a row form a partial second row, which is refused rather than
    // loaded in part.
    QTest::newRow("truncated row") << line + "\r\n" + line.left(20) << false << bad << QByteArray();
    // Blank lines are accepted only at the end of the file, as the trailing-blank-lines row shows.
    // Between rows they refuse it.
    QTest::newRow("blank line between rows") << line + "\r\n\r\n" + line << false << bad << QByteArray();
    QByteArray tooMany;
    // 17 rows of 16 bytes is 272 bytes, more than the 256-byte device, so both policies refuse it
    // on its address.
    for (int i = 0; i < 17; ++i)
        tooMany += line + "\r\n";
    QTest::newRow("more rows than the device") << tooMany << false << badAddr << QByteArray();
    QTest::newRow("more rows, HexToInt too") << tooMany << true << badAddr << QByteArray();
}

void TestMemoryFiles::csvReader() {
    QFETCH(QByteArray, file);
    QFETCH(bool, hexToInt);
    QFETCH(int, error);
    QFETCH(QByteArray, row0);
    // 256 bytes is exactly 16 CSV rows.
    const std::size_t device = 256;
    const Bytes current(device, kFresh);
    const ImageReadResult r = CsvFile::read(file, device, current,
                                            hexToInt ? CsvFile::CellPolicy::HexToInt : CsvFile::CellPolicy::Strict);
    if (error >= 0) {
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error->kind), error);
        QCOMPARE(r.error->text,
                 QString(error == int(Kind::InvalidAddress) ? "Invalid CSV File Address" : "Invalid CSV File"));
        QVERIFY(r.image.empty());
        return;
    }
    QVERIFY2(r.ok(), qPrintable(refusal(r)));
    QCOMPARE(r.image.size(), device);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.image.data()), 16), row0);
    // Each row here writes at most the first 16 bytes. The CSV reader keeps the current bytes
    // beyond the rows the file holds.
    QVERIFY(std::all_of(r.image.begin() + 16, r.image.end(), [](uint8_t v) { return v == kFresh; }));
}

// The CSV text as other programs read it: 16 upper-case two-digit fields a
// row, commas, no quotes, CRLF.
void TestMemoryFiles::csvWriter() {
    // i x 0x11 gives 00, 11, ..., FF across the first row. The second row starts with 0A to check
    // zero padding and upper case, and the rest stays FF.
    Bytes img(32, 0xFF);
    for (int i = 0; i < 16; ++i)
        img[size_t(i)] = uint8_t(i * 0x11);
    img[16] = 0x0A;
    QCOMPARE(CsvFile::write(img),
             QByteArray("00,11,22,33,44,55,66,77,88,99,AA,BB,CC,DD,EE,FF\r\n"
                        "0A,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF\r\n"));
}

// ---------------------------------------------------------------- BinFile

void TestMemoryFiles::binFile() {
    const Bytes img = randomImage(4096, 11);
    // A binary file is the raw image, so its size equals the image size.
    QCOMPARE(BinFile::write(img).size(), 4096);

    // 100 bytes into 4 KB: the first 100 cells only.
    const Bytes current(4096, kFresh);
    const QByteArray hundred = BinFile::write(img).left(100);
    // The 100-byte file loads without error into a 4096-byte device. The remaining 3996 bytes keep
    // the current value.
    ImageReadResult r = BinFile::read(hundred, 4096, current);
    QVERIFY(r.ok());
    QVERIFY(std::equal(img.begin(), img.begin() + 100, r.image.begin()));
    QVERIFY(std::all_of(r.image.begin() + 100, r.image.end(), [](uint8_t v) { return v == kFresh; }));
}

// ----------------------------------------------------------- MemFileLarge

void TestMemoryFiles::memLargeWriter() {
    const Bytes img = randomImage(65536, 12);
    // The file is a 26-byte header followed by the image, 26 + 65536 = 65562 bytes.
    const QByteArray i2c = MemFileLarge::write(img, {0xA7, 10, 64}, MemFileLarge::Flavour::I2c);
    QCOMPARE(i2c.size(), 65562);
    QCOMPARE(i2c.left(18), QByteArray(18, '\0'));
    // Bytes 18..25 are the address with bit 0 cleared (A7 becomes A6), write cycle 10 as
    // little-endian 0A 00, size field FF FF for 64 KB, and page size 64 as 40 00.
    QCOMPARE(i2c.mid(18, 8), QByteArray("\xA6\x00\x0A\x00\xFF\xFF\x40\x00", 8)); // bit 0 cleared
    // The image starts right after the 26-byte header.
    QCOMPARE(i2c.mid(26, 4), QByteArray(reinterpret_cast<const char*>(img.data()), 4));

    const QByteArray spi = MemFileLarge::write(img, {0, 5, 64}, MemFileLarge::Flavour::Spi);
    // For a 64 KB image the Spi writer stores size field 00 00 where the I2c writer stores FF FF.
    QCOMPARE(spi.mid(22, 2), QByteArray("\x00\x00", 2));

    const QByteArray k1 = MemFileLarge::write(Bytes(1024, 0), {0xA8, 10, 16}, MemFileLarge::Flavour::I2c);
    // An even address A8 is kept unchanged. 1024 bytes is stored as 00 04 little-endian and page
    // size 16 as 10 00.
    QCOMPARE(k1.mid(18, 8), QByteArray("\xA8\x00\x0A\x00\x00\x04\x10\x00", 8));
}

void TestMemoryFiles::memLargeReader_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("spi");
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("bigger");
    // The number of leading image bytes that must equal the file data after the header. The rest
    // of the image must stay kFresh.
    QTest::addColumn<int>("loaded"); // bytes taken from the file; the rest stays current

    const Bytes img64 = randomImage(65536, 13);
    // Both files hold the same image and settings and differ only in flavour, so each row isolates
    // the effect of flavour and device size.
    const QByteArray i2c64 = MemFileLarge::write(img64, {0xA6, 10, 32}, MemFileLarge::Flavour::I2c);
    const QByteArray spi64 = MemFileLarge::write(img64, {0xA6, 10, 32}, MemFileLarge::Flavour::Spi);

    // A 64 KB file into a 32 KB device loads the first 32 KB and sets biggerThanDevice, not a
    // refusal.
    QTest::newRow("I2c 64 KB into I2c 32 KB") << i2c64 << false << 32768 << false << true << 32768;
    // The Spi file's size field 00 00 stands for 64 KB, so it fills a 64 KB I2c device with no
    // bigger flag.
    QTest::newRow("Spi 64 KB into I2c 64 KB (0 = 64 KB)") << spi64 << false << 65536 << false << false << 65536;
    // With the Spi reader, the Spi file into a smaller device loads its start without setting
    // biggerThanDevice. The next row, an I2c file into the same reader, does set it.
    QTest::newRow("Spi 64 KB into Spi 32 KB: no message") << spi64 << true << 32768 << false << false << 32768;
    QTest::newRow("I2c 64 KB into Spi 32 KB: message") << i2c64 << true << 32768 << false << true << 32768;
    QTest::newRow("I2c 64 KB into Spi 64 KB") << i2c64 << true << 65536 << false << false << 65536;
    // 1000 data bytes hold 62 whole 16-byte rows (992 bytes). The partial 63rd row is dropped and
    // the file is not refused.
    QTest::newRow("I2c truncated mid-row: whole rows") << i2c64.left(26 + 1000) << false << 65536 << false << false
                                                       << 992;
    // A Spi file one byte short is refused outright, unlike the I2c one.
    QTest::newRow("Spi truncated: refused") << spi64.left(spi64.size() - 1) << true << 65536 << true << false << 0;
    // 25 bytes is one short of the 26-byte header, so there are no settings to read and the file
    // is refused.
    QTest::newRow("I2c header cut: refused") << i2c64.left(25) << false << 65536 << true << false << 0;
    QTest::newRow("Spi header cut: refused") << spi64.left(25) << true << 4096 << true << false << 0;
    {
        QByteArray small = i2c64.left(26 + 4096);
        // Bytes 22..23 are the size field. E8 03 little-endian is 1000. 62 rows x 16 = 992 fits
        // and 63 x 16 = 1008 does not, so 992 bytes load although 4096 follow.
        small[22] = char(0xE8); // size 1000: rows while 16 x row <= 1000
        small[23] = char(0x03);
        QTest::newRow("I2c size field 1000") << small << false << 4096 << false << false << 992;
    }
}

void TestMemoryFiles::memLargeReader() {
    QFETCH(QByteArray, file);
    QFETCH(bool, spi);
    QFETCH(int, device);
    QFETCH(bool, refused);
    QFETCH(bool, bigger);
    QFETCH(int, loaded);
    const Bytes current(std::size_t(device), kFresh);
    // The flavour chooses how the header and size field are read. The file itself does not tell
    // the reader which flavour wrote it.
    const auto r = MemFileLarge::read(file, std::size_t(device), current,
                                      spi ? MemFileLarge::Flavour::Spi : MemFileLarge::Flavour::I2c);
    if (refused) {
        QVERIFY(!r.ok());
        QCOMPARE(r.error->kind, Kind::ReadBeyondEnd);
        QCOMPARE(r.error->text, QString("Read beyond end of file"));
        QVERIFY(r.image.empty());
        return;
    }
    QVERIFY(r.ok());
    QCOMPARE(r.biggerThanDevice, bigger);
    // Each file was written with address A6, write cycle 10 and page size 32. The reader must
    // return these from the header whatever flavour wrote or reads it.
    QCOMPARE(r.settings.deviceAddress, uint8_t(0xA6));
    QCOMPARE(r.settings.writeCycle, uint16_t(10));
    QCOMPARE(r.settings.pageSize, uint16_t(32));
    QCOMPARE(r.image.size(), std::size_t(device));
    // The loaded bytes must equal the file data right after the 26-byte header, in the same order.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.image.data()), loaded), file.mid(26, loaded));
    QVERIFY(std::all_of(r.image.begin() + loaded, r.image.end(), [](uint8_t v) { return v == kFresh; }));
}

// Runs every test slot under a QCoreApplication with no GUI. Including the .moc file after it is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestMemoryFiles)
#include "test_memory_files.moc"
