#pragma once
// The programs' own icon, drawn here at every size a desktop asks for: a
// slate tile with a chip on it, and the bus's two signal lines in the
// program's accent colour.

#include <QColor>
#include <QIcon>

QIcon prestanIcon(const QColor& accent);

// The accent of each program.
inline QColor corvexaAccent() { return QColor(0x5c, 0xc8, 0x7a); }
inline QColor molvaneAccent() { return QColor(0xf0, 0xa8, 0x48); }
