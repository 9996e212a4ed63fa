/*
 * Parses and formats the hex and decimal texts of the program's fields and messages. parseHex is
 * the core reader; parseHexByte, parseIntegerText and parseAddressText narrow it by length or by
 * value. The formatters share one table of upper-case digits.
 */
#include "core/hex_text.h"

#include <algorithm>

namespace core {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr char kDigits[] = "0123456789ABCDEF";

} // namespace

std::optional<uint32_t> parseHex(std::string_view text, int maxDigits)
{
    // Capping at 8 digits keeps the shifted value within 32 bits.
    maxDigits = std::clamp(maxDigits, 1, 8);
    // No prefix and no spaces are taken here, and "1G" is refused.
    if (text.empty() || text.size() > size_t(maxDigits))
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | uint32_t(d);
    }
    return value;
}

std::optional<uint8_t> parseHexByte(std::string_view text)
{
    const auto v = parseHex(text, 2);
    if (!v)
        return std::nullopt;
    return uint8_t(*v);
}

std::optional<uint32_t> parseIntegerText(std::string_view text)
{
    // "0x0000000FF" -> "FF" -> 255; without stripping, its nine digits would be refused. A lone
    // "0x" falls through to the decimal loop and fails on 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Leading zeros after the prefix are allowed; the value must still fit.
        std::string_view digits = text.substr(2);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return parseHex(digits, 8);
    }
    // A lone "$" also falls through and fails as decimal.
    if (text.size() > 1 && text[0] == '$') {
        std::string_view digits = text.substr(1);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return parseHex(digits, 8);
    }
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
        // Checked after each digit, so "4294967296" is refused before the value can wrap.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return uint32_t(value);
}

std::optional<uint8_t> parseAddressText(std::string_view text)
{
    const auto v = parseIntegerText(text);
    // "0x100" -> 256 is refused.
    if (!v || *v > 0xFF)
        return std::nullopt;
    return uint8_t(*v);
}

std::string hexByte(uint8_t value)
{
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string hexText(uint32_t value, int minDigits)
{
    std::string out;
    // The do-while gives "0" for a value of 0.
    do {
        out.insert(out.begin(), kDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    // This only pads and never cuts: hexText(0x1234, 2) -> "1234".
    if (int(out.size()) < minDigits)
        out.insert(0, size_t(minDigits) - out.size(), '0');
    return out;
}

std::string addressText(uint8_t value)
{
    return "0x" + hexByte(value);
}

std::string padHexText(std::string_view text, int digits, std::string_view emptyText)
{
    // An empty text gives emptyText as it stands, with no padding.
    if (text.empty())
        return std::string(emptyText);
    std::string out(text);
    // A text longer than digits is kept whole.
    if (int(out.size()) < digits)
        out.insert(0, size_t(digits) - out.size(), '0');
    return out;
}

std::string hexErrorText(std::string_view text)
{
    if (text.empty())
        return "An empty field is not a valid hexadecimal value.";
    std::string out;
    out.reserve(text.size() + 40);
    out += '\'';
    out += text;
    out += "' is not a valid hexadecimal value.";
    return out;
}

} // namespace core
