// The SA56004 window end to end against the simulated sensor: temperatures,
// limits as high/low pairs, configuration bits without boxes, Write All
// and its failure, rates the list does not hold, and the cyclic read.

#include "chips/sensor/frm_sa56004.h"
#include "sensor_bench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using i2c::TfrmSA56004;
using Fault = sim::SimI2cAdapter::Fault;

namespace {
// Builds the read packet for register r: the pointer goes out at 0x98 and the byte is read at
// 0x99. It has the same layout as the NE1617 reads, with the pointer as the last byte.
Bytes readOf(uint8_t r)
{
    return {0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0x98, 0x99, r};
}
// Builds the write packet: address 0x98, then pointer r, then value v.
Bytes writeOf(uint8_t r, uint8_t v)
{
    return {0x01, 0x00, 0x00, 0x02, 0x98, r, v};
}
} // namespace

class TestSa56004Window : public QObject {
    Q_OBJECT

    std::unique_ptr<SensorBench> b;
    // No address is chosen, because the list already starts at 0x98, as temperatures() checks.
    TfrmSA56004* open() { return b->open<TfrmSA56004>(QStringLiteral("mnuSA56004"), QStringLiteral("frmSA56004")); }
    std::shared_ptr<sim::Sa56004Chip> chip() { return b->chip<sim::Sa56004Chip>(0x98); }

private Q_SLOTS:
    void init() { b = std::make_unique<SensorBench>(); }
    void cleanup() { b.reset(); }

    void temperatures_data()
    {
        QTest::addColumn<double>("local");
        QTest::addColumn<double>("remote");
        QTest::addColumn<QString>("localText");
        QTest::addColumn<QString>("remoteText");
        QTest::addColumn<QString>("rthb");
        // A negative remote reading shows its high byte in two's complement: -25 gives 0xE7, and
        // 70 gives 0x46. Both temperatures are shown with three decimals.
        QTest::newRow("25.125 / -25") << 25.125 << -25.0 << "Local Temperature =25.125\u00B0C"
                                      << "Remote Temperature=-25.000\u00B0C" << "RTHB=0xE7";
        QTest::newRow("-0.125 / 70") << -0.125 << 70.0 << "Local Temperature =-0.125\u00B0C"
                                     << "Remote Temperature=70.000\u00B0C" << "RTHB=0x46";
    }
    void temperatures()
    {
        QFETCH(double, local);
        QFETCH(double, remote);
        QFETCH(QString, localText);
        QFETCH(QString, remoteText);
        QFETCH(QString, rthb);
        auto* w = open();
        QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0x98"));
        chip()->setTemperatures(local, remote);
        w->btnLocalTemp->click();
        w->btnReadRemoteTemp->click();
        // Each temperature takes two reads, the first register and then a second one: 0x00 then
        // 0x22 for local, 0x01 then 0x10 for remote.
        QCOMPARE(b->sent(), (std::vector<Bytes>{readOf(0x00), readOf(0x22), readOf(0x01), readOf(0x10)}));
        QCOMPARE(w->lblTempLocal->text(), localText);
        QCOMPARE(w->lblTempRET->text(), remoteText);
        QCOMPARE(w->lblRTHB->text(), rthb);
    }

    void remotePairsWriteBothBytes()
    {
        auto* w = open();
        // Auto Write starts on in this window. One step of the low-byte box goes from 0x00 to
        // 0x20, which shows as 0.125°C.
        w->spnRLSLB->stepUp();
        // The pair is always written as both bytes, high first. The high byte at 0x0E is taken
        // from its box (0x00) even though only the low box changed.
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x0E, 0x00), writeOf(0x14, 0x20)}));
        QCOMPARE(w->lblRLS->text(), QStringLiteral("Remote LOW Setpoint=0.125\u00B0C"));
        QCOMPARE(chip()->reg(0x14), uint8_t(0x20));
        // A read sets the boxes without writing back.
        chip()->setReg(0x07, 0x55);
        chip()->setReg(0x13, 0x60);
        b->adapter().clearTranscript();
        w->btnReadRemoteTempLimits->click();
        QCOMPARE(b->sent().size(), size_t(4));
        QCOMPARE(w->spnRHSHB->text(), QStringLiteral("0x55"));
        // 0x55 is 85, and low byte 0x60 is three steps of 0x20 at 0.125 each, which adds 0.375 to
        // give 85.375. The read sends only the four read packets, with no writes.
        QCOMPARE(w->lblRHS->text(), QStringLiteral("Remote HIGH Setpoint=85.375\u00B0C"));
    }

    // Every limit group's Write button and every Auto Write spin box, with
    // the register pointer and value bytes each puts on the wire. The
    // buttons run with Auto Write off and a distinct value in every box.
    void limitWritesReachTheirRegisters_data()
    {
        QTest::addColumn<QString>("control");
        // Rows with -1 click the named button; other rows set the named spin box to this value.
        QTest::addColumn<int>("value");   // -1: a button
        QTest::addColumn<std::vector<Bytes>>("packets");
        auto row = [](const char* name, const char* control, int value, std::vector<Bytes> packets) {
            QTest::newRow(name) << QString::fromLatin1(control) << value << packets;
        };
        row("Write local limits", "btnWriteLocalLimits", -1, {writeOf(0x0B, 0x50), writeOf(0x0C, 0x05)});
        row("Write remote limits", "btnWriteRemoteTempLimits", -1,
            {writeOf(0x0D, 0x47), writeOf(0x0E, 0x0A), writeOf(0x13, 0x60), writeOf(0x14, 0x20)});
        row("Write remote offset", "btnWriteRTO", -1, {writeOf(0x11, 0x02), writeOf(0x12, 0xE0)});
        row("Write remote T_CRIT", "btnWriteRemoteTCRIT", -1, {writeOf(0x19, 0x55)});
        row("Write local T_CRIT", "btnWriteLocalTCRIT", -1, {writeOf(0x20, 0x56)});
        row("Write hysteresis", "btnWriteTH", -1, {writeOf(0x21, 0x0C)});
        row("local high", "spnLHS", 0x50, {writeOf(0x0B, 0x50)});
        row("local low", "spnLLS", 0x05, {writeOf(0x0C, 0x05)});
        row("remote high, high byte", "spnRHSHB", 0x47, {writeOf(0x0D, 0x47), writeOf(0x13, 0x00)});
        // Changing only the low byte still rewrites the high register with its box's current
        // value, 0x46 here.
        row("remote high, low byte", "spnRHSLB", 0x60, {writeOf(0x0D, 0x46), writeOf(0x13, 0x60)});
        row("remote low, high byte", "spnRLSHB", 0x0A, {writeOf(0x0E, 0x0A), writeOf(0x14, 0x00)});
        row("remote low, low byte", "spnRLSLB", 0x20, {writeOf(0x0E, 0x00), writeOf(0x14, 0x20)});
        row("offset, high byte", "spnRTOHB", 0x02, {writeOf(0x11, 0x02), writeOf(0x12, 0x00)});
        row("offset, low byte", "spnRTOLB", 0xE0, {writeOf(0x11, 0x00), writeOf(0x12, 0xE0)});
        row("remote T_CRIT", "spnRCS", 0x54, {writeOf(0x19, 0x54)});
        row("local T_CRIT", "spnLCS", 0x56, {writeOf(0x20, 0x56)});
        row("hysteresis", "spnTH", 0x0C, {writeOf(0x21, 0x0C)});
    }
    void limitWritesReachTheirRegisters()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(std::vector<Bytes>, packets);
        auto* w = open();
        QVERIFY(w->chbAutoWrite->isChecked());
        if (value < 0) {
            w->chbAutoWrite->click();
            const std::pair<QSpinBox*, int> values[] = {
                {w->spnLHS, 0x50},   {w->spnLLS, 0x05},   {w->spnRHSHB, 0x47}, {w->spnRHSLB, 0x60},
                {w->spnRLSHB, 0x0A}, {w->spnRLSLB, 0x20}, {w->spnRTOHB, 0x02}, {w->spnRTOLB, 0xE0},
                {w->spnRCS, 0x55},   {w->spnLCS, 0x56},   {w->spnTH, 0x0C}};
            for (const auto& [spin, v] : values)
                spin->setValue(v);
            QVERIFY(b->sent().empty());
            // The control is found by its object name, taken from the data column.
            w->findChild<QPushButton*>(control)->click();
        } else {
            w->findChild<QSpinBox*>(control)->setValue(value);
        }
        QCOMPARE(b->sent(), packets);
        QCOMPARE(b->status(), QStringLiteral("Transmission successful"));
    }

    void signedLimitsAndHysteresis()
    {
        auto* w = open();
        // The T_CRIT bytes are signed: 0x80 is -128 and 0x7F is 127. Hysteresis 0x2A shows as
        // 10°C, not 42.
        w->spnLCS->setValue(0x80);
        w->spnRCS->setValue(0x7F);
        w->spnTH->setValue(0x2A);
        QCOMPARE(w->lblLCS->text(), QStringLiteral("T_CRIT=-128\u00B0C"));
        QCOMPARE(w->lblRCS->text(), QStringLiteral("T_CRIT=127\u00B0C"));
        QCOMPARE(w->lblTH->text(), QStringLiteral("Hysteresis=10\u00B0C"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x20, 0x80), writeOf(0x19, 0x7F), writeOf(0x21, 0x2A)}));
    }

    void configurationKeepsBitsWithoutBoxes()
    {
        auto* w = open();
        // 0x2A sets bits that have no check box in the window.
        chip()->setReg(0x03, 0x2A);
        w->btnReadCON->click();
        QCOMPARE(w->grbConfig->title(), QStringLiteral("Configuration = 0x2A"));
        b->adapter().clearTranscript();
        w->chbWCM->click();
        // Checking Mask adds bit 7 to the last byte read: 0x2A | 0x80 = 0xAA, written at 0x09. The
        // chip then shows the same value at read register 0x03.
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x09, 0xAA)}));
        QCOMPARE(w->chbWCM->text(), QStringLiteral("Alert interrupt disabled"));
        QCOMPARE(chip()->reg(0x03), uint8_t(0xAA));
    }

    void writeAllOrderAndFailure()
    {
        auto* w = open();
        w->btnWriteAll->click();
        std::vector<uint8_t> registers;
        for (const Bytes& p : b->sent())
            registers.push_back(p[5]);
        QCOMPARE(registers, (std::vector<uint8_t>{0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x11, 0x12, 0x13, 0x14, 0x19,
                                                  0x20, 0x21}));
        QVERIFY(w->chbAutoWrite->isChecked());
        // This window labels Auto Write "On" and "Off", and a successful Write All leaves it on.
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("On"));

        // No adapter: the first write fails and Auto Write shows it is off.
        b->unplug(b->plugged.id);
        w->btnWriteAll->click();
        QCOMPARE(b->services.messages.size(), 1);
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Off"));
        QVERIFY(w->chbAutoWrite->styleSheet().contains(QStringLiteral("#ff5c5c")));
        QCOMPARE(b->status(), QStringLiteral("Hardware Not Detected"));
    }

    void ratesTheListDoesNotHold()
    {
        auto* w = open();
        chip()->setReg(0x04, 0x0C);
        w->btnReadCR->click();
        // 0x0C is not in the rate list, so nothing is selected, and Write then sends nothing. A
        // code the list holds, such as 0x03, selects its entry again.
        QCOMPARE(w->cmbCR->currentIndex(), -1);
        b->adapter().clearTranscript();
        w->btnWriteCR->click();
        QVERIFY(b->sent().empty());
        chip()->setReg(0x04, 0x03);
        w->btnReadCR->click();
        QCOMPARE(w->cmbCR->currentText(), QStringLiteral("0.50 Hz"));
    }

    void cyclicReadStopsOnFailureWithoutStacking()
    {
        auto* w = open();
        w->btnCyclicRead->click();
        QCOMPARE(w->btnCyclicRead->text(), QStringLiteral("Cyclic Read Stop"));
        QVERIFY(w->Timer->isActive());
        chip()->setTemperatures(30.0, 55.5);
        // The tick is called directly instead of waiting for the timer interval.
        w->TimerTimer();
        QCOMPARE(w->lblTempRET->text(), QStringLiteral("Remote Temperature=55.500\u00B0C"));
        QVERIFY(w->Timer->isActive());

        // While a tick waits on the adapter, the timer does not run: an
        // unplugged adapter gives one box, not one per interval.
        b->unplug(b->plugged.id);
        // whileModal runs while the message box is up. It checks that the timer has already
        // stopped, so a slow box cannot stack more ticks.
        b->services.whileModal = [w] { QVERIFY(!w->Timer->isActive()); };
        w->TimerTimer();
        QCOMPARE(b->services.messages.size(), 1);
        QVERIFY(!w->Timer->isActive());
        QCOMPARE(w->btnCyclicRead->text(), QStringLiteral("Cyclic Read Start"));
        // ErrorFlag records the failure and is not cleared by stopping.
        QCOMPARE(w->ErrorFlag, uint8_t(1));

        // The flag stays set: a restart stops at its first tick.
        b->services.whileModal = nullptr;
        w->btnCyclicRead->click();
        // After the restart, the first tick sees the flag and stops without a second message.
        w->TimerTimer();
        QCOMPARE(b->services.messages.size(), 1);
        QVERIFY(!w->CyclicRunning);
    }

    void deactivationStopsTheCyclicRead()
    {
        // Children change activation inside a shown main window.
        b->frmMain->show();
        auto* w = open();
        w->btnCyclicRead->click();
        // Opening another device's window takes activation away from this one. settle() lets the
        // deactivation events run before the checks.
        b->frmMain->deviceItem(QStringLiteral("mnuNE1617A"))->trigger();
        b->settle();
        QVERIFY(!w->CyclicRunning);
        QVERIFY(!w->Timer->isActive());
    }

    void identification()
    {
        auto* w = open();
        w->btnReadID->click();
        QCOMPARE(w->lblID->text(), QStringLiteral("RMID=0x5E"));
        QCOMPARE(w->lblRDR->text(), QStringLiteral("RDR=0x07"));
        b->adapter().clearTranscript();
        w->btnOneShot->click();
        // Unlike on the NE1617, One Shot here writes a value byte, 0x00, at pointer 0x0F.
        QCOMPARE(b->sent(), (std::vector<Bytes>{writeOf(0x0F, 0x00)}));
    }
};

QTEST_MAIN(TestSa56004Window)
#include "test_sa56004_window.moc"
