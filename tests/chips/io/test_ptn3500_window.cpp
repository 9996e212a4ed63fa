// The PCA9500 / PCA9501 window, opened from the Device menu against a
// simulated PCA9501 at the window's start addresses (port 0x30, EEPROM
// 0xB0): the EEPROM grid and its transfers, the port and its LEDs, the data
// file, and closing without losing edits.

#include "chips/io/frm_ptn3500.h"
#include "chips/io/io_windows.h"
#include "chips/kit/led_switch.h"
#include "shell/i2c/window_bench.h"
#include "sim/pca9500.h"
#include "widgets/hex_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using i2c::TfrmPTN3500;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

struct PtnBench : WindowBench {
    sim::Pca9500Chip chip;
    QTemporaryDir dir;

    PtnBench()
    {
        i2c::registerIoWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        frmMain->show();
        plugged = plug();
        chip = sim::makePca9500(*sim::findPca9500Part("PCA9501"), 0x18, clock);
        // Fresh memory that is neither 0x00 nor 0xFF: a read that never
        // happened cannot look right.
        chip.eeprom->fill(0x3C);
        adapter().attach(chip.port);
        adapter().attach(chip.eeprom);
    }

    TfrmPTN3500* open(const QString& item = QStringLiteral("mnuPCA9500"))
    {
        return WindowBench::open<TfrmPTN3500>(item, QStringLiteral("frmPTN3500"));
    }

    QString status() { return panel(0); }
    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }

    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void clickCell(TfrmPTN3500* w, int row, int column)
    {
        const QModelIndex index = w->stgMemory->model()->index(row, column);
        QTest::mouseClick(w->stgMemory->viewport(), Qt::LeftButton, {}, w->stgMemory->visualRect(index).center());
    }
    // What a user's accepted cell edit does.
    static void editCell(TfrmPTN3500* w, int address, const QString& text)
    {
        QVERIFY(w->image().setData(w->image().hexIndex(address), text, Qt::EditRole));
    }
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

class TestPtn3500Window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bothItemsShowTheOneWindow();
    void eepromRoundTripWithPagedWritesAndVerify();
    void writeTimeBelowTheCycleStopsWriteAll();
    void byteOperationsUseTheClickedCell();
    void addressEdits();
    void addressEditsNeedTwoDigits();
    void portPacketsAndLeds();
    void failedTransfersAreNeverSuccess_data();
    void failedTransfersAreNeverSuccess();
    void dataFileRoundTrip();
    void badFileKeepsGridAndUnsavedEdits();
    void closingKeepsUnsavedEdits();
    void openCancelledFromTheKeyboardIsNoChange_data();
    void openCancelledFromTheKeyboardIsNoChange();
};

void TestPtn3500Window::bothItemsShowTheOneWindow()
{
    PtnBench b;
    TfrmPTN3500* w = b.open(QStringLiteral("mnuPCA9500"));
    QCOMPARE(b.open(QStringLiteral("mnuPCA9501")), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9500 / PCA9501 System Maintenance and Control Devices"));
    QVERIFY(w->subWindow()->isMaximized());
    QCOMPARE(w->edtAddress->text(), QStringLiteral("B0"));
    QCOMPARE(w->edtIOAddress->text(), QStringLiteral("30"));
    QCOMPARE(w->edtIO->text(), QStringLiteral("FF"));
    QCOMPARE(w->spnCycleTime->value(), 10);
    QCOMPARE(w->lblWord->text(), QStringLiteral("00h    0d"));
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write On"));
    QVERIFY(w->chbAuto->isLit());
    for (kit::LedSwitch* led : w->chbP)
        QVERIFY(led->isLit());
    QCOMPARE(w->stgMemory->model()->rowCount(), 16);
    QCOMPARE(w->stgMemory->model()->headerData(15, Qt::Vertical).toString(), QStringLiteral("F"));
    QCOMPARE(w->stgMemory->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("A"));
    QCOMPARE(w->stgMemory->model()->index(15, 15).data().toString(), QStringLiteral("FF"));
    QVERIFY(!w->DataChanged());
    QVERIFY(b.sent().empty());
}

// Write All sends 64 pages of 4 with the write time after each, the chip
// then holds the grid; Verify agrees, and names the first difference once
// the chip changes.
void TestPtn3500Window::eepromRoundTripWithPagedWritesAndVerify()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    for (int i = 0; i < 256; ++i)
        w->image().setByte(i, uint8_t(i ^ 0x5A));

    w->btnWrite->click();
    const auto sent = b.sent();
    QCOMPARE(sent.size(), size_t(64));
    QCOMPARE(sent[0], bytes("01 00 00 05 B0 00 5A 5B 58 59"));
    QCOMPARE(sent[10], bytes("01 00 00 05 B0 28 72 73 70 71"));
    QCOMPARE(sent[63], bytes("01 00 00 05 B0 FC A6 A7 A4 A5"));
    QCOMPARE(b.services.sleeps, QList<int>(64, 10));
    QCOMPARE(b.chip.eeprom->writeCycles(), size_t(64));
    for (int i = 0; i < 256; ++i)
        QCOMPARE(b.chip.eeprom->byte(size_t(i)), uint8_t(i ^ 0x5A));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelMessage), 220);
    QVERIFY(b.adapter().protocolErrors().empty());

    b.clock.advanceMs(10);
    b.adapter().clearTranscript();
    w->btnVerify->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 01 00 B0 B1 00")});
    QCOMPARE(b.status(), QStringLiteral("Verification Successful"));
    QVERIFY(b.services.messages.isEmpty());

    b.chip.eeprom->setByte(0x2A, 0x11);
    b.chip.eeprom->setByte(0x80, 0x22);
    w->btnVerify->click();
    QCOMPARE(b.services.messages,
             QStringList{QStringLiteral("Device failed Verify at Address 0x2A\nRead value=0x11\nCorrect value=0x70")});
    QCOMPARE(b.status(), QStringLiteral("Verification Error"));
    QVERIFY(w->stgMemory->isEnabled());

    // Read All brings the chip's bytes into the grid; now they agree.
    b.adapter().clearTranscript();
    w->btnRead->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 01 00 B0 B1 00")});
    QCOMPARE(w->image().byte(0x2A), uint8_t(0x11));
    QCOMPARE(w->image().byte(0x80), uint8_t(0x22));
    QCOMPARE(w->image().byte(0xFF), uint8_t(0xA5));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    w->btnVerify->click();
    QCOMPARE(b.status(), QStringLiteral("Verification Successful"));
    // Reading the chip is no edit.
    QVERIFY(!w->DataChanged());
}

// With no wait the second page meets the chip in its write cycle: Write All
// stops there, the progress panel closes and every button works again.
void TestPtn3500Window::writeTimeBelowTheCycleStopsWriteAll()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    QCOMPARE(w->spnCycleTime->styleSheet(), QString());
    w->spnCycleTime->setValue(0);
    QVERIFY(w->spnCycleTime->styleSheet().contains(QStringLiteral("color")));
    w->image().fillAll(0x96);

    w->btnWrite->click();
    QCOMPARE(b.sent().size(), size_t(2));
    QCOMPARE(b.sent()[1], bytes("01 00 00 05 B0 04 96 96 96 96"));
    QCOMPARE(b.services.totalSleepMs(), 0);
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));
    QCOMPARE(b.chip.eeprom->byte(3), uint8_t(0x96));
    QCOMPARE(b.chip.eeprom->byte(4), uint8_t(0x3C));
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);

    w->spnCycleTime->setValue(9);
    QVERIFY(w->spnCycleTime->styleSheet().contains(QStringLiteral("color")));
    w->spnCycleTime->setValue(10);
    QCOMPARE(w->spnCycleTime->styleSheet(), QString());
    b.clock.advanceMs(10);
    for (QPushButton* button : {w->btnWrite, w->btnRead, w->btnReadOne, w->btnWriteOne}) {
        b.adapter().clearTranscript();
        button->click();
        QVERIFY2(!b.sent().empty(), qPrintable(button->objectName()));
        b.clock.advanceMs(10);
    }
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    QCOMPARE(b.chip.eeprom->byte(0xFF), uint8_t(0x96));
}

void TestPtn3500Window::byteOperationsUseTheClickedCell()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    b.chip.eeprom->setByte(0x1F, 0x6B);
    // The row labelled 1, the column labelled F.
    PtnBench::clickCell(w, 1, 15);
    QCOMPARE(w->GridRow(), 2);
    QCOMPARE(w->GridCol(), 16);
    QCOMPARE(w->WordAddress(), 0x1F);
    QCOMPARE(w->lblWord->text(), QStringLiteral("1Fh     31d"));

    w->btnReadOne->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 01 B0 B1 1F")});
    QCOMPARE(w->stgMemory->model()->index(1, 15).data().toString(), QStringLiteral("6B"));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));

    // An emptied cell becomes FF when accepted, one digit gets a leading 0.
    PtnBench::editCell(w, 0x1F, QString());
    QCOMPARE(w->image().byte(0x1F), uint8_t(0xFF));
    PtnBench::editCell(w, 0x1F, QStringLiteral("A"));
    QCOMPARE(w->stgMemory->model()->index(1, 15).data().toString(), QStringLiteral("0A"));
    QVERIFY(w->DataChanged());
    // Text that is not hex is refused by the cell.
    QVERIFY(!w->image().setData(w->image().hexIndex(0x1F), QStringLiteral("G1"), Qt::EditRole));
    QCOMPARE(w->image().byte(0x1F), uint8_t(0x0A));

    b.adapter().clearTranscript();
    w->btnWriteOne->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 B0 1F 0A")});
    b.clock.advanceMs(10);
    QCOMPARE(b.chip.eeprom->byte(0x1F), uint8_t(0x0A));
    QCOMPARE(b.chip.eeprom->byte(0x1E), uint8_t(0x3C));

    // Set Data fills the grid with the preset; leaving it empty gives FF.
    PtnBench::type(w->edtPreset, QStringLiteral("7"));
    w->btnSet->click();
    QCOMPARE(w->edtPreset->text(), QStringLiteral("07"));
    QCOMPARE(w->image().byte(0x00), uint8_t(0x07));
    QCOMPARE(w->image().byte(0xFF), uint8_t(0x07));
}

// An EEPROM address below 0x80 and a port address from 0x80 are warned
// about and still used; bit 0 picks write or read.
void TestPtn3500Window::addressEdits()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    PtnBench::type(w->edtAddress, QStringLiteral("7F"));
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("Invalid Address Entered for EEPROM")});
    QCOMPARE(w->EEPROMAddress(), uint8_t(0x7E));
    w->btnReadOne->click();
    w->btnWriteOne->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 7E 7F 00"), bytes("01 00 00 02 7E 00 FF")}));
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));

    b.services.clear();
    b.adapter().clearTranscript();
    PtnBench::type(w->edtIOAddress, QStringLiteral("31"));
    QVERIFY(b.services.messages.isEmpty());
    QCOMPARE(w->IOAddress(), uint8_t(0x30));
    w->btnIOWrite->click();
    w->btnIORead->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 01 30 FF"), bytes("01 20 00 01 31")}));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));

    PtnBench::type(w->edtIOAddress, QStringLiteral("B0"));
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("Invalid Address Entered for IO Expander")});
    QCOMPARE(w->IOAddress(), uint8_t(0xB0));
}

// Anything but two hex digits in an address edit refuses the operation
// before any traffic, and every button works afterwards: no text can
// reach the bus as another address (the general call above all).
void TestPtn3500Window::addressEditsNeedTwoDigits()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    PtnBench::type(w->edtAddress, QStringLiteral("B00"));
    QCOMPARE(w->edtAddress->text(), QStringLiteral("B0"));
    PtnBench::type(w->edtAddress, QStringLiteral("x"));
    QCOMPARE(w->edtAddress->text(), QStringLiteral("B0"));

    PtnBench::type(w->edtAddress, QStringLiteral("B"));
    b.services.clear();
    for (QPushButton* button : {w->btnRead, w->btnReadOne, w->btnWriteOne, w->btnWrite, w->btnVerify})
        button->click();
    QVERIFY(b.sent().empty());
    QCOMPARE(b.services.messages.size(), 5);
    QCOMPARE(b.services.messages[0], QStringLiteral("The EEPROM address \"B\" is not two hex digits."));

    w->edtIOAddress->clear();
    b.services.clear();
    w->btnIOWrite->click();
    w->btnIORead->click();
    w->chbP[0]->click();
    QVERIFY(b.sent().empty());
    QCOMPARE(b.services.messages,
             QStringList(3, QStringLiteral("The I/O address \"\" is not two hex digits.")));

    // Two digits that name the general call are refused as well.
    PtnBench::type(w->edtAddress, QStringLiteral("01"));
    PtnBench::type(w->edtIOAddress, QStringLiteral("00"));
    b.services.clear();
    w->btnWriteOne->click();
    w->btnIOWrite->click();
    QVERIFY(b.sent().empty());
    QCOMPARE(b.services.messages,
             (QStringList{QStringLiteral("The EEPROM address \"01\" is the general call address, which every device answers."),
                          QStringLiteral("The I/O address \"00\" is the general call address, which every device answers.")}));

    PtnBench::type(w->edtAddress, QStringLiteral("B0"));
    PtnBench::type(w->edtIOAddress, QStringLiteral("30"));
    for (QPushButton* button : {w->btnRead, w->btnIOWrite}) {
        b.adapter().clearTranscript();
        button->click();
        QCOMPARE(b.sent().size(), size_t(1));
    }
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
}

void TestPtn3500Window::portPacketsAndLeds()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    // With Auto Write on, a click on P3 shows F7 and writes it, once.
    w->chbP[3]->click();
    QCOMPARE(w->edtIO->text(), QStringLiteral("F7"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 30 F7")});
    QCOMPARE(b.chip.port->latch(0), uint8_t(0xF7));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    QVERIFY(w->grbIO->isEnabled());

    // A typed value lights the LEDs by its bits and is written.
    b.adapter().clearTranscript();
    PtnBench::type(w->edtIO, QStringLiteral("5a"));
    QCOMPARE(w->edtIO->text(), QStringLiteral("5A"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 30 5A")});
    for (int n = 0; n < 8; ++n)
        QCOMPARE(w->chbP[n]->isLit(), bool(0x5A & (1 << n)));

    // Read IO shows the pins (P7 and P0 pulled low outside) and writes nothing.
    b.chip.port->setLatch(0, 0xFF);
    b.chip.port->setOutsidePins(0, 0x7E);
    b.adapter().clearTranscript();
    w->btnIORead->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 20 00 01 31")});
    QCOMPARE(w->edtIO->text(), QStringLiteral("7E"));
    QVERIFY(!w->chbP[7]->isLit());
    QVERIFY(w->chbP[6]->isLit());
    QVERIFY(!w->chbP[0]->isLit());

    // Auto Write off: the LEDs change the value and send nothing.
    w->chbAuto->click();
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write Off"));
    b.adapter().clearTranscript();
    w->chbP[1]->click();
    QCOMPARE(w->edtIO->text(), QStringLiteral("7C"));
    QVERIFY(b.sent().empty());
    w->btnIOWrite->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 30 7C")});
    w->chbAuto->click();
    QCOMPARE(w->chbAuto->text(), QStringLiteral("Auto Write On"));
}

void TestPtn3500Window::failedTransfersAreNeverSuccess_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("packets");
    QTest::addColumn<QString>("status");
    const int shortSend = int(Fault::ShortSend), emptyReply = int(Fault::EmptyReply);
    const int shortReply = int(Fault::ShortReply), nack = int(Fault::NackAddress);
    const QString hnd = QStringLiteral("Hardware Not Detected");
    QTest::newRow("Read All, short send") << "btnRead" << shortSend << 5 << 1 << hnd;
    QTest::newRow("Read All, reply of 100 bytes") << "btnRead" << shortReply << 100 << 1 << hnd;
    QTest::newRow("Read Byte, status only") << "btnReadOne" << shortReply << 1 << 1 << hnd;
    QTest::newRow("Write Byte, no reply") << "btnWriteOne" << emptyReply << 0 << 1 << hnd;
    QTest::newRow("Write All, page 0 cut short") << "btnWrite" << shortSend << 9 << 1 << hnd;
    QTest::newRow("Write All, page 0 unanswered") << "btnWrite" << emptyReply << 0 << 1 << hnd;
    QTest::newRow("Write All, NACK") << "btnWrite" << nack << 0 << 1 << QStringLiteral("Address not acknowledged");
    QTest::newRow("Verify, reply of 200 bytes") << "btnVerify" << shortReply << 200 << 1 << hnd;
    QTest::newRow("Write IO, short send") << "btnIOWrite" << shortSend << 3 << 1 << hnd;
    QTest::newRow("Write IO, no reply") << "btnIOWrite" << emptyReply << 0 << 1 << hnd;
    QTest::newRow("Read IO, status only") << "btnIORead" << shortReply << 1 << 1 << hnd;
}

// A transfer that did not go through whole is reported as a failure and
// leaves the grid and the port display as they were.
void TestPtn3500Window::failedTransfersAreNeverSuccess()
{
    QFETCH(QString, button);
    QFETCH(int, fault);
    QFETCH(int, n);
    QFETCH(int, packets);
    QFETCH(QString, status);
    PtnBench b;
    TfrmPTN3500* w = b.open();
    b.chip.port->setOutsidePins(0, 0x0F);
    w->image().fillAll(0x81);
    b.adapter().injectFault(Fault(fault), size_t(n));
    w->findChild<QPushButton*>(button)->click();
    QCOMPARE(int(b.sent().size()), packets);
    QCOMPARE(b.status(), status);
    QCOMPARE(w->image().byte(0x00), uint8_t(0x81));
    QCOMPARE(w->image().byte(0xFF), uint8_t(0x81));
    QCOMPARE(w->edtIO->text(), QStringLiteral("FF"));
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
    QVERIFY(w->stgMemory->isEnabled());
    // Everything works again afterwards.
    b.adapter().clearFaults();
    b.adapter().clearReplies();
    b.clock.advanceMs(10);
    b.adapter().clearTranscript();
    w->btnRead->click();
    QCOMPARE(b.sent().size(), size_t(1));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
}

// Save, change, open: the grid, both addresses, the write time and the
// port come back, the caption names the file, and Save then writes to it
// without a dialog.
void TestPtn3500Window::dataFileRoundTrip()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    for (int i = 0; i < 256; ++i)
        w->image().setByte(i, uint8_t(255 - i));
    PtnBench::type(w->edtAddress, QStringLiteral("B2"));
    PtnBench::type(w->edtIOAddress, QStringLiteral("33"));
    w->chbAuto->click();   // off: the typed port value is not written
    PtnBench::type(w->edtIO, QStringLiteral("A5"));
    w->spnCycleTime->setValue(25);
    QVERIFY(w->DataChanged());

    const QString file = b.path("board.mem");
    b.services.saveNames.enqueue(file);
    w->mnuSaveAs->trigger();
    QCOMPARE(b.services.saveDialogs.size(), 1);
    QCOMPARE(b.services.saveDialogs[0].title, QStringLiteral("Save As..."));
    QCOMPARE(b.services.saveDialogs[0].filter, QStringLiteral("Mem files (*.mem)"));
    QVERIFY(!w->DataChanged());
    const QByteArray saved = readFile(file);
    QCOMPARE(saved.size(), 284);
    QCOMPARE(saved.left(26), QByteArray::fromHex("B0 50 54 4E 33 35 30 30 B1 64 61 74 61 66 69 6C 65 33"
                                                 "B2 00 19 00 00 01 FF FE"));
    QCOMPARE(saved.right(5), QByteArray::fromHex("00 32 00 A5 00"));
    QVERIFY(b.sent().empty());

    // Change everything, then open the file again with Auto Write on.
    w->image().fillAll(0x00);
    PtnBench::type(w->edtAddress, QStringLiteral("C0"));
    PtnBench::type(w->edtIOAddress, QStringLiteral("40"));
    PtnBench::type(w->edtIO, QStringLiteral("11"));
    w->spnCycleTime->setValue(3);
    w->chbAuto->click();
    b.services.clear();
    b.services.openNames.enqueue(file);
    w->mnuOpen->trigger();
    QCOMPARE(b.services.openDialogs[0].title, QStringLiteral("Open PTN350x Data File"));
    QCOMPARE(b.services.openDialogs[0].filter, QStringLiteral("Mem Files (*.mem)"));
    QCOMPARE(w->image().byte(0x00), uint8_t(0xFF));
    QCOMPARE(w->image().byte(0xFF), uint8_t(0x00));
    QCOMPARE(w->edtAddress->text(), QStringLiteral("B2"));
    QCOMPARE(w->edtIOAddress->text(), QStringLiteral("32"));
    QCOMPARE(w->edtIO->text(), QStringLiteral("A5"));
    QCOMPARE(w->spnCycleTime->value(), 25);
    QCOMPARE(w->windowTitle(), QStringLiteral("board.mem"));
    QVERIFY(!w->DataChanged());
    // With Auto Write lit the port value is written, once.
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 01 32 A5")});

    // Ctrl+S writes straight back; a longer file there is replaced whole.
    QFile longer(file);
    QVERIFY(longer.open(QIODevice::Append));
    longer.write(QByteArray(500, 'x'));
    longer.close();
    w->image().setByte(0x10, 0x42);
    w->mnuSave->trigger();
    QCOMPARE(b.services.saveDialogs.size(), 0);
    const QByteArray again = readFile(file);
    QCOMPARE(again.size(), 284);
    QCOMPARE(uint8_t(again[24 + 0x10]), uint8_t(0x42));
    QCOMPARE(b.services.saveDialogs.size(), 0);

    // The next dialog shows the title the save left.
    b.services.saveNames.enqueue(b.path("copy.mem"));
    w->mnuSaveAs->trigger();
    QCOMPARE(b.services.saveDialogs[0].title, QStringLiteral("Save PTN350x Data As"));
    QCOMPARE(w->fileName(), QFileInfo(b.path("copy.mem")).absoluteFilePath());
}

// A refused file changes nothing: the grid stays, and the edits in it still
// count as unsaved.
void TestPtn3500Window::badFileKeepsGridAndUnsavedEdits()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    const QString bad = b.path("bad.mem");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xB0PTN3500\xB1" "datafile2", 18) + QByteArray(266, '\0'));
    f.close();
    const QString cut = b.path("cut.mem");
    QFile g(cut);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(QByteArray::fromHex("B0 50 54 4E 33 35 30 30 B1 64 61 74 61 66 69 6C 65 33 B0 00 0A 00 00 01 12 34"));
    g.close();

    PtnBench::editCell(w, 0x05, QStringLiteral("5A"));
    QVERIFY(w->DataChanged());
    b.services.openNames.enqueue(bad);
    w->mnuOpen->trigger();
    QCOMPARE(b.bar().panelText(0), QStringLiteral("<FONT color=\"clRed\"> Invalid Data File</FONT>"));
    b.services.openNames.enqueue(cut);
    w->mnuOpen->trigger();
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("Read beyond end of file")});
    QCOMPARE(w->image().byte(0x05), uint8_t(0x5A));
    QCOMPARE(w->image().byte(0x00), uint8_t(0xFF));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9500 / PCA9501 System Maintenance and Control Devices"));
    QVERIFY(w->DataChanged());
    QVERIFY(w->fileName().isEmpty());
    QVERIFY(b.sent().empty());
}

// "Save changes?": Cancel keeps the window; Yes with the save dialog
// cancelled keeps it too; Yes with a file saves and closes.
void TestPtn3500Window::closingKeepsUnsavedEdits()
{
    PtnBench b;
    TfrmPTN3500* w = b.open();
    QPointer<TfrmPTN3500> alive(w);
    // A key typed into the window counts as a change.
    w->stgMemory->setFocus();
    QTest::keyClick(w->stgMemory, Qt::Key_Tab);
    QVERIFY(w->DataChanged());

    b.services.answers.enqueue(Services::Answer::Cancel);
    w->mnuClose->trigger();
    b.settle();
    QVERIFY(alive);
    QCOMPARE(b.services.questions.size(), 1);
    QCOMPARE(b.services.questions[0].text, QStringLiteral("Save changes?"));
    QVERIFY(b.services.questions[0].withCancel);

    b.services.answers.enqueue(Services::Answer::Yes);
    b.services.saveNames.enqueue(QString());   // the dialog is cancelled
    w->mnuClose->trigger();
    b.settle();
    QVERIFY(alive);
    QVERIFY(w->DataChanged());

    const QString file = b.path("kept.mem");
    b.services.answers.enqueue(Services::Answer::Yes);
    b.services.saveNames.enqueue(file);
    w->mnuClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    QCOMPARE(readFile(file).size(), 284);
    QVERIFY(!b.frmMain->form(QStringLiteral("frmPTN3500")));
}

void TestPtn3500Window::openCancelledFromTheKeyboardIsNoChange_data()
{
    QTest::addColumn<bool>("altF");
    QTest::newRow("File clicked, Down, Return") << false;
    QTest::newRow("Alt+F, Return") << true;
}

// Keys given to the File menu are no typing into the window: File, Open
// with the keyboard, Escape in the dialog, and the window closes without
// asking.
void TestPtn3500Window::openCancelledFromTheKeyboardIsNoChange()
{
    QFETCH(bool, altF);
    PtnBench b;
    TfrmPTN3500* w = b.open();
    QPointer<TfrmPTN3500> alive(w);
    QVERIFY(!w->DataChanged());
    QMenuBar* bar = b.frmMain->menuBar();
    QAction* fileTitle = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(w->mnuOpen))
            fileTitle = a;
    QVERIFY(fileTitle);
    QWindow* main = b.frmMain->windowHandle();
    if (altF) {
        QTest::keyClick(main, Qt::Key_F, Qt::AltModifier);
    } else {
        const QPoint title = bar->mapTo(b.frmMain.get(), bar->actionGeometry(fileTitle).center());
        QTest::mouseClick(main, Qt::LeftButton, {}, title);
    }
    b.settle();
    QWidget* popup = QApplication::activePopupWidget();
    QCOMPARE(popup, fileTitle->menu());
    if (!altF)
        QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
    QCOMPARE(fileTitle->menu()->activeAction(), w->mnuOpen);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);  // Open
    b.settle();
    QCOMPARE(b.services.openDialogs.size(), 1);  // Escape: no file
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!w->DataChanged());

    w->mnuClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    QCOMPARE(b.services.questions.size(), 0);
}

QTEST_MAIN(TestPtn3500Window)
#include "test_ptn3500_window.moc"
