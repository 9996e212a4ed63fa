/*
 * Holds the eight LED blinker and dimmer rows as one table that is built once, on the first call,
 * and handed out by reference. findLedBlinkerRow walks the table in order and returns the first
 * row whose window class matches.
 */
#include "chips/led/led_blinker_rows.h"

#include <cstring>

namespace i2c {

namespace {
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);
// Black and blue label texts sit on a light face: on the dark window style
// they would not be readable.
const QColor kLightFace(0xF0, 0xF0, 0xF0);
// An invalid QColor; in the colour fields the header marks, it means the window's own colour.
const QColor kNone;

const char* const kSendAtOnce = "Send any changes immediately to device";
const char* const kEnableAutoWrite = "Enable/disable auto write feature";
// The escape gives the superscript two in "I²C".
const char* const kAddressSelection = "I\u00B2C Address Selection";
} // namespace

const std::vector<LedBlinkerRow>& ledBlinkerRows()
{
    using C = LedCodes;
    using S = LedLabelStyle;
    // clang-format off
    static const std::vector<LedBlinkerRow> rows{
        {"TfrmPCA9530", "frmPCA9530", "PCA9530 2-bit LED Dimmer", 0xC0, 2, 1, kAddressSelection,
         2, 1, "", "Registers",
         C::Dimmer, 0xF0,
         152.0, true, {3, 3}, 0, "0.007 sec", "152.00 Hz", false,
         S::FourLabels, kWhite, kBlack, kLime, kNone, kNone, true, kSendAtOnce, nullptr,
         0x11, 0x11, 6, 0x00, 1,
         {170, 170, 170, 170}, false},
        {"TfrmPCA9550", "frmPCA9550", "PCA9550 2-bit LED Driver / Blinker", 0xC0, 2, 0, "Select device address",
         2, 1, "", "Registers",
         C::Blinker, 0xF5,
         40.0, false, {3, 5}, 255, "6.400 sec", "0.15625 Hz", false,
         S::Text, kLime, kBlack, kNone, kNone, kNone, false, kEnableAutoWrite, nullptr,
         0x11, 0x11, 6, 0x00, 1,
         {255, 255, 255, 170}, false},
        {"TfrmPCA9533", "frmPCA9533", "PCA9533 4-bit LED Dimmer", 0xC4, 2, 0, kAddressSelection,
         4, 1, "", "Registers (hex)",
         C::Dimmer, 0x00,
         152.0, true, {3, 3}, 0, "0.007 sec", "152.00 Hz", false,
         S::FourLabels, kBlack, kLightFace, kBlue, kNone, kNone, false, kSendAtOnce, nullptr,
         0x11, 0x11, 6, 0x00, 1,
         {170, 255, 170, 170}, false},
        {"TfrmPCA9553", "frmPCA9553", "PCA9553 4-bit LED Driver / Blinker", 0xC4, 2, 0, kAddressSelection,
         4, 1, "", "Registers (hex)",
         C::Blinker, 0x55,
         40.0, false, {5, 5}, 255, "6.400 sec", "0.15625 Hz", true,
         S::FourLabels, kBlack, kLightFace, kBlue, kNone, kNone, false, kEnableAutoWrite, nullptr,
         0x11, 0x11, 6, 0x00, 1,
         {170, 255, 255, 170}, false},
        {"TfrmPCA9531", "frmPCA9531", "PCA9531 8-bit LED Driver / Blinker", 0xC0, 8, -1, kAddressSelection,
         8, 1, "", "Registers (hex)",
         C::Dimmer, 0x00,
         152.0, true, {3, 3}, 0, "0.007 sec", "152.000 Hz", false,
         S::Text, kLime, kBlack, kNone, kLime, kBlack, false, kSendAtOnce, "LED Mode Selection",
         0x11, 0x11, 7, 0x00, 1,
         {170, 170, 170, 170}, true},
        {"TfrmPCA9551", "frmPCA9551", "PCA9551 8-bit LED Driver / Blinker", 0xC0, 8, 0, kAddressSelection,
         8, 1, "", "Registers (hex)",
         C::Blinker, 0x55,
         40.0, false, {3, 3}, 255, "6.400 sec", "0.156 Hz", false,
         S::Text, kLime, kBlack, kNone, kNone, kNone, false, kSendAtOnce, nullptr,
         0x11, 0x11, 7, 0x00, 1,
         {255, 255, 170, 170}, false},
        {"TfrmPCA9532", "frmPCA9532", "PCA9532 16-bit LED Driver / Blinker", 0xC0, 8, 0, kAddressSelection,
         16, 2, " ", "Registers (hex)",
         C::Dimmer, 0x00,
         152.0, true, {3, 3}, 0, "0.007 sec", "152.000 Hz", false,
         S::Text, kWhite, kNavy, kNone, kWhite, kNavy, false, kEnableAutoWrite, "Select the LED operation mode",
         0x12, 0x11, 10, 0x10, 2,
         {170, 170, 170, 170}, false},
        // A blinker whose duty texts rise with the register, unlike the
        // other blinkers' (the chip's LED-on share falls).
        {"TfrmPCA9552", "frmPCA9552", "PCA9552 16-bit LED Driver / Blinker", 0xC0, 8, 0, kAddressSelection,
         16, 2, "", "Registers (hex)",
         C::Blinker, 0x55,
         40.0, true, {3, 3}, 255, "6.400 sec", "0.156 Hz", false,
         S::Text, kBlack, kLightFace, kNone, kNone, kNone, false, kEnableAutoWrite, "Select the LED operation mode",
         0x12, 0x11, 10, 0x10, 2,
         {170, 255, 170, 170}, false},
    };
    // clang-format on
    return rows;
}

// A linear search that compares names with strcmp, so windowClass must be a non-null, terminated
// string.
const LedBlinkerRow* findLedBlinkerRow(const char* windowClass)
{
    // The first matching row wins.
    for (const auto& r : ledBlinkerRows())
        if (std::strcmp(r.windowClass, windowClass) == 0)
            return &r;
    return nullptr;
}

} // namespace i2c
