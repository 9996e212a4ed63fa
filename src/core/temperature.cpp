/*
 * Decodes the sensor chips' register words into signed counts, encodes counts back into register
 * bits, and formats the results as locale texts. Most decoders are signedField applied to a
 * different bit range. The encoders mask a count into the register's layout, and the text helpers
 * end in the shared number formatter or in QLocale.
 */
#include "core/temperature.h"

#include "core/hex_text.h"
#include "core/number_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace core::temp {

namespace {
// The sensor texts are bounded by their decimals, not by a digit count.
constexpr int kSignificantDigits = 15;
} // namespace

int signedField(uint32_t word, int hiBit, int loBit)
{
    const int width = hiBit - loBit + 1;
    // Example for 0x1920, bits 15-5: shifting right by 5 gives 201, and the 11-bit mask 0x7FF
    // keeps 201.
    const uint32_t field = (word >> loBit) & ((1u << width) - 1u);
    const uint32_t sign = 1u << (width - 1);
    // A set sign bit subtracts 2^width: the 9-bit field 0x1FF has bit 0x100 set, so it becomes 511
    // - 512 = -1.
    return (field & sign) ? int(field) - int(1u << width) : int(field);
}

int signedByte(uint8_t value)
{
    return signedField(value, 7, 0);
}

int lm75TempCount(uint16_t word)
{
    return signedField(word, 15, 5);
}

int halfDegreeCount(uint16_t word)
{
    return signedField(word, 15, 7);
}

uint16_t halfDegreeWord(int count)
{
    // Multiplying by 128 puts the count at bit 7, and the 16-bit mask keeps a negative count's
    // two's complement: -2 gives 0xFF00.
    return uint16_t(uint32_t(count * 128) & 0xFFFFu);
}

int typedHalfDegreeCount(double celsius)
{
    // Clamping lets NaN through, and NaN has no int.
    if (std::isnan(celsius))
        return 0;
    const double d = std::clamp(celsius * 2.0, double(kHalfDegreeMin), double(kHalfDegreeMax));
    // Truncation comes after clamping: -128.9 doubles to -257.8, clamps to -256 and stays -256.
    return int(std::trunc(d));
}

int pct2202TempCount(uint16_t word, bool extendedMode)
{
    return extendedMode ? signedField(word, 15, 3) : signedField(word, 15, 4);
}

uint8_t idleTimeCode(int ms)
{
    if (ms > 3100)
        return 31;
    if (ms < 0)
        return 0;
    return uint8_t(ms / 100);
}

int elevenBitCount(uint8_t highByte, uint8_t lowByte)
{
    // Bits 4-0 of the low byte are cleared first, so the word decodes like an LM75 temperature
    // word.
    return signedField(uint32_t(highByte) << 8 | (lowByte & 0xE0u), 15, 5);
}

SignedMagnitude jc42Temperature(uint16_t word)
{
    int m = (word & 0x0FFF) >> 1;
    const bool negative = word & 0x1000;
    // A set sign bit with all-zero magnitude bits gives negative with magnitude 0, which
    // signedText prints with a minus sign.
    if (negative)
        m = (0 - m) & 0x07FF;
    return {negative, m};
}

uint16_t jc42LimitField(uint16_t word)
{
    return uint16_t(word & 0x1FFC);
}

SignedMagnitude jc42LimitRegister(uint16_t word)
{
    // Bits 12-2 are one two's complement number: 0x1000 is -256.00 °C,
    // not a "-0" from a separate sign and magnitude.
    const int count = signedField(jc42LimitField(word), 12, 2);
    return {count < 0, std::abs(count)};
}

SignedMagnitude jc42LimitShadow(int sixteenths)
{
    // The right shift truncates toward zero in 0.25 °C steps: -5 sixteenths gives negative with
    // magnitude 1.
    return {sixteenths < 0, std::abs(sixteenths) >> 2};
}

uint16_t jc42LimitWord(int sixteenths)
{
    // The cast keeps a negative shadow's two's complement bits: -4 becomes 0xFFFFFFFC and masks to
    // 0x1FFC.
    return uint16_t(uint32_t(sixteenths) & 0x1FFCu);
}

QString fixedText(double value, int decimals)
{
    return core::numberText(value, kSignificantDigits, decimals);
}

QString shortestText(double value)
{
    // Negative zero compares equal to 0.0, so assigning the literal replaces it with positive
    // zero.
    if (value == 0.0)
        value = 0.0; // no "-0"
    return QLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString signedText(const SignedMagnitude& value, double unit, int decimals)
{
    return (value.negative ? QStringLiteral("-") : QStringLiteral("+")) + fixedText(value.magnitude * unit, decimals);
}

QString hexText(uint32_t value, int digits)
{
    return QStringLiteral("0x") + QString::fromStdString(core::hexText(value, digits));
}

} // namespace core::temp
