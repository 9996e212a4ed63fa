/*
 * Declares the windows for the JC-42 DIMM temperature sensors: a common base, Jc42Window, and two
 * thin subclasses that each hand it their own static SharedState. The handlers for the three
 * temperature limits forward an index (0 for UBAT, 1 for LBAT, 2 for CAT) to one private helper
 * per action, so one set of code serves all three limits. A window keeps references to its bus and
 * to its class's state, and chip differences are chosen by the Kind it is built with.
 */
#pragma once
// The DIMM temperature sensor windows (JC-42 register set, 16-bit registers
// sent most significant byte first): TfrmSE98, also opened for the SE97,
// and TfrmSE97 for the SE97B, which differs in its SMBus and capability
// registers and some captions.
//
// All windows of one class share one state (address, configuration,
// limit shadows, error flag), as the user sees: choosing an address in one
// SE97B window makes every SE97B window use it. The two classes do not
// share with each other.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kit {
class AddressCombo;
class ArrowPair;
class GreyStartCheckBox;
class IndicatorLed;
} // namespace kit

class Host;

namespace i2c {

class I2cBus;

class Jc42Window : public ChipWindow {
    Q_OBJECT
public:
    // State shared by the windows of one class.
    struct SharedState {
        // Default bus address of the sensor, used by every window of a class until one of them
        // selects another.
        uint8_t DeviceAddress = 0x30;
        uint16_t ConfigurationWord = 0x0000;
        // With the unit at 1/16 °C, a value of 16 is 1 °C and 4 is 0.25 °C.
        int UBATValue = 0;     // 1/16 °C
        int LBATValue = 0;
        int CATValue = 0;
        uint8_t ErrorFlag = 0;
        std::array<uint8_t, 3> ReplyBuffer{};
        // The windows of the class, kept with the state the windows share.
        std::vector<Jc42Window*> windows;
    };
    // Even though this method is const, it returns a mutable reference because m_state is itself a
    // reference, so any window can change the state of all its siblings.
    SharedState& state() const { return m_state; }

    // Both accessors return a byte, not the 16-bit register value.
    uint8_t ReadRegisterWord(uint8_t reg);
    uint8_t WriteRegisterWord(uint8_t reg, uint16_t value);

    // ---- handlers ---------------------------------------------------------------------
    void cmbAddressChange();
    void btnReadLocalTempClick();
    void btnReadCONClick();
    void UpdateCON(uint16_t value);
    void chbConClick(QCheckBox* Sender);
    void cmbHENChange();
    void btnWriteCONClick();
    // A coarse step of 16 raises the limit by 1 °C, for example 400 (25 °C) becomes 416 (26 °C); a
    // fine step of 4 moves it by 0.25 °C.
    void spnUBATcourseUp() { stepLimit(0, +16); }
    void spnUBATcourseDown() { stepLimit(0, -16); }
    void spnUBATfineUp() { stepLimit(0, +4); }
    void spnUBATfineDown() { stepLimit(0, -4); }
    void spnLBATcourseUp() { stepLimit(1, +16); }
    void spnLBATcourseDown() { stepLimit(1, -16); }
    void spnLBATfineUp() { stepLimit(1, +4); }
    void spnLBATfineDown() { stepLimit(1, -4); }
    void spnCATcourseUp() { stepLimit(2, +16); }
    void spnCATcourseDown() { stepLimit(2, -16); }
    void spnCATfineUp() { stepLimit(2, +4); }
    void spnCATfineDown() { stepLimit(2, -4); }
    // The Display, Write and Read handlers use the same indices as the steppers: 0 for UBAT, 1 for
    // LBAT and 2 for CAT.
    void DisplayUBAT() { displayLimit(0); }
    void DisplayLBAT() { displayLimit(1); }
    void DisplayCAT() { displayLimit(2); }
    void btnWriteUBTClick() { writeLimit(0); }
    void btnWriteLBTClick() { writeLimit(1); }
    void btnWriteCTClick() { writeLimit(2); }
    void btnReadUBTClick() { readLimit(0); }
    void btnReadLBTClick() { readLimit(1); }
    void btnReadCATClick() { readLimit(2); }
    void chbSMBUSClick();
    void btnReadSMBusClick();
    void btnWriteSMBusClick();
    void btnCapabilityClick();
    void btnReadIDClick();
    void btnDeviceIDClick();
    void btnReadAllClick();
    void btnWriteAllClick();
    void chbAutoWriteClick();
    void btnCyclicReadClick();
    void TimerTimer();
    QTimer* Timer = nullptr;

    // ---- controls ---------------------------------------------------------------------
    kit::AddressCombo* cmbAddress = nullptr;
    QGroupBox* grbConfig = nullptr;
    kit::GreyStartCheckBox* chbSHMD = nullptr;
    kit::GreyStartCheckBox* chbCTLB = nullptr;
    kit::GreyStartCheckBox* chbAWLB = nullptr;
    kit::GreyStartCheckBox* chbCEVNT = nullptr;
    kit::GreyStartCheckBox* chbESTAT = nullptr;
    kit::GreyStartCheckBox* chbEOCTL = nullptr;
    kit::GreyStartCheckBox* chbCVO = nullptr;
    kit::GreyStartCheckBox* chEP = nullptr;
    kit::GreyStartCheckBox* chbEMD = nullptr;
    QComboBox* cmbHEN = nullptr;
    QPushButton* btnWriteCON = nullptr;
    QPushButton* btnReadCON = nullptr;
    QLabel* lblTemp = nullptr;
    QLabel* lblTempLocal = nullptr;
    QCheckBox* chbACT = nullptr;
    QCheckBox* chbAAW = nullptr;
    QCheckBox* chbBAW = nullptr;
    kit::IndicatorLed* LED = nullptr;
    QPushButton* btnLocalTemp = nullptr;
    QPushButton* btnCyclicRead = nullptr;
    // Indexed like the limit handlers, so each "which" value picks the matching arrow pair and
    // labels.
    std::array<kit::ArrowPair*, 3> course{};   // spnUBATcourse, spnLBATcourse, spnCATcourse
    std::array<kit::ArrowPair*, 3> fine{};     // spnUBATfine, ...
    std::array<QLabel*, 3> limitHex{};          // lblUBAT, lblLBAT, lblCATH
    std::array<QLabel*, 3> limitText{};         // lblUBT, lblLBT, lblCAT
    QGroupBox* grbSMBus = nullptr;
    QCheckBox* chbSTMOUT = nullptr;
    // Only one of chbSALRT and chbSDTO fits a given window, depending on its Kind.
    QCheckBox* chbSALRT = nullptr;          // SE98
    QCheckBox* chbSDTO = nullptr;           // SE97B
    QCheckBox* chbEvntSleep = nullptr;
    QCheckBox* chbIntClear = nullptr;
    QCheckBox* chbFlagUpdate = nullptr;
    QCheckBox* chbDisableARA = nullptr;
    QPushButton* btnWriteSMBus = nullptr;
    QPushButton* btnReadSMBus = nullptr;
    QGroupBox* grbCapability = nullptr;
    std::vector<QCheckBox*> capabilityBoxes;   // bit order of the register
    QPushButton* btnCapability = nullptr;
    QLabel* lblID = nullptr;
    QPushButton* btnReadID = nullptr;
    QLabel* lblDeviceID = nullptr;
    QPushButton* btnDeviceID = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReadAll = nullptr;
    QCheckBox* chbAutoWrite = nullptr;

protected:
    // SE98 also serves the SE97, and SE97B is what TfrmSE97 uses.
    enum class Kind { SE98, SE97B };
    // Protected, so a window is only made through a subclass, which supplies its own shared()
    // state.
    Jc42Window(Host& host, I2cBus& bus, Kind kind, SharedState& state, QWidget* parent);
    ~Jc42Window() override;

    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QGroupBox* buildLimitGroup(int which);
    QGroupBox* buildSmbusGroup();
    uint16_t smbusValue() const;
    void showSmbus(uint16_t value);
    // Returns a reference to the shadow of the given limit, so callers can change it in place.
    int& shadow(int which);
    void stepLimit(int which, int delta);
    void displayLimit(int which);
    void writeLimit(int which);
    void readLimit(int which);
    void setCyclic(bool running);
    QString autoWriteCaption(bool on) const;
    void showAutoWrite(bool on);

    // Held by reference: the bus and the shared state must outlive the window.
    I2cBus& m_bus;
    const Kind m_kind;
    SharedState& m_state;
    // Per window, unlike SharedState, so cyclic reading in one window does not start it in the
    // others.
    bool m_cyclic = false;
    // The configuration-bit checkboxes, kept together for handling as a group.
    std::vector<QCheckBox*> m_configBoxes;
};

class TfrmSE98 : public Jc42Window {
    Q_OBJECT
public:
    explicit TfrmSE98(Host& host, I2cBus& bus, QWidget* parent = nullptr);
    // The one state shared by all TfrmSE98 windows.
    static SharedState& shared();
};

// The SE97B window.
class TfrmSE97 : public Jc42Window {
    Q_OBJECT
public:
    explicit TfrmSE97(Host& host, I2cBus& bus, QWidget* parent = nullptr);
    // Separate from TfrmSE98::shared, so SE97B windows keep their own address and shadows.
    static SharedState& shared();
};

} // namespace i2c
