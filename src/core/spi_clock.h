#pragma once
// The SPI adapter's clock and mode as its configuration bytes hold them,
// and the texts the status bar shows for them. The serial port runs from
// 60 MHz: f = 60 MHz / (CPSDVSR x (SCR + 1)). CR0 bits 7 and 6 are the
// clock phase and polarity; its low six bits are always 000111.

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace core::spi {

constexpr int kAdapterClockKHz = 60000;

struct Configuration {
    uint8_t cr0 = 0x07;
    uint8_t scr = 29;
    uint8_t cpsdvsr = 2;
};

// The 3-byte reply to the configuration query (CR0, SCR, CPSDVSR). It
// counts only when it arrived whole and its divisor is not zero; anything
// else leaves what the program shows as it was.
std::optional<Configuration> parseConfiguration(const uint8_t* reply, int received);

// Mode 0 to 3 from CR0 bits 7 and 6: 00 -> 0, 10 -> 1, 01 -> 2, 11 -> 3.
int modeFromCr0(uint8_t cr0);
// CR0 of a mode: 0x07, 0x87, 0x47, 0xC7.
uint8_t cr0ForMode(int mode);

// 60000 div ((SCR + 1) x CPSDVSR), in kHz; 0 for a zero divisor.
int frequencyKHz(uint8_t scr, uint8_t cpsdvsr);

// From 1000 kHz on: MHz rounded to two significant digits (halves away from
// zero), always with one decimal, " MHz" ("30.0 MHz", "4.3 MHz"); below:
// whole kHz, " kHz" ("500 kHz").
QString clockText(int kHz, QChar decimalPoint);
// Same with the user's locale.
QString clockText(int kHz);
// "MODE " and the mode digit.
QString modeText(int mode);

} // namespace core::spi
