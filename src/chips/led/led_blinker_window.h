#pragma once
// The window of the LED blinkers and dimmers with two rates: two rate
// groups (period and duty sliders with their texts), one four-position
// switch per LED, every register as a two-digit display, Auto Write, Write
// All, Read All and Read Input. One class serves the eight chips; each
// chip's window class below is this window with the chip's row.

#include "chips/led/led_blinker_rows.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/chip_window.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <vector>

class AutoWriteBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kit {
class MatrixDisplay;
class ModeSwitch;
} // namespace kit

namespace i2c {

class LedBlinkerWindow : public ChipWindow {
    Q_OBJECT
    Q_PROPERTY(int DeviceAddress READ deviceAddress WRITE setDeviceAddress)
public:
    LedBlinkerWindow(const LedBlinkerRow& row, Host& host, I2cBus& bus, QWidget* parent = nullptr);

    const LedBlinkerRow& row() const { return m_row; }

    // Window state.
    uint8_t DeviceAddress = 0xC0;
    std::array<uint8_t, 4> LEDSelector{};  // LEDSelector0 .. LEDSelector3

    int deviceAddress() const { return DeviceAddress; }
    void setDeviceAddress(int address) { DeviceAddress = uint8_t(address); }

    // The label text of a code ("ON", "OFF", "PWM0", "PWM1" in the chip's order).
    QString codeText(int code) const;
    // FourLabels style: the label of LED `led` for `code`.
    QLabel* modeLabel(int led, int code) const;
    bool isHighlighted(QLabel* label) const;

    void WriteByte(uint8_t subaddress, uint8_t databyte);

    QGroupBox* grbPWM0 = nullptr;
    QGroupBox* grbPWM1 = nullptr;
    QSlider* trbPeriod0 = nullptr;
    QSlider* trbPeriod1 = nullptr;
    QSlider* trbDC0 = nullptr;
    QSlider* trbDC1 = nullptr;
    QLabel* stcPeriod0 = nullptr;
    QLabel* stcPeriod1 = nullptr;
    QLabel* stcFreq0 = nullptr;
    QLabel* stcFreq1 = nullptr;
    QLabel* stcDC0 = nullptr;
    QLabel* stcDC1 = nullptr;
    QGroupBox* grbRegisters = nullptr;
    std::vector<kit::MatrixDisplay*> edtReg;     // edtReg0 ...
    std::vector<QLabel*> registerLabels;
    QGroupBox* grbLEDSelect = nullptr;
    std::vector<kit::ModeSwitch*> vswLED;         // vswLED0 ...
    std::vector<QLabel*> lblLED;             // Text style: lblLED0 ...
    std::vector<QLabel*> ledNames;           // "LED 0" ...
    QComboBox* cmbAddress = nullptr;
    AutoWriteBox* btnAutoWrite = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReadInput = nullptr;
    QPushButton* btnReadAll = nullptr;

private:
    void buildUi();
    QGroupBox* buildRateGroup(int rate);
    QWidget* buildRegisters();
    QWidget* buildLedSelect();
    QWidget* buildLedCell(int led);

    void FormCreate();
    void cmbAddressChange(int index);
    void trbPeriodChange(int rate);
    void trbDCChange(int rate);
    void vswLEDChange(int led);
    void showMode(int led, int code);
    void btnWriteClick();
    void btnReadClick();
    void btnReadInputClick();

    QSlider* periodSlider(int rate) const { return rate == 0 ? trbPeriod0 : trbPeriod1; }
    QSlider* dutySlider(int rate) const { return rate == 0 ? trbDC0 : trbDC1; }
    void showRegister(int r, uint8_t value);
    I2cBus::Reply readRegisters(uint8_t control, int length, uint8_t shortSendStatus);

    const LedBlinkerRow& m_row;
    I2cBus& m_bus;
    std::vector<std::array<QLabel*, 4>> m_modeLabels;  // FourLabels style, by code
};

// The eight windows.
class TfrmPCA9530 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9530(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9531 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9531(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9532 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9532(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9533 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9533(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9550 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9550(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9551 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9551(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9552 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9552(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCA9553 : public LedBlinkerWindow {
    Q_OBJECT
public:
    TfrmPCA9553(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

} // namespace i2c
