#pragma once
// PCA9536 / PCA9537 window: the 4-bit register expanders. The device
// address is the static text lblAddress, which the launcher sets ("0x82" or
// "0x92") and every transfer reads.

#include "chips/io/register_expander_window.h"

class QLabel;

namespace i2c {

class TfrmPCA9536 : public RegisterExpanderWindow {
    Q_OBJECT
public:
    explicit TfrmPCA9536(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // Reads one register into the reply record; the status byte, or
    // std::nullopt when the address text could not be read (nothing sent).
    std::optional<uint8_t> ReadPCA9536Register(uint8_t RegisterNumber);

    QLabel* lblAddress = nullptr;

protected:
    std::optional<uint8_t> transferAddress() override;
};

} // namespace i2c
