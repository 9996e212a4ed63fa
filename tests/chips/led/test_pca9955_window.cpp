// The PCA9955 window end to end on the simulated bench: the typed address,
// its register map, its failure policy and the MODE2 read.

#include "cc_bench.h"
#include "chips/led/frm_pca9955.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

using i2c::TfrmPCA9955;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

// Opens the PCA9955 window through its Device menu entry on the given bench; it starts at address
// C0 until typeAddress changes it.
TfrmPCA9955* openC(CcBench& b)
{
    return b.open<TfrmPCA9955>("mnuPCA9955", "frmPCA9955");
}

// Replaces the address as a user would: focus, select all, Backspace, type the text, then a Tab
// focus-out so the edit's leave rule runs on what was typed.
void typeAddress(TfrmPCA9955* w, const QString& text)
{
    w->edtAddress->setFocus();
    w->edtAddress->selectAll();
    QTest::keyClick(w->edtAddress, Qt::Key_Backspace);
    QTest::keyClicks(w->edtAddress, text);
    // The focus-out is sent straight to the edit, so the leave rule runs even when the test window
    // holds no real keyboard focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w->edtAddress, &out);
}

} // namespace

class TestPca9955Window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerMapAndTexts()
    {
        CcBench b;
        TfrmPCA9955* w = openC(b);
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9955 Sixteen-bit Constant Current LED drivers"));
        QVERIFY(w->btnWriteAll->isHidden() && w->btnReadAll->isHidden());
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C0"));
        QCOMPARE(w->colGRPFREQ->valueText()->text(), QStringLiteral("0.04 sec"));
        // One OFFSET step is 0.125 \u00B5s, as in the PCA9955A window.
        QCOMPARE(w->lblOffset->text(), QStringLiteral("1.000 \u00B5seconds"));
        QCOMPARE(w->cmbLED[7]->currentText(), QStringLiteral("LED7: off"));
        // CF has bit 0 set; leaving the edit clears it, which gives CE, the write address every
        // later packet uses.
        typeAddress(w, QStringLiteral("CF"));
        QCOMPARE(w->edtAddress->text(), QStringLiteral("CE"));   // where the bench chip answers

        // The slider has 256 steps, so 128 shows 50.00% and 255 shows 255/256 = 99.61%.
        w->PWMColumns[3]->slider()->setValue(128);
        QCOMPARE(w->PWMColumns[3]->hexText()->text(), QStringLiteral("0x80"));
        QCOMPARE(w->PWMColumns[3]->valueText()->text(), QStringLiteral("50.00%"));
        w->PWMColumns[4]->slider()->setValue(255);
        QCOMPARE(w->PWMColumns[4]->valueText()->text(), QStringLiteral("99.61%"));
        // Entry 3 for LED5 goes out as 0x0C to register 0x03, the third expected packet.
        CcBench::choose(w->cmbLED[5], 3);
        w->modeBox(QStringLiteral("chbSleep"))->click();
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x99"));
        w->IREFEdits[15]->setValue(0x40);
        // At 0.125 µs per step, 15 steps give 1.875 µs; the fresh window's 1.000 µs is 8 steps.
        w->spnOffset->setValue(15);
        QCOMPARE(w->lblOffset->text(), QStringLiteral("1.875 \u00B5seconds"));
        w->colGRPFREQ->slider()->setValue(255);
        QCOMPARE(w->colGRPFREQ->valueText()->text(), QStringLiteral("10.67 sec"));
        w->colPWMALL->slider()->setValue(1);
        w->spnIREFALL->setValue(2);
        HexEdit* sub2 = w->edtSUBADR[1];
        sub2->setFocus();
        sub2->selectAll();
        // The sub-address is written only once both digits are in, so the two key clicks give the
        // single last packet, 0xEE to register 0x3C.
        QTest::keyClicks(sub2, QStringLiteral("E"));
        QTest::keyClicks(sub2, QStringLiteral("E"));
        // Each control change above sends exactly one write, in the order the controls were moved.
        QCOMPARE(b.sent(), (std::vector<Bytes>{
                               writePacket(0xCE, 0x0D, 0x80), writePacket(0xCE, 0x0E, 0xFF),
                               writePacket(0xCE, 0x03, 0x0C), writePacket(0xCE, 0x00, 0x99),
                               writePacket(0xCE, 0x31, 0x40), writePacket(0xCE, 0x3A, 0x0F),
                               writePacket(0xCE, 0x09, 0xFF), writePacket(0xCE, 0x42, 0x01),
                               writePacket(0xCE, 0x43, 0x02), writePacket(0xCE, 0x3C, 0xEE)}));
        // Register 0x0D was set to 0x80 by the PWM3 slider earlier; it now holds PWMALL's 0x01, so
        // the all-channel write reached it.
        QCOMPARE(b.pca9955->reg(0x0D), uint8_t(0x01));   // PWMALL reached every channel
        QCOMPARE(b.pca9955->reg(0x3C), uint8_t(0xEE));
    }

    void faultTestAndFailurePolicy()
    {
        CcBench b;
        TfrmPCA9955* w = openC(b);
        typeAddress(w, QStringLiteral("CE"));
        w->modeBox(QStringLiteral("chbFault"))->click();
        // Ticking the fault box writes 0x45 to MODE2, and the simulated chip counts one fault
        // test.
        QCOMPARE(b.sent(), std::vector<Bytes>{writePacket(0xCE, 0x01, 0x45)});
        QCOMPARE(b.pca9955->faultTests(), 1);
        // A box's failure leaves Auto Write on; a spin box's unticks it.
        b.pca9955->setPresent(false);
        w->modeBox(QStringLiteral("chbOCH"))->click();
        QVERIFY(w->chbAutoWrite->isChecked());
        // A failed spin-box write unticks Auto Write, unlike the failed mode box just before.
        w->IREFEdits[15]->setValue(0x40);
        QVERIFY(!w->chbAutoWrite->isChecked());
        // With Auto Write off, the next change is only shown and nothing more goes on the bus.
        const size_t before = b.sent().size();
        w->IREFEdits[15]->setValue(0x41);
        QCOMPARE(b.sent().size(), before);
    }

    void emptyAddressSendsNothing()
    {
        CcBench b;
        TfrmPCA9955* w = openC(b);
        typeAddress(w, QString());
        QVERIFY(w->edtAddress->text().isEmpty());
        // The empty address raises one message on leaving the edit; the slider move then raises a
        // second and sends no packet.
        QCOMPARE(b.services.messages.size(), 1);
        w->PWMColumns[0]->slider()->setValue(3);
        QVERIFY(b.sent().empty());
        QCOMPARE(b.services.messages.size(), 2);
    }

    void readMode2()
    {
        CcBench b;
        TfrmPCA9955* w = openC(b);
        typeAddress(w, QStringLiteral("CE"));
        b.pca9955->setReg(0x01, 0xC5);
        w->btnReadMode2->click();
        // One read transfer: write address CE to set register 0x01, read address CF for one byte.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0xCE, 0xCF, 0x01}}));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode2 = 0xC5"));
        QVERIFY(w->modeBox(QStringLiteral("chbOverTemp"))->isChecked());
        QCOMPARE(w->modeBox(QStringLiteral("chbOverTemp"))->caption(), QStringLiteral("Over Temperature"));
        QCOMPARE(w->modeBox(QStringLiteral("chbFault"))->caption(), QStringLiteral("Start fault test"));
        // The chip returned 0xC5, but only 0x05 reaches the register image; the title and the
        // over-temperature box show the full byte.
        QCOMPARE(w->RegisterImage[0x01], uint8_t(0x05));
        // The read's status is shown, and a failed read shows no data.
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        b.pca9955->setReg(0x01, 0x05);
        // An empty reply shows Hardware Not Detected and applies nothing: the title and boxes keep
        // the earlier read's values, and no reply bytes stay pending in the adapter.
        b.adapter().injectFault(Fault::EmptyReply);
        w->btnReadMode2->click();
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode2 = 0xC5"));
        QVERIFY(w->modeBox(QStringLiteral("chbFault"))->isChecked());
        QCOMPARE(b.adapter().pendingReplyBytes(), size_t(0));
    }
};

QTEST_MAIN(TestPca9955Window)
#include "test_pca9955_window.moc"
