#pragma once
// The LM75-type sensor windows: the LM75A/LM75B window, and the PCT2075 and
// PCT2202 windows that are the same except where their chips differ (a
// poll loop, limits typed in degrees, the PCT2075's idle time, the
// PCT2202's 16-bit configuration and finer temperature).
//
// Temperature, Thyst and TOS are words, the configuration a byte (a word
// on the PCT2202). A word transfer whose packet does not go out in full
// records 170, a byte transfer 255; a reply without its status byte or
// data counts as 255 and changes nothing.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <QPointer>

#include <array>
#include <cstdint>

class AutoWriteBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kit {
class AddressCombo;
class ArrowPair;
}

class Host;

namespace i2c {

class I2cBus;

class Lm75FamilyWindow : public ChipWindow {
    Q_OBJECT
public:
    enum class Part { LM75A, PCT2075, PCT2202 };
    Part part() const { return m_part; }

    // ---- the unit's state --------------------------------------------------
    uint8_t DeviceAddress = 0x90;
    uint16_t ConfigShadow = 0;       // a byte except on the PCT2202
    int ThystShadow = 150;           // half degrees, -256 .. 255
    int TOSShadow = 160;
    uint8_t TidleShadow = 1;         // PCT2075: 100 ms units
    std::array<uint8_t, 3> ReplyBuffer{};
    bool PollActive = false;
    bool ThystEdited = false;
    bool TOSEdited = false;
    bool TidleEdited = false;

    // ---- transfers (each returns the status it stored in ReplyBuffer) ------
    uint8_t WriteByte(uint8_t subaddress, uint8_t DataByte);
    uint8_t ReadByte(uint8_t subaddress);
    uint8_t ReadWord(uint8_t subaddress);
    uint8_t WriteWord(uint8_t subaddress, uint16_t WriteData);

    // ---- register operations ------------------------------------------------
    uint8_t ReadTemp();
    uint8_t ReadThyst();
    uint8_t ReadTOS();
    uint8_t ReadConfig();
    uint8_t ReadTIDLE();
    uint8_t WriteConfig();
    uint8_t WriteThyst();
    uint8_t WriteTOS();
    uint8_t WriteTIDLE();

    // ---- handlers --------------------------------------------------------------
    void cmbAddressChange();
    void chbAutoWriteClick();
    void btnReadTempClick() { ReadTemp(); }
    void btnReadThystClick() { ReadThyst(); }
    void btnWriteThystClick() { WriteThyst(); }
    void btnReadTOSClick() { ReadTOS(); }
    void btnWriteTOSClick() { WriteTOS(); }
    void btnReadConfigClick() { ReadConfig(); }
    void btnWriteConfigClick() { WriteConfig(); }
    void btnWriteTIDLEClick() { WriteTIDLE(); }
    void btnReadIDLEClick() { ReadTIDLE(); }
    void spnThystTempUpClick();
    void spnThystTempDownClick();
    void spnTOSTempUpClick();
    void spnTOSTempDownClick();
    void spnTidleUpClick();
    void spnTidleDownClick();
    void edtThystCalculate();
    void edtTOSCalculate();
    void edtTidleExit();
    // The configuration lists (which exist depends on the part).
    void cmbShutdownChange();
    void cmbOSModeChange();
    void cmbPolarityChange();
    void cmbOSFaultChange();
    void cmbOSChange();
    void cmbTMModeChange();
    void cmbConversionChange();
    void btnReadAllClick();
    void btnWriteAllClick();
    // The poll button, and one pass of its loop (a zero-time timer runs
    // the passes, so nothing nests an event loop).
    void btnPollClick();
    void pollTick();
    QTimer* pollTimer() const { return m_pollTimer; }

    // ---- controls ------------------------------------------------------------------
    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QGroupBox* grbTemperature = nullptr;
    QPushButton* btnReadTemp = nullptr;
    QPushButton* btnPoll = nullptr;          // PCT only
    QLabel* txtTempHex = nullptr;
    QLabel* txtTemp = nullptr;
    QPushButton* btnReadThyst = nullptr;
    QPushButton* btnWriteThyst = nullptr;
    kit::ArrowPair* spnThyst = nullptr;
    QLabel* txtThystHex = nullptr;
    QLabel* txtThyst = nullptr;              // LM75A
    QLineEdit* edtThyst = nullptr;           // PCT
    QPushButton* btnReadTOS = nullptr;
    QPushButton* btnWriteTOS = nullptr;
    kit::ArrowPair* spnTOS = nullptr;
    QLabel* txtTOSHex = nullptr;
    QLabel* txtTOS = nullptr;                // LM75A
    QLineEdit* edtTOS = nullptr;             // PCT
    QGroupBox* grbTidle = nullptr;           // PCT2075
    kit::ArrowPair* spnTidle = nullptr;
    QLabel* txtTidleHex = nullptr;
    QLineEdit* edtTidle = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;   // idle time Write
    QPushButton* AdvGlowButton2 = nullptr;   // idle time Read
    QGroupBox* grbConfig = nullptr;
    QLabel* txtConfig = nullptr;
    QPushButton* btnReadConfig = nullptr;
    QPushButton* btnWriteConfig = nullptr;
    QComboBox* cmbShutdown = nullptr;
    QComboBox* cmbOSMode = nullptr;          // LM75A, PCT2075
    QComboBox* cmbPolarity = nullptr;
    QComboBox* cmbOSFault = nullptr;
    QComboBox* cmbOS = nullptr;              // PCT2202
    QComboBox* cmbResolution = nullptr;
    QComboBox* cmbTMMode = nullptr;
    QComboBox* cmbConversion = nullptr;
    QCheckBox* chbAL = nullptr;

protected:
    Lm75FamilyWindow(Host& host, I2cBus& bus, Part part, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool typedLimits() const { return m_part != Part::LM75A; }
    void buildUi();
    QGroupBox* buildLimitGroup(bool tos);
    QGroupBox* buildTidleGroup();
    QGroupBox* buildConfigGroup();
    uint8_t transfer(const std::vector<uint8_t>& packet, int dataBytes, uint8_t shortSendStatus);
    uint8_t readLimit(bool tos);
    uint8_t writeLimit(bool tos);
    void stepLimit(bool tos, int delta);
    void showLimit(bool tos, bool shortest);
    void calculateLimit(bool tos);
    void stepTidle(int delta);
    void showTidle();
    // A configuration field from a list: clear `mask` bits, set `value`.
    void changeConfig(uint16_t keep, uint16_t set);
    void showConfig();
    void endPoll();

    I2cBus& m_bus;
    const Part m_part;
    QTimer* m_pollTimer = nullptr;
    ReentryGuard m_writeAllGuard;
};

class TfrmLM75A : public Lm75FamilyWindow {
    Q_OBJECT
public:
    explicit TfrmLM75A(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmPCT2075 : public Lm75FamilyWindow {
    Q_OBJECT
public:
    explicit TfrmPCT2075(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

// The PCT2202 window keeps the name "2022" throughout.
class TfrmPCT2022 : public Lm75FamilyWindow {
    Q_OBJECT
public:
    explicit TfrmPCT2022(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

} // namespace i2c
