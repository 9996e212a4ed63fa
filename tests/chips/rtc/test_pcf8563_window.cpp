// The PCF8563 window end to end against the simulated clock: opening with
// the computer's time, Write All / Read All across midnight on a leap day,
// the display rules for values out of range, the century, Read Register,
// the cyclic read and its stop rules, Reset, failed transfers, and the
// alarm, clock output, timer and control/status 2 controls.

#include "chips/kit/arrow_pair.h"
#include "chips/rtc/frm_pcf8563.h"
#include "chips/rtc/rtc_windows.h"
#include "shell/i2c/window_bench.h"
#include "sim/rtc_clock.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using i2c::TfrmPCF8563;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

// Tests the PCF8563 window against a simulated clock chip whose time follows the bench clock, so
// advancing that clock moves the chip's registers across seconds, midnight and the leap day. A
// bench is made fresh in init and dropped in cleanup, and the window's current-time hook is fixed
// once in initTestCase, so every window opens at the same moment. Tests click arrows, boxes and
// buttons or call the window's handlers directly. They then compare the 16-cell register grid, the
// window's fields and captions, the packets the adapter recorded and the chip model's registers.
// writeOf builds the packet expected for one register write: the two bytes after the address are
// the register and its value.
Bytes writeOf(uint8_t r, uint8_t v)
{
    return {0x01, 0x00, 0x00, 0x02, 0xA2, r, v};
}

// Expected packets for Read Time, Read Date and Read All, compared whole against the transcript.
const Bytes kReadTime = bytes("01 40 00 01 00 03 A2 A3 02");
const Bytes kReadDate = bytes("01 40 00 01 00 04 A2 A3 05");
const Bytes kReadAll = bytes("01 40 00 01 00 10 A2 A3 00");

// Adds the clock model to a WindowBench; the model is made on the bench's clock after the adapter
// is plugged, so its time moves only when a test advances that clock.
struct RtcBench : WindowBench {
    std::shared_ptr<sim::Pcf8563> rtc;
    RtcBench()
    {
        i2c::registerRtcWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        plugged = plug();
        rtc = std::make_shared<sim::Pcf8563>(clock);
        adapter().attach(rtc);
    }
    // The first status panel, where each transfer reports its result.
    QString status() { return panel(0); }
};

void up(kit::ArrowPair* a)
{
    a->upButton()->click();
}
void down(kit::ArrowPair* a)
{
    a->downButton()->click();
}

// Joins the 16 grid cells with single spaces, so a whole register image compares as one string.
QString cells(TfrmPCF8563* w)
{
    QStringList out;
    for (int r = 0; r < 16; ++r)
        out << w->cell(r);
    return out.join(u' ');
}

} // namespace

// Holds one bench per test; open() goes through the Device menu item and returns the window found
// by its form name.
class TestPcf8563Window : public QObject {
    Q_OBJECT

    std::unique_ptr<RtcBench> b;
    TfrmPCF8563* open() { return b->open<TfrmPCF8563>(QStringLiteral("mnuPCF8563"), QStringLiteral("frmPCF8563")); }

private Q_SLOTS:
    // The time hook is a static member, so setting it once holds for every test's window.
    void initTestCase()
    {
        // Wednesday 28 February 2024, two seconds before midnight.
        TfrmPCF8563::CurrentDateTime = [] { return QDateTime(QDate(2024, 2, 28), QTime(23, 59, 58)); };
    }
    // A fresh bench per test keeps chips, transcripts and windows apart.
    void init() { b = std::make_unique<RtcBench>(); }
    void cleanup() { b.reset(); }

    void opensWithTheComputersTime()
    {
        auto* w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("PCF8563 Real time clock/calendar"));
        // The grid holds the open-time values in BCD: 58 seconds, 59 minutes, 23 hours, day 28,
        // weekday 3 for Wednesday counting from Sunday as 0, month 02 and year 24. Row 0B is day
        // 28 with bit 7 set, just as day 31 later gives B1.
        QCOMPARE(cells(w), QStringLiteral("00 00 58 59 23 28 03 02 24 80 80 A8 83 80 03 FF"));
        // Packing hours, minutes and seconds into one number compares all three at once: 23:59:58
        // is 235958.
        QCOMPARE(w->ClockHours * 10000 + w->ClockMinutes * 100 + w->ClockSeconds, 235958);
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("WED"));
        QCOMPARE(w->lblAlarmWeekday->text(), QStringLiteral("WED"));
        QCOMPARE(w->cmbTimer->currentText(), QStringLiteral("1/60 Hz"));
        QCOMPARE(w->cmbCLKOUT->currentText(), QStringLiteral("32.768 kHz"));
        QCOMPARE(w->edtTimer->text(), QStringLiteral("FF"));
        QCOMPARE(w->btnCyclic->text(), QStringLiteral("Cyclic Read Start"));
        QVERIFY(w->chbMinuteAlarm->isChecked());
        QCOMPARE(w->chbWeekdayAlarm->text(), QStringLiteral("Weekday Alarm Disabled"));
        QCOMPARE(w->chbTI->toolTip(),
                 QStringLiteral("0 INT is active when TF is active (subject to the status of TIE)\r\n1 INT pulses active"));
        // Opening sends nothing, and Auto Write starts off.
        QVERIFY(b->sent().empty());
    }

    void writeAllThenTimePassesOverTheLeapDay()
    {
        auto* w = open();
        w->btnWriteAll->click();
        // The count 0x11 covers the start register 00 and all 16 register values.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes(
                                "01 00 00 11 A2 00 00 00 58 59 23 28 03 02 24 80 80 A8 83 80 03 FF")}));
        QCOMPARE(b->status(), QStringLiteral("Transmission successful"));
        QCOMPARE(int(b->rtc->reg(0x06)), 3);

        // Three seconds after 23:59:58 is 00:00:01 on 29 February, 2024 being a leap year, and the
        // weekday moves from 3 to 4, Thursday.
        b->clock.advanceMs(3000);
        b->adapter().clearTranscript();
        w->btnReadAllClick();
        QCOMPARE(b->sent(), (std::vector<Bytes>{kReadAll}));
        QCOMPARE(w->ClockHours * 10000 + w->ClockMinutes * 100 + w->ClockSeconds, 1);
        QCOMPARE(w->Day, 29);
        QCOMPARE(w->Month, 2);
        QCOMPARE(w->Year, 2024);
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("THU"));
        // The grid holds what the chip holds.
        QStringList chip;
        for (int r = 0; r < 16; ++r)
            chip << QStringLiteral("%1").arg(b->rtc->reg(r), 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(cells(w), chip.join(u' '));
        QCOMPARE(cells(w), QStringLiteral("00 00 01 00 00 29 04 02 24 80 80 A8 83 80 03 FF"));
    }

    void valuesOutOfRangeAreShownAsTheRulesSay()
    {
        auto* w = open();
        // Seconds with VL, a day of 0x3F, December of the 1900s.
        b->rtc->setReg(0x00, 0x20);   // stopped, so nothing moves meanwhile
        // 0x85 is 5 seconds with bit 7, VL, set.
        b->rtc->setReg(0x02, 0x85);
        // A units nibble above 9 shows as 9: minutes 0x7F read as 79, and hours and day 0x3F as
        // 39.
        b->rtc->setReg(0x03, 0x7F);
        b->rtc->setReg(0x04, 0x3F);
        b->rtc->setReg(0x05, 0x3F);
        // Month 0x92 with years 0x99 is December 1999, because bit 7 of the month reads as the
        // 1900s.
        b->rtc->setReg(0x07, 0x92);
        b->rtc->setReg(0x08, 0x99);
        w->ReadTimeClick();
        QCOMPARE(b->sent(), (std::vector<Bytes>{kReadTime}));
        QVERIFY(w->chbVL->isChecked());
        QCOMPARE(w->chbVL->text(), QStringLiteral("not guaranteed"));
        // The grid keeps the raw byte while the seconds field drops the VL bit.
        QCOMPARE(w->cell(0x02), QStringLiteral("85"));
        QCOMPARE(w->ClockSeconds, 5);
        QCOMPARE(w->ClockMinutes, 79);
        QCOMPARE(w->ClockHours, 39);
        w->btnReadDateClick();
        QCOMPARE(w->Day, 39);
        QCOMPARE(w->Month, 12);
        QCOMPARE(w->Year, 1999);
        QCOMPARE(w->cell(0x07), QStringLiteral("92"));
        // The arrows wrap from values above their range.
        up(w->spnMinutes);
        // Up from 79 and from 39 wraps to 0 instead of stepping to 80 or 40.
        QCOMPARE(w->ClockMinutes, 0);
        up(w->spnHours);
        QCOMPARE(w->ClockHours, 0);
        // Only the two reads went out, because Auto Write is off.
        QVERIFY(b->sent().size() == 2);   // Auto Write is off: reads only
    }

    void centuryFollowsTheYearAndMonthKeepsIt()
    {
        auto* w = open();
        // Ticks Auto Write, off until now, so each arrow writes its register.
        w->chbAutoWrite->click();
        // 2099 -> 2100: years "00" and the century bit (21 is odd); only
        // the years go out.
        w->Year = 2099;
        up(w->spnYear);
        QCOMPARE(w->cell(0x08), QStringLiteral("00"));
        // Month 02 with bit 7 for the odd century 21 shows as 82 in the grid, although the month
        // register itself is not sent.
        QCOMPARE(w->cell(0x07), QStringLiteral("82"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x08, 0x00)}));
        // A new month keeps the century the year set.
        up(w->spnMonth);
        // Month 03 with bit 7 kept is 0x83.
        QCOMPARE(w->cell(0x07), QStringLiteral("83"));
        QCOMPARE(b->sent().back(), writeOf(0x07, 0x83));
        // Back from the chip it reads as 1900.
        w->btnWriteAll->click();
        w->btnReadDateClick();
        // On reading, bit 7 means the 1900s, so the 2100 written comes back as 1900.
        QCOMPARE(w->Year, 1900);
        QCOMPARE(w->Month, 3);

        // The arrows stop at 1 and 9999 without a write.
        const size_t before = b->sent().size();
        // Setting Year directly sends nothing; only the arrows write.
        w->Year = 9999;
        up(w->spnYear);
        QCOMPARE(w->Year, 9999);
        w->Year = 1;
        down(w->spnYear);
        QCOMPARE(w->Year, 1);
        // Neither click at a limit wrote anything.
        QCOMPARE(b->sent().size(), before);
        // Below 1000 the years register takes the year of the century.
        w->Year = 988;
        // 988 steps to 989, whose year of the century is 89.
        up(w->spnYear);
        QCOMPARE(w->cell(0x08), QStringLiteral("89"));
        QCOMPARE(b->sent().back(), writeOf(0x08, 0x89));
    }

    void monthChangeKeepsThe1900s()
    {
        auto* w = open();
        // December 1999 on the chip, read into the window before Auto Write is turned on.
        b->rtc->setReg(0x07, 0x92);
        b->rtc->setReg(0x08, 0x99);
        w->btnReadDateClick();
        QCOMPARE(w->Year, 1999);
        w->chbAutoWrite->click();
        b->adapter().clearTranscript();
        up(w->spnMonth);
        // December wraps to January and bit 7 stays, giving 0x81.
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x07, 0x81)}));
        w->btnReadDateClick();
        QCOMPARE(w->Month, 1);
        QCOMPARE(w->Year, 1999);
    }

    // Weekdays as the chip counts them: 0 (Sunday) to 6 (Saturday), on the
    // wire and on screen.
    void weekdayArrows()
    {
        auto* w = open();
        w->chbAutoWrite->click();
        // Weekday 0 is Sunday.
        b->rtc->setReg(0x06, 0x00);
        w->btnReadDateClick();
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("SUN"));
        b->adapter().clearTranscript();
        down(w->spnWeekday);
        // Down from Sunday wraps to Saturday, 6; Up from 6 wraps back to 0.
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("SAT"));
        QCOMPARE(w->cell(0x06), QStringLiteral("06"));
        up(w->spnWeekday);
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("SUN"));
        QCOMPARE(w->cell(0x06), QStringLiteral("00"));
        up(w->spnWeekday);
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("MON"));
        // Each arrow writes the weekday register once.
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x06, 0x06), writeOf(0x06, 0x00), writeOf(0x06, 0x01)}));
    }

    // The chip goes from Friday (5) to Saturday (6) and from Saturday to
    // Sunday (0) at midnight; the window shows the day the chip holds.
    void weekdayRollsOverAsTheChipCounts_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("shownBefore");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Friday night") << 5 << "FRI" << "06" << "SAT";
        QTest::newRow("Saturday night") << 6 << "SAT" << "00" << "SUN";
        QTest::newRow("Sunday night") << 0 << "SUN" << "01" << "MON";
    }
    void weekdayRollsOverAsTheChipCounts()
    {
        QFETCH(int, before);
        QFETCH(QString, shownBefore);
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        auto* w = open();
        // The window's own Saturday goes to the chip as 6.
        for (int i = 0; i < 3; ++i)
            down(w->spnWeekday);   // WED -> SUN
        // Then before steps up from Sunday reach the row's weekday.
        for (int i = 0; i < before; ++i)
            up(w->spnWeekday);
        QCOMPARE(w->lblWeekday->text(), shownBefore);
        QCOMPARE(w->cell(0x06), QStringLiteral("0%1").arg(before));
        w->btnWriteAll->click();
        // Write All puts the window's weekday into the chip unchanged.
        QCOMPARE(int(b->rtc->reg(0x06)), before);
        // Three seconds carry the chip past midnight, where it advances the weekday, with 6
        // wrapping to 0.
        b->clock.advanceMs(3000);
        w->btnReadDateClick();
        QCOMPARE(w->cell(0x06), cell);
        QCOMPARE(w->lblWeekday->text(), shown);
    }

    // At creation the alarm shows 00:00 and today's day, as its grid rows say.
    void alarmDisplaysAtCreation()
    {
        auto* w = open();
        // QLCDNumber has no getter for its displayed text, so its drawing is compared with a twin
        // of the same size and style showing 00:00.
        const QImage shown = w->AlarmClock->grab().toImage();
        QLCDNumber twin(5, w->AlarmClock->parentWidget());
        twin.setSegmentStyle(w->AlarmClock->segmentStyle());
        twin.setFixedSize(w->AlarmClock->size());
        twin.display(QStringLiteral("00:00"));
        QCOMPARE(shown, twin.grab().toImage());
        // The alarm day starts as today's date, 28.
        QCOMPARE(w->AlarmDay, 28);
        QCOMPARE(w->LEDalarmday->intValue(), 28);
        QCOMPARE(w->lblAlarmWeekday->text(), QStringLiteral("WED"));
    }

    void readRegisterTakesTheCenturyFromTheGrid()
    {
        auto* w = open();
        b->rtc->setReg(0x07, 0x92);
        b->rtc->setReg(0x08, 0x42);
        // Row 8, column 1 is the years cell; selecting it makes 0x08 the active register.
        w->stgRegisters->setCurrentCell(8, 1);
        QCOMPARE(w->lblActive->text(), QStringLiteral("Active Register = 0x08"));
        w->btnReadRegister->click();
        // Read Register reads one byte from the active register.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 A2 A3 08")}));
        QCOMPARE(w->Year, 2042);   // row 07 still says 20xx
        // Reading row 07 first brings the chip's month byte 0x92 into the grid, and its bit 7
        // turns the same years 42 into 1942.
        w->stgRegisters->setCurrentCell(7, 1);
        w->btnReadRegister->click();
        w->stgRegisters->setCurrentCell(8, 1);
        w->btnReadRegister->click();
        QCOMPARE(w->Year, 1942);
        // Write Register sends the active row's cell.
        b->adapter().clearTranscript();
        // The cell 42 written is the chip byte just read.
        w->btnWriteRegister->click();
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x08, 0x42)}));
    }

    void cyclicReadShowsTheClockRunAndStopsOnFailure()
    {
        auto* w = open();
        w->btnWriteAll->click();
        // Write All comes first so the chip runs from 23:59:58.
        w->btnCyclic->click();
        QCOMPARE(w->btnCyclic->text(), QStringLiteral("Cyclic Read Stop"));
        QVERIFY(w->Timer->isActive());
        // The test calls TimerTimer by hand instead of waiting out the 450 ms interval, so each
        // tick reads the clock exactly as advanced.
        QCOMPARE(w->Timer->interval(), 450);
        b->clock.advanceMs(1000);
        w->TimerTimer();
        // One second on gives 59; two more cross midnight to 00:00:01.
        QCOMPARE(w->ClockSeconds, 59);
        b->clock.advanceMs(2000);
        w->TimerTimer();
        QCOMPARE(w->ClockSeconds, 1);
        QCOMPARE(w->ClockHours, 0);
        QVERIFY(w->Timer->isActive());

        // While a tick waits on the adapter the timer rests: an unplugged
        // adapter gives one box, and the read stops.
        b->unplug(b->plugged.id);
        // whileModal runs while the message box is up, so the timer is checked to be stopped
        // during the box, not only after it.
        b->services.whileModal = [w] { QVERIFY(!w->Timer->isActive()); };
        w->TimerTimer();
        // There is one box only, the read is off and the button offers Start again.
        QCOMPARE(b->services.messages.size(), 1);
        QVERIFY(!w->Timer->isActive());
        QVERIFY(!w->CyclicReadOn);
        QCOMPARE(w->btnCyclic->text(), QStringLiteral("Cyclic Read Start"));
        QCOMPARE(b->status(), QStringLiteral("Hardware Not Detected"));
    }

    void cyclicReadStopsOnANack()
    {
        auto* w = open();
        w->btnCyclic->click();
        // A refused address on one tick ends the cyclic read, and the panel shows the refusal.
        b->adapter().injectFault(Fault::NackAddress);
        w->TimerTimer();
        QVERIFY(!w->CyclicReadOn);
        QCOMPARE(b->status(), QStringLiteral("Address not acknowledged"));
        QCOMPARE(w->btnCyclic->text(), QStringLiteral("Cyclic Read Start"));
    }

    void deactivationStopsTheCyclicRead()
    {
        // Children change activation inside a shown main window.
        b->frmMain->show();
        auto* w = open();
        w->btnCyclic->click();
        QVERIFY(w->CyclicReadOn);
        // One window serves the one chip.
        QCOMPARE(b->frmMain->launch(QStringLiteral("mnuPCF8563")), static_cast<QWidget*>(w));
        QVERIFY(w->CyclicReadOn);
        QMdiArea* area = w->subWindow()->mdiArea();
        // Activating another subwindow deactivates the PCF8563 one; settle() delivers the
        // activation events before the checks.
        QMdiSubWindow* other = area->addSubWindow(new QWidget);
        other->show();
        area->setActiveSubWindow(other);
        b->settle();
        QVERIFY(!w->CyclicReadOn);
        QVERIFY(!w->Timer->isActive());
        QCOMPARE(w->btnCyclic->text(), QStringLiteral("Cyclic Read Start"));
    }

    void failedTransfersShowNoStaleData()
    {
        auto* w = open();
        const QString before = cells(w);
        // A reply without its data: 255, and the displays stay.
        b->adapter().injectFault(Fault::ShortReply, 2);
        // Read All with the reply cut short.
        w->btnReadAllClick();
        QCOMPARE(b->status(), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(cells(w), before);
        // A partial send of Write All: 255, no reply read.
        b->adapter().clearTranscript();
        b->adapter().injectFault(Fault::ShortSend, 10);
        w->btnWriteAll->click();
        QCOMPARE(b->status(), QStringLiteral("Hardware Not Detected"));
        // An empty reply to a write is no success either.
        b->adapter().injectFault(Fault::EmptyReply);
        w->btnWriteRegister->click();
        QCOMPARE(b->status(), QStringLiteral("Hardware Not Detected"));
        b->adapter().injectFault(Fault::EmptyReply);
        w->btnWriteAll->click();
        QCOMPARE(b->status(), QStringLiteral("Hardware Not Detected"));
        // None of the failed transfers changed the grid.
        QCOMPARE(cells(w), before);
    }

    void resetTouchesTheGridOnly()
    {
        auto* w = open();
        w->chbAutoWrite->click();
        b->adapter().clearTranscript();
        // Reset only rewrites the grid and the fields: no packet goes out, even with Auto Write
        // on.
        w->btnReset->click();
        QVERIFY(b->sent().empty());
        QVERIFY(w->chbAutoWrite->isChecked());
        // All registers are zero except the four alarm rows 09 to 0C, which get bit 7.
        QCOMPARE(cells(w), QStringLiteral("00 00 00 00 00 00 00 00 00 80 80 80 80 00 00 00"));
        QCOMPARE(w->chbVL->text(), QStringLiteral("guaranteed"));
        // Years 00 with bit 7 clear reads as 2000, and weekday 0 is Sunday.
        QCOMPARE(w->Year, 2000);
        QCOMPARE(w->lblWeekday->text(), QStringLiteral("SUN"));
        // An alarm day register of 0 shows as day 1.
        QCOMPARE(w->AlarmDay, 1);
        QCOMPARE(w->lblAlarmWeekday->text(), QStringLiteral("SUN"));
        QCOMPARE(w->chbCLKOUT->text(), QStringLiteral("CLKOUT Inactive"));
        // Row 0D's low bits 0 select 32.768 kHz and row 0E's select 4096 Hz; both active bits are
        // clear.
        QCOMPARE(w->cmbCLKOUT->currentText(), QStringLiteral("32.768 kHz"));
        QCOMPARE(w->chbTimerDisable->text(), QStringLiteral("Timer Disabled"));
        QCOMPARE(w->cmbTimer->currentText(), QStringLiteral("4096 Hz"));
        QCOMPARE(w->edtTimer->text(), QStringLiteral("00"));
    }

    void controlStatusBoxes()
    {
        auto* w = open();
        w->chbAutoWrite->click();
        // STOP gives 0x20, TESTC adds 0x08, and unticking STOP leaves 0x08.
        w->chbSTOP->click();
        w->chbTESTC->click();
        QCOMPARE(w->cell(0x00), QStringLiteral("28"));
        w->chbSTOP->click();
        // VL sets bit 7 of the seconds row, so 0x58 becomes 0xD8.
        w->chbVL->click();
        QCOMPARE(w->cell(0x02), QStringLiteral("D8"));
        // Control/status 2 never sets bits 7 to 5.
        for (QCheckBox* box : {w->chbTI, w->chbAF, w->chbTF, w->chbAIE, w->chbTIE})
            box->click();
        // TI 0x10, AF 0x08, TF 0x04, AIE 0x02 and TIE 0x01 build up to 0x1F, each click writing
        // the row; unticking AF then gives 0x17.
        QCOMPARE(w->cell(0x01), QStringLiteral("1F"));
        w->chbAF->click();
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x00, 0x20), writeOf(0x00, 0x28), writeOf(0x00, 0x08),
                                                writeOf(0x02, 0xD8), writeOf(0x01, 0x10), writeOf(0x01, 0x18),
                                                writeOf(0x01, 0x1C), writeOf(0x01, 0x1E), writeOf(0x01, 0x1F),
                                                writeOf(0x01, 0x17)}));
        // The chip ends with TESTC alone in row 00 and VL set in row 02.
        QCOMPARE(int(b->rtc->reg(0x00)), 0x08);
        QCOMPARE(int(b->rtc->reg(0x02)) & 0x80, 0x80);
    }

    void alarmClockOutAndTimerControls()
    {
        auto* w = open();
        w->chbAutoWrite->click();
        // Minute alarm: row 09 "05", then the box.
        w->AlarmMinutes = 4;
        // 4 steps to 5, and the ticked box keeps bit 7, so 85; a ticked box means disabled, as the
        // captions show.
        up(w->spnAlarmMinutes);
        QCOMPARE(w->cell(0x09), QStringLiteral("85"));
        w->chbMinuteAlarm->click();
        QCOMPARE(w->cell(0x09), QStringLiteral("05"));
        QCOMPARE(w->chbMinuteAlarm->text(), QStringLiteral("Minute Alarm Enabled"));
        w->chbMinuteAlarm->click();
        QCOMPARE(w->cell(0x09), QStringLiteral("85"));
        QCOMPARE(w->chbMinuteAlarm->text(), QStringLiteral("Minute Alarm Disabled"));
        w->chbWeekdayAlarm->click();
        QCOMPARE(w->chbWeekdayAlarm->text(), QStringLiteral("Weekday Alm Enabled"));
        w->chbWeekdayAlarm->click();
        QCOMPARE(w->chbWeekdayAlarm->text(), QStringLiteral("Weekday Alm Disabled"));
        // The alarm day wraps both ways.
        w->AlarmDay = 31;
        up(w->spnAlarmDay);
        QCOMPARE(w->AlarmDay, 1);
        down(w->spnAlarmDay);
        QCOMPARE(w->AlarmDay, 31);
        // Day 31 in BCD with the box's bit 7 is 0xB1.
        QCOMPARE(w->cell(0x0B), QStringLiteral("B1"));
        // Saturday (6) Up with its box ticked gives Sunday, 0.
        b->adapter().clearTranscript();
        w->AlarmWeekdayTag = 6;
        up(w->spnAlarmWeekday);
        QCOMPARE(w->lblAlarmWeekday->text(), QStringLiteral("SUN"));
        QCOMPARE(w->cell(0x0C), QStringLiteral("80"));
        down(w->spnAlarmWeekday);
        QCOMPARE(w->lblAlarmWeekday->text(), QStringLiteral("SAT"));
        QCOMPARE(w->cell(0x0C), QStringLiteral("86"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x0C, 0x80), writeOf(0x0C, 0x86)}));

        // CLKOUT: 1 Hz unticked "03", ticked "83".
        w->chbCLKOUT->click();
        // As with any combo here, activated is emitted by hand because setCurrentIndex does not
        // raise it.
        w->cmbCLKOUT->setCurrentIndex(3);
        Q_EMIT w->cmbCLKOUT->activated(3);
        // Index 3 is 1 Hz, low bits 03; with the box unticked the chip puts out nothing.
        QCOMPARE(w->cell(0x0D), QStringLiteral("03"));
        QCOMPARE(w->chbCLKOUT->text(), QStringLiteral("CLKOUT inactive"));
        QCOMPARE(b->rtc->clockOutHz(), 0);
        // Ticking sets bit 7, and the chip's output starts at 1 Hz.
        w->chbCLKOUT->click();
        QCOMPARE(w->cell(0x0D), QStringLiteral("83"));
        QCOMPARE(b->rtc->clockOutHz(), 1);

        // Timer: enabled at 64 Hz.
        w->cmbTimer->setCurrentIndex(1);
        Q_EMIT w->cmbTimer->activated(1);
        w->chbTimerDisable->click();
        QCOMPARE(w->cell(0x0E), QStringLiteral("81"));
        QCOMPARE(w->chbTimerDisable->text(), QStringLiteral("Timer Enabled"));

        // Timer value: one digit writes nothing, two do; leaving completes.
        b->adapter().clearTranscript();
        w->edtTimer->setFocus();
        w->edtTimer->selectAll();
        // One hex digit is incomplete and writes nothing; the second completes A5 and writes it.
        QTest::keyClicks(w->edtTimer, QStringLiteral("a"));
        QVERIFY(b->sent().empty());
        QTest::keyClicks(w->edtTimer, QStringLiteral("5"));
        QCOMPARE(w->edtTimer->text(), QStringLiteral("A5"));
        QCOMPARE(w->cell(0x0F), QStringLiteral("A5"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x0F, 0xA5)}));
        w->edtTimer->clear();
        QTest::keyClicks(w->edtTimer, QStringLiteral("7"));
        // applyExitRule runs what leaving the field does: it pads a single digit to 07 and writes
        // it.
        w->edtTimer->applyExitRule();
        QCOMPARE(w->edtTimer->text(), QStringLiteral("07"));
        QCOMPARE(b->sent().back(), writeOf(0x0F, 0x07));
        w->edtTimer->selectAll();
        QTest::keyClick(w->edtTimer, Qt::Key_Backspace);
        // An emptied field becomes 00 on leaving and is written.
        w->edtTimer->applyExitRule();
        QCOMPARE(w->cell(0x0F), QStringLiteral("00"));
        QCOMPARE(b->sent().back(), writeOf(0x0F, 0x00));
    }

    void alarmAndTimerFlagsRaisedByTheChipAreShown()
    {
        auto* w = open();
        w->btnWriteAll->click();   // 23:59:58, alarm day 28 disabled
        // Alarm at 00:00 on any day; the timer at 1 Hz from 2.
        b->rtc->setReg(0x09, 0x00);
        b->rtc->setReg(0x0A, 0x00);
        // Timer value 2 with row 0E at 0x82, enabled at index 2, 1 Hz; row 01 at 0x03 enables both
        // interrupts, AIE 0x02 and TIE 0x01.
        b->rtc->setReg(0x0F, 0x02);
        b->rtc->setReg(0x0E, 0x82);
        b->rtc->setReg(0x01, 0x03);
        // Two seconds reach 00:00:00, matching the alarm, and count the timer down from 2, so both
        // AF and TF rise.
        b->clock.advanceMs(2000);
        w->btnReadAllClick();
        QVERIFY(w->chbAF->isChecked());
        QVERIFY(w->chbTF->isChecked());
        // 0x0F is AF 0x08 and TF 0x04 over the two enable bits.
        QCOMPARE(w->cell(0x01), QStringLiteral("0F"));
        // Row 09 came back with bit 7 clear, so the box is unticked and the caption says enabled.
        QVERIFY(!w->chbMinuteAlarm->isChecked());
        QCOMPARE(w->chbMinuteAlarm->text(), QStringLiteral("Minute Alarm Enabled"));
        QCOMPARE(w->chbTimerDisable->text(), QStringLiteral("Timer Enabled"));
        QCOMPARE(w->cmbTimer->currentText(), QStringLiteral("1Hz"));
        QVERIFY(b->rtc->interruptActive());
        // Clearing AF from the window: untick it and write.
        w->chbAutoWrite->click();
        w->chbAF->click();
        QCOMPARE(int(b->rtc->reg(0x01)), 0x07);
        QVERIFY(b->rtc->interruptActive());   // TF with TIE still holds INT
    }
};

QTEST_MAIN(TestPcf8563Window)
#include "test_pcf8563_window.moc"
