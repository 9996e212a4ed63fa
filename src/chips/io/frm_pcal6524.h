#pragma once
// PCAL6524 24-bit agile I/O expander: its registers in groups of three (one
// per port), the drive strength and interrupt edge registers as two-bit
// lists per pin, switch debounce, the chip's Device ID and the bus-wide
// software reset. Every transfer of more than one register sets the
// auto-increment flag (bit 7) of the register byte.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class AutoWriteBox;
class HexEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kit {
class BitView;
}

namespace i2c {

class I2cBus;

class TfrmPCAL6524 : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmPCAL6524(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    uint8_t DeviceAddress = 0x40;
    // The last complete value of each register with check boxes.
    std::array<uint8_t, 0x77> RegisterShadow{};

    HexEdit* edit(uint8_t reg) const;
    kit::BitView* checkGroup(uint8_t reg) const;
    QComboBox* combo(uint8_t reg, int k) const;

    // Transfers; each shows its status, a failed write turns Auto Write off.
    uint8_t WriteByte(uint8_t subaddress, uint8_t databyte);
    // Registers first.. with the auto-increment flag; std::nullopt when an
    // edit held no value (refused with a message) and nothing was sent.
    std::optional<uint8_t> WriteRegisters(uint8_t first, int count);
    uint8_t ReadRegisters(uint8_t first, int count);   // into the reply buffer

    uint8_t Read3Reg(uint8_t RegNumber);
    std::optional<uint8_t> Write3Reg(uint8_t RegNumber);
    uint8_t readSix(uint8_t first);      // drive strength 0x40 or edge 0x60
    uint8_t read74();
    uint8_t readSingle(uint8_t reg);     // 0x5C, 0x76
    std::optional<uint8_t> writeSingle(uint8_t reg);

    void btnReadAllClick();
    void btnWriteAllClick();
    void btnReadDeviceIDClick();
    void btnResetClick();
    void btnHelpClick(int Tag);
    void cmbAddressChange();
    void chbAutoWriteClick();

    QComboBox* cmbAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QTabWidget* pagRegisters = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;
    std::array<QLabel*, 3> DeviceID{};
    QLabel* lblManufacturer = nullptr;
    QLabel* lblPartID = nullptr;
    QLabel* lblRev = nullptr;

private:
    enum class Rule { Writing, Display, None };
    QWidget* buildTriple(QWidget* page, int index);
    QWidget* buildSix(QWidget* page, uint8_t first);
    QWidget* buildOutputConfig(QWidget* page);
    QWidget* buildDebounce(QWidget* page);
    QWidget* buildDebounceCount(QWidget* page);
    QWidget* buildIdReset(QWidget* page);
    QWidget* helpButton(QWidget* parent, const QString& name, int tag);
    HexEdit* makeEdit(QWidget* parent, uint8_t reg, const QString& initial, bool readOnly);
    kit::BitView* makeBoxes(QWidget* parent, uint8_t reg, int port, bool readOnly, bool ticked);
    void editChange(uint8_t reg);
    void boxClick(uint8_t reg, int bit, bool checked);
    void comboChange(uint8_t reg);
    // A value read from the chip into an edit; its change rule runs when the text changed.
    void showRead(uint8_t reg, uint8_t value);
    Rule ruleOf(uint8_t reg) const;

    I2cBus& m_bus;
    std::map<uint8_t, HexEdit*> m_edits;
    std::map<uint8_t, kit::BitView*> m_groups;
    std::map<uint8_t, std::array<QComboBox*, 4>> m_combos;
    uint8_t ReplyBuffer[7] = {};
};

} // namespace i2c
