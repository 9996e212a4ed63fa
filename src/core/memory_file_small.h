#pragma once
// The .mem record of the small memory windows (16 to 2048 bytes, one-byte
// word address) as pure functions over bytes, beside the other formats of
// memory_files.h: a 24-byte header (an 18-character signature that names
// the size, then device address, page size, write-cycle time and size,
// 16-bit fields little-endian) followed by the image.
//
// The reader ignores the signature (files of any signature with sound
// fields load) and takes a record of another size all the same, but it
// never reads past the file: a file shorter than its header or than its
// size field says, or one whose size field is none of the six sizes (a
// record of some other kind, such as the large windows' .mem), is refused
// and the caller keeps its image.

#include "core/memory_files.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

namespace memfile_text {
// A .mem file whose size field is not one of the small sizes.
inline constexpr char InvalidMemFile[] = "Invalid Mem File";
} // namespace memfile_text

namespace MemFileSmall {
inline constexpr std::size_t HeaderSize = 24;
inline constexpr std::size_t SignatureSize = 18;

// 16, 128, 256, 512, 1024 or 2048.
bool isSmallSize(std::size_t size);
// "DrumvaleSmallEE016" ... "DrumvaleSmallEE2KB"; empty for other sizes.
QByteArray signature(std::size_t size);

struct Settings {
    uint8_t deviceAddress = 0xA0; // as the address box holds it
    uint8_t pageSize = 0;         // the RAM window writes 0
    uint16_t writeCycle = 0;      // ms; the RAM window writes 0
};

// Header + image, 24 + image.size() bytes; empty when the image is not one
// of the small sizes.
QByteArray write(std::span<const uint8_t> image, const Settings& settings);

struct ReadResult : ImageReadResult {
    Settings settings;       // as stored
    uint16_t storedSize = 0; // the size field
};

// The image of deviceSize bytes: the first min(stored size, deviceSize)
// bytes from the file, the rest from `current` (0xFF where it is short).
// Refused, nothing loaded:
//  - shorter than the header, or than header + size field -> ReadBeyondEnd,
//    "Read beyond end of file";
//  - a size field that is not one of the small sizes -> InvalidFile,
//    "Invalid Mem File".
ReadResult read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current);
} // namespace MemFileSmall

} // namespace core
