#pragma once
// PCA9534 / PCA9538 / PCA9554 / PCA9554A window: the 8-bit register
// expanders. The device address is the byte DeviceAddress, which the
// address list and the launcher set and every transfer reads.

#include "chips/io/register_expander_window.h"

namespace kit {
class AddressCombo;
}

namespace i2c {

class TfrmPCA9554 : public RegisterExpanderWindow {
    Q_OBJECT
    Q_PROPERTY(int DeviceAddress READ deviceAddress WRITE setDeviceAddress)
public:
    explicit TfrmPCA9554(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    int deviceAddress() const { return DeviceAddress; }
    void setDeviceAddress(int address) { DeviceAddress = uint8_t(address); }

    void cmbAddressChange();
    // Reads one register; the status and data stay in the reply record.
    void ReadPCA9554Register(uint8_t RegisterNumber);

    // The 8-bit address every transfer uses.
    uint8_t DeviceAddress = 0x40;
    kit::AddressCombo* cmbAddress = nullptr;

protected:
    std::optional<uint8_t> transferAddress() override { return DeviceAddress; }
};

} // namespace i2c
