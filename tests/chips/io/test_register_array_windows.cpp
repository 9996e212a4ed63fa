// The register-array expander windows (PCA9574, PCA9502) and the 16-bit
// register-array window (PCA9575), opened from the Device menu and checked
// against the simulated chips and the packets on the wire.

#include "chips/io/expander_bench.h"
#include "chips/io/frm_pca9574.h"
#include "chips/io/frm_pca9575.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QPushButton>

using i2c::TfrmPCA9502;
using i2c::TfrmPCA9574;
using i2c::TfrmPCA9575;

namespace {
void click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}
} // namespace

class TestRegisterArrayWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pca9574ReadAllWriteAllAndReset();
    void pca9574MaskAndReadsNeverWrite();
    void pca9502ReadWritesBackAndMasks();
    void pca9502ReadAllGoesOnAndReportsTheFailure();
    void pca9575PairWritesNeedTheAutoIncrementFlag();
    void pca9575ReadAllWriteAllAndRegister2();
};

void TestRegisterArrayWindows::pca9574ReadAllWriteAllAndReset()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9574>(QStringLiteral("mnuPCA9574"), QStringLiteral("frmPCA9574"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9574  8-bit I/O Expander"));
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0x40"));
    w->cmbAddress->setCurrentIndex(1);   // the bench PCA9574 at 0x42
    auto chip = b.chip<sim::RegisterChip>(0x42);

    // Write All with the start texts: one block from register 1 with the flag.
    w->btnWriteAll->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 08 42 81 00 00 FF FF 00 FF 00")});
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));

    chip->setReg(1, 0x0F);
    chip->setReg(2, 0x02);
    chip->setReg(4, 0x0F);   // pins 3..0 inputs
    chip->setReg(5, 0xA0);
    const size_t writes = chip->writeCount();
    b.adapter().clearTranscript();
    w->btnReadAll->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 08 42 43 80")});
    // Input: outputs A on 7..4, bench pins 96 on 3..0, polarity 0F.
    const char* expected[] = {"A9", "0F", "02", "FF", "0F", "A0", "FF", "00"};
    for (int n = 0; n < 8; ++n)
        QCOMPARE(w->edtReg(n)->text(), QString::fromLatin1(expected[n]));
    QCOMPARE(w->chbRegister(0)->value(), 0xA9u);
    QCOMPARE(w->chbRegister(2)->value(), 0x02u);
    QCOMPARE(chip->writeCount(), writes);
    QVERIFY(w->chbAuto->isChecked());

    b.adapter().clearTranscript();
    w->btnSoftwareReset->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 06 A5 5A")});
    QCOMPARE(chip->reg(5), uint8_t(0x00));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
}

void TestRegisterArrayWindows::pca9574MaskAndReadsNeverWrite()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9574>(QStringLiteral("mnuPCA9574"), QStringLiteral("frmPCA9574"));
    w->cmbAddress->setCurrentIndex(1);
    auto chip = b.chip<sim::RegisterChip>(0x42);
    ExpanderBench::type(w->edtReg(2), QStringLiteral("FF"));
    QCOMPARE(w->edtReg(2)->text(), QStringLiteral("03"));
    QCOMPARE(w->chbRegister(2)->value(), 0x03u);
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 42 02 03")});
    QCOMPARE(chip->reg(2), uint8_t(0x03));

    // A read shows the chip's value and never writes it, Auto Write or not.
    chip->setReg(5, 0x5A);
    b.adapter().clearTranscript();
    w->btnRegRead(5)->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 01 42 43 05")});
    QCOMPARE(w->edtReg(5)->text(), QStringLiteral("5A"));
    QCOMPARE(w->chbRegister(5)->item(1)->isChecked(), true);   // O0.6

    // A box click writes through the edit.
    b.adapter().clearTranscript();
    click(w->chbRegister(6)->item(7));   // M0.0
    QCOMPARE(w->edtReg(6)->text(), QStringLiteral("FE"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 42 06 FE")});
}

void TestRegisterArrayWindows::pca9502ReadWritesBackAndMasks()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9502>(QStringLiteral("mnuPCA9502"), QStringLiteral("frmPCA9502"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9502  8-bit I/O Expander"));
    QCOMPARE(w->cmbAddress->count(), 16);
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QStringLiteral("0x9E")));
    auto chip = b.chip<sim::PCA9502Chip>(0x9E);

    // SReset checked: 0x08 to 0x70 (the chip resets and reads it back as 0).
    click(w->chbRegister(0x70)->item(4));
    QCOMPARE(w->edtReg(0x70)->text(), QStringLiteral("08"));
    // A reserved item keeps its mark but not its bit.
    click(w->chbRegister(0x70)->item(0));
    QVERIFY(w->chbRegister(0x70)->item(0)->isChecked());
    QCOMPARE(w->edtReg(0x70)->text(), QStringLiteral("08"));
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 02 9E 70 08"), bytes("01 00 00 02 9E 70 08")}));

    // Reading I/O State with Auto Write on writes the new value back to 0x58.
    chip->setReg(0x50, 0x0F);
    chip->setReg(0x58, 0x03);
    b.adapter().clearTranscript();
    w->findChild<QPushButton*>(QStringLiteral("btnReg58Read"))->click();
    // Pins 7..4 of the bench read B, outputs 3..0 the latch 3.
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 9E 9F 58"), bytes("01 00 00 02 9E 58 B3")}));
    QCOMPARE(w->edtReg(0x58)->text(), QStringLiteral("B3"));
    QCOMPARE(chip->reg(0x58), uint8_t(0xB3));
    // The Write button of "I/O State" writes sub-address 0x58.
    b.adapter().clearTranscript();
    w->findChild<QPushButton*>(QStringLiteral("btnReg58Write"))->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 9E 58 B3")});
}

// A failed read of 0x58 does not stop 0x60 and 0x70, but the status bar
// ends with that failure, not with the last read's success.
void TestRegisterArrayWindows::pca9502ReadAllGoesOnAndReportsTheFailure()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9502>(QStringLiteral("mnuPCA9502"), QStringLiteral("frmPCA9502"));
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QStringLiteral("0x9E")));
    auto chip = b.chip<sim::PCA9502Chip>(0x9E);
    chip->setReg(0x50, 0x12);
    chip->setReg(0x60, 0x34);
    chip->setReg(0x70, 0x01);
    b.adapter().bus().detach(chip);
    b.adapter().attach(std::make_shared<RefuseCommand>(chip, 0x58));
    w->Button2->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 9E 9F 50"), bytes("01 40 00 01 00 01 9E 9F 58"),
                                           bytes("01 40 00 01 00 01 9E 9F 60"), bytes("01 40 00 01 00 01 9E 9F 70")}));
    QCOMPARE(w->edtReg(0x50)->text(), QStringLiteral("12"));
    QCOMPARE(w->edtReg(0x58)->text(), QStringLiteral("00"));
    QCOMPARE(w->edtReg(0x60)->text(), QStringLiteral("34"));
    QCOMPARE(w->edtReg(0x70)->text(), QStringLiteral("01"));
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
    QVERIFY(w->chbAuto->isChecked());

    // A failed 0x50 ends it.
    b.adapter().bus().detachAll();
    b.adapter().attach(std::make_shared<RefuseCommand>(chip, 0x50));
    b.adapter().clearTranscript();
    w->Button2->click();
    QCOMPARE(b.sent().size(), size_t(1));
}

// The chip moves on to the next byte register only with the auto-increment
// flag; without it the pair write would put the high byte into port 0.
void TestRegisterArrayWindows::pca9575PairWritesNeedTheAutoIncrementFlag()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9575>(QStringLiteral("mnuPCA9575"), QStringLiteral("frmPCA9575"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9575  16-bit Level Translating I/O Expander"));
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QStringLiteral("0x5E")));
    auto chip = b.chip<sim::RegisterChip>(0x5E);
    QCheckBox* o10 = w->chbRegister(5)->item(7);
    QCOMPARE(o10->text(), QStringLiteral("O1.0"));
    click(o10);
    QCOMPARE(w->edtReg(5, 1)->text(), QStringLiteral("01"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 03 5E 8A 00 01")});
    QCOMPARE(chip->reg(0x0A), uint8_t(0x00));
    QCOMPARE(chip->reg(0x0B), uint8_t(0x01));

    // Written and read back: the same two bytes.
    ExpanderBench::type(w->edtReg(6, 0), QStringLiteral("12"));
    ExpanderBench::type(w->edtReg(6, 1), QStringLiteral("34"));
    w->edtReg(6, 0)->setText(QStringLiteral("00"));
    w->edtReg(6, 1)->setText(QStringLiteral("00"));
    b.adapter().clearTranscript();
    w->findChild<QPushButton*>(QStringLiteral("btnReg6Read"))->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 02 5E 5F 8C")});
    QCOMPARE(w->edtReg(6, 0)->text(), QStringLiteral("12"));
    QCOMPARE(w->edtReg(6, 1)->text(), QStringLiteral("34"));
    QCOMPARE(w->chbRegister(6)->value(), 0x3412u);
}

void TestRegisterArrayWindows::pca9575ReadAllWriteAllAndRegister2()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9575>(QStringLiteral("mnuPCA9575"), QStringLiteral("frmPCA9575"));
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QStringLiteral("0x5E")));
    auto chip = b.chip<sim::RegisterChip>(0x5E);

    // Typing FF into the high byte of register 2 cuts both bytes to two bits.
    ExpanderBench::type(w->edtReg(2, 1), QStringLiteral("FF"));
    QCOMPARE(w->edtReg(2, 1)->text(), QStringLiteral("03"));
    QCOMPARE(w->edtReg(2, 0)->text(), QStringLiteral("00"));
    QCOMPARE(w->chbRegister(2)->value(), 0x0Cu);   // E1.1, E1.0
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 03 5E 84 00 03")});
    QCOMPARE(chip->reg(5), uint8_t(0x03));

    b.adapter().clearTranscript();
    w->btnWriteAll->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 0F 5E 82 00 00 00 03 FF FF FF FF 00 00 FF FF 00 00")});
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));

    chip->setReg(0x0A, 0x0F);   // outputs
    chip->setReg(0x08, 0xF0);   // port 0: pins 7..4 inputs
    chip->setReg(0x09, 0xFF);
    chip->setReg(0x04, 0x01);
    const size_t writes = chip->writeCount();
    b.adapter().clearTranscript();
    w->btnReadAll->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 11 5E 5F 80")});
    // Port 0: pins 6 (bench 69) on 7..4, outputs F on 3..0; port 1 all pins (C3).
    QCOMPARE(w->edtReg(0, 0)->text(), QStringLiteral("6F"));
    QCOMPARE(w->edtReg(0, 1)->text(), QStringLiteral("C3"));
    QCOMPARE(w->edtReg(2, 0)->text(), QStringLiteral("01"));
    QCOMPARE(w->edtReg(4, 0)->text(), QStringLiteral("F0"));
    QCOMPARE(w->edtReg(5, 0)->text(), QStringLiteral("0F"));
    QCOMPARE(w->chbRegister(0)->value(), 0xC36Fu);
    QCOMPARE(w->edtReg(2, 1)->text(), QStringLiteral("03"));   // as written above
    QCOMPARE(w->chbRegister(2)->value(), 0x0Du);                // E1.1 E1.0 E0.0
    QCOMPARE(chip->writeCount(), writes);
    QVERIFY(w->chbAuto->isChecked());
}

QTEST_MAIN(TestRegisterArrayWindows)
#include "test_register_array_windows.moc"
