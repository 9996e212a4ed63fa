#pragma once
// The NE1617(A) temperature monitor window: nine read registers shown in
// groups of their own, the write registers (configuration, conversion rate,
// four limits) written on every change while Auto Write is on, and the
// one-shot conversion. The chip has separate read and write register
// numbers for the same settings.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <vector>

class AutoWriteBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class Host;

namespace kit {
class AddressCombo;
}

namespace i2c {

class I2cBus;

class TfrmNE1617 : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmNE1617(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // ---- the unit's state ------------------------------------------------------
    uint8_t DeviceAddress = 0x30;
    // Status of the last register read or automatic write.
    uint8_t LastStatus = 0;
    std::array<uint8_t, 2> ReplyBuffer{};

    uint8_t WriteByte(uint8_t subaddress, uint8_t DataByte);
    uint8_t ReadByte(uint8_t subaddress);

    // ---- handlers ------------------------------------------------------------------
    void cmbAddressChange();
    void chbAutoWriteClick();
    void btnReadReg0Click();
    void btnRETClick();
    void btnReadStatusClick();
    void btnReadRCClick();
    void btnRCRClick();
    void btnRIHLClick();
    void btnRILLClick();
    void btnREHLClick();
    void btnRELLClick();
    void chbWCClick();
    void cmbWCRChange();
    void spnWIHLChange();
    void spnWILLChange();
    void spnWEHLChange();
    void spnWELLChange();
    void btnOneShotClick();
    void btnReadAllClick();
    void btnWriteAllClick();

    // ---- controls --------------------------------------------------------------------
    kit::AddressCombo* cmbAddress = nullptr;
    QGroupBox* grbRIT = nullptr;
    QLabel* lblTempRIT = nullptr;
    QPushButton* btnReadReg0 = nullptr;
    QGroupBox* grbRET = nullptr;
    QLabel* lblTempRET = nullptr;
    QPushButton* btnRET = nullptr;
    QGroupBox* grbStatus = nullptr;
    QCheckBox* chbBUSY = nullptr;
    QCheckBox* chbIHLF = nullptr;
    QCheckBox* chbILLF = nullptr;
    QCheckBox* chbEHLF = nullptr;
    QCheckBox* chbELLF = nullptr;
    QCheckBox* chbOPEN = nullptr;
    QPushButton* btnReadStatus = nullptr;
    QGroupBox* grbRC = nullptr;
    QCheckBox* chbMask = nullptr;
    QCheckBox* chbRunStop = nullptr;
    QPushButton* btnReadRC = nullptr;
    QGroupBox* grbRCR = nullptr;
    QLabel* lblRCR = nullptr;
    QPushButton* btnRCR = nullptr;
    QGroupBox* grbRIHL = nullptr;
    QLabel* lblRIHL = nullptr;
    QPushButton* btnRIHL = nullptr;
    QGroupBox* grbRILL = nullptr;
    QLabel* lblRILL = nullptr;
    QPushButton* btnRILL = nullptr;
    QGroupBox* grbREHL = nullptr;
    QLabel* lblREHL = nullptr;
    QPushButton* btnREHL = nullptr;
    QGroupBox* grbRELL = nullptr;
    QLabel* lblRELL = nullptr;
    QPushButton* btnRELL = nullptr;
    QGroupBox* grbWC = nullptr;
    QCheckBox* chbWCM = nullptr;
    QCheckBox* chbWCRS = nullptr;
    QGroupBox* grbWCR = nullptr;
    QComboBox* cmbWCR = nullptr;
    QSpinBox* spnWIHL = nullptr;
    QSpinBox* spnWILL = nullptr;
    QSpinBox* spnWEHL = nullptr;
    QSpinBox* spnWELL = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QPushButton* btnOneShot = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;

protected:
    void FormActivate() override;

private:
    void buildUi();
    uint8_t transfer(const std::vector<uint8_t>& packet, int dataBytes, uint8_t* reply);
    // Reads register r; on success sets the group caption from `caption`
    // and returns true.
    bool readInto(uint8_t r, QGroupBox* group, const QString& caption);
    void showLimit(uint8_t r, QGroupBox* group, const QString& caption, QLabel* label, const QString& text);
    // Steps 3 and 4 of every automatic write.
    void autoWrite(uint8_t r, uint8_t value);
    void writeConfiguration();

    I2cBus& m_bus;
    std::vector<QCheckBox*> m_statusBoxes;
};

} // namespace i2c
