#pragma once
// The texts both Expert Modes keep their messages in: data bytes as
// "06,02,1F" and the send sequence as "01,03,02". A sequence entry is the
// two characters at 3i (from 0), so the number of entries is
// (length + 1) div 3; the grid's delay cell is a decimal number of
// milliseconds.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace core::expert {

// A list holds up to 64 messages of up to 129 data bytes each.
constexpr int kMaxMessages = 64;
constexpr int kMaxDataBytes = 129;

// Two upper-case hex digits per byte, joined by ",".
QString dataText(const uint8_t* bytes, int count);
inline QString dataText(const std::vector<uint8_t>& bytes) { return dataText(bytes.data(), int(bytes.size())); }

// Bytes a data text stands for by the length rule: (length + 1) div 3.
int dataTextCount(const QString& text);

// Strict: two hex digits per byte, joined by ",", at most maxBytes bytes.
// Anything else is refused; an empty text is no bytes.
std::optional<std::vector<uint8_t>> parseDataText(const QString& text, int maxBytes);

// Number of entries of a sequence text: (length + 1) div 3.
int sequenceCount(const QString& text);
// The two characters of entry i (from 0).
QString sequenceGroup(const QString& text, int i);
// Entry i as a number; none when its two characters are no decimal number.
std::optional<int> sequenceEntry(const QString& text, int i);
// Entries as two decimal digits each, joined by ",".
QString sequenceText(const std::vector<int>& entries);

// A cell of the sequence editors, as both programs read it, whole however
// long: trimmed, a decimal number (digits 0 to 9) with an optional sign.
// Blanks only, and zero however it is written ("0", "00", " 0", "+0", "-0"),
// name no message and are passed over; text with any other character (a NUL
// among them), or a number beyond an int, is no number.
struct SequenceCell {
    enum class Kind { Skip, Number, NotNumber };
    Kind kind = Kind::Skip;
    int value = 0;  // the number, for Kind::Number (never 0)
};
SequenceCell readSequenceCell(const QString& cell);

// A delay cell in milliseconds: decimal digits, as many as there are (a
// number beyond an int counts as INT_MAX); a text that is no decimal number
// counts as 0.
int delayMs(const QString& cell);

// The longest delay after a message, as the editors' delay box allows; a
// file asking for more is refused, so that it cannot hold the program for
// days.
constexpr int kMaxDelayMs = 60000;

// 1 to maxDigits decimal digits, nothing else.
bool isDecimalText(const QString& text, int maxDigits);

// The notes of a file line: the text after its first ",Comments: " (at
// most 255 characters), which is cut off the line; empty when there is none.
QString takeComments(QString& line);

// The lines of an Expert Mode file: Latin-1, or UTF-8 after a BOM; CRLF or
// LF. The line end after the last line opens no further line.
QStringList fileLines(const QByteArray& bytes);

} // namespace core::expert
