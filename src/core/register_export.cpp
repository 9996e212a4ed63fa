/*
 * Builds the export text: the header line, then one line per register pair in the given order.
 */
#include "core/register_export.h"

#include "core/hex_text.h"

namespace core {

QByteArray registerExportText(std::string_view header, const std::vector<std::pair<uint8_t, uint8_t>>& registers)
{
    // Copied by size, so the header need not be null-terminated; with no pairs the text is the
    // header line alone.
    QByteArray out(header.data(), qsizetype(header.size()));
    out += "\r\n";
    for (const auto& [reg, value] : registers) {
        out += "Register[0x";
        out += hexByte(reg).c_str();
        out += "] = 0x";
        out += hexByte(value).c_str();
        out += "\r\n";
    }
    return out;
}

} // namespace core
