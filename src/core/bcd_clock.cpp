/*
 * Converts between binary numbers and the clock's BCD register bytes, and clamps register values
 * for display. The functions are independent of each other, except that the display rules read
 * through bcdToBin and clockText pads through twoDigits.
 */
#include "core/bcd_clock.h"

#include <algorithm>
#include <cstdio>

namespace core::rtc {

uint8_t binToBcd(int value)
{
    // 59 -> 5 * 16 + 9 = 0x59.
    return uint8_t((value / 10) * 16 + value % 10);
}

int bcdToBin(uint8_t value)
{
    // Each nibble is clamped on its own, so 0xAB -> 9 * 10 + 9 = 99.
    const int high = std::min(value >> 4, 9);
    const int low = std::min(value & 0x0F, 9);
    return high * 10 + low;
}

std::string weekdayName(int number)
{
    static const char* const names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    if (number < kFirstWeekday || number > kLastWeekday)
        return {};
    return names[number];
}

int weekdayNumber(int isoDayOfWeek)
{
    // ISO 7 (Sunday) -> 0, and 1 (Monday) to 6 (Saturday) stay as they are.
    return isoDayOfWeek % 7;
}

uint8_t yearRegister(int year)
{
    // The year of the century, also for years below 1000, whose decimal
    // text has no third and fourth digit.
    return binToBcd(((year % 100) + 100) % 100);
}

bool centuryBitFor(int year)
{
    // 1999 -> 19, odd, so the bit is set; 2024 -> 20, even, so it is clear, which yearFrom reads
    // back as 2000 + years.
    return (year / 100) % 2 != 0;
}

int yearFrom(uint8_t monthRegister, uint8_t yearsRegister)
{
    return bcdToBin(yearsRegister) + ((monthRegister & 0x80) ? 1900 : 2000);
}

uint8_t monthRegister(int month, uint8_t current)
{
    // The century bit belongs to the year; a new month must not move the
    // date by a hundred years.
    return uint8_t((current & 0x80) | (binToBcd(month) & 0x7F));
}

int stepUp(int value, int low, int high)
{
    // stepUp(23, 0, 23) -> 0.
    return value >= high ? low : value + 1;
}

int stepDown(int value, int low, int high)
{
    return value <= low ? high : value - 1;
}

int monthShown(uint8_t monthRegister)
{
    // The mask drops the century bit; 0x19 reads as 19 and shows 12.
    return std::min(bcdToBin(monthRegister & 0x1F), 12);
}

int alarmHourShown(uint8_t alarmHourRegister)
{
    const int h = bcdToBin(alarmHourRegister & 0x3F);
    // Six bits can read up to 39 (0x3F), which shows 23.
    return h >= 24 ? 23 : h;
}

int alarmDayShown(uint8_t alarmDayRegister)
{
    // 0x00 shows 1.
    return std::clamp(bcdToBin(alarmDayRegister & 0x3F), 1, 31);
}

int alarmWeekdayShown(uint8_t alarmWeekdayRegister)
{
    return alarmWeekdayRegister & 7;
}

namespace {
std::string twoDigits(int v)
{
    char buf[16];
    // "%02d" only pads, so a value of 100 or more keeps all its digits.
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
} // namespace

std::string clockText(int hours, int minutes, int seconds)
{
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

std::string clockText(int hours, int minutes)
{
    return twoDigits(hours) + ":" + twoDigits(minutes);
}

} // namespace core::rtc
