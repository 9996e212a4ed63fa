#pragma once
// GPIO Control: direction and output bytes of the adapter's six GPIO
// lines, and a read of the port back into the level boxes.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace i2c {

class TfrmGPIO : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmGPIO(Host& host, QWidget* parent = nullptr);

    QLabel* lblConfig = nullptr;
    std::array<QCheckBox*, 4> chbConfig{};     // chbConfig0..3, Tag 1, 2, 4, 8
    QPushButton* btnConfigWrite = nullptr;
    QLabel* lblOutput = nullptr;
    std::array<QCheckBox*, 6> chbRegOutput{};  // chbRegOutput0..5, Tag 1..32
    QPushButton* btnGPIOWrite = nullptr;
    QPushButton* btnRegReadGPIO = nullptr;
    QCheckBox* chbAuto = nullptr;
    QPushButton* btnClose = nullptr;

    void btnConfigWriteClick();
    void btnGPIOWriteClick();
    void btnRegReadGPIOClick();
    void chbRegConfigClick(QCheckBox* box);
    void chbRegOutputClick(QCheckBox* box);
    void UpdatePortStatus();
    void btnCloseClick();

private:
    // Sends a byte command from the hex in `label`; the reply is read but not judged.
    void sendPortByte(uint8_t command, const QLabel* label, uint8_t sentStatus);
    static void applyTag(QCheckBox* box, QLabel* label, const QString& onCaption, const QString& offCaption);

    ReentryGuard m_configGuard;
    ReentryGuard m_writeGuard;
    ReentryGuard m_readGuard;
};

} // namespace i2c
