#pragma once
// The Export command of the LED driver windows: the save dialog for text
// files, then the window's register image, then the file, written whole
// through core::registerExportText. The image is asked for only after the
// dialog, and a window that cannot build it (an edit whose text does not
// parse, already reported) returns std::nullopt: nothing is written.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class Host;

namespace kit {

using RegisterLines = std::vector<std::pair<uint8_t, uint8_t>>;

// Registers 0 .. values.size() - 1 in order.
RegisterLines numberedRegisters(const std::vector<uint8_t>& values);

// True when the file was written.
bool exportRegisterData(Host& host, std::string_view header,
                        const std::function<std::optional<RegisterLines>()>& image);

} // namespace kit
