#pragma once
// Expert Mode's messages as data: the six text cells of a message row, the
// ready adapter packet each row is sent as (a 134-byte record), the send
// sequence, and the "Expert Mode Data File" that keeps rows and sequence.
// No widgets here, so the rules can be checked as tables.

#include "core/expert_text.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace i2c::expert {

constexpr int kMaxMessages = core::expert::kMaxMessages;
constexpr int kRecordSize = 134;
constexpr int kMaxDataBytes = core::expert::kMaxDataBytes;
constexpr int kMaxSequence = 64;
constexpr int kNotesLimit = 255;

// A ready packet for the bulk OUT pipe: count, command, length (high, low),
// address, data. Byte 0 = 0 means the record is empty.
using MessageRecord = std::array<uint8_t, kRecordSize>;

// The six message cells of a grid row (columns 2 to 7), also the copy buffer.
struct TGridRecord {
    QString Address;
    QString RW;
    QString DataString;
    QString Stop;
    QString DelayTime;
    QString Comments;

    bool isEmpty() const
    {
        return Address.isEmpty() && RW.isEmpty() && DataString.isEmpty() && Stop.isEmpty() &&
               DelayTime.isEmpty() && Comments.isEmpty();
    }
    bool operator==(const TGridRecord&) const = default;
};

// 64-byte USB packets a message spans: 1 for a read, otherwise
// ceil((N + 5) / 64).
uint8_t messagePacketCount(bool read, int dataBytes);

// Writes bytes 0 to N + 4 of a record; the bytes after them are never sent
// and keep what they held.
void fillRecord(MessageRecord& record, uint8_t address, bool read, bool noStop,
                const std::vector<uint8_t>& data);

// Data text "00,1F,FF": two hex digits per byte, joined by ",". Strict:
// anything else (one digit, another separator, more than 129 bytes) is
// refused. An empty text is no bytes.
inline std::optional<std::vector<uint8_t>> parseDataText(const QString& text)
{
    return core::expert::parseDataText(text, kMaxDataBytes);
}
using core::expert::dataText;

// A row's record from its cells (Paste Row, the file reader): the address
// as hex, "Read" or "Write" (other text keeps the command bits the record
// had), "No" for no STOP. Returns false, leaving the record alone, when the
// address or data text does not convert.
bool buildRecord(const TGridRecord& row, MessageRecord& record);

// Sequence text "01,05,12": message numbers 1 to 64, two digits each,
// joined by ","; at most 64 entries. Strict; empty text is no entries.
std::optional<std::vector<int>> parseSequenceText(const QString& text);
using core::expert::sequenceText;

// ---- the data file -------------------------------------------------------

inline constexpr char kFileHeader[] = "Expert Mode Data File";

struct ExpertModeFile {
    std::vector<TGridRecord> messages;  // in row order, at most 64
    // The text of the last "Sequence:" line; none when the file has no such
    // line (the window then keeps its sequence).
    std::optional<QString> sequence;
    std::vector<int> sequenceEntries;
};

struct ExpertFileResult {
    std::optional<ExpertModeFile> file;
    int errorLine = 0;  // 1-based line of the fault
    QString error;      // what was wrong, for the log and tests
};

// Reads a file: CRLF or LF, Latin-1 or UTF-8 with a BOM. The first line must
// be one of the three headers exactly. A file with a line that does not
// convert (a delay above 60000 ms included), more than 64 messages, or a bad
// sequence is refused as a whole.
ExpertFileResult parseExpertModeFile(const QByteArray& bytes);

// Writes the header, one line per row that is not empty (address, R/W,
// stop, delay, data, then ",Comments: " and the notes when there are any)
// and the "Sequence:" line; CRLF, Latin-1.
QByteArray writeExpertModeFile(const std::vector<TGridRecord>& rows, const QString& sequence);

} // namespace i2c::expert
