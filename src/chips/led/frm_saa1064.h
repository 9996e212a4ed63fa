#pragma once
// SAA1064 four-digit LED display driver: the control register (dynamic
// mode, digit pairs, segment test, segment current) and the four digit
// registers bit by bit, Write All, the chip's status byte, and a 21-byte
// data file of the window's own.

#include "core/saa1064_file.h"
#include "widgets/chip_window.h"

#include <array>
#include <cstdint>

class AutoWriteBox;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;

namespace kit {
class AddressCombo;
class HexLampDisplay;
} // namespace kit

namespace i2c {

class I2cBus;
class StatusLamp;

class TfrmSAA1064 : public ChipWindow {
    Q_OBJECT
public:
    TfrmSAA1064(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // ---- handlers -----------------------------------------------------------
    void cmbAddressChange();
    void chbControlClick(QCheckBox* Sender);
    void trbBrightChange();
    void chbDigitClick(int digit, QCheckBox* Sender);
    void SAAI2CDigit();
    uint8_t btnWriteClick();   // the write's status
    void btnReadClick();
    void mnuSaveAsClick();
    void mnuOpenExecute();
    void mnuCloseClick();
    void mnuCloseAllClick();
    void ExitClick();

    // ---- state ---------------------------------------------------------------
    uint8_t DeviceAddress = 0x70;
    uint8_t ControlByte = 0x00;
    std::array<uint8_t, 4> DigitBytes{};
    int LastRegister = 0;
    core::saa1064::Record SAA1064Record;

    // ---- controls ----------------------------------------------------------
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    kit::AddressCombo* cmbAddress = nullptr;
    std::array<QCheckBox*, 4> chbControl{};
    QSlider* trbBright = nullptr;
    QLCDNumber* ledCurrent = nullptr;
    QLabel* lblCurrent = nullptr;
    kit::HexLampDisplay* edtControl = nullptr;
    std::array<QGroupBox*, 4> grbDigit{};
    std::array<std::array<QCheckBox*, 8>, 4> chbDigit{};
    std::array<kit::HexLampDisplay*, 4> edtDigit{};
    QPushButton* btnWrite = nullptr;
    QPushButton* btnRead = nullptr;
    StatusLamp* ledStatus = nullptr;
    AutoWriteBox* chbEnabled = nullptr;

protected:
    // Also enables the main window's Close, Close All and window items.
    void FormActivate() override;

private:
    I2cBus& m_bus;
    kit::HexLampDisplay* display(int reg) const { return reg == 0 ? edtControl : edtDigit[size_t(reg - 1)]; }
    void showByte(int reg, uint8_t value);
    void showDigitGroups();
    // The values of a data file into the state and every control; writes nothing.
    void takeRecord(const core::saa1064::Record& record, bool withAddress);
};

} // namespace i2c
