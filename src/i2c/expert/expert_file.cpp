/*
 * Reads and writes the text file of Expert Mode messages, and turns a grid row into the byte
 * record sent for it. Parsing checks the header, then cuts each message line into address, R/W,
 * Stop, delay and data and checks each one, and checks the sequence line last. Writing joins the
 * same fields with commas and appends a Sequence line.
 */
#include "i2c/expert/expert_file.h"

#include "core/expert_text.h"
#include "core/hex_text.h"

#include <QStringList>

namespace i2c::expert {

namespace {

const QString kComments = QStringLiteral(",Comments: ");
const QString kSequence = QStringLiteral("Sequence:");

// Only one or two characters are accepted before the hex parse.
std::optional<uint8_t> hexByte(const QString& text)
{
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    return core::parseHexByte(text.toLatin1().toStdString());
}

bool isDecimal(const QString& text) { return core::expert::isDecimalText(text, 9); }

} // namespace

// A read always takes one packet. A write takes ceil((dataBytes + 5) / 64) packets, since the
// record adds five header bytes: 59 data bytes give 64 bytes and 1 packet, 60 give 65 and 2.
uint8_t messagePacketCount(bool read, int dataBytes)
{
    if (read)
        return 1;
    return uint8_t((dataBytes + 5 + 63) / 64);
}

// Header bytes: 0 is the packet count, 1 the flags (0x20 read, 0x01 no stop), 2 zero, 3 the data
// count, and 4 the address with bit 0 set for a read (A0 becomes A1). Data starts at byte 5 and is
// cut to kMaxDataBytes.
void fillRecord(MessageRecord& record, uint8_t address, bool read, bool noStop,
                const std::vector<uint8_t>& data)
{
    const int n = std::min<int>(int(data.size()), kMaxDataBytes);
    record[0] = messagePacketCount(read, n);
    record[1] = uint8_t((read ? 0x20 : 0x00) | (noStop ? 0x01 : 0x00));
    record[2] = 0;
    record[3] = uint8_t(n);
    record[4] = read ? uint8_t(address | 0x01) : address;
    for (int i = 0; i < n; ++i)
        record[size_t(5 + i)] = data[size_t(i)];
}

bool buildRecord(const TGridRecord& row, MessageRecord& record)
{
    const auto address = hexByte(row.Address);
    const auto data = parseDataText(row.DataString);
    if (!address || !data)
        return false;
    const bool read = row.RW == u"Read";
    const bool noStop = row.Stop == u"No";
    const uint8_t oldCommand = record[1];
    fillRecord(record, *address, read, noStop, *data);
    if (row.RW != u"Read" && row.RW != u"Write")
        record[1] = uint8_t(oldCommand | (noStop ? 0x01 : 0x00));
    return true;
}

// Empty text gives an empty list. Each comma-separated entry must be exactly two decimal digits
// (05, not 5) naming a message 1..kMaxMessages, and any bad entry fails the whole text.
std::optional<std::vector<int>> parseSequenceText(const QString& text)
{
    std::vector<int> entries;
    if (text.isEmpty())
        return entries;
    const QStringList parts = text.split(u',');
    if (parts.size() > kMaxSequence)
        return std::nullopt;
    for (const QString& p : parts) {
        if (p.size() != 2 || !isDecimal(p))
            return std::nullopt;
        const int n = p.toInt();
        if (n < 1 || n > kMaxMessages)
            return std::nullopt;
        entries.push_back(n);
    }
    return entries;
}

ExpertFileResult parseExpertModeFile(const QByteArray& bytes)
{
    ExpertFileResult result;
    // Any failure drops the parsed file and records the reason and the line number, 1-based, or 0
    // for the sequence.
    auto fail = [&result](int line, const QString& why) {
        result.file.reset();
        result.errorLine = line;
        result.error = why;
        return result;
    };

    const QStringList lines = core::expert::fileLines(bytes);

    static const QStringList headers{QString::fromLatin1(kFileHeader), QStringLiteral("Drumvale Data File"),
                                     QStringLiteral("Brennick Data File")};
    if (lines.isEmpty() || !headers.contains(lines.first()))
        return fail(1, QStringLiteral("not an Expert Mode data file"));

    ExpertModeFile file;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        const int lineNo = i + 1;
        if (line.isEmpty())
            continue;
        if (line.startsWith(kSequence)) {
            // Keeps the text after the tag, cut to 255 characters; a later Sequence line replaces
            // an earlier one.
            file.sequence = line.mid(kSequence.size()).left(255);
            continue;
        }
        if (line.startsWith(QStringLiteral("//")))
            continue;
        // Checked before the line is parsed, so the error names the first message line past the
        // limit.
        if (int(file.messages.size()) == kMaxMessages)
            return fail(lineNo, QStringLiteral("more than 64 messages"));

        TGridRecord row;
        row.Comments = core::expert::takeComments(line);
        QString* fields[] = {&row.Address, &row.RW, &row.Stop, &row.DelayTime};
        // The first four fields end at a comma; everything after the fourth comma, commas
        // included, is the data text.
        for (QString* field : fields) {
            const qsizetype comma = line.indexOf(u',');
            if (comma < 0)
                return fail(lineNo, QStringLiteral("fewer than five fields"));
            *field = line.left(comma);
            line.remove(0, comma + 1);
        }
        row.DataString = line;

        if (!hexByte(row.Address))
            return fail(lineNo, QStringLiteral("address is not hexadecimal"));
        if (row.RW != u"Write" && row.RW != u"Read")
            return fail(lineNo, QStringLiteral("R/W is neither Write nor Read"));
        if (row.Stop != u"Yes" && row.Stop != u"No")
            return fail(lineNo, QStringLiteral("Stop? is neither Yes nor No"));
        if (!isDecimal(row.DelayTime) || row.DelayTime.toInt() > core::expert::kMaxDelayMs)
            return fail(lineNo, QStringLiteral("delay is not a decimal number of 0 to 60000 ms"));
        if (!parseDataText(row.DataString))
            return fail(lineNo, QStringLiteral("data is not a list of up to 129 hex bytes"));
        file.messages.push_back(row);
    }
    if (file.sequence) {
        const auto entries = parseSequenceText(*file.sequence);
        if (!entries)
            return fail(0, QStringLiteral("sequence is not a list of up to 64 message numbers"));
        file.sequenceEntries = *entries;
    }
    result.file = std::move(file);
    return result;
}

QByteArray writeExpertModeFile(const std::vector<TGridRecord>& rows, const QString& sequence)
{
    QString out = QString::fromLatin1(kFileHeader) + QStringLiteral("\r\n");
    for (const TGridRecord& row : rows) {
        // A row with every field and the comment empty joins to four commas and is not written.
        QString line = QStringList{row.Address, row.RW, row.Stop, row.DelayTime, row.DataString}.join(u',');
        if (!row.Comments.isEmpty())
            line += kComments + row.Comments;
        if (line == QStringLiteral(",,,,"))
            continue;
        out += line + QStringLiteral("\r\n");
    }
    // The Sequence line is written even when the sequence is empty.
    out += kSequence + sequence + QStringLiteral("\r\n");
    return out.toLatin1();
}

} // namespace i2c::expert
