#include "core/memory_files.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <string>

namespace core {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// -1 for anything that is not a hex digit. A table keeps the 16 MB case
// free of branches per character.
struct HexTable {
    int8_t value[256];
    constexpr HexTable() : value{} {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = static_cast<int8_t>(i);
        for (int i = 0; i < 6; ++i) {
            value['A' + i] = static_cast<int8_t>(10 + i);
            value['a' + i] = static_cast<int8_t>(10 + i);
        }
    }
};
constexpr HexTable kHex;

inline int hexValue(char c) { return kHex.value[static_cast<uint8_t>(c)]; }

// Two hex digits at p, or -1.
inline int hexPair(const char* p) {
    const int hi = hexValue(p[0]);
    const int lo = hexValue(p[1]);
    return (hi < 0 || lo < 0) ? -1 : (hi << 4) | lo;
}

// The two digits of every byte value, ready to copy.
struct DigitPairs {
    char pair[256][2];
    constexpr DigitPairs() : pair{} {
        for (int v = 0; v < 256; ++v) {
            pair[v][0] = kDigits[v >> 4];
            pair[v][1] = kDigits[v & 0x0F];
        }
    }
};
constexpr DigitPairs kPairs;

inline char* putByte(char* out, uint8_t v) {
    std::memcpy(out, kPairs.pair[v], 2);
    return out + 2;
}

constexpr uint8_t kErasedRow[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// memcpy that accepts the null pointers of empty views and spans.
inline void copyBytes(void* dst, const void* src, std::size_t n) {
    if (n > 0)
        std::memcpy(dst, src, n);
}

MemFileError makeError(MemFileError::Kind kind, const char* text) {
    return MemFileError{kind, QString::fromLatin1(text)};
}

// The device-size starting image: the current bytes, 0xFF where the
// caller's image is shorter than the device.
std::vector<uint8_t> startImage(std::size_t deviceSize, std::span<const uint8_t> current) {
    std::vector<uint8_t> image(deviceSize, 0xFF);
    copyBytes(image.data(), current.data(), std::min(deviceSize, current.size()));
    return image;
}

QByteArrayView withoutUtf8Bom(QByteArrayView file) {
    if (file.size() >= 3 && static_cast<uint8_t>(file[0]) == 0xEF && static_cast<uint8_t>(file[1]) == 0xBB &&
        static_cast<uint8_t>(file[2]) == 0xBF)
        return file.sliced(3);
    return file;
}

// Calls f(begin, length) for every line; the line end (LF, CR LF) is not
// part of the line and a final line end does not start another line.
// Stops when f returns false.
template <class F> bool forEachLine(QByteArrayView text, F&& f) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = nl ? nl : end;
        const char* stop = lineEnd;
        if (stop > p && stop[-1] == '\r')
            --stop;
        if (!f(p, static_cast<std::size_t>(stop - p)))
            return false;
        p = nl ? nl + 1 : end;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- BinFile

QByteArray BinFile::write(std::span<const uint8_t> image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

ImageReadResult BinFile::read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current) {
    ImageReadResult r;
    r.image = startImage(deviceSize, current);
    copyBytes(r.image.data(), file.data(), std::min(deviceSize, static_cast<std::size_t>(file.size())));
    return r;
}

// ---------------------------------------------------------------- HexFile

namespace {

constexpr char kHexEnd[] = ":00000001FF\r\n";
// ":" + 8 + 32 + 2 + CRLF per row.
constexpr std::size_t kHexRowChars = 45;
// An extended linear address record, CRLF included.
constexpr std::size_t kHexSegmentChars = 17;

// The rows of one image, in address order, block after block: the segment
// in force carries over from one block to the next.
class HexEncoder {
public:
    explicit HexEncoder(std::span<const uint8_t> image) : m_image(image) {}

    std::size_t rows() const { return (m_image.size() + 15) / 16; }
    // Room for rows [first, first + count): each may open a segment.
    static std::size_t worstChars(std::size_t count) { return count * (kHexRowChars + kHexSegmentChars); }

    char* encode(char* p, std::size_t firstRow, std::size_t rowCount) {
        const std::size_t last = std::min(rows(), firstRow + rowCount);
        for (std::size_t row = firstRow; row < last; ++row)
            p = encodeRow(p, row);
        return p;
    }

    static char* end(char* p) {
        std::memcpy(p, kHexEnd, sizeof kHexEnd - 1);
        return p + sizeof kHexEnd - 1;
    }

private:
    char* encodeRow(char* p, std::size_t row) {
        const std::size_t address = row * 16;
        const std::size_t count = std::min<std::size_t>(16, m_image.size() - address);
        const uint8_t* data = m_image.data() + address;
        if (std::memcmp(data, kErasedRow, count) == 0)
            return p;

        const auto upper = static_cast<uint32_t>(address >> 16);
        if (upper != m_segment) {
            m_segment = upper;
            const uint8_t hi = static_cast<uint8_t>(upper >> 8), lo = static_cast<uint8_t>(upper);
            std::memcpy(p, ":02000004", 9);
            p += 9;
            p = putByte(p, hi);
            p = putByte(p, lo);
            p = putByte(p, static_cast<uint8_t>(-(0x02 + 0x04 + hi + lo)));
            *p++ = '\r';
            *p++ = '\n';
        }

        const uint8_t ahi = static_cast<uint8_t>(address >> 8), alo = static_cast<uint8_t>(address);
        unsigned sum = static_cast<unsigned>(count) + ahi + alo; // type 00 adds nothing
        *p++ = ':';
        p = putByte(p, static_cast<uint8_t>(count));
        p = putByte(p, ahi);
        p = putByte(p, alo);
        *p++ = '0';
        *p++ = '0';
        if (count == 16) { // every row but a short last one; a fixed count unrolls
            for (std::size_t i = 0; i < 16; ++i) {
                sum += data[i];
                p = putByte(p, data[i]);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                sum += data[i];
                p = putByte(p, data[i]);
            }
        }
        p = putByte(p, static_cast<uint8_t>(-sum));
        *p++ = '\r';
        *p++ = '\n';
        return p;
    }

    std::span<const uint8_t> m_image;
    uint32_t m_segment = 0; // upper 16 bits in force; files start in segment 0
};

// The records of one file, line by line, into an image of all 0xFF.
class HexParser {
public:
    explicit HexParser(std::size_t deviceSize) : m_image(deviceSize, 0xFF), m_deviceSize(deviceSize) {}

    // False once the file is refused.
    bool line(const char* s, std::size_t n) {
        using Kind = MemFileError::Kind;
        ++m_line;
        // Blanks after the checksum are tolerated; anything else must be
        // exactly the record.
        while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
            --n;
        if (n == 0 || s[0] != ':' || n < 11)
            return refuse(Kind::InvalidFile, memfile_text::InvalidHexFile);
        const int count = hexPair(s + 1);
        const int addrHi = hexPair(s + 3);
        const int addrLo = hexPair(s + 5);
        const int type = hexPair(s + 7);
        const int checksum = hexPair(s + n - 2);
        if (count < 0 || addrHi < 0 || addrLo < 0 || type < 0 || checksum < 0 ||
            n != 11 + 2 * static_cast<std::size_t>(count))
            return refuse(Kind::InvalidFile, memfile_text::InvalidHexFile);
        // Every digit is checked and the record summed before it counts:
        // a corrupt record's address and data are not to be trusted.
        uint8_t data[255];
        unsigned sum = static_cast<unsigned>(count + addrHi + addrLo + type + checksum);
        for (int i = 0; i < count; ++i) {
            const int v = hexPair(s + 9 + 2 * i);
            if (v < 0)
                return refuse(Kind::InvalidFile, memfile_text::InvalidHexFile);
            data[i] = static_cast<uint8_t>(v);
            sum += static_cast<unsigned>(v);
        }
        if ((sum & 0xFF) != 0) {
            refuse(Kind::InvalidFile, memfile_text::InvalidHexFile);
            m_error->line = m_line;
            return false;
        }
        ++m_records;
        switch (type) {
        case 0x00: {
            // An empty record places nothing, wherever it points.
            const std::size_t n = static_cast<std::size_t>(count);
            if (n == 0)
                return true;
            const std::size_t offset = static_cast<std::size_t>((addrHi << 8) | addrLo);
            // In segment mode the offset wraps within the segment's 64 KB;
            // a linear address runs on.
            const std::size_t head = m_segmentMode ? std::min(n, 0x10000 - offset) : n;
            if (!inDevice(m_base + offset, head) || !inDevice(m_base, n - head))
                return refuse(Kind::InvalidAddress, memfile_text::InvalidHexFileAddress);
            copyBytes(m_image.data() + m_base + offset, data, head);
            if (head < n)
                copyBytes(m_image.data() + m_base, data + head, n - head);
            return true;
        }
        case 0x02:   // extended segment address: paragraph number
        case 0x04: { // extended linear address: upper 16 bits
            if (count != 2)
                return refuse(Kind::InvalidFile, memfile_text::InvalidHexFile);
            const std::size_t value = static_cast<std::size_t>((data[0] << 8) | data[1]);
            m_segmentMode = type == 0x02;
            m_base = m_segmentMode ? value << 4 : value << 16;
            return true;
        }
        default:
            // The end record adds nothing, and reading goes on after it as
            // it always did; start addresses and unknown types carry no data
            // for the image.
            return true;
        }
    }

    void failRead(const QString& why) {
        m_error = MemFileError{MemFileError::Kind::InvalidFile, QStringLiteral("Cannot read the file. ") + why};
    }

    ImageReadResult finish() {
        // A file without a single record is not an image; an erased one
        // still carries its end record.
        if (!m_error && m_records == 0)
            refuse(MemFileError::Kind::InvalidFile, memfile_text::InvalidHexFile);
        ImageReadResult r;
        if (m_error)
            r.error = std::move(m_error);
        else
            r.image = std::move(m_image);
        return r;
    }

private:
    // Bytes [address, address + n) all lie in the device; no bytes always do.
    bool inDevice(std::size_t address, std::size_t n) const {
        return n == 0 || (address < m_deviceSize && n <= m_deviceSize - address);
    }

    bool refuse(MemFileError::Kind kind, const char* text) {
        m_error = makeError(kind, text);
        return false;
    }

    std::vector<uint8_t> m_image;
    std::size_t m_deviceSize;
    std::size_t m_base = 0; // from the last extended address record
    bool m_segmentMode = false; // that record was of type 02
    std::size_t m_line = 0;
    std::size_t m_records = 0;
    std::optional<MemFileError> m_error;
};

// Cuts text that arrives in pieces into lines as forEachLine does (LF or
// CR LF, a final line end starts no line, a UTF-8 mark before the first
// line is dropped) and hands them to the parser. Only a line that spans
// two pieces is copied.
class LineFeeder {
public:
    explicit LineFeeder(HexParser& parser) : m_parser(parser) {}

    bool feed(const char* p, std::size_t n) {
        const char* end = p + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!nl) {
                m_pending.append(p, static_cast<std::size_t>(end - p));
                return true;
            }
            bool ok;
            if (m_pending.empty()) {
                ok = emit(p, static_cast<std::size_t>(nl - p));
            } else {
                m_pending.append(p, static_cast<std::size_t>(nl - p));
                ok = emit(m_pending.data(), m_pending.size());
                m_pending.clear();
            }
            if (!ok)
                return false;
            p = nl + 1;
        }
        return true;
    }

    void finish() {
        if (!m_pending.empty())
            emit(m_pending.data(), m_pending.size());
        m_pending.clear();
    }

private:
    bool emit(const char* s, std::size_t n) {
        if (n > 0 && s[n - 1] == '\r')
            --n;
        if (m_first) {
            m_first = false;
            const QByteArrayView text = withoutUtf8Bom(QByteArrayView(s, static_cast<qsizetype>(n)));
            s = text.data();
            n = static_cast<std::size_t>(text.size());
        }
        return m_parser.line(s, n);
    }

    HexParser& m_parser;
    std::string m_pending;
    bool m_first = true;
};

} // namespace

QByteArray HexFile::write(std::span<const uint8_t> image) {
    HexEncoder encoder(image);
    QByteArray out(static_cast<qsizetype>(HexEncoder::worstChars(encoder.rows()) + sizeof kHexEnd), Qt::Uninitialized);
    char* p = encoder.encode(out.data(), 0, encoder.rows());
    p = HexEncoder::end(p);
    out.truncate(p - out.data());
    return out;
}

bool HexFile::write(QIODevice& out, std::span<const uint8_t> image, std::size_t rowsPerBlock) {
    rowsPerBlock = std::max<std::size_t>(rowsPerBlock, 1);
    HexEncoder encoder(image);
    std::vector<char> block(HexEncoder::worstChars(rowsPerBlock) + sizeof kHexEnd);
    for (std::size_t row = 0;; row += rowsPerBlock) {
        char* p = encoder.encode(block.data(), row, rowsPerBlock);
        const bool last = row + rowsPerBlock >= encoder.rows();
        if (last)
            p = HexEncoder::end(p);
        const auto n = static_cast<qint64>(p - block.data());
        if (n > 0 && out.write(block.data(), n) != n)
            return false;
        if (last)
            return true;
    }
}

ImageReadResult HexFile::read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t>) {
    HexParser parser(deviceSize);
    LineFeeder lines(parser);
    if (lines.feed(file.data(), static_cast<std::size_t>(file.size())))
        lines.finish();
    return parser.finish();
}

ImageReadResult HexFile::read(QIODevice& in, std::size_t deviceSize, std::size_t blockBytes) {
    HexParser parser(deviceSize);
    LineFeeder lines(parser);
    std::vector<char> block(std::max<std::size_t>(blockBytes, 1));
    for (;;) {
        const qint64 n = in.read(block.data(), static_cast<qint64>(block.size()));
        if (n < 0) {
            parser.failRead(in.errorString());
            break;
        }
        if (n == 0) {
            lines.finish();
            break;
        }
        if (!lines.feed(block.data(), static_cast<std::size_t>(n)))
            break;
    }
    return parser.finish();
}

// ---------------------------------------------------------------- CsvFile

QByteArray CsvFile::write(std::span<const uint8_t> image) {
    const std::size_t rows = (image.size() + 15) / 16;
    QByteArray out(static_cast<qsizetype>(rows * 49), Qt::Uninitialized);
    char* p = out.data();
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t address = row * 16;
        const std::size_t count = std::min<std::size_t>(16, image.size() - address);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                *p++ = ',';
            p = putByte(p, image[address + i]);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    out.truncate(p - out.data());
    return out;
}

namespace {

// The CSV as text: UTF-16 with its mark as the grid's Unicode option may
// write it, UTF-8 with or without a mark, otherwise Latin-1 bytes. Only
// ASCII can be a valid field, so the text is brought down to Latin-1
// bytes; anything wider turns into '?' and is refused as a digit.
QByteArray csvText(QByteArrayView file) {
    const auto b = [&](qsizetype i) { return static_cast<uint8_t>(file[i]); };
    if (file.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        QStringDecoder dec(b(0) == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::ConvertInitialBom);
        const QString s = dec.decode(file.sliced(2));
        return s.toLatin1();
    }
    return withoutUtf8Bom(file).toByteArray();
}

std::optional<uint8_t> csvCell(const char* s, std::size_t n, CsvFile::CellPolicy policy) {
    while (n > 0 && (*s == ' ' || *s == '\t')) {
        ++s;
        --n;
    }
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    if (n >= 2 && s[0] == '"' && s[n - 1] == '"') {
        ++s;
        n -= 2;
    }
    if (policy == CsvFile::CellPolicy::HexToInt) {
        unsigned v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int d = hexValue(s[i]);
            v = v * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
        }
        return static_cast<uint8_t>(v);
    }
    if (n == 1) {
        const int d = hexValue(s[0]);
        return d < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(d));
    }
    if (n == 2) {
        const int v = hexPair(s);
        return v < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(v));
    }
    return std::nullopt;
}

} // namespace

ImageReadResult CsvFile::read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current,
                              CellPolicy policy) {
    using Kind = MemFileError::Kind;
    const QByteArray text = csvText(file);
    std::vector<uint8_t> image = startImage(deviceSize, current);
    std::optional<MemFileError> error;
    std::size_t row = 0;
    std::size_t blankLines = 0; // pending: fine at the end, refused before a row

    forEachLine(text, [&](const char* s, std::size_t n) {
        if (n == 0) {
            ++blankLines;
            return true;
        }
        if (blankLines > 0) {
            error = makeError(Kind::InvalidFile, memfile_text::InvalidCsvFile);
            return false;
        }
        if ((row + 1) * 16 > deviceSize) {
            error = makeError(Kind::InvalidAddress, memfile_text::InvalidCsvFileAddress);
            return false;
        }
        uint8_t cells[16];
        std::size_t field = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= n; ++i) {
            if (i < n && s[i] != ',')
                continue;
            std::optional<uint8_t> v;
            if (field < 16)
                v = csvCell(s + start, i - start, policy);
            if (!v) {
                error = makeError(Kind::InvalidFile, memfile_text::InvalidCsvFile);
                return false;
            }
            cells[field++] = *v;
            start = i + 1;
        }
        if (field != 16) {
            error = makeError(Kind::InvalidFile, memfile_text::InvalidCsvFile);
            return false;
        }
        std::memcpy(image.data() + row * 16, cells, 16);
        ++row;
        return true;
    });

    ImageReadResult r;
    if (error)
        r.error = std::move(error);
    else
        r.image = std::move(image);
    return r;
}

// ----------------------------------------------------------- MemFileLarge

namespace {
inline void putLe16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
inline uint16_t le16(QByteArrayView f, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | (static_cast<uint8_t>(f[at + 1]) << 8));
}
} // namespace

QByteArray MemFileLarge::write(std::span<const uint8_t> image, const Settings& settings, Flavour flavour) {
    QByteArray out(static_cast<qsizetype>(HeaderSize + image.size()), '\0');
    char* p = out.data();
    p[18] = static_cast<char>(settings.deviceAddress & 0xFE);
    putLe16(p + 20, settings.writeCycle);
    uint16_t sizeField = static_cast<uint16_t>(image.size());
    if (image.size() >= 65536)
        sizeField = flavour == Flavour::I2c ? 0xFFFF : 0x0000;
    putLe16(p + 22, sizeField);
    putLe16(p + 24, settings.pageSize);
    copyBytes(p + HeaderSize, image.data(), image.size());
    return out;
}

MemFileLarge::ReadResult MemFileLarge::read(QByteArrayView file, std::size_t deviceSize,
                                            std::span<const uint8_t> current, Flavour flavour) {
    ReadResult r;
    const auto fileSize = static_cast<std::size_t>(file.size());
    if (fileSize < HeaderSize || (flavour == Flavour::Spi && fileSize < HeaderSize + deviceSize)) {
        r.error = makeError(MemFileError::Kind::ReadBeyondEnd, memfile_text::ReadBeyondEnd);
        return r;
    }
    r.settings.deviceAddress = static_cast<uint8_t>(file[18]);
    r.settings.writeCycle = le16(file, 20);
    r.settings.pageSize = le16(file, 24);
    const uint16_t rawSize = le16(file, 22);
    // The I²C program stores 64 KB as 0xFFFF, the SPI program as 0: both
    // mean 64 KB whichever program reads the file.
    r.storedSize = (rawSize == 0 || rawSize == 0xFFFF) ? 65536u : rawSize;

    r.image = startImage(deviceSize, current);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(file.data()) + HeaderSize;
    if (flavour == Flavour::Spi) {
        r.biggerThanDevice = rawSize > deviceSize;
        copyBytes(r.image.data(), data, deviceSize);
    } else {
        r.biggerThanDevice = r.storedSize > deviceSize;
        // Whole rows only, and only those the size field, the device and
        // the file all cover.
        std::size_t bytes = std::min<std::size_t>({r.storedSize, deviceSize, fileSize - HeaderSize});
        bytes -= bytes % 16;
        copyBytes(r.image.data(), data, bytes);
    }
    return r;
}

} // namespace core
