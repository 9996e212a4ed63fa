// The LED blinker and dimmer windows end to end, as tables over the eight
// chips: each window opened from the Device menu of a real main window on
// the simulated adapter with one chip of its part at the window's first
// address, clicked, and checked against the chip, the packets on the wire
// and the status panel.

#include "chips/led/led_blinker_window.h"
#include "chips/kit/mode_switch.h"
#include "chips/kit/matrix_display.h"
#include "core/hex_text.h"
#include "shell/i2c/main_bench.h"
#include "sim/led_blinkers.h"
#include "widgets/auto_write_box.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using i2c::LedBlinkerWindow;
using Bytes = std::vector<uint8_t>;
using Fault = sim::SimI2cAdapter::Fault;

// Lets Bytes serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Parses space-separated hex byte text, so "01 00 C2" gives {0x01, 0x00, 0xC2}. Doubled spaces are
// skipped, and a token that does not parse becomes 0.
Bytes bytes(const char* text)
{
    Bytes out;
    for (const QString& b : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(uint8_t(b.toUInt(nullptr, 16)));
    return out;
}

// The status panel's text after a successful transfer.
const char* const kOk = "Transmission successful";

// A main window on a simulated adapter that holds one LED chip, and the chip runs on the bench
// clock.
struct LedBench : MainBench {
    Plugged plugged;
    std::shared_ptr<sim::LedChip> chip;

    // One chip of `part` where the window starts: 0xC2 for the PCA9530,
    // 0xC4 for the PCA9533 and PCA9553, 0xC0 for the others.
    explicit LedBench(const QString& part)
    {
        frmMain->show();  // so that the windows come up maximised
        plugged = plug();
        const auto* p = sim::findLedChipPart(part.toStdString());
        if (!p)
            qFatal("no part %s", qPrintable(part));
        // Only the PCA9530 gets 1 here. Together with the part, this places each chip at the
        // window's first address listed above.
        chip = sim::makeLedChip(*p, part == QLatin1String("PCA9530") ? 1 : 0, &clock);
        adapter().attach(chip);
    }

    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }

    // Triggers the Device menu item mnu<part> and fetches the form frm<part>, stopping the run if
    // the item is missing or disabled or no window appears. The transcript and services are then
    // cleared, so the checks count only what follows.
    LedBlinkerWindow* open(const QString& part)
    {
        QAction* action = frmMain->deviceItem(QStringLiteral("mnu") + part);
        if (!action || !action->isEnabled())
            qFatal("item for %s is not available", qPrintable(part));
        action->trigger();
        settle();
        auto* w = qobject_cast<LedBlinkerWindow*>(frmMain->form(QStringLiteral("frm") + part));
        if (!w)
            qFatal("no window for %s", qPrintable(part));
        adapter().clearTranscript();
        services.clear();
        return w;
    }

    std::vector<Bytes> sent() { return adapter().sentPackets(); }
    // Counts the transcript entries going In, which are the replies read from the adapter. Zero
    // means no read followed the send.
    int inReads()
    {
        int n = 0;
        for (const auto& e : adapter().transcript())
            n += e.direction == sim::SimI2cAdapter::Direction::In;
        return n;
    }
};

// What the user does with a combo.
void choose(QComboBox* combo, int index)
{
    // setCurrentIndex does not emit activated, so it is emitted here just as a user's pick would.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Returns the texts of all register edits in register order. An input register that has not been
// read yet gives an empty entry.
QStringList registerTexts(LedBlinkerWindow* w)
{
    QStringList out;
    for (auto* d : w->edtReg)
        out << d->text();
    return out;
}

QList<int> switchPositions(LedBlinkerWindow* w)
{
    QList<int> out;
    for (auto* s : w->vswLED)
        out << s->value();
    return out;
}

// Per LED what the window shows for its mode: the label text (Text style)
// or the text of the one highlighted label (FourLabels).
QStringList modeTexts(LedBlinkerWindow* w)
{
    QStringList out;
    // For FourLabels, an LED with no highlighted label yields an empty entry, and two highlighted
    // labels yield both texts joined by '+'.
    for (int led = 0; led < w->row().leds; ++led) {
        if (w->row().labelStyle == i2c::LedLabelStyle::Text) {
            out << w->lblLED[size_t(led)]->text();
            continue;
        }
        QStringList lit;
        for (int code = 0; code < 4; ++code)
            if (w->isHighlighted(w->modeLabel(led, code)))
                lit << w->modeLabel(led, code)->text();
        out << lit.join(u'+');
    }
    return out;
}

QStringList split(const char* text) { return QString::fromLatin1(text).split(u'|'); }

QList<int> positions(const char* text)
{
    QList<int> out;
    for (const QString& p : QString::fromLatin1(text).split(u' '))
        out << p.toInt();
    return out;
}

// The exact decimal text of num / den (both positive), rounded once at the
// coarser of the p-th significant digit and the d-th decimal, halves up.
QString exactText(long long num, long long den, int p, int d)
{
    // Long division produces the integer part and 40 fractional digits, so no floating-point
    // rounding enters. point marks where the integer digits end.
    std::string digits = std::to_string(num / den);
    int point = int(digits.size());
    long long rem = num % den;
    for (int i = 0; i < 40; ++i) {
        rem *= 10;
        digits += char('0' + rem / den);
        rem %= den;
    }
    const size_t first = digits.find_first_not_of('0');
    // Digits kept from the start of `digits`.
    const int keep = first == std::string::npos ? point + d : std::min(int(first) + p, point + d);
    std::string kept = digits.substr(0, size_t(keep));
    // The digit after the kept ones decides the rounding. A digit of 5 or more rounds up, so a tie
    // such as 0.3125 at three decimals becomes 0.313.
    if (digits[size_t(keep)] >= '5') {
        // Trailing 9s turn into 0s with a carry. When every kept digit was 9, a leading 1 is added
        // and the integer part grows by one digit: 9.9996 with p 5 and d 3 keeps 9999, rounds to
        // 10000 and reads 10.000.
        int i = keep - 1;
        for (; i >= 0 && kept[size_t(i)] == '9'; --i)
            kept[size_t(i)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else {
            kept.insert(kept.begin(), '1');
            ++point;
        }
    }
    // Zero padding fills the decimals cut off by the significant-digit limit.
    kept.resize(size_t(point + d), '0');
    const QString out = QString::fromStdString(kept.substr(0, size_t(point)));
    return d > 0 ? out + u'.' + QString::fromStdString(kept.substr(size_t(point))) : out;
}

} // namespace

class TestLedBlinkerWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The C locale makes any text built through the default locale use '.' as the decimal point on
    // every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void creation_data();
    void creation();
    void writeAllFresh_data();
    void writeAllFresh();
    void readAllRoundTrip_data();
    void readAllRoundTrip();
    void sliderWithAutoWrite_data();
    void sliderWithAutoWrite();
    void switchChange_data();
    void switchChange();
    void shortSend_data();
    void shortSend();
    void shortReply_data();
    void shortReply();
    void failedWriteUnticksAutoWrite();
    void withoutAdapter();
    void readFailureChangesNothing();
    void readInput_data();
    void readInput();
    void addressChoice();
    void pca9531LauncherResetsAddress();
    void reopenedWindowIsFresh();
    void rateTextsOverAllPositions_data();
    void rateTextsOverAllPositions();
};

// ---- creation ---------------------------------------------------------------------

void TestLedBlinkerWindows::creation_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("combo");        // selected item
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("registers");    // edtReg0 ... joined by '|'
    QTest::addColumn<QString>("firstLabel");   // register label of edtReg0
    QTest::addColumn<QString>("groupCaption");
    QTest::addColumn<QString>("rateTexts");    // stcPeriod0|stcFreq0|stcDC0|stcDC1
    QTest::addColumn<int>("switchStart");
    QTest::addColumn<QString>("mode");         // what LED 0 shows

    // Register texts list the input registers first, still empty before any read, then PSC0, PWM0,
    // PSC1, PWM1 and the selectors. switchStart follows from the selector: F5 gives LED 0 field 01
    // and position 1, while F0 gives 0. stcDC1 keeps the form's own text, without the space, until
    // a slider moves.
    QTest::newRow("PCA9530") << "PCA9530 2-bit LED Dimmer" << "0xC2" << 0xC2 << "|00|80|00|80|F0" << "Input Register"
                             << "Registers" << "0.007 sec|152.00 Hz|50.00 %|50.00%" << 0 << "Off";
    QTest::newRow("PCA9550") << "PCA9550 2-bit LED Driver / Blinker" << "0xC0" << 0xC0 << "|FF|80|FF|80|F5"
                             << "Input Register" << "Registers" << "6.400 sec|0.15625 Hz|50.00 %|50.00%" << 1 << "OFF";
    QTest::newRow("PCA9533") << "PCA9533 4-bit LED Dimmer" << "0xC4" << 0xC4 << "|00|80|00|80|00" << "Input Register"
                             << "Registers (hex)" << "0.007 sec|152.00 Hz|50.00 %|50.00%" << 0 << "Off";
    QTest::newRow("PCA9553") << "PCA9553 4-bit LED Driver / Blinker" << "0xC4" << 0xC4 << "|FF|80|FF|80|55"
                             << "Input Register" << "Registers (hex)" << "6.400 sec|0.15625 Hz|50.00 %|50.00%" << 1
                             << "Off";
    QTest::newRow("PCA9531") << "PCA9531 8-bit LED Driver / Blinker" << "0xC0" << 0xC0 << "|00|80|00|80|00|00"
                             << "Input Register" << "Registers (hex)" << "0.007 sec|152.000 Hz|50.00 %|50.00%" << 0
                             << "OFF";
    QTest::newRow("PCA9551") << "PCA9551 8-bit LED Driver / Blinker" << "0xC0" << 0xC0 << "|FF|80|FF|80|55|55"
                             << "Input Register" << "Registers (hex)" << "6.400 sec|0.156 Hz|50.00 %|50.00%" << 1
                             << "OFF";
    QTest::newRow("PCA9532") << "PCA9532 16-bit LED Driver / Blinker" << "0xC0" << 0xC0
                             << "||00|80|00|80|00|00|00|00" << " Input Register" << "Registers (hex)"
                             << "0.007 sec|152.000 Hz|50.00 %|50.00%" << 0 << "OFF";
    QTest::newRow("PCA9552") << "PCA9552 16-bit LED Driver / Blinker" << "0xC0" << 0xC0
                             << "||FF|80|FF|80|55|55|55|55" << "Input Register" << "Registers (hex)"
                             << "6.400 sec|0.156 Hz|50.00 %|50.00%" << 1 << "OFF";
}

void TestLedBlinkerWindows::creation()
{
    QFETCH(QString, caption);
    QFETCH(QString, combo);
    QFETCH(int, address);
    QFETCH(QString, registers);
    QFETCH(QString, firstLabel);
    QFETCH(QString, groupCaption);
    QFETCH(QString, rateTexts);
    QFETCH(int, switchStart);
    QFETCH(QString, mode);
    // Each row tag is the part name, used both for the bench's chip and for the menu item.
    const QString part = QString::fromLatin1(QTest::currentDataTag());
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);

    QCOMPARE(w->windowTitle(), caption);
    // The sub-window comes up maximised because the bench showed the main window before opening
    // it.
    QVERIFY(w->subWindow()->isMaximized());
    QCOMPARE(w->cmbAddress->currentText(), combo);
    QCOMPARE(int(w->DeviceAddress), address);
    QCOMPARE(registerTexts(w).join(u'|'), registers);
    QCOMPARE(w->registerLabels[0]->text(), firstLabel);
    QCOMPARE(w->grbRegisters->title(), groupCaption);
    QCOMPARE(QStringList({w->stcPeriod0->text(), w->stcFreq0->text(), w->stcDC0->text(), w->stcDC1->text()}).join(u'|'),
             rateTexts);
    QCOMPARE(w->stcPeriod1->text(), w->stcPeriod0->text());
    QCOMPARE(w->stcFreq1->text(), w->stcFreq0->text());
    for (auto* s : w->vswLED)
        QCOMPARE(s->value(), switchStart);
    QCOMPARE(modeTexts(w).first(), mode);
    QVERIFY(w->btnAutoWrite->isChecked());
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write On"));
    QCOMPARE(w->ledNames.front()->text(), QStringLiteral("LED 0"));
    // Only the 16-LED parts drop the space in their last name, LED15.
    QCOMPARE(w->ledNames.back()->text(), w->row().leds == 16 ? QStringLiteral("LED15") : QStringLiteral("LED %1").arg(w->row().leds - 1));
    // Opening wrote and read nothing.
    QVERIFY(b.sent().empty());
}

// ---- Write All --------------------------------------------------------------------

void TestLedBlinkerWindows::writeAllFresh_data()
{
    QTest::addColumn<Bytes>("packet");
    // After 01 00 00, the count of bytes following the address, and the address itself, comes the
    // start byte: 0x11, or 0x12 on the 16-LED parts whose PSC0 follows two input registers. Then
    // come all values from PSC0 on. For the PCA9530, the count 06 covers 0x11 plus five values.
    QTest::newRow("PCA9530") << bytes("01 00 00 06 C2 11 00 80 00 80 F0");
    QTest::newRow("PCA9550") << bytes("01 00 00 06 C0 11 FF 80 FF 80 F5");
    QTest::newRow("PCA9533") << bytes("01 00 00 06 C4 11 00 80 00 80 00");
    QTest::newRow("PCA9553") << bytes("01 00 00 06 C4 11 FF 80 FF 80 55");
    QTest::newRow("PCA9531") << bytes("01 00 00 07 C0 11 00 80 00 80 00 00");
    QTest::newRow("PCA9551") << bytes("01 00 00 07 C0 11 FF 80 FF 80 55 55");
    QTest::newRow("PCA9532") << bytes("01 00 00 09 C0 12 00 80 00 80 00 00 00 00");
    QTest::newRow("PCA9552") << bytes("01 00 00 09 C0 12 FF 80 FF 80 55 55 55 55");
}

void TestLedBlinkerWindows::writeAllFresh()
{
    QFETCH(Bytes, packet);
    const QString part = QString::fromLatin1(QTest::currentDataTag());
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);
    // Something else in the chip first, so the write shows.
    for (int r = b.chip->psc0(); r < b.chip->registerCount(); ++r)
        b.chip->setReg(r, 0x3C);
    QTest::mouseClick(w->btnWriteAll, Qt::LeftButton);
    QCOMPARE(b.sent(), std::vector<Bytes>{packet});
    Bytes regs;
    for (int r = b.chip->psc0(); r < b.chip->registerCount(); ++r)
        regs.push_back(b.chip->reg(r));
    // The values in the packet start after six bytes: the four-byte header, the address and the
    // start byte.
    QCOMPARE(regs, Bytes(packet.begin() + 6, packet.end()));
    QCOMPARE(b.panel(0), QString::fromLatin1(kOk));
    // Write All leaves Auto Write ticked, and the adapter records no protocol errors.
    QVERIFY(w->btnAutoWrite->isChecked());
    QVERIFY(b.adapter().protocolErrors().empty());
}

// ---- Read All ---------------------------------------------------------------------

// The chip holds PSC0 0x10, PWM0 0x00, PSC1 0x30, PWM1 0x00 and the
// selectors below; with PWM 0 a blinker's rates are always on and a
// dimmer's always off, so the input registers are fixed too.
void TestLedBlinkerWindows::readAllRoundTrip_data()
{
    QTest::addColumn<Bytes>("selectors");
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<QString>("registers");
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("modes");

    // Selector bytes hold two bits per LED, starting from LED 0, so F6 gives LED 0 position 2 and
    // LED 1 position 1. The input register reads 1 where an LED is dark. For the PCA9533 with E4
    // (Off, On, then two rates that keep a dimmer dark) this gives 1101 = 0D. For the PCA9553 with
    // E4 (On, Off, then two always-on rates) it gives 0010 = 02. The count byte before the
    // addresses matches the register texts: 06 for six, 0A for the ten of the 16-LED parts.
    QTest::newRow("PCA9530") << bytes("F6") << bytes("01 40 00 01 00 06 C2 C3 11") << "01|10|00|30|00|F6" << "2 1"
                             << "PWM0 Rate|On";
    QTest::newRow("PCA9550") << bytes("F6") << bytes("01 40 00 01 00 06 C0 C1 11") << "02|10|00|30|00|F6" << "2 1"
                             << "PWM0|OFF";
    QTest::newRow("PCA9533") << bytes("E4") << bytes("01 40 00 01 00 06 C4 C5 11") << "0D|10|00|30|00|E4"
                             << "0 1 2 3" << "Off|On|PWM0 Rate|PWM1 Rate";
    QTest::newRow("PCA9553") << bytes("E4") << bytes("01 40 00 01 00 06 C4 C5 11") << "02|10|00|30|00|E4"
                             << "0 1 2 3" << "On|Off|PWM0 Rate|PWM1 Rate";
    QTest::newRow("PCA9531") << bytes("E4 1B") << bytes("01 40 00 01 00 07 C0 C1 11") << "BD|10|00|30|00|E4|1B"
                             << "0 1 2 3 3 2 1 0" << "OFF|ON|PWM0|PWM1|PWM1|PWM0|ON|OFF";
    QTest::newRow("PCA9551") << bytes("E4 1B") << bytes("01 40 00 01 00 07 C0 C1 11") << "42|10|00|30|00|E4|1B"
                             << "0 1 2 3 3 2 1 0" << "ON|OFF|PWM0|PWM1|PWM1|PWM0|OFF|ON";
    QTest::newRow("PCA9532") << bytes("E4 1B 55 AA") << bytes("01 40 00 01 00 0A C0 C1 11")
                             << "BD|F0|10|00|30|00|E4|1B|55|AA" << "0 1 2 3 3 2 1 0 1 1 1 1 2 2 2 2"
                             << "OFF|ON|PWM0|PWM1|PWM1|PWM0|ON|OFF|ON|ON|ON|ON|PWM0|PWM0|PWM0|PWM0";
    QTest::newRow("PCA9552") << bytes("E4 1B 55 AA") << bytes("01 40 00 01 00 0A C0 C1 11")
                             << "42|0F|10|00|30|00|E4|1B|55|AA" << "0 1 2 3 3 2 1 0 1 1 1 1 2 2 2 2"
                             << "ON|OFF|PWM0|PWM1|PWM1|PWM0|OFF|ON|OFF|OFF|OFF|OFF|PWM0|PWM0|PWM0|PWM0";
}

void TestLedBlinkerWindows::readAllRoundTrip()
{
    QFETCH(Bytes, selectors);
    QFETCH(Bytes, packet);
    QFETCH(QString, registers);
    QFETCH(QString, switches);
    QFETCH(QString, modes);
    const QString part = QString::fromLatin1(QTest::currentDataTag());
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);
    const Bytes rates{0x10, 0x00, 0x30, 0x00};
    // The rate values go to PSC0, PWM0, PSC1 and PWM1 in that order, starting at psc0().
    for (size_t i = 0; i < rates.size(); ++i)
        b.chip->setReg(b.chip->psc0() + int(i), rates[i]);
    for (size_t i = 0; i < selectors.size(); ++i)
        b.chip->setReg(b.chip->selector0() + int(i), selectors[i]);

    QTest::mouseClick(w->btnReadAll, Qt::LeftButton);

    QCOMPARE(b.sent(), std::vector<Bytes>{packet});  // nothing written back
    QCOMPARE(b.panel(0), QString::fromLatin1(kOk));
    QCOMPARE(registerTexts(w).join(u'|'), registers);
    QCOMPARE(w->trbPeriod0->value(), 0x10);
    QCOMPARE(w->trbDC0->value(), 0x00);
    QCOMPARE(w->trbPeriod1->value(), 0x30);
    QCOMPARE(w->trbDC1->value(), 0x00);
    QCOMPARE(switchPositions(w), positions(qPrintable(switches)));
    QCOMPARE(modeTexts(w), split(qPrintable(modes)));
    for (size_t i = 0; i < selectors.size(); ++i)
        QCOMPARE(w->LEDSelector[i], selectors[i]);
    // Auto Write is back on, with its caption, and still writes.
    QVERIFY(w->btnAutoWrite->isChecked());
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write On"));
    // After the read, Auto Write still sends: this slider move adds a second packet and writes
    // 0x11 to PSC0.
    w->trbPeriod0->setValue(0x11);
    QCOMPARE(b.sent().size(), size_t(2));
    QCOMPARE(b.chip->reg(b.chip->psc0()), uint8_t(0x11));
}

// ---- control changes --------------------------------------------------------------

void TestLedBlinkerWindows::sliderWithAutoWrite_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("dc1Register");
    QTest::addColumn<QString>("dc1Text");  // PWM1 at 64
    // PWM1 at 64 out of 256 gives 25 % on the dimmers. The blinkers show the complement, 100 − 25
    // = 75 %, except the PCA9552. DC1 is register 5 on the 16-LED parts because they have two
    // input registers.
    QTest::newRow("PCA9530") << 0xC2 << 4 << "25.00 %";
    QTest::newRow("PCA9550") << 0xC0 << 4 << "75.00 %";
    QTest::newRow("PCA9533") << 0xC4 << 4 << "25.00 %";
    QTest::newRow("PCA9553") << 0xC4 << 4 << "75.00 %";
    QTest::newRow("PCA9531") << 0xC0 << 4 << "25.00 %";
    QTest::newRow("PCA9551") << 0xC0 << 4 << "75.00 %";
    QTest::newRow("PCA9532") << 0xC0 << 5 << "25.00 %";
    QTest::newRow("PCA9552") << 0xC0 << 5 << "25.00 %";  // rises, unlike the other blinkers
}

void TestLedBlinkerWindows::sliderWithAutoWrite()
{
    QFETCH(int, address);
    QFETCH(int, dc1Register);
    QFETCH(QString, dc1Text);
    const QString part = QString::fromLatin1(QTest::currentDataTag());
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);

    w->trbDC1->setValue(64);
    // Each slider move sends one single write: the header, the address, the register and the value
    // 0x40.
    QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, uint8_t(address), uint8_t(dc1Register), 0x40}}));
    QCOMPARE(b.chip->reg(dc1Register), uint8_t(0x40));
    QCOMPARE(w->stcDC1->text(), dc1Text);
    QCOMPARE(w->edtReg[size_t(dc1Register)]->text(), QStringLiteral("40"));
    QCOMPARE(b.panel(0), QString::fromLatin1(kOk));

    // Auto Write off: the window follows, the chip does not.
    w->btnAutoWrite->click();
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write Off"));
    b.adapter().clearTranscript();
    w->trbPeriod0->setValue(2);
    QVERIFY(b.sent().empty());
    // dc1Register - 3 is PSC0 (1, or 2 on the 16-LED parts). Its edit shows 02 while the chip
    // keeps 0x00.
    QCOMPARE(w->edtReg[size_t(dc1Register - 3)]->text(), QStringLiteral("02"));
    QCOMPARE(b.chip->reg(dc1Register - 3), uint8_t(0x00));
}

void TestLedBlinkerWindows::switchChange_data()
{
    QTest::addColumn<int>("led");
    QTest::addColumn<int>("position");
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<QString>("label");      // object name
    QTest::addColumn<QString>("shown");      // its text, or "lit" for a highlighted label
    QTest::addColumn<QString>("darkened");   // FourLabels: the label no longer lit

    // Each LED owns two bits of selector register ls0 + led / 4, starting at bit 2 * (led % 4).
    // PCA9551 LED 7 at position 3 sets bits 7 and 6 of register 6, so 0x55 becomes 0xD5. PCA9552
    // LED 13 at position 2 puts 10 in bits 3 and 2 of register 9, so 0x55 becomes 0x59. In
    // FourLabels rows, the darkened label is the one lit for the start position.
    QTest::newRow("PCA9551") << 0 << 0 << bytes("01 00 00 02 C0 05 54") << "lblLED0" << "ON" << "";
    QTest::newRow("PCA9551 LED 7") << 7 << 3 << bytes("01 00 00 02 C0 06 D5") << "lblLED7" << "PWM1" << "";
    QTest::newRow("PCA9550") << 1 << 2 << bytes("01 00 00 02 C0 05 F9") << "lblLED1" << "PWM0" << "";
    QTest::newRow("PCA9553") << 3 << 0 << bytes("01 00 00 02 C4 05 15") << "lblLED3On" << "lit" << "lblLED3Off";
    QTest::newRow("PCA9530") << 0 << 1 << bytes("01 00 00 02 C2 05 F1") << "lblOn" << "lit" << "lblOff";
    QTest::newRow("PCA9533") << 2 << 3 << bytes("01 00 00 02 C4 05 30") << "lblLED2PWM1" << "lit" << "lblLED2Off";
    QTest::newRow("PCA9531") << 5 << 3 << bytes("01 00 00 02 C0 06 0C") << "lblLED5" << "PWM1" << "";
    QTest::newRow("PCA9532") << 9 << 1 << bytes("01 00 00 02 C0 08 04") << "lblLED9" << "ON" << "";
    QTest::newRow("PCA9552") << 13 << 2 << bytes("01 00 00 02 C0 09 59") << "lblLED13" << "PWM0" << "";
}

void TestLedBlinkerWindows::switchChange()
{
    QFETCH(int, led);
    QFETCH(int, position);
    QFETCH(Bytes, packet);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QFETCH(QString, darkened);
    // Tags such as "PCA9551 LED 7" carry a suffix, and the first seven characters are the part.
    const QString part = QString::fromLatin1(QTest::currentDataTag()).left(7);
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);

    // Moving the switch with Auto Write on sends exactly one single write.
    w->vswLED[size_t(led)]->setValue(position);
    QCOMPARE(b.sent(), std::vector<Bytes>{packet});
    // packet[5] is the register written and packet[6] its value. The chip, the register's edit and
    // the window's copy of the selector must all agree on it.
    const int r = packet[5];
    QCOMPARE(b.chip->reg(r), packet[6]);
    QCOMPARE(w->edtReg[size_t(r)]->text(), QString::fromStdString(core::hexByte(packet[6])));
    QCOMPARE(w->LEDSelector[size_t(r - w->row().ls0())], packet[6]);
    auto* l = w->findChild<QLabel*>(label);
    QVERIFY(l);
    // For FourLabels, the new mode's label is highlighted and the start mode's label no longer is,
    // so modeTexts yields just that label's text.
    if (shown == QLatin1String("lit")) {
        QVERIFY(w->isHighlighted(l));
        QVERIFY(!w->isHighlighted(w->findChild<QLabel*>(darkened)));
        QCOMPARE(modeTexts(w)[led], l->text());
    } else {
        QCOMPARE(l->text(), shown);
    }
}

// ---- failures ---------------------------------------------------------------------

// Status recorded per chip and operation when the send falls short; no
// reply is read then.
void TestLedBlinkerWindows::shortSend_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    const struct {
        const char* part;
        int writeByte, writeAll, readAll, readInput;
    } table[] = {
        {"PCA9530", 170, 170, 170, 170}, {"PCA9550", 255, 255, 255, 170}, {"PCA9533", 170, 255, 170, 170},
        {"PCA9553", 170, 255, 255, 170}, {"PCA9531", 170, 170, 170, 170}, {"PCA9551", 255, 255, 170, 170},
        {"PCA9532", 170, 170, 170, 170}, {"PCA9552", 170, 255, 170, 170},
    };
    for (const auto& t : table) {
        // Each part gets four rows, one per operation, each carrying the status the table gives
        // for it.
        QTest::addRow("%s write", t.part) << "write" << t.writeByte;
        QTest::addRow("%s write all", t.part) << "write all" << t.writeAll;
        QTest::addRow("%s read all", t.part) << "read all" << t.readAll;
        QTest::addRow("%s read input", t.part) << "read input" << t.readInput;
    }
}

void TestLedBlinkerWindows::shortSend()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    const QString part = QString::fromLatin1(QTest::currentDataTag()).left(7);
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);
    b.adapter().injectFault(Fault::ShortSend, 3);
    // "write" moves a slider, which is a single write with Auto Write on, while the other
    // operations click their buttons.
    if (operation == QLatin1String("write"))
        w->trbPeriod1->setValue(7);
    else if (operation == QLatin1String("write all"))
        QTest::mouseClick(w->btnWriteAll, Qt::LeftButton);
    else if (operation == QLatin1String("read all"))
        QTest::mouseClick(w->btnReadAll, Qt::LeftButton);
    else
        QTest::mouseClick(w->btnReadInput, Qt::LeftButton);
    // Status 255 shows as Hardware Not Detected and 170 as No Hardware Connected.
    QCOMPARE(b.panel(0), status == 255 ? QStringLiteral("Hardware Not Detected") : QStringLiteral("No Hardware Connected"));
    QCOMPARE(b.inReads(), 0);
    // Only a failed single write unticks Auto Write.
    QCOMPARE(w->btnAutoWrite->isChecked(), operation != QLatin1String("write"));
}

// A reply shorter than asked is a failure, and nothing is set from it.
void TestLedBlinkerWindows::shortReply_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("readAll");
    // The three parts cover 2, 8 and 16 LEDs.
    for (const char* part : {"PCA9530", "PCA9551", "PCA9552"}) {
        QTest::addRow("%s read all", part) << part << true;
        QTest::addRow("%s read input", part) << part << false;
    }
}

void TestLedBlinkerWindows::shortReply()
{
    QFETCH(QString, part);
    QFETCH(bool, readAll);
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);
    // The chip holds 0x24 in every register from PSC0 on, so a read that was taken would change
    // the window. An unchanged window therefore shows the short reply was discarded.
    for (int r = b.chip->psc0(); r < b.chip->registerCount(); ++r)
        b.chip->setReg(r, 0x24);
    const QStringList before = registerTexts(w);
    const QList<int> switches = switchPositions(w);
    const int period = w->trbPeriod0->value();
    // Status 0 arrives, and for Read All one data byte; the rest is lost.
    b.adapter().injectFault(Fault::ShortReply, readAll ? 2 : 1);
    QTest::mouseClick(readAll ? w->btnReadAll : w->btnReadInput, Qt::LeftButton);
    QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
    QCOMPARE(registerTexts(w), before);
    QCOMPARE(switchPositions(w), switches);
    QCOMPARE(w->trbPeriod0->value(), period);
    // Only the read request went out.
    QCOMPARE(b.sent().size(), size_t(1));
}

void TestLedBlinkerWindows::failedWriteUnticksAutoWrite()
{
    LedBench b(QStringLiteral("PCA9551"));
    LedBlinkerWindow* w = b.open(QStringLiteral("PCA9551"));
    // With the chip absent, the address is not acknowledged. The value 200 = 0xC8 goes to register
    // 2, PWM0.
    b.chip->setPresent(false);
    w->trbDC0->setValue(200);
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 02 C0 02 C8")}));
    QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
    QVERIFY(!w->btnAutoWrite->isChecked());
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write Off"));
    // The slider keeps the value the chip did not take.
    QCOMPARE(w->trbDC0->value(), 200);
    QCOMPARE(w->edtReg[2]->text(), QStringLiteral("C8"));
    // Later changes write nothing until the user ticks the box again.
    w->trbDC0->setValue(201);
    w->vswLED[0]->setValue(2);
    // Neither the later slider move nor the switch change went out while Auto Write was off.
    QCOMPARE(b.sent().size(), size_t(1));
    b.chip->setPresent(true);
    w->btnAutoWrite->click();
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write On"));
    // Once the box is ticked again, the next move writes at once, and 202 lands in register 2.
    w->trbDC0->setValue(202);
    QCOMPARE(b.chip->reg(2), uint8_t(202));
}

// With no adapter the send moves nothing: the link says so in a box and the
// window records its short-send status.
void TestLedBlinkerWindows::withoutAdapter()
{
    LedBench b(QStringLiteral("PCA9551"));
    LedBlinkerWindow* w = b.open(QStringLiteral("PCA9551"));
    // services is cleared after unplugging, so the message list holds only what the Write All
    // click produces.
    b.unplug(b.plugged.id);
    b.services.clear();
    QTest::mouseClick(w->btnWriteAll, Qt::LeftButton);
    QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("No Hardware connected")});
    QTest::mouseClick(w->btnReadAll, Qt::LeftButton);
    // Read All fails with a different status text, and the period slider keeps its start value
    // 255.
    QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
    QCOMPARE(w->trbPeriod0->value(), 255);
}

void TestLedBlinkerWindows::readFailureChangesNothing()
{
    LedBench b(QStringLiteral("PCA9553"));
    LedBlinkerWindow* w = b.open(QStringLiteral("PCA9553"));
    // The read is not acknowledged, so the window keeps its register texts, the slider's 255 and
    // the selector's 0x55. Auto Write stays ticked, unlike after a failed single write.
    b.chip->setPresent(false);
    const QStringList before = registerTexts(w);
    QTest::mouseClick(w->btnReadAll, Qt::LeftButton);
    QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
    QCOMPARE(registerTexts(w), before);
    QCOMPARE(w->trbPeriod0->value(), 255);
    QCOMPARE(w->LEDSelector[0], uint8_t(0x55));
    QVERIFY(w->btnAutoWrite->isChecked());
    QTest::mouseClick(w->btnReadInput, Qt::LeftButton);
    // A failed Read Input leaves the input register's text empty.
    QCOMPARE(w->edtReg[0]->text(), QString());
}

// ---- Read Input, addresses, launchers ------------------------------------------------

void TestLedBlinkerWindows::readInput_data()
{
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<QString>("inputs");
    // The count byte is the number of input registers, 01 or 02, and the last byte is the start
    // byte, 00 or 10.
    QTest::newRow("PCA9551") << bytes("01 40 00 01 00 01 C0 C1 00") << "12";
    QTest::newRow("PCA9552") << bytes("01 40 00 01 00 02 C0 C1 10") << "12|34";
}

void TestLedBlinkerWindows::readInput()
{
    QFETCH(Bytes, packet);
    QFETCH(QString, inputs);
    const QString part = QString::fromLatin1(QTest::currentDataTag());
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);
    // The low byte 0x12 appears in the first input register and the high byte 0x34 in the second.
    b.chip->setPinLevels(0x3412);  // every LED off: the pins show what is outside
    QTest::mouseClick(w->btnReadInput, Qt::LeftButton);
    QCOMPARE(b.sent(), std::vector<Bytes>{packet});
    QCOMPARE(registerTexts(w).mid(0, w->row().inputRegisters).join(u'|'), inputs);
    QCOMPARE(b.panel(0), QString::fromLatin1(kOk));
}

void TestLedBlinkerWindows::addressChoice()
{
    LedBench b(QStringLiteral("PCA9551"));
    LedBlinkerWindow* w = b.open(QStringLiteral("PCA9551"));
    // There are eight addresses, 0xC0 to 0xCE in steps of two, and index 7 is 0xCE. All three
    // operations after the choice use 0xCE for writing and 0xCF for reading.
    QCOMPARE(w->cmbAddress->count(), 8);
    choose(w->cmbAddress, 7);
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0xCE"));
    QTest::mouseClick(w->btnReadAll, Qt::LeftButton);
    QTest::mouseClick(w->btnReadInput, Qt::LeftButton);
    w->trbPeriod0->setValue(1);
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 07 CE CF 11"), bytes("01 40 00 01 00 01 CE CF 00"),
                                           bytes("01 00 00 02 CE 01 01")}));
}

void TestLedBlinkerWindows::pca9531LauncherResetsAddress()
{
    LedBench b(QStringLiteral("PCA9531"));
    LedBlinkerWindow* w = b.open(QStringLiteral("PCA9531"));
    choose(w->cmbAddress, 3);
    QCOMPARE(int(w->DeviceAddress), 0xC6);
    // Reopening from the menu returns the same window and puts the PCA9531 back at its first
    // address.
    QCOMPARE(b.open(QStringLiteral("PCA9531")), w);  // the same window, brought forward
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0xC0"));
    QCOMPARE(int(w->DeviceAddress), 0xC0);
    // Another chip's launcher leaves its window's choice alone.
    LedBlinkerWindow* other = b.open(QStringLiteral("PCA9551"));
    choose(other->cmbAddress, 3);
    QCOMPARE(b.open(QStringLiteral("PCA9551")), other);
    QCOMPARE(int(other->DeviceAddress), 0xC6);
}

void TestLedBlinkerWindows::reopenedWindowIsFresh()
{
    LedBench b(QStringLiteral("PCA9551"));
    LedBlinkerWindow* w = b.open(QStringLiteral("PCA9551"));
    choose(w->cmbAddress, 2);
    w->btnAutoWrite->click();
    w->vswLED[0]->setValue(3);
    // Closing the sub-window defers deletion. Sending the DeferredDelete events removes the form,
    // so the next open builds a new window with the first address, selectors 0x55, switch position
    // 1 and Auto Write ticked.
    w->subWindow()->close();
    b.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!b.frmMain->form(QStringLiteral("frmPCA9551")));
    w = b.open(QStringLiteral("PCA9551"));
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0xC0"));
    QCOMPARE(int(w->DeviceAddress), 0xC0);
    QCOMPARE(w->LEDSelector[0], uint8_t(0x55));
    QCOMPARE(w->LEDSelector[1], uint8_t(0x55));
    QCOMPARE(w->vswLED[0]->value(), 1);
    QCOMPARE(w->lblLED[0]->text(), QStringLiteral("OFF"));
    QVERIFY(w->btnAutoWrite->isChecked());
}

// ---- period, frequency and duty texts ---------------------------------------------

// Every position of both rate groups of a blinker (PCA9550: frequency with
// three and five decimals) and a dimmer (PCA9530), against the exact value
// of each fraction; the ties and the places where rounding twice would
// differ are stated literally as well.
void TestLedBlinkerWindows::rateTextsOverAllPositions_data()
{
    // base is the frequency in Hz at position 0. rising says whether duty grows with the slider
    // (dimmer) or falls (blinker).
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<QStringList>("literal");  // "group slider position text"
    QTest::newRow("PCA9550") << 40 << false
                             << QStringList{"0 period 0 0.025 sec", "0 freq 0 40.000 Hz", "1 freq 0 40.00000 Hz",
                                            "0 period 255 6.400 sec", "0 freq 255 0.156 Hz", "1 freq 255 0.15625 Hz",
                                            "0 freq 2 13.333 Hz", "1 freq 2 13.33330 Hz", "0 freq 127 0.313 Hz",
                                            "1 freq 64 0.61538 Hz", "0 duty 0 100.00 %", "0 duty 128 50.00 %",
                                            "0 duty 255 0.39 %", "1 duty 24 90.63 %", "0 duty 4 98.44 %"};
    QTest::newRow("PCA9530") << 152 << true
                             << QStringList{"0 period 0 0.007 sec", "0 freq 0 152.000 Hz", "0 period 255 1.684 sec",
                                            "1 freq 255 0.594 Hz", "0 period 157 1.039 sec", "1 freq 108 1.394 Hz",
                                            "0 duty 0 0.00 %", "1 duty 255 99.61 %", "0 duty 8 3.13 %",
                                            "1 duty 128 50.00 %"};
}

void TestLedBlinkerWindows::rateTextsOverAllPositions()
{
    QFETCH(int, base);
    QFETCH(bool, rising);
    QFETCH(QStringList, literal);
    const QString part = QString::fromLatin1(QTest::currentDataTag());
    LedBench b(part);
    LedBlinkerWindow* w = b.open(part);
    w->btnAutoWrite->click();  // off: 1024 slider moves need no chip

    // Each slider moved to the position, from another one, so that its
    // handler runs (the form's own texts stay until the first change).
    auto texts = [&](int group, int position) {
        for (QSlider* s : {group == 0 ? w->trbPeriod0 : w->trbPeriod1, group == 0 ? w->trbDC0 : w->trbDC1}) {
            s->setValue(position == 0 ? 1 : 0);
            s->setValue(position);
        }
        return std::array<QString, 3>{(group == 0 ? w->stcPeriod0 : w->stcPeriod1)->text(),
                                      (group == 0 ? w->stcFreq0 : w->stcFreq1)->text(),
                                      (group == 0 ? w->stcDC0 : w->stcDC1)->text()};
    };
    for (int group = 0; group < 2; ++group) {
        // The number of frequency decimals comes from the window's row, separately for each group.
        const int freqDecimals = w->row().freqDecimals[group];
        for (int p = 0; p < 256; ++p) {
            const auto t = texts(group, p);
            // Period is (p + 1) / base seconds and frequency is base / (p + 1) Hz. For the
            // PCA9530, position 157 gives 158 / 152 = 1.03947…, shown as 1.039 sec.
            QCOMPARE(t[0], exactText(p + 1, base, 5, 3) + QStringLiteral(" sec"));
            QCOMPARE(t[1], exactText(base, p + 1, 6, freqDecimals) + QStringLiteral(" Hz"));
            // Duty is 100 p / 256 when rising, or 100 − 100 p / 256 when falling, kept in
            // hundredths over 256. Blinker position 24 gives 23200 / 256 = 90.625, shown as 90.63
            // %.
            const long long duty = rising ? 100LL * p : 25600LL - 100LL * p;
            QCOMPARE(t[2], exactText(duty, 256, 5, 2) + QStringLiteral(" %"));
        }
    }
    for (const QString& line : literal) {
        // Each literal line names the group, the quantity, the position and the text. The text may
        // contain spaces, so the fields from the fourth on are joined again.
        const QStringList f = line.split(u' ');
        const auto t = texts(f[0].toInt(), f[2].toInt());
        const int which = f[1] == QLatin1String("period") ? 0 : f[1] == QLatin1String("freq") ? 1 : 2;
        QCOMPARE(t[size_t(which)], f.mid(3).join(u' '));
    }
    // With Auto Write off, none of the slider moves reached the adapter.
    QVERIFY(b.sent().empty());
}

QTEST_MAIN(TestLedBlinkerWindows)
#include "test_led_blinker_windows.moc"
