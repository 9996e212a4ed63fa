// The SPI Expert Mode data file and records as pure functions: the file of
// the example byte for byte, the reader's edge cases, the packet counts and
// the texts both Expert Modes share.
#include "core/expert_text.h"
#include "core/spi_expert_file.h"

#include <QtTest>

using namespace core::spiexpert;
using Bytes = std::vector<uint8_t>;
// Lets the byte vector travel through QTest data columns.
Q_DECLARE_METATYPE(Bytes)

namespace {

// The file has a header, rows of delay, data and optional "Comments:" notes, and the sequence
// last, each line ending in CRLF. The round trip must reproduce these bytes exactly.
const QByteArray kExample = "SPI Data File 2\r\n"
                            "0,06,Comments: write enable\r\n"
                            ",FF\r\n"
                            "5,05,FF\r\n"
                            ",FF,02\r\n"
                            "Sequence:01,02\r\n";

// The first count bytes of a record, enough to compare header and data while ignoring the rest.
Bytes head(const MessageRecord& r, int count) { return Bytes(r.begin(), r.begin() + count); }

// Holds for a message whose record was never filled, such as one with an empty MOSI row.
bool allZero(const MessageRecord& r)
{
    return std::all_of(r.begin(), r.end(), [](uint8_t b) { return b == 0; });
}

// "00,01,...": n bytes counting up.
QString bytesText(int n)
{
    // bytesText(3) gives "00,01,02". The i & 0xFF keeps counts past 255 to two uppercase hex
    // digits.
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QStringLiteral("%1").arg(i & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u',');
}

} // namespace

class TestSpiExpertFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The example reads into rows, records and sequence, and writes back to
    // the same bytes.
    void exampleRoundTrip()
    {
        // The second argument lands in the low nibble of each record's command: 1 gives 0x71 here,
        // the reader test's 0 gives 0x70 and the 64-message test's 2 gives 0x72.
        const SpiFileResult result = parseSpiDataFile(kExample, 1);
        QVERIFY(result.file);
        const SpiDataFile& f = *result.file;
        // The field before the first comma is the delay. The "Comments: " prefix is stripped from
        // the notes, and data may hold commas, as "05,FF" shows.
        QCOMPARE(f.rows, (std::vector<TGridRecord>{{"06", "0", "write enable"}, {"FF", "", ""},
                                                    {"05,FF", "5", ""}, {"FF,02", "", ""}}));
        // Four rows make two records, each built from its MOSI row only. Record 1 carries 05 FF
        // from row 3 but nothing of the MISO row's FF,02.
        QCOMPARE(int(f.records.size()), 2);
        QCOMPARE(head(f.records[0], 6), (Bytes{0x01, 0x71, 0x00, 0x01, 0x06, 0x00}));
        QCOMPARE(head(f.records[1], 7), (Bytes{0x01, 0x71, 0x00, 0x02, 0x05, 0xFF, 0x00}));
        QVERIFY(f.sequence);
        QCOMPARE(*f.sequence, QStringLiteral("01,02"));
        // Writing puts back the delay and the "Comments: " prefix, and writes an empty delay as a
        // leading comma.
        QCOMPARE(writeSpiDataFile(f.rows, *f.sequence), kExample);
    }

    // Eight empty messages: the header, 16 row lines (",") and the sequence.
    void emptyListWritesEighteenLines()
    {
        // A null sequence is written as an empty "Sequence:" line, and each empty row as a lone
        // comma.
        const QByteArray out = writeSpiDataFile(std::vector<TGridRecord>(16), QString());
        QCOMPARE(out, QByteArray("SPI Data File 2\r\n") + QByteArray(",\r\n").repeated(16) + "Sequence:\r\n");
    }

    void packetCounts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("count");
        // The counts agree with ceil((n + 4) / 64). 60 + 4 = 64 fits one packet, 61 needs two, and
        // 125 + 4 = 129 needs three.
        const std::pair<int, int> cases[] = {{1, 1}, {60, 1}, {61, 2}, {124, 2}, {125, 3}, {129, 3}};
        for (auto [n, count] : cases)
            QTest::addRow("%d bytes", n) << n << count;
    }
    void packetCounts()
    {
        QFETCH(int, n);
        QFETCH(int, count);
        QCOMPARE(int(packetCount(n)), count);
        const auto r = recordFromText(bytesText(n), 0x72);
        QVERIFY(r);
        // The high length byte is 0 because a message holds at most 129 bytes. Data starts at
        // index 4, so the last byte sits at n + 3 and equals (n - 1) & 0xFF from bytesText.
        QCOMPARE(head(*r, 4), (Bytes{uint8_t(count), 0x72, 0x00, uint8_t(n)}));
        QCOMPARE(int((*r)[size_t(n + 3)]), (n - 1) & 0xFF);
    }

    // What the reader makes of a file: rows (data | delay | notes per row),
    // the head of record 1, the sequence, or a refusal.
    void reader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<Bytes>("record1");
        QTest::addColumn<QString>("sequence");  // "-" for no Sequence: line
        QTest::addColumn<int>("refusedAt");      // 0: accepted

        const QByteArray h = "SPI Data File 2\r\n";
        QTest::newRow("header in other case") << QByteArray("spi data file 2\r\n,06\r\n") << QStringList{} << Bytes{}
                                              << "-" << 1;
        QTest::newRow("header with more") << QByteArray("SPI Data File 2 \r\n") << QStringList{} << Bytes{} << "-"
                                          << 1;
        QTest::newRow("empty file") << QByteArray() << QStringList{} << Bytes{} << "-" << 1;
        // A line holding "//" is not read as a row, so ",FF" becomes the first MOSI row and every
        // pair shifts by one. The odd row count is then padded with an empty row.
        QTest::newRow("// shifts the pairing")
            << h + "0,06,Comments: see http://x\r\n,FF\r\n5,05\r\n,FF\r\n"
            << QStringList{"FF||", "05|5|", "FF||", "||"} << Bytes{1, 0x70, 0, 1, 0xFF} << "-" << 0;
        // Text before the first comma is the delay; a line with no comma is all data.
        QTest::newRow("no comma: all data") << h + "06,02\r\nAB\r\n" << QStringList{"02|06|", "AB||"}
                                            << Bytes{1, 0x70, 0, 1, 0x02} << "-" << 0;
        QTest::newRow("whole line data") << h + "9F\r\n" << QStringList{"9F||", "||"} << Bytes{1, 0x70, 0, 1, 0x9F}
                                         << "-" << 0;
        // Sequence lines are not rows, and when several appear the last one is kept.
        QTest::newRow("last Sequence: wins") << h + "Sequence:01\r\n,06\r\nSequence:02,01\r\n"
                                             << QStringList{"06||", "||"} << Bytes{1, 0x70, 0, 1, 0x06} << "02,01" << 0;
        // Blank lines count as rows. Record 0 pairs two empty rows and stays all zero.
        QTest::newRow("empty line is a row") << h + "\r\n\r\n3,06\r\n" << QStringList{"||", "||", "06|3|", "||"}
                                             << Bytes{} << "-" << 0;
        // A file without rows still yields one message of two empty rows. An empty Sequence: line
        // gives an empty sequence, not none.
        QTest::newRow("no rows: one empty message") << h + "Sequence:\r\n" << QStringList{"||", "||"} << Bytes{}
                                                    << "" << 0;
        QTest::newRow("LF line ends") << QByteArray("SPI Data File 2\n1,06\n,FF\n") << QStringList{"06|1|", "FF||"}
                                      << Bytes{1, 0x70, 0, 1, 0x06} << "-" << 0;
        // Text after "Comments: " is kept whole, commas included.
        QTest::newRow("comma in notes") << h + "0,06,Comments: a, b\r\n" << QStringList{"06|0|a, b", "||"}
                                        << Bytes{1, 0x70, 0, 1, 0x06} << "-" << 0;
        // MISO rows are stored as typed, without a hex check.
        QTest::newRow("MISO row kept as text") << h + "0,06\r\n,zz\r\n" << QStringList{"06|0|", "zz||"}
                                               << Bytes{1, 0x70, 0, 1, 0x06} << "-" << 0;
        QTest::newRow("MOSI data not hex") << h + "0,0G\r\n" << QStringList{} << Bytes{} << "-" << 2;
        QTest::newRow("MOSI data ragged") << h + "0,06,0\r\n" << QStringList{} << Bytes{} << "-" << 2;
        // 129 bytes is the largest message, filling 133 bytes in three USB packets.
        QTest::newRow("129 bytes") << h + "0," + bytesText(129).toLatin1() + "\r\n"
                                   << QStringList{bytesText(129) + "|0|", "||"} << Bytes{3, 0x70, 0, 129, 0x00}
                                   << "-" << 0;
        // The oversized data is on the fourth file line, after the header and two rows.
        QTest::newRow("130 bytes") << h + ",06\r\n,FF\r\n0," + bytesText(130).toLatin1() + "\r\n" << QStringList{}
                                   << Bytes{} << "-" << 4;
        QTest::newRow("130 bytes on a MISO row") << h + ",06\r\n," + bytesText(130).toLatin1() + "\r\n"
                                                 << QStringList{} << Bytes{} << "-" << 3;
        QTest::newRow("129 row lines") << h + QByteArray(",06\r\n").repeated(129) << QStringList{} << Bytes{} << "-"
                                       << 130;
    }
    void reader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QFETCH(Bytes, record1);
        QFETCH(QString, sequence);
        QFETCH(int, refusedAt);
        // errorLine reports the 1-based file line of a refusal.
        const SpiFileResult result = parseSpiDataFile(file, 0);
        if (refusedAt) {
            QVERIFY(!result.file);
            QCOMPARE(result.errorLine, refusedAt);
            return;
        }
        QVERIFY2(result.file, qPrintable(result.error));
        QStringList got;
        for (const TGridRecord& r : result.file->rows)
            got << r.DataString + u'|' + r.DelayTime + u'|' + r.Comments;
        QCOMPARE(got, rows);
        // Every two rows make one record, so an odd row count must have been padded.
        QCOMPARE(result.file->records.size() * 2, result.file->rows.size());
        if (record1.empty())
            QVERIFY(allZero(result.file->records[0]));
        else
            QCOMPARE(head(result.file->records[0], int(record1.size())), record1);
        QCOMPARE(result.file->sequence.value_or(QStringLiteral("-")), sequence);
    }

    // A delay above the editor's 60000 ms is refused, on a MOSI or a MISO
    // row, however many digits it has; text that is no number stays as it
    // is and waits nothing.
    void delayRange_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("refusedAt");
        QTest::addColumn<int>("waits");
        QTest::newRow("0") << QByteArray("0,06") << 0 << 0;
        QTest::newRow("60000") << QByteArray("60000,06") << 0 << 60000;
        QTest::newRow("leading zeros") << QByteArray("000060000,06") << 0 << 60000;
        QTest::newRow("60001") << QByteArray("60001,06") << 2 << 0;
        QTest::newRow("999999999") << QByteArray("999999999,06") << 2 << 0;
        // However many digits: the number counts, not its length.
        QTest::newRow("0000060000") << QByteArray("0000060000,06") << 0 << 60000;
        QTest::newRow("00000000000000000007") << QByteArray("00000000000000000007,06") << 0 << 7;
        QTest::newRow("0000060001") << QByteArray("0000060001,06") << 2 << 0;
        QTest::newRow("4000000000") << QByteArray("4000000000,06") << 2 << 0;
        QTest::newRow("99999999999999999999") << QByteArray("99999999999999999999,06") << 2 << 0;
        QTest::newRow("4000000000 on a MISO row") << QByteArray("0,06\r\n4000000000,FF") << 3 << 0;
        QTest::newRow("-1") << QByteArray("-1,06") << 0 << 0;
        QTest::newRow("not a number") << QByteArray("x,06") << 0 << 0;
        QTest::newRow("empty") << QByteArray(",06") << 0 << 0;
        QTest::newRow("60001 on a MISO row") << QByteArray("0,06\r\n60001,FF") << 3 << 0;
    }
    void delayRange()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, refusedAt);
        QFETCH(int, waits);
        const SpiFileResult result = parseSpiDataFile("SPI Data File 2\r\n" + line + "\r\nSequence:01\r\n", 0);
        if (refusedAt) {
            QVERIFY(!result.file);
            QCOMPARE(result.errorLine, refusedAt);
            return;
        }
        QVERIFY2(result.file, qPrintable(result.error));
        // delayMs reads the stored cell text, so an accepted "-1" or "x" reaches it unchanged and
        // yields 0.
        QCOMPARE(core::expert::delayMs(result.file->rows.at(0).DelayTime), waits);
    }

    // 128 row lines are the most a file holds.
    void sixtyFourMessages()
    {
        // 128 rows pair into 64 records. SSN2 makes the last record's command 0x72.
        const auto result = parseSpiDataFile("SPI Data File 2\r\n" + QByteArray(",06\r\n").repeated(128), 2);
        QVERIFY(result.file);
        QCOMPARE(int(result.file->records.size()), 64);
        QCOMPARE(head(result.file->records[63], 5), (Bytes{1, 0x72, 0, 1, 0x06}));
    }

    // A record keeps what lies past its bytes; nothing is written past 129.
    void fillRecordKeepsTheRest()
    {
        MessageRecord r;
        // Pre-filling with A5 shows that fillRecord writes only the header and data, leaving byte
        // 6 as A5.
        r.fill(0xA5);
        fillRecord(r, {0x06, 0x02}, 0x70);
        QCOMPARE(head(r, 7), (Bytes{1, 0x70, 0, 2, 0x06, 0x02, 0xA5}));
        // 130 bytes exceed what a record holds, so no record is made.
        QVERIFY(!recordFromText(bytesText(130), 0x70));
    }

    // A delay cell's number as it is, up to the largest int; beyond it, the
    // largest int.
    void delayCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("ms");
        // Values up to INT_MAX come back as written, even with leading zeros. Anything larger
        // clamps to 2147483647 instead of wrapping.
        QTest::newRow("1000000000") << "1000000000" << 1000000000;
        QTest::newRow("2000000000") << "2000000000" << 2000000000;
        QTest::newRow("2147483647") << "2147483647" << 2147483647;
        QTest::newRow("zeros, 2147483647") << "0002147483647" << 2147483647;
        QTest::newRow("2147483648") << "2147483648" << 2147483647;
        QTest::newRow("9999999999") << "9999999999" << 2147483647;
        QTest::newRow("99999999999") << "99999999999" << 2147483647;
        QTest::newRow("999999999") << "999999999" << 999999999;
    }
    void delayCells()
    {
        QFETCH(QString, cell);
        QFETCH(int, ms);
        QCOMPARE(core::expert::delayMs(cell), ms);
    }

    // The rules both Expert Modes share.
    void sharedTexts()
    {
        using namespace core::expert;
        // Three two-digit entries joined by commas count 3, and a null text counts 0.
        QCOMPARE(sequenceCount(QStringLiteral("03,01,99")), 3);
        QCOMPARE(sequenceCount(QString()), 0);
        // Entry 0 reads as 3, while entry 1, "x1", gives no value.
        QCOMPARE(sequenceEntry(QStringLiteral("03,x1,99"), 0).value_or(-1), 3);
        QVERIFY(!sequenceEntry(QStringLiteral("03,x1,99"), 1));
        // The count is still 2 here, although entry 1 reads as nothing and the last entry has one
        // digit.
        QCOMPARE(sequenceCount(QStringLiteral("03,x1,9")), 2);
        // Entries are written as two decimal digits, so 12 becomes "12", not hex.
        QCOMPARE(sequenceText({3, 12, 7}), QStringLiteral("03,12,07"));
        QCOMPARE(delayMs(QStringLiteral("250")), 250);
        QCOMPARE(delayMs(QStringLiteral("abc")), 0);
        // Negative numbers, letters and a null text all wait 0.
        QCOMPARE(delayMs(QStringLiteral("-5")), 0);
        QCOMPARE(delayMs(QString()), 0);
        const uint8_t bytes[] = {0x9F, 0x00, 0x0A};
        // Bytes become two uppercase hex digits each, joined by commas.
        QCOMPARE(dataText(bytes, 3), QStringLiteral("9F,00,0A"));
    }
};

// Runs the slots without constructing an application object.
QTEST_APPLESS_MAIN(TestSpiExpertFile)
#include "test_spi_expert_file.moc"
