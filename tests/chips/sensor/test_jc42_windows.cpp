// The SE98 and SE97B windows end to end against the simulated DIMM
// sensors: the temperature with its window flags, the limit shadows and
// their bounds, Read All's stop, the per-class shared address, the SMBus
// register of the SE97B, and the cyclic read.

#include "chips/kit/arrow_pair.h"
#include "chips/kit/grey_start_check_box.h"
#include "chips/kit/indicator_led.h"
#include "chips/sensor/jc42_window.h"
#include "sensor_bench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using i2c::Jc42Window;
using i2c::TfrmSE97;
using i2c::TfrmSE98;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

// Answers like the chip, but does not acknowledge one register pointer.
class RefuseRegister : public sim::I2cTarget {
public:
    // Wraps a chip and forwards every call to it, except that it refuses one register pointer: the
    // first byte written after a write address. The test keeps its own pointer to the same chip,
    // so setReg and reg still reach the registers behind the wrapper.
    RefuseRegister(std::shared_ptr<sim::I2cTarget> chip, uint8_t reg) : m_chip(std::move(chip)), m_reg(reg) {}
    bool respondsTo(uint8_t a) const override { return m_chip->respondsTo(a); }
    bool start(uint8_t a) override
    {
        // Only a write address (low bit 0) opens a pointer byte; after a read address such as 0x31
        // every byte goes through, so the read half of a combined read is never refused.
        m_first = !(a & 1);
        return m_chip->start(a);
    }
    bool writeByte(uint8_t v) override
    {
        // The flag is cleared before the check, so only the first byte of a write can be refused;
        // a later data byte equal to m_reg still reaches the chip.
        const bool pointer = m_first;
        m_first = false;
        // The && stops at a refused pointer, so the chip never sees it and false goes back to the
        // adapter; otherwise the chip's own answer is returned.
        return !(pointer && v == m_reg) && m_chip->writeByte(v);
    }
    uint8_t readByte(bool acks) override { return m_chip->readByte(acks); }
    void stop() override { m_chip->stop(); }

private:
    std::shared_ptr<sim::I2cTarget> m_chip;
    uint8_t m_reg;
    bool m_first = false;
};

// Finds a push button by object name among all descendants; Q_ASSERT stops a debug build when the
// name is missing rather than letting a null be clicked.
QPushButton* button(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    Q_ASSERT(b);
    return b;
}

} // namespace

// Each test gets a fresh bench from init and drops it in cleanup, so windows, chips and transcript
// never carry over; the classes' shared() state is not part of the bench, which is why init resets
// it.
class TestJc42Windows : public QObject {
    Q_OBJECT

    std::unique_ptr<SensorBench> b;

    // A window at the bench chip's address (the SE98 sits at 0x30, where the window starts).
    TfrmSE98* se98(const QString& address = QStringLiteral("0x30"))
    {
        // Opens the window through its Device menu item and clears the transcript afterwards, so
        // sent() in a test holds only the packets the test's own clicks produce.
        auto* w = b->open<TfrmSE98>(QStringLiteral("mnuSE98"), QStringLiteral("frmSE98"));
        choose(w->cmbAddress, address);
        b->adapter().clearTranscript();
        return w;
    }

private Q_SLOTS:
    void init()
    {
        b = std::make_unique<SensorBench>();
        // Each test starts the classes' shared state afresh.
        TfrmSE98::shared().DeviceAddress = 0x30;
        // TfrmSE98 and TfrmSE97 each keep their own shared state, so both are reset; an address
        // chosen in one test would otherwise be where the next test's window starts.
        TfrmSE97::shared().DeviceAddress = 0x30;
        TfrmSE98::shared().ErrorFlag = 0;
        TfrmSE97::shared().ErrorFlag = 0;
        TfrmSE98::shared().ConfigurationWord = 0;
        TfrmSE97::shared().ConfigurationWord = 0;
    }
    void cleanup() { b.reset(); }

    void temperatureAndFlags_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("act");
        QTest::addColumn<bool>("aaw");
        // Temperature words count 1/16 °C: 25 °C is 400, 0x0190; 25.125 °C is 402, 0x0192, whose
        // exact value shows as 25.13.
        QTest::newRow("25") << 25.0 << "Temperature Register = 0x0190" << "Temperature = +25.00\u00B0C" << false << false;
        // An exact half of the last digit rounds away from zero.
        QTest::newRow("25.125") << 25.125 << "Temperature Register = 0x0192" << "Temperature = +25.13\u00B0C" << false
                                << false;
        // -1 °C is -16, kept as a 13-bit two's complement: 8192 - 16 = 8176, 0x1FF0.
        QTest::newRow("-1") << -1.0 << "Temperature Register = 0x1FF0" << "Temperature = -1.00\u00B0C" << false << false;
        // 90 °C is 1440, 0x05A0; it lies above both the upper limit (80) and critical (85), so the
        // top bits 0xC000 carry the two flags the row expects checked, while the below-window flag
        // stays clear.
        QTest::newRow("90 above critical") << 90.0 << "Temperature Register = 0xC5A0" << "Temperature = +90.00\u00B0C"
                                           << true << true;
    }
    void temperatureAndFlags()
    {
        QFETCH(double, celsius);
        QFETCH(QString, reg);
        QFETCH(QString, text);
        QFETCH(bool, act);
        QFETCH(bool, aaw);
        // Limit words use the same 1/16 °C steps in bits 12-0: 0x0500 is 1280, 80 °C; 0x1C00 is
        // 7168 - 8192 = -1024, -64 °C; 0x0550 is 1360, 85 °C.
        auto chip = b->chip<sim::Jc42Chip>(0x30);
        chip->setReg(0x02, 0x0500);   // upper 80
        chip->setReg(0x03, 0x1C00);   // lower -64
        chip->setReg(0x04, 0x0550);   // critical 85
        chip->setTemperature(celsius);
        auto* w = se98();
        w->btnLocalTemp->click();
        // One combined read of register 0x05 from 0x30 (0x31 its read address) and nothing else:
        // the flags come from the same word as the temperature.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 30 31 05")}));
        QCOMPARE(w->lblTemp->text(), reg);
        QCOMPARE(w->lblTempLocal->text(), text);
        QCOMPARE(w->chbACT->isChecked(), act);
        QCOMPARE(w->chbAAW->isChecked(), aaw);
        QVERIFY(!w->chbBAW->isChecked());
        // The flag box is coloured by its state, the red stylesheet when set and the green one
        // when clear.
        QVERIFY(w->chbACT->styleSheet().contains(act ? QStringLiteral("#ff5c5c") : QStringLiteral("#5cd65c")));
    }

    // The shadows count 1/16 °C: a fine step is 4 (0.25 °C) and a course step 16 (1.00 °C). Each
    // of the four fine clicks writes at once, so the fourth packet carries 16, 0x0010.
    void limitArrowsAndBounds()
    {
        auto* w = se98();
        for (int i = 0; i < 4; ++i)
            w->fine[0]->upButton()->click();
        QCOMPARE(w->limitText[0]->text(), QStringLiteral("+1.00\u00B0C"));
        QCOMPARE(w->limitHex[0]->text(), QStringLiteral("UBAT = 0x0010"));
        QCOMPARE(b->sent().back(), bytes("01 00 00 03 30 02 00 10"));
        QCOMPARE(b->sent().size(), size_t(4));
        // A course step down from 0 gives -16, sent to register 0x03 as 0x1FF0 and stored in the
        // chip.
        w->course[1]->downButton()->click();
        QCOMPARE(w->limitText[1]->text(), QStringLiteral("-1.00\u00B0C"));
        QCOMPARE(w->limitHex[1]->text(), QStringLiteral("LBAT = 0x1FF0"));
        QCOMPARE(b->sent().back(), bytes("01 00 00 03 30 03 1F F0"));
        QCOMPARE(b->chip<sim::Jc42Chip>(0x30)->reg(0x03), uint16_t(0x1FF0));

        // A read shows the register but the arrows go on from the shadow.
        b->chip<sim::Jc42Chip>(0x30)->setReg(0x02, 0x0550);
        // The read puts 0x0550 (85 °C) into the text but leaves the shadow at 16, so the next fine
        // step gives 16 + 4 = 20, which is +1.25 °C.
        w->btnReadUBTClick();
        QCOMPARE(w->limitText[0]->text(), QStringLiteral("+85.00\u00B0C"));
        w->fine[0]->upButton()->click();
        QCOMPARE(w->limitText[0]->text(), QStringLiteral("+1.25\u00B0C"));

        // The shadows stop at -256.00 and +255.75 °C.
        w->state().CATValue = 4088;
        // 4088 + 16 = 4104 lies past the top, so the shadow stops at 4092, which is 255.75 °C.
        w->course[2]->upButton()->click();
        QCOMPARE(w->limitText[2]->text(), QStringLiteral("+255.75\u00B0C"));
        b->adapter().clearTranscript();
        // At the top the shadow cannot move, and a click that changes nothing writes nothing.
        w->course[2]->upButton()->click();
        QVERIFY(b->sent().empty());
        // -4090 - 16 = -4106 stops at -4096, -256.00 °C, whose 13-bit word has only the sign bit:
        // 0x1000.
        w->state().CATValue = -4090;
        w->course[2]->downButton()->click();
        QCOMPARE(w->limitText[2]->text(), QStringLiteral("-256.00\u00B0C"));
        QCOMPARE(w->limitHex[2]->text(), QStringLiteral("CAT = 0x1000"));
    }

    // The bottom limit goes out as 0x1000 and reads back as the same
    // -256.00 °C; the text of a read limit comes from the word its hex shows.
    void limitReadBackAtTheBottom_data()
    {
        QTest::addColumn<int>("chipWord");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("text");
        // The word a read returns decides the text: 0x1000 is 4096 - 8192 = -4096, -256.00 °C;
        // 0x0FFC is 4092, +255.75 °C; 0x1FFC is 8188 - 8192 = -4, -0.25 °C.
        QTest::newRow("bottom") << 0x1000 << "CAT = 0x1000" << "-256.00\u00B0C";
        QTest::newRow("top") << 0x0FFC << "CAT = 0x0FFC" << "+255.75\u00B0C";
        QTest::newRow("-0.25") << 0x1FFC << "CAT = 0x1FFC" << "-0.25\u00B0C";
    }
    void limitReadBackAtTheBottom()
    {
        QFETCH(int, chipWord);
        QFETCH(QString, hex);
        QFETCH(QString, text);
        auto* w = se98();
        // With Auto Write off, the course click moves only the shadow (-4092 - 16 stops at -4096),
        // and btnWriteCT sends it once.
        w->chbAutoWrite->setChecked(false);
        w->state().CATValue = -4092;
        w->course[2]->downButton()->click();
        QCOMPARE(w->limitText[2]->text(), QStringLiteral("-256.00\u00B0C"));
        button(w, "btnWriteCT")->click();
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 03 30 04 10 00")}));
        auto chip = b->chip<sim::Jc42Chip>(0x30);
        QCOMPARE(chip->reg(0x04), uint16_t(0x1000));
        // The chip now holds the row's word, so the text after the read has to come from what
        // comes back and not from the shadow.
        chip->setReg(0x04, uint16_t(chipWord));
        button(w, "btnReadCAT")->click();
        QCOMPARE(w->limitHex[2]->text(), hex);
        QCOMPARE(w->limitText[2]->text(), text);
    }

    // A limit word with bits the limit does not have (a part that does not
    // read them as 0): hex text and °C text both show bits 12-2.
    void limitTextFollowsTheMaskedWord()
    {
        auto chip = b->chip<sim::Jc42Chip>(0x30);
        b->adapter().bus().detach(chip);
        // Reads like RefuseRegister but ORs 0xE0 into the first byte read after each start, the
        // high byte of the word, so 0x0550 arrives as 0xE550.
        class RawLimit : public RefuseRegister {
        public:
            using RefuseRegister::RefuseRegister;
            uint8_t readByte(bool acks) override
            {
                const uint8_t v = RefuseRegister::readByte(acks);
                // m_index counts bytes since the last start, so only the first byte of each read
                // is changed.
                return m_index++ == 0 ? uint8_t(v | 0xE0) : v;
            }
            bool start(uint8_t a) override
            {
                m_index = 0;
                return RefuseRegister::start(a);
            }

        private:
            int m_index = 0;
        };
        // This test never sends pointer 0xFF, so the wrapper here only passes bytes on.
        b->adapter().attach(std::make_shared<RawLimit>(chip, 0xFF));
        chip->setReg(0x02, 0x0550);
        auto* w = se98();
        button(w, "btnReadUBT")->click();
        // 0xE550 masked to bits 12-2 (0x1FFC) is 0x0550, and 1360/16 is 85.
        QCOMPARE(w->limitHex[0]->text(), QStringLiteral("UBAT = 0x0550"));
        QCOMPARE(w->limitText[0]->text(), QStringLiteral("+85.00\u00B0C"));
    }

    void readAllStopsAndRestoresAutoWrite()
    {
        auto chip = b->chip<sim::Jc42Chip>(0x30);
        b->adapter().bus().detach(chip);
        // The pointer for register 0x02 is refused, so reading the upper limit fails.
        b->adapter().attach(std::make_shared<RefuseRegister>(chip, 0x02));
        auto* w = se98();
        w->btnReadAll->click();
        // Read All goes configuration (0x01), temperature (0x05), upper limit (0x02); the refused
        // third read ends it, and no further register is asked for.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 30 31 01"), bytes("01 40 00 01 00 02 30 31 05"),
                                                bytes("01 40 00 01 00 02 30 31 02")}));
        // Auto Write is on again after the stopped sequence, caption included.
        QVERIFY(w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("On"));
        // The configuration read wrote nothing back through the boxes.
        QCOMPARE(w->grbConfig->title(), QStringLiteral("Configuration=0x0000"));
        QVERIFY(!w->chbESTAT->isChecked());
    }

    void configurationBoxesStartGrey()
    {
        // A fresh window shows its configuration boxes grey; the first click sets the box and
        // writes a word holding only that box's bit, 0x0008.
        auto* w = se98();
        QVERIFY(w->chbEOCTL->isGrey());
        w->chbEOCTL->click();
        QCOMPARE(w->chbEOCTL->checkState(), Qt::Checked);
        QCOMPARE(w->chbEOCTL->text(), QStringLiteral("EVENT output enabled"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 03 30 01 00 08")}));
        // The hysteresis list changes the caption only.
        choose(w->cmbHEN, QStringLiteral("Enable hysteresis at 3\u00B0C"));
        // The hysteresis choice adds 0x0400 to the caption's word but sends nothing; btnWriteCON
        // then writes 0x0408.
        QCOMPARE(w->grbConfig->title(), QStringLiteral("Configuration=0x0408"));
        QCOMPARE(b->sent().size(), size_t(1));
        w->btnWriteCON->click();
        QCOMPARE(b->sent().back(), bytes("01 00 00 03 30 01 04 08"));
    }

    void windowsOfAClassShareTheAddress()
    {
        // The SE97 item: a new SE98 window per click.
        QAction* se97 = b->frmMain->deviceItem(QStringLiteral("mnuSE97"));
        // mnuSE97 opens a TfrmSE98 under the SE97 title; each trigger makes another window rather
        // than raising the first, and form() then gives the new one.
        se97->trigger();
        b->settle();
        auto* first = qobject_cast<TfrmSE98*>(b->frmMain->form(QStringLiteral("frmSE98")));
        QCOMPARE(first->windowTitle(), QStringLiteral("SE97 Temperature Sensor for DDR memory modules"));
        choose(first->cmbAddress, QStringLiteral("0x34"));
        se97->trigger();
        b->settle();
        auto* second = qobject_cast<TfrmSE98*>(b->frmMain->form(QStringLiteral("frmSE98")));
        QVERIFY(second != first);
        // A new window shows the address the class talks to.
        QCOMPARE(second->cmbAddress->currentText(), QStringLiteral("0x34"));
        b->adapter().clearTranscript();
        second->btnLocalTemp->click();
        // The read goes to 0x34 (0x35 to read), the address chosen in the first window.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 34 35 05")}));
        QCOMPARE(second->lblTempLocal->text(), QStringLiteral("Temperature = +41.00\u00B0C"));
        choose(second->cmbAddress, QStringLiteral("0x32"));
        // A choice in either window changes the class's address and the other window's list along
        // with it.
        QCOMPARE(first->cmbAddress->currentText(), QStringLiteral("0x32"));

        // The SE97B window is another class with its own address.
        auto* se97b = b->open<TfrmSE97>(QStringLiteral("SE97DDRMemoryModuleTemperatureSensorwithSPD1"),
                                        QStringLiteral("frmSE97"));
        // TfrmSE97 keeps its own shared address, still the 0x30 set by init, and choosing 0x36
        // there leaves the TfrmSE98 address at 0x32.
        QCOMPARE(se97b->cmbAddress->currentText(), QStringLiteral("0x30"));
        choose(se97b->cmbAddress, QStringLiteral("0x36"));
        QCOMPARE(TfrmSE98::shared().DeviceAddress, uint8_t(0x32));
        QCOMPARE(TfrmSE97::shared().DeviceAddress, uint8_t(0x36));
    }

    void se97bSmbusRegister()
    {
        auto* w = b->open<TfrmSE97>(QStringLiteral("SE97DDRMemoryModuleTemperatureSensorwithSPD1"),
                                    QStringLiteral("frmSE97"));
        choose(w->cmbAddress, QStringLiteral("0x36"));
        b->adapter().clearTranscript();
        // The window starts with a word of its own, 0x0031, shown before any read; btnWriteSMBus
        // sends it to register 0x22 at 0x36.
        QCOMPARE(w->grbSMBus->title(), QStringLiteral("SMBus Register = 0x0031"));
        QCOMPARE(w->chbEvntSleep->text(), QStringLiteral("EVENT pin state is frozen"));
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Automatic Write On"));
        QCOMPARE(w->btnCyclicRead->text(), QStringLiteral("Read Every Second"));
        QCOMPARE(int(w->capabilityBoxes.size()), 7);
        w->btnWriteSMBus->click();
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 03 36 22 00 31")}));
        // 0x0010 sets only bit 4: of the boxes checked here, only chbEvntSleep goes on, and each
        // box's text follows its state.
        b->chip<sim::Jc42Chip>(0x36)->setReg(0x22, 0x0010);
        w->btnReadSMBus->click();
        QCOMPARE(w->grbSMBus->title(), QStringLiteral("SMBus Register=0x0010"));
        QVERIFY(w->chbEvntSleep->isChecked());
        QCOMPARE(w->chbEvntSleep->text(), QStringLiteral("EVENT pin de-asserted"));
        QVERIFY(!w->chbSDTO->isChecked());
        QVERIFY(!w->chbDisableARA->isChecked());
        QCOMPARE(w->chbDisableARA->text(), QStringLiteral("SMBus ARA is enabled"));
        w->chbAutoWrite->click();
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Automatic Write Off"));
    }

    void cyclicReadStopsOnFailure()
    {
        auto* w = se98();
        // Starting the cyclic read renames the button, lights the LED and starts Timer; TimerTimer
        // is then called directly, so no real second has to pass.
        w->btnCyclicRead->click();
        QCOMPARE(w->btnCyclicRead->text(), QStringLiteral("Turn Off"));
        QVERIFY(w->LED->isLit());
        b->chip<sim::Jc42Chip>(0x30)->setTemperature(44.5);
        w->TimerTimer();
        QCOMPARE(w->lblTempLocal->text(), QStringLiteral("Temperature = +44.50\u00B0C"));
        QVERIFY(w->Timer->isActive());
        // With the adapter unplugged, the next tick fails.
        b->unplug(b->plugged.id);
        // The hook runs while the error message is up, so it checks that Timer is stopped before
        // the message is shown, not after it is dismissed.
        b->services.whileModal = [w] { QVERIFY(!w->Timer->isActive()); };
        w->TimerTimer();
        // One failure gives one message, and the window returns to idle: timer off, LED dark,
        // caption restored.
        QCOMPARE(b->services.messages.size(), 1);
        QVERIFY(!w->Timer->isActive());
        QVERIFY(!w->LED->isLit());
        QCOMPARE(w->btnCyclicRead->text(), QStringLiteral("Cyclic Read"));
    }

    void closingStopsTheTimer()
    {
        auto* w = se98();
        w->btnCyclicRead->click();
        // The QPointer goes null when the timer object is deleted, which here comes with the
        // window's deferred deletion that flushDeletes runs.
        QPointer<QTimer> timer = w->Timer;
        w->subWindow()->close();
        b->flushDeletes();
        QVERIFY(!b->frmMain->form(QStringLiteral("frmSE98")));
        QVERIFY(!timer);
    }
};

QTEST_MAIN(TestJc42Windows)
#include "test_jc42_windows.moc"
