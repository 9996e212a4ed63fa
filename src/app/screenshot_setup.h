#pragma once
// What both screenshot programs set before they open a window, so that every
// run draws the same pixels: the images are compared with the committed ones.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>

namespace app {

// Text is drawn with the fonts the build installs (fonts-dejavu-core) and no
// others: another font on the machine (a monospace font that comes with an
// image tool, say) would be chosen for a generic family instead and move
// every box sized from it. The system's rules (hinting, aliases) still
// apply. Call before the application object exists, as the font system
// reads its configuration once. False when the configuration could not be
// written.
inline bool drawWithShippedFontsOnly(const QTemporaryDir& folder)
{
    if (!folder.isValid())
        return false;
    const QString path = folder.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString config = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n"
        "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
        "  <cachedir>%1</cachedir>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
        "</fontconfig>\n").arg(folder.filePath(QStringLiteral("font-cache")).toHtmlEscaped());
    if (file.write(config.toUtf8()) < 0 || !file.flush())
        return false;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return true;
}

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
