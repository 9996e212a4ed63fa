/*
 * Converts between the Expert Mode grid rows, their 134-byte transfer records and the text of an
 * SPI data file. parseSpiDataFile splits each file line into comments, delay and data. It checks
 * each cell and builds one record from every even-numbered (MOSI) row through recordFromText and
 * fillRecord. writeSpiDataFile does the reverse for the rows alone. It writes the Sequence line
 * even when the text is empty, while the reader returns none when no such line exists.
 */
#include "core/spi_expert_file.h"

#include "core/expert_text.h"

#include <QStringList>

namespace core::spiexpert {

namespace {
const QString kComments = QStringLiteral(",Comments: ");
const QString kSequence = QStringLiteral("Sequence:");
} // namespace

// The 4 header bytes count toward the packets. With n = 60, (60 + 4 + 63) / 64 = 1; with n = 61 it
// is 2.
uint8_t packetCount(int n) { return uint8_t((n + 4 + 63) / 64); }

void fillRecord(MessageRecord& record, const std::vector<uint8_t>& bytes, uint8_t command)
{
    // Longer input is cut to 129 bytes, so byte 3 always holds the whole length and byte 2, the
    // high length byte, stays 0.
    const int n = std::min<int>(int(bytes.size()), kMaxDataBytes);
    record[0] = packetCount(n);
    record[1] = command;
    record[2] = 0;
    record[3] = uint8_t(n);
    for (int i = 0; i < n; ++i)
        record[size_t(4 + i)] = bytes[size_t(i)];
}

std::optional<MessageRecord> recordFromText(const QString& data, uint8_t command)
{
    const auto bytes = core::expert::parseDataText(data, kMaxDataBytes);
    if (!bytes)
        return std::nullopt;
    MessageRecord record{};
    fillRecord(record, *bytes, command);
    return record;
}

SpiFileResult parseSpiDataFile(const QByteArray& bytes, uint8_t slaveSelect)
{
    SpiFileResult result;
    // The lambda drops any file built so far and returns a copy of result, so each refusal leaves
    // no partial file.
    auto fail = [&result](int line, const QString& why) {
        result.file.reset();
        result.errorLine = line;
        result.error = why;
        return result;
    };

    const QStringList lines = core::expert::fileLines(bytes);
    if (lines.isEmpty() || lines.first() != QLatin1String(kFileHeader))
        return fail(1, QStringLiteral("not an SPI data file"));

    SpiDataFile file;
    const uint8_t command = uint8_t(kTransfer | slaveSelect);
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        const int lineNo = i + 1;
        if (line.startsWith(kSequence)) {
            // A later Sequence line replaces an earlier one, and the text is cut to 255
            // characters.
            file.sequence = line.mid(kSequence.size()).left(kSequenceLimit);
            continue;
        }
        // Comment lines; a row whose notes hold "//" goes with them.
        if (line.contains(QStringLiteral("//")))
            continue;
        // This check comes after the skip of comment lines, so they never count toward the 128
        // rows.
        if (int(file.rows.size()) == kMaxRows)
            return fail(lineNo, QStringLiteral("more than 128 rows"));

        TGridRecord row;
        row.Comments = core::expert::takeComments(line);
        // Comments are taken off first, so a comma inside them cannot split the delay. A line
        // without a comma is all data with an empty delay.
        const qsizetype comma = line.indexOf(u',');
        if (comma >= 0) {
            row.DelayTime = line.left(comma);
            line.remove(0, comma + 1);
        }
        row.DataString = line;
        // A delay that is no number waits nothing; one above the editor's
        // range is refused, however many digits it is written with.
        if (core::expert::delayMs(row.DelayTime) > core::expert::kMaxDelayMs)
            return fail(lineNo, QStringLiteral("delay above 60000 ms"));
        if (core::expert::dataTextCount(row.DataString) > kMaxDataBytes)
            return fail(lineNo, QStringLiteral("more than 129 data bytes"));

        // Rows at even indexes, counted before this one is added, are MOSI rows, and only they get
        // a record. A MISO row's data is kept in the grid but never parsed.
        const bool mosi = file.rows.size() % 2 == 0;
        file.rows.push_back(row);
        if (!mosi)
            continue;
        MessageRecord record{};
        if (!row.DataString.isEmpty()) {
            const auto built = recordFromText(row.DataString, command);
            if (!built)
                return fail(lineNo, QStringLiteral("data is not a list of hex bytes"));
            record = *built;
        }
        file.records.push_back(record);
    }
    // Every message has its MISO row; a file without rows gives one empty
    // message.
    if (file.rows.empty()) {
        file.rows.emplace_back();
        file.records.push_back({});
    }
    // An odd row count means the last message has no MISO row yet, so an empty one is added to
    // keep the rows in pairs.
    if (file.rows.size() % 2 != 0)
        file.rows.emplace_back();
    result.file = std::move(file);
    return result;
}

QByteArray writeSpiDataFile(const std::vector<TGridRecord>& rows, const QString& sequence)
{
    QString out = QString::fromLatin1(kFileHeader) + QStringLiteral("\r\n");
    for (const TGridRecord& row : rows) {
        // The comma is written even when the delay is empty. The reader then takes an empty delay
        // and the same data back.
        QString line = row.DelayTime + u',' + row.DataString;
        if (!row.Comments.isEmpty())
            line += kComments + row.Comments;
        out += line + QStringLiteral("\r\n");
    }
    out += kSequence + sequence + QStringLiteral("\r\n");
    return out.toLatin1();
}

} // namespace core::spiexpert
