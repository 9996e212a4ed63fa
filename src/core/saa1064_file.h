#pragma once
// The SAA1064 window's data file: a 21-byte record of fixed layout.
//   0..14  the signature "SAA1064datafile" (15 ASCII bytes, no terminator)
//   15     device address (0x70, 0x72, 0x74 or 0x76)
//   16     control byte
//   17..20 digits 1 to 4
// A reader checks all of it before the window changes anything.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace core::saa1064 {

constexpr std::string_view kSignature = "SAA1064datafile";
constexpr size_t kRecordSize = 21;
// The part of the record the signature check reads first.
constexpr size_t kSignatureCheckSize = 18;

struct Record {
    uint8_t address = 0x70;
    uint8_t control = 0x00;
    std::array<uint8_t, 4> digits{};
    bool operator==(const Record&) const = default;
};

// The four write addresses the chip can have (ADR pin levels).
bool validAddress(uint8_t address);

std::vector<uint8_t> toBytes(const Record& record);

enum class ReadOutcome {
    Ok,
    BadAddress,     // record taken except the address, which is not one of the four
    BadSignature,   // nothing taken
    TooShort,       // fewer bytes than the record; nothing taken
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::TooShort;
    Record record;
};

// Bytes after the record are ignored.
ReadResult fromBytes(const std::vector<uint8_t>& bytes);

} // namespace core::saa1064
