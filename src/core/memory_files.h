#pragma once
// The memory-image files of both programs as pure functions over bytes:
// raw image (BinFile), Intel HEX (HexFile), grid CSV (CsvFile) and the
// two-byte-address window's .mem record (MemFileLarge).
//
// Writers take the image and return the file's bytes; the window writes
// them (through core::saveFile). Readers take the file's bytes, the device size
// and the window's current image and return a new image of exactly the
// device size, or an error with the text the window shows. A reader never
// throws and never changes anything on failure: the caller keeps its image.
//
// Text files are written with CRLF line ends in plain ASCII (a subset of
// Latin-1); readers accept CRLF or LF and a UTF-8 byte-order mark (CSV
// also UTF-16 with a mark, as grids saved as Unicode text carry one).

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace core {

// Plain texts of the reader errors. Windows that show them in the status
// panel wrap them in their own HTML (with or without a leading blank, red
// font or red background, as each window does).
namespace memfile_text {
inline constexpr char InvalidHexFile[] = "Invalid Hex File";
inline constexpr char InvalidHexFileAddress[] = "Invalid Hex File Address";
inline constexpr char InvalidCsvFile[] = "Invalid CSV File";
inline constexpr char InvalidCsvFileAddress[] = "Invalid CSV File Address";
// A .mem file shorter than its header (or, in the SPI program, than the
// header plus the device size).
inline constexpr char ReadBeyondEnd[] = "Read beyond end of file";
// Shown (message box) when a .mem file's size field exceeds the device;
// the first device-size bytes are loaded all the same.
inline constexpr char DataFileBiggerI2c[] = "Data file bigger than device.";
inline constexpr char DataFileTooLargeSpi[] = "Data file too large";
} // namespace memfile_text

struct MemFileError {
    enum class Kind {
        InvalidFile,    // malformed line, bad digit, truncated record, ragged CSV row
        InvalidAddress, // a record or row that lies (partly) past the last byte
        ReadBeyondEnd,  // .mem file shorter than it must be
    };
    Kind kind;
    QString text; // one of memfile_text
    // A HEX record refused for its checksum: its line (the first is 1), so
    // that a hand-edited file can be put right; 0 for every other refusal.
    std::size_t line = 0;
};

// The result of every reader. On success `image` holds exactly the device
// size; on failure it is empty and `error` says why.
struct ImageReadResult {
    std::vector<uint8_t> image;
    std::optional<MemFileError> error;
    bool ok() const { return !error.has_value(); }
};

// Raw image: the bytes from address 0, nothing else.
namespace BinFile {
QByteArray write(std::span<const uint8_t> image);
// Bytes up to the device size; a shorter file leaves the rest of the
// current image as it is, bytes past the device size are not read. Never
// fails.
ImageReadResult read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current);
} // namespace BinFile

// Intel HEX: one 16-byte data record per 16-byte row that is not all 0xFF,
// then ":00000001FF"; CRLF. An image larger than 64 KB gets an extended
// linear address record (type 04) before the first record of each further
// 64 KB segment; images of 64 KB and less never carry one.
namespace HexFile {
QByteArray write(std::span<const uint8_t> image);
// The same bytes written to a file (a core::SafeSave) in blocks of rowsPerBlock
// rows, so that a 16 MB image needs no 47 MB text in memory. False when the
// device refuses a write (its errorString says why).
inline constexpr std::size_t RowsPerBlock = 4096;
bool write(QIODevice& out, std::span<const uint8_t> image, std::size_t rowsPerBlock = RowsPerBlock);

// Starts from an image of all 0xFF (the current image is not used: the
// file defines every byte). Data records (00) are stored; the end record
// (01) adds nothing; extended segment (02) and linear (04) address records
// move the following data records (after a 02 record a data record's
// offset wraps within its 64 KB segment; after a 04 record it runs on);
// start address records (03, 05) and unknown types are skipped; an empty
// data record places nothing, wherever it points. Refused, image unchanged:
//  - a line not starting with ':' (a blank line too), a record that is
//    truncated, too long or has a non-hex digit -> InvalidFile, "Invalid Hex File";
//  - a record whose checksum is wrong -> InvalidFile, "Invalid Hex File",
//    with the line named in MemFileError::line;
//  - a file without a single record (an empty file) -> InvalidFile,
//    "Invalid Hex File"; an end record alone is an erased image;
//  - a data record whose bytes do not all lie below deviceSize
//    -> InvalidAddress, "Invalid Hex File Address".
ImageReadResult read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current = {});
// The same, read from an open device in blocks of blockBytes: memory for
// the image and one block, whatever the file's size. A device that fails
// to read is refused (InvalidFile, "Cannot read the file. " + its error).
inline constexpr std::size_t ReadBlockBytes = 256 * 1024;
ImageReadResult read(QIODevice& in, std::size_t deviceSize, std::size_t blockBytes = ReadBlockBytes);
} // namespace HexFile

// Grid CSV: one line per 16-byte row, 16 comma-separated fields of two
// upper-case hex digits; CRLF.
namespace CsvFile {
QByteArray write(std::span<const uint8_t> image);
enum class CellPolicy {
    Strict,   // a field is 1 or 2 hex digits (blanks and quotes around it allowed)
    HexToInt, // any text: upper-cased, a character that is not a hex digit counts
              // as 0, digits weighted by powers of 16, low 8 bits kept ("G1" -> 0x01)
};
// Each line must hold exactly 16 fields (else InvalidFile); rows load from
// address 0, rows the file does not have keep the current image; more
// rows than the device has -> InvalidAddress. Empty lines at the end of
// the file are ignored, an empty line before the last row is InvalidFile.
ImageReadResult read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current,
                     CellPolicy policy = CellPolicy::Strict);
} // namespace CsvFile

// The .mem record of the windows with a two-byte word address: a 26-byte
// header (18 bytes no reader reads, then little-endian 16-bit fields
// device address, write-cycle time, size, page size) followed by the image.
namespace MemFileLarge {
inline constexpr std::size_t HeaderSize = 26;

// The two programs write and read the record a little differently.
enum class Flavour {
    I2c, // 64 KB stored as 0xFFFF; reader loads the complete rows present
    Spi, // 64 KB stored as 0; reader refuses a file shorter than header + device size
};

struct Settings {
    uint8_t deviceAddress = 0; // 8-bit write address; the writer clears bit 0
    uint16_t writeCycle = 0;   // ms
    uint16_t pageSize = 0;     // bytes
};

// Header + image; the size field is image.size() (65536 coded per flavour).
// The signature area is written as 18 zero bytes.
QByteArray write(std::span<const uint8_t> image, const Settings& settings, Flavour flavour);

struct ReadResult : ImageReadResult {
    Settings settings;          // as stored (byte 18, offsets 20 and 24)
    uint32_t storedSize = 0;    // size field decoded: 0 and 0xFFFF are 65536
    bool biggerThanDevice = false; // show DataFileBiggerI2c / DataFileTooLargeSpi, then load
};

// I2c: a file shorter than the header -> ReadBeyondEnd; otherwise rows of 16
//      from offset 26 are loaded while 16 x row <= stored size, the row lies
//      in the device and the file holds the whole row; other rows keep the
//      current image. biggerThanDevice when the stored size > deviceSize.
// Spi: a file shorter than 26 + deviceSize -> ReadBeyondEnd, nothing loaded;
//      otherwise the whole device is loaded. biggerThanDevice when the raw
//      16-bit field > deviceSize (a stored 0 never is).
ReadResult read(QByteArrayView file, std::size_t deviceSize, std::span<const uint8_t> current, Flavour flavour);
} // namespace MemFileLarge

} // namespace core
