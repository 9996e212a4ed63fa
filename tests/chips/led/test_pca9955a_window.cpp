// The PCA9955A window end to end on the simulated bench: its texts, the
// writes of its controls, Write All and Read All against the chip model,
// the error flags, Read MODE2, the gradation page and two windows side by
// side.

#include "cc_bench.h"
#include "chips/led/error_flag_list.h"
#include "chips/led/frm_pca9955a.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using i2c::TfrmPCA9955A;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

// Opens the window through the main menu entry and returns the new instance. The tests below take
// it at its default address 0x02, which is where the bench's PCA9955A model answers.
TfrmPCA9955A* openA(CcBench& b)
{
    return b.open<TfrmPCA9955A>("mnuPCA9955A", "frmPCA9955A");
}

// The window's image as a fresh window has it, registers 0x00-0x43.
Bytes creationImage()
{
    // One byte per register from 0x00 to 0x43, so 0x44 bytes. This is exactly what Write All sends
    // from a window that has not been touched.
    Bytes img(0x44, 0x00);
    // MODE1 and MODE2 (0x89, 0x01) match the "Mode 1 = 0x89" and "Mode 2 = 0x01" titles that the
    // creation test expects.
    img[0x00] = 0x89;
    img[0x01] = 0x01;
    // LEDOUT0 to LEDOUT3 cover LEDs 0-15, two bits per LED. 0xAA puts every LED at option 2, and
    // the creation test shows that as "PWM9" for LED9.
    for (int i = 2; i <= 5; ++i)
        img[size_t(i)] = 0xAA;
    // GRPPWM at 0x06. The creation test shows 0xFF as "99.61%" (255/256), not the "100 %" a
    // channel slider shows at 255.
    img[0x06] = 0xFF;
    img[0x3B] = 0x55;
    img[0x3C] = 0xAA;
    img[0x3D] = 0xFF;
    // OFFSET register 0x3F. The window shows 0.125 µs per step, so 8 gives "1.000 µseconds".
    img[0x3F] = 0x08;
    img[0x40] = img[0x41] = img[0x42] = 0xEC;
    img[0x43] = 0xE0;
    return img;
}

} // namespace

class TestPca9955aWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creation()
    {
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        // The creation test checks the texts a new window shows and confirms that building the
        // window sends nothing on the bus.
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9955A  16-channel Fm+ I2C-bus 57 mA/20 V constant current LED driver"));
        // The address list is not contiguous: item 102 is 0xCE and item 103 is already 0xE0.
        QCOMPARE(w->cmbAddress->count(), 117);
        QCOMPARE(w->cmbAddress->itemText(0), QStringLiteral("0x02"));
        QCOMPARE(w->cmbAddress->itemText(102), QStringLiteral("0xCE"));
        QCOMPARE(w->cmbAddress->itemText(103), QStringLiteral("0xE0"));
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x89"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x01"));
        QCOMPARE(w->lblAutoIncrement->text(), QStringLiteral("Auto-Increment: All registers"));
        QCOMPARE(w->modeBox(QStringLiteral("chbOCH"))->caption(), QStringLiteral("Outputs changed on STOP"));
        QCOMPARE(w->lblOffset->text(), QStringLiteral("1.000 \u00B5seconds"));
        QCOMPARE(w->colGRPPWM->hexText()->text(), QStringLiteral("0xFF"));
        QCOMPARE(w->colGRPPWM->valueText()->text(), QStringLiteral("99.61%"));
        // GRPFREQ is 0 in the creation image, yet the text reads 0.07 sec. The period text scales
        // with the value plus one (compare 14 and 255 in the rows below).
        QCOMPARE(w->colGRPFREQ->valueText()->text(), QStringLiteral("0.07 sec"));
        QCOMPARE(w->cmbLED[9]->currentText(), QStringLiteral("LED9: PWM9"));
        QCOMPARE(w->cmbLED[9]->itemText(3), QStringLiteral("LED9: PWM9 & GRPPWM"));
        // Each error-flag list row starts as "-" until a read fills it.
        QCOMPARE(w->errorLists[0]->value(15), QStringLiteral("-"));
        QCOMPARE(w->pagRegisters->tabText(0), QStringLiteral(" PWM 0 to 7 "));
        QCOMPARE(w->pagRegisters->tabText(4), QStringLiteral("Gradation Control"));
        QVERIFY(w->chbAutoWrite->isChecked());
        QVERIFY(b.sent().empty());   // creation writes nothing, OFFSET included
    }

    void controlTextsAndWrites_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reg");
        // The PWM registers start at 0x08, so PWMn sits at 0x08+n: PWM3 is 0x0B and PWM15 is 0x17.
        // The percentages are position/256, so 128 gives 50.00%.
        QTest::newRow("PWM3 128") << "trbDC3" << 128 << "50.00%" << 0x0B;
        // Only a channel slider at 255 switches to the "100 %" text. Compare PWM15 at 254 (254/256
        // = 99.22%) and PWMALL at 255 (99.61%).
        QTest::newRow("PWM0 255") << "trbDC0" << 255 << "100 %" << 0x08;
        QTest::newRow("PWM15 254") << "trbDC15" << 254 << "99.22%" << 0x17;
        // 8/256 is 3.125, exactly halfway between two hundredths; the window shows 3.13.
        QTest::newRow("PWM1 8, a tie") << "trbDC1" << 8 << "3.13%" << 0x09;
        QTest::newRow("GRPPWM 254") << "trbGRPPWM" << 254 << "99.22 %" << 0x06;
        // PWMALL is register 0x44, just past the 0x00-0x43 image. The chip model still keeps a
        // value there, as the test checks.
        QTest::newRow("PWMALL 255") << "trbPWM_All" << 255 << "99.61%" << 0x44;
        // GRPFREQ text: 14 gives 0.98 sec and 255 gives 16.78 sec, growing with (value+1).
        QTest::newRow("GRPFREQ 14") << "trbGRPFREQ" << 14 << "0.98 sec" << 0x07;
        QTest::newRow("GRPFREQ 255") << "trbGRPFREQ" << 255 << "16.78 sec" << 0x07;
    }
    void controlTextsAndWrites()
    {
        QFETCH(QString, control);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(int, reg);
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        // Sliders are looked up by object name, so a renamed control makes this QVERIFY fail
        // rather than crash.
        auto* slider = w->findChild<QSlider*>(control);
        QVERIFY(slider);
        slider->setValue(position);
        QWidget* parent = slider->parentWidget();   // a channel slider sits between its step buttons
        // Walks up the parents until a BrightnessColumn is found, because the slider's direct
        // parent is not always the column.
        while (parent && !qobject_cast<kit::BrightnessColumn*>(parent))
            parent = parent->parentWidget();
        auto* column = qobject_cast<kit::BrightnessColumn*>(parent);
        QVERIFY(column);
        QCOMPARE(column->valueText()->text(), text);
        // Builds the expected hex text. For 254, arg gives "0xfe", toUpper gives "0XFE", and the
        // replace restores the lowercase x to give "0xFE".
        QCOMPARE(column->hexText()->text(), QStringLiteral("0x%1").arg(position, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x")));
        // Each slider move with Auto Write on, which is the default, sends exactly one
        // single-register write to address 0x02.
        QCOMPARE(b.sent(), std::vector<Bytes>{writePacket(0x02, uint8_t(reg), uint8_t(position))});
        QCOMPARE(int(b.pca9955a->reg(size_t(reg))), reg == 0x44 ? 255 : position);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    // A duty-cycle slider's step buttons: one step per click within 0-255,
    // the slider's texts ("100 %" at 255), and with Auto Write on one write
    // of its register; nothing where the position stays.
    void stepButtons_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("autoWrite");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Bytes>("packet");   // empty: nothing sent
        QTest::newRow("up at 0, Auto Write on")
            << true << 0 << true << 1 << "0x01" << "0.39%" << Bytes{0x01, 0x00, 0x00, 0x02, 0x02, 0x11, 0x01};
        QTest::newRow("up at 0, Auto Write off") << true << 0 << false << 1 << "0x01" << "0.39%" << Bytes{};
        // At 255, up does nothing, and at 0, down does nothing. The slider holds its position and
        // no write goes out.
        QTest::newRow("up at 255, Auto Write on") << true << 255 << true << 255 << "0xFF" << "100 %" << Bytes{};
        QTest::newRow("up at 255, Auto Write off") << true << 255 << false << 255 << "0xFF" << "100 %" << Bytes{};
        QTest::newRow("down at 0, Auto Write on") << false << 0 << true << 0 << "0x00" << "0.00%" << Bytes{};
        QTest::newRow("down at 0, Auto Write off") << false << 0 << false << 0 << "0x00" << "0.00%" << Bytes{};
        QTest::newRow("down at 1, Auto Write on")
            << false << 1 << true << 0 << "0x00" << "0.00%" << Bytes{0x01, 0x00, 0x00, 0x02, 0x02, 0x11, 0x00};
        QTest::newRow("down at 1, Auto Write off") << false << 1 << false << 0 << "0x00" << "0.00%" << Bytes{};
    }
    void stepButtons()
    {
        QFETCH(bool, up);
        QFETCH(int, from);
        QFETCH(bool, autoWrite);
        QFETCH(int, to);
        QFETCH(QString, hex);
        QFETCH(QString, value);
        QFETCH(Bytes, packet);
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        // The main window must be shown, otherwise isVisible() on the tool button is false and the
        // click cannot land.
        b.frmMain->show();   // the buttons are clicked where the user sees them
        // Tab 1 holds PWM 8 to 15, so PWM9's buttons are on the visible page.
        w->pagRegisters->setCurrentIndex(1);   // PWM 8 to 15
        // Auto Write is turned off before the slider is placed at its starting point, so that
        // placing it writes nothing. The second click restores it only for the rows that want it.
        w->chbAutoWrite->click();   // off while the slider is placed
        w->PWMColumns[9]->slider()->setValue(from);
        if (autoWrite)
            w->chbAutoWrite->click();
        // Clears the transcript so that only what the button click sends is compared.
        b.adapter().clearTranscript();
        QToolButton* button = up ? w->PWMColumns[9]->upButton() : w->PWMColumns[9]->downButton();
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w->PWMColumns[9]->slider()->value(), to);
        QCOMPARE(w->PWMColumns[9]->hexText()->text(), hex);
        QCOMPARE(w->PWMColumns[9]->valueText()->text(), value);
        QCOMPARE(b.sent(), packet.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{packet});
        // The chip model starts its PWM registers at 0, so a row that sends nothing leaves 0
        // there.
        QCOMPARE(b.pca9955a->reg(0x11), uint8_t(packet.empty() ? 0 : to));
        // The window's image follows the slider whether or not anything was written.
        QCOMPARE(w->RegisterImage[0x11], uint8_t(to));
    }

    void offsetGainAndAllRegisters()
    {
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        // At 0.125 µs per step, OFFSET 15 is 1.875 µs and 0 is 0.000 µs.
        w->spnOffset->setValue(15);
        QCOMPARE(w->lblOffset->text(), QStringLiteral("1.875 \u00B5seconds"));
        w->spnOffset->setValue(0);
        QCOMPARE(w->lblOffset->text(), QStringLiteral("0.000 \u00B5seconds"));
        // 16 is clamped to 15. The clamped value is written again, which is the third 0x3F packet
        // below.
        w->spnOffset->setValue(16);
        QCOMPARE(w->spnOffset->value(), 15);
        // The IREF registers start at 0x18, so IREF15 is 0x18+15 = 0x27. IREFALL is written at
        // 0x45.
        w->IREFEdits[15]->setValue(0x40);
        w->spnIREFALL->setValue(0x22);
        QCOMPARE(b.sent(), (std::vector<Bytes>{writePacket(0x02, 0x3F, 15), writePacket(0x02, 0x3F, 0),
                                               writePacket(0x02, 0x3F, 15), writePacket(0x02, 0x27, 0x40),
                                               writePacket(0x02, 0x45, 0x22)}));
        QCOMPARE(b.pca9955a->reg(0x18), uint8_t(0x22));   // IREFALL reached every channel
        // A value above a byte is clamped to 0xFF by the hex edit.
        w->IREFEdits[0]->setValue(0x1FF);
        QCOMPARE(w->IREFEdits[0]->value(), 0xFF);
    }

    void failurePolicy()
    {
        // A slider's failed write unticks Auto Write; a mode box's or a
        // list's only shows its status.
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        // The chip stops acknowledging, so every write from here on fails at the address.
        b.pca9955a->setPresent(false);
        w->modeBox(QStringLiteral("chbSUB2"))->click();
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QVERIFY(w->chbAutoWrite->isChecked());
        // The LED list is another failure that leaves Auto Write ticked.
        CcBench::choose(w->cmbLED[0], 1);
        QVERIFY(w->chbAutoWrite->isChecked());
        w->PWMColumns[2]->slider()->setValue(9);
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        const size_t before = b.sent().size();
        // With Auto Write now off, the next move sends nothing, yet the image at 0x0A (PWM2 =
        // 0x08+2) still takes the new value.
        w->PWMColumns[2]->slider()->setValue(10);
        QCOMPARE(b.sent().size(), before);
        QCOMPARE(w->RegisterImage[0x0A], uint8_t(10));
    }

    void modeBoxesListsAndSubaddresses()
    {
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        w->modeBox(QStringLiteral("chbSleep"))->click();
        QCOMPARE(w->modeBox(QStringLiteral("chbSleep"))->caption(), QStringLiteral("Low power mode. Oscillator off."));
        // The sleep box toggles 0x10 in MODE1: 0x89 becomes 0x99.
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x99"));
        w->modeBox(QStringLiteral("chbGroupControl"))->click();
        // Group control toggles 0x20 in MODE2: 0x01 becomes 0x21.
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x21"));
        // CLRERR sends MODE2 with 0x10 added (0x21 becomes 0x31, the third packet) but does not
        // store it in the image, as checked below.
        w->btnCLRERR->click();
        // LED5 is in LEDOUT1 (0x03, LEDs 4-7) at bits 2-3. Option 3 turns 0xAA into 0xAE.
        CcBench::choose(w->cmbLED[5], 3);
        HexEdit* sub2 = w->edtSUBADR[1];
        sub2->setFocus();
        sub2->selectAll();
        // After selectAll the single "a" replaces the text. Only the finished "A5" reaches SUBADR2
        // at 0x41; the partial entry sends nothing, as the five-packet list shows.
        QTest::keyClicks(sub2, QStringLiteral("a"));
        QTest::keyClicks(sub2, QStringLiteral("g5"));   // g never gets in
        QCOMPARE(sub2->text(), QStringLiteral("A5"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{writePacket(0x02, 0x00, 0x99), writePacket(0x02, 0x01, 0x21),
                                               writePacket(0x02, 0x01, 0x31), writePacket(0x02, 0x03, 0xAE),
                                               writePacket(0x02, 0x41, 0xA5)}));
        QCOMPARE(w->RegisterImage[0x01], uint8_t(0x21));   // CLRERR stays a command
        // CLRERR with Auto Write off sends nothing.
        w->chbAutoWrite->click();
        w->btnCLRERR->click();
        // Turning Auto Write off sends nothing, and neither does CLRERR while it is off.
        QCOMPARE(b.sent().size(), size_t(5));
    }

    void writeAllPutsTheImageIntoTheChip()
    {
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        // With Auto Write off, the two changes below only alter the image, and Write All must be
        // what carries them.
        w->chbAutoWrite->click();
        w->PWMColumns[4]->slider()->setValue(0x44);
        // The gradation registers come in fours per group, starting at 0x28: ramp rate, step time,
        // hold, IREF. So grad[1]'s step time is 0x28+4+1 = 0x2D.
        w->grad[1].spnStepTime->setValue(5);
        // The chip's PWM4 register is cleared so that the value 0x44 in it afterwards can only
        // come from Write All.
        b.pca9955a->setReg(0x0C, 0x00);
        w->btnWriteAll->click();
        Bytes img = creationImage();
        img[0x0C] = 0x44;
        img[0x2D] = 0x05;
        // Write All sends two auto-increment blocks. The first carries registers 0x00-0x27 (0x28
        // bytes); its fourth header byte is 0x29, one more than the data, and its last is 0x80
        // with start register 0.
        Bytes first{0x01, 0x00, 0x00, 0x29, 0x02, 0x80};
        first.insert(first.end(), img.begin(), img.begin() + 0x28);
        // The second block starts at 0x28 (0x80+0x28 = 0xA8) and carries 0x44-0x28 = 0x1C bytes,
        // so its count byte is 0x1D.
        Bytes second{0x01, 0x00, 0x00, 0x1D, 0x02, 0xA8};
        second.insert(second.end(), img.begin() + 0x28, img.end());
        QCOMPARE(b.sent(), (std::vector<Bytes>{first, second}));
        QCOMPARE(chipRegs(*b.pca9955a, 0, 0x44), img);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        // Nothing is left waiting in the adapter after the transfers, and no protocol errors are
        // logged.
        QCOMPARE(b.adapter().pendingReplyBytes(), size_t(0));
        QVERIFY(b.adapter().protocolErrors().empty());
    }

    void writeAllStopsAtAFailure_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("status");
        QTest::newRow("first write not acknowledged") << Fault::NackAddress << 0 << "Address not acknowledged";
        // A failure on the first block stops Write All, so only one packet is ever sent. Each
        // fault shows its own status text.
        QTest::newRow("first send short") << Fault::ShortSend << 10 << "Hardware Not Detected";
    }
    void writeAllStopsAtAFailure()
    {
        QFETCH(Fault, fault);
        QFETCH(int, n);
        QFETCH(QString, status);
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        b.adapter().injectFault(fault, size_t(n));
        w->btnWriteAll->click();
        QCOMPARE(b.sent().size(), size_t(1));
        QCOMPARE(b.panel(0), status);
        QCOMPARE(b.adapter().pendingReplyBytes(), size_t(0));
    }

    void readAllShowsTheChip()
    {
        CcBench b;
        auto& chip = *b.pca9955a;
        chip.setReg(0x00, 0xC9);
        chip.setReg(0x01, 0xE9);
        // LEDOUT0 = 0xE4 puts LED3 (bits 6-7) at option 3, which is what cmbLED[3] is checked for.
        chip.setReg(0x02, 0xE4);
        // PWM0 at 0x80 reads back as 128/256 = 50.00%.
        chip.setReg(0x08, 0x80);
        chip.setReg(0x18 + 7, 0x33);
        // grad[0]'s hold register is at 0x28+2.
        chip.setReg(0x2A, 0x9B);
        // 0xE4 at 0x3A packs two bits per LED: LED0 gets 0, LED1 gets 1, LED2 gets 2 and LED3 gets
        // 3. This matches the "Group n" check below.
        chip.setReg(0x3A, 0xE4);
        // OFFSET 11 × 0.125 µs = 1.375 µs.
        chip.setReg(0x3F, 0x0B);
        chip.setReg(0x41, 0xA5);
        // One fault code per LED, 0 to 3. Each code maps to one of the four texts checked below.
        chip.setLedFaults({0, 1, 2, 3});
        TfrmPCA9955A* w = openA(b);
        w->chbAutoWrite->click();   // off: Read All writes nothing back
        w->btnReadAll->click();
        QCOMPARE(w->lblAutoIncrement->text(), QStringLiteral("Auto-Increment:  Global control registers only"));
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0xC9"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0xE9"));
        QCOMPARE(w->modeBox(QStringLiteral("chbError"))->caption(), QStringLiteral("Open/short detected"));
        QCOMPARE(w->modeBox(QStringLiteral("chbOCH"))->caption(), QStringLiteral("Outputs changed on ACK"));
        QCOMPARE(w->modeBox(QStringLiteral("chbSleep"))->caption(), QStringLiteral("<FONT color=\"#008000\">Normal mode</FONT>"));
        QCOMPARE(w->cmbLED[3]->currentIndex(), 3);
        QCOMPARE(w->PWMColumns[0]->valueText()->text(), QStringLiteral("50.00%"));
        QCOMPARE(w->IREFEdits[7]->value(), 0x33);
        // The gradation page: 0x9B selects "0.75" in both lists, ticks Hold ON
        // and not Hold OFF; captions keep their creation text.
        QCOMPARE(w->grad[0].cmbHoldOn->currentText(), QStringLiteral("0.75"));
        QCOMPARE(w->grad[0].cmbHoldOff->currentText(), QStringLiteral("0.75"));
        QVERIFY(w->grad[0].chbHoldOn->isChecked() && !w->grad[0].chbHoldOff->isChecked());
        QCOMPARE(w->grad[0].chbHoldOn->text(), QStringLiteral("Hold ON disable"));
        for (int led = 0; led < 4; ++led)
            QCOMPARE(w->cmbGRAD_GRP_SEL[size_t(led)]->currentText(), QStringLiteral("Group %1").arg(led));
        QCOMPARE(w->lblOffset->text(), QStringLiteral("1.375 \u00B5seconds"));
        QCOMPARE(w->edtSUBADR[1]->text(), QStringLiteral("A5"));
        QCOMPARE(w->errorLists[0]->value(0), QStringLiteral("In normal operation and no error"));
        QCOMPARE(w->errorLists[0]->value(1), QStringLiteral("Detected LED short-circuit condition"));
        QCOMPARE(w->errorLists[0]->value(2), QStringLiteral("Detected LED open-circuit condition"));
        QCOMPARE(w->errorLists[0]->value(3), QStringLiteral("This condition does not exist"));
        // Reads only; Auto Write off stays off.
        for (const Bytes& p : b.sent())
            QCOMPARE(int(p[1]), 0x40);
        QVERIFY(!w->chbAutoWrite->isChecked());

        // Write All of what was read leaves the chip as it was.
        const Bytes before = chipRegs(chip, 0, 0x44);
        // A round trip: writing back what Read All loaded must leave the chip's 0x00-0x43 exactly
        // as it was.
        w->btnWriteAll->click();
        Bytes after = chipRegs(chip, 0, 0x44);
        QCOMPARE(after, before);
    }

    void readAllWithAutoWriteWritesChangesBack()
    {
        CcBench b;
        b.pca9955a->setReg(0x09, 0x10);
        b.pca9955a->setReg(0x30, 0x05);
        TfrmPCA9955A* w = openA(b);
        // Auto Write stays on, so controls that Read All changes write themselves back.
        w->btnReadAll->click();
        std::vector<Bytes> writes;
        for (const Bytes& p : b.sent())
            if (p[1] == 0x00)
                writes.push_back(p);
        // Exactly the two registers set on the chip here are written back, and Auto Write stays
        // ticked afterwards.
        QCOMPARE(writes, (std::vector<Bytes>{writePacket(0x02, 0x09, 0x10), writePacket(0x02, 0x30, 0x05)}));
        QVERIFY(w->chbAutoWrite->isChecked());
    }

    void readAllBlocksFailApart()
    {
        // The first block's reply is lost: its controls stay, the second
        // block and the error flags still run.
        CcBench b;
        b.pca9955a->setReg(0x08, 0x77);
        b.pca9955a->setReg(0x28, 0x3F);
        b.pca9955a->setLedFaults({2});
        TfrmPCA9955A* w = openA(b);
        // The fault hits the first transfer, which is the block 0x00-0x27, so PWM0 at 0x08 keeps
        // its creation value of 0.
        b.adapter().injectFault(Fault::EmptyReply);
        w->btnReadAll->click();
        QCOMPARE(w->PWMColumns[0]->slider()->value(), 0);
        QCOMPARE(w->RegisterImage[0x08], uint8_t(0x00));
        // 0x28 starts the second block and is grad[0]'s ramp rate, so 0x3F shows as 63.
        QCOMPARE(w->grad[0].spnRampRate->value(), 63);
        QCOMPARE(w->errorLists[0]->value(0), QStringLiteral("Detected LED open-circuit condition"));
        QCOMPARE(b.adapter().pendingReplyBytes(), size_t(0));
    }

    void readMode2()
    {
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        b.pca9955a->setReg(0x01, 0xE8);
        w->btnReadMode2->click();
        // One read packet (0x40 in byte 1) of a single byte from MODE2, register 0x01.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0x01}}));
        // Read MODE2 retitles the box as "Mode2 =", without the space used elsewhere.
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode2 = 0xE8"));
        QCOMPARE(w->modeBox(QStringLiteral("chbOverTemp"))->caption(), QStringLiteral("Over Temperature"));
        QCOMPARE(w->modeBox(QStringLiteral("chbError"))->caption(),
                 QStringLiteral("<FONT color=\"#FF0000\">Error at LED outputs</FONT>"));
        QCOMPARE(w->modeBox(QStringLiteral("chbGroupControl"))->caption(), QStringLiteral("Group control = blinking"));
        QCOMPARE(w->modeBox(QStringLiteral("chbOCH"))->caption(), QStringLiteral("Outputs change on ACK"));
        QVERIFY(w->modeBox(QStringLiteral("chbOverTemp"))->isChecked());
        QVERIFY(!w->modeBox(QStringLiteral("chbEXP_EN"))->isChecked());
        // The image keeps its MODE2 of 0x01. Only the display shows the chip's 0xE8.
        QCOMPARE(w->RegisterImage[0x01], uint8_t(0x01));
        // A failed read changes nothing.
        b.pca9955a->setPresent(false);
        // The chip's register changes, but since the read fails, the title must stay on the older
        // value.
        b.pca9955a->setReg(0x01, 0x01);
        w->btnReadMode2->click();
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode2 = 0xE8"));
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
    }

    void gradationWrites()
    {
        CcBench b;
        TfrmPCA9955A* w = openA(b);
        auto& g0 = w->grad[0];
        // grad[0]'s hold register 0x2A. The 6.00 choice writes 0x38, and then 0.75 for hold OFF
        // makes it 0x3B.
        CcBench::choose(g0.cmbHoldOn, QStringLiteral("6.00"));
        CcBench::choose(g0.cmbHoldOff, QStringLiteral("0.75"));
        auto& g1 = w->grad[1];
        // grad[1]'s step time 0x2D. "8 ms" gives 0x40, and the spin box then adds 10 (0x4A).
        CcBench::choose(g1.cmbStepTime, QStringLiteral("8 ms"));
        g1.spnStepTime->setValue(10);
        auto& g2 = w->grad[2];
        // grad[2]'s ramp rate 0x30. 63 writes 0x3F, ramp up adds 0x80 (0xBF) and ramp down adds
        // 0x40 (0xFF).
        g2.spnRampRate->setValue(63);
        g2.chbRampUp->click();
        g2.chbRampDown->click();
        QCOMPARE(g2.chbRampUp->text(), QStringLiteral("Ramp-up enable"));
        // LED5 is in 0x3B (LEDs 4-7) at bits 2-3. Group 3 turns the creation 0x55 into 0x5D.
        CcBench::choose(w->cmbGRAD_GRP_SEL[5], 3);
        w->chbGRAD_CNTL[5]->click();
        QCOMPARE(w->chbGRAD_CNTL[5]->text(), QStringLiteral("Gradation start for group 2"));
        // grad[3]'s IREF register is 0x28+12+3 = 0x37.
        w->grad[3].spnIrefGrp->setValue(0x80);
        w->spnGRAD_MODE_SEL[1]->setValue(0x0F);
        QCOMPARE(b.sent(), (std::vector<Bytes>{
                               writePacket(0x02, 0x2A, 0x38), writePacket(0x02, 0x2A, 0x3B),
                               writePacket(0x02, 0x2D, 0x40), writePacket(0x02, 0x2D, 0x4A),
                               writePacket(0x02, 0x30, 0x3F), writePacket(0x02, 0x30, 0xBF),
                               writePacket(0x02, 0x30, 0xFF), writePacket(0x02, 0x3B, 0x5D),
                               writePacket(0x02, 0x3E, 0x20), writePacket(0x02, 0x37, 0x80),
                               writePacket(0x02, 0x39, 0x0F)}));
        QCOMPARE(chipRegs(*b.pca9955a, 0x2A, 1), Bytes{0x3B});
        QCOMPARE(chipRegs(*b.pca9955a, 0x3B, 1), Bytes{0x5D});
    }

    void windowsKeepTheirOwnState()
    {
        CcBench b;
        TfrmPCA9955A* first = openA(b);
        TfrmPCA9955A* second = openA(b);
        QVERIFY(first != second);
        QCOMPARE(second->cmbAddress->currentText(), QStringLiteral("0x02"));
        // The second window is moved to the other chip's address and has Auto Write turned off, so
        // its slider move goes nowhere.
        CcBench::choose(second->cmbAddress, QStringLiteral("0x04"));   // where the PCA9956A answers
        second->chbAutoWrite->click();
        second->PWMColumns[1]->slider()->setValue(0x20);
        first->PWMColumns[1]->slider()->setValue(0x10);
        // Only the first window's write reaches the bus, at its own address 0x02.
        QCOMPARE(b.sent(), std::vector<Bytes>{writePacket(0x02, 0x09, 0x10)});
        QCOMPARE(first->RegisterImage[0x09], uint8_t(0x10));
        QCOMPARE(second->RegisterImage[0x09], uint8_t(0x20));
        // The second window's slider still updates its own texts: 0x20 is 32/256 = 12.50%.
        QCOMPARE(second->PWMColumns[1]->valueText()->text(), QStringLiteral("12.50%"));
        QCOMPARE(first->DeviceAddress, uint8_t(0x02));

        // The newest closes; the older one reads into its own controls.
        second->mnuCloseClick();
        // Flushes the deferred delete so the closed window is really gone before the first one is
        // used again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        b.settle();
        b.pca9955a->setReg(0x0A, 0x42);
        // Turns Auto Write off, so Read All only loads; PWM2 (0x0A) should show the chip's 0x42.
        first->chbAutoWrite->click();
        first->btnReadAll->click();
        QCOMPARE(first->PWMColumns[2]->slider()->value(), 0x42);
        // A third window starts at 0x02 again.
        TfrmPCA9955A* third = openA(b);
        // A new window does not inherit another window's address or slider positions.
        QCOMPARE(third->DeviceAddress, uint8_t(0x02));
        QCOMPARE(third->PWMColumns[2]->slider()->value(), 0);
    }
};

QTEST_MAIN(TestPca9955aWindow)
#include "test_pca9955a_window.moc"
