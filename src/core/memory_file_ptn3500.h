#pragma once
// The PCA9500/PCA9501 window's data file: one record of 284 bytes, 16-bit
// numbers least significant byte first.
//
//   0  18  signature: 0xB0 "PTN3500" 0xB1 "datafile3" (one byte a character)
//  18   2  EEPROM address
//  20   2  write time, ms
//  22   2  size, always 256
//  24 256  EEPROM contents from word address 0
// 280   2  port address
// 282   2  port value
//
// The first 24 bytes are the header, tested before the record is taken.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace core::MemFilePTN3500 {

inline constexpr std::size_t RecordSize = 284;
inline constexpr std::size_t HeaderSize = 24;
inline constexpr std::size_t DataSize = 256;

// The 18 signature bytes.
QByteArray signature();

struct Record {
    uint16_t eepromAddress = 0xB0;
    uint16_t writeTime = 10;
    std::array<uint8_t, DataSize> data{};
    uint16_t ioAddress = 0x30;
    uint16_t ioValue = 0xFF;
};

QByteArray write(const Record& record);

enum class Refusal {
    // No header, a wrong signature or a size other than 256; or an address
    // or port word above 0xFF, which no window ever wrote and which would
    // name another bus address than the one shown.
    Invalid,
    Short,       // a sound header, but shorter than the whole record
};

struct ReadResult {
    std::optional<Record> record;
    Refusal refusal = Refusal::Invalid;
    bool ok() const { return record.has_value(); }
};

// Bytes after the record are not read.
ReadResult read(QByteArrayView file);

} // namespace core::MemFilePTN3500
