// The 40-bit expander window, opened from the Device menu and checked
// against the simulated PCA9698 and PCA9506 and the packets on the wire.

#include "chips/io/expander_bench.h"
#include "chips/io/frm_pca9698.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/device_id.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

using i2c::TfrmPCA9698;
using K = TfrmPCA9698::Kind;

namespace {

TfrmPCA9698* openAt(ExpanderBench& b, const char* address)
{
    auto* w = b.open<TfrmPCA9698>(QStringLiteral("mnuPCA9698"), QStringLiteral("frmPCA9698"));
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QString::fromLatin1(address)));
    return w;
}

void click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);   // the user's choice
}

// The main window at its start size, active, as a user has it.
void showActive(ExpanderBench& b)
{
    b.frmMain->resize(1100, 760);
    b.frmMain->show();
    b.frmMain->activateWindow();
    if (!QTest::qWaitForWindowActive(b.frmMain.get()))
        qWarning("the main window is not active");
    b.settle();
}

// A click at `at` in w, as the window system sends it: to the main window.
void userClick(ExpanderBench& b, QWidget* w, QPoint at)
{
    QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {}, w->mapTo(b.frmMain.get(), at));
    b.settle();
}
void userClick(ExpanderBench& b, QWidget* w)
{
    userClick(b, w, w->rect().center());
}
void userKey(ExpanderBench& b, Qt::Key key)
{
    QTest::keyClick(b.frmMain->windowHandle(), key);
    b.settle();
}

QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestPca9698Window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startStateAndTabs();
    void bankControlsWriteTheSelectedBank();
    void readAllWritesBackOnlyOnABankTab();
    void writeAllBlocksAndConfiguration();
    void writeAllPassesTheChipsStatusOn();
    void configurationLists();
    void deviceIdAlertAndLauncherList();
    void badTextLeftBehindNeverWritesTwice();
    void typedValueGoesToItsOwnBank_data();
    void typedValueGoesToItsOwnBank();
    void exitRuleAfterThePageChangedWritesItsOwnBank();
};

void TestPca9698Window::startStateAndTabs()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9698>(QStringLiteral("mnuPCA9698"), QStringLiteral("frmPCA9698"));
    QCOMPARE(w->windowTitle(), QStringLiteral("PCA9505 / PCA9506 / PCA9698 40-bit IO Expander"));
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0x42"));
    QCOMPARE(w->cmbAddress->count(), 64);
    QCOMPARE(w->lblOUTCONF->text(), QStringLiteral("OUTCONF=0xFF"));
    QCOMPARE(w->lblALLBNK->text(), QStringLiteral("ALLBNK=0x80"));
    QCOMPARE(w->lblMODE->text(), QStringLiteral("MODE=0x02"));
    QVERIFY(!w->grbOUTCONF->isHidden());
    QVERIFY(w->bankGroup(K::OP)->isHidden());
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write On"));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("edtPOL01"))->text(), QStringLiteral("00"));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("edtConfig04"))->text(), QStringLiteral("FF"));
    QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("IOC0")));

    // Switching tabs never writes, whatever Auto Write says; the boxes follow the bank.
    w->bankEdit(K::OP, 3)->setText(QStringLiteral("A5"));
    w->bankEdit(K::MSK, 3)->setText(QStringLiteral("0F"));
    w->AdvTabSet->setCurrentIndex(4);
    QCOMPARE(w->bankGroup(K::OP)->title(), QStringLiteral("Output Port 3"));
    QVERIFY(!w->bankEdit(K::OP, 3)->isHidden());
    QVERIFY(w->bankEdit(K::OP, 0)->isHidden());
    QCOMPARE(w->bits(K::OP)->value(), 0xA5u);
    QCOMPARE(w->bits(K::MSK)->value(), 0x0Fu);
    QVERIFY(w->grbOUTCONF->isHidden());
    QVERIFY(w->btnAutoWrite->isChecked());
    w->AdvTabSet->setCurrentIndex(6);
    QVERIFY(!w->grbDeviceID->isHidden());
    QVERIFY(w->pnlI2C->isHidden());
    QVERIFY(b.sent().empty());
    // The Auto Write box keeps its caption when clicked.
    w->AdvTabSet->setCurrentIndex(1);
    w->btnAutoWrite->click();
    QCOMPARE(w->btnAutoWrite->text(), QStringLiteral("Auto Write On"));
    QVERIFY(!w->btnAutoWrite->isChecked());
}

void TestPca9698Window::bankControlsWriteTheSelectedBank()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    w->AdvTabSet->setCurrentIndex(3);   // Bank 2
    click(w->bits(K::OP)->box(3));
    QCOMPARE(w->bankEdit(K::OP, 2)->text(), QStringLiteral("08"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 0A 08")});
    QCOMPARE(chip->reg(0x0A), uint8_t(0x08));

    w->AdvTabSet->setCurrentIndex(5);   // Bank 4
    b.adapter().clearTranscript();
    ExpanderBench::type(w->bankEdit(K::IOC, 4), QStringLiteral("a"));
    QVERIFY(b.sent().empty());
    ExpanderBench::leave(w->bankEdit(K::IOC, 4));
    QCOMPARE(w->bankEdit(K::IOC, 4)->text(), QStringLiteral("0A"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 1C 0A")});
    QCOMPARE(chip->reg(0x1C), uint8_t(0x0A));

    // The Read button writes the value back even when it did not change.
    b.adapter().clearTranscript();
    w->findChild<QPushButton*>(QStringLiteral("btnReadPolarity"))->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 5C 5D 14"), bytes("01 00 00 02 5C 14 00")}));
    // Input boxes only show the port.
    b.adapter().clearTranscript();
    click(w->bits(K::IP)->box(0));
    QVERIFY(b.sent().empty());
    QCOMPARE(w->bits(K::IP)->value(), 0u);
}

void TestPca9698Window::readAllWritesBackOnlyOnABankTab()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    chip->setReg(0x09, 0x21);   // output bank 1
    chip->setReg(0x28, 0x0F);
    const QStringList reads{"01 40 00 01 00 05 5C 5D 80", "01 40 00 01 00 05 5C 5D 88", "01 40 00 01 00 05 5C 5D 90",
                            "01 40 00 01 00 05 5C 5D 98", "01 40 00 01 00 05 5C 5D A0", "01 40 00 01 00 01 5C 5D 28",
                            "01 40 00 01 00 01 5C 5D 29", "01 40 00 01 00 01 5C 5D 2A"};

    // Device Configuration: nothing is written.
    w->btnReadAll->click();
    std::vector<Bytes> expected;
    for (const QString& r : reads)
        expected.push_back(bytes(r.toLatin1().constData()));
    QCOMPARE(b.sent(), expected);
    QCOMPARE(w->bankEdit(K::OP, 1)->text(), QStringLiteral("21"));
    // Inputs of the bench: bank b pins 11 x (b + 1), all inputs.
    QCOMPARE(w->bankEdit(K::IP, 4)->text(), QStringLiteral("55"));
    QCOMPARE(w->lblOUTCONF->text(), QStringLiteral("OUTCONF=0x0F"));
    QCOMPARE(w->outconfList(0)->currentIndex(), 1);
    QCOMPARE(w->outconfList(4)->currentIndex(), 0);

    // Bank 1: each kind's bank-1 value goes back right after its block.
    w->AdvTabSet->setCurrentIndex(2);
    b.adapter().clearTranscript();
    w->btnReadAll->click();
    expected = {bytes("01 40 00 01 00 05 5C 5D 80"), bytes("01 40 00 01 00 05 5C 5D 88"), bytes("01 00 00 02 5C 09 21"),
                bytes("01 40 00 01 00 05 5C 5D 90"), bytes("01 00 00 02 5C 11 00"),
                bytes("01 40 00 01 00 05 5C 5D 98"), bytes("01 00 00 02 5C 19 FF"),
                bytes("01 40 00 01 00 05 5C 5D A0"), bytes("01 00 00 02 5C 21 FF"),
                bytes("01 40 00 01 00 01 5C 5D 28"), bytes("01 40 00 01 00 01 5C 5D 29"),
                bytes("01 40 00 01 00 01 5C 5D 2A")};
    QCOMPARE(b.sent(), expected);
    QCOMPARE(w->bits(K::IP)->value(), 0x22u);
    QCOMPARE(w->bits(K::OP)->value(), 0x21u);
}

void TestPca9698Window::writeAllBlocksAndConfiguration()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    w->bankEdit(K::OP, 4)->setText(QStringLiteral("4C"));
    w->btnWriteAll->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 00 00 06 5C 88 00 00 00 00 4C"),
                                           bytes("01 00 00 06 5C 90 00 00 00 00 00"),
                                           bytes("01 00 00 06 5C 98 FF FF FF FF FF"),
                                           bytes("01 00 00 06 5C A0 FF FF FF FF FF"), bytes("01 00 00 02 5C 28 FF"),
                                           bytes("01 00 00 02 5C 29 80"), bytes("01 00 00 02 5C 2A 02")}));
    QCOMPARE(chip->reg(0x0C), uint8_t(0x4C));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
}

// The PCA9506 has no configuration registers: the OUTCONF write is refused
// by the chip, and Write All ends with the chip's own status.
void TestPca9698Window::writeAllPassesTheChipsStatusOn()
{
    ExpanderBench b;
    auto* w = b.open<TfrmPCA9698>(QStringLiteral("mnuPCA9506"), QStringLiteral("frmPCA9698"));
    w->cmbAddress->setCurrentIndex(w->cmbAddress->findText(QStringLiteral("0x4E")));
    w->btnWriteAll->click();
    QCOMPARE(b.sent().size(), size_t(5));
    QCOMPARE(b.sent().back(), bytes("01 00 00 02 4E 28 FF"));
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
}

void TestPca9698Window::configurationLists()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    QCOMPARE(w->outconfList(6)->currentText(), QStringLiteral("BANK3 : totem-pole"));
    choose(w->outconfList(6), 0);   // OUT3
    QCOMPARE(w->lblOUTCONF->text(), QStringLiteral("OUTCONF=0xBF"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 28 BF")});
    QCOMPARE(chip->reg(0x28), uint8_t(0xBF));

    // BSEL 0 keeps B2's item with the other texts; ALLBNK 04 goes out.
    choose(w->bankList(2), 1);
    b.adapter().clearTranscript();
    choose(w->cmbBSEL, 0);
    QCOMPARE(w->bankList(2)->currentIndex(), 1);
    QCOMPARE(w->bankList(2)->currentText(),
             QStringLiteral("1: all IOs configured as output in Bank 2 are programmed with actual value"));
    QCOMPARE(w->bankList(0)->itemText(0),
             QStringLiteral("0: all IOs configured as output in Bank 0 are programmed with 0"));
    QCOMPARE(w->lblALLBNK->text(), QStringLiteral("ALLBNK=0x04"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 29 04")});

    choose(w->modeList(2), 1);   // "Responds to 'All Call'"
    QCOMPARE(w->lblMODE->text(), QStringLiteral("MODE=0x0A"));
    QCOMPARE(w->modeList(2)->itemText(0), QString::fromUtf8("Does not respond to 'All Call\u2019"));

    // A value read sets the lists and writes nothing.
    chip->setReg(0x28, 0x0F);
    b.adapter().clearTranscript();
    w->findChild<QPushButton*>(QStringLiteral("btnReadOUTCONF"))->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 01 5C 5D 28")});
    QCOMPARE(w->lblOUTCONF->text(), QStringLiteral("OUTCONF=0x0F"));
    QCOMPARE(w->outconfList(3)->currentIndex(), 1);
    QCOMPARE(w->outconfList(7)->currentIndex(), 0);
    b.adapter().clearTranscript();
    w->findChild<QPushButton*>(QStringLiteral("btnWriteOUTCONF"))->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 28 0F")});
}

void TestPca9698Window::deviceIdAlertAndLauncherList()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    w->AdvTabSet->setCurrentIndex(6);
    w->grbDeviceID->btnReadDeviceID->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 03 F8 F9 5C")});
    QCOMPARE(w->grbDeviceID->lblPartID->text(), QStringLiteral("Part ID : 030"));

    // Alert Response: whatever address is selected; nobody pending -> "??".
    w->AdvTabSet->setCurrentIndex(7);
    b.adapter().clearTranscript();
    w->btnSMBalert->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 20 00 01 19")});
    QCOMPARE(w->lblAlertResponse->text(), QStringLiteral("??"));
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));
    chip->setReg(0x20, 0xFE);
    chip->setReg(0x2A, 0x12);
    chip->setInputPins(0, 0x10);
    w->btnSMBalert->click();
    QCOMPARE(w->lblAlertResponse->text(), QStringLiteral("5C"));
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));

    // The PCA9505 item replaces the list and selects 0x40; PCA9698 keeps it.
    auto* again = b.open<TfrmPCA9698>(QStringLiteral("mnuPCA9505"), QStringLiteral("frmPCA9698"));
    QCOMPARE(again, w);
    QCOMPARE(w->cmbAddress->count(), 8);
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0x40"));
    b.open<TfrmPCA9698>(QStringLiteral("mnuPCA9698"), QStringLiteral("frmPCA9698"));
    QCOMPARE(w->cmbAddress->count(), 8);
    w->AdvTabSet->setCurrentIndex(0);
    w->findChild<QPushButton*>(QStringLiteral("btnReadMODE"))->click();
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 40 00 01 00 01 40 41 2A")});
}

// An edit left with text the parse refuses keeps its text; values the
// window puts into it afterwards never run a write of their own.
void TestPca9698Window::badTextLeftBehindNeverWritesTwice()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    w->AdvTabSet->setCurrentIndex(1);
    ExpanderBench::type(w->bankEdit(K::OP, 0), QStringLiteral("z"));
    QCOMPARE(w->bankEdit(K::OP, 0)->text(), QStringLiteral("Z"));
    ExpanderBench::leave(w->bankEdit(K::OP, 0));
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("'Z' is not a valid hexadecimal value.")});
    QCOMPARE(w->bankEdit(K::OP, 0)->text(), QStringLiteral("Z"));
    QVERIFY(b.sent().empty());
    // A bit box cannot build on it either.
    click(w->bits(K::OP)->box(1));
    QCOMPARE(b.services.messages.size(), 2);
    QVERIFY(b.sent().empty());

    // The Read button puts the chip's value in and writes it back once.
    w->findChild<QPushButton*>(QStringLiteral("btnReadOP"))->click();
    QCOMPARE(b.sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 01 5C 5D 08"), bytes("01 00 00 02 5C 08 00")}));
    QCOMPARE(w->bankEdit(K::OP, 0)->text(), QStringLiteral("00"));
    // And a box click now writes once.
    b.adapter().clearTranscript();
    click(w->bits(K::OP)->box(1));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 08 02")});
}

void TestPca9698Window::typedValueGoesToItsOwnBank_data()
{
    QTest::addColumn<QString>("leave");   // "Tab", or the field of Bank 1 clicked after its tab
    QTest::addColumn<QString>("focus");
    // Tab goes on to the output boxes (which one is the window's Tab order).
    QTest::newRow("Tab") << "Tab" << "OP*";
    QTest::newRow("Bank 1 tab, its output field") << "edtOP1" << "edtOP1";
    QTest::newRow("Bank 1 tab, its polarity field") << "edtPOL01" << "edtPOL01";
}

// A value typed into a bank's field is written to that bank's register
// once, when the user leaves the field, whichever bank is selected by then.
void TestPca9698Window::typedValueGoesToItsOwnBank()
{
    QFETCH(QString, leave);
    QFETCH(QString, focus);
    ExpanderBench b;
    showActive(b);
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    chip->setReg(0x09, 0x21);   // output bank 1
    userClick(b, w->AdvTabSet, w->AdvTabSet->tabRect(1).center());   // Bank 0
    QCOMPARE(w->selectedBank(), 0);
    userClick(b, w->bankEdit(K::OP, 0));
    QCOMPARE(focusName(), QStringLiteral("edtOP0"));
    // Select all, with the text X gives Ctrl+A.
    QTest::sendKeyEvent(QTest::Click, b.frmMain->windowHandle(), Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    userKey(b, Qt::Key_5);
    QCOMPARE(w->bankEdit(K::OP, 0)->text(), QStringLiteral("5"));
    QVERIFY(b.sent().empty());

    if (leave == QLatin1String("Tab")) {
        userKey(b, Qt::Key_Tab);
    } else {
        userClick(b, w->AdvTabSet, w->AdvTabSet->tabRect(2).center());   // Bank 1
        QCOMPARE(w->selectedBank(), 1);
        userClick(b, w->findChild<QWidget*>(leave));
    }
    if (focus.endsWith(u'*'))
        QVERIFY2(w->bits(K::OP)->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));
    else
        QCOMPARE(focusName(), focus);
    QCOMPARE(w->bankEdit(K::OP, 0)->text(), QStringLiteral("05"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 08 05")});
    QCOMPARE(chip->reg(0x08), uint8_t(0x05));
    QCOMPARE(chip->reg(0x09), uint8_t(0x21));
    // The output boxes show the selected bank: still bank 0 after Tab, bank 1
    // (as the window holds it, "00") after the tab change.
    QCOMPARE(w->bits(K::OP)->value(), leave == QLatin1String("Tab") ? 0x05u : 0x00u);
    QVERIFY(b.services.messages.isEmpty());

    // Back on Bank 0 and away again: nothing more is written.
    userClick(b, w->AdvTabSet, w->AdvTabSet->tabRect(1).center());
    userClick(b, w->bankEdit(K::MSK, 0));
    QCOMPARE(w->bits(K::OP)->value(), 0x05u);
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 08 05")});
}

// The page can change while a bank edit still has the focus (its exit
// rule then runs at the change, or later): the value still goes to the
// edit's own bank, and the boxes keep showing the selected one.
void TestPca9698Window::exitRuleAfterThePageChangedWritesItsOwnBank()
{
    ExpanderBench b;
    auto* w = openAt(b, "0x5C");
    auto chip = b.chip<sim::Pca9698Chip>(0x5C);
    w->AdvTabSet->setCurrentIndex(1);   // Bank 0
    ExpanderBench::type(w->bankEdit(K::OP, 0), QStringLiteral("5"));
    w->bankEdit(K::OP, 1)->setText(QStringLiteral("21"));
    w->AdvTabSet->setCurrentIndex(2);   // Bank 1
    QCOMPARE(w->bits(K::OP)->value(), 0x21u);
    // Where the page change did not run it, the rule runs later.
    if (b.sent().empty())
        w->bankEdit(K::OP, 0)->applyExitRule();
    QCOMPARE(w->bankEdit(K::OP, 0)->text(), QStringLiteral("05"));
    QCOMPARE(b.sent(), std::vector<Bytes>{bytes("01 00 00 02 5C 08 05")});
    QCOMPARE(chip->reg(0x08), uint8_t(0x05));
    QCOMPARE(w->bits(K::OP)->value(), 0x21u);
}

QTEST_MAIN(TestPca9698Window)
#include "test_pca9698_window.moc"
