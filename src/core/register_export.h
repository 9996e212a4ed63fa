#pragma once
// The LED driver windows' register export: a header line, then one line
// per register, "Register[0x0A] = 0xFF", every line ending in CR LF, ASCII.

#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// (register number, value) in file order.
QByteArray registerExportText(std::string_view header, const std::vector<std::pair<uint8_t, uint8_t>>& registers);

} // namespace core
