#pragma once
// The LED blinkers and dimmers with two rates (PCA9550, PCA9551, PCA9552,
// PCA9553, PCA9530, PCA9531, PCA9532, PCA9533) as one row each. The window
// is one piece of code; everything in which the eight windows differ, down
// to their odd initial texts and the status they record for a short send,
// is written here per chip.

#include <QColor>

#include <cstdint>
#include <vector>

namespace i2c {

// What a selector field's code means to the chip.
enum class LedCodes {
    Blinker,  // 0 ON, 1 OFF, 2 PWM0, 3 PWM1
    Dimmer,   // 0 OFF, 1 ON, 2 PWM0, 3 PWM1
};

// How the window shows an LED's mode under its switch.
enum class LedLabelStyle {
    Text,        // one label with the code's text
    FourLabels,  // one label per code, the current one highlighted
};

// Status recorded when a send moves fewer bytes than the packet holds.
struct LedShortSend {
    uint8_t writeByte;
    uint8_t writeAll;
    uint8_t readAll;
    uint8_t readInput;
};

struct LedBlinkerRow {
    // Identity.
    const char* windowClass;    // "TfrmPCA9551"
    const char* formName;       // "frmPCA9551"
    const char* caption;
    // Addresses: cmbAddress lists firstAddress + 2i for i < addressCount.
    uint8_t firstAddress;
    int addressCount;
    int createItem;             // item FormCreate selects; -1: no FormCreate (the launcher selects)
    const char* addressHint;

    // Register layout: INPUT0[, INPUT1], PSC0, PWM0, PSC1, PWM1, LS0...
    int leds;
    int inputRegisters;         // 1 or 2
    const char* labelPrefix;    // put before every register label
    const char* registersCaption;

    // LED behaviour.
    LedCodes codes;
    uint8_t selectorStart;      // every LED selector at creation; bits without an LED are kept

    // Rates and texts.
    double rateBase;            // 40.0 blinkers, 152.0 dimmers
    bool dutyRises;             // position / 256 * 100; else 100 - that
    int freqDecimals[2];        // stcFreq0, stcFreq1
    int periodStart;            // both period sliders at creation; duty sliders start at 128
    const char* periodText;     // the form's texts until a slider first changes
    const char* freqText;
    bool navyRateTexts;

    // Label style and colours.
    LedLabelStyle labelStyle;
    QColor labelText;           // Text: label colours; FourLabels: the plain label colour
    QColor labelBack;           // invalid: the window's own background
    QColor highlight;           // FourLabels: the current code's label
    QColor nameText;            // LED names; invalid: the window's text colour
    QColor nameBack;
    bool firstLedPlainNames;    // FourLabels: LED 0's labels are lblOff, lblOn, lblPWM0Rate, lblPWM1Rate
    const char* autoWriteHint;
    const char* ledSelectHint;  // nullptr: none

    // Packets: control bytes (register number, 0x10 = auto-increment) and lengths.
    uint8_t writeAllControl;
    uint8_t readAllControl;
    int readAllLength;
    uint8_t readInputControl;
    int readInputLength;

    LedShortSend shortSend;

    // The launcher selects item 0 and sets DeviceAddress 0xC0 on every click.
    bool launcherSelectsAddress;

    int psc0() const { return inputRegisters; }
    int selectorCount() const { return (leds + 3) / 4; }
    int ls0() const { return inputRegisters + 4; }
    int registerCount() const { return ls0() + selectorCount(); }
};

// The eight rows, in Device-menu order.
const std::vector<LedBlinkerRow>& ledBlinkerRows();
// nullptr when no row has this window class.
const LedBlinkerRow* findLedBlinkerRow(const char* windowClass);

} // namespace i2c
