#pragma once
// What sets the four PWM LED driver windows apart (PCA9634/PCA9624,
// PCA9632/PCA9633, PCA9635/PCA9622, PCA9626): one profile per window,
// read by the one family window. Everything the windows do alike is code
// in PwmLedWindow; everything they do differently is a field here.

#include "chips/kit/led_output_list.h"
#include "chips/kit/step_slider.h"

#include <cstdint>
#include <vector>

namespace i2c {

struct PwmProfile {
    // ---- register layout ----------------------------------------------------
    int channels;             // PWM0 at register 0x02
    int registers;            // Write All and Read All cover 0x00 .. registers - 1
    uint8_t grppwm, grpfreq, ledout, subadr1;
    int chase;                // the CHASE register, or -1

    // ---- address ----------------------------------------------------------------
    enum class Address {
        ParsedEachTime,       // every operation parses edtAddress; leaving it clears bit 0 and rewrites it
        DeviceAddressByte,    // operations use DeviceAddress; leaving the edit pads it ("" -> "C0") and sets
                              // DeviceAddress with bit 0 clear, the text kept as typed
    } address;

    // ---- state model ----------------------------------------------------------
    enum class State {
        Shadows,              // Mode1Shadow, Mode2Shadow, LEDOUT shadows; sliders and edits hold the rest
        Image,                // RegisterImage of every register, which every control change updates
        Controls,             // no copy at all: Write All reads the controls (GetRegisterData)
    } state;

    // ---- captions and list style -----------------------------------------------
    const char* channelUnit;  // after a channel's duty cycle: " %" or "%" (group sliders: " %")
    bool lowPowerCaptions;    // Sleep and OUTDRV show "Low power mode" / "Totem pole outputs" when set
                              // from the program, and other texts when the user clicks them
    kit::LedOutputList::Wording wording;
    enum class Outne { Sentences, Bits, None } outne;
    bool ledoutCaption;       // "LED Driver Outputs (LEDOUT) = 0x.." follows the list

    // ---- failure policy ------------------------------------------------------------
    // Which Auto Write writes untick Auto Write when they fail: the sliders
    // only, or every write Auto Write sends (the Send Chase button excepted).
    enum class Untick { Sliders, EveryAutoWrite } untick;

    // ---- Write All ----------------------------------------------------------------
    int writeAllReply;        // bytes asked for the status after the array write

    // ---- layout and menus ---------------------------------------------------------
    const char* formName;
    const char* formCaption;
    std::vector<const char*> tabs;   // empty: every control on the form
    const char* resetButton;         // its name; "AdvGlowButton1" sits in "Software Reset", the others on
    const char* resetCaption;        // the address panel
    const char* exportHeader;        // nullptr: the window has no menu
    kit::StepSlider::Border stepBorder;   // the channel sliders' step buttons
};

const PwmProfile& pca9634Profile();
const PwmProfile& pca9633Profile();
const PwmProfile& pca9635Profile();
const PwmProfile& pca9626Profile();

} // namespace i2c
