#pragma once
// PCA8550 / PCA9559 / PCA9560 / PCA9561 non-volatile registers: one window
// with a group per chip. The PCA8550 and PCA9559 hold one EEPROM byte each
// (built from boxes); the PCA9561 and PCA9560 hold four and two EEPROM bytes,
// read back their MUX_IN inputs and take a command that chooses what drives
// MUX_OUT.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <vector>

class AutoWriteBox;
class HexEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kit {
class HexLampDisplay;
}

namespace i2c {

class I2cBus;


class TfrmPCA8550 : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmPCA8550(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The chips' 8-bit write addresses and the two data bytes.
    uint8_t PCA8550Address = 0x9C;
    uint8_t PCA9559Address = 0x98;
    uint8_t PCA9560Address = 0x98;
    uint8_t PCA9561Address = 0x98;
    uint8_t PCA8550Data = 0;
    uint8_t PCA9559Data = 0;

    // The last reply: status, then the data byte.
    uint8_t replyStatus() const { return m_reply[0]; }

    // Transfers; each shows its status and returns it.
    uint8_t WriteByte(uint8_t Address, uint8_t SubAddress, uint8_t DataByte);
    uint8_t ReadByte(uint8_t Address, uint8_t SubAddress);
    uint8_t WriteOneByte(uint8_t Address, uint8_t CommandByte);
    void Set8550CheckBoxes(uint8_t Data);
    void Set9559CheckBoxes(uint8_t Data);

    // Handlers.
    void chbDataClick(int Tag, QCheckBox* Sender);   // Tag 0: PCA8550, 1: PCA9559
    void btnPCA8550WriteClick(int Tag);
    void btn8550ReadClick(int Tag);
    void cmbPCA9560AddressChange(int Tag);           // 1 PCA9559, 2 PCA9561, 3 PCA9560
    void btnEEPROMClick(int n);
    void btnReadEEPROMClick(int n);
    void btnMuxInClick();
    void btnPCA9561WriteClick();
    void btn9560WEEClick(int n);
    void btn9560REEClick(int n);
    void btnWritePCA9560Click();
    void btnReadPCA9560Click();
    void btnPCA9560MuxClick();
    void btnPCA9560WriteClick();
    void chbAutoWriteClick(AutoWriteBox* Sender);

    // Command bytes of the two command lists, by item.
    static const std::vector<uint8_t>& pca9561Commands();
    static const std::vector<uint8_t>& pca9560Commands();

    QLineEdit* edt8550Data = nullptr;
    QLineEdit* edt9559Data = nullptr;
    std::array<QCheckBox*, 5> chb8550{};   // by bit
    std::array<QCheckBox*, 6> chb9559{};
    AutoWriteBox* chb8550AutoWrite = nullptr;
    AutoWriteBox* chb9559AutoWrite = nullptr;
    QComboBox* cmbPCA9559Address = nullptr;
    QComboBox* cmbPCA9561Address = nullptr;
    QComboBox* cmbPCA9560Address = nullptr;
    std::array<HexEdit*, 4> edtEE{};
    kit::HexLampDisplay* edtMuxIn = nullptr;
    QComboBox* cmbSpecial = nullptr;
    std::array<HexEdit*, 2> edt9560EE{};
    kit::HexLampDisplay* edtPCA9560 = nullptr;
    QComboBox* cmbPCa9560Special = nullptr;

private:
    I2cBus& m_bus;
    QWidget* build8550();
    QWidget* build9559();
    QWidget* build9561();
    QWidget* build9560();
    QComboBox* addressCombo(QWidget* parent, const QString& name, int tag);
    uint8_t finish(uint8_t status);

    std::array<uint8_t, 2> m_reply{};
};

} // namespace i2c
