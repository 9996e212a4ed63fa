/*
 * Converts between one data-file record and its 284 bytes. write fills a zeroed buffer field by
 * field at the layout's fixed offsets. read checks the header, then the length, then the stored
 * words, and returns either a Record or a Refusal.
 */
#include "core/memory_file_ptn3500.h"

#include <algorithm>

namespace core::MemFilePTN3500 {

namespace {

uint16_t le16(QByteArrayView file, std::size_t offset)
{
    return uint16_t(uint8_t(file[qsizetype(offset)]) | (uint8_t(file[qsizetype(offset + 1)]) << 8));
}

void putLe16(QByteArray& out, std::size_t offset, uint16_t value)
{
    out[qsizetype(offset)] = char(value & 0xFF);
    out[qsizetype(offset + 1)] = char(value >> 8);
}

} // namespace

QByteArray signature()
{
    // Written byte by byte: 0xB0 and 0xB1 are single bytes in the file,
    // never UTF-8 sequences.
    return QByteArray("\xB0" "PTN3500" "\xB1" "datafile3", 18);
}

QByteArray write(const Record& record)
{
    QByteArray out(qsizetype(RecordSize), '\0');
    const QByteArray sig = signature();
    std::copy(sig.begin(), sig.end(), out.begin());
    putLe16(out, 18, record.eepromAddress);
    putLe16(out, 20, record.writeTime);
    putLe16(out, 22, uint16_t(DataSize));
    std::copy(record.data.begin(), record.data.end(), out.begin() + qsizetype(HeaderSize));
    putLe16(out, 280, record.ioAddress);
    putLe16(out, 282, record.ioValue);
    return out;
}

ReadResult read(QByteArrayView file)
{
    ReadResult r;
    if (std::size_t(file.size()) < HeaderSize || file.first(18) != QByteArrayView(signature()) ||
        le16(file, 22) != DataSize) {
        r.refusal = Refusal::Invalid;
        return r;
    }
    // This test comes after the header test. A 100-byte file with a sound header is therefore
    // Short, while one with a wrong signature is Invalid whatever its length.
    if (std::size_t(file.size()) < RecordSize) {
        r.refusal = Refusal::Short;
        return r;
    }
    Record rec;
    rec.eepromAddress = le16(file, 18);
    rec.writeTime = le16(file, 20);
    const auto* data = reinterpret_cast<const uint8_t*>(file.data()) + HeaderSize;
    std::copy_n(data, DataSize, rec.data.begin());
    rec.ioAddress = le16(file, 280);
    rec.ioValue = le16(file, 282);
    // The write time is not range-checked; any 16-bit value is kept.
    if (rec.eepromAddress > 0xFF || rec.ioAddress > 0xFF || rec.ioValue > 0xFF) {
        r.refusal = Refusal::Invalid;
        return r;
    }
    r.record = rec;
    return r;
}

} // namespace core::MemFilePTN3500
