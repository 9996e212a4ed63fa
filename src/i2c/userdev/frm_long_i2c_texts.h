#pragma once
// Small texts and helpers the User Definable Device window's files share.

#include "core/hex_text.h"

#include <QString>

#include <cstdint>

namespace i2c::longi2c {

inline const QString& undefinedRegister()
{
    static const QString s = QStringLiteral("Undefined Register");
    return s;
}

// Two upper-case hex digits.
inline QString hex2(int v)
{
    return QString::fromStdString(core::hexByte(uint8_t(v)));
}

} // namespace i2c::longi2c
