#pragma once
// The real-time clock's register codes and the rules its displays follow.
// The displays show what the registers hold, so a BCD digit above 9 is
// shown as 9 and an hour can read 39: nothing here goes through a time
// type, which would refuse such values.

#include <cstdint>
#include <string>

namespace core::rtc {

// 0..99 -> BCD (59 -> 0x59), taken as a byte.
uint8_t binToBcd(int value);
// BCD -> 0..99; a digit above 9 counts as 9 (0x3F -> 39).
int bcdToBin(uint8_t value);

// Weekday numbers as the chip counts them: 0 = Sunday .. 6 = Saturday,
// from 6 back to 0 at midnight. Any other number has no name (empty).
constexpr int kFirstWeekday = 0;
constexpr int kLastWeekday = 6;
std::string weekdayName(int number);
// From ISO numbering (1 = Monday .. 7 = Sunday) to the chip's.
int weekdayNumber(int isoDayOfWeek);

// The years register for a year: its year of the century in BCD (2024 ->
// 0x24, 987 -> 0x87).
uint8_t yearRegister(int year);
// Bit 7 of the month register: set for an odd hundred (19xx, 21xx).
bool centuryBitFor(int year);
// The year the registers stand for: 1900 + years with the century bit set,
// else 2000 + years.
int yearFrom(uint8_t monthRegister, uint8_t yearsRegister);
// The month register for a month, keeping the century bit of `current`.
uint8_t monthRegister(int month, uint8_t current);

// The arrows: up from `high` or more gives `low`, down from `low` or less
// gives `high`.
int stepUp(int value, int low, int high);
int stepDown(int value, int low, int high);

// Display rules for the values read from the chip.
int monthShown(uint8_t monthRegister);          // 1..12, a larger month shows 12
int alarmHourShown(uint8_t alarmHourRegister);   // 24 or more shows 23
int alarmDayShown(uint8_t alarmDayRegister);     // 0 shows 1, above 31 shows 31
int alarmWeekdayShown(uint8_t alarmWeekdayRegister);  // bits 2-0, as the chip holds them

// "HH:MM:SS" / "HH:MM", two digits each whatever the value.
std::string clockText(int hours, int minutes, int seconds);
std::string clockText(int hours, int minutes);

} // namespace core::rtc
