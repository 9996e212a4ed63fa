// The register expander windows end to end: opened from the Device menu of
// a real main window on the simulated adapter, clicked, and checked against
// the simulated chips, the packets on the wire and the status panel.

#include "chips/io/frm_pca9536.h"
#include "chips/io/frm_pca9554.h"
#include "chips/io/io_windows.h"
#include "core/hex_text.h"
#include "shell/i2c/main_bench.h"
#include "sim/io_expanders.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using i2c::RegisterExpanderWindow;
using i2c::TfrmPCA9536;
using i2c::TfrmPCA9554;
using Bytes = std::vector<uint8_t>;
using Fault = sim::SimI2cAdapter::Fault;

// Lets Bytes be a QTest data column and be fetched with QFETCH, as the read and write tables below
// do with their packet columns.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Fault)

namespace {

// Parses space-separated hex text into bytes, so "01 40 00" gives {0x01, 0x40, 0x00}. Repeated
// spaces are skipped, and a piece that is not hex becomes 0 because toUInt returns 0 when it
// fails.
Bytes bytes(const char* text)
{
    Bytes out;
    for (const QString& b : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(uint8_t(b.toUInt(nullptr, 16)));
    return out;
}

// Builds the packet a single-register read puts on the wire: fixed leading bytes, the address with
// bit 0 cleared, the same address with bit 0 set, then the register. For example, readPacket(0x44,
// 2) gives 01 40 00 01 00 01 44 45 02, the same form as the literals in the tables.
Bytes readPacket(uint8_t address, uint8_t r)
{
    return {0x01, 0x40, 0x00, 0x01, 0x00, 0x01, uint8_t(address & 0xFE), uint8_t(address | 1), r};
}

// The single-register write packet, with the address sent as given. Callers pass the 8-bit address
// with bit 0 clear, so writePacket(0x92, 3, 0xF3) gives 01 00 00 02 92 03 F3.
Bytes writePacket(uint8_t address, uint8_t r, uint8_t v) { return {0x01, 0x00, 0x00, 0x02, address, r, v}; }

// Answers like the chip it wraps, but refuses one command byte: a failure
// in the middle of a sequence of reads.
class RefuseCommand : public sim::I2cTarget {
public:
    // The wrapped chip is shared, so the test keeps its own pointer for setting and checking
    // registers while the bus holds this wrapper.
    RefuseCommand(std::shared_ptr<sim::RegisterChip> chip, uint8_t command) : m_chip(std::move(chip)), m_command(command) {}
    bool respondsTo(uint8_t a) const override { return m_chip->respondsTo(a); }
    // The first byte written after a start in the write direction (bit 0 of the address clear) is
    // the command byte. A start for reading clears the flag, so bytes sent after it are never
    // taken as commands.
    bool start(uint8_t a) override
    {
        m_first = !(a & 1);
        return m_chip->start(a);
    }
    bool writeByte(uint8_t b) override
    {
        // The flag is cleared before the check, so only that one byte is compared. A later data
        // byte that equals m_command, such as the value 0x02 written to register 1 when 0x02 is
        // refused, still reaches the chip.
        const bool command = m_first;
        m_first = false;
        // Returning false refuses the byte without passing it on, so the wrapped chip never sees
        // that command. The windows then report "Data not acknowledged".
        if (command && b == m_command)
            return false;
        return m_chip->writeByte(b);
    }
    uint8_t readByte(bool acks) override { return m_chip->readByte(acks); }
    void stop() override { m_chip->stop(); }
    void restartedElsewhere() override { m_chip->restartedElsewhere(); }

private:
    std::shared_ptr<sim::RegisterChip> m_chip;
    uint8_t m_command;
    bool m_first = false;
};

// A main window with the I/O windows registered and the Device menu built, with an adapter plugged
// in and the bench expander chips added to it.
struct IoBench : MainBench {
    Plugged plugged;

    IoBench()
    {
        i2c::registerIoWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        // adapter() dereferences plugged.adapter, so it is valid only once the constructor has
        // stored the result of plug().
        plugged = plug();
        sim::addIoExpanderBenchChips(*plugged.adapter, clock);
    }

    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }

    // The bench chip answering this 8-bit address.
    std::shared_ptr<sim::RegisterChip> chip(uint8_t address8)
    {
        // Takes the 8-bit address and asks each target about the 7-bit one, so 0x82 is matched as
        // 0x41. The first match that is a RegisterChip is returned. A RefuseCommand wrapper is not
        // a RegisterChip, so the cast skips it.
        for (const auto& t : adapter().bus().targets())
            if (t->respondsTo(address8 >> 1))
                if (auto c = std::dynamic_pointer_cast<sim::RegisterChip>(t))
                    return c;
        // With no chip at that address the test cannot go on, so qFatal aborts it.
        qFatal("no chip at 0x%02X", address8);
    }

    RegisterExpanderWindow* open(const QString& item)
    {
        QAction* action = frmMain->deviceItem(item);
        if (!action || !action->isEnabled())
            qFatal("item %s is not available", qPrintable(item));
        action->trigger();
        settle();
        // PCA9536 and PCA9537 share the frmPCA9536 form and every other item uses frmPCA9554. This
        // is why relaunching a sibling item returns the window already open.
        const bool fourBit = item == QLatin1String("mnuPCA9536") || item == QLatin1String("mnuPCA9537");
        const QString form = fourBit ? QStringLiteral("frmPCA9536") : QStringLiteral("frmPCA9554");
        auto* w = qobject_cast<RegisterExpanderWindow*>(frmMain->form(form));
        if (!w)
            qFatal("no window after %s", qPrintable(item));
        // The transcript and the service messages are cleared, so sent() and services.messages
        // count only what the test does after open returns.
        adapter().clearTranscript();
        services.clear();
        return w;
    }

    std::vector<Bytes> sent() { return adapter().sentPackets(); }
    // Counts the IN transfers in the transcript, which tells whether a reply transfer took place.
    // A failure in the send leaves it at 0.
    int inReads()
    {
        int n = 0;
        for (const auto& e : adapter().transcript())
            n += e.direction == sim::SimI2cAdapter::Direction::In;
        return n;
    }
};

// The address the window's transfers go to.
uint8_t addressOf(RegisterExpanderWindow* w)
{
    // The 8-bit window holds its address in DeviceAddress. Any other window is taken to be the
    // 4-bit one, whose label text is parsed as hex: "0x82" gives 0x82, since toUInt with base 16
    // accepts the 0x prefix.
    if (auto* a = qobject_cast<TfrmPCA9554*>(w))
        return a->DeviceAddress;
    return uint8_t(qobject_cast<TfrmPCA9536*>(w)->lblAddress->text().toUInt(nullptr, 16));
}

// The register index r also picks the box captions. Register 0 is input, 1 is output, 2 is
// polarity and 3 is configuration. For example, configuration 0xF0 needs bit 4 checked as "Input"
// and bit 0 unchecked as "Output". Only the bits the window shows are checked.
void compareBoxes(RegisterExpanderWindow* w, int r, uint8_t value)
{
    static const char* on[] = {"High", "High", "Inverted", "Input"};
    static const char* off[] = {"Low", "Low", "Not Inverted", "Output"};
    for (int bit = 0; bit < w->bits(); ++bit) {
        QCheckBox* box = w->bitBox(r, bit);
        const bool set = (value >> bit) & 1;
        // The box's object name is the failure message, so a failure names the box that differs.
        QVERIFY2(box->isChecked() == set, qPrintable(box->objectName()));
        QCOMPARE(box->text(), QString::fromLatin1(set ? on[r] : off[r]));
    }
}

// Sends a focus-out event straight to the widget, so its focus-out handling runs without real
// focus having to move in an offscreen test.
void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

void type(HexEdit* edit, const QString& text)
{
    // Selecting everything first makes the key clicks replace the text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A name built with %1 that finds no button aborts with that name, instead of crashing on a null
// pointer.
QPushButton* button(RegisterExpanderWindow* w, const QString& name)
{
    auto* b = w->findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

} // namespace

// Each test with a _data partner runs once for every row its table adds. The others run once.
class TestRegisterExpanderWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openFromDeviceMenuAndReadAll_data();
    void openFromDeviceMenuAndReadAll();
    void relaunchKeepsWindowAndMovesAddress();
    void readOneRegister_data();
    void readOneRegister();
    void writeOneRegister_data();
    void writeOneRegister();
    void autoWrite_data();
    void autoWrite();
    void badHexIsNeverSent_data();
    void badHexIsNeverSent();
    void failedReadShowsNoData_data();
    void failedReadShowsNoData();
    void readAllStopsAtFirstFailure();
    void writeAll_data();
    void writeAll();
};

// ---------------------------------------------------------------------------

void TestRegisterExpanderWindows::openFromDeviceMenuAndReadAll_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");     // lblAddress, PCA9536 window
    // The combo index the window should show for the item's default address.
    QTest::addColumn<int>("comboItem");     // cmbAddress, PCA9554 window; -1 = none
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("input");     // register 0 as the bench chip reports it

    const QString c4 = QStringLiteral("PCA9536 / PCA9537 I/O Expanders");
    const QString c8 = QStringLiteral("PCA9534/PCA9538/PCA9554/PCA9554A I/O Expanders");
    // Inputs: pins of the bench chip, with output 96/F6 on the pins set as
    // outputs (configuration F0/FC) and polarity 0F/01 applied.
    QTest::newRow("PCA9536") << "mnuPCA9536" << c4 << "0x82" << -1 << 0x82 << "F7";
    QTest::newRow("PCA9537") << "mnuPCA9537" << c4 << "0x92" << -1 << 0x92 << "FB";
    QTest::newRow("PCA9534") << "mnuPCA9534" << c8 << QString() << 8 << 0x70 << "39";
    QTest::newRow("PCA9538") << "mnuPCA9538" << c8 << QString() << 16 << 0xE0 << "59";
    // Working the PCA9554 row: configuration F0 makes pins 3..0 outputs, which show 6 from output
    // 96. Polarity 0F inverts that to 9, and the bench chip's input pins give A on 7..4, so the
    // input reads A9.
    QTest::newRow("PCA9554") << "mnuPCA9554" << c8 << QString() << 0 << 0x40 << "A9";
    QTest::newRow("PCA9554A") << "mnuPCA9554A" << c8 << QString() << 8 << 0x70 << "39";
}

void TestRegisterExpanderWindows::openFromDeviceMenuAndReadAll()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(int, comboItem);
    QFETCH(int, address);
    QFETCH(QString, input);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    QCOMPARE(w->windowTitle(), caption);
    // 4-bit windows show their address in a label. 8-bit windows choose it from a 20-entry combo,
    // whose index and DeviceAddress must both match the item.
    if (comboItem < 0) {
        QCOMPARE(w->bits(), 4);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblAddress"))->text(), label);
    } else {
        QCOMPARE(w->bits(), 8);
        auto* combo = w->findChild<QComboBox*>(QStringLiteral("cmbAddress"));
        QCOMPARE(combo->count(), 20);
        QCOMPARE(combo->currentIndex(), comboItem);
        QCOMPARE(combo->currentText(), QString::fromStdString(core::addressText(uint8_t(address))));
        QCOMPARE(w->property("DeviceAddress").toInt(), address);
    }
    // One box per bit in each register, and no more.
    QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("chbReg1%1").arg(w->bits() - 1)));
    QVERIFY(!w->findChild<QCheckBox*>(QStringLiteral("chbReg1%1").arg(w->bits())));
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write On"));

    auto chip = b.chip(uint8_t(address));
    const bool four = w->bits() == 4;
    // The 4-bit part uses F6, 01 and FC, so the same kind of check works on its four pins.
    const uint8_t out = four ? 0xF6 : 0x96, pol = four ? 0x01 : 0x0F, cfg = four ? 0xFC : 0xF0;
    chip->setReg(sim::ioexp::Output, out);
    chip->setReg(sim::ioexp::Polarity, pol);
    chip->setReg(sim::ioexp::Configuration, cfg);

    QTest::mouseClick(w->btnReadAll, Qt::LeftButton);

    const uint8_t a = uint8_t(address);
    // Read All sends four separate single-register reads, in register order 0 to 3.
    QCOMPARE(b.sent(), (std::vector<Bytes>{readPacket(a, 0), readPacket(a, 1), readPacket(a, 2), readPacket(a, 3)}));
    QCOMPARE(w->edtRead->text(), input);
    QCOMPARE(w->edtOutput->text(), QString::fromStdString(core::hexByte(out)));
    QCOMPARE(w->edtPolarity->text(), QString::fromStdString(core::hexByte(pol)));
    QCOMPARE(w->edtConfig->text(), QString::fromStdString(core::hexByte(cfg)));
    compareBoxes(w, 0, uint8_t(input.toUInt(nullptr, 16)));
    compareBoxes(w, 1, out);
    compareBoxes(w, 2, pol);
    compareBoxes(w, 3, cfg);
    QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    // Read All changes edits that hold FF, yet it writes nothing to the chip even with Auto Write
    // on, unlike the single Read buttons in readOneRegister.
    QCOMPARE(chip->writeCount(), size_t(0));
    QVERIFY(w->chbAuto->isChecked());
    QVERIFY(b.adapter().protocolErrors().empty());
}

void TestRegisterExpanderWindows::relaunchKeepsWindowAndMovesAddress()
{
    IoBench b;
    RegisterExpanderWindow* w8 = b.open(QStringLiteral("mnuPCA9538"));
    // Opening a second 8-bit item returns the same window and moves it to that item's default
    // address, 0x40.
    QCOMPARE(b.open(QStringLiteral("mnuPCA9554")), w8);
    QCOMPARE(w8->property("DeviceAddress").toInt(), 0x40);
    QCOMPARE(w8->findChild<QComboBox*>(QStringLiteral("cmbAddress"))->currentText(), QStringLiteral("0x40"));

    // The user's choice of item moves the address too.
    auto* combo = w8->findChild<QComboBox*>(QStringLiteral("cmbAddress"));
    // The combo is changed by code, and DeviceAddress still follows the item, here 0xE2.
    combo->setCurrentIndex(17);
    QCOMPARE(w8->property("DeviceAddress").toInt(), 0xE2);

    RegisterExpanderWindow* w4 = b.open(QStringLiteral("mnuPCA9536"));
    // The 4-bit window is reused too. The PCA9537 item moves it to 0x92, so the next read goes to
    // 92/93.
    QCOMPARE(b.open(QStringLiteral("mnuPCA9537")), w4);
    w4->btnReg0Read->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 92 93 00")}));
    QCOMPARE(w4->edtRead->text(), QStringLiteral("FA"));
}

// ---------------------------------------------------------------------------

void TestRegisterExpanderWindows::readOneRegister_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("chipValue");   // put into the chip's register first; -1 = leave
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<Bytes>("writeBack");  // empty: nothing written

    const Bytes none;
    // Reading the input register writes nothing back, even though F5 differs from the edit's
    // starting FF.
    QTest::newRow("PCA9536 input, whole byte in the edit")
        << "mnuPCA9536" << 0 << -1 << "F5" << bytes("01 40 00 01 00 01 82 83 00") << none;
    // With Auto Write on, a value that differs from the edit's text runs the
    // edit's change handler, which writes it back.
    QTest::newRow("PCA9537 configuration") << "mnuPCA9537" << 3 << 0xF3 << "F3"
                                           << bytes("01 40 00 01 00 01 92 93 03") << bytes("01 00 00 02 92 03 F3");
    // The edit starts at FF and the chip holds 5A, so the read is followed by one write of 5A.
    QTest::newRow("PCA9554 output, chip differs from the edit")
        << "mnuPCA9554" << 1 << 0x5A << "5A" << bytes("01 40 00 01 00 01 40 41 01") << bytes("01 00 00 02 40 01 5A");
    QTest::newRow("PCA9538 polarity") << "mnuPCA9538" << 2 << 0x81 << "81" << bytes("01 40 00 01 00 01 E0 E1 02")
                                      << bytes("01 00 00 02 E0 02 81");
    // The chip's FF equals the edit's text, so the change handler does not run and no write
    // follows.
    QTest::newRow("PCA9554 configuration matches the edit")
        << "mnuPCA9554" << 3 << 0xFF << "FF" << bytes("01 40 00 01 00 01 40 41 03") << none;
}

void TestRegisterExpanderWindows::readOneRegister()
{
    QFETCH(QString, item);
    QFETCH(int, reg);
    QFETCH(int, chipValue);
    QFETCH(QString, shown);
    QFETCH(Bytes, packet);
    QFETCH(Bytes, writeBack);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    auto chip = b.chip(addressOf(w));
    // -1 keeps the bench chip's own value.
    if (chipValue >= 0)
        chip->setReg(size_t(reg), uint8_t(chipValue));
    QVERIFY(w->chbAuto->isChecked());

    // The button name comes from the register number, so register 3 uses btnReg3Read.
    QTest::mouseClick(button(w, QStringLiteral("btnReg%1Read").arg(reg)), Qt::LeftButton);

    std::vector<Bytes> expected{packet};
    if (!writeBack.empty())
        expected.push_back(writeBack);
    QCOMPARE(b.sent(), expected);
    QCOMPARE(w->registerEdit(reg)->text(), shown);
    compareBoxes(w, reg, uint8_t(shown.toUInt(nullptr, 16)));
    // Exactly one chip write happens when a write-back is expected and none otherwise, which shows
    // the read itself writes nothing.
    QCOMPARE(chip->writeCount(), size_t(writeBack.empty() ? 0 : 1));
    QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    QCOMPARE(b.colour(0), QStringLiteral("clGreen"));
}

// ---------------------------------------------------------------------------

void TestRegisterExpanderWindows::writeOneRegister_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<int>("chipValue");   // the register afterwards

    QTest::newRow("PCA9537 configuration F0") << "mnuPCA9537" << 3 << "F0" << bytes("01 00 00 02 92 03 F0") << 0xF0;
    // The 4-bit part has no pins 7..4: their bits stay as they were.
    QTest::newRow("PCA9536 output A5") << "mnuPCA9536" << 1 << "A5" << bytes("01 00 00 02 82 01 A5") << 0xF5;
    // The 8-bit parts take the whole typed byte, so the chip register equals it.
    QTest::newRow("PCA9554A polarity 3C") << "mnuPCA9554A" << 2 << "3C" << bytes("01 00 00 02 70 02 3C") << 0x3C;
    QTest::newRow("PCA9538 output 5A") << "mnuPCA9538" << 1 << "5A" << bytes("01 00 00 02 E0 01 5A") << 0x5A;
}

void TestRegisterExpanderWindows::writeOneRegister()
{
    QFETCH(QString, item);
    QFETCH(int, reg);
    QFETCH(QString, typed);
    QFETCH(Bytes, packet);
    QFETCH(int, chipValue);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    auto chip = b.chip(addressOf(w));
    // A click on the Auto Write box turns it off, and its caption follows.
    QTest::mouseClick(w->chbAuto, Qt::LeftButton);
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write Off"));

    type(w->registerEdit(reg), typed);
    // Typing with Auto Write off sends nothing; the Write button sends the packet.
    QVERIFY(b.sent().empty());   // Auto Write off: only the button writes
    QTest::mouseClick(button(w, QStringLiteral("btnReg%1Write").arg(reg)), Qt::LeftButton);

    QCOMPARE(b.sent(), std::vector<Bytes>{packet});
    QCOMPARE(int(chip->reg(size_t(reg))), chipValue);
    QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    // The boxes follow the typed value. For the 4-bit part only the low four bits are compared,
    // since compareBoxes checks just the bits shown.
    compareBoxes(w, reg, uint8_t(typed.toUInt(nullptr, 16)));
}

// ---------------------------------------------------------------------------

enum class Action { Type, TypeAndLeave, ClickBox3 };
Q_DECLARE_METATYPE(Action)

void TestRegisterExpanderWindows::autoWrite_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("autoOn");
    QTest::addColumn<QString>("before");   // edtOutput's text first
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("written"); // values written to register 1, in order

    // A single digit is not yet a full byte, so nothing is written until the second digit or a
    // focus-out.
    QTest::newRow("one digit writes nothing") << "mnuPCA9554" << true << "FF" << Action::Type << "5" << "5" << QList<int>{};
    QTest::newRow("leaving pads and writes") << "mnuPCA9554" << true << "FF" << Action::TypeAndLeave << "5" << "05"
                                             << QList<int>{0x05};
    // Leaving an empty edit fills in 00 and writes it.
    QTest::newRow("leaving empty writes 00") << "mnuPCA9536" << true << "FF" << Action::TypeAndLeave << "" << "00"
                                             << QList<int>{0x00};
    QTest::newRow("second digit writes at once") << "mnuPCA9536" << true << "FF" << Action::Type << "5A" << "5A"
                                                 << QList<int>{0x5A};
    // Box 3 is bit 3, so F0 becomes F8 (0xF0 | 0x08). With Auto Write on it is written once.
    QTest::newRow("box click F0 -> F8") << "mnuPCA9554" << true << "F0" << Action::ClickBox3 << "" << "F8"
                                        << QList<int>{0xF8};
    QTest::newRow("4-bit box click F0 -> F8") << "mnuPCA9536" << true << "F0" << Action::ClickBox3 << "" << "F8"
                                              << QList<int>{0xF8};
    // With Auto Write off the edit and the boxes still change, but nothing reaches the wire.
    QTest::newRow("off: typing writes nothing") << "mnuPCA9554" << false << "FF" << Action::TypeAndLeave << "5A"
                                                << "5A" << QList<int>{};
    QTest::newRow("off: box click writes nothing") << "mnuPCA9554" << false << "F0" << Action::ClickBox3 << ""
                                                   << "F8" << QList<int>{};
}

void TestRegisterExpanderWindows::autoWrite()
{
    QFETCH(QString, item);
    QFETCH(bool, autoOn);
    QFETCH(QString, before);
    QFETCH(Action, action);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QList<int>, written);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    const uint8_t a = addressOf(w);
    if (!autoOn)
        QTest::mouseClick(w->chbAuto, Qt::LeftButton);
    w->edtOutput->setText(before);   // from code: no write
    QVERIFY(b.sent().empty());

    switch (action) {
    case Action::Type:
        type(w->edtOutput, typed);
        break;
    case Action::TypeAndLeave:
        // The text is selected and deleted first, so an empty typed text leaves the edit empty
        // before focus-out. Key clicks with no keys would leave FF in place.
        w->edtOutput->selectAll();
        w->edtOutput->del();
        QTest::keyClicks(w->edtOutput, typed);
        leave(w->edtOutput);
        break;
    case Action::ClickBox3:
        QTest::mouseClick(w->bitBox(1, 3), Qt::LeftButton, {}, QPoint(6, w->bitBox(1, 3)->height() / 2));
        break;
    }

    QCOMPARE(w->edtOutput->text(), after);
    std::vector<Bytes> expected;
    for (int v : written)
        expected.push_back(writePacket(a, 1, uint8_t(v)));
    QCOMPARE(b.sent(), expected);
    // A one-digit text such as "5" is not a whole byte, so the boxes are compared only for
    // two-digit results.
    if (after.size() == 2)
        compareBoxes(w, 1, uint8_t(after.toUInt(nullptr, 16)));
    // On the 4-bit part only the low four bits are compared, because its upper chip bits keep
    // their earlier value (A5 typed leaves F5).
    if (!written.isEmpty())
        QCOMPARE(int(b.chip(a)->reg(1) & (w->bits() == 4 ? 0x0F : 0xFF)),
                 written.last() & (w->bits() == 4 ? 0x0F : 0xFF));
}

// ---------------------------------------------------------------------------

enum class Trigger { WriteButton, WriteAll, BoxClick };
Q_DECLARE_METATYPE(Trigger)

void TestRegisterExpanderWindows::badHexIsNeverSent_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");   // put into edtPolarity by code, standing for text that got past the filter
    QTest::addColumn<Trigger>("trigger");

    QTest::newRow("empty, Write") << "mnuPCA9536" << "" << Trigger::WriteButton;
    QTest::newRow("not hex, Write") << "mnuPCA9554" << "Z1" << Trigger::WriteButton;
    QTest::newRow("prefixed, Write") << "mnuPCA9554" << "0x" << Trigger::WriteButton;
    QTest::newRow("empty, Write All") << "mnuPCA9554" << "" << Trigger::WriteAll;
    QTest::newRow("not hex, Write All") << "mnuPCA9536" << "G0" << Trigger::WriteAll;
    QTest::newRow("empty, box click") << "mnuPCA9554" << "" << Trigger::BoxClick;
}

void TestRegisterExpanderWindows::badHexIsNeverSent()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(Trigger, trigger);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    const QString panelBefore = b.panel(0);
    // Setting the text from code skips the edit's input filter, so bad text can reach each write
    // path.
    w->edtPolarity->setText(text);
    // The state of polarity box 1 is kept, because a box click would otherwise toggle it.
    const bool boxBefore = w->bitBox(2, 1)->isChecked();

    switch (trigger) {
    case Trigger::WriteButton:
        w->btnReg2Write->click();
        break;
    case Trigger::WriteAll:
        w->btnWriteAll->click();
        break;
    case Trigger::BoxClick:
        w->bitBox(2, 1)->click();
        break;
    }

    QVERIFY(b.sent().empty());
    // Exactly one message is shown. The box, the edit text and the status panel stay as they were,
    // so a bad value is reported and not acted on.
    QCOMPARE(b.services.messages.size(), 1);
    QCOMPARE(w->bitBox(2, 1)->isChecked(), boxBefore);
    QCOMPARE(w->edtPolarity->text(), text);
    QCOMPARE(b.panel(0), panelBefore);
}

// ---------------------------------------------------------------------------

enum class Failure { ShortReply, EmptyReply, ShortSend, Absent, ReadAllShortReply };
Q_DECLARE_METATYPE(Failure)

void TestRegisterExpanderWindows::failedReadShowsNoData_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("reads");   // IN transfers made

    // The 4-bit windows report a failed transfer as "Hardware Not Detected" and the 8-bit windows
    // as "No Hardware Connected".
    const QString hw255 = QStringLiteral("Hardware Not Detected");
    const QString hw170 = QStringLiteral("No Hardware Connected");
    const QString nack = QStringLiteral("Address not acknowledged");
    QTest::newRow("PCA9536 status byte only") << "mnuPCA9536" << Failure::ShortReply << hw255 << 1;
    QTest::newRow("PCA9554 status byte only") << "mnuPCA9554" << Failure::ShortReply << hw170 << 1;
    QTest::newRow("PCA9536 empty reply") << "mnuPCA9536" << Failure::EmptyReply << hw255 << 1;
    QTest::newRow("PCA9554 empty reply") << "mnuPCA9554" << Failure::EmptyReply << hw170 << 1;
    // A failed send gives no reply transfer, so no IN reads are counted.
    QTest::newRow("PCA9536 short send") << "mnuPCA9536" << Failure::ShortSend << hw255 << 0;
    QTest::newRow("PCA9554 short send") << "mnuPCA9554" << Failure::ShortSend << hw170 << 0;
    QTest::newRow("PCA9536 chip absent") << "mnuPCA9536" << Failure::Absent << nack << 1;
    QTest::newRow("PCA9554 chip absent") << "mnuPCA9554" << Failure::Absent << nack << 1;
    QTest::newRow("PCA9554 Read All, status byte only") << "mnuPCA9554" << Failure::ReadAllShortReply << hw170 << 1;
}

void TestRegisterExpanderWindows::failedReadShowsNoData()
{
    QFETCH(QString, item);
    QFETCH(Failure, failure);
    QFETCH(QString, status);
    QFETCH(int, reads);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    auto chip = b.chip(addressOf(w));
    // The chip values differ from the edits' FF, so any data shown after a failure would be seen
    // in the edits and boxes.
    chip->setReg(sim::ioexp::Output, 0x00);   // differs from the edit's FF
    setIoExpanderInputs(*chip, 0x00);

    switch (failure) {
    case Failure::ShortReply:
    case Failure::ReadAllShortReply:
        b.adapter().injectFault(Fault::ShortReply, 1);
        break;
    case Failure::EmptyReply:
        b.adapter().injectFault(Fault::EmptyReply);
        break;
    case Failure::ShortSend:
        b.adapter().injectFault(Fault::ShortSend, 5);
        break;
    case Failure::Absent:
        chip->setPresent(false);
        break;
    }
    // This row uses Read All. The single-packet check below then shows it stopped after register
    // 0.
    if (failure == Failure::ReadAllShortReply)
        w->btnReadAll->click();
    else
        w->btnReg1Read->click();

    QCOMPARE(b.panel(0), status);
    QCOMPARE(b.colour(0), QStringLiteral("clRed"));
    QCOMPARE(b.inReads(), reads);
    QCOMPARE(b.sent().size(), size_t(1));   // Read All stops at the first failure
    QCOMPARE(w->edtOutput->text(), QStringLiteral("FF"));
    QCOMPARE(w->edtRead->text(), QStringLiteral("FF"));
    compareBoxes(w, 1, 0xFF);
    compareBoxes(w, 0, 0xFF);
    // The reply record holds the failure, not a data byte that never came.
    QCOMPARE(w->replyRecord().status, failure == Failure::Absent ? uint8_t(1) : w->shortSendStatus());
    QCOMPARE(w->replyRecord().data, uint8_t(0));
}

void TestRegisterExpanderWindows::readAllStopsAtFirstFailure()
{
    IoBench b;
    // The chip is built here and attached only inside the wrapper. chip() would skip the wrapper,
    // so the test keeps this pointer.
    auto chip = sim::makePCA9554(2);   // 0x44
    chip->setReg(sim::ioexp::Output, 0x12);
    chip->setReg(sim::ioexp::Polarity, 0x34);
    chip->setReg(sim::ioexp::Configuration, 0x56);
    b.adapter().attach(std::make_shared<RefuseCommand>(chip, uint8_t(sim::ioexp::Polarity)));
    RegisterExpanderWindow* w = b.open(QStringLiteral("mnuPCA9554"));
    // Combo index 2 selects 0x44, the wrapped chip's address.
    w->findChild<QComboBox*>(QStringLiteral("cmbAddress"))->setCurrentIndex(2);

    w->btnReadAll->click();

    // The polarity command byte is refused, so Read All stops after three packets and never asks
    // for register 3. For the 62 checked next: configuration 56 makes pins 6, 4, 2 and 1 inputs,
    // which read 1, and output pins 7, 5, 3 and 0 show 12's bits, all 0. That gives 56, and 56 XOR
    // 34 is 62.
    QCOMPARE(b.sent(), (std::vector<Bytes>{readPacket(0x44, 0), readPacket(0x44, 1), readPacket(0x44, 2)}));
    // Pins high: inputs (56) read 1, outputs show 12, then polarity 34 inverts.
    QCOMPARE(w->edtRead->text(), QStringLiteral("62"));
    QCOMPARE(w->edtOutput->text(), QStringLiteral("12"));
    // The failed polarity read leaves that edit at its starting 00, and configuration is never
    // read, so its edit keeps FF.
    QCOMPARE(w->edtPolarity->text(), QStringLiteral("00"));
    QCOMPARE(w->edtConfig->text(), QStringLiteral("FF"));
    QCOMPARE(b.panel(0), QStringLiteral("Data not acknowledged"));
    QVERIFY(w->chbAuto->isChecked());
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write On"));
}

// ---------------------------------------------------------------------------

void TestRegisterExpanderWindows::writeAll_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("fault");   // -1 none, else a Fault
    QTest::addColumn<int>("packets");
    QTest::addColumn<QString>("status");

    // Write All sends registers 1, 2 and 3 as three separate writes.
    QTest::newRow("PCA9554 all good") << "mnuPCA9554A" << -1 << 3 << "Transmission successful";
    // A refused register 1 does not stop registers 2 and 3, and is what the status bar keeps.
    QTest::newRow("PCA9554 register 1 refused") << "mnuPCA9554A" << int(Fault::NackData) << 3 << "Data not acknowledged";
    QTest::newRow("PCA9536 register 1 refused") << "mnuPCA9536" << int(Fault::NackData) << 3 << "Data not acknowledged";
    // A failed send ends Write All after the first packet.
    QTest::newRow("PCA9554 short send stops") << "mnuPCA9554A" << int(Fault::ShortSend) << 1 << "No Hardware Connected";
    QTest::newRow("PCA9536 short send stops") << "mnuPCA9536" << int(Fault::ShortSend) << 1 << "Hardware Not Detected";
}

void TestRegisterExpanderWindows::writeAll()
{
    QFETCH(QString, item);
    QFETCH(int, fault);
    QFETCH(int, packets);
    QFETCH(QString, status);

    IoBench b;
    RegisterExpanderWindow* w = b.open(item);
    const uint8_t a = addressOf(w);
    auto chip = b.chip(a);
    w->edtOutput->setText(QStringLiteral("0C"));
    w->edtPolarity->setText(QStringLiteral("03"));
    w->edtConfig->setText(QStringLiteral("09"));
    if (fault == int(Fault::NackData))
        b.adapter().injectFault(Fault::NackData, 1);
    else if (fault == int(Fault::ShortSend))
        b.adapter().injectFault(Fault::ShortSend, 4);

    w->btnWriteAll->click();

    const std::vector<Bytes> all{writePacket(a, 1, 0x0C), writePacket(a, 2, 0x03), writePacket(a, 3, 0x09)};
    const auto sent = b.sent();
    QCOMPARE(int(sent.size()), packets);
    if (fault != int(Fault::ShortSend)) {
        QCOMPARE(sent, all);
        // Only the low bits are compared, so the same check holds for the 4-bit part.
        QCOMPARE(int(chip->reg(2) & 0x0F), 0x03);
        QCOMPARE(int(chip->reg(3) & 0x0F), 0x09);
    } else {
        // After the failed send, registers 2 and 3 keep the values the chip already held, 00 and
        // FF.
        QCOMPARE(int(chip->reg(2)), 0x00);
        QCOMPARE(int(chip->reg(3)), 0xFF);
    }
    QCOMPARE(b.panel(0), status);
}

QTEST_MAIN(TestRegisterExpanderWindows)
#include "test_register_expander_windows.moc"
