#pragma once
// PCA9955 16-channel constant-current LED driver (first generation): every
// control writes its register at once while Auto Write is ticked; the only
// read is MODE2. The address is typed in an edit.

#include "chips/led/constant_current_window.h"

namespace i2c {

class TfrmPCA9955 : public ConstantCurrentWindow {
    Q_OBJECT
public:
    TfrmPCA9955(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    void edtAddressExit();

    HexEdit* edtAddress = nullptr;

protected:
    // edtAddress read as hex with bit 0 cleared, at every operation.
    std::optional<uint8_t> transferAddress() override;
};

} // namespace i2c
