#pragma once
// The PCA34C02 window: the small EEPROM window fixed to 256 bytes and a
// page of 16, without fill, copy, page-size choice or .mem files, plus the
// part's software write protection: set, clear and read the reversible
// protection (RWP), set and read the permanent one (PWP).

#include "memory/small_memory_window.h"

class QLabel;

namespace i2c {

class TfrmPCA34C02 : public SmallMemoryWindow {
    Q_OBJECT
public:
    TfrmPCA34C02(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    QPushButton* btnWriteRWP = nullptr;
    QPushButton* btnClearRWP = nullptr;
    QPushButton* btnWritePWP = nullptr;
    QPushButton* btnReadRWP = nullptr;
    QPushButton* btnReadCRWP = nullptr;
    QPushButton* btnReadPWP = nullptr;
    QLabel* lblReadRWP = nullptr;
    QLabel* lblReadCRWP = nullptr;
    QLabel* lblReadPWP = nullptr;

    void btnWriteRWPClick();
    void btnClearRWPClick();
    void btnWritePWPClick();
    void btnReadRWPClick();
    void btnReadCRWPClick();
    void btnReadPWPClick();

protected:
    core::ImageReadResult readBinFile(QByteArrayView file, std::span<const uint8_t> current) override;

private:
    // One-byte read of a command address; the label shows the byte only
    // when the part answered.
    void readProtection(uint8_t address, QLabel* label);
};

} // namespace i2c
