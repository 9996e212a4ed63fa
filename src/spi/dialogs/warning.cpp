/*
 * Builds a fixed current-limit notice and shows it in a dialog sized to its text and centred on
 * the primary screen.
 */
#include "spi/dialogs/warning.h"

#include <QGuiApplication>
#include <QScreen>

namespace spi {

QString TdlgWarning::warningText()
{
    return QStringLiteral("Important note:\n"
                          "\n"
                          "The total current used by the Corvexa Prestan\n"
                          "hardware and your target system should not exceed\n"
                          "100mA.  The Corvexa Prestan hardware uses\n"
                          "approximately 75mA, therefore, you can use up to\n"
                          "25mA for your target application.\n"
                          "It is up to you to ensure that the current limits are \n"
                          "not exceeded.");
}

TdlgWarning::TdlgWarning(QWidget* parent) : WarningDialog(warningText(), false, parent)
{
    adjustSize();
    // adjustSize has to run first so frameGeometry has the final size. Without a primary screen
    // the dialog keeps the position it is given; otherwise its whole frame is centred on the
    // screen's available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

} // namespace spi
