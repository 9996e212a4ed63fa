/*
 * Writes and reads the small windows' .mem record. Each of the six allowed sizes has a
 * three-character tag that completes the 18-byte signature, and write refuses any other image size
 * through that lookup. read relies on the size field alone: it checks that field and the file
 * length before it takes any settings or image bytes.
 */
#include "core/memory_file_small.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace core {

namespace {

struct SizeTag {
    std::size_t size;
    const char* tag;
};

constexpr std::array<SizeTag, 6> kSizes{{
    {16, "016"},
    {128, "128"},
    {256, "256"},
    {512, "512"},
    {1024, "1KB"},
    {2048, "2KB"},
}};

uint16_t le16(QByteArrayView file, std::size_t offset)
{
    return uint16_t(uint8_t(file[qsizetype(offset)]) | (uint8_t(file[qsizetype(offset + 1)]) << 8));
}

} // namespace

bool MemFileSmall::isSmallSize(std::size_t size)
{
    return std::any_of(kSizes.begin(), kSizes.end(), [size](const SizeTag& s) { return s.size == size; });
}

QByteArray MemFileSmall::signature(std::size_t size)
{
    for (const SizeTag& s : kSizes)
        if (s.size == size)
            return QByteArray("DrumvaleSmallEE") + s.tag;
    return {};
}

QByteArray MemFileSmall::write(std::span<const uint8_t> image, const Settings& settings)
{
    const QByteArray sig = signature(image.size());
    // Only the six sizes give a signature of 18 bytes; any other size yields an empty signature
    // and so an empty result.
    if (sig.size() != qsizetype(SignatureSize))
        return {};
    // One block, written whole.
    QByteArray out(qsizetype(HeaderSize + image.size()), '\0');
    char* p = out.data();
    std::memcpy(p, sig.constData(), SignatureSize);
    p[18] = char(settings.deviceAddress);
    p[19] = char(settings.pageSize);
    p[20] = char(settings.writeCycle & 0xFF);
    p[21] = char(settings.writeCycle >> 8);
    // The size goes out as two bytes, low byte first: 2048 is written as 0x00, 0x08.
    p[22] = char(image.size() & 0xFF);
    p[23] = char((image.size() >> 8) & 0xFF);
    std::memcpy(p + HeaderSize, image.data(), image.size());
    return out;
}

MemFileSmall::ReadResult MemFileSmall::read(QByteArrayView file, std::size_t deviceSize,
                                            std::span<const uint8_t> current)
{
    ReadResult r;
    const auto fileSize = std::size_t(file.size());
    if (fileSize < HeaderSize) {
        r.error = MemFileError{MemFileError::Kind::ReadBeyondEnd, QString::fromLatin1(memfile_text::ReadBeyondEnd)};
        return r;
    }
    r.storedSize = le16(file, 22);
    if (!isSmallSize(r.storedSize)) {
        r.error = MemFileError{MemFileError::Kind::InvalidFile, QString::fromLatin1(memfile_text::InvalidMemFile)};
        return r;
    }
    // A 512-byte record needs 536 bytes of file; anything shorter is refused before any setting is
    // read.
    if (fileSize < HeaderSize + r.storedSize) {
        r.error = MemFileError{MemFileError::Kind::ReadBeyondEnd, QString::fromLatin1(memfile_text::ReadBeyondEnd)};
        return r;
    }
    r.settings.deviceAddress = uint8_t(file[18]);
    r.settings.pageSize = uint8_t(file[19]);
    r.settings.writeCycle = le16(file, 20);

    // The image is built in three layers: 0xFF, then current, then the file. With deviceSize 256,
    // a stored size of 128 and a 200-byte current, bytes 0 to 127 come from the file, 128 to 199
    // from current, and 200 to 255 stay 0xFF.
    r.image.assign(deviceSize, 0xFF);
    std::copy_n(current.begin(), std::min(deviceSize, current.size()), r.image.begin());
    const auto* data = reinterpret_cast<const uint8_t*>(file.data()) + HeaderSize;
    std::copy_n(data, std::min<std::size_t>(r.storedSize, deviceSize), r.image.begin());
    return r;
}

} // namespace core
