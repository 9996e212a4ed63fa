// The PWM LED driver windows (PCA9634/PCA9624, PCA9632/PCA9633,
// PCA9635/PCA9622, PCA9626) end to end on the simulated adapter: one family
// table pins what each window does differently, then the rules of single
// windows that the table cannot show.

#include "chips/kit/brightness_column.h"
#include "chips/led/html_check_box.h"
#include "chips/led/pwm_led_window.h"
#include "shell/i2c/window_bench.h"
#include "sim/pwm_drivers.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using i2c::PwmLedWindow;

namespace {

// One chip of the window's family at the address every window starts with.
struct PwmBench : WindowBench {
    // Shared with the adapter once attached, so a test can set and read registers directly while
    // the window reaches the same chip over the simulated bus.
    std::shared_ptr<sim::PwmLedDriver> chip;

    // 0x60 is the 7-bit address; the windows show and send it in 8-bit form, 0x60 shifted left
    // once, which is the "C0" and 0xC0 that the tests expect.
    explicit PwmBench(const sim::PwmDriverLayout& layout) : chip(sim::makePwmLedDriver(layout, 0x60))
    {
        // The adapter is plugged in before the chip is attached to it; the result is kept in the
        // bench's plugged field.
        plugged = plug();
        adapter().attach(chip);
    }
    PwmLedWindow* open(const QString& item, const QString& form) { return WindowBench::open<PwmLedWindow>(item, form); }
    // Reads every register straight from the simulated chip, index 0 up to the layout's count,
    // without any bus traffic.
    Bytes chipRegs()
    {
        Bytes out;
        for (size_t i = 0; i < chip->layout().count; ++i)
            out.push_back(chip->reg(i));
        return out;
    }
    // What the chip keeps: MODE1 bits 7-5 only show the last control byte.
    Bytes storedRegs()
    {
        // Masking MODE1 with 0x1F keeps bits 4-0 only, so a Read All, which leaves bits 7-5
        // holding its control byte, compares equal to the state before it; e.g. 0x8E and 0x0E both
        // give 0x0E.
        Bytes out = chipRegs();
        out[0] &= 0x1F;
        return out;
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice; the
    // window reacts to activated, so emitting it by hand stands in for a pick from the list.
    static void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
};

// One single-register write as the bench records it: three fixed lead bytes, the count of bytes
// after the address (here 2, register and value), the 8-bit address, the register and the value.
Bytes write1(uint8_t address, uint8_t reg, uint8_t value)
{
    return {0x01, 0x00, 0x00, 0x02, address, reg, value};
}

// Any name not matched above, PCA9626 included, gets the PCA9626 layout.
const sim::PwmDriverLayout& layoutOf(const QString& chip)
{
    if (chip == QLatin1String("PCA9634"))
        return sim::pca9634Layout();
    if (chip == QLatin1String("PCA9624"))
        return sim::pca9624Layout();
    if (chip == QLatin1String("PCA9633"))
        return sim::pca9633Layout();
    if (chip == QLatin1String("PCA9632"))
        return sim::pca9632Layout();
    if (chip == QLatin1String("PCA9635"))
        return sim::pca9635Layout();
    if (chip == QLatin1String("PCA9622"))
        return sim::pca9622Layout();
    return sim::pca9626Layout();
}

// PCA9624, PCA9632 and PCA9622 open their sibling's form; every other name gets "frm" plus the
// name, e.g. "PCA9626" gives "frmPCA9626".
QString formOf(const QString& chip)
{
    if (chip == QLatin1String("PCA9624"))
        return QStringLiteral("frmPCA9634");
    if (chip == QLatin1String("PCA9632"))
        return QStringLiteral("frmPCA9633");
    if (chip == QLatin1String("PCA9622"))
        return QStringLiteral("frmPCA9635");
    return QStringLiteral("frm") + chip;
}

// The power-on registers as the windows' Write All sends them.
Bytes freshImage(int channels, bool chase)
{
    // MODE1 0x91 and MODE2 0x05 lead the image.
    Bytes b{0x91, 0x05};
    // One zero PWM register per channel.
    b.insert(b.end(), size_t(channels), 0x00);
    // GRPPWM at full 0xFF, then GRPFREQ at 0.
    b.insert(b.end(), {0xFF, 0x00});
    // The chase register sits between GRPFREQ and the LEDOUT registers, so its place shifts every
    // register after it by one.
    if (chase)
        b.push_back(0x00);
    // Four LEDs per LEDOUT register, rounded up: 4 channels give 1, 8 give 2, 16 give 4, 24 give
    // 6.
    b.insert(b.end(), size_t((channels + 3) / 4), 0x00);
    // The four address registers close the map; totals come to 18 registers for 8 channels
    // (2+8+2+2+4) and 39 for 24 with chase (2+24+2+1+6+4).
    b.insert(b.end(), {0xE2, 0xE4, 0xE8, 0xE0});
    return b;
}

// A chip state unlike power-on in every register the window shows.
Bytes pattern(const sim::PwmDriverLayout& l)
{
    // Zero-filled, so any register the loops below skip stays 0.
    Bytes r(l.count, 0);
    r[0] = 0x0E;                      // awake, SUB1-3 on, All Call off
    // Layouts with noOutputEnable set get 0x3D, the others 0x2A; both differ from the power-on
    // 0x05.
    r[1] = l.noOutputEnable ? 0x3D : 0x2A;
    // Channel n holds 0x11*(n+1)+3: channel 0 gets 0x14, channel 1 gets 0x25, channel 14 wraps to
    // 0x02; none of the first 24 channels wraps to the power-on 0.
    for (int n = 0; n < l.channels; ++n)
        r[size_t(2 + n)] = uint8_t(0x11 * (n + 1) + 3);
    // 0x40 and 0x17 differ from the power-on 0xFF and 0x00.
    r[l.grppwm] = 0x40;
    r[l.grpfreq] = 0x17;
    // A count of 39 marks the only layout with a chase register, at 2+24+2 = 0x1C.
    if (l.count == 39)
        r[0x1C] = 0x05;                // CHASE
    // LEDOUT k holds 0xE4 XOR k*0x11: LEDOUT0 is 0xE4, which puts LED0-3 at list items 0-3, and
    // LEDOUT1 is 0xF5.
    for (int k = 0; k < (l.channels + 3) / 4; ++k)
        r[size_t(l.ledout + k)] = uint8_t(0xE4 ^ (k * 0x11));
    // None of these equals the power-on E2, E4, E8 or E0 at its place.
    const uint8_t subs[4] = {0xD6, 0xD8, 0xDA, 0xEC};
    for (size_t i = 0; i < 4; ++i)
        r[l.subadr1 + i] = subs[i];
    return r;
}

} // namespace

class TestPwmLedWindows : public QObject {
    Q_OBJECT

    static void familyRows()
    {
        // Shared rows for the two table-driven tests: each chip in the family with the texts and
        // layout its window must show.
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("outne");      // OUTNE list and OUTDRV box shown
        QTest::addColumn<QString>("lastItem"); // item 3 of the highest LED's list
        QTest::addColumn<QStringList>("tabs");
        // The 8- and 4-channel windows have no tab widget, so their expected tab list is empty;
        // PCA9624, PCA9622 and PCA9626 hide the OUTNE list and OUTDRV box.
        QTest::newRow("PCA9634") << "PCA9634" << "PCA9634 8-bit FM+ LED Driver" << 8 << true
                                 << "LED7 controlled by PWM7 and GRPPWM" << QStringList{};
        QTest::newRow("PCA9624") << "PCA9624" << "PCA9624 8-bit FM+ LED Driver" << 8 << false
                                 << "LED7 controlled by PWM7 and GRPPWM" << QStringList{};
        QTest::newRow("PCA9633") << "PCA9633" << "PCA9632 and PCA9633 Four-bit LED dimmer" << 4 << true
                                 << "LED3 controlled by PWM3 and GRPPWM" << QStringList{};
        QTest::newRow("PCA9632") << "PCA9632" << "PCA9632 and PCA9633 Four-bit LED dimmer" << 4 << true
                                 << "LED3 controlled by PWM3 and GRPPWM" << QStringList{};
        // Tab texts are compared exactly, padding spaces included.
        QTest::newRow("PCA9635") << "PCA9635" << "PCA9635 16-bit FM+ LED Driver" << 16 << true
                                 << "LED15: PWM15 & GRPPWM"
                                 << QStringList{" PWM 0 to 7 ", "PWM 8 to 15", "Group Control", "   LEDOUT   "};
        QTest::newRow("PCA9622") << "PCA9622" << "PCA9622 16-bit FM+ LED Driver" << 16 << false
                                 << "LED15: PWM15 & GRPPWM"
                                 << QStringList{" PWM 0 to 7 ", "PWM 8 to 15", "Group Control", "   LEDOUT   "};
        QTest::newRow("PCA9626") << "PCA9626" << "PCA9626 24-bit LED driver" << 24 << false
                                 << "LED23: PWM23 & GRPPWM"
                                 << QStringList{"PWM 0 to 7", "PWM 8 to 15", "PWM 16 to 23", "Group/Chase Control",
                                                "LEDOUT"};
    }

private Q_SLOTS:
    // The C locale gives '.' as decimal point, which every percent and seconds text below expects.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Creation texts, and a fresh window's Write All: one packet with
    // exactly the control byte and the registers, which leaves the chip at
    // its power-on values.
    void freshWindowAndWriteAll_data() { familyRows(); }
    void freshWindowAndWriteAll()
    {
        QFETCH(QString, chip);
        QFETCH(QString, caption);
        QFETCH(int, channels);
        QFETCH(bool, outne);
        QFETCH(QString, lastItem);
        QFETCH(QStringList, tabs);
        PwmBench b(layoutOf(chip));
        // Windows are launched by menu item name "mnu" plus the chip, with the form from formOf.
        PwmLedWindow* w = b.open(QStringLiteral("mnu") + chip, formOf(chip));
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C0"));
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x91"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x05"));
        QCOMPARE(w->lblAutoIncrement->text(), QStringLiteral("Auto-Increment: All registers"));
        // One slider column per channel of the layout.
        QCOMPARE(int(w->ChannelSliders.size()), channels);
        QCOMPARE(w->ChannelSliders.back()->hexText()->text(), QStringLiteral("0x00"));
        QCOMPARE(w->ChannelSliders.back()->valueText()->text(), QStringLiteral("0.00%"));
        QCOMPARE(w->colGRPPWM->hexText()->text(), QStringLiteral("0xFF"));
        // 0xFF as a share of 256 is 255/256 = 99.61%.
        QCOMPARE(w->colGRPPWM->valueText()->text(), QStringLiteral("99.61%"));
        // The GRPFREQ texts in this file fit (value+1)/24 seconds: 0 gives 0.04, 7 gives 0.33.
        QCOMPARE(w->colGRPFREQ->valueText()->text(), QStringLiteral("0.04 sec"));
        QCOMPARE(w->cmbLED.back()->itemText(3), lastItem);
        QCOMPARE(w->cmbLED.back()->currentIndex(), 0);
        QCOMPARE(w->chbAutoWrite->isChecked(), true);
        // A window without these controls leaves the pointers null; the && makes null count as not
        // shown.
        QCOMPARE(w->cmbOUTNE && w->cmbOUTNE->isVisibleTo(w), outne);
        QCOMPARE(w->chbOUTDRV && w->chbOUTDRV->isVisibleTo(w), outne);
        QStringList shownTabs;
        // With no tab widget the loop does not run, giving the empty list the 8- and 4-channel
        // rows expect.
        for (int i = 0; w->pagRegisters && i < w->pagRegisters->count(); ++i)
            shownTabs << w->pagRegisters->tabText(i);
        QCOMPARE(shownTabs, tabs);
        QVERIFY(b.sent().empty());   // creation sends nothing

        // Only the PCA9626 row has a chase register in its image.
        const Bytes image = freshImage(channels, chip == QLatin1String("PCA9626"));
        // The count byte is the image plus one for the 0x80 control byte, which starts the write
        // at register 0 so the image lands from MODE1 on.
        Bytes packet{0x01, 0x00, 0x00, uint8_t(image.size() + 1), 0xC0, 0x80};
        packet.insert(packet.end(), image.begin(), image.end());
        w->btnWriteAll->click();
        QCOMPARE(b.sent(), std::vector<Bytes>{packet});
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        // Compared unmasked, so MODE1 must hold exactly 0x91 after the write.
        QCOMPARE(b.chipRegs(), image);
    }

    // Read All shows the chip; a Write All after it leaves the chip as it
    // was. Reading sends the one read and changes nothing in the chip.
    void readAllRoundTrip_data() { familyRows(); }
    void readAllRoundTrip()
    {
        QFETCH(QString, chip);
        const sim::PwmDriverLayout& layout = layoutOf(chip);
        PwmBench b(layout);
        PwmLedWindow* w = b.open(QStringLiteral("mnu") + chip, formOf(chip));
        // Clicking toggles the box; turning it off here keeps the read from writing anything back.
        w->chbAutoWrite->click();   // off: nothing is written back
        // setReg fills the chip without bus traffic, so the transcript holds only what Read All
        // sends.
        const Bytes regs = pattern(layout);
        for (size_t i = 0; i < regs.size(); ++i)
            b.chip->setReg(i, regs[i]);
        const Bytes before = b.storedRegs();
        w->btnReadAll->click();
        const uint8_t n = uint8_t(layout.count);
        // One read of n registers, n being the layout's count (0x12 for PCA9634); 0xC1 is the 0xC0
        // address with the read bit set.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x00, n, 0xC0, 0xC1, 0x80}}));
        QCOMPARE(b.storedRegs(), before);
        // After a read the text has two spaces after the colon, unlike the fresh window's one;
        // both are compared exactly.
        QCOMPARE(w->lblAutoIncrement->text(), QStringLiteral("Auto-Increment:  All registers"));
        // The pattern's 0x0E shows as 0x8E because the chip reports the read's control byte in
        // bits 7-5: 0x0E | 0x80.
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x8E"));
        QCOMPARE(w->chbSleep->caption(), QStringLiteral("<FONT color=\"#008000\">Normal mode</FONT>"));
        QCOMPARE(w->chbOCH->caption(), QStringLiteral("Outputs changed on ACK"));
        // Channel 1's pattern value, 0x11*2+3 = 0x25.
        QCOMPARE(w->trbDC(1)->value(), 0x25);
        QCOMPARE(w->ChannelSliders[1]->hexText()->text(), QStringLiteral("0x25"));
        QCOMPARE(w->edtSUBADR[3]->text(), QStringLiteral("EC"));
        QCOMPARE(w->cmbLED[3]->currentIndex(), 3);   // LEDOUT0 0xE4: LED3 = 11
        // Cleared so the panel and transcript reflect only the Write All.
        b.adapter().clearTranscript();
        w->btnWriteAll->click();
        // Write All puts back the same stored values; bits 7-5 of MODE1 are masked out of the
        // comparison.
        QCOMPARE(b.storedRegs(), before);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    // With Auto Write on, Read All writes back exactly the sliders and
    // sub-addresses whose value changed, with the values just read.
    void readAllWritesBackWhatChanged()
    {
        PwmBench b(sim::pca9634Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9634"), QStringLiteral("frmPCA9634"));
        // Register 3 is PWM1 (2+1), 0x0B is GRPFREQ (2+8+1) and 0x0F is SUBADR2, all on PCA9634's
        // 18-register map.
        b.chip->setReg(0x03, 0x40);
        b.chip->setReg(0x0B, 0x07);
        b.chip->setReg(0x0F, 0xE6);
        // 0x0C is LEDOUT0; its list is set by the read but sends no write.
        b.chip->setReg(0x0C, 0x02);   // a list: set from the program, writes nothing
        w->btnReadAll->click();
        // The read comes first, then one write per changed slider or sub-address, in register
        // order, carrying the value just read.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x00, 0x12, 0xC0, 0xC1, 0x80},
                                               write1(0xC0, 0x03, 0x40), write1(0xC0, 0x0B, 0x07),
                                               write1(0xC0, 0x0F, 0xE6)}));
        QCOMPARE(w->colGRPFREQ->valueText()->text(), QStringLiteral("0.33 sec"));
        // 0x40 is 64/256 = 25.00%; after a change the text has a space before the percent sign.
        QCOMPARE(w->ChannelSliders[1]->valueText()->text(), QStringLiteral("25.00 %"));
        QVERIFY(w->chbAutoWrite->isChecked());
    }

    // Which Auto Write writes untick Auto Write when the chip does not answer.
    void failurePolicyPerControlKind_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unticks");
        // Five control kinds, each tried on every chip below.
        const QStringList kinds{"slider", "group slider", "mode box", "LED list", "sub-address"};
        // On these three windows only kinds whose name contains "slider" untick Auto Write on a
        // failed write.
        for (const char* chip : {"PCA9634", "PCA9633", "PCA9635"})
            for (const QString& kind : kinds)
                QTest::addRow("%s %s", chip, qPrintable(kind)) << chip << kind << kind.contains(QLatin1String("slider"));
        // On the PCA9626 every kind unticks, and so does its chase spin box; only Send Chase
        // leaves Auto Write on.
        for (const QString& kind : kinds)
            QTest::addRow("PCA9626 %s", qPrintable(kind)) << "PCA9626" << kind << true;
        QTest::newRow("PCA9626 chase") << "PCA9626" << "chase" << true;
        QTest::newRow("PCA9626 Send Chase") << "PCA9626" << "Send Chase" << false;
    }
    void failurePolicyPerControlKind()
    {
        QFETCH(QString, chip);
        QFETCH(QString, kind);
        QFETCH(bool, unticks);
        PwmBench b(layoutOf(chip));
        PwmLedWindow* w = b.open(QStringLiteral("mnu") + chip, formOf(chip));
        // The chip stops answering, so any write meets "Address not acknowledged".
        b.chip->setPresent(false);
        // Each branch makes one change away from power-on; E6 differs from SUBADR2's power-on E4.
        if (kind == QLatin1String("slider"))
            w->trbDC(1)->setValue(9);
        else if (kind == QLatin1String("group slider"))
            w->trbGRPFREQ()->setValue(9);
        else if (kind == QLatin1String("mode box"))
            w->chbSUB2->click();
        else if (kind == QLatin1String("LED list"))
            PwmBench::choose(w->cmbLED[2], 1);
        else if (kind == QLatin1String("sub-address"))
            w->edtSUBADR[1]->setText(QStringLiteral("E6"));
        else if (kind == QLatin1String("chase"))
            w->spnChase->setValue(3);
        else
            w->btnSendChase->click();
        // Every kind tries exactly one write, whether or not it then unticks.
        QCOMPARE(b.sent().size(), size_t(1));
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(w->chbAutoWrite->isChecked(), !unticks);
        // The box text follows the checked state.
        QCOMPARE(w->chbAutoWrite->text(), unticks ? QStringLiteral("Auto Write Off") : QStringLiteral("Auto Write On"));
    }

    // The software reset: the call to 0x06, the chip back at power-on, the
    // controls too, and with Auto Write on the power-on values that changed
    // written again, GRPPWM even where it stood at 255. Write All then sends
    // a fresh window's bytes.
    void softwareReset_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("grppwm");
        QTest::addColumn<int>("subadr2");
        // Register numbers from each map: GRPPWM sits right after the channels (PCA9634 at 2+8 =
        // 0x0A, PCA9626 at 2+24 = 0x1A) and SUBADR2 after GRPFREQ, chase, LEDOUT and SUBADR1
        // (PCA9634 at 0x0A+1+2+1+1 = 0x0F).
        QTest::newRow("PCA9634") << "PCA9634" << 0x0A << 0x0F;
        QTest::newRow("PCA9633") << "PCA9633" << 0x06 << 0x0A;
        QTest::newRow("PCA9635") << "PCA9635" << 0x12 << 0x19;
        QTest::newRow("PCA9626") << "PCA9626" << 0x1A << 0x24;
    }
    void softwareReset()
    {
        QFETCH(QString, chip);
        QFETCH(int, grppwm);
        QFETCH(int, subadr2);
        const sim::PwmDriverLayout& layout = layoutOf(chip);
        PwmBench b(layout);
        PwmLedWindow* w = b.open(QStringLiteral("mnu") + chip, formOf(chip));
        // Five controls are moved away from power-on before the reset; with Auto Write on each one
        // writes.
        w->trbDC(1)->setValue(0x40);
        w->edtSUBADR[1]->setText(QStringLiteral("E6"));
        w->chbSleep->click();
        PwmBench::choose(w->cmbLED[0], 2);
        if (w->spnChase)
            w->spnChase->setValue(4);
        // PWM1 is register 3; 0x40 there shows the slider's write reached the chip.
        QCOMPARE(b.chip->reg(3), uint8_t(0x40));
        b.adapter().clearTranscript();

        w->btnSoftwareReset->click();
        // After the reset packet, only PWM1, GRPPWM and SUBADR2 are rewritten; Sleep, the LED list
        // and chase send nothing.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, 0x06, 0xA5, 0x5A}, write1(0xC0, 0x03, 0x00),
                                               write1(0xC0, uint8_t(grppwm), 0xFF),
                                               write1(0xC0, uint8_t(subadr2), 0xE4)}));
        QVERIFY(w->chbAutoWrite->isChecked());
        // Auto Write stays on, and the Sleep box is back at its power-on state with MODE1 at 0x91.
        QVERIFY(w->chbSleep->isChecked());
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x91"));
        QCOMPARE(w->cmbLED[0]->currentIndex(), 0);
        QCOMPARE(w->edtSUBADR[1]->text(), QStringLiteral("E4"));
        if (w->spnChase)
            QCOMPARE(w->spnChase->value(), 4);   // CHASE keeps its value

        b.adapter().clearTranscript();
        w->btnWriteAll->click();
        // The expected bytes are a fresh window's, except that chase register 0x1C keeps the 4 set
        // before the reset.
        Bytes image = freshImage(layout.channels, w->spnChase != nullptr);
        if (w->spnChase)
            image[0x1C] = 4;
        const auto packets = b.sent();
        QCOMPARE(packets.size(), size_t(1));
        // The first six bytes are the four header bytes, the address and the control byte; the
        // rest is the register image.
        QCOMPARE(Bytes(packets[0].begin() + 6, packets[0].end()), image);
    }

    // A failed reset or Read All changes no control; Auto Write stays as it was.
    void failedSoftwareResetChangesNothing()
    {
        PwmBench b(sim::pca9634Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9634"), QStringLiteral("frmPCA9634"));
        // Auto Write off first, so setting the slider to 5 writes nothing.
        w->chbAutoWrite->click();
        w->trbDC(0)->setValue(5);
        // The next send fails outright, which the panel reports as "Hardware Not Detected".
        b.adapter().injectFault(sim::SimI2cAdapter::Fault::FailSend);
        w->btnSoftwareReset->click();
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(w->trbDC(0)->value(), 5);
        // Auto Write was off before the reset and stays off.
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        // A Read All the chip does not answer, or answers short, changes no control either.
        b.chip->setPresent(false);
        w->btnReadAll->click();
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        b.chip->setPresent(true);
        // PWM0 now differs from the slider's 5, so a read that reached the controls would show it.
        b.chip->setReg(0x02, 0x33);
        // The next read gets a short reply.
        b.adapter().injectFault(sim::SimI2cAdapter::Fault::ShortReply, 10);
        w->btnReadAll->click();
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(w->trbDC(0)->value(), 5);
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x91"));
    }

    // The export file, byte for byte, for each exporting window.
    void exportGoldenBytes_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QByteArray>("file");
        // Builds a header line plus one "Register[0xNN] = 0xVV" line per value, two-digit
        // upper-case hex, CRLF endings; e.g. index 10 holding 255 gives "Register[0x0A] = 0xFF".
        auto lines = [](const char* header, const Bytes& values) {
            QByteArray out = QByteArray(header) + "\r\n";
            for (size_t i = 0; i < values.size(); ++i)
                out += QByteArray("Register[0x") + QByteArray::number(qulonglong(i), 16).rightJustified(2, '0').toUpper() +
                       "] = 0x" + QByteArray::number(values[i], 16).rightJustified(2, '0').toUpper() + "\r\n";
            return out;
        };
        // PCA9634's 18 registers spelled out; register 5 holds 0x0A from the slider moved in the
        // test.
        QTest::newRow("PCA9634") << "PCA9634"
                                 << QByteArray("PCA9624/PCA9634 Data File\r\n"
                                               "Register[0x00] = 0x91\r\nRegister[0x01] = 0x05\r\n"
                                               "Register[0x02] = 0x00\r\nRegister[0x03] = 0x00\r\n"
                                               "Register[0x04] = 0x00\r\nRegister[0x05] = 0x0A\r\n"
                                               "Register[0x06] = 0x00\r\nRegister[0x07] = 0x00\r\n"
                                               "Register[0x08] = 0x00\r\nRegister[0x09] = 0x00\r\n"
                                               "Register[0x0A] = 0xFF\r\nRegister[0x0B] = 0x00\r\n"
                                               "Register[0x0C] = 0x00\r\nRegister[0x0D] = 0x00\r\n"
                                               "Register[0x0E] = 0xE2\r\nRegister[0x0F] = 0xE4\r\n"
                                               "Register[0x10] = 0xE8\r\nRegister[0x11] = 0xE0\r\n");
        // 2 mode and 16 PWM registers make 18, then GRPPWM, GRPFREQ, four LEDOUT and four address
        // registers, 28 in all.
        Bytes nine635{0x91, 0x05, 0, 0, 0, 0x0A};
        nine635.resize(18, 0);
        nine635.insert(nine635.end(), {0xFF, 0x00, 0, 0, 0, 0, 0xE2, 0xE4, 0xE8, 0xE0});
        QTest::newRow("PCA9635") << "PCA9635" << lines("PCA9622/PCA9635 Data File", nine635);
        // 2 mode and 24 PWM registers make 26, then GRPPWM, GRPFREQ, chase, six LEDOUT and four
        // address registers, 39 in all.
        Bytes nine626{0x91, 0x05, 0, 0, 0, 0x0A};
        nine626.resize(26, 0);
        nine626.insert(nine626.end(), {0xFF, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0xE2, 0xE4, 0xE8, 0xE0});
        QTest::newRow("PCA9626") << "PCA9626" << lines("PCA9626 Data File", nine626);
    }
    void exportGoldenBytes()
    {
        QFETCH(QString, chip);
        QFETCH(QByteArray, file);
        PwmBench b(layoutOf(chip));
        PwmLedWindow* w = b.open(QStringLiteral("mnu") + chip, formOf(chip));
        // Channel 3 is register 2+3 = 5.
        w->trbDC(3)->setValue(10);   // register 5 holding 10
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("regs.txt"));
        {
            // A 4000-byte file at the path beforehand; the exact comparison below proves no tail
            // of it survives.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4000, 'x'));   // a longer file is replaced whole
        }
        // The queued name is what the bench's save dialog answers with.
        b.services.saveNames.enqueue(path);
        b.adapter().clearTranscript();
        w->mnuExport->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file);
        // "All files" shows files without an extension too.
        QCOMPARE(b.services.saveDialogs.back().filter, QStringLiteral("Text files (*.txt);;All files (*)"));
        QCOMPARE(b.services.saveDialogs.back().defaultSuffix, QStringLiteral("txt"));
        // Exporting talks to no chip.
        QVERIFY(b.sent().empty());
    }

    // The export takes MODE1 bits 7-5 as 100 and OUTDRV/OUTNE as 1/01
    // whatever the chip held; an empty sub-address edit stops it before
    // the file is touched; a cancelled dialog writes nothing.
    void exportForcedBitsAndRefusals()
    {
        PwmBench b(sim::pca9634Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9634"), QStringLiteral("frmPCA9634"));
        // A made-up read fed to UpdateControls directly, without any bus traffic.
        Bytes read = freshImage(8, false);
        read[0] = 0xB0;
        read[1] = 0x01;
        w->UpdateControls(read.data());
        // 0xB0 puts 101 in MODE1 bits 7-5, which the label shows as brightness registers only.
        QCOMPARE(w->lblAutoIncrement->text(), QStringLiteral("Auto-Increment:  Brightness registers only"));
        // MODE2 0x01 leaves the OUTDRV box unticked.
        QVERIFY(!w->chbOUTDRV->isChecked());
        QCOMPARE(w->chbOUTDRV->caption(), QStringLiteral("Open-drain outputs"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("regs.txt"));
        b.services.saveNames.enqueue(path);
        w->mnuExport->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // 0xB0 exports as 0x90 (bits 4-0 kept, 100 on top) and MODE2 0x01 as 0x05.
        QVERIFY(text.contains("Register[0x00] = 0x90\r\n"));
        QVERIFY(text.contains("Register[0x01] = 0x05\r\n"));
        f.close();

        // SUBADR3's edit emptied, which stops the next export.
        w->edtSUBADR[2]->clear();
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        b.services.saveNames.enqueue(second);
        w->mnuExport->trigger();
        QVERIFY(!QFile::exists(second));
        // The refusal shows exactly one message and creates no file.
        QCOMPARE(b.services.messages.size(), 1);
        // The name queue is now empty, so the dialog counts as cancelled and no second message
        // appears.
        w->mnuExport->trigger();   // cancelled: no name
        QCOMPARE(b.services.messages.size(), 1);
        // Only the first export's file exists in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("regs.txt")});
    }

    // The PCA9634's address edit: parsed at every operation, bit 0 cleared
    // when leaving it; an empty edit stops the operation with a message.
    void pca9634AddressEdit()
    {
        PwmBench b(sim::pca9634Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9634"), QStringLiteral("frmPCA9634"));
        // Leaving the edit clears bit 0: C3 becomes C2.
        w->edtAddress->setText(QStringLiteral("C3"));
        Q_EMIT w->edtAddress->left();
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C2"));
        w->trbDC(2)->setValue(0x80);
        // Slider 2 writes register 2+2 = 4 at the new address.
        QCOMPARE(b.sent(), std::vector<Bytes>{write1(0xC2, 0x04, 0x80)});
        QCOMPARE(w->ChannelSliders[2]->valueText()->text(), QStringLiteral("50.00 %"));
        // The chip answers at 0xC0 only, so the write to 0xC2 fails and unticks Auto Write.
        QVERIFY(!w->chbAutoWrite->isChecked());   // no chip at 0xC2
        w->chbAutoWrite->click();
        // With the edit empty, Write All and Read All each send nothing and show one message.
        w->edtAddress->clear();
        b.adapter().clearTranscript();
        w->btnWriteAll->click();
        w->btnReadAll->click();
        QVERIFY(b.sent().empty());
        QCOMPARE(b.services.messages.size(), 2);
        // LED5 PWM and group while LED4, 6, 7 are off; a relaunch sets "C0".
        b.open(QStringLiteral("mnuPCA9634"), QStringLiteral("frmPCA9634"));
        // LED5 is the second LED of LEDOUT1 (register 0x0D); item 3 is 11 in bits 3-2, giving 0x0C
        // with LED4, 6 and 7 at 00.
        PwmBench::choose(w->cmbLED[5], 3);
        QCOMPARE(b.sent(), std::vector<Bytes>{write1(0xC0, 0x0D, 0x0C)});
        // A MODE2 value whose OUTNE field is 11 leaves the list empty.
        Bytes read = freshImage(8, false);
        read[1] = 0x07;
        w->UpdateControls(read.data());
        QCOMPARE(w->cmbOUTNE->currentIndex(), -1);
    }

    // The PCA9633 keeps its address byte: leaving the edit pads it and
    // clears bit 0 without rewriting the text; the launcher sets both.
    void pca9633AddressByteAndLedoutCaption()
    {
        PwmBench b(sim::pca9633Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9633"), QStringLiteral("frmPCA9633"));
        // This form has no menu bar, so no export.
        QVERIFY(!w->mnuMain);   // no menu
        // "7" is padded to "07" and bit 0 cleared in the stored byte: 0x07 becomes 0x06.
        w->edtAddress->setText(QStringLiteral("7"));
        w->edtAddress->applyExitRule();
        Q_EMIT w->edtAddress->left();
        QCOMPARE(w->edtAddress->text(), QStringLiteral("07"));
        QCOMPARE(w->DeviceAddress, uint8_t(0x06));
        // Here the text keeps "C5" while the stored address drops bit 0 to 0xC4.
        w->edtAddress->setText(QStringLiteral("C5"));
        Q_EMIT w->edtAddress->left();
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C5"));
        QCOMPARE(w->DeviceAddress, uint8_t(0xC4));
        // An empty edit's exit rule fills in "C0".
        w->edtAddress->clear();
        w->edtAddress->applyExitRule();
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C0"));
        w->edtAddress->setText(QStringLiteral("C4"));
        Q_EMIT w->edtAddress->left();
        // Launching through the PCA9632 item reuses the PCA9633 form and resets both text and byte
        // from the C4 just set.
        b.open(QStringLiteral("mnuPCA9632"), QStringLiteral("frmPCA9633"));
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C0"));
        QCOMPARE(w->DeviceAddress, uint8_t(0xC0));
        // LED2's item 2 is 10 in bits 5-4 of LEDOUT, 0x20.
        PwmBench::choose(w->cmbLED[2], 2);
        QCOMPARE(w->grbLEDOUT->title(), QStringLiteral("LED Driver Outputs (LEDOUT) = 0x20"));
        w->edtSUBADR[0]->setText(QStringLiteral("E6"));
        // PCA9633's LEDOUT is register 2+4+2 = 8 and SUBADR1 is 9.
        QCOMPARE(b.sent(), (std::vector<Bytes>{write1(0xC0, 0x08, 0x20), write1(0xC0, 0x09, 0xE6)}));
        QCOMPARE(w->cmbOUTNE->itemText(2), QStringLiteral("10"));
    }

    // The PCA9635's image: its own Sleep and OUTDRV texts, and unticking
    // OUTDRV or choosing OUTNE clears MODE2 bits 7-6.
    void pca9635ImageRules()
    {
        PwmBench b(sim::pca9635Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9635"), QStringLiteral("frmPCA9635"));
        // The PCA9635's own captions at power-on.
        QCOMPARE(w->chbSleep->caption(), QStringLiteral("<FONT color=\"#FF0000\">Low power mode (oscillator off)</FONT>"));
        QCOMPARE(w->chbOUTDRV->caption(), QStringLiteral("Totem pole outputs"));
        // Two clicks leave Sleep ticked again, but its caption now reads "Sleep enabled".
        w->chbSleep->click();
        w->chbSleep->click();
        QCOMPARE(w->chbSleep->caption(), QStringLiteral("<FONT color=\"#FF0000\">Sleep enabled (oscillator off)</FONT>"));
        // Auto Write is off while the made-up MODE2 0xC5 is loaded, so loading writes nothing; it
        // is back on afterwards.
        Bytes read = freshImage(16, false);
        read[1] = 0xC5;
        w->chbAutoWrite->click();
        w->UpdateControls(read.data());
        w->chbAutoWrite->click();
        b.adapter().clearTranscript();
        // Unticking OUTDRV clears bit 2 and bits 7-6: 0xC5 becomes 0x01.
        w->chbOUTDRV->click();
        QCOMPARE(w->chbOUTDRV->caption(), QStringLiteral("Outputs are open-drain"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x01"));
        // Channel 9 is register 2+9 = 0x0B; 128/256 = 50.00%.
        w->trbDC(9)->setValue(128);
        QCOMPARE(w->ChannelSliders[9]->valueText()->text(), QStringLiteral("50.00%"));
        w->trbGRPPWM()->setValue(128);
        // The group column shows a space before the percent sign where the channel column above
        // does not.
        QCOMPARE(w->colGRPPWM->valueText()->text(), QStringLiteral("50.00 %"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{write1(0xC0, 0x01, 0x01), write1(0xC0, 0x0B, 0x80),
                                               write1(0xC0, 0x12, 0x80)}));
        // The window's register image holds what was written.
        QCOMPARE(w->RegisterImage[0x0B], uint8_t(0x80));
        // Sixteen columns on two tabs, PWM8 under PWM0's place.
        QVERIFY(w->pagRegisters->widget(1)->isAncestorOf(w->ChannelSliders[8]));
        QVERIFY(w->pagRegisters->widget(0)->isAncestorOf(w->ChannelSliders[7]));
        QCOMPARE(w->cmbLED[14]->itemText(0), QStringLiteral("LED14: off"));
    }

    // The step buttons at the ends of a channel slider's track: one step per
    // click within 0-255, the texts a drag to that position shows, and with
    // Auto Write on one write of the channel's register; nothing at all
    // where the position stays (the creation texts "0x00" "0.00%" remain).
    void stepButtons_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("autoWrite");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Bytes>("packet");   // empty: nothing sent
        // A reg of 0 marks a case where the position stays and nothing is written.
        struct Case {
            const char* chip;
            int channel, tab;
            bool up;
            int from, to;
            const char* hex;
            const char* value;
            uint8_t reg;
        };
        // PCA9634 channel 5 is register 2+5 = 0x07; PCA9626 channel 17 is 2+17 = 0x13 on its third
        // tab. One step is 1/256 = 0.39%.
        const Case cases[] = {
            {"PCA9634", 5, -1, true, 0, 1, "0x01", "0.39 %", 0x07},
            {"PCA9634", 5, -1, true, 255, 255, "0xFF", "99.61 %", 0},
            {"PCA9634", 5, -1, false, 0, 0, "0x00", "0.00%", 0},
            {"PCA9634", 5, -1, false, 1, 0, "0x00", "0.00 %", 0x07},
            {"PCA9626", 17, 2, true, 0, 1, "0x01", "0.39%", 0x13},
            {"PCA9626", 17, 2, true, 255, 255, "0xFF", "99.61%", 0},
            {"PCA9626", 17, 2, false, 0, 0, "0x00", "0.00%", 0},
            {"PCA9626", 17, 2, false, 1, 0, "0x00", "0.00%", 0x13},
        };
        // Each case runs with Auto Write on and off; a packet is expected only when Auto Write is
        // on and the position moves.
        for (const Case& c : cases)
            for (bool autoWrite : {true, false})
                QTest::addRow("%s %s at %d, Auto Write %s", c.chip, c.up ? "up" : "down", c.from,
                              autoWrite ? "on" : "off")
                    << c.chip << c.channel << c.tab << c.up << c.from << autoWrite << c.to << c.hex << c.value
                    << (autoWrite && c.reg ? write1(0xC0, c.reg, uint8_t(c.to)) : Bytes{});
    }
    void stepButtons()
    {
        QFETCH(QString, chip);
        QFETCH(int, channel);
        QFETCH(int, tab);
        QFETCH(bool, up);
        QFETCH(int, from);
        QFETCH(bool, autoWrite);
        QFETCH(int, to);
        QFETCH(QString, hex);
        QFETCH(QString, value);
        QFETCH(Bytes, packet);
        PwmBench b(layoutOf(chip));
        PwmLedWindow* w = b.open(QStringLiteral("mnu") + chip, formOf(chip));
        // The main window is shown so the buttons are visible and take real clicks.
        b.frmMain->show();   // the buttons are clicked where the user sees them
        // The PCA9626 column sits on tab 2, which must be current for its buttons to be visible.
        if (tab >= 0)
            w->pagRegisters->setCurrentIndex(tab);
        // The slider is placed with Auto Write off so placing it writes nothing; the second click
        // turns Auto Write back on when the row asks for it.
        w->chbAutoWrite->click();   // off while the slider is placed
        w->trbDC(channel)->setValue(from);
        if (autoWrite)
            w->chbAutoWrite->click();
        b.adapter().clearTranscript();
        kit::BrightnessColumn* column = w->ChannelSliders[size_t(channel)];
        QToolButton* button = up ? column->upButton() : column->downButton();
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w->trbDC(channel)->value(), to);
        QCOMPARE(column->hexText()->text(), hex);
        QCOMPARE(column->valueText()->text(), value);
        QCOMPARE(b.sent(), packet.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{packet});
        // Placing wrote nothing, so the chip holds 0 unless the step's own write went through.
        QCOMPARE(b.chip->reg(size_t(2 + channel)), uint8_t(packet.empty() ? 0 : to));
        QCOMPARE(w->chbAutoWrite->isChecked(), autoWrite);
    }

    // A step the chip does not take unticks Auto Write as the slider's own
    // write does; holding a button repeats the step, each one written.
    void stepButtonFailureAndRepeat()
    {
        PwmBench b(sim::pca9634Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9634"), QStringLiteral("frmPCA9634"));
        QToolButton* up = w->ChannelSliders[0]->upButton();
        // The chip is absent, so the step's write fails and unticks Auto Write as a slider's write
        // does.
        b.chip->setPresent(false);
        QTest::mouseClick(up, Qt::LeftButton);
        // The slider still moved to 1, so the held button below starts from 2.
        QCOMPARE(b.sent(), std::vector<Bytes>{write1(0xC0, 0x02, 0x01)});
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));

        // Chip back and Auto Write on again before the hold.
        b.chip->setPresent(true);
        w->chbAutoWrite->click();
        b.adapter().clearTranscript();
        QTest::mousePress(up, Qt::LeftButton);
        // Held for the repeat delay plus four intervals; only at least two steps are required,
        // since timing varies.
        QTest::qWait(up->autoRepeatDelay() + 4 * up->autoRepeatInterval());
        QTest::mouseRelease(up, Qt::LeftButton);
        const int reached = w->trbDC(0)->value();
        QVERIFY2(reached >= 3, qPrintable(QString::number(reached)));
        std::vector<Bytes> steps;
        // One write per step, in order, from 2 up to the value reached.
        for (int v = 2; v <= reached; ++v)
            steps.push_back(write1(0xC0, 0x02, uint8_t(v)));
        QCOMPARE(b.sent(), steps);
        QCOMPARE(b.chip->reg(0x02), uint8_t(reached));
    }

    // The PCA9626: MODE1 built anew from its boxes; its MODE2 boxes write
    // nothing and change no caption, Write All sends their state; the chase
    // spin box writes each step.
    void pca9626ModeAndChase()
    {
        PwmBench b(sim::pca9626Layout());
        PwmLedWindow* w = b.open(QStringLiteral("mnuPCA9626"), QStringLiteral("frmPCA9626"));
        // Ticking SUB2 adds 0x04 to MODE1: 0x91 becomes 0x95.
        w->chbSUB2->click();
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x95"));
        // The INVRT box changes no title and writes nothing; Mode 2 stays 0x05.
        w->chbINVRT->click();
        QCOMPARE(w->chbINVRT->caption(), QStringLiteral("Outputs not inverted"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x05"));
        // Each spin step writes the chase register 0x1C on its own: 1, 2, then 3.
        w->spnChase->stepUp();
        w->spnChase->stepUp();
        w->spnChase->stepUp();
        QCOMPARE(b.sent(), (std::vector<Bytes>{write1(0xC0, 0x00, 0x95), write1(0xC0, 0x1C, 0x01),
                                               write1(0xC0, 0x1C, 0x02), write1(0xC0, 0x1C, 0x03)}));
        b.adapter().clearTranscript();
        w->btnWriteAll->click();
        // Byte 7 follows the four header bytes, address, control byte and MODE1, so it is MODE2:
        // 0x15, the 0x05 plus the 0x10 of the INVRT click.
        QCOMPARE(b.sent()[0][7], uint8_t(0x15));
        QCOMPARE(b.chip->reg(0x01), uint8_t(0x15));
        // With Auto Write off, Send Chase still writes the current chase value, 3.
        w->chbAutoWrite->click();
        b.adapter().clearTranscript();
        w->btnSendChase->click();
        QCOMPARE(b.sent(), std::vector<Bytes>{write1(0xC0, 0x1C, 0x03)});
    }
};

// Runs the test class with a QApplication; the moc include below supplies the Qt meta-object code.
QTEST_MAIN(TestPwmLedWindows)
#include "test_pwm_led_windows.moc"
