#include "chips/io/frm_pca9554.h"

#include "core/hex_text.h"
#include "core/status.h"

#include <QComboBox>

namespace i2c {

QStringList TfrmPCA9554::addressItems()
{
    QStringList items;
    for (const auto& [first, last] : {std::pair{0x40, 0x4E}, std::pair{0x70, 0x7E}, std::pair{0xE0, 0xE6}})
        for (int a = first; a <= last; a += 2)
            items << QString::fromStdString(core::addressText(uint8_t(a)));
    return items;
}

TfrmPCA9554::TfrmPCA9554(Host& host, QWidget* parent)
    : RegisterExpanderWindow(host, 8, core::status::NoHardwareConnected, parent)
{
    setObjectName(QStringLiteral("frmPCA9554"));
    setWindowTitle(QStringLiteral("PCA9534/PCA9538/PCA9554/PCA9554A I/O Expanders"));
    cmbAddress = new QComboBox(this);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    cmbAddress->addItems(addressItems());
    cmbAddress->setMaxVisibleItems(10);
    cmbAddress->setCurrentIndex(0);
    // The address always follows the item shown, whoever chose it; the
    // launcher's own DeviceAddress preset comes after its item preset.
    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCA9554::cmbAddressChange);
    buildUi(cmbAddress);
}

void TfrmPCA9554::cmbAddressChange()
{
    if (const auto a = core::parseAddressText(cmbAddress->currentText().toStdString()))
        DeviceAddress = *a;
}

void TfrmPCA9554::ReadPCA9554Register(uint8_t RegisterNumber)
{
    readIntoRecord(RegisterNumber);
}

std::optional<uint8_t> TfrmPCA9554::readRegister(uint8_t r)
{
    ReadPCA9554Register(r);
    return replyRecord().status;
}

} // namespace i2c
