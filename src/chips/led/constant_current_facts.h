#pragma once
// The constant-current LED drivers' register maps, creation values and
// texts, once for the family: PCA9955A (16 channels, gradation engine),
// PCA9956A (24 channels) and PCA9955 (16 channels, first generation).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace i2c::cc {

struct Layout {
    int channels;
    int registers;           // size of the window's register image
    uint8_t ledout;          // LEDOUT0; LED n in LEDOUT(n / 4)
    uint8_t grppwm, grpfreq;
    uint8_t pwm0, iref0;     // PWMn = pwm0 + n, IREFn = iref0 + n
    uint8_t offset;
    int offsetMax;           // OFFSET spin range 0..offsetMax
    uint8_t subadr1;         // SUBADR1-3, then ALLCALLADR
    uint8_t pwmall, irefall;
    uint8_t eflag0;          // EFLAG registers, 2 bits per LED; 0 = none shown
    int eflagCount;
    uint8_t mode2;           // MODE2 at creation
    uint8_t ledoutValue;     // each LEDOUT at creation
    uint8_t subadrValue;     // SUBADR1-3 at creation
    uint8_t allcallValue;
    bool gradation = false;  // PCA9955A: GRAD_GRP_SEL0-3 put LED 4k..4k+3 in group k
    std::vector<uint8_t> creationImage() const;
    uint8_t allcalladr() const { return uint8_t(subadr1 + 3); }
    int ledoutCount() const { return (channels + 3) / 4; }
};

const Layout& pca9955a();
const Layout& pca9956a();
const Layout& pca9955();

constexpr uint8_t kMode1Creation = 0x89;

// "LED7: off", "LED7: on", "LED7: PWM7", "LED7: PWM7 & GRPPWM".
QStringList ledOutItems(int led);
// The EFLAG code's text.
QString errorFlagText(int code);
// MODE1 bits 7-5 as Read All shows them; the PCA9956A names 110 and 111 apart.
QString autoIncrementText(uint8_t mode1, bool pca9956a = false);
// OFFSET as a delay: one step is 0.125 µs in every chip of the family;
// three decimals, then " µseconds".
QString offsetText(int value);
// Group blink period of the PCA9955A/PCA9956A: (position + 1) / 15.26 s.
QString blinkPeriodText(int position);
// position x 100 / 256, two decimals.
QString dutyText(int position);
// "0x" and two hex digits.
QString hexText(int value);
// "Mode 1 = 0x89".
QString modeCaption(int mode, uint8_t value);

} // namespace i2c::cc
