/*
 * A window that mirrors the sixteen registers of a real-time clock chip at kAddress in a grid and
 * edits them through arrows, check boxes and buttons. The grid cells are the shared state. Edits
 * update a decoded field (ClockSeconds, Month, Year and so on), its display and its cell. A byte
 * goes to the chip only when Auto Write is checked or a write button is pressed. Reads leave the
 * status in ReplyBuffer[0] and the data from ReplyBuffer[1] on. The UpdateRegisterN handlers then
 * decode those bytes into fields, cells and displays. Cyclic reading re-reads the time on a timer
 * and stops on failure, close or deactivation.
 */
#include "chips/rtc/frm_pcf8563.h"

#include "chips/rtc/rtc_ui.h"

#include "chips/kit/arrow_pair.h"
#include "chips/kit/kit_ui.h"
#include "chips/sensor/sensor_kit.h"
#include "core/bcd_clock.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/grid_cells.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace i2c {

namespace rtc = core::rtc;
using core::status::Success;
using kit::makeButton;
using sensor::FlagColour;
using sensor::makeGroup;
using sensor::showFlag;

// Source of the starting time for the displays and cells. The constructor calls it once, so
// replacing it before a window is built changes what that window starts from.
std::function<QDateTime()> TfrmPCF8563::CurrentDateTime = [] { return QDateTime::currentDateTime(); };

namespace {

// Passed as the last argument of every transact call. btnWriteAllClick keeps it as the status when
// the send count comes up short.
constexpr uint8_t kShortSend = core::status::HardwareNotDetected;
// Gap between cyclic reads. TimerTimer restarts the timer only after a read finishes, so the gap
// runs from the end of one read to the start of the next.
constexpr int kCyclicIntervalMs = 450;
// Passed as both arguments of ArrowPair::setRepeat for every arrow pair.
constexpr int kArrowRepeatMs = 150;

// Indexed by register address 0x00 to 0x0F. The order must match the rows that UpdateRegister and
// the transfers use.
const char* const kRowNames[16] = {
    "control/status 1", "control/status 2", "seconds",      "minutes",        "hours",       "day",
    "weekdays",         "month/century",    "years",        "minute alarm",   "hour alarm",  "day alarm",
    "weekday alarm",    "CLKOUT control",   "timer control", "timer",
};

// Two hex digits; used both for value cells and for the row numbers in the vertical header.
QString hex2(uint8_t v)
{
    return sensor::hexDigits(v, 2);
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

namespace rtc_ui {

QLCDNumber* makeDisplay(QWidget* parent, const char* name, int digits)
{
    auto* lcd = new QLCDNumber(digits, parent);
    lcd->setObjectName(QString::fromLatin1(name));
    lcd->setSegmentStyle(QLCDNumber::Flat);
    // The minimum width grows with the digit count; the 8-digit clock gets at least 208 pixels.
    lcd->setMinimumSize(26 * digits, 44);
    return lcd;
}

kit::ArrowPair* makeArrows(QWidget* parent, const char* name)
{
    auto* arrows = new kit::ArrowPair(parent);
    arrows->setObjectName(QString::fromLatin1(name));
    arrows->setRepeat(kArrowRepeatMs, kArrowRepeatMs);
    return arrows;
}

// Stretch weights 1, 2, …, 2, 1 leave half a gap at each end. For three arrows this spaces them
// roughly under the hour, minute and second groups of the display above.
QHBoxLayout* arrowsUnder(std::initializer_list<kit::ArrowPair*> arrows)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    bool first = true;
    for (kit::ArrowPair* a : arrows) {
        if (!first)
            row->addStretch(2);
        first = false;
        row->addWidget(a);
    }
    row->addStretch(1);
    return row;
}

QCheckBox* makeBox(QWidget* parent, const char* name, const QString& text, int tag)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    // A tag of 0 sets no "Tag" property. chbRegister0Click reads the tag as the bit mask to
    // toggle, so only the Control/Status 1 boxes carry one.
    if (tag)
        box->setProperty("Tag", tag);
    return box;
}

} // namespace rtc_ui

using namespace rtc_ui;

TfrmPCF8563::TfrmPCF8563(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCF8563"));
    setWindowTitle(QStringLiteral("PCF8563 Real time clock/calendar"));
    // The timer is only created and wired here; it runs only after btnCyclicClick turns cyclic
    // reading on.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kCyclicIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TfrmPCF8563::TimerTimer);
    buildUi();
    // Runs after buildUi because the hint table holds pointers to widgets that buildUi and its
    // alarm groups create.
    setHints();
    sensor::callWhenDeactivated(this, [this] { FormDeactivate(); });

    // FormCreate: the displays start from the computer's time, not the
    // chip's, and the chip is not read.
    const QDateTime now = CurrentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // Turns Qt's dayOfWeek (Monday 1 to Sunday 7) into the number that register 06 and the weekday
    // label use.
    const int d = rtc::weekdayNumber(date.dayOfWeek());
    ClockHours = time.hour();
    ClockMinutes = time.minute();
    ClockSeconds = time.second();
    Day = date.day();
    AlarmDay = date.day();
    Month = date.month();
    Year = date.year();
    showClock();
    showDate();
    // The alarm starts at 00:00 on today's day, as rows 09 to 0B say.
    showAlarmClock();
    showAlarmDay();
    cmbCLKOUT->setCurrentIndex(0);
    setCell(0x00, 0x00);
    setCell(0x01, 0x00);
    // Cells hold BCD, so 14:37:05 fills rows 02 to 04 with 05, 37 and 14.
    setCell(0x02, rtc::binToBcd(ClockSeconds));
    setCell(0x03, rtc::binToBcd(ClockMinutes));
    setCell(0x04, rtc::binToBcd(ClockHours));
    setCell(0x05, rtc::binToBcd(Day));
    setCell(0x07, rtc::binToBcd(Month));
    setCell(0x08, rtc::yearRegister(Year));
    // Bit 7 in the alarm rows is the state the hints call disabled. Row 0B keeps today's day as
    // well, so day 21 gives 0x21 | 0x80 = 0xA1.
    setCell(0x09, 0x80);
    setCell(0x0A, 0x80);
    setCell(0x0B, uint8_t(rtc::binToBcd(Day) | 0x80));
    setCell(0x0D, 0x80);
    setCell(0x0E, 0x03);
    setCell(0x0F, 0xFF);
    // Goes through UpdateRegister6 rather than setCell so that WeekdayTag and the weekday label
    // are set along with row 06.
    UpdateRegister6(uint8_t(d));
    AlarmWeekdayTag = d;
    UpdateAlarmWeekday(d);
    cmbTimer->setCurrentIndex(3);
}

// ---- layout -------------------------------------------------------------------------------------

void TfrmPCF8563::buildUi()
{
    // The register grid with its buttons.
    auto* gridColumn = new QVBoxLayout;
    // Column 0 holds the names and column 1 the values. cell() and setCell() use only column 1,
    // and every row gets its item here, so rows 0 to 15 always have one.
    stgRegisters = new QTableWidget(16, 2, this);
    stgRegisters->setObjectName(QStringLiteral("stgRegisters"));
    stgRegisters->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    QStringList numbers;
    for (int r = 0; r < 16; ++r) {
        numbers << hex2(uint8_t(r));
        auto* name = new QTableWidgetItem(QString::fromLatin1(kRowNames[r]));
        stgRegisters->setItem(r, 0, name);
        auto* value = new QTableWidgetItem(QStringLiteral("00"));
        value->setTextAlignment(Qt::AlignCenter);
        stgRegisters->setItem(r, 1, value);
    }
    stgRegisters->setVerticalHeaderLabels(numbers);
    // The user cannot edit the values. Cells change only through setCell, so they always hold the
    // two digits hex2 writes.
    stgRegisters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgRegisters->setSelectionMode(QAbstractItemView::SingleSelection);
    stgRegisters->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgRegisters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stgRegisters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Refitted whenever keepCellsFitted calls back. The size fits all sixteen rows exactly, so the
    // scroll bars switched off above are never needed.
    keepCellsFitted(*stgRegisters, [g = stgRegisters] {
        const int rowHeight = cellRowHeight(*g);
        g->verticalHeader()->setDefaultSectionSize(rowHeight);
        g->resizeColumnToContents(0);
        // The value column is as wide as a hex cell or the "Value" caption plus 16 pixels,
        // whichever is wider.
        g->setColumnWidth(1, std::max(hexCellWidth(*g), g->fontMetrics().horizontalAdvance(QStringLiteral("Value")) + 16));
        const int width = g->verticalHeader()->sizeHint().width() + g->columnWidth(0) + g->columnWidth(1) + 2 * g->frameWidth();
        const int height = g->horizontalHeader()->sizeHint().height() + 16 * rowHeight + 2 * g->frameWidth();
        g->setFixedSize(width, height);
    });
    gridColumn->addWidget(stgRegisters);
    gridColumn->addStretch(1);

    auto* side = new QVBoxLayout;
    lblActive = new QLabel(QStringLiteral("Active Register = 0x00"), this);
    lblActive->setObjectName(QStringLiteral("lblActive"));
    chbAutoWrite = makeBox(this, "chbAutoWrite", QStringLiteral("Auto Write"));
    btnReadRegister = makeButton(this, QStringLiteral("btnReadRegister"), QStringLiteral("Read Register"),
                                 QStringLiteral("Read active register"));
    btnWriteRegister = makeButton(this, QStringLiteral("btnWriteRegister"), QStringLiteral("Write Register"),
                                  QStringLiteral("Write active register"));
    btnReadAll = makeButton(this, QStringLiteral("btnReadAll"), QStringLiteral("Read All"),
                            QStringLiteral("Read all clock registers"));
    btnWriteAll = makeButton(this, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"),
                             QStringLiteral("Write all clock registers"));
    btnReset = makeButton(this, QStringLiteral("btnReset"), QStringLiteral("Reset"),
                          QStringLiteral("Reset all the registers to 0x00 (no write to PCF8563). No I2C data is transmitted."));
    for (QWidget* w : std::initializer_list<QWidget*>{lblActive, chbAutoWrite, btnReadRegister, btnWriteRegister,
                                                      btnReadAll, btnWriteAll, btnReset})
        side->addWidget(w);
    side->addStretch(1);

    // Control/status 1, the clock and the date.
    auto* clockColumn = new QVBoxLayout;
    auto* grbControl1 = makeGroup(this, QStringLiteral("grbControlStatus1"), QStringLiteral("Control/Status 1"));
    auto* c1 = new QHBoxLayout(grbControl1);
    // Each tag is the box's bit in register 00: 128 is bit 7, 32 is bit 5 and 8 is bit 3. These
    // are the same bits UpdateRegister0 keeps with the mask 0xA8.
    chbTEST1 = makeBox(grbControl1, "chbTEST1", QStringLiteral("TEST"), 128);
    chbSTOP = makeBox(grbControl1, "chbSTOP", QStringLiteral("STOP"), 32);
    chbTESTC = makeBox(grbControl1, "chbTESTC", QStringLiteral("TESTC"), 8);
    for (QCheckBox* b : {chbTEST1, chbSTOP, chbTESTC}) {
        c1->addWidget(b);
        // One handler serves all three boxes through the captured pointer. clicked is not emitted
        // by setChecked, so changes made in code do not write back.
        connect(b, &QCheckBox::clicked, this, [this, b] { chbRegister0Click(b); });
    }
    clockColumn->addWidget(grbControl1);

    auto* grbTime = makeGroup(this, QStringLiteral("grbClockTime"), QStringLiteral("Clock Time"));
    auto* t = new QGridLayout(grbTime);
    t->addWidget(new QLabel(QStringLiteral("Hour  Min.  Sec"), grbTime), 0, 0, 1, 4);
    Clock = makeDisplay(grbTime, "Clock", 8);
    t->addWidget(Clock, 1, 0, 1, 4);
    spnHours = makeArrows(grbTime, "spnHours");
    spnMinutes = makeArrows(grbTime, "spnMinutes");
    spnSeconds = makeArrows(grbTime, "spnSeconds");
    t->addLayout(arrowsUnder({spnHours, spnMinutes, spnSeconds}), 2, 0, 1, 4);
    t->addWidget(new QLabel(QStringLiteral("Clock integrity"), grbTime), 3, 0, 1, 2);
    chbVL = makeBox(grbTime, "chbVL", QStringLiteral("not guaranteed"));
    t->addWidget(chbVL, 3, 2, 1, 2);
    btnReadTime = makeButton(grbTime, QStringLiteral("btnReadTime"), QStringLiteral("Read Time"));
    btnCyclic = makeButton(grbTime, QStringLiteral("btnCyclic"), QStringLiteral("Cyclic Read Start"),
                           QStringLiteral("Do a continuous read of the clock registers"));
    sensor::setCaptionColour(btnCyclic, QString::fromLatin1(sensor::kNavy));
    t->addWidget(btnReadTime, 4, 0, 1, 2);
    t->addWidget(btnCyclic, 4, 2, 1, 2);
    clockColumn->addWidget(grbTime);

    auto* grbDate = makeGroup(this, QStringLiteral("grbClockDate"), QStringLiteral("Clock Date"));
    auto* dl = new QGridLayout(grbDate);
    LEDmonth = makeDisplay(grbDate, "LEDmonth", 2);
    LEDday = makeDisplay(grbDate, "LEDday", 2);
    LEDyear = makeDisplay(grbDate, "LEDyear", 4);
    spnMonth = makeArrows(grbDate, "spnMonth");
    spnDay = makeArrows(grbDate, "spnDay");
    spnYear = makeArrows(grbDate, "spnYear");
    spnWeekday = makeArrows(grbDate, "spnWeekday");
    lblWeekday = new QLabel(QStringLiteral("WED"), grbDate);
    lblWeekday->setObjectName(QStringLiteral("lblWeekday"));
    int col = 0;
    // Each field gets a caption spanning two columns, then its display and its arrows beneath. col
    // advances by 2, so the weekday lands in columns 6 and 7.
    for (auto [caption, lcd, arrow] : {std::tuple{"Month", LEDmonth, spnMonth}, std::tuple{"Day", LEDday, spnDay},
                                       std::tuple{"Year", LEDyear, spnYear}}) {
        dl->addWidget(new QLabel(QString::fromLatin1(caption), grbDate), 0, col, 1, 2);
        dl->addWidget(lcd, 1, col);
        dl->addWidget(arrow, 1, col + 1);
        col += 2;
    }
    dl->addWidget(new QLabel(QStringLiteral("Weekday"), grbDate), 0, col, 1, 2);
    dl->addWidget(lblWeekday, 1, col);
    dl->addWidget(spnWeekday, 1, col + 1);
    btnReadDate = makeButton(grbDate, QStringLiteral("btnReadDate"), QStringLiteral("Read Date"));
    dl->addWidget(btnReadDate, 2, 0, 1, 3);
    clockColumn->addWidget(grbDate);
    clockColumn->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(gridColumn);
    outer->addLayout(side);
    outer->addLayout(clockColumn);
    outer->addWidget(buildAlarmGroups(), 0, Qt::AlignTop);
    outer->addStretch(1);

    connect(chbVL, &QCheckBox::clicked, this, &TfrmPCF8563::chbVLClick);
    connect(spnSeconds, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnSecondsUpClick);
    connect(spnSeconds, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnSecondsDownClick);
    connect(spnMinutes, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnMinutesUpClick);
    connect(spnMinutes, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnMinutesDownClick);
    connect(spnHours, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnHoursUpClick);
    connect(spnHours, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnHoursDownClick);
    connect(spnDay, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnDayUpClick);
    connect(spnDay, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnDayDownClick);
    connect(spnMonth, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnMonthUpClick);
    connect(spnMonth, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnMonthDownClick);
    connect(spnYear, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnYearUpClick);
    connect(spnYear, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnYearDownClick);
    connect(spnWeekday, &kit::ArrowPair::upClicked, this, &TfrmPCF8563::spnWeekdayUpClick);
    connect(spnWeekday, &kit::ArrowPair::downClicked, this, &TfrmPCF8563::spnWeekdayDownClick);
    // Keyboard and mouse moves both change the active register. A row of -1, sent when no cell is
    // current, is dropped in stgRegistersSelectCell.
    connect(stgRegisters, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { stgRegistersSelectCell(row); });
    connect(btnReadTime, &QPushButton::clicked, this, &TfrmPCF8563::ReadTimeClick);
    connect(btnCyclic, &QPushButton::clicked, this, &TfrmPCF8563::btnCyclicClick);
    connect(btnReadDate, &QPushButton::clicked, this, &TfrmPCF8563::btnReadDateClick);
    connect(btnReadRegister, &QPushButton::clicked, this, &TfrmPCF8563::btnReadRegisterClick);
    connect(btnWriteRegister, &QPushButton::clicked, this, &TfrmPCF8563::btnWriteRegisterClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCF8563::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCF8563::btnWriteAllClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmPCF8563::btnResetClick);
    // Wired last, after buildAlarmGroups above has created its widgets.
    connectAlarmGroups();
}

void TfrmPCF8563::setHints()
{
    const struct {
        QWidget* control;
        const char* off;
        const char* on;
    } hints[] = {
        {chbTEST1, "0: normal mode", "1: EXT_CLK test mode"},
        {chbSTOP, "0: RTC source clock runs", "1: the RTC clock is stopped"},
        {chbTESTC, "0: normal operation", "1: Power-on reset override may be enabled"},
        {chbVL, "0: clock integrity is guaranteed", "1: integrity of the clock information is no longer guaranteed"},
        {chbCLKOUT, "0: the CLKOUT output is inhibited", "1: the CLKOUT output is activated"},
        {chbTimerDisable, "0: timer is disabled", "1: timer is enabled"},
        {chbMinuteAlarm, "0: minute alarm is enabled", "1: minute alarm is disabled"},
        {chbHourAlarm, "0: hour alarm is enabled", "1: hour alarm is disabled"},
        {chbDayAlarm, "0: day alarm is enabled", "1: day alarm is disabled"},
        {chbWeekdayAlarm, "0: weekday alarm is enabled", "1: weekday alarm is disabled"},
        {chbTI, "0 INT is active when TF is active (subject to the status of TIE)", "1 INT pulses active"},
        {chbAF, "0 alarm flag inactive", "1 alarm flag active"},
        {chbTF, "0 timer flag inactive", "1 timer flag active"},
        {chbAIE, "0 alarm interrupt disabled", "1 alarm interrupt enabled"},
        {chbTIE, "0 timer interrupt disabled", "1 timer interrupt enabled"},
    };
    // Each tooltip shows two lines: what a 0 means, then what a 1 means.
    for (const auto& h : hints)
        h.control->setToolTip(QString::fromLatin1(h.off) + QStringLiteral("\r\n") + QString::fromLatin1(h.on));
}

void TfrmPCF8563::closeEvent(QCloseEvent* event)
{
    // Stops the timer before the window closes. Clearing CyclicReadOn also keeps a tick already
    // running in TimerTimer from restarting it.
    Timer->stop();
    CyclicReadOn = false;
    ChipWindow::closeEvent(event);
}

// ---- grid -------------------------------------------------------------------------------------

QString TfrmPCF8563::cell(int r) const
{
    return stgRegisters->item(r, 1)->text();
}

void TfrmPCF8563::setCell(int r, uint8_t v)
{
    stgRegisters->item(r, 1)->setText(hex2(v));
}

uint8_t TfrmPCF8563::cellValue(int r) const
{
    // The cells are only ever filled with two hex digits.
    return core::parseHexByte(cell(r).toStdString()).value_or(0);
}

// The common path for edits. The grid always takes the new byte, but the chip gets it only while
// Auto Write is checked.
void TfrmPCF8563::changeRegister(int r, uint8_t v)
{
    setCell(r, v);
    if (chbAutoWrite->isChecked())
        WriteRegisterByte(uint8_t(r), v);
}

void TfrmPCF8563::stgRegistersSelectCell(int row)
{
    if (row < 0 || row > 15)
        return;
    ActiveRegister = uint8_t(row);
    lblActive->setText(QStringLiteral("Active Register = 0x") + hex2(ActiveRegister));
}

// ---- transfers --------------------------------------------------------------------------------

void TfrmPCF8563::WriteRegisterByte(uint8_t Register, uint8_t Value)
{
    // Sends the register address and the value in one write and expects no data back. The status
    // is stored in ReplyBuffer[0] and passed to ErrorMessage whatever it is.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(kAddress), {Register, Value}), 0,
                                      kShortSend);
    ReplyBuffer[0] = reply.status;
    host().ErrorMessage(reply.status);
}

// Writes the first register address, then reads count bytes from there. On success they land in
// ReplyBuffer[1..count]; on failure the earlier data bytes stay. ReplyBuffer must hold count + 1
// bytes, 17 for a full read. Callers report the status themselves.
uint8_t TfrmPCF8563::readRegisters(uint8_t first, int count)
{
    const auto reply = m_bus.transact(core::i2c::writeRead(kAddress, {first}, uint16_t(count)), count, kShortSend);
    ReplyBuffer[0] = reply.status;
    if (reply.ok())
        std::copy(reply.data.begin(), reply.data.begin() + count, ReplyBuffer.begin() + 1);
    return reply.status;
}

// ---- displays ---------------------------------------------------------------------------------

void TfrmPCF8563::showClock()
{
    Clock->display(qs(rtc::clockText(ClockHours, ClockMinutes, ClockSeconds)));
}

void TfrmPCF8563::showDate()
{
    // Zero-padded, so day 5 shows "05" and year 987 shows "0987".
    LEDday->display(QStringLiteral("%1").arg(Day, 2, 10, QLatin1Char('0')));
    LEDmonth->display(QStringLiteral("%1").arg(Month, 2, 10, QLatin1Char('0')));
    LEDyear->display(QStringLiteral("%1").arg(Year, 4, 10, QLatin1Char('0')));
}

void TfrmPCF8563::showWeekday(int number)
{
    const std::string name = rtc::weekdayName(number);
    // If weekdayName gives an empty string for the number, the label keeps its previous text.
    if (!name.empty())
        lblWeekday->setText(qs(name));
}

void TfrmPCF8563::UpdateRegister(int r, uint8_t v)
{
    using Op = void (TfrmPCF8563::*)(uint8_t);
    static const Op ops[16] = {
        &TfrmPCF8563::UpdateRegister0,  &TfrmPCF8563::UpdateRegister1,  &TfrmPCF8563::UpdateRegister2,
        &TfrmPCF8563::UpdateRegister3,  &TfrmPCF8563::UpdateRegister4,  &TfrmPCF8563::UpdateRegister5,
        &TfrmPCF8563::UpdateRegister6,  &TfrmPCF8563::UpdateRegister7,  &TfrmPCF8563::UpdateRegister8,
        &TfrmPCF8563::UpdateRegister9,  &TfrmPCF8563::UpdateRegister10, &TfrmPCF8563::UpdateRegister11,
        &TfrmPCF8563::UpdateRegister12, &TfrmPCF8563::UpdateRegister13, &TfrmPCF8563::UpdateRegister14,
        &TfrmPCF8563::UpdateRegister15,
    };
    (this->*ops[r & 15])(v);
}

void TfrmPCF8563::UpdateRegister0(uint8_t v)
{
    // Keeps only bits 7, 5 and 3, so a read of 0xFF stores 0xA8. The shadow is the byte that
    // chbRegister0Click later toggles bits in.
    ControlStatus1Shadow = v & 0xA8;
    setCell(0x00, ControlStatus1Shadow);
    // The same caption for both states, so the box text stays as built.
    showFlag(chbTEST1, v & 0x80, chbTEST1->text(), chbTEST1->text(), FlagColour::None);
    showFlag(chbSTOP, v & 0x20, chbSTOP->text(), chbSTOP->text(), FlagColour::None);
    showFlag(chbTESTC, v & 0x08, chbTESTC->text(), chbTESTC->text(), FlagColour::None);
}

void TfrmPCF8563::UpdateRegister2(uint8_t v)
{
    setCell(0x02, v);
    // Bit 7 is the integrity flag and is stripped before the BCD decode. 0x95 gives 15 seconds
    // with the flag set. The cell keeps the flag, unlike rows 03 to 05, which store the masked
    // value.
    ClockSeconds = rtc::bcdToBin(v & 0x7F);
    showClock();
    showFlag(chbVL, v & 0x80, QStringLiteral("not guaranteed"), QStringLiteral("guaranteed"), FlagColour::None);
}

void TfrmPCF8563::UpdateRegister3(uint8_t v)
{
    setCell(0x03, v & 0x7F);
    ClockMinutes = rtc::bcdToBin(v & 0x7F);
    showClock();
}

void TfrmPCF8563::UpdateRegister4(uint8_t v)
{
    setCell(0x04, v & 0x3F);
    // Hours use six bits, so 0xE3 stores 0x23 and shows 23.
    ClockHours = rtc::bcdToBin(v & 0x3F);
    showClock();
}

void TfrmPCF8563::UpdateRegister5(uint8_t v)
{
    setCell(0x05, v & 0x3F);
    Day = rtc::bcdToBin(v & 0x3F);
    showDate();
}

void TfrmPCF8563::UpdateRegister6(uint8_t v)
{
    // Only the low three bits count; 0x0D stores 5.
    setCell(0x06, v & 0x07);
    WeekdayTag = v & 7;
    showWeekday(WeekdayTag);
}

void TfrmPCF8563::UpdateRegister7(uint8_t v)
{
    // Mask 0x9F keeps bit 7 and the five month bits, so 0xF2 stores 0x92. Bit 7 is the bit
    // UpdateClockYear sets or clears for the century.
    setCell(0x07, v & 0x9F);
    Month = rtc::monthShown(v);
    showDate();
}

void TfrmPCF8563::UpdateRegister8(uint8_t v)
{
    setCell(0x08, v);
    // The century comes from row 07 as it stands.
    Year = rtc::yearFrom(cellValue(0x07), v);
    showDate();
}

// ---- clock update operations ------------------------------------------------------------------

void TfrmPCF8563::UpdateClockSeconds(int NewClockSeconds)
{
    // Carries over the integrity bit from the box, so a time edit does not clear it. 42 seconds
    // with the box checked gives 0x42 | 0x80 = 0xC2.
    uint8_t r = rtc::binToBcd(NewClockSeconds);
    if (chbVL->isChecked())
        r |= 0x80;
    changeRegister(0x02, r);
}

void TfrmPCF8563::UpdateClockMinutes(int NewClockMinutes)
{
    changeRegister(0x03, rtc::binToBcd(NewClockMinutes));
}

void TfrmPCF8563::UpdateClockHours(int NewClockHours)
{
    changeRegister(0x04, rtc::binToBcd(NewClockHours));
}

void TfrmPCF8563::UpdateClockDay(int NewClockDay)
{
    changeRegister(0x05, rtc::binToBcd(NewClockDay));
}

void TfrmPCF8563::UpdateClockMonth(int NewClockMonth)
{
    // Builds register 07 from the new month and the byte the cell holds now.
    changeRegister(0x07, rtc::monthRegister(NewClockMonth, cellValue(0x07)));
}

void TfrmPCF8563::UpdateClockYear(int NewYearData)
{
    const uint8_t t = rtc::yearRegister(NewYearData);
    setCell(0x08, t);
    uint8_t month = cellValue(0x07);
    // Only bit 7 of row 07 changes; the month bits stay as they were.
    month = rtc::centuryBitFor(NewYearData) ? uint8_t(month | 0x80) : uint8_t(month & 0x7F);
    setCell(0x07, month);
    // Only the years go out now; the century bit follows with the next
    // write of register 07.
    if (chbAutoWrite->isChecked())
        WriteRegisterByte(0x08, t);
}

// ---- arrows -----------------------------------------------------------------------------------

void TfrmPCF8563::spnSecondsUpClick()
{
    // The display changes first, then the register, so the display moves even while Auto Write is
    // off.
    ClockSeconds = rtc::stepUp(ClockSeconds, 0, 59);
    showClock();
    UpdateClockSeconds(ClockSeconds);
}

void TfrmPCF8563::spnSecondsDownClick()
{
    ClockSeconds = rtc::stepDown(ClockSeconds, 0, 59);
    showClock();
    UpdateClockSeconds(ClockSeconds);
}

void TfrmPCF8563::spnMinutesUpClick()
{
    ClockMinutes = rtc::stepUp(ClockMinutes, 0, 59);
    showClock();
    UpdateClockMinutes(ClockMinutes);
}

void TfrmPCF8563::spnMinutesDownClick()
{
    ClockMinutes = rtc::stepDown(ClockMinutes, 0, 59);
    showClock();
    UpdateClockMinutes(ClockMinutes);
}

void TfrmPCF8563::spnHoursUpClick()
{
    ClockHours = rtc::stepUp(ClockHours, 0, 23);
    showClock();
    UpdateClockHours(ClockHours);
}

void TfrmPCF8563::spnHoursDownClick()
{
    ClockHours = rtc::stepDown(ClockHours, 0, 23);
    showClock();
    UpdateClockHours(ClockHours);
}

void TfrmPCF8563::spnDayUpClick()
{
    Day = rtc::stepUp(Day, 1, 31);
    showDate();
    UpdateClockDay(Day);
}

void TfrmPCF8563::spnDayDownClick()
{
    Day = rtc::stepDown(Day, 1, 31);
    showDate();
    UpdateClockDay(Day);
}

void TfrmPCF8563::spnMonthUpClick()
{
    Month = rtc::stepUp(Month, 1, 12);
    showDate();
    UpdateClockMonth(Month);
}

void TfrmPCF8563::spnMonthDownClick()
{
    Month = rtc::stepDown(Month, 1, 12);
    showDate();
    UpdateClockMonth(Month);
}

void TfrmPCF8563::spnYearUpClick()
{
    // Year stays within 1 to 9999, the range of the four-digit display.
    if (Year >= 9999)
        return;
    ++Year;
    showDate();
    UpdateClockYear(Year);
}

void TfrmPCF8563::spnYearDownClick()
{
    if (Year <= 1)
        return;
    --Year;
    showDate();
    UpdateClockYear(Year);
}

void TfrmPCF8563::spnWeekdayUpClick()
{
    WeekdayTag = rtc::stepUp(WeekdayTag, rtc::kFirstWeekday, rtc::kLastWeekday);
    UpdateRegister6(uint8_t(WeekdayTag));
    if (chbAutoWrite->isChecked())
        WriteRegisterByte(0x06, uint8_t(WeekdayTag));
}

void TfrmPCF8563::spnWeekdayDownClick()
{
    WeekdayTag = rtc::stepDown(WeekdayTag, rtc::kFirstWeekday, rtc::kLastWeekday);
    UpdateRegister6(uint8_t(WeekdayTag));
    if (chbAutoWrite->isChecked())
        WriteRegisterByte(0x06, uint8_t(WeekdayTag));
}

// ---- boxes ------------------------------------------------------------------------------------

void TfrmPCF8563::chbRegister0Click(QCheckBox* Sender)
{
    // The tag is the box's bit mask. Only that bit of the shadow changes, so the other two bits go
    // out with whatever values they last had.
    const uint8_t tag = uint8_t(Sender->property("Tag").toInt());
    if (Sender->isChecked())
        ControlStatus1Shadow |= tag;
    else
        ControlStatus1Shadow &= uint8_t(~tag);
    changeRegister(0x00, ControlStatus1Shadow);
}

void TfrmPCF8563::chbVLClick()
{
    // Rebuilds register 02 from the current seconds. 30 seconds with the box checked gives 0xB0,
    // and unchecked gives 0x30.
    uint8_t r = rtc::binToBcd(ClockSeconds);
    if (chbVL->isChecked())
        r |= 0x80;
    chbVL->setText(chbVL->isChecked() ? QStringLiteral("not guaranteed") : QStringLiteral("guaranteed"));
    changeRegister(0x02, r);
}

// ---- buttons ----------------------------------------------------------------------------------

void TfrmPCF8563::btnReadRegisterClick()
{
    // The buffer is status then value. It starts from ReplyBuffer's current bytes and is copied
    // back whether or not the read succeeds.
    uint8_t buffer[2] = {ReplyBuffer[0], ReplyBuffer[1]};
    m_bus.I2CReadByte(kAddress, ActiveRegister, buffer);
    ReplyBuffer[0] = buffer[0];
    ReplyBuffer[1] = buffer[1];
    if (buffer[0] == Success)
        UpdateRegister(ActiveRegister, buffer[1]);
}

void TfrmPCF8563::btnWriteRegisterClick()
{
    // Sends what the grid shows, not the decoded fields.
    WriteRegisterByte(ActiveRegister, cellValue(ActiveRegister));
}

void TfrmPCF8563::btnReadAllClick()
{
    // One read of all sixteen registers from address 0.
    const uint8_t status = readRegisters(0x00, 16);
    // In register order, so that the years take the century of the month
    // just shown.
    if (status == Success)
        for (int r = 0; r < 16; ++r)
            UpdateRegister(r, ReplyBuffer[size_t(r + 1)]);
    // Reports the status whether the read succeeded or not.
    host().ErrorMessage(status);
}

void TfrmPCF8563::btnWriteAllClick()
{
    // Register address 0 followed by the sixteen cells.
    uint8_t buffer[16];
    for (int r = 0; r < 16; ++r)
        buffer[r] = cellValue(r);
    // 17 counts the address byte plus the sixteen cells. The return value is checked below against
    // 17 + 5.
    const uint16_t sent = m_bus.I2CWriteArray(kAddress, 0x00, 17, buffer);
    uint8_t status = kShortSend;
    // Every byte of the packet must have gone out, and a reply must come.
    if (sent == 17 + 5) {
        uint8_t reply[2] = {};
        // Reached only when the whole packet went out. replyStatus turns the two reply bytes and
        // the count actually read into a status; otherwise the status stays kShortSend.
        const int got = host().UsbBulkRead(2, reply);
        status = core::replyStatus(reply, got, 0);
    }
    ReplyBuffer[0] = status;
    host().ErrorMessage(status);
}

void TfrmPCF8563::ReadTimeClick()
{
    // Registers 02 to 04 in one read: ReplyBuffer[1] holds seconds, [2] minutes and [3] hours.
    const uint8_t status = readRegisters(0x02, 3);
    if (status == Success) {
        UpdateRegister2(ReplyBuffer[1]);
        UpdateRegister3(ReplyBuffer[2]);
        UpdateRegister4(ReplyBuffer[3]);
    }
    host().ErrorMessage(status);
}

void TfrmPCF8563::btnReadDateClick()
{
    // Registers 05 to 08 are decoded here rather than through UpdateRegister5, 7 and 8. Year
    // therefore takes its century from the byte just read (b3), not from row 07 of the grid.
    const uint8_t status = readRegisters(0x05, 4);
    if (status == Success) {
        const uint8_t b1 = ReplyBuffer[1], b2 = ReplyBuffer[2], b3 = ReplyBuffer[3], b4 = ReplyBuffer[4];
        Day = rtc::bcdToBin(b1 & 0x3F);
        setCell(0x05, b1 & 0x3F);
        // The weekday goes through UpdateRegister6 so that WeekdayTag and the label follow.
        UpdateRegister6(b2 & 7);
        Month = rtc::monthShown(b3);
        Year = rtc::yearFrom(b3, b4);
        setCell(0x07, b3 & 0x9F);
        setCell(0x08, b4);
        showDate();
    }
    host().ErrorMessage(status);
}

void TfrmPCF8563::setCyclic(bool running)
{
    // The flag, the timer and the button caption change together here, so they cannot disagree.
    CyclicReadOn = running;
    if (running)
        Timer->start();
    else
        Timer->stop();
    sensor::showCyclicButton(btnCyclic, running);
}

void TfrmPCF8563::btnCyclicClick()
{
    setCyclic(!CyclicReadOn);
}

void TfrmPCF8563::TimerTimer()
{
    // The timer rests while the read runs, so that a failing adapter (and
    // its message box) cannot start the next tick meanwhile.
    Timer->stop();
    // CyclicRead can turn cycling off after a failure, so the flag is checked again before the
    // restart.
    if (CyclicReadOn)
        CyclicRead();
    if (CyclicReadOn)
        Timer->start();
}

void TfrmPCF8563::CyclicRead()
{
    ReadTimeClick();
    // ReadTimeClick leaves its status in ReplyBuffer[0]; any status other than Success ends cyclic
    // reading.
    if (ReplyBuffer[0] != Success)
        setCyclic(false);
}

void TfrmPCF8563::FormDeactivate()
{
    // Wired to deactivation in the constructor, so cyclic reads run only while the window is
    // active.
    if (CyclicReadOn)
        setCyclic(false);
}

void TfrmPCF8563::btnResetClick()
{
    // The grid and the controls only; nothing goes to the chip.
    const bool autoWrite = chbAutoWrite->isChecked();
    // Auto Write is off while the handlers run, so none of them can send a byte; the user's
    // setting is restored afterwards.
    chbAutoWrite->setChecked(false);
    for (int r = 0; r <= 8; ++r)
        UpdateRegister(r, 0x00);
    // Rows 09 to 0C get bit 7 set, the state the hints describe as alarm disabled.
    for (int r = 9; r <= 12; ++r)
        UpdateRegister(r, 0x80);
    for (int r = 13; r <= 15; ++r)
        UpdateRegister(r, 0x00);
    chbAutoWrite->setChecked(autoWrite);
}

} // namespace i2c
