#pragma once
// The SPI program's Expert Mode messages as data: the three text cells of a
// grid row, the ready full-duplex transfer packet a message is sent as (a
// 134-byte record), and the "SPI Data File 2" that keeps the rows and the
// send sequence. No widgets here, so the rules can be checked as tables.

#include "core/expert_text.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace core::spiexpert {

constexpr int kMaxMessages = core::expert::kMaxMessages;
constexpr int kMaxRows = 2 * kMaxMessages;  // a MOSI and a MISO row each
constexpr int kRecordSize = 134;
constexpr int kMaxDataBytes = core::expert::kMaxDataBytes;
constexpr int kSequenceLimit = 255;
constexpr uint8_t kTransfer = 0x70;  // ORed with the slave select when sent

// Count, command, length (high, low), then the bytes to send. Byte 3 = 0:
// nothing to send.
using MessageRecord = std::array<uint8_t, kRecordSize>;

// Grid columns 2, 3 and 4 of one row; also the copy buffer.
struct TGridRecord {
    QString DataString;
    QString DelayTime;
    QString Comments;

    bool isEmpty() const { return DataString.isEmpty() && DelayTime.isEmpty() && Comments.isEmpty(); }
    bool operator==(const TGridRecord&) const = default;
};

// 64-byte USB packets a message of n bytes spans: ceil((n + 4) / 64).
uint8_t packetCount(int n);

// Writes bytes 0 to n + 3 of a record from `bytes` (at most 129); the bytes
// after them are never sent and keep what they held.
void fillRecord(MessageRecord& record, const std::vector<uint8_t>& bytes, uint8_t command);

// A record from a data text (Paste Row, the file reader); none, leaving
// nothing written, when the text is not a list of up to 129 hex bytes.
std::optional<MessageRecord> recordFromText(const QString& data, uint8_t command);

// ---- the data file -------------------------------------------------------

inline constexpr char kFileHeader[] = "SPI Data File 2";

struct SpiDataFile {
    // Grid rows in order, MOSI and MISO rows alternating; always an even
    // number, at least two.
    std::vector<TGridRecord> rows;
    // One per message: built from its MOSI row's data, all zeros when that
    // row has none.
    std::vector<MessageRecord> records;
    // The text of the last "Sequence:" line; none when there is no such line.
    std::optional<QString> sequence;
};

struct SpiFileResult {
    std::optional<SpiDataFile> file;
    int errorLine = 0;  // 1-based line of the fault
    QString error;      // what was wrong, for the log and tests
};

// Reads a file: CRLF or LF, Latin-1 or UTF-8 with a BOM. The first line must
// be the header exactly. A line that holds "//" is skipped; every other
// line but "Sequence:" lines is the next grid row, an empty one included.
// Refused as a whole: more than 128 rows, a data text of more than 129
// bytes, a MOSI row whose data is no list of hex bytes, a delay above 60000
// ms however many digits it has (a delay that is no number waits nothing). A missing last MISO
// row is added empty. Records get the command 0x70 | slaveSelect.
SpiFileResult parseSpiDataFile(const QByteArray& bytes, uint8_t slaveSelect);

// Writes the header, one line per grid row (delay, ",", data, then
// ",Comments: " and the notes when there are any) and the "Sequence:" line;
// CRLF, Latin-1.
QByteArray writeSpiDataFile(const std::vector<TGridRecord>& rows, const QString& sequence);

} // namespace core::spiexpert
