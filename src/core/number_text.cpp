/*
 * Formats a double as fixed-point text and reads typed decimals through a QLocale. Formatting
 * prints the magnitude with 15 significant digits in scientific notation, rounds that decimal
 * digit string once by hand, then lays the digits out around the point with the locale's
 * separator.
 */
#include "core/number_text.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>

namespace core {

namespace {
// Decimal digits the double is read with before rounding: enough to hold
// every value the windows compute exactly, few enough that the last bits of
// a computed quotient (1.0049999999999999 for 1.005) do not decide a tie.
constexpr int kReadDigits = 15;
} // namespace

QString numberText(double value, int significantDigits, int decimals, const QLocale& locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    significantDigits = std::max(significantDigits, 1);
    decimals = std::max(decimals, 0);

    // digits d0 d1 d2 ... with value = 0.d0d1d2... * 10^point
    std::string digits;
    int point = 1;
    const double magnitude = std::fabs(value);
    if (magnitude != 0.0) {
        char buf[64];
        // The magnitude 1.005 prints as "1.00500000000000e+00": digits become "100500000000000"
        // and point becomes 1.
        std::snprintf(buf, sizeof buf, "%.*e", kReadDigits - 1, magnitude);
        const std::string text(buf);
        const auto e = text.find('e');
        digits = text.substr(0, 1) + text.substr(2, e - 2);
        point = std::stoi(text.substr(e + 1)) + 1;
    }

    // One rounding, at whichever position keeps fewer digits.
    const int keep = std::min(significantDigits, point + decimals);
    // A negative keep means the value lies below the last shown place, so every digit goes. With
    // keep 0, a leading digit of 5 or more still rounds up to a single '1'.
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
                digits[static_cast<size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                // A carry past the first digit, as 9.99 kept to 2 digits: "99" becomes "00", then
                // "100" with point 2, giving "10".
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    // An empty digit string also counts as zero, so a value cleared by rounding gets no sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    // Indexes before or past the kept digits read as '0'. These come up when point is negative or
    // when decimals exceed the significant digits.
    auto digitAt = [&](int index) -> char {
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)]
                                                                      : '0';
    };
    QString out;
    if (value < 0 && !zero)
        out += QLatin1Char('-');
    if (point <= 0)
        out += QLatin1Char('0');
    for (int i = 0; i < point; ++i)
        out += QLatin1Char(digitAt(i));
    if (decimals > 0) {
        out += locale.decimalPoint();
        for (int i = 0; i < decimals; ++i)
            out += QLatin1Char(digitAt(point + i));
    }
    return out;
}

QString numberText(double value, int significantDigits, int decimals)
{
    return numberText(value, significantDigits, decimals, QLocale());
}

std::optional<double> typedDecimal(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> typedDecimal(const QString& text)
{
    return typedDecimal(text, QLocale());
}

} // namespace core
