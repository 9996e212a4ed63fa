/*
 * Reads and writes the User Definable Device's INI files through core::IniFile. read loads the
 * file and checks the address, MaxRegister and each defined register value in that order. It stops
 * at the first bad one with std::nullopt and an error text; otherwise it returns a
 * UserDeviceDefinition whose registers above MaxRegister are blanked. Both write functions load
 * the existing file first, overwrite only the keys they own and then save, so other keys in the
 * file survive. A failed load or save returns false with *error set.
 */
#include "i2c/userdev/definition_file.h"

#include "core/hex_text.h"
#include "core/ini_file.h"
#include "core/safe_file.h"

#include <algorithm>

namespace i2c {

namespace {
// The description a register gets when the file has none, and the one every register above
// MaxRegister is reset to.
const QString kUndefined = QStringLiteral("Undefined Register");

// Re-formats a parsed byte through core::hexByte, so a value read as "a" is stored in the same
// two-digit form the definition holds for every value.
QString hex2(uint8_t v)
{
    return QString::fromStdString(core::hexByte(v));
}
} // namespace

// Every one of the 256 registers starts as "FF" with the undefined description; read later clears
// the values above maxRegister.
UserDeviceDefinition::UserDeviceDefinition()
{
    values.fill(QStringLiteral("FF"));
    descriptions.fill(kUndefined);
}

const QString& DefinitionFile::sectionDeviceData()
{
    static const QString s = QStringLiteral("Device Data");
    return s;
}

const QString& DefinitionFile::sectionRegisterData()
{
    static const QString s = QStringLiteral("Register Data");
    return s;
}

const QString& DefinitionFile::sectionRegisterDescription()
{
    static const QString s = QStringLiteral("Register Description");
    return s;
}

std::optional<UserDeviceDefinition> DefinitionFile::read(const QString& path, QString* error, int* cutDescriptions)
{
    if (cutDescriptions)
        *cutDescriptions = 0;
    // A file that cannot be loaded is refused before any key is read, with the open-failure text
    // instead of the invalid-file text.
    core::IniFile ini(path);
    if (!ini.load()) {
        if (error)
            *error = core::cannotOpenText(path, ini.errorString());
        return std::nullopt;
    }
    // Shared by every check below: it returns std::nullopt and fills *error only when the caller
    // passed a pointer.
    auto refuse = [&](const QString& what) -> std::optional<UserDeviceDefinition> {
        if (error)
            *error = QStringLiteral("%1 is not a valid device definition file: %2").arg(path, what);
        return std::nullopt;
    };

    UserDeviceDefinition d;
    // A missing Address key reads as "00" and so gives address 0; only a present but malformed one
    // refuses the file.
    const QString addressText = ini.readString(sectionDeviceData(), QStringLiteral("Address"), QStringLiteral("00"));
    const auto address = core::parseHexByte(addressText.toStdString());
    if (!address)
        return refuse(QStringLiteral("Address \"%1\" is not a hex byte").arg(addressText));
    d.address = *address;

    const QString maxText = ini.readString(sectionDeviceData(), QStringLiteral("MaxRegister"), QStringLiteral("255"));
    bool ok = false;
    // Parsed as decimal, so "1A" fails and "300" passes toInt but is out of range; both refuse the
    // file. MaxRegister is the last index, so 255 means 256 registers.
    const int maxRegister = maxText.toInt(&ok, 10);
    if (!ok || maxRegister < 0 || maxRegister > 255)
        return refuse(QStringLiteral("MaxRegister \"%1\" is not a number from 0 to 255").arg(maxText));
    d.maxRegister = maxRegister;

    d.name = ini.readString(sectionDeviceData(), QStringLiteral("Name"), QStringLiteral("Unknown Device"));
    // Reads keys "0" through MaxRegister inclusive; with MaxRegister 3 that is four keys. A
    // missing value key defaults to "FF" and a missing description key to the undefined text.
    for (int r = 0; r <= d.maxRegister; ++r) {
        const QString key = QString::number(r);
        const QString text = ini.readString(sectionRegisterData(), key, QStringLiteral("FF"));
        const auto value = core::parseHexByte(text.toStdString());
        if (!value)
            return refuse(QStringLiteral("the value \"%1\" of register %2 is not a hex byte").arg(text, key));
        d.values[size_t(r)] = hex2(*value);
        QString description = ini.readString(sectionRegisterDescription(), key, kUndefined);
        // Example: a 45-character description keeps its first 40 characters, then loses any spaces
        // at the cut, and the counter rises by one.
        if (description.size() > kDescriptionMaxLength) {
            // Trimmed as a read trims it, so that the text reads the same after a save.
            description = description.left(kDescriptionMaxLength).trimmed();
            if (cutDescriptions)
                ++*cutDescriptions;
        }
        d.descriptions[size_t(r)] = description;
    }
    // With MaxRegister 3, registers 4 to 255 get an empty value and the undefined description, so
    // no stale text from the constructor's fill remains.
    for (int r = d.maxRegister + 1; r < kUserDeviceRegisters; ++r) {
        d.values[size_t(r)].clear();
        d.descriptions[size_t(r)] = kUndefined;
    }
    return d;
}

bool DefinitionFile::write(const QString& path, const UserDeviceDefinition& d, bool eraseRegisterData,
                           QString* error)
{
    // The existing content is loaded first so that keys this write does not touch are kept; a load
    // failure is still reported as a write failure.
    core::IniFile ini(path);
    if (!ini.load()) {
        if (error)
            *error = core::cannotWriteText(path, ini.errorString());
        return false;
    }
    ini.writeString(sectionDeviceData(), QStringLiteral("Address"), hex2(d.address));
    ini.writeString(sectionDeviceData(), QStringLiteral("MaxRegister"), QString::number(d.maxRegister));
    ini.writeString(sectionDeviceData(), QStringLiteral("Name"), d.name);
    // Only the value section is erased; the description section keeps any entries above
    // maxRegister that an older definition wrote.
    if (eraseRegisterData)
        ini.eraseSection(sectionRegisterData());
    // The clamp keeps the array index inside 0..255 even if maxRegister holds a value outside that
    // range.
    const int last = std::clamp(d.maxRegister, 0, kUserDeviceRegisters - 1);
    // Value and description keys are decimal register numbers, the same keys read looks up.
    for (int r = 0; r <= last; ++r)
        ini.writeString(sectionRegisterData(), QString::number(r), d.values[size_t(r)]);
    for (int r = 0; r <= last; ++r)
        ini.writeString(sectionRegisterDescription(), QString::number(r), d.descriptions[size_t(r)]);
    if (!ini.save()) {
        if (error)
            *error = core::cannotWriteText(path, ini.errorString());
        return false;
    }
    return true;
}

// Unlike the definition file, the listing keys registers by hex number and joins value and
// description: register 26 with "3C" and "Gain" is written as key "1A" with text "3C  ;Gain".
bool RegisterTextFile::write(const QString& path, const UserDeviceDefinition& d, QString* error)
{
    core::IniFile ini(path);
    if (!ini.load()) {
        if (error)
            *error = core::cannotWriteText(path, ini.errorString());
        return false;
    }
    const QString& device = DefinitionFile::sectionDeviceData();
    ini.writeString(device, QStringLiteral("Address"), hex2(d.address));
    ini.writeString(device, QStringLiteral("MaxRegister"), QString::number(d.maxRegister));
    // The same clamp as in DefinitionFile::write bounds the loop to the array.
    const int last = std::clamp(d.maxRegister, 0, kUserDeviceRegisters - 1);
    for (int r = 0; r <= last; ++r)
        ini.writeString(DefinitionFile::sectionRegisterData(), hex2(uint8_t(r)),
                        d.values[size_t(r)] + QStringLiteral("  ;") + d.descriptions[size_t(r)]);
    // Nothing reaches the disk until this save, so a failure here leaves the file as it was
    // loaded.
    if (!ini.save()) {
        if (error)
            *error = core::cannotWriteText(path, ini.errorString());
        return false;
    }
    return true;
}

} // namespace i2c
