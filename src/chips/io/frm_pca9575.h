#pragma once
// PCA9575 window: the 16-bit level-translating expander. Register n is the
// byte pair 2n (port 0, low) and 2n + 1 (port 1, high); the pair is always
// written whole. Built like the PCA9574 window.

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

class TfrmPCA9575 : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kRegisters = 8;
    // The chip reads and writes successive byte registers only with this
    // flag in the command byte; without it every byte goes to the same one.
    static constexpr uint8_t kAutoIncrement = 0x80;

    explicit TfrmPCA9575(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // Count + 1 bytes from byte address RegisterNumber through I2CReadArray
    // (which shows its status); the status.
    uint8_t ReadPCA9575Register(uint8_t RegisterNumber, uint8_t Count);
    // Register pair RegisterNumber, low then high; shows the outcome.
    uint8_t WritePCA9575Registers(uint8_t RegisterNumber, uint8_t Low, uint8_t High);
    void RegisterUpdate(int RegisterNumber, uint16_t RegValue);

    void btnRegReadClick(int n);
    void btnRegWriteClick(int n);
    void chbRegisterClick(int n);
    void edtRegChange(int n, HexEdit* changed);
    void btnReadAllClick();
    void btnWriteAllClick();

    HexEdit* edtReg(int n, int port) const { return m_edits[size_t(n)][size_t(port)]; }
    kit::BitView* chbRegister(int n) const { return m_groups[size_t(n)]; }

    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;

private:
    // The check group's value for a pair: 16 bits, or for register 2 the
    // two low bits of each byte.
    static uint16_t groupValue(int n, uint8_t low, uint8_t high);
    std::optional<std::pair<uint8_t, uint8_t>> pair(int n);

    I2cBus& m_bus;
    std::array<uint8_t, 18> m_reply{};   // status, up to 17 bytes
    std::array<std::array<HexEdit*, 2>, kRegisters> m_edits{};
    std::array<kit::BitView*, kRegisters> m_groups{};
    std::array<ReentryGuard, kRegisters> m_readGuard;
    std::array<ReentryGuard, kRegisters> m_writeGuard;
};

} // namespace i2c
