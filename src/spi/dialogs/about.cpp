/*
 * Builds the SPI program's About window from AboutBox with its own title and name, centring it
 * over the parent when there is one.
 */
#include "spi/dialogs/about.h"

namespace spi {

TfrmAboutPrestan::TfrmAboutPrestan(Host& host, uint32_t deviceCount, QWidget* parent)
    : AboutBox(host, deviceCount,
               {QStringLiteral("About Molvane Prestan"), QString(), QStringLiteral("Molvane Prestan")}, parent)
{
    setObjectName(QStringLiteral("frmAboutPrestan"));
    if (parent) {
        // The size is settled first so that the frame centred is the final one.
        adjustSize();
        QRect r = frameGeometry();
        r.moveCenter(parent->frameGeometry().center());
        move(r.topLeft());
    }
}

} // namespace spi
