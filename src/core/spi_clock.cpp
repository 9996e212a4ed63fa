/*
 * Turns the SPI adapter's configuration bytes into mode, clock and status-bar texts and back.
 * parseConfiguration checks a reply before frequencyKHz divides by its bytes, and clockText
 * formats the result.
 */
#include "core/spi_clock.h"

#include <QLocale>

namespace core::spi {

std::optional<Configuration> parseConfiguration(const uint8_t* reply, int received)
{
    // A zero CPSDVSR is refused here; SCR + 1 is never zero, so an accepted reply always gives
    // frequencyKHz a divisor.
    if (!reply || received < 3 || reply[2] == 0)
        return std::nullopt;
    return Configuration{reply[0], reply[1], reply[2]};
}

int modeFromCr0(uint8_t cr0)
{
    const bool phase = cr0 & 0x80;
    const bool polarity = cr0 & 0x40;
    // Phase is the low bit of the mode and polarity the high one, so 0x40 alone gives 2, not 1.
    return (phase ? 1 : 0) + (polarity ? 2 : 0);
}

uint8_t cr0ForMode(int mode)
{
    uint8_t cr0 = 0x07;
    if (mode & 1)
        cr0 |= 0x80;
    if (mode & 2)
        cr0 |= 0x40;
    return cr0;
}

int frequencyKHz(uint8_t scr, uint8_t cpsdvsr)
{
    const int divisor = (int(scr) + 1) * int(cpsdvsr);
    return divisor ? kAdapterClockKHz / divisor : 0;
}

QString clockText(int kHz, QChar point)
{
    if (kHz < 1000)
        return QString::number(kHz) + QStringLiteral(" kHz");
    // Two significant digits in units of `unit` kHz, halves away from zero.
    int64_t unit = 100;
    // With 4321 kHz, digits is (4321 + 50) / 100 = 43, giving "4.3 MHz". With 9960 kHz, digits
    // rounds up to 100, so the loop moves to units of 1000 kHz: digits is 10, giving "10.0 MHz".
    int64_t digits = (kHz + unit / 2) / unit;
    while (digits >= 100) {
        unit *= 10;
        digits = (kHz + unit / 2) / unit;
    }
    QString whole;
    QChar tenth = QLatin1Char('0');
    if (unit == 100) {
        whole = QString::number(digits / 10);
        tenth = QChar(u'0' + char16_t(digits % 10));
    } else {
        // Units of 1000 kHz or more have no tenth left, so tenth stays '0'. With 30000 kHz, digits
        // is 30 and whole is "30".
        whole = QString::number(digits * (unit / 1000));
    }
    return whole + point + tenth + QStringLiteral(" MHz");
}

QString clockText(int kHz)
{
    return clockText(kHz, QLocale().decimalPoint().at(0));
}

QString modeText(int mode)
{
    return QStringLiteral("MODE ") + QString::number(mode);
}

} // namespace core::spi
