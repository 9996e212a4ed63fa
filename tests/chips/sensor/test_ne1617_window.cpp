// The NE1617 window end to end against the simulated monitor: reads into
// their groups, limit writes on every change, Auto Write and the last
// status, Write All, One Shot.

#include "chips/sensor/frm_ne1617.h"
#include "sensor_bench.h"
#include "widgets/auto_write_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using i2c::TfrmNE1617;
using Fault = sim::SimI2cAdapter::Fault;

// Each test gets a new SensorBench from init() and loses it in cleanup(), so transcripts, injected
// faults and chip registers never carry from one test to the next.
class TestNe1617Window : public QObject {
    Q_OBJECT

    std::unique_ptr<SensorBench> b;
    // The window at the bench chip, the second item of its list (the SE98 has 0x30).
    TfrmNE1617* open()
    {
        auto* w = b->open<TfrmNE1617>(QStringLiteral("mnuNE1617A"), QStringLiteral("frmNE1617"));
        // The window must point at 0x32, because chip() reads from and changes the simulated
        // monitor at that address.
        choose(w->cmbAddress, QStringLiteral("0x32"));
        return w;
    }
    std::shared_ptr<sim::Ne1617Chip> chip() { return b->chip<sim::Ne1617Chip>(0x32); }

private Q_SLOTS:
    void init() { b = std::make_unique<SensorBench>(); }
    void cleanup() { b.reset(); }

    void temperaturesIntoTheirGroups()
    {
        auto* w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("NE1617(A) Temperature Monitor"));
        // Before any read the title shows 0x00. The strings here are compared exactly, spacing
        // included, and the title text after a read is spaced differently.
        QCOMPARE(w->grbRIT->title(), QStringLiteral("RIT Register (0x00)=0x00"));
        // Negative readings come back as two's complement: -25 gives 256-25 = 231 = 0xE7, and 47
        // gives 0x2F.
        chip()->setTemperatures(-25.0, 47.0);
        w->btnReadReg0->click();
        w->btnRET->click();
        // Both reads go out at 0x32 with the read at 0x33. The two packets differ only in the last
        // byte, which is the register pointer: 0x00 for internal and 0x01 for external.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 32 33 00"), bytes("01 40 00 01 00 01 32 33 01")}));
        QCOMPARE(w->grbRIT->title(), QStringLiteral("RIT Register(0x00)=0xE7"));
        QCOMPARE(w->lblTempRIT->text(), QStringLiteral("Internal Temp=-25\u00B0C"));
        QCOMPARE(w->grbRET->title(), QStringLiteral("RET Register(0x01) = 0x2F"));
        QCOMPARE(w->lblTempRET->text(), QStringLiteral("External Tempe = 47\u00B0C"));
    }

    void limitWriteThenReadBack()
    {
        auto* w = open();
        // With Auto Write on, each spin box change writes its register at once, with no button
        // press.
        w->chbAutoWrite->click();
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write On"));
        w->spnWIHL->setValue(-55);
        w->spnWELL->setValue(-128);
        // The limits are written at 0x0B and 0x0E but read back at 0x05 and 0x07. In two's
        // complement, -55 is 0xC9 and -128 is 0x80.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 02 32 0B C9"), bytes("01 00 00 02 32 0E 80")}));
        w->btnRIHL->click();
        QCOMPARE(w->grbRIHL->title(), QStringLiteral("RIHL Register(0x05)=0xC9"));
        QCOMPARE(w->lblRIHL->text(), QStringLiteral("Int High Temp Limit=-55\u00B0C"));
        w->btnRELL->click();
        QCOMPARE(w->lblRELL->text(), QStringLiteral("Ext Low Temp Limit=-128\u00B0C"));
    }

    void configurationAndRate()
    {
        auto* w = open();
        w->chbAutoWrite->click();
        // The checks write the configuration at 0x09 each time they change. Mask sets bit 7
        // (0x80), then Run/Stop adds bit 6 (0xC0). The rate list writes 0x07 at 0x0A.
        w->chbWCM->click();
        w->chbWCRS->click();
        QCOMPARE(w->grbWC->title(), QStringLiteral(" WC Register (0x09)=0xC0"));
        QCOMPARE(w->chbWCM->text(), QStringLiteral("Alert interrupt disabled"));
        QCOMPARE(w->chbWCRS->text(), QStringLiteral("Standby mode enabled"));
        choose(w->cmbWCR, QStringLiteral("8.0000 Hz"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 02 32 09 80"), bytes("01 00 00 02 32 09 C0"),
                                                bytes("01 00 00 02 32 0A 07")}));
        w->btnReadRC->click();
        // The same bits read back from 0x03, so the write and read registers hold one value.
        QCOMPARE(w->grbRC->title(), QStringLiteral("RC Register (0x03)=0xC0"));
        QVERIFY(w->chbMask->isChecked());
        QCOMPARE(w->chbRunStop->text(), QStringLiteral("Standby mode"));
        w->btnRCR->click();
        QCOMPARE(w->lblRCR->text(), QStringLiteral("Conversion rate=8 Hz"));
        // A code the chip does not define leaves the label.
        chip()->setReg(0x04, 0x08);
        w->btnRCR->click();
        QCOMPARE(w->grbRCR->title(), QStringLiteral("RCR Register (0x04)=0x08"));
        QCOMPARE(w->lblRCR->text(), QStringLiteral("Conversion rate=8 Hz"));
    }

    void statusFlags()
    {
        auto* w = open();
        // 0xFC sets bits 7 to 2, which are the six flags, so every box reads as tripped or busy.
        chip()->setReg(0x02, 0xFC);
        w->btnReadStatus->click();
        QCOMPARE(w->grbStatus->title(), QStringLiteral("Status Byte (0x02) = 0xFC"));
        const QStringList set = {w->chbBUSY->text(), w->chbIHLF->text(), w->chbILLF->text(),
                                 w->chbEHLF->text(), w->chbELLF->text(), w->chbOPEN->text()};
        QCOMPARE(set, (QStringList{"ADC busy", "Int high temp tripped", "Int low temp tripped", "Ext high temp tripped",
                                   "Ext low temp tripped", "External diode open"}));
        QVERIFY(w->chbOPEN->isChecked());
        // The chip clears the flags whose condition has gone.
        w->btnReadStatus->click();
        QCOMPARE(w->chbOPEN->text(), QStringLiteral("External diode not open"));
        QVERIFY(!w->chbBUSY->isChecked());
    }

    void failedAutomaticWriteSwitchesAutoWriteOff()
    {
        auto* w = open();
        w->chbAutoWrite->click();
        // The address NACK makes the automatic write fail. Auto Write then unchecks itself, and
        // the spin box keeps the value the user entered.
        b->adapter().injectFault(Fault::NackAddress);
        w->spnWIHL->setValue(100);
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        QCOMPARE(w->spnWIHL->value(), 100);
        // The failure stays the last status: the next change sends nothing.
        b->adapter().clearTranscript();
        w->spnWILL->setValue(-10);
        QVERIFY(b->sent().empty());
        QVERIFY(!w->chbAutoWrite->isChecked());
    }

    void writeAllAndItsStop()
    {
        auto* w = open();
        w->btnWriteAll->click();
        // Write All sends the six write registers 0x09 to 0x0E in order, using the boxes' start
        // values. For example, 0x7F is 127 and 0xC9 is -55 for the high and low limits.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 02 32 09 00"), bytes("01 00 00 02 32 0A 02"),
                                                bytes("01 00 00 02 32 0B 7F"), bytes("01 00 00 02 32 0C C9"),
                                                bytes("01 00 00 02 32 0D 7F"), bytes("01 00 00 02 32 0E C9")}));
        // A successful Write All does not turn Auto Write on.
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        b->adapter().clearTranscript();
        b->adapter().injectFault(Fault::NackAddress);
        w->btnWriteAll->click();
        // Under the fault only the first write goes out. Write All stops at the first failure
        // instead of trying the other five.
        QCOMPARE(b->sent().size(), size_t(1));
        QVERIFY(!w->chbAutoWrite->isChecked());
    }

    void readAllInRegisterOrderAndOneShot()
    {
        auto* w = open();
        w->btnReadAll->click();
        std::vector<uint8_t> registers;
        for (const Bytes& p : b->sent())
            registers.push_back(p.back());
        // The last byte of each read packet is the register pointer, so this checks that registers
        // 0 to 8 are read once each, in order.
        QCOMPARE(registers, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        b->adapter().clearTranscript();
        w->btnOneShot->click();
        // One Shot sends only the pointer 0x0F, with no data byte, and the chip counts one
        // conversion.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 01 32 0F")}));
        QCOMPARE(chip()->oneShots(), 1);
        QCOMPARE(b->status(), QStringLiteral("Transmission successful"));
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is defined
// in this .cpp.
QTEST_MAIN(TestNe1617Window)
#include "test_ne1617_window.moc"
