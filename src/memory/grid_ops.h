#pragma once
// What the memory windows of both programs do to a byte image without the
// bus: range checks of fill and copy, the copy itself, the checkerboard
// patterns and the texts their warnings and the verify failure show.
// The image is a plain byte vector; the windows keep it in their grid model.

#include <QString>

#include <cstdint>
#include <span>

namespace memory {

enum class FillCheck {
    Ok,
    ToBeyondEnd,   // "To" past the last address: the window corrects the edit
    FromAboveTo,
};

enum class CopyCheck {
    Ok,
    EndBeforeStart,
    BeyondEnd,     // the source or the target reaches past the last address
};

FillCheck checkFill(uint32_t size, uint32_t from, uint32_t to);
// The source end is checked as well as the target, so a copy never reads
// past the image.
CopyCheck checkCopy(uint32_t size, uint32_t start, uint32_t end, uint32_t target);

// Both assume a range that passed its check.
void fill(std::span<uint8_t> image, uint32_t from, uint32_t to, uint8_t value);
// Overlapping ranges copy as if from a snapshot of the source.
void copy(std::span<uint8_t> image, uint32_t start, uint32_t end, uint32_t target);

// Rows of 16 bytes taken in pairs: the first row of each pair 0x55, the
// second 0xAA (inverted: swapped). A last row without a partner is left
// as it is.
void checkerboard(std::span<uint8_t> image, bool inverted);

// Upper-case hex with at least `digits` digits.
QString hexText(uint32_t value, int digits);

// The warning texts of fill and copy; sizeText is the size label as shown.
QString fillToBeyondEndText(const QString& sizeText, uint32_t size);
QString fillFromAboveToText();
QString copyEndBeforeStartText();
QString copyBeyondEndText(uint32_t size);

// The three lines of a verify failure. The third line's label differs by
// program: "Correct value=0x" or "Expected value=0x".
QString verifyFailureText(uint32_t address, uint8_t read, uint8_t expected,
                          const QString& expectedLabel = QStringLiteral("Correct value=0x"));

} // namespace memory
