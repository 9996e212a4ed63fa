/*
 * Converts the SAA1064 record to and from its 21-byte file form. toBytes lays out the signature,
 * address, control byte and digits in turn. fromBytes checks length and signature before taking
 * any field, and keeps a record whose address is unknown while reporting it.
 */
#include "core/saa1064_file.h"

#include <algorithm>

namespace core::saa1064 {

bool validAddress(uint8_t address)
{
    return address == 0x70 || address == 0x72 || address == 0x74 || address == 0x76;
}

std::vector<uint8_t> toBytes(const Record& record)
{
    std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
    out.push_back(record.address);
    out.push_back(record.control);
    out.insert(out.end(), record.digits.begin(), record.digits.end());
    return out;
}

ReadResult fromBytes(const std::vector<uint8_t>& bytes)
{
    ReadResult result;
    // As the file is read: the signature on the first 18 bytes, then the
    // whole record, all before anything is taken.
    if (bytes.size() < kSignatureCheckSize) {
        result.outcome = ReadOutcome::TooShort;
        return result;
    }
    // This compares only the 15 signature bytes; the 18-byte minimum above keeps the read in
    // range.
    if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        result.outcome = ReadOutcome::BadSignature;
        return result;
    }
    if (bytes.size() < kRecordSize) {
        result.outcome = ReadOutcome::TooShort;
        return result;
    }
    // The address is at 15, the control byte at 16 and the digits at 17 to 20; a 30-byte input
    // gives the same fields.
    const size_t at = kSignature.size();
    result.record.address = bytes[at];
    result.record.control = bytes[at + 1];
    std::copy_n(bytes.begin() + std::ptrdiff_t(at + 2), 4, result.record.digits.begin());
    result.outcome = validAddress(result.record.address) ? ReadOutcome::Ok : ReadOutcome::BadAddress;
    return result;
}

} // namespace core::saa1064
