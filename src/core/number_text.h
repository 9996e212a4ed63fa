#pragma once
#include <QLocale>
#include <QString>

#include <optional>

namespace core {

// A value in engineering units as the chip windows show it: fixed-point with
// `decimals` places after rounding to at most `significantDigits` significant
// digits. Places beyond the last significant digit show as 0. The value is
// rounded once, at the coarser of the two positions, and a half of the last
// shown digit rounds away from zero on the decimal value (so 0.3125 with three
// decimals is "0.313", never the binary printf's "0.312"). The decimal
// separator is the locale's; no group separators. A value that rounds to
// zero carries no minus sign.
QString numberText(double value, int significantDigits, int decimals, const QLocale& locale);
// Same with the user's locale.
QString numberText(double value, int significantDigits, int decimals);

// A decimal number typed by the user, in the locale's notation. Text that
// is no finite number is refused (std::nullopt), also the "nan" and "inf"
// the locale's parser would take, so a limit can never be clamped from it.
std::optional<double> typedDecimal(const QString& text, const QLocale& locale);
// Same with the user's locale.
std::optional<double> typedDecimal(const QString& text);

} // namespace core
