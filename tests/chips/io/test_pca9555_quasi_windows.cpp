// The 16-bit register expander window and the quasi-bidirectional expander
// windows, opened from the Device menu and checked against the simulated
// chips, the packets on the wire and the status panel.

#include "chips/io/expander_bench.h"
#include "chips/io/frm_pca9555.h"
#include "chips/io/frm_pca9670.h"
#include "chips/io/frm_pca9671.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/device_id.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using i2c::TfrmPCA9555;
using i2c::TfrmPCA9670;
using i2c::TfrmPCA9671;
using Fault = sim::SimI2cAdapter::Fault;

// Qt Test runs each private slot in this class as one test. Each test below builds its own
// ExpanderBench, so no chip registers, latches or transcript carry over from one test to the next.
class TestPca9555QuasiWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pca9555ReadAllAndWriteAll();
    void pca9555PairPacketsAndAddress();
    void pca9555WriteBackFailureIsReported();
    void pca9555BoxClickWritesThenShows();
    // Qt Test pairs this slot with quasi16RoutingOfAutoWrite and runs that test once for each row
    // it adds, feeding the row's values through QFETCH and QTEST.
    void quasi16RoutingOfAutoWrite_data();
    void quasi16RoutingOfAutoWrite();
    void quasiReadResetAndDeviceId();
    void quasiLauncherHidesGroupsForPcf();
    void quasiEmptyEditIsRefused();
};

// Read All fills every control from the chip and writes nothing; Write All
// puts the three pairs into the chip.
void TestPca9555QuasiWindows::pca9555ReadAllAndWriteAll()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9555>(QStringLiteral("mnuPCA9539"), QStringLiteral("frmPCA9555"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9535/PCA9555/PCA9539 16-bit I/O Expander"));
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0xE8"));
    QCOMPARE(w->DeviceAddress, uint8_t(0xE8));
    auto chip = b.chip<sim::RegisterChip>(0xE8);
    chip->setReg(2, 0x12);
    chip->setReg(3, 0x34);
    chip->setReg(4, 0x56);
    chip->setReg(5, 0x78);
    chip->setReg(6, 0xF0);
    chip->setReg(7, 0x0F);
    // The count is taken after the setReg calls, so the later comparison covers only what Read All
    // does. It must stay unchanged even though Auto Write is checked.
    const size_t writesBefore = chip->writeCount();

    w->btnReadAll->click();
    // Read All sends one packet per register pair, ending with the pair's first register (00, 02,
    // 04, 06), after the write and read addresses E8 and E9.
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 E8 E9 00"), bytes("01 40 00 01 00 02 E8 E9 02"),
                                           bytes("01 40 00 01 00 02 E8 E9 04"), bytes("01 40 00 01 00 02 E8 E9 06")}));
    // Inputs: port 0 pins 7..4 inputs (bench pins 3C), 3..0 outputs (2) inverted
    // by polarity 56; port 1 pins 3..0 inputs (A5), 7..4 outputs (3), polarity 78.
    QCOMPARE(w->edtRegister0->text(), QStringLiteral("64"));
    // Port 1 has config 0F, so pins 3..0 are inputs and give the bench nibble 5, and output
    // register 34 gives 3 on pins 7..4. That makes 0x35, and 0x35 XOR polarity 0x78 = 0x4D. Port 0
    // likewise gives 0x32 XOR 0x56 = 0x64.
    QCOMPARE(w->edtRegister1->text(), QStringLiteral("4D"));
    QCOMPARE(w->edtRegister2->text(), QStringLiteral("12"));
    QCOMPARE(w->edtRegister3->text(), QStringLiteral("34"));
    QCOMPARE(w->edtPolarity0->text(), QStringLiteral("56"));
    QCOMPARE(w->edtPolarity1->text(), QStringLiteral("78"));
    QCOMPARE(w->edtConfig0->text(), QStringLiteral("F0"));
    QCOMPARE(w->edtConfig1->text(), QStringLiteral("0F"));
    // The bit view for register 7 holds 0x0F. The checks that follow show the box for bit 0 (set)
    // reading Input and the box for bit 7 (clear) reading Output.
    QCOMPARE(w->registerBits(7)->value(), 0x0Fu);
    QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("chb70"))->text(), QStringLiteral("Input"));
    QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("chb77"))->text(), QStringLiteral("Output"));
    QCOMPARE(chip->writeCount(), writesBefore);
    QVERIFY(w->chbAutoWrite->isChecked());
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));

    // Clearing the transcript leaves only Write All's packets for the next comparison.
    b.adapter().clearTranscript();
    w->edtRegister2->setText(QStringLiteral("A1"));
    w->edtPolarity1->setText(QStringLiteral("C3"));
    w->edtConfig0->setText(QStringLiteral("00"));
    // Write All sends each pair in one packet: the pair's first register, then both edit values.
    // The unedited partners 34, 56 and 0F go out next to the edited values.
    w->btnWriteAll->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 03 E8 02 A1 34"), bytes("01 00 00 03 E8 04 56 C3"),
                                           bytes("01 00 00 03 E8 06 00 0F")}));
    QCOMPARE(chip->reg(2), uint8_t(0xA1));
    QCOMPARE(chip->reg(5), uint8_t(0xC3));
    QCOMPARE(chip->reg(6), uint8_t(0x00));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
}

void TestPca9555QuasiWindows::pca9555PairPacketsAndAddress()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9555>(QStringLiteral("mnuPCA9555"), QStringLiteral("frmPCA9555"));
    // The PCA9555 menu item selects 0x40, where the PCA9539 item selected 0xE8.
    QCOMPARE(w->DeviceAddress, uint8_t(0x40));
    w->edtRegister2->setText(QStringLiteral("12"));
    w->edtRegister3->setText(QStringLiteral("34"));
    // btnWrite23 puts both edits into a single packet for register 2. btnInputRead then reads
    // register 0 and, as the transcript shows, writes nothing back.
    w->findChild<QPushButton*>(QStringLiteral("btnWrite23"))->click();
    w->btnInputRead->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 03 40 02 12 34"), bytes("01 40 00 01 00 02 40 41 00")}));

    // Item "0xEC": every packet to EC / ED (no chip there).
    b.adapter().clearTranscript();
    // Picking a combo item updates DeviceAddress, and every later packet uses it whether or not a
    // chip answers there.
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QStringLiteral("0xEC")));
    QCOMPARE(w->DeviceAddress, uint8_t(0xEC));
    w->findChild<QPushButton*>(QStringLiteral("btnRead45"))->click();
    w->findChild<QPushButton*>(QStringLiteral("btnWrite67"))->click();
    // btnWrite67 sends FF FF because the configuration edits were never changed in this window.
    // With no chip at EC, the status ends at "Address not acknowledged".
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 EC ED 04"), bytes("01 00 00 03 EC 06 FF FF")}));
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));
}

// Reading a pair with Auto Write on writes both values back; when one of
// those writes fails, the status bar says so at the end instead of the
// read's success.
void TestPca9555QuasiWindows::pca9555WriteBackFailureIsReported()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9555>(QStringLiteral("mnuPCA9539"), QStringLiteral("frmPCA9555"));
    auto chip = b.chip<sim::RegisterChip>(0xE8);
    chip->setReg(2, 0x11);
    chip->setReg(3, 0x22);
    // The read's write phase has one data byte; the first write-back's value byte is refused.
    b.adapter().injectFault(Fault::NackData, 1);
    // Reading pair 23 is followed by one write-back packet per register, each with a single value
    // byte. The second write-back is still sent after the first is refused.
    w->findChild<QPushButton*>(QStringLiteral("btnRead23"))->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 E8 E9 02"), bytes("01 00 00 02 E8 02 11"),
                                           bytes("01 00 00 02 E8 03 22")}));
    QCOMPARE(w->edtRegister2->text(), QStringLiteral("11"));
    QCOMPARE(w->edtRegister3->text(), QStringLiteral("22"));
    // The status shows the refused write-back, although the second write-back comes after it and
    // the read itself succeeded.
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
}

void TestPca9555QuasiWindows::pca9555BoxClickWritesThenShows()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9555>(QStringLiteral("mnuPCA9539"), QStringLiteral("frmPCA9555"));
    auto chip = b.chip<sim::RegisterChip>(0xE8);
    QCheckBox* box = w->findChild<QCheckBox*>(QStringLiteral("chb60"));
    // Clicking the box for register 6 bit 0 clears that bit, so configuration port 0 goes from FF
    // to FE and the box caption changes to Output.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(w->edtConfig0->text(), QStringLiteral("FE"));
    QCOMPARE(box->text(), QStringLiteral("Output"));
    // With Auto Write on, only register 6 is written, one byte, not the whole pair.
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 E8 06 FE")});
    QCOMPARE(chip->reg(6), uint8_t(0xFE));
}

void TestPca9555QuasiWindows::quasi16RoutingOfAutoWrite_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<int>("latch0");
    QTest::addColumn<int>("latch1");
    // The bench PCA9673 at 0x28 starts with both latches at FF.
    QTest::newRow("P9 click: both ports") << "P9" << bytes("01 00 00 02 28 FF FD") << 0xFF << 0xFD;
    QTest::newRow("port 0 typed: port 0 only") << "port0" << bytes("01 00 00 01 28 5A") << 0x5A << 0xFF;
    QTest::newRow("port 1 typed: both") << "port1" << bytes("01 00 00 02 28 FF A5") << 0xFF << 0xA5;
}

void TestPca9555QuasiWindows::quasi16RoutingOfAutoWrite()
{
    QFETCH(QString, action);
    QFETCH(Bytes, packet);
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9671>(QStringLiteral("mnuPCA9673"), QStringLiteral("frmPCA9671"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9673 16-bit I/O Expander"));
    QCOMPARE(w->cmbAddress->count(), 16);
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0x28"));
    if (action == u"P9") {
        // Item 6 of the write register view must be P9; the test checks its caption before
        // clicking.
        QCheckBox* p9 = w->chbWriteRegister->item(6);
        QCOMPARE(p9->text(), QStringLiteral("P9"));
        QTest::mouseClick(p9, Qt::LeftButton, {}, QPoint(6, p9->height() / 2));
    } else if (action == u"port0") {
        // The text is typed in lowercase, and the packet still carries 5A.
        ExpanderBench::type(w->edtWritePort0, QStringLiteral("5a"));
    } else {
        ExpanderBench::type(w->edtWritePort1, QStringLiteral("A5"));
    }
    QCOMPARE(b.sent(), std::vector<Bytes>{packet});
    auto chip = b.chip<sim::QuasiPortChip>(0x28);
    // QTEST compares the latches with the row's latch0 and latch1 columns.
    QTEST(int(chip->latch(0)), "latch0");
    QTEST(int(chip->latch(1)), "latch1");
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
}

void TestPca9555QuasiWindows::quasiReadResetAndDeviceId()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9671>(QStringLiteral("mnuPCA9673"), QStringLiteral("frmPCA9671"));
    auto chip = b.chip<sim::QuasiPortChip>(0x28);
    // With port 0 latched at F0, the read result here is latch AND outside pins: 0xF0 & 0x7E =
    // 0x70. Port 1, latched at FF, shows its pins unchanged as BD.
    chip->setLatch(0, 0xF0);
    w->btnReadPorts->click();
    // Outside pins of the bench: port 0 7E, port 1 BD.
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 20 00 02 29")});
    QCOMPARE(w->edtReadPort0->text(), QStringLiteral("70"));
    QCOMPARE(w->edtReadPort1->text(), QStringLiteral("BD"));
    // The read bit view joins both ports with port 1 as the high byte: 0xBD70.
    QCOMPARE(w->chbReadRegister->value(), 0xBD70u);

    // The general call resets every chip that listens, whatever address is shown.
    b.adapter().clearTranscript();
    w->btnReset->click();
    // The reset goes to address 00 with data 06, not to the selected 0x28, and it still returns
    // latch 0 from F0 to FF.
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 00 06")});
    QCOMPARE(chip->latch(0), uint8_t(0xFF));

    b.adapter().clearTranscript();
    w->grbDeviceID->btnReadDeviceID->click();
    // The Device ID is read at F8/F9, with the selected address 28 sent as the data byte.
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 03 F8 F9 28")});
    QCOMPARE(w->grbDeviceID->DeviceID2->text(), QStringLiteral("98"));
    QCOMPARE(w->grbDeviceID->lblManufacturer->text(), QStringLiteral("Manufacturer ID : 000"));
    QCOMPARE(w->grbDeviceID->lblPartID->text(), QStringLiteral("Part ID : 013"));
    QCOMPARE(w->grbDeviceID->lblRev->text(), QStringLiteral("Revision : 0"));

    // Another address: nobody answers the Device ID; the texts stay.
    w->cmbAddress->setCurrentIndex(1);
    w->grbDeviceID->btnReadDeviceID->click();
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
    QCOMPARE(w->grbDeviceID->lblPartID->text(), QStringLiteral("Part ID : 013"));
}

void TestPca9555QuasiWindows::quasiLauncherHidesGroupsForPcf()
{
    ExpanderBench b;
    // The PCF8574 item opens the 8-bit window with the reset and Device ID groups hidden and eight
    // addresses, the last being 0x4E.
    auto* w = b.open<TfrmPCA9670>(QStringLiteral("mnuPCF8574"), QStringLiteral("frmPCA9670"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCF8574 8-bit I/O Expander"));
    QVERIFY(w->grbSoftwareReset->isHidden());
    QVERIFY(w->grbDeviceID->isHidden());
    QCOMPARE(w->cmbAddress->count(), 8);
    QCOMPARE(w->cmbAddress->itemText(7), QStringLiteral("0x4E"));

    // A new window on every click; the PCA9672 at 0x26 of the bench.
    auto* w2 = b.open<TfrmPCA9670>(QStringLiteral("mnuPCA9672"), QStringLiteral("frmPCA9670"));
    QVERIFY(w2 != w);
    QVERIFY(!w2->grbDeviceID->isHidden());
    w2->cmbAddress->setCurrentIndex(w2->cmbAddress->findText(QStringLiteral("0x26")));
    QCheckBox* p0 = w2->chbWriteRegister->item(7);
    // Item 7 is P0. Clearing bit 0 gives FE, which is sent as one byte to 0x26.
    QTest::mouseClick(p0, Qt::LeftButton, {}, QPoint(6, p0->height() / 2));
    QCOMPARE(w2->edtWrite->text(), QStringLiteral("FE"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 26 FE")});
    w2->btnRead->click();
    // Latch FE and the bench's outside pins E7.
    QCOMPARE(w2->edtRead->text(), QStringLiteral("E6"));
    QCOMPARE(w2->chbReadRegister->value(), 0xE6u);
}

// An empty edit is refused when left, and nothing is sent.
void TestPca9555QuasiWindows::quasiEmptyEditIsRefused()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9671>(QStringLiteral("mnuPCA9671"), QStringLiteral("frmPCA9671"));
    w->edtWritePort0->setFocus();
    w->edtWritePort0->clear();
    // Leaving the empty edit runs its exit rule, which shows one message. Clicking Write then
    // shows a second message and sends nothing.
    ExpanderBench::leave(w->edtWritePort0);
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("An empty field is not a valid hexadecimal value.")});
    w->btnWritePort0->click();
    QCOMPARE(b.services.messages.size(), 2);
    QVERIFY(b.sent().empty());
    // "7" becomes "07" and, with Auto Write on, goes out.
    ExpanderBench::type(w->edtWritePort0, QStringLiteral("7"));
    ExpanderBench::leave(w->edtWritePort0);
    QCOMPARE(w->edtWritePort0->text(), QStringLiteral("07"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 20 07")});
}

// QTEST_MAIN supplies main(). The moc include is needed because this .cpp declares a Q_OBJECT
// class.
QTEST_MAIN(TestPca9555QuasiWindows)
#include "test_pca9555_quasi_windows.moc"
