/*
 * Turns prescaler and PWM positions into the figures the LED windows display, and reads or sets
 * one LED's two-bit code in a selector byte. Position 39 with base 40 gives 1 s and 1 Hz; PWM
 * position 128 gives 50 per cent.
 */
#include "core/led_rates.h"

namespace core {

double ledPeriodSeconds(int position, double base)
{
    return (position + 1) / base;
}

double ledFrequencyHz(int position, double base)
{
    return base / (position + 1);
}

double ledDutyRising(int position)
{
    return position / 256.0 * 100;
}

double ledDutyFalling(int position)
{
    return 100 - position / 256.0 * 100;
}

int ledFieldRegister(int led)
{
    return led / 4;
}

int ledField(uint8_t selector, int led)
{
    return (selector >> (2 * (led % 4))) & 0x03;
}

uint8_t withLedField(uint8_t selector, int led, int code)
{
    const int shift = 2 * (led % 4);
    return uint8_t((selector & ~(0x03 << shift)) | ((code & 0x03) << shift));
}

} // namespace core
