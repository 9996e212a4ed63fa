#pragma once
// LED controls shared by the LED windows.
//
// The blink and dim rates of the LED blinkers and dimmers: a prescaler
// position gives the period (position + 1) / base seconds, where base is
// the rate the window's chip family counts with (40.0 for the blinkers,
// 152.0 for the dimmers), and a PWM position gives the duty cycle in per
// cent. Double precision, as the texts are formatted from these values.

#include <cstdint>

namespace core {

double ledPeriodSeconds(int position, double base);
double ledFrequencyHz(int position, double base);
// position / 256 * 100: the LED-on share where it rises with the register.
double ledDutyRising(int position);
// 100 - position / 256 * 100: the blinkers' LED-on share, falling.
double ledDutyFalling(int position);

// A 2-bit LED field: LED n's code sits in selector (output) register n / 4
// at bits 2 * (n % 4) + 1 and 2 * (n % 4).
int ledFieldRegister(int led);
int ledField(uint8_t selector, int led);
uint8_t withLedField(uint8_t selector, int led, int code);

} // namespace core
