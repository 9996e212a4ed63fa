/*
 * Gives the PCA9536/PCA9537 window its device address and a named register read. The
 * RegisterExpanderWindow base builds the layout and does the transfers, and each transfer asks
 * transferAddress for the address parsed from the label text.
 */
#include "chips/io/frm_pca9536.h"

#include "core/hex_text.h"
#include "core/status.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QLabel>

namespace i2c {

TfrmPCA9536::TfrmPCA9536(Host& host, I2cBus& bus, QWidget* parent)
    : RegisterExpanderWindow(host, bus, 4, core::status::HardwareNotDetected, parent)
{
    setObjectName(QStringLiteral("frmPCA9536"));
    setWindowTitle(QStringLiteral("PCA9536 / PCA9537 I/O Expanders"));
    lblAddress = new QLabel(QStringLiteral("0x82"), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setAlignment(Qt::AlignCenter);
    buildUi(lblAddress);
}

std::optional<uint8_t> TfrmPCA9536::transferAddress()
{
    const auto address = core::parseAddressText(lblAddress->text().toStdString());
    // An unreadable label yields an empty optional after a message, so the caller sends nothing.
    if (!address)
        host().services().message(QStringLiteral("'%1' is not a valid device address").arg(lblAddress->text()));
    return address;
}

std::optional<uint8_t> TfrmPCA9536::ReadPCA9536Register(uint8_t RegisterNumber)
{
    return readIntoRecord(RegisterNumber);
}

} // namespace i2c
