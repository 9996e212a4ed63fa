/*
 * Defines the four PwmProfile values, each a function-local static built once on first call, so
 * the returned reference stays valid for the rest of the program. Fields are set by position in
 * declaration order: channels, registers, the group, LEDOUT and SUBADR1 register numbers and
 * chase, then the address, state, caption, failure, Write All and layout fields.
 */
#include "chips/led/pwm_led_profile.h"

namespace i2c {

using W = kit::LedOutputList::Wording;
using P = PwmProfile;

const PwmProfile& pca9634Profile()
{
    // Chase is -1 here and in the next two profiles; only the last one has a CHASE register.
    static const PwmProfile p{8, 18, 0x0A, 0x0B, 0x0C, 0x0E, -1, P::Address::ParsedEachTime, P::State::Shadows,
                              " %", false, W::Sentence, P::Outne::Sentences, false, P::Untick::Sliders, 2,
                              "frmPCA9634", "PCA9624/9634 Eight-bit LED drivers", {}, "AdvGlowButton1", "Send",
                              "PCA9624/PCA9634 Data File", kit::StepSlider::Border::Plain};
    return p;
}

const PwmProfile& pca9633Profile()
{
    // The only profile using DeviceAddressByte and the only one with a null export header, so its
    // window has no menu.
    static const PwmProfile p{4, 13, 0x06, 0x07, 0x08, 0x09, -1, P::Address::DeviceAddressByte, P::State::Shadows,
                              " %", false, W::Sentence, P::Outne::Bits, true, P::Untick::Sliders, 1,
                              "frmPCA9633", "PCA9632 and PCA9633 Four-bit LED dimmer", {}, "AdvGlowButton1",
                              "Send", nullptr, kit::StepSlider::Border::Plain};
    return p;
}

const PwmProfile& pca9635Profile()
{
    static const PwmProfile p{16, 28, 0x12, 0x13, 0x14, 0x18, -1, P::Address::ParsedEachTime, P::State::Image,
                              "%", true, W::Short, P::Outne::Sentences, false, P::Untick::Sliders, 1,
                              "frmPCA9635", "PCA9622/9635 Sixteen-bit LED drivers",
                              {" PWM 0 to 7 ", "PWM 8 to 15", "Group Control", "   LEDOUT   "}, "AdvGlowButton2",
                              "Reset", "PCA9622/PCA9635 Data File", kit::StepSlider::Border::Navy};
    return p;
}

const PwmProfile& pca9626Profile()
{
    // The only profile that unticks Auto Write on every failing write, and the only one with
    // Outne::None.
    static const PwmProfile p{24, 39, 0x1A, 0x1B, 0x1D, 0x23, 0x1C, P::Address::ParsedEachTime, P::State::Controls,
                              "%", false, W::Short, P::Outne::None, false, P::Untick::EveryAutoWrite, 1,
                              "frmPCA9626", "PCA9626 24-bit LED driver",
                              {"PWM 0 to 7", "PWM 8 to 15", "PWM 16 to 23", "Group/Chase Control", "LEDOUT"},
                              "btnReset", "Reset", "PCA9626 Data File", kit::StepSlider::Border::Navy};
    return p;
}

} // namespace i2c
