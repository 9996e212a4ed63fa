#pragma once
// PCAL6408A / PCAL9538 / PCAL9554 8-bit agile I/O expanders: the four
// standard registers and the agile ones (drive strength, input latch,
// pull-up/pull-down, interrupt mask and status, output configuration),
// each a two-digit hex edit with one box per bit (or, for the drive
// strength, one list per pin), through the main window's bus calls.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AutoWriteBox;
class HexEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace kit {
class BitView;
}

namespace i2c {

class I2cBus;

class TfrmPCAL9538A : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmPCAL9538A(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // One register group; the drive strength group holds two edits.
    struct Group {
        uint8_t reg = 0;
        HexEdit* edit = nullptr;
        HexEdit* edit2 = nullptr;     // drive strength: register 0x41
        kit::BitView* boxes = nullptr;    // eight boxes
        QCheckBox* single = nullptr;  // the one box of register 0x4F
        QString on, off;
        bool writable = false;
        QPushButton* read = nullptr;
        QPushButton* write = nullptr;
        ReentryGuard readGuard, writeGuard;
    };

    uint8_t DeviceAddress = 0xE0;

    HexEdit* edit(uint8_t reg) const;
    QCheckBox* box(uint8_t reg, int bit) const;
    QComboBox* cmbCC(int pin) const { return m_cmbCC[size_t(pin)]; }

    // Transfers through the bus calls; each shows its status.
    uint8_t WriteByte(uint8_t subaddress, uint8_t databyte);
    uint8_t ReadPCAL9538ARegister(uint8_t Subaddress);
    void Reg0Update();

    void readButton(uint8_t reg);
    void writeButton(uint8_t reg);
    void btnReadAllClick();
    void btnWriteAllClick();
    void cmbAddressChange();
    void chbAutoClick();

    QComboBox* cmbAddress = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;

private:
    Group* group(uint8_t reg);
    QWidget* buildGroup(Group& g, const char* caption, const char* title, const char* bits, const char* editName,
                        const char* initial, const char* prefix, bool readOnly);
    QWidget* buildDriveGroup(Group& g);
    void editChange(Group& g, HexEdit* changed);
    void boxClick(Group& g, int bit, bool checked);
    void comboChange(int pin);
    void showDrive(HexEdit* e, int firstPin);
    // Writes the group's register(s); the status of the last write.
    std::optional<uint8_t> writeGroup(Group& g);
    // One register into its edit; the edit's change rule runs when the text changed.
    uint8_t readInto(Group& g, HexEdit* e, uint8_t reg);

    I2cBus& m_bus;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::array<QComboBox*, 8> m_cmbCC{};
    uint8_t m_reply[2] = {};
};

} // namespace i2c
