#pragma once
// PCA9541 2-to-1 master selector: its interrupt enable (0), control (1) and
// interrupt status (2) registers, every bit a lamp; the lamps of registers 0
// and 1 can be clicked, register 2 is read only.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <vector>

class AutoWriteBox;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace kit {
class HexLampDisplay;
}

namespace i2c {

class I2cBus;


class TfrmPCA9541 : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kRegisters = 3;

    explicit TfrmPCA9541(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The device address: 0xE0 + 2 x the selected item.
    uint8_t deviceAddress() const;

    uint8_t WriteByte(uint8_t subaddress, uint8_t databyte);
    // Returns the status; the data byte lands in the reply record.
    uint8_t ReadByte(uint8_t subaddress);
    void chbRegChange(int r, QCheckBox* Sender);
    void btnWriteRegClick(int r);
    void btnReadRegClick(int r);
    void chbAutoWriteClick();

    // The reply record: status, then data, of the last transfer.
    uint8_t replyStatus() const { return m_status; }
    uint8_t replyData() const { return m_data; }

    kit::HexLampDisplay* display(int r) const { return m_displays[size_t(r)]; }
    QCheckBox* lamp(int r, int bit) const;

    QComboBox* cmbAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QPushButton* btnWriteReg0 = nullptr;
    QPushButton* btnReadReg0 = nullptr;
    QPushButton* btnWriteReg1 = nullptr;
    QPushButton* btnReadReg1 = nullptr;
    QPushButton* btnReadReg2 = nullptr;

private:
    I2cBus& m_bus;
    std::array<kit::HexLampDisplay*, kRegisters> m_displays{};
    // Lamps by bit; nullptr for bits without a lamp.
    std::array<std::array<QCheckBox*, 8>, kRegisters> m_lamps{};
    uint8_t m_status = 0;
    uint8_t m_data = 0;
};

} // namespace i2c
