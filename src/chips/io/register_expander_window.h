#pragma once
// What the two register expander windows (PCA9536 and PCA9554 families)
// have in common: four registers (input, output, polarity, configuration),
// each a group of a two-digit hex edit and one box per bit that follow each
// other, Read and Write per register, Read All, Write All and Auto Write.
// The windows differ in the number of bits, in where the device address
// comes from and in the status a short send records.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <array>
#include <cstdint>
#include <optional>

class AutoWriteBox;
class HexEdit;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kit {
class BitView;
}

namespace i2c {

class I2cBus;

class RegisterExpanderWindow : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kRegisters = 4;

    // The unit's reply record: status byte, then the data byte.
    struct ReplyRecord {
        uint8_t status = 0;
        uint8_t data = 0;
    };

    int bits() const { return m_bits; }
    uint8_t shortSendStatus() const { return m_shortSendStatus; }
    const ReplyRecord& replyRecord() const { return m_reply; }

    // Register r's edit, bit view and boxes (bit 0 first).
    HexEdit* registerEdit(int r) const { return m_edits[size_t(r)]; }
    kit::BitView* bitView(int r) const { return m_views[size_t(r)]; }
    QCheckBox* bitBox(int r, int bit) const;

    // ---- handlers -------------------------------------------------------
    void btnReg0ReadClick() { readButton(0); }
    void btnReg1ReadClick() { readButton(1); }
    void btnReg2ReadClick() { readButton(2); }
    void btnReg3ReadClick() { readButton(3); }
    void btnReg1WriteClick() { writeButton(1); }
    void btnReg2WriteClick() { writeButton(2); }
    void btnReg3WriteClick() { writeButton(3); }
    void chbReg1Click(int bit) { bitBoxClick(1, bit); }
    void chbReg2Click(int bit) { bitBoxClick(2, bit); }
    void chbReg3Click(int bit) { bitBoxClick(3, bit); }
    void edtOutputChange() { editChange(1); }
    void edtPolarityChange() { editChange(2); }
    void edtConfigChange() { editChange(3); }
    void btnReadAllClick();
    void btnWriteAllClick();
    // Register 0's boxes from the last value read.
    void Reg0Update();

    // Register 0's last value read, kept with its edit.
    uint8_t Reg0Value = 0xFF;

    // ---- controls ---------------------------------------------------------
    QGroupBox* grbAddress = nullptr;
    QWidget* pnlAuto = nullptr;
    AutoWriteBox* chbAuto = nullptr;
    QWidget* pnlAll = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QGroupBox* grbReadRegister = nullptr;
    QGroupBox* grbOutputPort = nullptr;
    QGroupBox* grbPolarity = nullptr;
    QGroupBox* grbIOConfiguration = nullptr;
    HexEdit* edtRead = nullptr;
    HexEdit* edtOutput = nullptr;
    HexEdit* edtPolarity = nullptr;
    HexEdit* edtConfig = nullptr;
    QPushButton* btnReg0Read = nullptr;
    QPushButton* btnReg1Read = nullptr;
    QPushButton* btnReg1Write = nullptr;
    QPushButton* btnReg2Read = nullptr;
    QPushButton* btnReg2Write = nullptr;
    QPushButton* btnReg3Read = nullptr;
    QPushButton* btnReg3Write = nullptr;

protected:
    RegisterExpanderWindow(Host& host, I2cBus& bus, int bits, uint8_t shortSendStatus, QWidget* parent);

    // Builds the window around the address control the subclass made.
    void buildUi(QWidget* addressControl);

    // The 8-bit device address of the next transfer; std::nullopt when it
    // cannot be had (the window has said why).
    virtual std::optional<uint8_t> transferAddress() = 0;

    // The window's read routine: register r into the reply record. The
    // status, or std::nullopt when nothing was sent for want of an address.
    std::optional<uint8_t> readIntoRecord(uint8_t r);

    void showEvent(QShowEvent* event) override;

private:
    struct WriteOutcome {
        uint8_t status = 0;
        bool sent = false;   // all 7 bytes went out
    };
    std::optional<WriteOutcome> writeRegister(uint8_t r, uint8_t value);
    QGroupBox* buildRegisterGroup(int r);
    void readButton(int r);
    std::optional<uint8_t> writeButton(int r);
    void bitBoxClick(int r, int bit);
    std::optional<uint8_t> editChange(int r);
    // A value from the chip into the edit and the boxes; writes nothing.
    void showRegister(int r, uint8_t value);

    I2cBus& m_bus;
    const int m_bits;
    const uint8_t m_shortSendStatus;
    ReplyRecord m_reply;
    bool m_maximized = false;
    std::array<HexEdit*, kRegisters> m_edits{};
    std::array<kit::BitView*, kRegisters> m_views{};
    std::array<ReentryGuard, kRegisters> m_readGuard;
    std::array<ReentryGuard, kRegisters> m_writeGuard;
};

} // namespace i2c
