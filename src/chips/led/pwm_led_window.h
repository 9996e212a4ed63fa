#pragma once
// The PWM LED driver windows: TfrmPCA9634 (PCA9634, PCA9624), TfrmPCA9633
// (PCA9632, PCA9633), TfrmPCA9635 (PCA9635, PCA9622) and TfrmPCA9626. One
// family class does what they share; each window's differences are its
// profile (pwm_led_profile.h), and each handler below reads the profile
// where its window's rule differs.

#include "chips/led/pwm_led_profile.h"
#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <optional>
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
class QSpinBox;
class QTabWidget;
class WindowRegistry;

namespace kit {
class BrightnessColumn;
}

namespace i2c {

class HtmlCheckBox;
class I2cBus;

class PwmLedWindow : public ChipWindow {
    Q_OBJECT
    // Written by the PCA9633 launcher.
    Q_PROPERTY(int DeviceAddress READ deviceAddressProperty WRITE setDeviceAddressProperty)
public:
    const PwmProfile& profile() const { return m_profile; }

    // A mode box: its register and bit, its captions when the user clicks
    // it and when the program sets it (creation, Read All, reset).
    struct BoxFacts {
        const char* name;
        uint8_t reg;
        int bit;
        const char* clickedOn;
        const char* clickedOff;
        const char* setOn;
        const char* setOff;
    };

    // ---- state ------------------------------------------------------------------
    uint8_t Mode1Shadow = 0x91;
    uint8_t Mode2Shadow = 0x05;
    std::vector<uint8_t> LEDOUTShadow;    // one per LEDOUT register (shadow windows)
    std::vector<uint8_t> RegisterImage;   // image windows
    uint8_t DeviceAddress = 0xC0;         // windows that keep the address byte

    // ---- handlers ---------------------------------------------------------------
    void edtAddressExit();
    void chbAutoWriteClick();
    void btnWriteAllClick();
    void btnReadAllClick();
    void btnSoftwareResetClick();
    void trbDCChange(int channel);
    void trbGRPPWMChange();
    void trbGRPFREQChange();
    void modeBoxClick(HtmlCheckBox* box);
    void cmbOUTNEChange();
    void cmbLEDOUTChange(int k);
    void edtSUBADRChange(int i);
    void spnChaseChange();
    void btnSendChaseClick();
    void mnuExportClick();
    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();
    void ResetAutoWrite();

    // The register values the controls show, for Write All of the
    // control-only window and the export; std::nullopt when an edit's text
    // cannot be parsed (the window has said so).
    std::optional<std::vector<uint8_t>> GetRegisterData();
    // Every control and the window's state from the registers in order.
    void UpdateControls(const uint8_t* ReadData);

    // ---- controls ---------------------------------------------------------------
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
    QPushButton* btnSoftwareReset = nullptr;
    QGroupBox* grbMode1 = nullptr;
    QLabel* lblAutoIncrement = nullptr;
    HtmlCheckBox* chbSleep = nullptr;
    HtmlCheckBox* chbSUB1 = nullptr;
    HtmlCheckBox* chbSUB2 = nullptr;
    HtmlCheckBox* chbSUB3 = nullptr;
    HtmlCheckBox* chbAllCall = nullptr;
    QGroupBox* grbMode2 = nullptr;
    HtmlCheckBox* chbGroupControl = nullptr;
    HtmlCheckBox* chbINVRT = nullptr;
    HtmlCheckBox* chbOCH = nullptr;
    HtmlCheckBox* chbOUTDRV = nullptr;   // not in the PCA9626 window
    QComboBox* cmbOUTNE = nullptr;       // not in the PCA9626 window
    QTabWidget* pagRegisters = nullptr;  // windows with tabs
    std::vector<kit::BrightnessColumn*> ChannelSliders;
    kit::BrightnessColumn* colGRPPWM = nullptr;
    kit::BrightnessColumn* colGRPFREQ = nullptr;
    QGroupBox* grbLEDOUT = nullptr;
    std::vector<QComboBox*> cmbLED;
    std::array<HexEdit*, 4> edtSUBADR{};   // SUBADR1-3, edtAllCall
    QSpinBox* spnChase = nullptr;
    QPushButton* btnSendChase = nullptr;

    QSlider* trbDC(int channel) const;
    QSlider* trbGRPPWM() const;
    QSlider* trbGRPFREQ() const;

protected:
    PwmLedWindow(Host& host, I2cBus& bus, const PwmProfile& profile, QWidget* parent);

private:
    int deviceAddressProperty() const { return DeviceAddress; }
    void setDeviceAddressProperty(int value) { DeviceAddress = uint8_t(value); }

    void buildControls();
    QWidget* buildTopPanel();
    QGroupBox* buildMode1();
    QGroupBox* buildMode2();
    QWidget* buildPwmColumns(int first, int count);
    QWidget* buildGroupColumns();
    QGroupBox* buildLedOutputs();
    QGroupBox* buildSubaddresses();
    void buildFileMenu();
    void connectHandlers();

    // The write address of the next operation; std::nullopt when the edit
    // cannot be parsed (the message has been shown).
    std::optional<uint8_t> address();
    // One register under Auto Write: nothing when it is off; `unticks`
    // says whether a failure unticks it (beside the profile's policy).
    void writeControl(uint8_t reg, uint8_t value, bool unticks);
    bool untickEveryWrite() const { return m_profile.untick == PwmProfile::Untick::EveryAutoWrite; }
    HtmlCheckBox* makeBox(const BoxFacts& facts, QWidget* parent);
    const BoxFacts& factsOf(HtmlCheckBox* box) const;
    void setBoxCaption(HtmlCheckBox* box, bool clicked);
    std::vector<HtmlCheckBox*> mode1Boxes() const;
    std::vector<HtmlCheckBox*> mode2Boxes() const;
    void showMode1Caption(uint8_t value);
    void showMode2Caption(uint8_t value);
    uint8_t mode1FromBoxes() const;
    uint8_t mode2FromBoxes() const;
    uint8_t ledoutFromLists(int k) const;
    void showLedoutCaption(uint8_t value);
    void setSubaddressText(int i, uint8_t value);
    void showSlider(kit::BrightnessColumn* column, const char* unit);

    I2cBus& m_bus;
    const PwmProfile& m_profile;
    std::vector<std::pair<HtmlCheckBox*, const BoxFacts*>> m_boxes;
};

class TfrmPCA9634 : public PwmLedWindow {
    Q_OBJECT
public:
    TfrmPCA9634(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};
class TfrmPCA9633 : public PwmLedWindow {
    Q_OBJECT
public:
    TfrmPCA9633(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};
class TfrmPCA9635 : public PwmLedWindow {
    Q_OBJECT
public:
    TfrmPCA9635(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};
class TfrmPCA9626 : public PwmLedWindow {
    Q_OBJECT
public:
    TfrmPCA9626(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

void registerPwmLedWindows(WindowRegistry& registry, I2cBus& bus);

} // namespace i2c
