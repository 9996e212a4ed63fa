#pragma once
// PCA9574 and PCA9502 windows: 8-bit expanders whose registers form an
// array. One handler of each kind serves every register and finds it
// through the Tag of the control that raised the event (the register
// number in the PCA9574 window, the sub-address in the PCA9502 window).

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <array>
#include <cstdint>
#include <optional>

class AutoWriteBox;
class HexEdit;
class QPushButton;

namespace kit {
class AddressCombo;
class BitView;
} // namespace kit

namespace i2c {

class I2cBus;

class TfrmPCA9574 : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kRegisters = 8;

    explicit TfrmPCA9574(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // Count registers from RegisterNumber into the reply buffer (status,
    // data); shows nothing. Two or more use the auto-increment flag.
    uint8_t ReadPCA9574Register(uint8_t RegisterNumber, uint8_t Count);
    // One register; shows the outcome.
    uint8_t WritePCA9574Register(uint8_t RegisterNumber, uint8_t DataByte);
    void RegisterUpdate(int RegisterNumber, uint8_t RegValue);

    void btnRegReadClick(int n);
    void btnRegWriteClick(int n);
    void chbRegisterClick(int n);
    void edtRegChange(int n);
    void btnReadAllClick();
    void btnWriteAllClick();
    void btnSoftwareResetClick();

    HexEdit* edtReg(int n) const { return m_edits[size_t(n)]; }
    kit::BitView* chbRegister(int n) const { return m_groups[size_t(n)]; }
    QPushButton* btnRegRead(int n) const { return m_read[size_t(n)]; }
    QPushButton* btnRegWrite(int n) const { return m_write[size_t(n)]; }

    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnSoftwareReset = nullptr;

private:
    I2cBus& m_bus;
    std::array<uint8_t, 1 + kRegisters> m_reply{};   // status, data
    std::array<HexEdit*, kRegisters> m_edits{};
    std::array<kit::BitView*, kRegisters> m_groups{};
    std::array<QPushButton*, kRegisters> m_read{};
    std::array<QPushButton*, kRegisters> m_write{};
    std::array<ReentryGuard, kRegisters> m_readGuard;
    std::array<ReentryGuard, kRegisters> m_writeGuard;
};

class TfrmPCA9502 : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmPCA9502(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The register at sub-address s through I2CReadArray (which shows its
    // status); the status.
    uint8_t ReadPCA9574Register(uint8_t RegisterNumber);
    // One byte to sub-address s in the window's own packet; shows the outcome.
    uint8_t WritePCA9574Register(uint8_t RegisterNumber, uint8_t DataByte);
    void RegisterUpdate(uint8_t RegisterNumber, uint8_t RegValue);

    void btnRegReadClick(uint8_t s);
    void btnRegWriteClick(uint8_t s);
    void chbRegisterClick(uint8_t s);
    // The write's status, when one went out.
    std::optional<uint8_t> edtRegChange(uint8_t s);
    void btnReadAllClick();
    void btnWriteAllClick();

    HexEdit* edtReg(uint8_t s) const;
    kit::BitView* chbRegister(uint8_t s) const;

    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QPushButton* Button2 = nullptr;   // Read All
    QPushButton* btnWriteAll = nullptr;

private:
    int index(uint8_t s) const;

    I2cBus& m_bus;
    std::array<uint8_t, 2> m_reply{};   // status, data
    std::array<HexEdit*, 4> m_edits{};
    std::array<kit::BitView*, 4> m_groups{};
    std::array<ReentryGuard, 4> m_readGuard;
    std::array<ReentryGuard, 4> m_writeGuard;
};

} // namespace i2c
