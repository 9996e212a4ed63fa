#pragma once
// Status codes of the two programs and the coloured texts the status bar
// shows for them; each program has its own table. Panel texts are small HTML fragments with colour names as
// the original status bar took them ("clGreen"); the status bar translates
// the names when it draws.

#include <QString>
#include <cstdint>

namespace core {

struct StatusEntry {
    uint8_t code;
    const char* text;
    const char* colour;
};

// The I²C program's table; codes not listed give "Unspecified error" in red.
const StatusEntry& i2cStatus(uint8_t code);

// <P align="center"><FONT color="clGreen">text</FONT>
QString panelHtml(const QString& text, const QString& colour);
QString i2cStatusHtml(uint8_t code);

// The SPI program's table; codes not listed have no text, and the status
// bar keeps what it shows (null pointer, null string).
const StatusEntry* spiStatus(uint8_t code);
QString spiStatusHtml(uint8_t code);

// Decision for every reply read by a window or a bus call: a reply without
// its status byte, or a success whose data did not arrive in full, is a
// failure and reports failStatus (255, or 170 where a window records that).
uint8_t replyStatus(const uint8_t* reply, int received, int dataExpected, uint8_t failStatus = 255);

namespace status {
constexpr uint8_t Success = 0;
constexpr uint8_t WriteVerifyOk = 64;
constexpr uint8_t VerifyOk = 65;
constexpr uint8_t InvalidTextFile = 72;
constexpr uint8_t VerifyIncomplete = 73;     // SPI program
constexpr uint8_t SpiComplete = 74;          // SPI program
constexpr uint8_t GpioDataSent = 80;
constexpr uint8_t GpioConfigured = 81;
constexpr uint8_t GpioDataReceived = 82;
constexpr uint8_t SlaveMode = 96;
constexpr uint8_t MasterMode = 97;
constexpr uint8_t SlaveIdle = 98;
constexpr uint8_t SlaveSizeSet = 99;
constexpr uint8_t SlaveBufferInit = 100;
constexpr uint8_t SlaveReadComplete = 101;
constexpr uint8_t VerifyError = 153;
constexpr uint8_t NoHardwareConnected = 170;
constexpr uint8_t HardwareNotDetected = 255;
} // namespace status

} // namespace core
