#pragma once
// The 8-bit quasi-bidirectional expanders: PCA9670, PCA9672, PCA9674(A),
// PCF8574(A), PCA8574(A). One port byte written straight after the address
// and read back with a plain read.

#include "chips/io/quasi_expander_window.h"

class HexEdit;

namespace kit {
class BitView;
}

namespace i2c {

class TfrmPCA9670 : public QuasiExpanderWindow {
    Q_OBJECT
public:
    explicit TfrmPCA9670(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    void btnReadClick();
    void btnWriteClick();
    void chbRegisterClick();
    void edtWriteChange();
    void ReadRegisterUpdate(uint8_t RegValue);
    void WriteRegisterUpdate(uint8_t RegValue);

    HexEdit* edtWrite = nullptr;
    kit::BitView* chbWriteRegister = nullptr;
    QPushButton* btnWrite = nullptr;
    QWidget* pnlRead = nullptr;
    HexEdit* edtRead = nullptr;
    kit::BitView* chbReadRegister = nullptr;
    QPushButton* btnRead = nullptr;
};

} // namespace i2c
