/*
 * Formats a non-negative frequency for the status bar, choosing Hz, kHz or MHz by range and
 * rounding in integer arithmetic.
 */
#include "core/frequency.h"

#include <QLocale>

namespace core {

namespace {
// value / divisor rounded half away from zero, shown with one decimal.
QString oneDecimal(int64_t value, int64_t divisor, QChar point)
{
    // 1250 Hz with divisor 1000: (12500 + 500) / 1000 = 13 -> "1.3".
    const int64_t tenths = (value * 10 + divisor / 2) / divisor;
    return QString::number(tenths / 10) + point + QString::number(tenths % 10);
}
} // namespace

QString frequencyText(int64_t hz, QChar point)
{
    if (hz < 0)
        return QString();
    if (hz < 1000)
        return QString::number(hz) + QStringLiteral(" Hz");
    if (hz < 10000)
        return oneDecimal(hz, 1000, point) + QStringLiteral(" kHz");
    if (hz < 1000000)
        return QString::number((hz + 500) / 1000) + QStringLiteral(" kHz");
    if (hz <= 25000000)
        return oneDecimal(hz, 1000000, point) + QStringLiteral(" MHz");
    return QString();
}

QString frequencyText(int64_t hz)
{
    // The first character of the locale's decimal point string.
    return frequencyText(hz, QLocale().decimalPoint().at(0));
}

} // namespace core
