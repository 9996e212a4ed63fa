#pragma once
// Temperature registers of the sensor chips and the texts the sensor
// windows show for them. Pure code: counts are signed fields taken out of
// register words, texts go through the one number formatter (decimal
// separator of the user's locale, halves away from zero).

#include <QString>

#include <cstdint>

namespace core::temp {

// ---- signed fields --------------------------------------------------------

// Bits hiBit..loBit of `word` read as a two's-complement number.
int signedField(uint32_t word, int hiBit, int loBit);
// A byte read as a signed 8-bit number (0xC9 -> -55).
int signedByte(uint8_t value);

// ---- LM75 family ----------------------------------------------------------

// Temperature word: bits 15-5, a count of 0.125 °C (0x1920 -> 201).
int lm75TempCount(uint16_t word);
// Thyst / Tos word: bits 15-7, a count of 0.5 °C (0x4B00 -> 150).
int halfDegreeCount(uint16_t word);
// The word written for a half-degree count (-1 -> 0xFF80).
uint16_t halfDegreeWord(int count);
// Half-degree counts the limit registers hold.
constexpr int kHalfDegreeMin = -256;
constexpr int kHalfDegreeMax = 255;
// A typed limit in °C as a half-degree count: doubled, clamped, truncated
// toward zero (75.9 -> 151, -0.3 -> 0, 200 -> 255); NaN, no temperature,
// gives 0.
int typedHalfDegreeCount(double celsius);
// PCT2202 temperature word: bits 15-4 (12-bit) or 15-3 in extended mode,
// a count of 0.0625 °C.
int pct2202TempCount(uint16_t word, bool extendedMode);
// PCT2075 idle time typed in ms as its register value (units of 100 ms,
// 0 to 31): above 3100 ms gives 31; a negative time gives 0.
uint8_t idleTimeCode(int ms);

// ---- SA56004 ----------------------------------------------------------------

// High byte and bits 7-5 of the low byte: an 11-bit count of 0.125 °C
// (0x19, 0x20 -> 201).
int elevenBitCount(uint8_t highByte, uint8_t lowByte);

// ---- JC-42 (SE98, SE97, SE97B) ------------------------------------------------

// A sign text and a magnitude, as the DIMM sensor windows show them.
struct SignedMagnitude {
    bool negative = false;
    int magnitude = 0;
};
// Temperature register: bit 12 sign, bits 11-1 the magnitude in 0.125 °C
// (0x0190 -> +200, 0x1FF0 -> -8).
SignedMagnitude jc42Temperature(uint16_t word);
// The bits of an alarm limit register that make the limit: 12-2.
uint16_t jc42LimitField(uint16_t word);
// Alarm limit register as read: bits 12-2 of the word, a two's complement
// count of 0.25 °C (0x0550 -> +340, 0x1FF0 -> -4, 0x1000 -> -1024).
SignedMagnitude jc42LimitRegister(uint16_t word);
// A limit shadow in 1/16 °C: sign and |v| >> 2 in 0.25 °C.
SignedMagnitude jc42LimitShadow(int sixteenths);
// The register value written for a shadow: the 13-bit field, bits 1-0 clear.
uint16_t jc42LimitWord(int sixteenths);
// Shadows the alarm limit adjust buttons keep to: -256.00 .. +255.75 °C.
constexpr int kJc42LimitMin = -4096;
constexpr int kJc42LimitMax = 4092;

// ---- texts ------------------------------------------------------------------

// Fixed notation with `decimals` decimals in the user's locale.
QString fixedText(double value, int decimals);
// The shortest general notation in the user's locale (75 / 75.5 / -3.5).
QString shortestText(double value);
// "+25.00" / "-1.00": sign, then magnitude × unit with `decimals` decimals.
QString signedText(const SignedMagnitude& value, double unit, int decimals);
// "0x" and upper-case hex digits: (0x4B00, 4) -> "0x4B00".
QString hexText(uint32_t value, int digits);

} // namespace core::temp
