/*
 * Maps status codes to a text and a colour name through two fixed tables, one per program, and
 * turns an entry into the status bar's HTML panel fragment. Both lookups scan their table for the
 * code; the I²C lookup falls back to a shared red "Unspecified error" entry, while the SPI lookup
 * returns null so its caller can leave the panel as it is. replyStatus is a separate rule that
 * turns a raw adapter reply into one status code.
 */
#include "core/status.h"

#include <array>

namespace core {

namespace {
constexpr std::array kTable{
    StatusEntry{0, "Transmission successful", "clGreen"},
    StatusEntry{1, "Address not acknowledged", "clRed"},
    StatusEntry{2, "Data not acknowledged", "clRed"},
    StatusEntry{3, "Read acknowledge corrupted", "clRed"},
    StatusEntry{4, "SCL/SDA stuck low", "clRed"},
    StatusEntry{7, "Arbitration Lost", "clRed"},
    StatusEntry{8, "I\u00B2C Time-Out", "clRed"},
    StatusEntry{9, "I\u00B2C Time-Out with no START", "clRed"},
    StatusEntry{11, "Message sent with no Ack", "clRed"},
    StatusEntry{64, "Write and Verify Successful", "clWhite"},
    StatusEntry{65, "Verification Successful", "clGreen"},
    StatusEntry{72, "Invalid Text File", "clRed"},
    StatusEntry{80, " Data sent to GPIO ", "clGreen"},
    StatusEntry{81, " GPIO Configured ", "clGreen"},
    StatusEntry{82, " Data received from GPIO ", "clGreen"},
    StatusEntry{96, " Slave Mode ", "clGreen"},
    StatusEntry{97, " Master Mode ", "clGreen"},
    StatusEntry{98, " Slave Mode - Idle ", "clGreen"},
    StatusEntry{99, " Slave Size Set Successfully ", "clGreen"},
    StatusEntry{100, " Slave Buffer Initialized ", "clGreen"},
    StatusEntry{101, " Slave Read Complete ", "clGreen"},
    StatusEntry{114, "Device Driver not running", "clRed"},
    StatusEntry{117, "System Registry Error", "clRed"},
    StatusEntry{128, "Unsupported Function", "clRed"},
    StatusEntry{153, "Verification Error", "clRed"},
    StatusEntry{170, "No Hardware Connected", "clRed"},
    StatusEntry{255, "Hardware Not Detected", "clRed"},
};
// Returned for every unlisted I²C code. Its code field is 0, the same as success, so it does not
// tell a caller which code was looked up.
constexpr StatusEntry kUnspecified{0, "Unspecified error", "clRed"};

// This table differs from the I²C one: 64 is green, 73 and 74 exist only here, 128 has another
// text, and the GPIO and slave codes are absent, so spiStatus gives null for them.
constexpr std::array kSpiTable{
    StatusEntry{0, "Transmission successful", "clGreen"},
    StatusEntry{1, "Address not acknowledged", "clRed"},
    StatusEntry{2, "Data not acknowledged", "clRed"},
    StatusEntry{3, "Read acknowledge corrupted", "clRed"},
    StatusEntry{4, "SCL/SDA stuck low", "clRed"},
    StatusEntry{7, "Arbitration Lost", "clRed"},
    StatusEntry{8, "I\u00B2C Time-Out", "clRed"},
    StatusEntry{64, "Write and Verify Successful", "clGreen"},
    StatusEntry{65, "Verification Successful", "clGreen"},
    StatusEntry{72, "Invalid Text File", "clRed"},
    StatusEntry{73, "Verification not completed", "clRed"},
    StatusEntry{74, "SPI Transmission Complete", "clGreen"},
    StatusEntry{114, "Device Driver not running", "clRed"},
    StatusEntry{117, "System Registry Error", "clRed"},
    StatusEntry{128, "SCL stuck low", "clRed"},
    StatusEntry{153, "Verification Error", "clRed"},
    StatusEntry{170, "No Hardware Connected", "clRed"},
    StatusEntry{255, "Hardware Not Detected", "clRed"},
};

// The template size lets one scan serve both tables. The pointer returned points into a static
// array, so it stays valid for the program's lifetime.
template <size_t N>
const StatusEntry* find(const std::array<StatusEntry, N>& table, uint8_t code)
{
    for (const auto& e : table)
        if (e.code == code)
            return &e;
    return nullptr;
}

QString entryHtml(const StatusEntry& e)
{
    // The text is read as UTF-8 so that the superscript two in the I²C texts survives.
    return panelHtml(QString::fromUtf8(e.text), QString::fromLatin1(e.colour));
}
} // namespace

const StatusEntry& i2cStatus(uint8_t code)
{
    const StatusEntry* e = find(kTable, code);
    return e ? *e : kUnspecified;
}

const StatusEntry* spiStatus(uint8_t code)
{
    return find(kSpiTable, code);
}

QString spiStatusHtml(uint8_t code)
{
    const StatusEntry* e = spiStatus(code);
    // A null QString for an unlisted code lets the caller tell "nothing to show" apart from a
    // text.
    return e ? entryHtml(*e) : QString();
}

QString panelHtml(const QString& text, const QString& colour)
{
    return QStringLiteral("<P align=\"center\"><FONT color=\"%1\">%2</FONT>").arg(colour, text);
}

QString i2cStatusHtml(uint8_t code)
{
    return entryHtml(i2cStatus(code));
}

uint8_t replyStatus(const uint8_t* reply, int received, int dataExpected, uint8_t failStatus)
{
    if (received < 1)
        return failStatus;
    // Worked cases: reply[0] 0 with dataExpected 3 and received 3 (4 needed) gives failStatus;
    // reply[0] 2 with received 1 returns 2, because a non-zero status is reported even when no
    // data follows it.
    if (reply[0] == 0 && received < 1 + dataExpected)
        return failStatus;
    return reply[0];
}

} // namespace core
