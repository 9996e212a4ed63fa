/*
 * Reads and writes the Expert Mode texts: comma-joined byte and sequence lists, grid cells and
 * file lines. parseDataText is strict and refuses any stray character. The count functions use
 * only the length rule, so a malformed text still gets a count.
 */
#include "core/expert_text.h"

#include "core/hex_text.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace core::expert {

bool isDecimalText(const QString& text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    // Only ASCII 0 to 9 count; a sign or a space makes the text non-decimal.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString takeComments(QString& line)
{
    static const QString marker = QStringLiteral(",Comments: ");
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return {};
    // Only the text after the first marker is taken, cut to 255 characters; the line keeps what
    // came before it.
    const QString notes = line.mid(at + marker.size()).left(255);
    line.truncate(at);
    return notes;
}

QStringList fileLines(const QByteArray& bytes)
{
    QString text;
    // Only a leading BOM switches to UTF-8; without one, each byte is one Latin-1 character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromLatin1(bytes);
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // "a\nb\n" -> two lines, and empty bytes give no lines, because split returns one empty
    // string, which is removed here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString dataText(const uint8_t* bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::fromStdString(hexByte(bytes[i]));
    return parts.join(u',');
}

// "06,02,1F" has length 8 -> 9 / 3 = 3.
int dataTextCount(const QString& text) { return int((text.size() + 1) / 3); }

std::optional<std::vector<uint8_t>> parseDataText(const QString& text, int maxBytes)
{
    std::vector<uint8_t> bytes;
    if (text.isEmpty())
        return bytes;
    // A length of 8 passes; 7 or 9 leaves a part group and is refused.
    if ((text.size() + 1) % 3 != 0)
        return std::nullopt;
    const int n = dataTextCount(text);
    if (n > maxBytes)
        return std::nullopt;
    for (int i = 0; i < n; ++i) {
        // Separators sit at 2, 5, 8 and so on, one before each group after the first.
        if (i > 0 && text[3 * i - 1] != u',')
            return std::nullopt;
        const QString group = text.mid(3 * i, 2);
        const auto b = parseHexByte(group.toLatin1().toStdString());
        if (group.size() != 2 || !b)
            return std::nullopt;
        bytes.push_back(*b);
    }
    return bytes;
}

int sequenceCount(const QString& text) { return int((text.size() + 1) / 3); }

QString sequenceGroup(const QString& text, int i) { return text.mid(3 * i, 2); }

// In "01,x3", entry 1 is "x3" and gives none.
std::optional<int> sequenceEntry(const QString& text, int i)
{
    const QString group = sequenceGroup(text, i);
    if (!isDecimalText(group, 2))
        return std::nullopt;
    return group.toInt();
}

QString sequenceText(const std::vector<int>& entries)
{
    QStringList parts;
    for (int n : entries)
        parts << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return parts.join(u',');
}

SequenceCell readSequenceCell(const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return {};
    // Every character counts: the text-to-number conversion alone would stop
    // at a NUL and take what came before it.
    const qsizetype digits = text.front() == u'+' || text.front() == u'-' ? 1 : 0;
    // maxDigits is the whole length, so length never refuses a cell.
    if (!isDecimalText(text.mid(digits), int(text.size())))
        return {SequenceCell::Kind::NotNumber, 0};
    bool ok = false;
    const int n = text.toInt(&ok);
    // For example, "99999999999" does not fit an int.
    if (!ok)  // beyond an int
        return {SequenceCell::Kind::NotNumber, 0};
    // "-0", "+0" and "00" all end here as Skip.
    if (n == 0)
        return {};
    return {SequenceCell::Kind::Number, n};
}

int delayMs(const QString& cell)
{
    QString text = cell.trimmed();
    // Empty text or a sign fails the check and gives 0.
    if (!isDecimalText(text, int(text.size())))
        return 0;
    // The number counts, not its length: leading zeros add nothing, and one
    // too large for an int is the largest, never a wrapped or dropped one.
    while (text.size() > 1 && text.startsWith(u'0'))
        text.remove(0, 1);
    constexpr int kMax = std::numeric_limits<int>::max();
    // With leading zeros gone, eleven or more digits exceed INT_MAX (2147483647, ten digits).
    if (text.size() > 10)
        return kMax;
    // Ten digits may or may not fit an int; a long long holds every one.
    return int(std::min(text.toLongLong(), qlonglong(kMax)));
}

} // namespace core::expert
