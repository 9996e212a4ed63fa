#pragma once
// The files of the User Definable Device: the device definition (".def"),
// which the window reads and writes, and the register listing (".txt"),
// which it only writes. Both are INI-style and go through core::IniFile, so
// writing into an existing file updates its keys where they stand.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace i2c {

constexpr int kUserDeviceRegisters = 256;
// The longest register description the register dialog takes.
constexpr int kDescriptionMaxLength = 40;

// One defined device as the files hold it.
struct UserDeviceDefinition {
    QString name = QStringLiteral("Unknown Device");
    uint8_t address = 0;   // 8-bit write address as stored
    int maxRegister = 255; // 0..255
    // Two upper-case hex digits per register; registers above maxRegister
    // are not part of the definition.
    std::array<QString, kUserDeviceRegisters> values;
    std::array<QString, kUserDeviceRegisters> descriptions;

    UserDeviceDefinition();
};

class DefinitionFile {
public:
    static const QString& sectionDeviceData();          // "Device Data"
    static const QString& sectionRegisterData();        // "Register Data"
    static const QString& sectionRegisterDescription(); // "Register Description"

    // Missing keys take their defaults. A file that cannot be read, an
    // address that is not one or two hex digits, a MaxRegister outside
    // 0..255 and a register value that is not one or two hex digits refuse
    // the file (std::nullopt and *error): the window would index past its
    // registers or fail later on the value. A description longer than
    // kDescriptionMaxLength (only a hand-edited file holds one) is cut to
    // it and trimmed as any value read; *cutDescriptions counts them.
    static std::optional<UserDeviceDefinition> read(const QString& path, QString* error,
                                                    int* cutDescriptions = nullptr);

    // Writes the device's keys into the file (created when missing);
    // keys of registers above maxRegister that the file already holds stay.
    // eraseRegisterData first removes the whole "Register Data" section (Save As).
    static bool write(const QString& path, const UserDeviceDefinition& device, bool eraseRegisterData,
                      QString* error);
};

class RegisterTextFile {
public:
    // [Device Data] Address, MaxRegister; [Register Data] "1A=3C  ;Gain".
    static bool write(const QString& path, const UserDeviceDefinition& device, QString* error);
};

} // namespace i2c
