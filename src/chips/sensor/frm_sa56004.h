#pragma once
// The SA56004 window: local and remote temperature (11 bits each, read as a
// high and a low byte), the status flags, configuration, conversion rate,
// local and remote limits, the remote offset, both critical temperatures
// with their hysteresis, the alert mode, identification, one-shot, Write
// All, and a cyclic read of both temperatures every 1250 ms.
//
// ErrorFlag ties Auto Write and the cyclic read together as the window's
// rules say (see the handlers); values are stepped in hex spin boxes.

#include "widgets/chip_window.h"


#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

class Host;

namespace kit {
class AddressCombo;
}

namespace i2c {

class I2cBus;

class TfrmSA56004 : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmSA56004(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // ---- the unit's state ---------------------------------------------------------
    uint8_t DeviceAddress = 0x98;
    uint8_t ErrorFlag = 0;
    uint8_t ConfigurationByte = 0x00;
    std::array<uint8_t, 2> ReplyBuffer{};

    uint8_t WriteRegisterByte(uint8_t reg, uint8_t value);

    // ---- handlers ---------------------------------------------------------------------
    void cmbAddressChange();
    void btnReadStatusClick();
    void btnReadLocalTempClick();
    void btnRemoteTempClick();
    void chbConClick(QCheckBox* Sender);
    void btnReadCONClick();
    void btnWriteCONClick();
    void UpdateCON(uint8_t value);
    void cmbCRChange();
    void btnWriteCRClick();
    void btnReadCRClick();
    void spnLHSChange();
    void spnLLSChange();
    void btnReadLocalLimitsClick();
    void btnWriteLocalLimitsClick();
    void spnRHSChange();
    void spnRLSChange();
    void btnReadRemoteTempLimitsClick();
    void btnWriteRemoteTempLimitsClick();
    void spnRTOChange();
    void btnReadRTOClick();
    void btnWriteRTOClick();
    void spnRCSChange();
    void spnLCSChange();
    void btnReadRemoteT_CRITClick();
    void btnReadT_CRITClick();
    void btnWriteRemoteTCRITClick();
    void btnWriteLocalTCRITClick();
    void spnTHChange();
    void btnReadTHClick();
    void btnWriteTHClick();
    void chbAlertModeClick();
    void btnReadIDClick();
    void btnOneShotClick();
    void btnWriteAllClick();
    void chbAutoWriteClick();
    void ResetAutoWrite();
    void btnCyclicReadClick();
    void TimerTimer();
    void FormDeactivate();
    QTimer* Timer = nullptr;
    // The cyclic read is on (its timer rests while a tick runs).
    bool CyclicRunning = false;

    // ---- controls -------------------------------------------------------------------------
    kit::AddressCombo* cmbAddress = nullptr;
    QGroupBox* grbStatus = nullptr;
    QCheckBox* chbBUSY = nullptr;
    QCheckBox* chbIHLF = nullptr;
    QCheckBox* chbILLF = nullptr;
    QCheckBox* chbEHLF = nullptr;
    QCheckBox* chbELLF = nullptr;
    QCheckBox* chbOPEN = nullptr;
    QCheckBox* chbRCRIT = nullptr;
    QCheckBox* chbLCRIT = nullptr;
    QPushButton* btnReadStatus = nullptr;
    QComboBox* cmbCR = nullptr;
    QPushButton* btnReadCR = nullptr;
    QPushButton* btnWriteCR = nullptr;
    QGroupBox* grbConfig = nullptr;
    QCheckBox* chbWCM = nullptr;
    QCheckBox* chbWCRS = nullptr;
    QCheckBox* chbRTCRIT = nullptr;
    QCheckBox* chbLTCRIT = nullptr;
    QCheckBox* chbFault = nullptr;
    QPushButton* btnReadCON = nullptr;
    QPushButton* btnWriteCON = nullptr;
    QSpinBox* spnRHSHB = nullptr;
    QSpinBox* spnRHSLB = nullptr;
    QSpinBox* spnRLSHB = nullptr;
    QSpinBox* spnRLSLB = nullptr;
    QLabel* lblRHS = nullptr;
    QLabel* lblRLS = nullptr;
    QPushButton* btnReadRemoteTempLimits = nullptr;
    QPushButton* btnWriteRemoteTempLimits = nullptr;
    QSpinBox* spnLHS = nullptr;
    QSpinBox* spnLLS = nullptr;
    QLabel* lblLHS = nullptr;
    QLabel* lblLLS = nullptr;
    QPushButton* btnReadLocalLimits = nullptr;
    QPushButton* btnWriteLocalLimits = nullptr;
    QLabel* lblLTHB = nullptr;
    QLabel* lblLTLB = nullptr;
    QLabel* lblTempLocal = nullptr;
    QPushButton* btnLocalTemp = nullptr;
    QLabel* lblRTHB = nullptr;
    QLabel* lblRTLB = nullptr;
    QLabel* lblTempRET = nullptr;
    QPushButton* btnReadRemoteTemp = nullptr;
    QSpinBox* spnRTOHB = nullptr;
    QSpinBox* spnRTOLB = nullptr;
    QLabel* lblRTO = nullptr;
    QPushButton* btnReadRTO = nullptr;
    QPushButton* btnWriteRTO = nullptr;
    QSpinBox* spnRCS = nullptr;
    QLabel* lblRCS = nullptr;
    QPushButton* btnReadRemoteT_CRIT = nullptr;
    QPushButton* btnWriteRemoteTCRIT = nullptr;
    QSpinBox* spnLCS = nullptr;
    QLabel* lblLCS = nullptr;
    QPushButton* btnReadT_CRIT = nullptr;
    QPushButton* btnWriteLocalTCRIT = nullptr;
    QSpinBox* spnTH = nullptr;
    QLabel* lblTH = nullptr;
    QPushButton* btnReadTH = nullptr;
    QPushButton* btnWriteTH = nullptr;
    QCheckBox* chbAutoWrite = nullptr;
    QLabel* lblID = nullptr;
    QLabel* lblRDR = nullptr;
    QCheckBox* chbAlertMode = nullptr;
    QPushButton* btnReadID = nullptr;
    QPushButton* btnOneShot = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnCyclicRead = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    // I2CReadByte of register r into ReplyBuffer; the status (already shown).
    uint8_t readRegister(uint8_t r);
    // One automatic write of a change handler (ErrorFlag, then ResetAutoWrite).
    void autoWriteFlag(uint8_t reg, uint8_t value);
    void autoWritePair(uint8_t highReg, uint8_t high, uint8_t lowReg, uint8_t low);
    void setSpin(QSpinBox* spin, int value);
    void showRemoteLimit(QLabel* label, const QString& caption, const QSpinBox* high, const QSpinBox* low);
    void setCyclic(bool running);

    I2cBus& m_bus;
    std::vector<QCheckBox*> m_statusBoxes;
    std::vector<QCheckBox*> m_criticalBoxes;
};

} // namespace i2c
