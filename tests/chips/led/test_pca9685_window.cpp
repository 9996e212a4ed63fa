// The PCA9685 window end to end on the simulated bench: opened from the
// Device menu, pointed at the bench chip (0xDA), clicked as a user does;
// the chip's registers, the packets and the status text are checked.

#include "chips/kit/brightness_column.h"
#include "chips/led/frm_pca9685.h"
#include "chips/led/html_check_box.h"
#include "shell/i2c/window_bench.h"
#include "sim/pca9685.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using i2c::TfrmPCA9685;

namespace {

struct Pca9685Bench : WindowBench {
    std::shared_ptr<sim::Pca9685> pca;
    Pca9685Bench()
    {
        i2c::registerPca9685Window(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        plugged = plug();
        sim::addPca9685BenchChips(adapter(), clock);
        pca = chip<sim::Pca9685>(0xDA);
    }

    // Opened and pointed at the bench chip as the user types its address.
    TfrmPCA9685* open()
    {
        auto* w = WindowBench::open<TfrmPCA9685>(QStringLiteral("mnuPCA9685"), QStringLiteral("frmPCA9685"));
        w->edtAddress->setText(QStringLiteral("DA"));
        return w;
    }
    // The chip's registers first..first+count-1.
    Bytes regs(int first, int count)
    {
        Bytes out;
        for (int i = first; i < first + count; ++i)
            out.push_back(pca->reg(uint8_t(i)));
        return out;
    }
    // The chip as a board left it: awake, auto-incrementing, outputs running.
    void runningChip()
    {
        pca->setReg(0x00, 0x20);
        pca->setReg(0x01, 0x04);
    }
};

void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Pair write packet to the bench chip.
Bytes pair(uint8_t reg, uint8_t low, uint8_t high)
{
    return {0x01, 0x00, 0x00, 0x03, 0xDA, reg, low, high};
}

// The chip behind a fixture that leaves chosen read addresses unacknowledged
// (counting the read transfers from 1).
struct FailingReads : sim::I2cTarget {
    std::shared_ptr<sim::Pca9685> chip;
    std::set<int> failing;
    int reads = 0;
    FailingReads(std::shared_ptr<sim::Pca9685> c, std::set<int> f) : chip(std::move(c)), failing(std::move(f)) {}
    bool respondsTo(uint8_t a) const override { return chip->respondsTo(a); }
    bool start(uint8_t a) override
    {
        if ((a & 1) && failing.count(++reads))
            return false;
        return chip->start(a);
    }
    bool writeByte(uint8_t v) override { return chip->writeByte(v); }
    uint8_t readByte(bool ack) override { return chip->readByte(ack); }
    void stop() override { chip->stop(); }
    void restartedElsewhere() override { chip->restartedElsewhere(); }
};

const Bytes kReadMode1 = bytes("01 40 00 01 00 01 DA DB 00");
const Bytes kReadBlock = bytes("01 40 00 01 00 46 DA DB 00");
const Bytes kReadPrescale = bytes("01 40 00 01 00 01 DA DB FE");

} // namespace

class TestPca9685Window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshWindow()
    {
        Pca9685Bench b;
        auto* w = b.WindowBench::open<TfrmPCA9685>(QStringLiteral("mnuPCA9685"), QStringLiteral("frmPCA9685"));
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9685 16-channel 12-bit LED driver"));
        QCOMPARE(w->edtAddress->text(), QStringLiteral("C0"));
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x31"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x04"));
        QCOMPARE(w->chbSleep->caption(), QStringLiteral("<FONT color=\"#FF0000\">Low-power mode (oscillator off)</FONT>"));
        QVERIFY(w->chbAutoIncrement->isChecked() && !w->chbAutoIncrement->isEnabled());
        QCOMPARE(w->lblPrescale->text(), QStringLiteral("0x1E"));
        QCOMPARE(w->lblFrequency->text(), QStringLiteral("197 Hz"));
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write On"));
        const QStringList tabs{" PWM 0 to 3 ", " PWM 4 to 7 ", "PWM 8 to 11 ", "PWM 12 to 15 ", "Control Registers"};
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(w->pagRegisters->tabText(i), tabs[i]);
        for (int s = 0; s < TfrmPCA9685::kSlots; ++s) {
            QCOMPARE(w->lblPWM(s)->text(), s % 2 ? QStringLiteral("1000") : QStringLiteral("0000"));
            QCOMPARE(w->stcDC(s)->text(), QStringLiteral("0.00%"));
            QCOMPARE(w->chbFull[size_t(s)]->isChecked(), bool(s % 2));
        }
        QCOMPARE(w->chbFull[30]->caption(), QStringLiteral("LED15 Full On"));
        QCOMPARE(w->chbFull[31]->caption(), QStringLiteral("LED15 Full Off"));
        QCOMPARE(w->slotColumns[31]->nameText()->text(), QStringLiteral("LED15 OFF"));
        QCOMPARE(w->chbAll_LED_On->caption(), QStringLiteral("All LEDs Full On"));
        QCOMPARE(w->chbAll_LED_Off->caption(), QStringLiteral("All LED Full Off"));
        QCOMPARE(w->colAllOff->hexText()->text(), QStringLiteral("1000"));
        QVERIFY(b.sent().empty());   // creation writes nothing
    }

    void slotTable_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("valueText");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<Bytes>("packet");
        // Full flags as the fresh window has them: OFF boxes ticked.
        QTest::newRow("LED1 OFF at 2048, full off") << 3 << 2048 << true << "1800" << "50.00%" << pair(0x0C, 0x00, 0x18);
        QTest::newRow("LED0 ON at 0x123") << 0 << 0x123 << false << "0123" << "7.10%" << pair(0x06, 0x23, 0x01);
        QTest::newRow("LED8 ON at 128, a tie") << 16 << 128 << false << "0080" << "3.13%" << pair(0x26, 0x80, 0x00);
        QTest::newRow("LED15 OFF at 4095") << 31 << 4095 << true << "1FFF" << "99.98%" << pair(0x44, 0xFF, 0x1F);
        QTest::newRow("LED7 OFF at 1, unticked") << 15 << 1 << false << "0001" << "0.02%" << pair(0x24, 0x01, 0x00);
    }
    void slotTable()
    {
        QFETCH(int, slot);
        QFETCH(int, position);
        QFETCH(bool, full);
        QFETCH(QString, valueText);
        QFETCH(QString, percent);
        QFETCH(Bytes, packet);
        Pca9685Bench b;
        b.runningChip();
        auto* w = b.open();
        if (w->chbFull[size_t(slot)]->isChecked() != full) {
            w->chbAutoWrite->click();
            w->chbFull[size_t(slot)]->click();
            w->chbAutoWrite->click();
        }
        b.adapter().clearTranscript();
        w->trbDC(slot)->setValue(position);
        QCOMPARE(w->lblPWM(slot)->text(), valueText);
        QCOMPARE(w->stcDC(slot)->text(), percent);
        // The window's first pair write asks for MODE1 first; AI is on.
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, packet}));
        const uint8_t reg = uint8_t(6 + 2 * slot);
        QCOMPARE(b.regs(reg, 2), Bytes(packet.begin() + 6, packet.end()));
        QCOMPARE(w->RegisterImage[reg], packet[6]);
        QCOMPARE(w->RegisterImage[reg + 1], packet[7]);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    void fullBoxWritesTheFlag()
    {
        Pca9685Bench b;
        b.runningChip();
        auto* w = b.open();
        w->chbAutoWrite->click();
        w->trbDC(0)->setValue(0x123);
        w->chbAutoWrite->click();
        w->chbFull[0]->click();
        QCOMPARE(w->lblPWM(0)->text(), QStringLiteral("1123"));
        QCOMPARE(w->stcDC(0)->text(), QStringLiteral("7.10%"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, pair(0x06, 0x23, 0x11)}));
        QCOMPARE(b.pca->onCount(0), uint16_t(0x1123));
    }

    void prescalerTable_data()
    {
        QTest::addColumn<int>("prescale");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("3") << 3 << "1526 Hz";
        QTest::newRow("30") << 30 << "197 Hz";
        QTest::newRow("121") << 121 << "50 Hz";
        QTest::newRow("255") << 255 << "24 Hz";
    }
    void prescalerTable()
    {
        QFETCH(int, prescale);
        QFETCH(QString, frequency);
        QCOMPARE(TfrmPCA9685::frequencyText(prescale), frequency);
    }

    void prescalerRoundTrip()
    {
        Pca9685Bench b;   // the chip sleeps at power-on, so it takes the prescaler
        auto* w = b.open();
        w->trbPrescale->setValue(0x79);
        QCOMPARE(w->lblPrescale->text(), QStringLiteral("0x79"));
        QCOMPARE(w->lblFrequency->text(), QStringLiteral("50 Hz"));
        QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 DA FE 79")});
        QCOMPARE(b.pca->reg(0xFE), uint8_t(0x79));
        // Read back into a window that shows something else.
        w->chbAutoWrite->click();
        w->trbPrescale->setValue(200);
        b.pca->setReg(0xFE, 0x02);   // below the slider's range
        w->chbAutoWrite->click();
        b.adapter().clearTranscript();
        w->btnReadAllClick();
        QCOMPARE(w->trbPrescale->value(), 3);
        QCOMPARE(w->lblFrequency->text(), QStringLiteral("1526 Hz"));
        QVERIFY(w->chbAutoWrite->isChecked());
        QCOMPARE(b.sent().back(), kReadPrescale);   // and nothing written back
    }

    // A pair write is the register and the two bytes, nothing more; a send
    // that does not get the whole packet out is a failure and reads no reply.
    void pairWriteIsExactlyTheCallersBytes()
    {
        Pca9685Bench b;
        b.runningChip();
        auto* w = b.open();
        w->colAllOn->slider()->setValue(0x234);
        QCOMPARE(w->colAllOn->hexText()->text(), QStringLiteral("1234"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, pair(0xFA, 0x34, 0x12)}));
        QCOMPARE(b.pca->onCount(9), uint16_t(0x1234));
        b.adapter().clearTranscript();
        b.adapter().injectFault(sim::SimI2cAdapter::Fault::ShortSend, 7);
        w->trbDC(4)->setValue(100);
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(w->LastStatus, uint8_t(255));
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        QCOMPARE(b.pca->onCount(2), uint16_t(0x1234));   // as ALL_LED left it
        // The next slider move only shows.
        b.adapter().clearTranscript();
        w->trbDC(4)->setValue(200);
        QVERIFY(b.sent().empty());
        QCOMPARE(w->lblPWM(4)->text(), QStringLiteral("00C8"));
    }

    void failurePolicy()
    {
        Pca9685Bench b;
        auto* w = b.open();
        b.pca->setPresent(false);
        w->chbSleep->click();
        w->chbFull[0]->click();
        w->colAllOff->slider()->setValue(5);
        w->trbPrescale->setValue(40);
        w->edtSUBADR[0]->setText(QStringLiteral("E6"));
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QVERIFY(w->chbAutoWrite->isChecked());   // only a slider turns it off
        w->trbDC(1)->setValue(9);
        QVERIFY(!w->chbAutoWrite->isChecked());
    }

    void modeRegisters()
    {
        Pca9685Bench b;
        auto* w = b.open();
        w->chbSleep->click();
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x21"));
        QCOMPARE(w->chbSleep->caption(), QStringLiteral("<FONT color=\"#008000\">Normal mode</FONT>"));
        w->chbEXTCLK->click();
        QCOMPARE(w->chbEXTCLK->caption(), QStringLiteral("Use EXTCLK pin clock"));
        w->chbEXTCLK->click();
        QCOMPARE(w->chbEXTCLK->caption(), QStringLiteral("Use internal clock"));
        choose(w->cmbOUTNE, 2);
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x06"));
        w->chbOCH->click();
        QCOMPARE(w->chbOCH->caption(), QStringLiteral("Outputs change on ACK"));
        w->chbOUTDRV->click();
        QCOMPARE(w->chbOUTDRV->caption(), QStringLiteral("Open-drain outputs"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x0A"));
        // A sub-address is written once its two digits are there.
        w->edtSUBADR[0]->clear();
        const size_t before = b.sent().size();
        QTest::keyClicks(w->edtSUBADR[0], QStringLiteral("E"));
        QCOMPARE(b.sent().size(), before);
        QTest::keyClicks(w->edtSUBADR[0], QStringLiteral("3"));
        QCOMPARE(b.sent().size(), before + 1);
        QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 02 DA 00 21"), bytes("01 00 00 02 DA 00 61"),
                                               bytes("01 00 00 02 DA 00 21"), bytes("01 00 00 02 DA 01 06"),
                                               bytes("01 00 00 02 DA 01 0E"), bytes("01 00 00 02 DA 01 0A"),
                                               bytes("01 00 00 02 DA 02 E3")}));
        QCOMPARE(b.pca->reg(0x01), uint8_t(0x0A));
        QCOMPARE(b.pca->reg(0x02), uint8_t(0xE2));   // bit 0 is read-only
        QCOMPARE(w->RegisterImage[0x02], uint8_t(0xE3));
    }

    // Leaving the address edit pads it and makes it a write address.
    void addressExit()
    {
        Pca9685Bench b;
        auto* w = b.open();
        const struct {
            const char* typed;
            const char* shown;
        } cases[] = {{"DB", "DA"}, {"", "C0"}, {"7", "06"}, {"C1", "C0"}};
        for (const auto& c : cases) {
            w->edtAddress->setText(QString::fromLatin1(c.typed));
            w->edtAddress->applyExitRule();
            Q_EMIT w->edtAddress->left();
            QCOMPARE(w->edtAddress->text(), QString::fromLatin1(c.shown));
        }
        w->edtAddress->setText(QStringLiteral("DB"));
        w->edtAddress->applyExitRule();
        Q_EMIT w->edtAddress->left();
        w->trbDC(0)->setValue(1);
        QCOMPARE(b.sent().back(), pair(0x06, 0x01, 0x00));
    }

    void writeAllIsOneTransfer()
    {
        Pca9685Bench b;
        auto* w = b.open();
        w->chbAutoWrite->click();
        w->trbDC(5)->setValue(0x456);
        w->chbAutoWrite->click();
        w->btnWriteAll->click();
        QCOMPARE(b.sent().size(), size_t(1));
        const Bytes packet = b.sent()[0];
        QCOMPARE(packet.size(), size_t(76));
        QCOMPARE(Bytes(packet.begin(), packet.begin() + 6), bytes("02 00 00 47 DA 00"));
        Bytes expected(70, 0x00);
        expected[0] = 0x31;
        expected[1] = 0x04;
        expected[2] = 0xE2;
        expected[3] = 0xE4;
        expected[4] = 0xE8;
        expected[5] = 0xE0;
        for (int n = 0; n < 16; ++n)
            expected[size_t(9 + 4 * n)] = 0x10;
        expected[0x10] = 0x56;
        expected[0x11] = 0x14;   // slot 5 is an OFF slot: its flag stays
        QCOMPARE(Bytes(packet.begin() + 6, packet.end()), expected);
        QCOMPARE(b.regs(0, 70), expected);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    // Read All leaves a running chip's mode alone: it reads MODE1 and writes
    // nothing when AI is set; when it is clear, only AI is added.
    void readAllKeepsTheChipsMode()
    {
        Pca9685Bench b;
        b.runningChip();
        b.pca->setReg(0x00, 0x21);   // AI, ALLCALL, awake
        auto* w = b.open();
        w->btnReadAll->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, kReadBlock, kReadPrescale}));
        QCOMPARE(b.pca->reg(0x00), uint8_t(0x21));
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x21"));
        QCOMPARE(w->chbSleep->caption(), QStringLiteral("<FONT color=\"#008000\">Normal mode</FONT>"));

        b.pca->setReg(0x00, 0x81);   // AI clear, RESTART set
        b.adapter().clearTranscript();
        w->btnReadAll->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, bytes("01 00 00 02 DA 00 21"), kReadBlock, kReadPrescale}));
        QCOMPARE(b.pca->reg(0x00), uint8_t(0xA1));   // RESTART left pending
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0xA1"));
        QVERIFY(w->chbRestart->isChecked());
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    // Every control, flag and the image follow the bytes read, so a Write
    // All afterwards gives the chip back what it had.
    void readAllThenWriteAllLeavesTheChip()
    {
        Pca9685Bench b;
        b.runningChip();
        b.pca->setReg(0x01, 0x13);      // INVRT, open-drain, OUTNE 11
        b.pca->setReg(0x03, 0xA4);
        b.pca->setReg(0x08, 0x00);      // LED0 OFF = 0x0800: no full flag
        b.pca->setReg(0x09, 0x08);
        b.pca->setReg(0x0A, 0x34);      // LED1 ON = 0x1F34: full on
        b.pca->setReg(0x0B, 0x1F);
        b.pca->setReg(0x44, 0xFF);      // LED15 OFF = 0x0FFF
        b.pca->setReg(0x45, 0x0F);
        const Bytes before = b.regs(0, 70);
        auto* w = b.open();
        w->trbDC(1)->setValue(0x800);    // the slider already there: no change to run on
        b.pca->setReg(0x08, 0x00);
        b.pca->setReg(0x09, 0x08);
        b.adapter().clearTranscript();
        w->btnReadAll->click();
        QVERIFY(!w->chbFull[1]->isChecked());
        QCOMPARE(w->lblPWM(1)->text(), QStringLiteral("0800"));
        QVERIFY(w->chbFull[2]->isChecked());
        QCOMPARE(w->trbDC(2)->value(), 0xF34);
        QCOMPARE(w->lblPWM(2)->text(), QStringLiteral("1F34"));
        QCOMPARE(w->stcDC(2)->text(), QStringLiteral("95.02%"));
        QVERIFY(!w->chbFull[31]->isChecked());
        QCOMPARE(w->lblPWM(31)->text(), QStringLiteral("0FFF"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x13"));
        QVERIFY(w->chbINVRT->isChecked() && !w->chbOUTDRV->isChecked());
        QCOMPARE(w->chbOUTDRV->caption(), QStringLiteral("Open-drain outputs"));
        QCOMPARE(w->chbOCH->caption(), QStringLiteral("Outputs change on STOP"));
        QCOMPARE(w->cmbOUTNE->currentIndex(), -1);
        QCOMPARE(w->edtSUBADR[1]->text(), QStringLiteral("A4"));
        QVERIFY(w->chbAutoWrite->isChecked());
        for (const Bytes& p : b.sent())
            QCOMPARE(int(p[1]), 0x40);   // nothing written while the controls were set

        w->btnWriteAll->click();
        QCOMPARE(b.regs(0, 70), before);
        // The export says what the chip holds (the counts without their flags).
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        b.services.saveNames.enqueue(path);
        w->mnuExport->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines[1], QByteArray("Register[0x00] = 0x20\r"));
        QCOMPARE(lines[2], QByteArray("Register[0x01] = 0x13\r"));
        QCOMPARE(lines[12], QByteArray("Register[0x0B] = 0x0F\r"));
    }

    void failedReadsApplyNothing()
    {
        Pca9685Bench b;
        b.runningChip();
        b.pca->setReg(0x06, 0x77);
        b.pca->setReg(0xFE, 0x40);
        auto* w = b.open();
        // MODE1 answered by its status alone: nothing more is tried.
        b.adapter().injectFault(sim::SimI2cAdapter::Fault::ShortReply, 1);
        w->btnReadAll->click();
        QCOMPARE(b.sent(), std::vector<Bytes>{kReadMode1});
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));

        // The block read fails: the controls and the image stay as they were.
        auto flaky = std::make_shared<FailingReads>(b.pca, std::set<int>{2});
        b.adapter().bus().detach(b.pca);
        b.adapter().attach(flaky);
        b.adapter().clearTranscript();
        w->btnReadAll->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, kReadBlock, kReadPrescale}));
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(w->trbDC(0)->value(), 0);
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x31"));
        QCOMPARE(w->RegisterImage[0x06], uint8_t(0x00));
        QCOMPARE(w->trbPrescale->value(), 0x40);

        // The prescaler read fails: the slider stays.
        w->chbAutoWrite->click();
        w->trbPrescale->setValue(30);
        w->chbAutoWrite->click();
        flaky->failing = {3};
        flaky->reads = 0;
        w->btnReadAll->click();
        QCOMPARE(w->trbDC(0)->value(), 0x77);
        QCOMPARE(w->trbPrescale->value(), 30);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));   // its status is not shown
    }

    // A chip at power-on does not auto-increment: the first pair write of a
    // new window sets AI first, or the high byte would land in the low
    // register (LED1 OFF set to 1001 would read back as 1010).
    void firstSliderStepOnAPowerOnChip()
    {
        Pca9685Bench b;
        b.pca->powerOn();
        QCOMPARE(b.pca->reg(0x00), uint8_t(0x11));
        auto* w = b.open();
        b.adapter().clearTranscript();
        w->trbDC(3)->setValue(1);   // full off stays ticked: 0x1001
        QCOMPARE(w->lblPWM(3)->text(), QStringLiteral("1001"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, bytes("01 00 00 02 DA 00 31"), pair(0x0C, 0x01, 0x10)}));
        QCOMPARE(b.regs(0x0C, 2), bytes("01 10"));
        QCOMPARE(b.pca->reg(0x00), uint8_t(0x31));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        // A chip at another address is made sure of again.
        w->edtAddress->setText(QStringLiteral("C0"));
        w->edtAddress->setText(QStringLiteral("DA"));
        b.pca->powerOn();
        b.adapter().clearTranscript();
        w->trbDC(3)->setValue(2);
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, bytes("01 00 00 02 DA 00 31"), pair(0x0C, 0x02, 0x10)}));
        QCOMPARE(b.regs(0x0C, 2), bytes("02 10"));
    }

    // The reset reaches every chip; before the next pair write the window
    // makes sure the chip auto-increments again, or the high byte would
    // land in the low register.
    void softwareResetThenSlider()
    {
        Pca9685Bench b;
        b.runningChip();
        auto* w = b.open();
        w->btnReset->click();
        QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 00 06")});
        QCOMPARE(b.pca->resets(), 1);
        QCOMPARE(b.pca->reg(0x00), uint8_t(0x11));
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x31"));   // the window keeps its values
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        b.adapter().clearTranscript();
        w->trbDC(6)->setValue(0x321);
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, bytes("01 00 00 02 DA 00 31"), pair(0x12, 0x21, 0x03)}));
        QCOMPARE(b.pca->onCount(3), uint16_t(0x0321));
        // Once made sure of, the next write goes out alone.
        b.adapter().clearTranscript();
        w->trbDC(6)->setValue(0x322);
        QCOMPARE(b.sent(), std::vector<Bytes>{pair(0x12, 0x22, 0x03)});
    }

    // A window that has made sure of AI already: the Reset puts every chip
    // back to power-on values (MODE1 0x11, AI clear), so the next pair write
    // reads MODE1 and sets AI again before it, or the high byte would land
    // in the low register.
    void resetAfterFirstWriteChecksAgain()
    {
        Pca9685Bench b;
        b.runningChip();
        auto* w = b.open();
        b.adapter().clearTranscript();
        w->trbDC(6)->setValue(0x100);
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, pair(0x12, 0x00, 0x01)}));
        b.adapter().clearTranscript();
        w->trbDC(6)->setValue(0x101);
        QCOMPARE(b.sent(), std::vector<Bytes>{pair(0x12, 0x01, 0x01)});
        QTest::mouseClick(w->btnReset, Qt::LeftButton);
        QCOMPARE(b.pca->resets(), 1);
        QCOMPARE(b.pca->reg(0x00), uint8_t(0x11));
        b.adapter().clearTranscript();
        w->trbDC(6)->setValue(0x321);
        QCOMPARE(b.sent(), (std::vector<Bytes>{kReadMode1, bytes("01 00 00 02 DA 00 31"), pair(0x12, 0x21, 0x03)}));
        QCOMPARE(b.regs(0x12, 2), bytes("21 03"));
        QCOMPARE(b.pca->reg(0x00), uint8_t(0x31));
    }

    void exportOfAFreshWindow()
    {
        Pca9685Bench b;
        auto* w = b.open();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pca9685.txt"));
        b.services.saveNames.enqueue(QString());   // cancelled
        w->mnuExport->trigger();
        QVERIFY(!QFile::exists(path));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(5000, 'x'));
        }
        b.services.saveNames.enqueue(path);
        w->mnuExport->trigger();
        QCOMPARE(b.services.saveDialogs.last().defaultSuffix, QStringLiteral("txt"));
        QByteArray expected = "PCA9685 Data File\r\n"
                              "Register[0x00] = 0x31\r\n"
                              "Register[0x01] = 0x04\r\n"
                              "Register[0x02] = 0xE2\r\n"
                              "Register[0x03] = 0xE4\r\n"
                              "Register[0x04] = 0xE8\r\n"
                              "Register[0x05] = 0xE0\r\n";
        for (int r = 0x06; r <= 0x45; ++r)   // the OFF counts' full flags are not exported
            expected += QByteArray("Register[0x") + QByteArray::number(r, 16).toUpper().rightJustified(2, '0') +
                        "] = 0x00\r\n";
        expected += "Register[0xFA] = 0x00\r\n"
                    "Register[0xFB] = 0x00\r\n"
                    "Register[0xFC] = 0x00\r\n"
                    "Register[0xFD] = 0x00\r\n"
                    "Register[0xFE] = 0x1E\r\n";
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        QVERIFY(b.sent().empty());
        // An empty sub-address edit stops it before the file is touched.
        w->edtSUBADR[3]->clear();
        b.services.saveNames.enqueue(path);
        w->mnuExport->trigger();
        QCOMPARE(b.services.messages.size(), qsizetype(1));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), expected);
    }
};

QTEST_MAIN(TestPca9685Window)
#include "test_pca9685_window.moc"
