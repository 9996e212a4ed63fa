#pragma once
// Hex texts as the windows show and take them: register values as two
// upper-case digits, addresses as "0x" plus two digits. Parsing is strict:
// text that is not a number is refused (std::nullopt), never read as 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// 1 to maxDigits hex digits, either case, nothing else (no prefix, no
// blanks, no sign). maxDigits is at most 8.
std::optional<uint32_t> parseHex(std::string_view text, int maxDigits = 8);
// 1 or 2 hex digits.
std::optional<uint8_t> parseHexByte(std::string_view text);

// An integer text as the address labels and lists hold it: "0x82" / "0X82"
// or "$82" as hex, otherwise decimal digits. Values above 0xFFFFFFFF are
// refused.
std::optional<uint32_t> parseIntegerText(std::string_view text);
// The same, limited to 0..255 ("0x82" -> 0x82).
std::optional<uint8_t> parseAddressText(std::string_view text);

// 0x0A -> "0A".
std::string hexByte(uint8_t value);
// Upper-case hex with at least minDigits digits: (7, 3) -> "007", (0x1FFF, 3) -> "1FFF".
std::string hexText(uint32_t value, int minDigits);
// 0x82 -> "0x82".
std::string addressText(uint8_t value);

// The exit rule of a hex edit: empty -> emptyText, shorter than `digits`
// -> padded with leading zeros ("7" -> "07"), otherwise unchanged.
std::string padHexText(std::string_view text, int digits, std::string_view emptyText);

// The message shown when a hex text is refused.
std::string hexErrorText(std::string_view text);

} // namespace core
