#pragma once
// The PCF8563 real-time clock/calendar window: the sixteen registers in a
// grid, the clock, date and weekday with their arrows, control/status 1,
// reading the time (once or every 450 ms), the date, one register or all
// of them, writing one or all, and a Reset of the grid alone. The alarm,
// clock output, countdown timer and control/status 2 controls live in
// frm_pcf8563_alarm.cpp.
//
// Every control change builds its register's value, shows it in the grid
// and writes it while Auto Write is ticked. Showing a value read from the
// chip never writes (the handlers listen to user signals only).

#include "widgets/chip_window.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>

class HexEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kit {
class ArrowPair;
}

namespace i2c {

class I2cBus;

class TfrmPCF8563 : public ChipWindow {
    Q_OBJECT
public:
    explicit TfrmPCF8563(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The computer's time at creation (tests set their own).
    static std::function<QDateTime()> CurrentDateTime;

    static constexpr uint8_t kAddress = 0xA2;

    // ---- the unit's state ---------------------------------------------------------
    uint8_t ControlStatus1Shadow = 0;
    uint8_t ControlStatus2Shadow = 0;
    uint8_t ActiveRegister = 0;
    bool CyclicReadOn = false;
    std::array<uint8_t, 17> ReplyBuffer{};

    // What the displays show (a BCD digit above 9 shows as 9, so the clock
    // can read 39:79:79).
    int ClockHours = 0, ClockMinutes = 0, ClockSeconds = 0;
    int Day = 1, Month = 1, Year = 2000;
    int WeekdayTag = 1;
    int AlarmHours = 0, AlarmMinutes = 0, AlarmDay = 1;
    int AlarmWeekdayTag = 1;

    void WriteRegisterByte(uint8_t Register, uint8_t Value);

    // ---- display operations (write nothing) -----------------------------------------
    void UpdateRegister(int r, uint8_t v);
    void UpdateRegister0(uint8_t v);
    void UpdateRegister1(uint8_t v);
    void UpdateRegister2(uint8_t v);
    void UpdateRegister3(uint8_t v);
    void UpdateRegister4(uint8_t v);
    void UpdateRegister5(uint8_t v);
    void UpdateRegister6(uint8_t v);
    void UpdateRegister7(uint8_t v);
    void UpdateRegister8(uint8_t v);
    void UpdateRegister9(uint8_t v);
    void UpdateRegister10(uint8_t v);
    void UpdateRegister11(uint8_t v);
    void UpdateRegister12(uint8_t v);
    void UpdateRegister13(uint8_t v);
    void UpdateRegister14(uint8_t v);
    void UpdateRegister15(uint8_t v);

    // ---- clock update operations -------------------------------------------------------
    void UpdateClockSeconds(int NewClockSeconds);
    void UpdateClockMinutes(int NewClockMinutes);
    void UpdateClockHours(int NewClockHours);
    void UpdateClockDay(int NewClockDay);
    void UpdateClockMonth(int NewClockMonth);
    void UpdateClockYear(int NewYearData);

    // ---- handlers ---------------------------------------------------------------------
    void chbRegister0Click(QCheckBox* Sender);
    void chbVLClick();
    void spnSecondsUpClick();
    void spnSecondsDownClick();
    void spnMinutesUpClick();
    void spnMinutesDownClick();
    void spnHoursUpClick();
    void spnHoursDownClick();
    void spnDayUpClick();
    void spnDayDownClick();
    void spnMonthUpClick();
    void spnMonthDownClick();
    void spnYearUpClick();
    void spnYearDownClick();
    void spnWeekdayUpClick();
    void spnWeekdayDownClick();
    void stgRegistersSelectCell(int row);
    void ReadTimeClick();
    void btnReadDateClick();
    void btnCyclicClick();
    void TimerTimer();
    void CyclicRead();
    void btnReadRegisterClick();
    void btnWriteRegisterClick();
    void btnReadAllClick();
    void btnWriteAllClick();
    void btnResetClick();
    void FormDeactivate();

    // ---- alarm, clock output, timer, control/status 2 ---------------------------------------
    void chbRegister1Click(QCheckBox* Sender);
    void chbMinuteAlarmClick();
    void chbHourAlarmClick();
    void chbDayAlarmClick();
    void chbWeekdayAlarmClick();
    void spnAlarmMinutesUpClick();
    void spnAlarmMinutesDownClick();
    void spnAlarmHoursUpClick();
    void spnAlarmHoursDownClick();
    void spnAlarmDayUpClick();
    void spnAlarmDayDownClick();
    void spnAlarmWeekdayUpClick();
    void spnAlarmWeekdayDownClick();
    void AlarmMinuteUpdate(int NewAlarmMinute);
    void AlarmHourUpdate(int NewAlarmHour);
    void AlarmDayUpdate(int NewAlarmDay);
    void UpdateAlarmWeekday(int AlarmWeekday);
    void cmbCLKOUTChange();
    void cmbTimerChange();
    void edtTimerChange();

    // The grid cell of register r ("00".."FF").
    QString cell(int r) const;

    // ---- controls -------------------------------------------------------------------------
    QTableWidget* stgRegisters = nullptr;
    QLabel* lblActive = nullptr;
    QCheckBox* chbAutoWrite = nullptr;
    QPushButton* btnReadRegister = nullptr;
    QPushButton* btnWriteRegister = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReset = nullptr;
    QCheckBox* chbTEST1 = nullptr;
    QCheckBox* chbSTOP = nullptr;
    QCheckBox* chbTESTC = nullptr;
    QLCDNumber* Clock = nullptr;
    kit::ArrowPair* spnHours = nullptr;
    kit::ArrowPair* spnMinutes = nullptr;
    kit::ArrowPair* spnSeconds = nullptr;
    QCheckBox* chbVL = nullptr;
    QPushButton* btnReadTime = nullptr;
    QPushButton* btnCyclic = nullptr;
    QLCDNumber* LEDmonth = nullptr;
    QLCDNumber* LEDday = nullptr;
    QLCDNumber* LEDyear = nullptr;
    kit::ArrowPair* spnMonth = nullptr;
    kit::ArrowPair* spnDay = nullptr;
    kit::ArrowPair* spnYear = nullptr;
    kit::ArrowPair* spnWeekday = nullptr;
    QLabel* lblWeekday = nullptr;
    QPushButton* btnReadDate = nullptr;
    QTimer* Timer = nullptr;

    QCheckBox* chbTI = nullptr;
    QCheckBox* chbAF = nullptr;
    QCheckBox* chbTF = nullptr;
    QCheckBox* chbAIE = nullptr;
    QCheckBox* chbTIE = nullptr;
    QLCDNumber* AlarmClock = nullptr;
    kit::ArrowPair* spnAlarmHours = nullptr;
    kit::ArrowPair* spnAlarmMinutes = nullptr;
    QCheckBox* chbMinuteAlarm = nullptr;
    QCheckBox* chbHourAlarm = nullptr;
    QCheckBox* chbDayAlarm = nullptr;
    QCheckBox* chbWeekdayAlarm = nullptr;
    QLCDNumber* LEDalarmday = nullptr;
    kit::ArrowPair* spnAlarmDay = nullptr;
    QLabel* lblAlarmWeekday = nullptr;
    kit::ArrowPair* spnAlarmWeekday = nullptr;
    QCheckBox* chbCLKOUT = nullptr;
    QComboBox* cmbCLKOUT = nullptr;
    QCheckBox* chbTimerDisable = nullptr;
    QComboBox* cmbTimer = nullptr;
    HexEdit* edtTimer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildAlarmGroups();
    void connectAlarmGroups();
    void setHints();
    // Row r's value cell := v as two hex digits.
    void setCell(int r, uint8_t v);
    uint8_t cellValue(int r) const;
    // Shows r in the grid and writes it while Auto Write is ticked.
    void changeRegister(int r, uint8_t v);
    // A combined read of `count` registers from `first` into ReplyBuffer.
    uint8_t readRegisters(uint8_t first, int count);
    void showClock();
    void showDate();
    void showWeekday(int number);
    void showAlarmClock();
    void showAlarmDay();
    void setCyclic(bool running);

    I2cBus& m_bus;
};

} // namespace i2c
