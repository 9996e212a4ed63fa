#pragma once
// What the constant-current LED driver windows (PCA9955A, PCA9956A,
// PCA9955) have in common: the register image, the duty-cycle columns, the
// output-gain spin boxes, the LED output lists, the group, offset and "all"
// registers, the sub-address edits, the mode boxes and the window's File
// menu. Each window states its own policy (which failed writes untick Auto
// Write, its texts) and keeps its own operations.

#include "chips/led/constant_current_facts.h"
#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AutoWriteBox;
class HexEdit;
class HexSpinBox;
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
class QToolButton;

namespace kit {
class AddressCombo;
class BrightnessColumn;
} // namespace kit

namespace i2c {

class ErrorFlagList;
class I2cBus;
class HtmlCheckBox;

class ConstantCurrentWindow : public ChipWindow {
    Q_OBJECT
public:
    // A mode box's captions: when the user clicks it, when Read All sets
    // it and when the Mode 2 Read button sets it (ticked / unticked).
    struct BoxCaptions {
        const char* clickedOn;
        const char* clickedOff;
        const char* readAllOn;
        const char* readAllOff;
        const char* readMode2On = nullptr;
        const char* readMode2Off = nullptr;
    };
    struct ModeBox {
        const char* name;      // objectName
        int bit;
        BoxCaptions captions;
        bool checked;          // at creation
        bool readOnly = false;
        const char* creation = nullptr;   // caption at creation, when not the clicked one
    };
    // What differs between the windows' handlers.
    struct Policy {
        bool untickEveryWrite = false;  // else only sliders and spin boxes
        bool full255Text = false;       // duty columns show "100 %" at 255
        bool pca9956aTexts = false;     // auto-increment texts of the PCA9956A
        double blinkDivisor = 15.26;    // GRPFREQ period (position + 1) / divisor
    };

    const cc::Layout& layout() const { return m_layout; }
    // The MODE1 boxes of the sub-addresses and All Call, alike in the family.
    static std::vector<ModeBox> addressBoxes();
    std::vector<uint8_t> RegisterImage;
    uint8_t DeviceAddress = 0x02;

    // ---- handlers shared by the family -----------------------------------
    void chbAutoWriteClick();
    void trbDCChange(int n);
    void trbGRPPWMChange();
    void trbGRPFREQChange();
    void trbPWM_AllChange();
    void spnIREFChange(int n);
    void spnIREFALLChange();
    void spnOffsetChange();
    void cmbLEDOUTChange(int k);
    void edtSUBADRChange(int i);
    virtual void modeBoxClick(HtmlCheckBox* box);
    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();
    // Windows with an address list, CLRERR, the Mode 2 Read button and the
    // error flags.
    void cmbAddressChange();
    void btnCLRERRClick();
    void btnReadMode2Click();
    void btnErrorFlagsClick();
    virtual void UpdateControls1(const uint8_t* ReadData);
    virtual void UpdateControls2(const uint8_t* ReadData);

    // ---- controls -----------------------------------------------------------
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReadAll = nullptr;
    QGroupBox* grbMode1 = nullptr;
    QGroupBox* grbMode2 = nullptr;
    QLabel* lblAutoIncrement = nullptr;
    std::vector<HtmlCheckBox*> mode1Boxes;
    std::vector<HtmlCheckBox*> mode2Boxes;
    QToolButton* btnCLRERR = nullptr;
    QPushButton* btnReadMode2 = nullptr;
    std::array<HexEdit*, 4> edtSUBADR{};   // SUBADR1-3, ALLCALLADR
    QTabWidget* pagRegisters = nullptr;
    std::vector<kit::BrightnessColumn*> PWMColumns;
    std::vector<HexSpinBox*> IREFEdits;
    std::vector<QComboBox*> cmbLED;
    kit::BrightnessColumn* colGRPPWM = nullptr;
    kit::BrightnessColumn* colGRPFREQ = nullptr;
    kit::BrightnessColumn* colPWMALL = nullptr;
    QSpinBox* spnOffset = nullptr;
    QLabel* lblOffset = nullptr;
    HexSpinBox* spnIREFALL = nullptr;
    std::vector<ErrorFlagList*> errorLists;
    QPushButton* btnErrorFlags = nullptr;

    HtmlCheckBox* modeBox(const QString& name) const;

protected:
    ConstantCurrentWindow(Host& host, I2cBus& bus, const cc::Layout& layout, Policy policy, QWidget* parent);

    I2cBus& bus() const { return m_bus; }

    // The 8-bit address of the next transfer; std::nullopt when there is
    // none to be had (the window has said why).
    virtual std::optional<uint8_t> transferAddress() { return DeviceAddress; }

    // Bus calls. std::nullopt: nothing was sent for want of an address.
    std::optional<uint8_t> writeByte(uint8_t reg, uint8_t value);
    // Writes a control's register when Auto Write is on; `unticks` says
    // whether a failure unticks Auto Write (beside the window's policy).
    void writeControl(uint8_t reg, uint8_t value, bool unticks);
    // One register read; status and data.
    struct Read {
        uint8_t status;
        uint8_t data;
    };
    std::optional<Read> readByte(uint8_t reg);
    // count registers from `first` (auto-increment); data empty on failure.
    struct Block {
        uint8_t status;
        std::vector<uint8_t> data;
    };
    Block readBlock(uint8_t control, int count);
    // One auto-increment write of `count` image bytes from `first`, the
    // reply read and judged.
    uint8_t writeBlock(uint8_t control, uint8_t first, int count);

    // Write All: image registers 0 .. firstCount - 1 from control byte 0x80,
    // then secondCount registers from secondFirst, each with the
    // auto-increment bit; each write's reply is read, a failure stops it,
    // and the status bar ends with the outcome.
    void writeAllInTwo(int firstCount, uint8_t secondFirst, int secondCount);
    // Read All: the same two blocks into UpdateControls1 and 2, then the
    // error flags; every step runs whatever the one before did.
    void readAllInTwo(int firstCount, uint8_t secondFirst, int secondCount);

    // Builders, in the order the windows use them.
    QComboBox* buildAddressCombo(const QStringList& items);
    QWidget* buildTopPanel(QWidget* addressControl, const QString& addressLabel);
    QGroupBox* buildModeGroup(int mode, const std::vector<ModeBox>& boxes, QWidget* extra);
    QGroupBox* buildSubaddressGroup();
    QWidget* buildPwmTab(int first, int count, int spacing);
    QWidget* buildLedOutTab();
    QWidget* buildIrefTab(int columns);
    QWidget* buildGroupControls();       // GRPPWM, GRPFREQ, PWMALL, OFFSET, IREFALL
    QWidget* buildErrorFlags(int listCount);
    void buildFileMenu(const std::vector<QAction*>& extraFirst = {});
    // Connects the shared handlers; creation sets the controls before it.
    void connectShared();
    void installKeyFilter();

    // Shows the mode boxes and group caption from a byte read (Read All).
    void showMode1(uint8_t value);
    void setModeBoxes(const std::vector<HtmlCheckBox*>& boxes, const std::vector<ModeBox>& facts, uint8_t value,
                      bool readMode2);
    // A MODE2 value from the Mode 2 Read button: "Mode2 = 0x.." and its boxes.
    void showMode2Read(uint8_t value);
    // The error flags of EFLAG register k into the rows of its LEDs.
    void showErrorFlags(int k, uint8_t value);
    // Reads EFLAG0.. in order; a failed read leaves its rows.
    void readErrorFlags();
    // The controls of the LED lists from LEDOUT bytes (no handler runs).
    void showLedOut(const uint8_t* ledout);
    void setSubaddressTexts(const uint8_t* values, bool runHandlers);

    const std::vector<ModeBox>& mode1Facts() const { return m_mode1; }
    const std::vector<ModeBox>& mode2Facts() const { return m_mode2; }
    void setModeFacts(std::vector<ModeBox> mode1, std::vector<ModeBox> mode2)
    {
        m_mode1 = std::move(mode1);
        m_mode2 = std::move(mode2);
    }
    const Policy& policy() const { return m_policy; }


private:
    QString dutyText(int position, bool fullAt255, const char* unit) const;

    I2cBus& m_bus;

    const cc::Layout& m_layout;
    const Policy m_policy;
    std::vector<ModeBox> m_mode1;
    std::vector<ModeBox> m_mode2;
};

} // namespace i2c
