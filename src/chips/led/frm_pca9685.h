#pragma once
// PCA9685 16-channel 12-bit PWM LED driver: 32 ON/OFF counts with their
// full flags, the mode registers, sub-addresses, ALL_LED and the prescaler,
// Write All / Read All of the register block, the general-call software
// reset and the register export.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class AutoWriteBox;
class HexEdit;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QTabWidget;
class WindowRegistry;

namespace kit {
class BrightnessColumn;
}

namespace i2c {

class HtmlCheckBox;
class I2cBus;

class TfrmPCA9685 : public ChipWindow {
    Q_OBJECT
public:
    TfrmPCA9685(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    static constexpr int kSlots = 32;

    // "LED0 ON", "LED0 OFF", ... by slot; slot 2n is LEDn's ON count.
    static QString slotName(int slot);
    // 12-bit duty text, "50.00%".
    static QString percentText(int count);
    // round(25 MHz / 4096 / (prescale + 1)) with " Hz".
    static QString frequencyText(int prescale);

    // ---- handlers ------------------------------------------------------------
    void edtAddressExit();
    void trbDCChange(int slot);
    void chbLEDClick(int slot);
    void mode1BoxClick(HtmlCheckBox* box);
    void mode2BoxClick(HtmlCheckBox* box);
    void cmbOUTNEChange();
    void edtSUBADRChange(int index);
    void trbPrescaleChange();
    void trbAllOnChange();
    void trbAllOffChange();
    void chbAll_LED_OnClick();
    void chbAll_LED_OffClick();
    void btnWriteAllClick();
    void btnReadAllClick();
    void btnSoftwareResetClick();
    void mnuExportClick();

    // Registers 0x00-0x45 from a complete read.
    void UpdateControls(std::span<const uint8_t, 70> ReadData);
    // The export's values in file order (0x00-0x45, 0xFA-0xFE), from the controls.
    std::vector<std::pair<uint8_t, uint8_t>> GetRegisterData() const;

    std::array<uint8_t, 256> RegisterImage{};
    uint8_t LastStatus = 0;

    // ---- controls -------------------------------------------------------------
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    HexEdit* edtAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnReset = nullptr;
    QGroupBox* grbMode1 = nullptr;
    QGroupBox* grbMode2 = nullptr;
    HtmlCheckBox* chbRestart = nullptr;
    HtmlCheckBox* chbEXTCLK = nullptr;
    HtmlCheckBox* chbAutoIncrement = nullptr;
    HtmlCheckBox* chbSleep = nullptr;
    HtmlCheckBox* chbSUB1 = nullptr;
    HtmlCheckBox* chbSUB2 = nullptr;
    HtmlCheckBox* chbSUB3 = nullptr;
    HtmlCheckBox* chbAllCall = nullptr;
    HtmlCheckBox* chbINVRT = nullptr;
    HtmlCheckBox* chbOCH = nullptr;
    HtmlCheckBox* chbOUTDRV = nullptr;
    QComboBox* cmbOUTNE = nullptr;
    std::array<HexEdit*, 4> edtSUBADR{};   // SUBADR1-3, then the All Call address
    QTabWidget* pagRegisters = nullptr;
    std::array<kit::BrightnessColumn*, kSlots> slotColumns{};
    std::array<HtmlCheckBox*, kSlots> chbFull{};
    QSlider* trbPrescale = nullptr;
    QLabel* lblPrescale = nullptr;
    QLabel* lblFrequency = nullptr;
    kit::BrightnessColumn* colAllOn = nullptr;
    kit::BrightnessColumn* colAllOff = nullptr;
    HtmlCheckBox* chbAll_LED_On = nullptr;
    HtmlCheckBox* chbAll_LED_Off = nullptr;

    QSlider* trbDC(int slot) const;
    QLabel* lblPWM(int slot) const;
    QLabel* stcDC(int slot) const;

private:
    // A MODE1 or MODE2 box with its bit and its captions: as a click sets
    // them, and as Read All sets them where that differs (else null).
    struct ModeBox {
        HtmlCheckBox* TfrmPCA9685::*box;
        uint8_t bit;
        const char* on;
        const char* off;
        const char* readOn;
        const char* readOff;
    };
    static const std::vector<ModeBox>& mode1Boxes();
    static const std::vector<ModeBox>& mode2Boxes();

    QWidget* buildPanel();
    QGroupBox* buildMode1();
    QGroupBox* buildMode2();
    QWidget* buildSlotTab(int first);
    QWidget* buildControlTab();
    void buildFileMenu();

    std::optional<uint8_t> address() const;
    // One write of `data` from register `reg` on; the whole packet out, the
    // reply read. Status into LastStatus and the status bar.
    uint8_t writeRegisters(uint8_t reg, std::span<const uint8_t> data);
    // LEDn or ALL_LED ON/OFF: low byte, then high byte.
    uint8_t pairWrite(uint8_t reg, uint16_t value);
    // Reads MODE1; sets AI, and nothing else, when the chip has it clear.
    // Returns the status (0 when the chip now auto-increments).
    uint8_t makeSureOfAutoIncrement(uint8_t address);
    // An ALL_LED value from its slider and box; the percent text follows the slider.
    void allLedChange(kit::BrightnessColumn* col, HtmlCheckBox* box, uint8_t reg, bool slider);
    void showSlot(int slot);
    void storeSlot(int slot);
    uint16_t slotValue(int slot) const;
    // A MODE register from a byte read: boxes, captions, OUTNE, group caption.
    void showMode(uint8_t reg, uint8_t value);
    // A MODE register's group caption from the image; written when Auto Write is on.
    void writeModeRegister(uint8_t reg);
    void modeBoxClick(HtmlCheckBox* box, uint8_t reg);

    I2cBus& m_bus;
    // After the window's own software reset the chip may have lost AI.
    // A chip at power-on does not auto-increment, and the window cannot
    // know what the chip at its address holds until it has asked.
    bool m_checkAutoIncrement = true;
};

void registerPca9685Window(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
