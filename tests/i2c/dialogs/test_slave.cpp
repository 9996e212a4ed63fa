// I²C Slave Control against the simulated adapter in slave mode, with an
// external master writing its buffer.

#include "dialogs_bench.h"

#include "i2c/dialogs/frm_slave.h"
#include "core/hex_text.h"
#include "widgets/hex_edit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using i2c::TfrmSlave;
using Fault = sim::SimI2cAdapter::Fault;

namespace {
// The launcher returns the form opened from the "mnuSlaveDevice" item; qobject_cast yields null if
// that form is not a TfrmSlave, which is why every test checks the pointer with QVERIFY before
// using it.
TfrmSlave* openSlave(DialogBench& b)
{
    return qobject_cast<TfrmSlave*>(b.frmMain->launch(QStringLiteral("mnuSlaveDevice")));
}

// Goes through the form's own byteRow and byteColumn, so the tests name buffer bytes 0 to 255 and
// not grid coordinates. Row 0 and column 0 of the grid hold the headers shown in startState.
QString cell(const TfrmSlave& w, int i)
{
    return w.stgMemory->item(TfrmSlave::byteRow(i), TfrmSlave::byteColumn(i))->text();
}

QColor cellColour(const TfrmSlave& w, int i)
{
    return w.stgMemory->item(TfrmSlave::byteRow(i), TfrmSlave::byteColumn(i))->background().color();
}

// Colours that sizeColoursCells expects: after a size of 16, bytes 0 to 15 are white and bytes 16
// to 255 are gray.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGray(0x80, 0x80, 0x80);
} // namespace

// Each test builds its own DialogBench, so no adapter state, transcript or message carries over
// from one test to the next.
class TestSlave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void commands_data();
    void commands();
    void sizeColoursCells();
    void sizeExitRule_data();
    void sizeExitRule();
    void readBuffer_data();
    void readBuffer();
    void closeButtonAndCloseBox();
};

void TestSlave::startState()
{
    DialogBench b;
    TfrmSlave* w = openSlave(b);
    QVERIFY(w);
    QCOMPARE(w->edtSlaveAddress->text(), QStringLiteral("A0"));
    QCOMPARE(w->edtSlaveSize->text(), QStringLiteral("256"));
    QCOMPARE(w->edtSlaveBuffer->text(), QStringLiteral("FF"));
    // Seventeen rows and columns: sixteen of bytes plus one header. Row 1 of column 0 reads "00",
    // row 16 reads "0F", and column 16 of row 0 reads "0F".
    QCOMPARE(w->stgMemory->rowCount(), 17);
    QCOMPARE(w->stgMemory->columnCount(), 17);
    QCOMPARE(w->stgMemory->item(1, 0)->text(), QStringLiteral("00"));
    QCOMPARE(w->stgMemory->item(16, 0)->text(), QStringLiteral("0F"));
    QCOMPARE(w->stgMemory->item(0, 16)->text(), QStringLiteral("0F"));
    for (int i = 0; i < TfrmSlave::kBufferSize; ++i)
        QCOMPARE(cell(*w, i), QStringLiteral("FF"));
    QCOMPARE(w->lblHint->text(), QStringLiteral("Firmware version 2.3 or later is required for Slave Control"));
}

// Each button with what its edit holds: the exit rules tidy the text first,
// and a text that holds no value sends nothing.
void TestSlave::commands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    // The bytes sent, in hex, with " | " between packets (as at the end of readBuffer); empty when
    // nothing went out.
    QTest::addColumn<QString>("packets");
    QTest::addColumn<int>("status");   // -1: nothing shown
    QTest::addColumn<QString>("after");

    // The address goes out with bit 0 cleared while the edit keeps what was typed: A1 is sent as
    // A0, and an empty text, tidied to FF, is sent as FE.
    QTest::newRow("enable slave") << "btnSlaveMode" << "edtSlaveAddress" << "A1" << "01 55 A0" << 96 << "A1";
    QTest::newRow("enable slave, empty address") << "btnSlaveMode" << "edtSlaveAddress" << "" << "01 55 FE" << 96 << "FF";
    QTest::newRow("enable slave, one digit") << "btnSlaveMode" << "edtSlaveAddress" << "6" << "01 55 06" << 96 << "06";
    // G1 holds no value, so nothing is sent, no status is shown and one message box appears.
    QTest::newRow("enable slave, not hex") << "btnSlaveMode" << "edtSlaveAddress" << "G1" << "" << -1 << "G1";
    QTest::newRow("enable master") << "btnMaster" << "" << "" << "01 56" << 97 << "";
    QTest::newRow("idle") << "btnSlaveIdle" << "" << "" << "01 57" << 98 << "";
    QTest::newRow("resume") << "btnResume" << "" << "" << "01 58" << 96 << "";
    // 300 goes out unclipped as the two bytes 01 2C (0x012C), yet the edit reads 256 afterwards;
    // 16 goes out as 00 10.
    QTest::newRow("size 300") << "btnSlaveSize" << "edtSlaveSize" << "300" << "01 5A 01 2C" << 99 << "256";
    QTest::newRow("size 16") << "btnSlaveSize" << "edtSlaveSize" << "16" << "01 5A 00 10" << 99 << "16";
    // An empty size sends nothing, whether for Size here or for Read All below.
    QTest::newRow("size empty") << "btnSlaveSize" << "edtSlaveSize" << "" << "" << -1 << "";
    QTest::newRow("fill") << "btnSetSlaveBuffer" << "edtSlaveBuffer" << "7E" << "01 5B 7E" << 100 << "7E";
    // An empty fill is tidied to FF and sends FF.
    QTest::newRow("fill, empty") << "btnSetSlaveBuffer" << "edtSlaveBuffer" << "" << "01 5B FF" << 100 << "FF";
    QTest::newRow("read, size empty") << "btnReadAll" << "edtSlaveSize" << "" << "" << -1 << "";
}

void TestSlave::commands()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, packets);
    QFETCH(int, status);
    QFETCH(QString, after);

    DialogBench b;
    TfrmSlave* w = openSlave(b);
    QVERIFY(w);
    // An empty edit name marks a button that takes no text.
    QLineEdit* e = edit.isEmpty() ? nullptr : w->findChild<QLineEdit*>(edit);
    if (e)
        e->setText(text);  // from code: gets past the key filter, as a stored text would
    w->findChild<QPushButton*>(button)->click();
    QCOMPARE(b.sent(), packets);
    // A negative status stands for a refused input: the status panel stays empty and a single
    // message box is raised instead.
    if (status < 0) {
        QVERIFY(b.bar().panelText(0).isEmpty());
        QCOMPARE(b.services.messages.size(), 1);
    } else {
        QVERIFY(b.statusShown(uint8_t(status)));
        QVERIFY(b.services.messages.isEmpty());
    }
    if (e)
        QCOMPARE(e->text(), after);
    // Every command's one reply byte was read.
    QCOMPARE(int(b.adapter->pendingReplyBytes()), 0);
    // Besides the reply bytes, the simulated adapter must have seen no malformed packet.
    QVERIFY(b.adapter->protocolErrors().empty());

    // Seventeen columns of one width, each showing its two digits whole.
    b.frmMain->resize(1100, 760);
    // Shown and processed so that the layout gives the grid its real column widths.
    b.frmMain->show();
    QCoreApplication::processEvents();
    QTableWidget* grid = w->stgMemory;
    for (int c = 1; c < 17; ++c)
        QCOMPARE(grid->columnWidth(c), grid->columnWidth(0));
    // The option takes the grid's font, so the delegate's size hint measures the digits as the
    // grid draws them.
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.font = grid->font();
    // Puts each byte's own index in every cell (171 becomes "AB"), so every two-digit pair is
    // measured. This overwrites the cells, so it runs only after the checks above.
    for (int i = 0; i < 256; ++i) {
        QTableWidgetItem* item = grid->item(TfrmSlave::byteRow(i), TfrmSlave::byteColumn(i));
        item->setText(QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper());
        const int need = grid->itemDelegate()->sizeHint(option, grid->indexFromItem(item)).width();
        QVERIFY2(need <= grid->columnWidth(1) - 1, qPrintable(item->text()));
    }
}

void TestSlave::sizeColoursCells()
{
    DialogBench b;
    TfrmSlave* w = openSlave(b);
    QVERIFY(w);
    w->edtSlaveSize->setText(QStringLiteral("16"));
    w->btnSlaveSize->click();
    // The size reaches the adapter as well as the cells.
    QCOMPARE(int(b.adapter->slaveSize()), 16);
    QCOMPARE(cellColour(*w, 15), kWhite);
    QCOMPARE(cellColour(*w, 16), kGray);
    QCOMPARE(cellColour(*w, 255), kGray);

    // 300 lies beyond the 256-byte buffer, so every cell turns white.
    w->edtSlaveSize->setText(QStringLiteral("300"));
    w->btnSlaveSize->click();
    for (int i = 0; i < TfrmSlave::kBufferSize; ++i)
        QCOMPARE(cellColour(*w, i), kWhite);

    // Without an adapter the status says so; the cells follow the size all the same.
    b.unplug(b.id);
    // With the adapter unplugged the colours still follow the size: byte 0 is white and byte 1 is
    // gray.
    w->edtSlaveSize->setText(QStringLiteral("1"));
    w->btnSlaveSize->click();
    QVERIFY(b.statusShown(core::status::HardwareNotDetected));
    QCOMPARE(cellColour(*w, 0), kWhite);
    QCOMPARE(cellColour(*w, 1), kGray);
}

void TestSlave::sizeExitRule_data()
{
    // The size edit's rules: the key filter drops letters and any fourth digit, and on leaving,
    // the value is kept within 1 to 256.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    QTest::newRow("0") << "0" << "1";
    QTest::newRow("257") << "257" << "256";
    QTest::newRow("999") << "999" << "256";
    QTest::newRow("256") << "256" << "256";
    QTest::newRow("12") << "12" << "12";
    QTest::newRow("letters refused") << "1a2" << "12";
    QTest::newRow("four digits cut") << "1234" << "123";
}

void TestSlave::sizeExitRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);

    DialogBench b;
    TfrmSlave* w = openSlave(b);
    QVERIFY(w);
    // Cleared and typed key by key, unlike commands, which uses setText, so the key filter sees
    // every character.
    w->edtSlaveSize->clear();
    QTest::keyClicks(w->edtSlaveSize, typed);
    // The FocusOut event is sent straight to the edit, so the exit rule runs without a shown
    // window or a real change of focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w->edtSlaveSize, &leave);
    QCOMPARE(w->edtSlaveSize->text(), after);
    // Tidying the text on leave must not talk to the adapter.
    QVERIFY(b.adapter->sentPackets().empty());
}

// An external master writes the slave buffer; Read shows what it wrote, or
// on a short reply nothing new and the failure.
void TestSlave::readBuffer_data()
{
    QTest::addColumn<QString>("size");
    // The number of bytes the adapter returns when a short reply is injected.
    QTest::addColumn<int>("shortReply");  // -1: whole reply
    QTest::addColumn<QString>("readPacket");
    QTest::addColumn<int>("shown");       // bytes shown from the buffer
    QTest::addColumn<int>("status");

    QTest::newRow("16 bytes") << "16" << -1 << "01 59 00 10" << 16 << 101;
    QTest::newRow("whole buffer") << "256" << -1 << "01 59 01 00" << 256 << 101;
    // A size of 300 is capped to the 256-byte buffer in the read request (01 00).
    QTest::newRow("size above the buffer") << "300" << -1 << "01 59 01 00" << 256 << 101;
    // On a short or empty reply no cell changes and status 255 is shown.
    QTest::newRow("short reply") << "16" << 10 << "01 59 00 10" << 0 << 255;
    QTest::newRow("empty reply") << "16" << 0 << "01 59 00 10" << 0 << 255;
}

void TestSlave::readBuffer()
{
    QFETCH(QString, size);
    QFETCH(int, shortReply);
    QFETCH(QString, readPacket);
    QFETCH(int, shown);
    QFETCH(int, status);

    DialogBench b;
    TfrmSlave* w = openSlave(b);
    QVERIFY(w);
    // Puts the adapter in slave mode at 60 and fills its buffer with 5A, then checks that exactly
    // these two packets were sent.
    w->edtSlaveAddress->setText(QStringLiteral("60"));
    w->btnSlaveMode->click();
    w->edtSlaveBuffer->setText(QStringLiteral("5A"));
    w->btnSetSlaveBuffer->click();
    QCOMPARE(b.sent(), QStringLiteral("01 55 60 | 01 5B 5A"));

    // A pattern that differs from the fill, truncated to a byte: i = 40 gives 281, which is 0x19.
    std::vector<uint8_t> incoming(256);
    for (size_t i = 0; i < incoming.size(); ++i)
        incoming[i] = uint8_t(i * 7 + 1);
    incoming.resize(200);  // the rest keeps the fill
    // Only 200 bytes are written, so buffer bytes 200 to 255 keep the 5A fill.
    QVERIFY(b.adapter->externalMasterWrite(0x30, incoming));
    // Cleared so that b.sent() below holds only the read request.
    b.adapter->clearTranscript();

    w->edtSlaveSize->setText(size);
    if (shortReply >= 0)
        b.adapter->injectFault(Fault::ShortReply, size_t(shortReply));
    w->btnReadAll->click();
    QCOMPARE(b.sent(), readPacket);
    QVERIFY(b.statusShown(uint8_t(status)));
    // Cells below `shown` hold what the master wrote, or 5A past byte 199; the rest still show the
    // grid's starting FF. With "16 bytes", cell 15 shows 6A (15*7+1 = 106) and cell 16 stays FF.
    for (int i = 0; i < TfrmSlave::kBufferSize; ++i) {
        const uint8_t expected = i < 200 ? incoming[size_t(i)] : 0x5A;
        QCOMPARE(cell(*w, i), i < shown ? QString::fromStdString(core::hexByte(expected)) : QStringLiteral("FF"));
    }
}

void TestSlave::closeButtonAndCloseBox()
{
    DialogBench b;
    TfrmSlave* w = openSlave(b);
    QVERIFY(w);
    // Slave mode is enabled at the default address A0.
    w->btnSlaveMode->click();
    QVERIFY(b.adapter->slaveEnabled());

    // The close box leaves the adapter a slave.
    QPointer<TfrmSlave> first = w;
    w->subWindow()->close();
    // The close only schedules the deletion; this runs it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(b.adapter->slaveEnabled());
    // The close box sent nothing beyond the earlier enable packet.
    QCOMPARE(b.sent(), QStringLiteral("01 55 A0"));

    // "Close" makes it a master again, shows nothing and releases the window.
    w = openSlave(b);
    QVERIFY(w && w != first);
    QPointer<TfrmSlave> second = w;
    b.adapter->clearTranscript();
    w->btnClose->click();
    QCOMPARE(b.sent(), QStringLiteral("01 56"));
    QVERIFY(!b.adapter->slaveEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    // The main window no longer lists a "frmSlave" form after Close.
    QVERIFY(!b.frmMain->form(QStringLiteral("frmSlave")));
    QVERIFY(b.bar().panelText(0).isEmpty());
    QCOMPARE(int(b.adapter->pendingReplyBytes()), 0);
}

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestSlave)
#include "test_slave.moc"
