// GPIO Control against the simulated adapter's port, and the launchers of
// the adapter's two MDI windows.

#include "dialogs_bench.h"

#include "i2c/dialogs/frm_gpio.h"
#include "i2c/dialogs/frm_slave.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using i2c::TfrmGPIO;
using Fault = sim::SimI2cAdapter::Fault;

namespace {
// The window is opened through the launcher by its menu item name. The cast gives null if what
// comes back is not a GPIO form.
TfrmGPIO* openGpio(DialogBench& b)
{
    return qobject_cast<TfrmGPIO*>(b.frmMain->launch(QStringLiteral("mnuGPIO")));
}

// Captions are read from IO5 down to IO0, so the text lists the port bits from high to low, in the
// same order as the hex byte.
QString captions(const TfrmGPIO& w)
{
    QStringList out;
    for (int io = 5; io >= 0; --io)
        out << w.chbRegOutput[size_t(io)]->text();
    return out.join(u' ');
}
} // namespace

class TestGpio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headingsStandOverTheirBoxes();
    void launchers_data();
    void launchers();
    void boxClicks_data();
    void boxClicks();
    void writeButtons_data();
    void writeButtons();
    void readPort_data();
    void readPort();
    void failedRead_data();
    void failedRead();
};

// "IO3" stands over IO3's boxes, not over IO4's "Output only".
void TestGpio::headingsStandOverTheirBoxes()
{
    // The main window is sized and shown, and events are processed, so the layout assigns real
    // geometry before positions are compared.
    DialogBench b;
    b.frmMain->resize(1100, 760);
    b.frmMain->show();
    TfrmGPIO* w = openGpio(b);
    QVERIFY(w);
    QCoreApplication::processEvents();
    for (int io = 0; io <= 5; ++io) {
        auto* heading = w->findChild<QLabel*>(QStringLiteral("lblIO%1").arg(io));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("IO%1").arg(io));
        const QWidget* level = w->chbRegOutput[size_t(io)];
        // Both positions are mapped into the form's coordinates. The heading's left edge must fall
        // inside the level box's horizontal span.
        const int headingX = heading->mapTo(w, QPoint(0, 0)).x();
        const int boxLeft = level->mapTo(w, QPoint(0, 0)).x();
        QVERIFY2(headingX >= boxLeft && headingX < boxLeft + level->width(),
                 qPrintable(QStringLiteral("IO%1 at %2, its box %3..%4").arg(io).arg(headingX).arg(boxLeft).arg(boxLeft + level->width())));
        // Only IO0..IO3 have direction boxes checked here. Each must start exactly where that
        // line's level box starts.
        if (io < 4) {
            const QWidget* direction = w->chbConfig[size_t(io)];
            QCOMPARE(direction->mapTo(w, QPoint(0, 0)).x(), boxLeft);
        }
    }
}

// Each menu item must open one MDI subwindow whose object name is the form variable. The slave
// window opens maximised and the GPIO window does not.
void TestGpio::launchers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("formVariable");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("maximized");

    QTest::newRow("GPIO") << "mnuGPIO" << "frmGPIO" << "GPIO Control" << false;
    QTest::newRow("slave") << "mnuSlaveDevice" << "frmSlave" << QString::fromUtf8("I²C Slave Control") << true;
}

void TestGpio::launchers()
{
    QFETCH(QString, item);
    QFETCH(QString, formVariable);
    QFETCH(QString, caption);
    QFETCH(bool, maximized);

    // Opening an adapter window must not send anything, and a second trigger must show the same
    // form in the single subwindow.
    DialogBench b;
    QAction* action = b.frmMain->deviceItem(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QWidget* w = b.frmMain->form(formVariable);
    QVERIFY(w);
    QCOMPARE(w->objectName(), formVariable);
    QCOMPARE(w->windowTitle(), caption);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    QCOMPARE(sub->isMaximized(), maximized);
    // The adapter's own windows leave the window items alone.
    for (QAction* a : {b.frmMain->WindowCascadeItem, b.frmMain->WindowTileItem, b.frmMain->WindowMinimizeItem,
                       b.frmMain->mnuClose, b.frmMain->mnuCloseAll})
        QVERIFY(!a->isEnabled());
    // A single window: the item shows the same one again.
    action->trigger();
    QCOMPARE(b.frmMain->form(formVariable), w);
    QCOMPARE(b.frmMain->mdiArea()->subWindowList().size(), 1);
    QVERIFY(b.adapter->sentPackets().empty());
}

// A click on a direction or level box: the byte in its label, the caption,
// and with auto write on, the command at once.
void TestGpio::boxClicks_data()
{
    QTest::addColumn<bool>("direction");
    QTest::addColumn<int>("io");
    QTest::addColumn<bool>("autoWrite");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("packets");
    QTest::addColumn<int>("status");  // -1: nothing shown

    QTest::newRow("IO2 to input, auto") << true << 2 << true << "03" << "Input" << "01 C0 03" << 81;
    QTest::newRow("IO3 to output") << true << 3 << false << "0F" << "Output" << "" << -1;
    QTest::newRow("IO5 low, auto") << false << 5 << true << "1F" << "Low" << "01 C2 1F" << 80;
    QTest::newRow("IO0 low") << false << 0 << false << "3E" << "Low" << "" << -1;
}

void TestGpio::boxClicks()
{
    QFETCH(bool, direction);
    QFETCH(int, io);
    QFETCH(bool, autoWrite);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, packets);
    QFETCH(int, status);

    DialogBench b;
    TfrmGPIO* w = openGpio(b);
    QVERIFY(w);
    QCOMPARE(w->lblConfig->text(), QStringLiteral("07"));
    QCOMPARE(w->lblOutput->text(), QStringLiteral("3F"));
    QCOMPARE(w->chbConfig[2]->text(), QStringLiteral("Output"));
    QCOMPARE(w->chbConfig[3]->text(), QStringLiteral("Input"));
    if (autoWrite)
        w->chbAuto->click();
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write Off"));

    QCheckBox* box = direction ? w->chbConfig[size_t(io)] : w->chbRegOutput[size_t(io)];
    box->click();
    QCOMPARE((direction ? w->lblConfig : w->lblOutput)->text(), label);
    QCOMPARE(box->text(), caption);
    QCOMPARE(b.sent(), packets);
    // A status of -1 means no command was sent, so panel 0 must still be empty.
    if (status < 0)
        QVERIFY(b.bar().panelText(0).isEmpty());
    else
        QVERIFY(b.statusShown(uint8_t(status)));
    // The adapter's register must now hold exactly the byte shown in the label, parsed as hex.
    if (autoWrite)
        QCOMPARE(int(direction ? b.adapter->gpioDirection() : b.adapter->gpioOutput()), label.toInt(nullptr, 16));
}

void TestGpio::writeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QString>("packets");
    QTest::addColumn<int>("status");

    // The buttons send the current bytes as they are: 07 to C0 and 3F to C2. Without an adapter
    // nothing is sent; status 170 and a message are shown instead.
    QTest::newRow("configure") << "btnConfigWrite" << true << "01 C0 07" << 81;
    QTest::newRow("write") << "btnGPIOWrite" << true << "01 C2 3F" << 80;
    QTest::newRow("configure, no adapter") << "btnConfigWrite" << false << "" << 170;
    QTest::newRow("write, no adapter") << "btnGPIOWrite" << false << "" << 170;
}

void TestGpio::writeButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, plugged);
    QFETCH(QString, packets);
    QFETCH(int, status);

    DialogBench b;
    TfrmGPIO* w = openGpio(b);
    QVERIFY(w);
    if (!plugged)
        b.unplug(b.id);
    w->findChild<QPushButton*>(button)->click();
    QCOMPARE(b.sent(), packets);
    QVERIFY(b.statusShown(uint8_t(status)));
    if (plugged) {
        // Only the register that the button writes changes; the other stays at the simulator's 00.
        QCOMPARE(int(b.adapter->gpioDirection()), button == u"btnConfigWrite" ? 0x07 : 0x00);
        QCOMPARE(int(b.adapter->gpioOutput()), button == u"btnGPIOWrite" ? 0x3F : 0x00);
    } else {
        QVERIFY(b.services.messages.contains(QStringLiteral("No Hardware connected")));
    }
}

// The port read back into lblOutput and the level boxes; with auto write
// on, filling the boxes must not write the port.
void TestGpio::readPort_data()
{
    // Once 07 and 3F are written, IO0..IO2 read back high and pin IO4 (0x10) is added: 0x07 | 0x10
    // = 0x17. Captions from IO5 down are Low High Low High High High.
    QTest::addColumn<bool>("configureFirst");
    QTest::addColumn<int>("pins");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("levels");

    // Every line an input until configured: the pins as they are.
    QTest::newRow("pins") << false << 0x2A << "2A" << "High Low High Low High Low";
    // IO0..IO2 driven high (07 / 3F written), IO3..IO5 read from the pins.
    QTest::newRow("outputs and pins") << true << 0x10 << "17" << "Low High Low High High High";
}

void TestGpio::readPort()
{
    QFETCH(bool, configureFirst);
    QFETCH(int, pins);
    QFETCH(QString, port);
    QFETCH(QString, levels);

    DialogBench b;
    TfrmGPIO* w = openGpio(b);
    QVERIFY(w);
    if (configureFirst) {
        w->btnConfigWrite->click();
        w->btnGPIOWrite->click();
    }
    b.adapter->setGpioPins(uint8_t(pins));
    // Auto write is on and the transcript is cleared before the read. So "01 C1" being the only
    // packet shows that filling the boxes wrote nothing.
    w->chbAuto->click();
    b.adapter->clearTranscript();

    w->btnRegReadGPIO->click();
    QCOMPARE(b.sent(), QStringLiteral("01 C1"));
    QCOMPARE(w->lblOutput->text(), port);
    QCOMPARE(captions(*w), levels);
    // Each level box is checked exactly when its bit in the byte that was read is set.
    for (int io = 0; io < 6; ++io)
        QCOMPARE(w->chbRegOutput[size_t(io)]->isChecked(), bool(port.toInt(nullptr, 16) & (1 << io)));
    QVERIFY(b.statusShown(core::status::GpioDataReceived));
}

void TestGpio::failedRead_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QString>("packets");

    QTest::newRow("empty reply") << true << "01 C1";
    QTest::newRow("no adapter") << false << "";
}

// Both failures show status 170. The label and boxes keep their starting 3F and all-High captions,
// even though the pins were set to 00.
void TestGpio::failedRead()
{
    QFETCH(bool, plugged);
    QFETCH(QString, packets);

    DialogBench b;
    TfrmGPIO* w = openGpio(b);
    QVERIFY(w);
    b.adapter->setGpioPins(0x00);
    if (plugged)
        b.adapter->injectFault(Fault::EmptyReply);
    else
        b.unplug(b.id);
    w->btnRegReadGPIO->click();
    QCOMPARE(b.sent(), packets);
    QVERIFY(b.statusShown(core::status::NoHardwareConnected));
    QCOMPARE(w->lblOutput->text(), QStringLiteral("3F"));
    QCOMPARE(captions(*w), QStringLiteral("High High High High High High"));
}

QTEST_MAIN(TestGpio)
#include "test_gpio.moc"
