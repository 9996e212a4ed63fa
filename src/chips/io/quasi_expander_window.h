#pragma once
// What the two quasi-bidirectional expander windows (TfrmPCA9670, 8-bit,
// and TfrmPCA9671, 16-bit) share: the address list the launcher fills, Auto
// Write, the general-call software reset and the Device ID read, and the
// transfers without a register pointer. The port controls and their rules
// are each window's own.

#include "widgets/chip_window.h"

#include <cstdint>
#include <optional>
#include <vector>

class AutoWriteBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;

namespace kit {
class AddressCombo;
class DeviceIdPanel;
} // namespace kit

namespace i2c {

class I2cBus;

class QuasiExpanderWindow : public ChipWindow {
    Q_OBJECT
public:
    // WriteByte: the byte straight after the address, which is sent as
    // given (the general call uses 0x00). Reports through ErrorMessage;
    // a short send records 170.
    uint8_t WriteByte(uint8_t DeviceAddress, uint8_t DataByte);

    void btnResetClick();
    void btnReadDeviceIDClick();

    kit::AddressCombo* cmbAddress = nullptr;
    QWidget* pnlAuto = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QGroupBox* grbSoftwareReset = nullptr;
    QPushButton* btnReset = nullptr;
    kit::DeviceIdPanel* grbDeviceID = nullptr;

protected:
    QuasiExpanderWindow(Host& host, I2cBus& bus, const QStringList& addresses, QWidget* parent);

    I2cBus& bus() const { return m_bus; }
    // The address of the selected entry; std::nullopt (with a message)
    // when the list is empty.
    std::optional<uint8_t> deviceAddress();
    // A plain read of `count` port bytes: the status (255 on a short send)
    // and, on success, the bytes. Reported through ErrorMessage.
    struct PortRead {
        uint8_t status = 0;
        std::vector<uint8_t> ports;
    };
    std::optional<PortRead> readPorts(int count);
    // Sends a write of `bytes` straight after the address; 170 on a short send.
    uint8_t writePorts(uint8_t address, const std::vector<uint8_t>& bytes);

    // Lays out: top row (address, Auto Write), then `ports` (the window's
    // write and read groups), then Software Reset and Device ID.
    void buildUi(QWidget* ports);

private:
    I2cBus& m_bus;
};

} // namespace i2c
