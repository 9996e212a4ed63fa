#include "chips/io/frm_pca9554.h"

#include "chips/io/expander_facts.h"
#include "chips/kit/address_combo.h"
#include "core/status.h"

namespace i2c {

TfrmPCA9554::TfrmPCA9554(Host& host, I2cBus& bus, QWidget* parent)
    : RegisterExpanderWindow(host, bus, 8, core::status::NoHardwareConnected, parent)
{
    setObjectName(QStringLiteral("frmPCA9554"));
    setWindowTitle(QStringLiteral("PCA9534/PCA9538/PCA9554/PCA9554A I/O Expanders"));
    cmbAddress = new kit::AddressCombo(this, PCA9554AddressList(), 10);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    // The address always follows the item shown, whoever chose it; the
    // launcher's own DeviceAddress preset comes after its item preset.
    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCA9554::cmbAddressChange);
    buildUi(cmbAddress);
}

void TfrmPCA9554::cmbAddressChange()
{
    if (const auto a = cmbAddress->address())
        DeviceAddress = *a;
}

void TfrmPCA9554::ReadPCA9554Register(uint8_t RegisterNumber)
{
    readIntoRecord(RegisterNumber);
}

} // namespace i2c
