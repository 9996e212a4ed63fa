#pragma once
// PCA9956A 24-channel constant-current LED driver: the family's window
// without a gradation engine, with a register export.

#include "chips/led/constant_current_window.h"

namespace i2c {

class TfrmPCA9956A : public ConstantCurrentWindow {
    Q_OBJECT
public:
    TfrmPCA9956A(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // "0x02" ... "0xFA" in steps of 2.
    static QStringList addressItems();

    void chbMode1();
    void chbMode2();
    void btnWriteAllClick();
    void btnReadAllClick();
    void UpdateControls1(const uint8_t* ReadData) override;
    void UpdateControls2(const uint8_t* ReadData) override;
    void ResetAutoWrite();
    // The 39 values of the export, registers 0x00-0x26 as the window holds them.
    std::vector<uint8_t> GetRegisterData() const;
    void mnuExportClick();

    QAction* mnuExport = nullptr;

protected:
    void modeBoxClick(HtmlCheckBox* box) override;
};

} // namespace i2c
