#pragma once
// The 16-bit quasi-bidirectional expanders: PCA9671, PCA9673, PCA9675,
// PCF8575, PCA8575. Port 0 then port 1, straight after the address.

#include "chips/io/quasi_expander_window.h"

class HexEdit;

namespace kit {
class BitView;
}

namespace i2c {

class TfrmPCA9671 : public QuasiExpanderWindow {
    Q_OBJECT
public:
    explicit TfrmPCA9671(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    void btnReadPort0Click();
    void btnReadPortsClick();
    void btnWritePort0Click();
    void btnWritePortsClick();
    void chbRegisterClick();
    void edtWritePort0Change();
    void edtWritePort1Change();
    // Items 8 + k from bit 7 - k of port 0, items k from bit 7 - k of port 1.
    void ReadRegisterUpdate(uint8_t Port0, uint8_t Port1);
    // All 16 write items from both edits; false (with a message) when an
    // edit does not hold a value.
    bool WriteRegisterUpdate();

    HexEdit* edtWritePort0 = nullptr;
    HexEdit* edtWritePort1 = nullptr;
    kit::BitView* chbWriteRegister = nullptr;
    QPushButton* btnWritePort0 = nullptr;
    QPushButton* btnWritePorts = nullptr;
    QWidget* pnlRead = nullptr;
    HexEdit* edtReadPort0 = nullptr;
    HexEdit* edtReadPort1 = nullptr;
    kit::BitView* chbReadRegister = nullptr;
    QPushButton* btnReadPort0 = nullptr;
    QPushButton* btnReadPorts = nullptr;

private:
    // WritePorts(DeviceAddress, DataByte): both ports in one write.
    uint8_t WritePorts(uint8_t DeviceAddress, uint8_t Port0, uint8_t Port1);
    std::optional<std::pair<uint8_t, uint8_t>> writeValues();
};

} // namespace i2c
