// What every expander window does alike, as one table each: the status a
// short send or a cut-off reply leaves, the address list's first item at
// creation, and a read whose write-back fails.

#include "chips/io/expander_bench.h"
#include "chips/io/frm_pca9536.h"
#include "chips/io/frm_pca9554.h"
#include "chips/io/frm_pca9555.h"
#include "chips/io/frm_pca9574.h"
#include "chips/io/frm_pca9575.h"
#include "chips/io/frm_pca9670.h"
#include "chips/io/frm_pca9671.h"
#include "chips/io/frm_pca9698.h"
#include "chips/kit/address_combo.h"
#include "widgets/hex_edit.h"

#include <QComboBox>
#include <QPushButton>

using Fault = sim::SimI2cAdapter::Fault;

// Checks, one table each, behaviour that the expander windows share on an ExpanderBench. The first
// table covers the status text a button leaves after a short send or a truncated reply. The second
// covers the address combo's first item when a window is built straight from its registry factory,
// and a last test covers the status after a read whose write-back is refused. Each data function
// adds one row per case; its test fetches the row, opens or builds the window, injects the fault
// into the simulated adapter where needed and compares what the bench reports. Fault is declared a
// Qt metatype so it can be a data column.
Q_DECLARE_METATYPE(Fault)

class TestExpanderConventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedTransferStatus_data();
    void failedTransferStatus();
    void addressListStartsAtItem0_data();
    void addressListStartsAtItem0();
    void failedWriteBackIsReported();
};

void TestExpanderConventions::failedTransferStatus_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("status");
    // Which of the two texts a failure leaves depends on the routine, not on chip or direction:
    // PCA9555 WriteByte gives the first and ReadByte the second, while PCA9670 write and read are
    // the other way round.
    const QString hnd = QStringLiteral("Hardware Not Detected");   // 255
    const QString nhc = QStringLiteral("No Hardware Connected");   // 170
    // Each row holds the menu item and form to open, the button to click, the fault and the
    // expected status.
    const auto row = [](const char* name, const char* item, const char* form, const char* button, Fault f,
                        const QString& s) {
        QTest::newRow(name) << QString::fromLatin1(item) << QString::fromLatin1(form) << QString::fromLatin1(button)
                            << f << s;
    };
    // Short sends: the status each routine names.
    row("PCA9536 read, short send", "mnuPCA9536", "frmPCA9536", "btnReg1Read", Fault::ShortSend, hnd);
    row("PCA9554 write, short send", "mnuPCA9554", "frmPCA9554", "btnReg1Write", Fault::ShortSend, nhc);
    row("PCA9555 WriteByte, short send", "mnuPCA9555", "frmPCA9555", "btnWrite2", Fault::ShortSend, hnd);
    row("PCA9555 WriteWord, short send", "mnuPCA9555", "frmPCA9555", "btnWrite45", Fault::ShortSend, hnd);
    row("PCA9555 ReadByte, short send", "mnuPCA9555", "frmPCA9555", "btnRead2", Fault::ShortSend, nhc);
    row("PCA9555 ReadWord, short send", "mnuPCA9555", "frmPCA9555", "btnRead67", Fault::ShortSend, nhc);
    row("PCA9670 write, short send", "mnuPCA9670", "frmPCA9670", "btnWrite", Fault::ShortSend, nhc);
    row("PCA9670 read, short send", "mnuPCA9670", "frmPCA9670", "btnRead", Fault::ShortSend, hnd);
    row("PCA9671 reset, short send", "mnuPCA9671", "frmPCA9671", "btnReset", Fault::ShortSend, nhc);
    row("PCA9574 read, short send", "mnuPCA9574", "frmPCA9574", "btnReg3Read", Fault::ShortSend, nhc);
    row("PCA9574 Write All, short send", "mnuPCA9574", "frmPCA9574", "btnWriteAll", Fault::ShortSend, nhc);
    row("PCA9502 read, short send", "mnuPCA9502", "frmPCA9502", "btnReg50Read", Fault::ShortSend, hnd);
    row("PCA9502 write, short send", "mnuPCA9502", "frmPCA9502", "btnReg60Write", Fault::ShortSend, nhc);
    row("PCA9575 read, short send", "mnuPCA9575", "frmPCA9575", "btnReg1Read", Fault::ShortSend, hnd);
    row("PCA9575 write, short send", "mnuPCA9575", "frmPCA9575", "btnReg1Write", Fault::ShortSend, nhc);
    row("PCA9698 alert, short send", "mnuPCA9698", "frmPCA9698", "btnSMBalert", Fault::ShortSend, nhc);
    row("PCA9698 Write All, short send", "mnuPCA9698", "frmPCA9698", "btnWriteAll", Fault::ShortSend, hnd);
    // Replies without their status byte or data: the routine's failure status.
    row("PCA9554 read, empty reply", "mnuPCA9554", "frmPCA9554", "btnReg2Read", Fault::EmptyReply, nhc);
    row("PCA9555 ReadWord, status only", "mnuPCA9555", "frmPCA9555", "btnRead23", Fault::ShortReply, nhc);
    row("PCA9670 read, empty reply", "mnuPCA9670", "frmPCA9670", "btnRead", Fault::EmptyReply, hnd);
    row("PCA9555 Read All, status only", "mnuPCA9555", "frmPCA9555", "btnReadAll", Fault::ShortReply, nhc);
    row("PCA9536 read, status only", "mnuPCA9536", "frmPCA9536", "btnReg1Read", Fault::ShortReply, hnd);
}

void TestExpanderConventions::failedTransferStatus()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(Fault, fault);
    QFETCH(QString, status);
    ExpanderBench b;
    QWidget* w = b.open<QWidget>(item, form);
    if (auto* tabs = w->findChild<QTabBar*>(QStringLiteral("AdvTabSet")))
        tabs->setCurrentIndex(7);
    QPushButton* p = w->findChild<QPushButton*>(button);
    // A missing button fails the row with the button's name.
    QVERIFY2(p, qPrintable(button));
    // A short reply keeps the status byte only; a short send delivers 3 bytes.
    b.adapter().injectFault(fault, fault == Fault::ShortReply ? 1 : 3);
    p->click();
    QCOMPARE(b.status(), status);
    // A short send must leave no reply bytes waiting in the adapter.
    if (fault == Fault::ShortSend)
        QCOMPARE(b.adapter().pendingReplyBytes(), size_t(0));
}

void TestExpanderConventions::addressListStartsAtItem0_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("first");
    QTest::newRow("PCA9554") << "TfrmPCA9554" << "0x40";
    QTest::newRow("PCA9555") << "TfrmPCA9555" << "0x40";
    QTest::newRow("PCA9670") << "TfrmPCA9670" << "0x20";
    QTest::newRow("PCA9671") << "TfrmPCA9671" << "0x20";
    QTest::newRow("PCA9574") << "TfrmPCA9574" << "0x40";
    QTest::newRow("PCA9502") << "TfrmPCA9502" << "0x90";
    QTest::newRow("PCA9575") << "TfrmPCA9575" << "0x40";
    QTest::newRow("PCA9698 starts at 0x42") << "TfrmPCA9698" << "0x42";
}

// Made without a launcher, every window still has an address selected.
void TestExpanderConventions::addressListStartsAtItem0()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, first);
    ExpanderBench b;
    // The window is built by its registry factory rather than from a menu item, and the unique_ptr
    // destroys it when the test ends.
    const auto* factory = b.frmMain->windowRegistry().find(windowClass);
    QVERIFY(factory);
    std::unique_ptr<QWidget> w((*factory)(*b.frmMain));
    auto* combo = w->findChild<kit::AddressCombo*>(QStringLiteral("cmbAddress"));
    QVERIFY(combo);
    QVERIFY(combo->currentIndex() >= 0);
    QCOMPARE(combo->currentText(), first);
    // The combo must give a parsed address as well as show the expected text.
    QVERIFY(combo->address().has_value());
    // These two windows must also have their DeviceAddress property already at 0x40.
    if (windowClass == u"TfrmPCA9555" || windowClass == u"TfrmPCA9554")
        QCOMPARE(w->property("DeviceAddress").toInt(), 0x40);
}

// A read that writes its value back reports the write-back's failure at
// the end, not the read's success.
void TestExpanderConventions::failedWriteBackIsReported()
{
    ExpanderBench b;
    auto* w = b.open<i2c::TfrmPCA9554>(QStringLiteral("mnuPCA9554"), QStringLiteral("frmPCA9554"));
    // Register 1 holds 0x5A, which the read shows and then writes back.
    b.chip<sim::RegisterChip>(0x40)->setReg(1, 0x5A);
    // The read's write phase has one data byte; the write-back's value byte is refused.
    b.adapter().injectFault(Fault::NackData, 1);
    w->btnReg1Read->click();
    // The read succeeds and shows 5A; the refused transfer is the write-back of 5A, and its error
    // is the status left at the end.
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 40 41 01"), bytes("01 00 00 02 40 01 5A")}));
    QCOMPARE(w->edtOutput->text(), QStringLiteral("5A"));
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
}

QTEST_MAIN(TestExpanderConventions)
#include "test_expander_conventions.moc"
