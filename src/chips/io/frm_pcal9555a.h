#pragma once
// PCAL6416A / PCAL9535A / PCAL9539A / PCAL9555A 16-bit agile I/O expanders:
// the eight standard registers and the agile registers 0x40..0x4F, as
// register pairs (one per port) with hex edits and check groups, and the
// drive strength as one word and one list per pin for each port.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class AutoWriteBox;
class HexEdit;
class QComboBox;
class QPushButton;

namespace kit {
class BitView;
}

namespace i2c {

class I2cBus;

class TfrmPCAL9555A : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmPCAL9555A(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    uint8_t DeviceAddress = 0x40;

    HexEdit* edit(uint8_t reg) const;          // 0x40 and 0x42: the port's drive word
    kit::BitView* checkGroup(uint8_t reg) const;
    QComboBox* driveCombo(int port, int pin) const { return m_drive[size_t(port)][size_t(pin)]; }
    // The register's last complete value; the drive words by port.
    uint8_t lastValue(uint8_t reg) const { return m_last.at(reg); }
    uint16_t lastDrive(int port) const { return m_lastDrive[size_t(port)]; }

    // Bus primitives; each shows its status, a failed write turns Auto Write off.
    uint8_t WriteByte(uint8_t subaddress, uint8_t databyte);
    uint8_t WriteWord(uint8_t subaddress, uint8_t databyte0, uint8_t databyte1);
    uint8_t ReadByte(uint8_t subaddress);
    uint8_t ReadWord(uint8_t subaddress);

    // Group reads by their first register; return the status.
    uint8_t ReadRegister(uint8_t first);
    uint8_t ReadRegister40();
    // Group writes by their first register; std::nullopt: an edit held no
    // value (refused with a message) and nothing more was sent.
    std::optional<uint8_t> WriteRegister(uint8_t first);

    void btnReadAllClick();
    void btnWriteAllClick();
    void btnHelpClick(int Tag);
    void cmbAddressChange();
    void chbAutoWriteClick();

    QComboBox* cmbAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;

private:
    QWidget* buildPairGroup(int index);
    QWidget* buildDriveGroup();
    void editChange(uint8_t reg);
    void boxClick(uint8_t reg, int bit, bool checked);
    void driveEditChange(int port);
    void driveComboChange(int port, int pin);
    void showByte(uint8_t reg, uint8_t value);
    void showDrive(int port, uint16_t word);
    std::optional<uint8_t> writeDrive(int port);

    I2cBus& m_bus;
    std::map<uint8_t, HexEdit*> m_edits;
    std::map<uint8_t, kit::BitView*> m_groups;
    std::map<uint8_t, uint8_t> m_last;
    std::array<HexEdit*, 2> m_driveEdits{};
    std::array<std::array<QComboBox*, 8>, 2> m_drive{};
    std::array<uint16_t, 2> m_lastDrive{0xFFFF, 0xFFFF};
    uint8_t ReplyBuffer[3] = {};
};

} // namespace i2c
