// The clock window's alarm, clock output, countdown timer and
// control/status 2 groups: their controls, what a user's change does, and
// how registers 01 and 09 to 0F are shown when read or reset.

#include "chips/kit/arrow_pair.h"
#include "chips/rtc/frm_pcf8563.h"
#include "chips/rtc/rtc_ui.h"
#include "chips/sensor/sensor_kit.h"
#include "core/bcd_clock.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QVBoxLayout>

namespace i2c {

namespace rtc = core::rtc;
using namespace rtc_ui;
using sensor::FlagColour;
using sensor::makeGroup;
using sensor::showFlag;

namespace {

// The alarm boxes: register, caption ticked and unticked as a click shows it.
struct AlarmBox {
    // Register address this box's alarm bit belongs to, 0x09 to 0x0C as the constants below give
    // it.
    int reg;
    // Caption shown while the box is ticked; alarmDisable sets bit 7 of the register in that
    // state.
    const char* disabled;
    // Caption shown while the box is unticked; alarmDisable clears bit 7 of the register in that
    // state.
    const char* enabled;
};
// Minutes, hours and day share one caption pair for both clicks and reads; only the weekday has
// two pairs.
constexpr AlarmBox kMinuteAlarm{0x09, "Minute Alarm Disabled", "Minute Alarm Enabled"};
constexpr AlarmBox kHourAlarm{0x0A, "Hour Alarm Disabled", "Hour Alarm Enabled"};
constexpr AlarmBox kDayAlarm{0x0B, "Day Alarm Disabled", "Day Alarm Enabled"};
// A click says "Alm"; reading or resetting the register says "Alarm".
constexpr AlarmBox kWeekdayAlarmClick{0x0C, "Weekday Alm Disabled", "Weekday Alm Enabled"};
// Used for the initial caption in buildAlarmGroups and when register 0C is read or reset.
constexpr AlarmBox kWeekdayAlarmShown{0x0C, "Weekday Alarm Disabled", "Weekday Alarm Enabled"};

QWidget* labelled(QWidget* parent, const char* caption, QWidget* control)
{
    // Turns the Latin-1 caption into a QString so callers can pass plain literals.
    return sensor::labelled(parent, QString::fromLatin1(caption), control);
}

} // namespace

// Builds the panel from top to bottom: Control/Status 2, the alarm time and alarm date groups side
// by side, CLKOUT, then the countdown timer. The caller places the returned panel, and
// connectAlarmGroups must run after this because it uses the pointers set here.
QWidget* TfrmPCF8563::buildAlarmGroups()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    // With zero margins the panel lines up with the groups beside it instead of adding its own
    // inset.
    column->setContentsMargins(0, 0, 0, 0);

    auto* grbControl2 = makeGroup(panel, QStringLiteral("grbControlStatus2"), QStringLiteral("Control/Status 2"));
    auto* c2 = new QHBoxLayout(grbControl2);
    // The numbers 16, 8, 4, 2 and 1 match the masks 0x10 to 0x01 that UpdateRegister1 tests for
    // these same boxes.
    chbTI = makeBox(grbControl2, "chbTI", QStringLiteral("TI/TP"), 16);
    chbAF = makeBox(grbControl2, "chbAF", QStringLiteral("AF"), 8);
    chbTF = makeBox(grbControl2, "chbTF", QStringLiteral("TF"), 4);
    chbAIE = makeBox(grbControl2, "chbAIE", QStringLiteral("AIE"), 2);
    chbTIE = makeBox(grbControl2, "chbTIE", QStringLiteral("TIE"), 1);
    for (QCheckBox* b : {chbTI, chbAF, chbTF, chbAIE, chbTIE})
        c2->addWidget(b);
    column->addWidget(grbControl2);

    auto* alarmRow = new QHBoxLayout;
    auto* grbAlarm = makeGroup(panel, QStringLiteral("grbAlarmTime"), QStringLiteral("Set Alarm Time"));
    auto* a = new QGridLayout(grbAlarm);
    a->addWidget(new QLabel(QStringLiteral("Hour  Min."), grbAlarm), 0, 0, 1, 3);
    AlarmClock = makeDisplay(grbAlarm, "AlarmClock", 5);
    spnAlarmHours = makeArrows(grbAlarm, "spnAlarmHours");
    spnAlarmMinutes = makeArrows(grbAlarm, "spnAlarmMinutes");
    a->addWidget(AlarmClock, 1, 0, 1, 3);
    a->addLayout(arrowsUnder({spnAlarmHours, spnAlarmMinutes}), 2, 0, 1, 3);
    chbMinuteAlarm = makeBox(grbAlarm, "chbMinuteAlarm", QString::fromLatin1(kMinuteAlarm.disabled));
    chbHourAlarm = makeBox(grbAlarm, "chbHourAlarm", QString::fromLatin1(kHourAlarm.disabled));
    chbDayAlarm = makeBox(grbAlarm, "chbDayAlarm", QString::fromLatin1(kDayAlarm.disabled));
    // The weekday box starts with the "Alarm" wording that reads use, not the "Alm" wording that
    // clicks use.
    chbWeekdayAlarm = makeBox(grbAlarm, "chbWeekdayAlarm", QString::fromLatin1(kWeekdayAlarmShown.disabled));
    int row = 3;
    for (QCheckBox* b : {chbMinuteAlarm, chbHourAlarm, chbDayAlarm, chbWeekdayAlarm}) {
        // Every alarm box starts ticked, which alarmDisable treats as disabled (bit 7 set), so the
        // "Disabled" captions above match.
        b->setChecked(true);
        a->addWidget(b, row++, 0, 1, 3);
    }
    alarmRow->addWidget(grbAlarm);

    auto* grbAlarmDate = makeGroup(panel, QStringLiteral("grbAlarmDate"), QStringLiteral("Alarm Date"));
    auto* ad = new QGridLayout(grbAlarmDate);
    ad->addWidget(new QLabel(QStringLiteral("Day"), grbAlarmDate), 0, 0, 1, 2);
    LEDalarmday = makeDisplay(grbAlarmDate, "LEDalarmday", 2);
    spnAlarmDay = makeArrows(grbAlarmDate, "spnAlarmDay");
    ad->addWidget(LEDalarmday, 1, 0);
    ad->addWidget(spnAlarmDay, 1, 1);
    ad->addWidget(new QLabel(QStringLiteral("Weekday"), grbAlarmDate), 2, 0, 1, 2);
    lblAlarmWeekday = new QLabel(QStringLiteral("SUN"), grbAlarmDate);
    lblAlarmWeekday->setObjectName(QStringLiteral("lblAlarmWeekday"));
    spnAlarmWeekday = makeArrows(grbAlarmDate, "spnAlarmWeekday");
    ad->addWidget(lblAlarmWeekday, 3, 0);
    ad->addWidget(spnAlarmWeekday, 3, 1);
    // The stretch row below the weekday keeps the day and weekday controls packed at the top of
    // their group.
    ad->setRowStretch(4, 1);
    alarmRow->addWidget(grbAlarmDate, 0, Qt::AlignTop);
    column->addLayout(alarmRow);

    auto* grbClkout = makeGroup(panel, QStringLiteral("grbCLKOUT"), QStringLiteral("CLKOUT control"));
    auto* co = new QHBoxLayout(grbClkout);
    chbCLKOUT = makeBox(grbClkout, "chbCLKOUT", QStringLiteral("CLKOUT active"));
    // Starts ticked, which cmbCLKOUTChange turns into bit 7 of register 0D.
    chbCLKOUT->setChecked(true);
    // The item index is the two low bits of register 0D: 32.768 kHz is 0 and 1 Hz is 3, as
    // UpdateRegister13 and cmbCLKOUTChange use it.
    cmbCLKOUT = sensor::makeCombo(grbClkout, QStringLiteral("cmbCLKOUT"),
                                  {QStringLiteral("32.768 kHz"), QStringLiteral("1024 Hz"), QStringLiteral("32 Hz"),
                                   QStringLiteral("1 Hz")});
    co->addWidget(chbCLKOUT, 0, Qt::AlignBottom);
    co->addWidget(labelled(grbClkout, "Frequency", cmbCLKOUT));
    column->addWidget(grbClkout);

    auto* grbTimer = makeGroup(panel, QStringLiteral("grbTimer"), QStringLiteral("Timer Control"));
    auto* tc = new QGridLayout(grbTimer);
    chbTimerDisable = makeBox(grbTimer, "chbTimerDisable", QStringLiteral("Timer Disabled"));
    // Same index-to-bits rule as CLKOUT, for the two low bits of register 0E.
    cmbTimer = sensor::makeCombo(grbTimer, QStringLiteral("cmbTimer"),
                                 {QStringLiteral("4096 Hz"), QStringLiteral("64 Hz"), QStringLiteral("1Hz"),
                                  QStringLiteral("1/60 Hz")});
    // Two hex digits hold one byte for register 0F; the Pad rule fills out a short entry when the
    // edit is left.
    edtTimer = new HexEdit(grbTimer, 2);
    edtTimer->setObjectName(QStringLiteral("edtTimer"));
    edtTimer->setExitRule(HexEdit::ExitRule::Pad);
    edtTimer->setText(QStringLiteral("FF"));
    edtTimer->setMaximumWidth(60);
    tc->addWidget(chbTimerDisable, 0, 0, 1, 2);
    tc->addWidget(labelled(grbTimer, "Countdown Frequency", cmbTimer), 1, 0);
    tc->addWidget(labelled(grbTimer, "Timer (hex)", edtTimer), 1, 1);
    column->addWidget(grbTimer);
    column->addStretch(1);
    return panel;
}

// Only user signals are connected. QCheckBox::clicked does not fire on setChecked and
// QComboBox::activated does not fire on setCurrentIndex, so the UpdateRegister display calls never
// write back to the chip.
void TfrmPCF8563::connectAlarmGroups()
{
    for (QCheckBox* b : {chbTI, chbAF, chbTF, chbAIE, chbTIE})
        connect(b, &QCheckBox::clicked, this, [this, b] { chbRegister1Click(b); });
    connect(chbMinuteAlarm, &QCheckBox::clicked, this, &TfrmPCF8563::chbMinuteAlarmClick);
    connect(chbHourAlarm, &QCheckBox::clicked, this, &TfrmPCF8563::chbHourAlarmClick);
    connect(chbDayAlarm, &QCheckBox::clicked, this, &TfrmPCF8563::chbDayAlarmClick);
    connect(chbWeekdayAlarm, &QCheckBox::clicked, this, &TfrmPCF8563::chbWeekdayAlarmClick);
    connect(spnAlarmMinutes, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnAlarmMinutesUpClick);
    connect(spnAlarmMinutes, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnAlarmMinutesDownClick);
    connect(spnAlarmHours, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnAlarmHoursUpClick);
    connect(spnAlarmHours, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnAlarmHoursDownClick);
    connect(spnAlarmDay, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnAlarmDayUpClick);
    connect(spnAlarmDay, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnAlarmDayDownClick);
    connect(spnAlarmWeekday, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnAlarmWeekdayUpClick);
    connect(spnAlarmWeekday, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnAlarmWeekdayDownClick);
    // The box and the combo both rebuild register 0D from both controls, so changing either one
    // writes the whole register.
    connect(chbCLKOUT, &QCheckBox::clicked, this, &TfrmPCF8563::cmbCLKOUTChange);
    connect(cmbCLKOUT, &QComboBox::activated, this, &TfrmPCF8563::cmbCLKOUTChange);
    // Likewise, register 0E is rebuilt from the disable box and the frequency combo together.
    connect(chbTimerDisable, &QCheckBox::clicked, this, &TfrmPCF8563::cmbTimerChange);
    connect(cmbTimer, &QComboBox::activated, this, &TfrmPCF8563::cmbTimerChange);
    // A change counts once the edit holds two digits, or leaving it
    // completed the text ("7" -> "07", empty -> "00").
    connect(edtTimer, &HexEdit::valueCommitted, this, &TfrmPCF8563::edtTimerChange);
}

// ---- displays ---------------------------------------------------------------------------------

void TfrmPCF8563::showAlarmClock()
{
    AlarmClock->display(QString::fromStdString(rtc::clockText(AlarmHours, AlarmMinutes)));
}

void TfrmPCF8563::showAlarmDay()
{
    // Always shows two digits: a day of 7 shows as "07".
    LEDalarmday->display(QStringLiteral("%1").arg(AlarmDay, 2, 10, QLatin1Char('0')));
}

void TfrmPCF8563::UpdateRegister1(uint8_t v)
{
    // Only bits 4 to 0 are kept, so a read of 0xFF leaves the shadow and the cell at 0x1F.
    ControlStatus2Shadow = v & 0x1F;
    setCell(0x01, ControlStatus2Shadow);
    const std::pair<QCheckBox*, uint8_t> boxes[] = {{chbTI, 0x10}, {chbAF, 0x08}, {chbTF, 0x04}, {chbAIE, 0x02}, {chbTIE, 0x01}};
    for (const auto& [box, bit] : boxes)
        showFlag(box, v & bit, box->text(), box->text(), FlagColour::None);
}

void TfrmPCF8563::UpdateRegister9(uint8_t v)
{
    // The cell holds the full byte including bit 7, while the minutes come from bits 6 to 0: 0x85
    // gives bit 7 set and minute 5.
    setCell(0x09, v);
    AlarmMinutes = rtc::bcdToBin(v & 0x7F);
    showAlarmClock();
    showFlag(chbMinuteAlarm, v & 0x80, QString::fromLatin1(kMinuteAlarm.disabled),
             QString::fromLatin1(kMinuteAlarm.enabled), FlagColour::None);
}

void TfrmPCF8563::UpdateRegister10(uint8_t v)
{
    // Bit 6 is dropped from the cell: a read of 0xE3 shows as A3.
    setCell(0x0A, v & 0xBF);
    AlarmHours = rtc::alarmHourShown(v);
    showAlarmClock();
    showFlag(chbHourAlarm, v & 0x80, QString::fromLatin1(kHourAlarm.disabled), QString::fromLatin1(kHourAlarm.enabled),
             FlagColour::None);
}

void TfrmPCF8563::UpdateRegister11(uint8_t v)
{
    // Same rule as register 0A: bit 6 is cleared before the value reaches the grid.
    setCell(0x0B, v & 0xBF);
    AlarmDay = rtc::alarmDayShown(v);
    showAlarmDay();
    showFlag(chbDayAlarm, v & 0x80, QString::fromLatin1(kDayAlarm.disabled), QString::fromLatin1(kDayAlarm.enabled),
             FlagColour::None);
}

void TfrmPCF8563::UpdateRegister12(uint8_t v)
{
    // Only bit 7 and the three weekday bits are kept: 0x8F shows as 87.
    setCell(0x0C, v & 0x87);
    showFlag(chbWeekdayAlarm, v & 0x80, QString::fromLatin1(kWeekdayAlarmShown.disabled),
             QString::fromLatin1(kWeekdayAlarmShown.enabled), FlagColour::None);
    AlarmWeekdayTag = rtc::alarmWeekdayShown(v);
    // A number the chip does not count (7) has no name: the label stays.
    if (const std::string name = rtc::weekdayName(AlarmWeekdayTag); !name.empty())
        lblAlarmWeekday->setText(QString::fromStdString(name));
}

void TfrmPCF8563::UpdateRegister13(uint8_t v)
{
    // Bit 7 and the two frequency bits are kept; v & 3 is always 0 to 3, so it always names one of
    // the four combo items.
    setCell(0x0D, v & 0x83);
    // These captions are capitalised differently from the ones cmbCLKOUTChange sets after a click.
    showFlag(chbCLKOUT, v & 0x80, QStringLiteral("CLKOUT Active"), QStringLiteral("CLKOUT Inactive"), FlagColour::None);
    cmbCLKOUT->setCurrentIndex(v & 3);
}

void TfrmPCF8563::UpdateRegister14(uint8_t v)
{
    setCell(0x0E, v & 0x83);
    showFlag(chbTimerDisable, v & 0x80, QStringLiteral("Timer Enabled"), QStringLiteral("Timer Disabled"),
             FlagColour::None);
    cmbTimer->setCurrentIndex(v & 3);
}

void TfrmPCF8563::UpdateRegister15(uint8_t v)
{
    setCell(0x0F, v);
    edtTimer->setByte(v);
}

// ---- user changes -----------------------------------------------------------------------------

void TfrmPCF8563::chbRegister1Click(QCheckBox* Sender)
{
    // The Tag property holds the single bit this box stands for; the box's new tick state sets or
    // clears that bit in the shadow.
    const uint8_t tag = uint8_t(Sender->property("Tag").toInt());
    if (Sender->isChecked())
        ControlStatus2Shadow |= tag;
    else
        ControlStatus2Shadow &= uint8_t(~tag);
    // Worked example: with a shadow of 0x03 and AF (8) ticked, the shadow becomes 0x0B. The mask
    // keeps any tag out of bits 5 to 7.
    ControlStatus2Shadow &= 0x1F;
    changeRegister(0x01, ControlStatus2Shadow);
}

namespace {
// The alarm register of `box` from its cell, with AE as the box says.
uint8_t alarmDisable(QCheckBox* box, const AlarmBox& texts, uint8_t cellValue)
{
    // A ticked box means the alarm is disabled. The caption follows the tick, and only bit 7 of
    // the cell byte changes: a cell of 0x25 becomes 0xA5 when ticked and stays 0x25 when unticked.
    const bool disabled = box->isChecked();
    box->setText(QString::fromLatin1(disabled ? texts.disabled : texts.enabled));
    return disabled ? uint8_t(cellValue | 0x80) : uint8_t(cellValue & 0x7F);
}
} // namespace

void TfrmPCF8563::chbMinuteAlarmClick()
{
    // The value starts from the grid cell, not from AlarmMinutes, so the minutes already shown in
    // the grid are kept and only the alarm bit changes.
    changeRegister(0x09, alarmDisable(chbMinuteAlarm, kMinuteAlarm, cellValue(0x09)));
}

void TfrmPCF8563::chbHourAlarmClick()
{
    changeRegister(0x0A, alarmDisable(chbHourAlarm, kHourAlarm, cellValue(0x0A)));
}

void TfrmPCF8563::chbDayAlarmClick()
{
    changeRegister(0x0B, alarmDisable(chbDayAlarm, kDayAlarm, cellValue(0x0B)));
}

void TfrmPCF8563::chbWeekdayAlarmClick()
{
    // Uses the "Alm" captions, which differ from the wording shown after a read.
    changeRegister(0x0C, alarmDisable(chbWeekdayAlarm, kWeekdayAlarmClick, cellValue(0x0C)));
}

void TfrmPCF8563::spnAlarmMinutesUpClick()
{
    // The number is stepped within 0 to 59 and shown first; AlarmMinuteUpdate then builds the
    // register from the new value.
    AlarmMinutes = rtc::stepUp(AlarmMinutes, 0, 59);
    showAlarmClock();
    AlarmMinuteUpdate(AlarmMinutes);
}

void TfrmPCF8563::spnAlarmMinutesDownClick()
{
    AlarmMinutes = rtc::stepDown(AlarmMinutes, 0, 59);
    showAlarmClock();
    AlarmMinuteUpdate(AlarmMinutes);
}

void TfrmPCF8563::spnAlarmHoursUpClick()
{
    AlarmHours = rtc::stepUp(AlarmHours, 0, 23);
    showAlarmClock();
    AlarmHourUpdate(AlarmHours);
}

void TfrmPCF8563::spnAlarmHoursDownClick()
{
    AlarmHours = rtc::stepDown(AlarmHours, 0, 23);
    showAlarmClock();
    AlarmHourUpdate(AlarmHours);
}

void TfrmPCF8563::spnAlarmDayUpClick()
{
    AlarmDay = rtc::stepUp(AlarmDay, 1, 31);
    showAlarmDay();
    AlarmDayUpdate(AlarmDay);
}

void TfrmPCF8563::spnAlarmDayDownClick()
{
    AlarmDay = rtc::stepDown(AlarmDay, 1, 31);
    showAlarmDay();
    AlarmDayUpdate(AlarmDay);
}

void TfrmPCF8563::spnAlarmWeekdayUpClick()
{
    AlarmWeekdayTag = rtc::stepUp(AlarmWeekdayTag, rtc::kFirstWeekday, rtc::kLastWeekday);
    UpdateAlarmWeekday(AlarmWeekdayTag);
}

void TfrmPCF8563::spnAlarmWeekdayDownClick()
{
    AlarmWeekdayTag = rtc::stepDown(AlarmWeekdayTag, rtc::kFirstWeekday, rtc::kLastWeekday);
    UpdateAlarmWeekday(AlarmWeekdayTag);
}

void TfrmPCF8563::AlarmMinuteUpdate(int NewAlarmMinute)
{
    // The value is packed as BCD, and bit 7 is added while the box is ticked: minute 45 becomes
    // 0x45, or 0xC5 when ticked.
    uint8_t r = rtc::binToBcd(NewAlarmMinute);
    if (chbMinuteAlarm->isChecked())
        r |= 0x80;
    changeRegister(0x09, r);
}

void TfrmPCF8563::AlarmHourUpdate(int NewAlarmHour)
{
    // Same packing for hours 0 to 23: hour 9 becomes 0x09, or 0x89 when ticked.
    uint8_t r = rtc::binToBcd(NewAlarmHour);
    if (chbHourAlarm->isChecked())
        r |= 0x80;
    changeRegister(0x0A, r);
}

void TfrmPCF8563::AlarmDayUpdate(int /*NewAlarmDay*/)
{
    // The day the display shows.
    uint8_t r = rtc::binToBcd(AlarmDay);
    // As with the other alarm registers, a ticked box sets bit 7: day 31 becomes 0x31, or 0xB1
    // when ticked.
    if (chbDayAlarm->isChecked())
        r |= 0x80;
    changeRegister(0x0B, r);
}

void TfrmPCF8563::UpdateAlarmWeekday(int AlarmWeekday)
{
    if (const std::string name = rtc::weekdayName(AlarmWeekday); !name.empty())
        lblAlarmWeekday->setText(QString::fromStdString(name));
    // The weekday number is written as plain binary without BCD conversion: 3 with the box ticked
    // gives 0x83.
    uint8_t r = uint8_t(AlarmWeekday);
    if (chbWeekdayAlarm->isChecked())
        r |= 0x80;
    changeRegister(0x0C, r);
}

void TfrmPCF8563::cmbCLKOUTChange()
{
    // currentIndex is -1 when the combo has no current item; max clamps that to 0 so the cast
    // cannot produce 0xFF. Index 2 with the box ticked gives 0x82.
    uint8_t r = uint8_t(std::max(cmbCLKOUT->currentIndex(), 0));
    if (chbCLKOUT->isChecked()) {
        chbCLKOUT->setText(QStringLiteral("CLKOUT active"));
        r |= 0x80;
    } else {
        chbCLKOUT->setText(QStringLiteral("CLKOUT inactive"));
    }
    changeRegister(0x0D, r);
}

void TfrmPCF8563::cmbTimerChange()
{
    // Same clamp as CLKOUT. Here a ticked box is captioned "Timer Enabled" and sets bit 7 of
    // register 0E.
    uint8_t r = uint8_t(std::max(cmbTimer->currentIndex(), 0));
    if (chbTimerDisable->isChecked()) {
        chbTimerDisable->setText(QStringLiteral("Timer Enabled"));
        r |= 0x80;
    } else {
        chbTimerDisable->setText(QStringLiteral("Timer Disabled"));
    }
    changeRegister(0x0E, r);
}

void TfrmPCF8563::edtTimerChange()
{
    const auto v = edtTimer->byteValue();
    // byteValue yields nothing when the text is not a valid byte; the length check also keeps a
    // single digit typed mid-entry from being written.
    if (v && edtTimer->text().size() == 2)
        changeRegister(0x0F, *v);
}

} // namespace i2c
