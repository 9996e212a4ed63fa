#pragma once
// PCA9556 / PCA9557 8-bit I/O expanders: input, output, polarity and
// configuration registers, each a two-digit hex edit with eight boxes that
// follow each other, read and written one at a time or all together
// through the main window's bus calls.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <array>
#include <cstdint>
#include <optional>

class AutoWriteBox;
class HexEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace i2c {

class I2cBus;

class TfrmPCA9556 : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kRegisters = 4;

    explicit TfrmPCA9556(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The chip's 8-bit write address; item i of cmbAddress sets 0x30 + 2 i.
    uint8_t DeviceAddress = 0x30;

    HexEdit* edit(int r) const { return m_edits[size_t(r)]; }
    QCheckBox* box(int r, int bit) const { return m_boxes[size_t(r)][size_t(bit)]; }

    // Handlers.
    void cmbAddressChange();
    void chbAutoClick();
    // Reads register r; returns the status.
    uint8_t readButton(int r);
    // Writes register r from its edit; returns the status, or nothing when
    // the edit held no value (refused with a message) or the button was busy.
    std::optional<uint8_t> writeButton(int r);
    void editChange(int r);
    void boxClick(int r, QCheckBox* box);
    void btnReadAllClick();
    void btnWriteAllClick();

    QComboBox* cmbAddress = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;

private:
    I2cBus& m_bus;
    QWidget* buildGroup(int r);
    void setBoxes(int r, uint8_t value);

    std::array<HexEdit*, kRegisters> m_edits{};
    std::array<std::array<QCheckBox*, 8>, kRegisters> m_boxes{};
    std::array<ReentryGuard, kRegisters> m_writeGuard;
};

} // namespace i2c
