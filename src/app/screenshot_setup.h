#pragma once
// What both screenshot programs set before they open a window, so that every
// run draws the same pixels: the images are compared with the committed ones.

#include <QGuiApplication>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>

namespace app {

// Settings are read from and written to `folder` only: the user's own (the
// About box shows some) would change the pictures, and a run must not change
// them. A text cursor does not blink: a grab would catch it lit or dark as
// the timing falls.
// False when the folder could not be made.
inline bool holdScreenshotsStill(const QTemporaryDir& folder)
{
    if (!folder.isValid())
        return false;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder.path());
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    return true;
}

} // namespace app
