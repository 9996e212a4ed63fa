#pragma once
// PCA9955A 16-channel constant-current LED driver with its gradation
// engine. Every Device-menu click opens one more window; each window has
// its own address, register image and controls.

#include "chips/led/constant_current_window.h"

#include <array>

class QCheckBox;

namespace i2c {

class TfrmPCA9955A : public ConstantCurrentWindow {
    Q_OBJECT
public:
    TfrmPCA9955A(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The items of cmbAddress: 0x02 ... 0xCE and 0xE0 ... 0xFA.
    static QStringList addressItems();

    void btnWriteAllClick();
    void btnReadAllClick();
    void UpdateControls1(const uint8_t* ReadData) override;
    void UpdateControls2(const uint8_t* ReadData) override;

    // ---- gradation page ------------------------------------------------------
    struct GradationGroup {
        QSpinBox* spnRampRate = nullptr;       // spnReg28_RampRate ...
        QCheckBox* chbRampUp = nullptr;        // chbReg28_bit7 ...
        QCheckBox* chbRampDown = nullptr;      // chbReg28_bit6 ...
        QSpinBox* spnStepTime = nullptr;       // spnSTEP_TIME_GRPg
        QComboBox* cmbStepTime = nullptr;      // cmbSTEP_TIME_GRPg
        QComboBox* cmbHoldOn = nullptr;        // cmbHOLD_CNTL_GRPg_HOLD_ON
        QComboBox* cmbHoldOff = nullptr;       // cmbHOLD_CNTL_GRPg_HOLD_OFF
        QCheckBox* chbHoldOn = nullptr;        // chbHOLD_CNTL_GRPg_bit7
        QCheckBox* chbHoldOff = nullptr;       // chbHOLD_CNTL_GRPg_bit6
        HexSpinBox* spnIrefGrp = nullptr;      // spnIREF_GRPg
    };
    std::array<GradationGroup, 4> grad;
    std::array<HexSpinBox*, 2> spnGRAD_MODE_SEL{};
    std::array<QComboBox*, 16> cmbGRAD_GRP_SEL{};
    std::array<QCheckBox*, 8> chbGRAD_CNTL{};   // by bit: SS0, GS0, SS1, GS1 ...

    void rampRateChange(int g);
    void rampBoxClick(int g, int bit);
    void stepFactorChange(int g);
    void cycleTimeChange(int g);
    void holdOnChange(int g);
    void holdOffChange(int g);
    void holdBoxClick(int g, int bit);
    void irefGroupChange(int g);
    void gradModeSelChange(int i);
    void gradGroupSelChange(int led);
    void chbGRAD_CNTL_Click(int bit);

    QWidget* tabGradControl = nullptr;

private:
    QWidget* buildGradationTab();
    void connectGradation();
    void writeGradation(uint8_t reg, uint8_t value);
};

} // namespace i2c
