#pragma once
// PCA9505 / PCA9506 / PCA9698 window: the 40-bit expanders. Five banks of
// input, output, polarity, configuration and mask registers, shown one bank
// at a time through a tab set, and the PCA9698's OUTCONF, ALLBNK and MODE
// registers, Device ID and SMBus Alert Response.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <optional>

class AutoWriteBox;
class HexEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTabBar;

namespace kit {
class AddressCombo;
class BitView;
class DeviceIdPanel;
} // namespace kit

namespace i2c {

class I2cBus;

class TfrmPCA9698 : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kBanks = 5;
    enum Kind { IP, OP, PI, IOC, MSK, kKinds };
    static constexpr uint8_t OUTCONF = 0x28, ALLBNK = 0x29, MODE = 0x2A;

    explicit TfrmPCA9698(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The bank whose controls the tabs show (tabs 1..5), or -1.
    int selectedBank() const;
    // The kind's base register of bank 0 (0, 8, 16, 24, 32).
    static uint8_t base(Kind kind) { return uint8_t(kind * 8); }

    void AdvTabSetChange(int NewTab);
    // OPClick, PIClick, IOCClick, MSKClick.
    void bitClick(Kind kind, int bit);
    // edtIPChange ... edtMSKChange, with bank `bank`'s edit: the user
    // changed it (typed, or left it and its text was tidied).
    void kindChange(Kind kind, int bank);
    void btnReadRegisterClick(Kind kind);
    void btnWriteRegistersClick(Kind kind);
    void OUTConfChange(int bit);
    void ALLBNKChange(int bit);
    void cmbMODEChange(int tag);
    void cmbBSELChange();
    void btnReadConfigClick(uint8_t reg);   // btnReadOUTCONFClick, btnReadALLBNKClick, btnReadMODEClick
    void btnWriteConfigClick(uint8_t reg);  // btnWriteOUTCONFClick, btnWriteALLBNKClick, btnWriteModeClick
    void UpdateOUTCONF(uint8_t OUTCONFvalue);
    void UpdateALLBNK(uint8_t value);
    void UpdateMODE(uint8_t value);
    void btnReadAllClick();
    void btnWriteAllClick();
    void btnReadDeviceIDClick();
    void btnSMBalertClick();

    HexEdit* bankEdit(Kind kind, int bank) const { return m_edits[kind][size_t(bank)]; }
    kit::BitView* bits(Kind kind) const { return m_bits[kind]; }
    QGroupBox* bankGroup(Kind kind) const { return m_groups[kind]; }
    uint8_t configValue(uint8_t reg) const;
    QComboBox* outconfList(int bit) const { return m_outconf[size_t(bit)]; }
    QComboBox* bankList(int bank) const { return m_banks[size_t(bank)]; }
    QComboBox* modeList(int tag) const { return m_mode[size_t(tag)]; }

    QTabBar* AdvTabSet = nullptr;
    QWidget* pnlI2C = nullptr;
    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* btnAutoWrite = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReadAll = nullptr;
    QGroupBox* grbOUTCONF = nullptr;
    QGroupBox* grbALLBNK = nullptr;
    QGroupBox* grbMode = nullptr;
    QLabel* lblOUTCONF = nullptr;
    QLabel* lblALLBNK = nullptr;
    QLabel* lblMODE = nullptr;
    QComboBox* cmbBSEL = nullptr;
    kit::DeviceIdPanel* grbDeviceID = nullptr;
    QGroupBox* grbAlert = nullptr;
    QLabel* lblAlertResponse = nullptr;
    QPushButton* btnSMBalert = nullptr;

private:
    QGroupBox* buildKind(Kind kind);
    QGroupBox* buildConfigGroup(uint8_t reg);
    std::optional<uint8_t> address();
    void setConfigValue(uint8_t reg, uint8_t value);
    void setBankTexts(bool bsel);
    // The kind's change handler with bank `bank`'s edit: the boxes show it
    // when that bank is selected, and with Auto Write on and `write` it goes
    // to that bank's register. The status of the write it made, if any.
    std::optional<uint8_t> runChange(Kind kind, int bank, bool write);
    // The same with the selected bank's edit, when a bank is selected.
    std::optional<uint8_t> runSelectedChange(Kind kind, bool write = true);

    I2cBus& m_bus;
    std::array<std::array<HexEdit*, kBanks>, kKinds> m_edits{};
    std::array<kit::BitView*, kKinds> m_bits{};
    std::array<QStackedLayout*, kKinds> m_stacks{};   // the bank edits of a kind, one shown
    std::array<QGroupBox*, kKinds> m_groups{};
    std::array<QComboBox*, 8> m_outconf{};
    std::array<QComboBox*, kBanks> m_banks{};
    std::array<QComboBox*, 4> m_mode{};
    uint8_t m_config[3] = {0xFF, 0x80, 0x02};   // OUTCONF, ALLBNK, MODE
};

} // namespace i2c
