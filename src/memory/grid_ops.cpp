/*
 * Pure functions over a byte span. The check functions sort a range into the cases the windows
 * warn about. fill and copy test the bounds again and do nothing on a bad range. The text builders
 * format addresses through core::hexText.
 */
#include "memory/grid_ops.h"

#include "core/hex_text.h"

#include <algorithm>
#include <vector>

namespace memory {

FillCheck checkFill(uint32_t size, uint32_t from, uint32_t to)
{
    // Tested first, so a To that is both past the end and below From reports ToBeyondEnd, and size
    // 0 always does. With size 4096, To 0x1000 fails.
    if (size == 0 || to > size - 1)
        return FillCheck::ToBeyondEnd;
    if (to < from)
        return FillCheck::FromAboveTo;
    return FillCheck::Ok;
}

CopyCheck checkCopy(uint32_t size, uint32_t start, uint32_t end, uint32_t target)
{
    if (end < start)
        return CopyCheck::EndBeforeStart;
    // Done in 64 bits so that target plus length cannot wrap. Size 0 would make last huge, which
    // is why size 0 is tested on its own. With size 256, copying 0x10..0x1F to 0xF0 ends at 0xFF
    // and passes; copying it to 0xF1 fails.
    const uint64_t last = uint64_t(size) - 1;
    if (size == 0 || end > last || uint64_t(target) + (end - start) > last)
        return CopyCheck::BeyondEnd;
    return CopyCheck::Ok;
}

void fill(std::span<uint8_t> image, uint32_t from, uint32_t to, uint8_t value)
{
    if (from > to || to >= image.size())
        return;
    std::fill(image.begin() + from, image.begin() + to + 1, value);
}

void copy(std::span<uint8_t> image, uint32_t start, uint32_t end, uint32_t target)
{
    if (end < start || end >= image.size() || size_t(target) + (end - start) >= image.size())
        return;
    // Copied out first, so an overlapping target cannot overwrite source bytes before they are
    // read.
    const std::vector<uint8_t> snapshot(image.begin() + start, image.begin() + end + 1);
    std::copy(snapshot.begin(), snapshot.end(), image.begin() + target);
}

void checkerboard(std::span<uint8_t> image, bool inverted)
{
    const uint8_t first = inverted ? 0xAA : 0x55;
    const uint8_t second = inverted ? 0x55 : 0xAA;
    // Bytes past the last full row are never touched. With 48 bytes, rows 0 and 1 are filled and
    // row 2 is not.
    const size_t rows = image.size() / 16;
    for (size_t pair = 0; pair + 1 < rows; pair += 2) {
        std::fill_n(image.begin() + pair * 16, 16, first);
        std::fill_n(image.begin() + (pair + 1) * 16, 16, second);
    }
}

QString hexText(uint32_t value, int digits)
{
    return QString::fromStdString(core::hexText(value, digits));
}

QString fillToBeyondEndText(const QString& sizeText, uint32_t size)
{
    // A size of 0 prints 0x000 instead of wrapping to a huge value.
    return QStringLiteral("The \"To hex address\" must be less than\n") + sizeText + QStringLiteral("  (0x") +
           hexText(size ? size - 1 : 0, 3) + u')';
}

QString fillFromAboveToText()
{
    return QStringLiteral("The \"From Address\"\nmust be less than\n\"To Address\"");
}

QString copyEndBeforeStartText()
{
    return QStringLiteral("Copy From \"Starting Address\" must be less than Copy From \"Ending Address\"");
}

QString copyBeyondEndText(uint32_t size)
{
    return QStringLiteral("Copied block extends beyond the maximum EEPROM address.\n"
                          "Ending address must be less than 0x") +
           hexText(size ? size - 1 : 0, 3);
}

QString verifyFailureText(uint32_t address, uint8_t read, uint8_t expected, const QString& expectedLabel)
{
    return QStringLiteral("Device failed Verify at Address 0x") + hexText(address, 2) +
           QStringLiteral("\nRead value=0x") + hexText(read, 2) + u'\n' + expectedLabel + hexText(expected, 2);
}

} // namespace memory
