// The Expert Mode data file and the message records, as tables.

#include "i2c/expert/expert_file.h"

#include <QTest>

using namespace i2c::expert;

// Registers std::vector<int> as a metatype so that it can serve as a data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Joins the lines with CRLF and ends the last one with CRLF as well, so {"a", "b"} gives
// "a\r\nb\r\n", in Latin-1.
QByteArray crlf(const QStringList& lines) { return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1(); }

// n comma-separated two-digit uppercase hex bytes counting up from `first` and wrapping at 256:
// bytes(3, 254) gives "FE,FF,00", and bytes(0) gives an empty string.
QString bytes(int n, int first = 0)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QStringLiteral("%1").arg((first + i) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u',');
}

// `count` write records to B0, record i carrying the single data byte i, for the 64-message limit
// and one past it.
QStringList messages(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("B0,Write,Yes,0,%1").arg(bytes(1, i));
    return lines;
}

} // namespace

class TestExpertFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        // errorLine is checked only on refused files: 1 for the header, the file line of a bad
        // record, and 0 for a bad sequence line.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("messages");
        QTest::addColumn<std::vector<int>>("sequence");
        QTest::addColumn<int>("errorLine");

        const QString h = QStringLiteral("Expert Mode Data File");
        // Rows built here get CRLF line ends; seq and errorLine default to empty and 0.
        auto row = [&](const char* name, const QStringList& lines, bool ok, int count, std::vector<int> seq = {},
                       int errorLine = 0) {
            QTest::newRow(name) << crlf(lines) << ok << count << seq << errorLine;
        };

        // Valid files.
        row("example", {h, "A0,Write,Yes,0,00,10,20", "A0,Read,No,5,FF,FF,Comments: two status bytes",
                        "Sequence:01,02"}, true, 2, {1, 2});
        row("header and sequence only", {h, "Sequence:"}, true, 0);
        // Two other header lines are accepted besides the current one.
        row("older header Drumvale", {"Drumvale Data File", "A0,Write,Yes,0,01", "Sequence:01"}, true, 1, {1});
        row("older header Brennick", {"Brennick Data File", "A0,Write,Yes,0,01", "Sequence:"}, true, 1);
        // Lines starting with "//" and empty lines are skipped and counted as no message.
        row("comment and empty lines", {h, "// first", "A0,Write,Yes,0,01", "", "// x", "A2,Read,Yes,0,00",
                                        "Sequence:02"}, true, 2, {2});
        row("last sequence wins", {h, "A0,Write,Yes,0,01", "Sequence:01", "Sequence:10,02"}, true, 1, {10, 2});
        // A sequence entry may name a message that the file does not hold.
        row("sequence names an empty message", {h, "A0,Write,Yes,0,01", "Sequence:05,01"}, true, 1, {5, 1});
        row("empty data field", {h, "A0,Write,Yes,0,", "Sequence:"}, true, 1);
        row("129 bytes", {h, "A0,Write,Yes,0," + bytes(129), "Sequence:"}, true, 1);
        row("64 messages", QStringList{h} + messages(64) + QStringList{"Sequence:64"}, true, 64, {64});
        row("64 sequence entries", {h, "Sequence:" + QStringList(64, QStringLiteral("01")).join(u',')}, true, 0,
            std::vector<int>(64, 1));
        // LF-only line ends and a leading UTF-8 byte order mark are both taken.
        QTest::newRow("LF only") << QByteArray("Expert Mode Data File\nA0,Write,Yes,0,01\nSequence:01\n") << true
                                 << 1 << std::vector<int>{1} << 0;
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF" "Expert Mode Data File\r\nSequence:\r\n") << true
                                   << 0 << std::vector<int>{} << 0;

        // Refused files.
        row("header in other case", {"Expert mode data file", "Sequence:"}, false, 0, {}, 1);
        row("header with a trailing blank", {"Expert Mode Data File ", "Sequence:"}, false, 0, {}, 1);
        QTest::newRow("empty file") << QByteArray() << false << 0 << std::vector<int>{} << 1;
        row("fewer than five fields", {h, "A0,Write,Yes,0"}, false, 0, {}, 2);
        row("address not hex", {h, "G0,Write,Yes,0,01"}, false, 0, {}, 2);
        row("address of three digits", {h, "A00,Write,Yes,0,01"}, false, 0, {}, 2);
        row("empty address", {h, ",Write,Yes,0,01"}, false, 0, {}, 2);
        row("R/W in other case", {h, "A0,write,Yes,0,01"}, false, 0, {}, 2);
        row("Stop? unknown", {h, "A0,Write,Maybe,0,01"}, false, 0, {}, 2);
        row("delay not a number", {h, "A0,Write,Yes,5ms,01"}, false, 0, {}, 2);
        row("empty delay", {h, "A0,Write,Yes,,01"}, false, 0, {}, 2);
        // Each data byte must be exactly two hex digits.
        row("one-digit data byte", {h, "A0,Write,Yes,0,1,02"}, false, 0, {}, 2);
        row("data not hex", {h, "A0,Write,Yes,0,0G"}, false, 0, {}, 2);
        row("other separator", {h, "A0,Write,Yes,0,00;11"}, false, 0, {}, 2);
        row("130 bytes", {h, "A0,Write,Yes,0," + bytes(130)}, false, 0, {}, 2);
        row("65 messages", QStringList{h} + messages(65), false, 0, {}, 66);
        // Sequence entries must be two digits from 01 to 64, and at most 64 of them.
        row("sequence entry 00", {h, "Sequence:00,01"}, false, 0, {}, 0);
        row("sequence entry 65", {h, "Sequence:65"}, false, 0, {}, 0);
        row("sequence entry of one digit", {h, "Sequence:1,02"}, false, 0, {}, 0);
        row("65 sequence entries", {h, "Sequence:" + QStringList(65, QStringLiteral("01")).join(u',')}, false, 0, {},
            0);
    }
    void parse()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(int, messages);
        QFETCH(std::vector<int>, sequence);
        QFETCH(int, errorLine);
        // On success `file` holds the messages and the sequence; on failure it is empty and
        // errorLine and a non-empty error say why.
        const ExpertFileResult r = parseExpertModeFile(file);
        QCOMPARE(bool(r.file), ok);
        if (!ok) {
            QCOMPARE(r.errorLine, errorLine);
            QVERIFY(!r.error.isEmpty());
            return;
        }
        QCOMPARE(int(r.file->messages.size()), messages);
        QCOMPARE(r.file->sequenceEntries, sequence);
    }

    // A delay is taken within the editor's range only: a file cannot make
    // the program wait for days.
    void delayRange_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("ok");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("60000") << "60000" << true;
        // Nine characters with leading zeros are taken, but ten are refused even when the value is
        // 1.
        QTest::newRow("leading zeros") << "000060000" << true;
        QTest::newRow("60001") << "60001" << false;
        QTest::newRow("999999999") << "999999999" << false;
        QTest::newRow("ten digits") << "0000000001" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " 5" << false;
    }
    void delayRange()
    {
        QFETCH(QString, delay);
        QFETCH(bool, ok);
        const QByteArray file = "Expert Mode Data File\r\nA0,Write,Yes," + delay.toLatin1() + ",01\r\nSequence:01\r\n";
        const ExpertFileResult r = parseExpertModeFile(file);
        QCOMPARE(bool(r.file), ok);
        if (ok)
            QCOMPARE(r.file->messages.at(0).DelayTime, delay);
        else
            QCOMPARE(r.errorLine, 2);
    }

    // The fields land in the cells; notes keep their commas; only the
    // first ",Comments: " cuts.
    void fieldsAndNotes()
    {
        const auto r = parseExpertModeFile(crlf({"Expert Mode Data File",
                                                 "A0,Read,No,5,FF,FF,Comments: a, b,Comments: c", "Sequence:01"}));
        QVERIFY(r.file);
        const TGridRecord& m = r.file->messages.at(0);
        // The record's fields run in the order address, R/W, data, Stop?, delay, notes, unlike the
        // file, which puts Stop? and delay before the data.
        QCOMPARE(m, (TGridRecord{"A0", "Read", "FF,FF", "No", "5", "a, b,Comments: c"}));
        QCOMPARE(r.file->sequence.value_or(QStringLiteral("none")), QStringLiteral("01"));
        // No sequence line: the window keeps its own.
        const auto noSequence = parseExpertModeFile(crlf({"Expert Mode Data File"}));
        QVERIFY(noSequence.file);
        QVERIFY(!noSequence.file->sequence);
    }

    // Bytes 0 to 4 of a record for every packet-count boundary, write and
    // read, with and without STOP.
    void records_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("rw");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QByteArray>("head");
        // Bytes 0 to 4 of a record: the packet count, the flags, a zero, the data byte count and
        // the address.
        auto head = [](int a, int b, int n, int addr) {
            const char raw[] = {char(a), char(b), char(0), char(n), char(addr)};
            return QByteArray(raw, 5);
        };
        for (int n : {0, 1, 59, 60, 123, 124, 129}) {
            // A write needs 1 packet for up to 59 bytes, 2 for up to 123 and 3 beyond that: 60
            // bytes take 2 and 124 take 3. A read always counts 1, with flags 0x20 or 0x21 and
            // address A1.
            const uint8_t count = uint8_t(n <= 59 ? 1 : n <= 123 ? 2 : 3);
            QTest::addRow("W%d stop", n) << n << "Write" << "Yes" << head(count, 0x00, n, 0xA0);
            QTest::addRow("W%d nostop", n) << n << "Write" << "No" << head(count, 0x01, n, 0xA0);
            QTest::addRow("R%d stop", n) << n << "Read" << "Yes" << head(1, 0x20, n, 0xA1);
            QTest::addRow("R%d nostop", n) << n << "Read" << "No" << head(1, 0x21, n, 0xA1);
        }
    }
    void records()
    {
        QFETCH(int, n);
        QFETCH(QString, rw);
        QFETCH(QString, stop);
        QFETCH(QByteArray, head);
        // Filled with 5A so that a byte the builder leaves untouched can be told apart from one it
        // wrote.
        MessageRecord rec{};
        rec.fill(0x5A);
        QVERIFY(buildRecord({"A0", rw, bytes(n, 7), stop, "0", ""}, rec));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(rec.data()), 5), head);
        // Data bytes start at offset 5, for reads as well as writes.
        for (int i = 0; i < n; ++i)
            QCOMPARE(int(rec[size_t(5 + i)]), (7 + i) & 0xFF);
        // Checked only when the record has room after the last data byte.
        if (n + 5 < kRecordSize)
            QCOMPARE(int(rec[size_t(n + 5)]), 0x5A);  // never sent, left alone
    }

    // The writer: field order address, R/W, Stop?, delay, data; no line for
    // an empty row; notes after ",Comments: "; CRLF; Latin-1.
    void writesExactBytes()
    {
        // The empty middle row writes no line, and the degree sign is written as the single
        // Latin-1 byte B0.
        const std::vector<TGridRecord> rows{
            {"A0", "Write", "00,10,20", "Yes", "0", ""},
            {},
            {"A1", "Read", "FF,FF", "No", "5", QString::fromUtf8("two, bytes at 25\u00B0")},
        };
        QCOMPARE(writeExpertModeFile(rows, "01,03"),
                 QByteArray("Expert Mode Data File\r\n"
                            "A0,Write,Yes,0,00,10,20\r\n"
                            "A1,Read,No,5,FF,FF,Comments: two, bytes at 25\xB0\r\n"
                            "Sequence:01,03\r\n"));
        // Even with no rows and no sequence, the header and "Sequence:" lines are written.
        QCOMPARE(writeExpertModeFile({}, ""), QByteArray("Expert Mode Data File\r\nSequence:\r\n"));
    }

    // A full file (64 messages of 129 bytes, notes, 64 sequence entries)
    // reads back as written.
    void fullRoundTrip()
    {
        std::vector<TGridRecord> rows;
        std::vector<int> seq;
        for (int i = 0; i < kMaxMessages; ++i) {
            // Addresses step by 2, R/W alternates, every third row has Stop? "No", and three rows
            // in four carry notes with a comma; the sequence runs from 64 down to 1.
            rows.push_back({QStringLiteral("%1").arg(i * 2, 2, 16, QLatin1Char('0')).toUpper(),
                            i % 2 ? "Read" : "Write", bytes(129, i), i % 3 ? "Yes" : "No", QString::number(i * 10),
                            i % 4 ? QStringLiteral("note %1, with comma").arg(i) : QString()});
            seq.push_back(kMaxMessages - i);
        }
        const QByteArray file = writeExpertModeFile(rows, sequenceText(seq));
        const auto r = parseExpertModeFile(file);
        QVERIFY2(r.file, qPrintable(r.error));
        QCOMPARE(r.file->messages, rows);
        QCOMPARE(r.file->sequenceEntries, seq);
        QVERIFY(r.file->sequence);
        // Writing the parsed result again gives the very same bytes.
        QCOMPARE(writeExpertModeFile(r.file->messages, *r.file->sequence), file);
    }
};

// No application object is created, since only the parser and writer are exercised.
QTEST_APPLESS_MAIN(TestExpertFile)
#include "test_expert_file.moc"
