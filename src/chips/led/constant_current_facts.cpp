/*
 * Holds each chip's register layout as a function-local static, built on first call and shared by
 * reference. Builds the creation register image from a layout. Formats the values the windows
 * show: LED output choices, EFLAG codes, MODE1 auto-increment bits, the OFFSET delay, the blink
 * period, duty and hex.
 */
#include "chips/led/constant_current_facts.h"

#include "core/hex_text.h"
#include "core/number_text.h"

namespace i2c::cc {

std::vector<uint8_t> Layout::creationImage() const
{
    // Registers not set below stay 0. Every index used must be below registers; for the PCA9955A
    // the highest, ALLCALLADR at 0x43, sits under 0x4A.
    std::vector<uint8_t> image(size_t(registers), 0x00);
    image[0x00] = kMode1Creation;
    image[0x01] = mode2;
    // The LEDOUT count rounds up: 16 channels fill 4 registers, 24 fill 6.
    for (int i = 0; i < ledoutCount(); ++i)
        image[size_t(ledout + i)] = ledoutValue;
    image[grppwm] = 0xFF;
    image[offset] = 0x08;
    for (int i = 0; i < 3; ++i)
        image[size_t(subadr1 + i)] = subadrValue;
    image[allcalladr()] = allcallValue;
    if (gradation)
        for (int k = 0; k < 4; ++k)
            image[size_t(0x3A + k)] = uint8_t(0x55 * k);
    return image;
}

const Layout& pca9955a()
{
    // Built once, on the first call; every later call returns the same object.
    static const Layout l{.channels = 16, .registers = 0x4A, .ledout = 0x02, .grppwm = 0x06, .grpfreq = 0x07,
                          .pwm0 = 0x08, .iref0 = 0x18, .offset = 0x3F, .offsetMax = 15, .subadr1 = 0x40,
                          .pwmall = 0x44, .irefall = 0x45, .eflag0 = 0x46, .eflagCount = 4, .mode2 = 0x01,
                          .ledoutValue = 0xAA, .subadrValue = 0xEC, .allcallValue = 0xE0, .gradation = true};
    return l;
}

const Layout& pca9956a()
{
    static const Layout l{.channels = 24, .registers = 0x47, .ledout = 0x02, .grppwm = 0x08, .grpfreq = 0x09,
                          .pwm0 = 0x0A, .iref0 = 0x22, .offset = 0x3A, .offsetMax = 11, .subadr1 = 0x3B,
                          .pwmall = 0x3F, .irefall = 0x40, .eflag0 = 0x41, .eflagCount = 6, .mode2 = 0x05,
                          .ledoutValue = 0xAA, .subadrValue = 0xEE, .allcallValue = 0xE0};
    return l;
}

const Layout& pca9955()
{
    static const Layout l{.channels = 16, .registers = 0x46, .ledout = 0x02, .grppwm = 0x08, .grpfreq = 0x09,
                          .pwm0 = 0x0A, .iref0 = 0x22, .offset = 0x3A, .offsetMax = 15, .subadr1 = 0x3B,
                          .pwmall = 0x42, .irefall = 0x43, .eflag0 = 0, .eflagCount = 0, .mode2 = 0x05,
                          .ledoutValue = 0x00, .subadrValue = 0xEC, .allcallValue = 0xE0};
    return l;
}

QStringList ledOutItems(int led)
{
    const QString n = QString::number(led);
    return {QStringLiteral("LED%1: off").arg(n), QStringLiteral("LED%1: on").arg(n),
            QStringLiteral("LED%1: PWM%1").arg(n), QStringLiteral("LED%1: PWM%1 & GRPPWM").arg(n)};
}

QString errorFlagText(int code)
{
    static const char* const texts[4] = {"In normal operation and no error", "Detected LED short-circuit condition",
                                         "Detected LED open-circuit condition", "This condition does not exist"};
    // Only the low two bits choose the text: code 6 gives index 2, the open-circuit text.
    return QString::fromLatin1(texts[code & 3]);
}

QString autoIncrementText(uint8_t mode1, bool pca9956a)
{
    // Bits 7-5 of MODE1: the creation value 0x89 gives 4, All registers. Values 0-3 (bit 7 clear)
    // fall to None.
    switch (mode1 >> 5) {
    case 4:
        return QStringLiteral("Auto-Increment:  All registers");
    case 5:
        return QStringLiteral("Auto-Increment:  Brightness registers only");
    case 6:
        return pca9956a ? QStringLiteral("Auto-Increment:  Auto-Increment for MODE1 to IREF23")
                        : QStringLiteral("Auto-Increment:  Global control registers only");
    case 7:
        return pca9956a ? QStringLiteral("Auto-Increment:  Individual/global registers (08h to 21h)")
                        : QStringLiteral("Auto-Increment:  Individual/global control registers only");
    default:
        return QStringLiteral("Auto-Increment:  None");
    }
}

QString offsetText(int value)
{
    // 8, the creation OFFSET, gives 8 x 0.125 = 1 µs.
    return core::numberText(value * 0.125, 4, 3) + QStringLiteral(" \u00B5seconds");
}

QString blinkPeriodText(int position)
{
    // Position 0 gives about 0.07 s; 255 gives 256 / 15.26, about 16.78 s.
    return core::numberText((position + 1) / 15.26, 5, 2) + QStringLiteral(" sec");
}

QString dutyText(int position)
{
    // Position 128 gives 50; 255 gives 99.609375, so full scale never reads 100 here.
    return core::numberText(position * 100.0 / 256.0, 5, 2);
}

QString hexText(int value)
{
    return QString::fromStdString(core::addressText(uint8_t(value)));
}

QString modeCaption(int mode, uint8_t value)
{
    return QStringLiteral("Mode %1 = 0x%2").arg(mode).arg(QString::fromStdString(core::hexByte(value)));
}

} // namespace i2c::cc
