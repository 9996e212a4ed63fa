// A half-typed field keeps its text while the menu bar or one of its menus
// has the keyboard: Alt+letter (or a click on a menu's title), then Escape
// twice, gives the focus back to a field whose exit rule has not run, and
// nothing goes to the adapter. Leaving the field with Tab, or from the menu
// bar with a click into another control, still runs the rule. Closing the
// window or the program, or another child in front, runs nothing; back in
// the window the field still holds what was typed. An Alt+letter that opens
// no menu types nothing, and a limit field takes only a number. The
// keys go to the main window as a desktop user presses them; CTest runs this
// test on the offscreen platform and, where a virtual X server is at hand,
// under xcb.
#include "app/program_bench.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "memory/goto_dialog.h"
#include "memory/memory_grid.h"
#include "widgets/hex_edit.h"
#include "widgets/long_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

using Bytes = std::vector<uint8_t>;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the menu with this mnemonic, by its Alt+letter or by a click on its
// title, and closes it with Escape twice: the first closes the menu, the
// second leaves the menu bar. Returns what went wrong, if anything.
QString openAndCloseMenu(ProgramBench& b, QChar letter, bool click)
{
    const QKeySequence alt(QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())));
    QMenuBar* bar = b.main->menuBar();
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu() && QKeySequence::mnemonic(a->text()) == alt)
            title = a;
    if (!title)
        return QStringLiteral("no menu under Alt+%1").arg(letter);
    if (click) {
        b.click(bar, bar->actionGeometry(title).center());
    } else {
        b.press(Qt::Key(letter.unicode()), Qt::AltModifier);
    }
    if (QApplication::activePopupWidget() != title->menu())
        return QStringLiteral("%1 did not open").arg(title->text());
    b.press(Qt::Key_Escape);
    b.press(Qt::Key_Escape);
    if (QWidget* still = QApplication::activePopupWidget()) {
        still->close();
        settleEvents();
        return QStringLiteral("Escape left %1 open").arg(title->text());
    }
    return {};
}

// The child window from the Device menu with the focus in `field`, its
// text replaced by the keys in `typed`.
QLineEdit* typeInto(ProgramBench& b, const QString& item, const char* field, const QString& typed)
{
    QWidget* child = b.main->launch(item);
    settleEvents();
    if (!child)
        return nullptr;
    auto* edit = child->findChild<QLineEdit*>(QString::fromLatin1(field));
    if (!edit)
        return nullptr;
    // A field on a page of a tool box shows when its page does.
    for (QToolBox* pages : child->findChildren<QToolBox*>())
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(edit))
                pages->setCurrentIndex(i);
    settleEvents();
    edit->setFocus();
    edit->selectAll();
    if (QApplication::focusWidget() != edit)
        return nullptr;
    for (QChar c : typed)
        b.press(Qt::Key(c.toUpper().unicode()));
    return edit;
}

} // namespace

class TestFieldExitKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // The User Definable Device's address cut to "B" from B4: a menu opened
    // and closed leaves "B", and Save As writes B4, the last address the
    // field showed whole. Tab runs the field's exit rule: "B" is read as 0B
    // and shown with bit 0 clear.
    void userDeviceAddressStaysThroughMenus_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<bool>("click");
        QTest::newRow("Alt+E") << QChar(u'E') << false;
        QTest::newRow("Alt+O") << QChar(u'O') << false;
        QTest::newRow("Alt+W") << QChar(u'W') << false;
        QTest::newRow("Alt+H") << QChar(u'H') << false;
        QTest::newRow("Alt+F") << QChar(u'F') << false;
        QTest::newRow("Alt+D") << QChar(u'D') << false;
        QTest::newRow("click on Edit") << QChar(u'E') << true;
    }
    void userDeviceAddressStaysThroughMenus()
    {
        QFETCH(QChar, letter);
        QFETCH(bool, click);
        QTemporaryDir dir;
        ProgramBench b(false);
        QLineEdit* field = typeInto(b, QStringLiteral("mnuCustom"), "edtAddress", QStringLiteral("b5"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("B4"));
        b.press(Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("B"));

        const QString failed = openAndCloseMenu(b, letter, click);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QStringLiteral("B"));

        auto* w = qobject_cast<i2c::TfrmLongI2C*>(b.main->form(QStringLiteral("frmLongI2C")));
        QVERIFY(w);
        const QString def = dir.filePath(QStringLiteral("device.def"));
        b.services->saveNames.enqueue(def);
        QVERIFY(w->mnuSaveAsClick());
        QVERIFY2(readFile(def).startsWith("[Device Data]\r\nAddress=B4\r\nMaxRegister=255\r\n"),
                 readFile(def).left(40).constData());
        QCOMPARE(field->text(), QStringLiteral("B"));

        b.press(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != field);
        QCOMPARE(field->text(), QStringLiteral("0A"));
    }

    // A run started from a menu parks the focus on the window's frame: that
    // is no other control, and the half-typed address waits through it.
    void halfTypedValueWaitsThroughARunFromAMenu()
    {
        ProgramBench b(false);
        QLineEdit* field = typeInto(b, QStringLiteral("mnuCustom"), "edtAddress", QStringLiteral("b5"));
        QVERIFY(field);
        b.press(Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("B"));
        auto* w = qobject_cast<i2c::TfrmLongI2C*>(b.main->form(QStringLiteral("frmLongI2C")));
        QVERIFY(w);
        QWidget* parked = nullptr;
        QAction* run = w->mnuFile->addAction(QStringLiteral("Run"));
        connect(run, &QAction::triggered, w, [&] {
            LongRun longRun(*b.main, w);
            longRun.pump();
            parked = QApplication::focusWidget();
        });
        b.press(Qt::Key_F, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        menu->setActiveAction(run);
        b.press(Qt::Key_Return);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(parked, w->parentWidget());
        QCOMPARE(field->text(), QStringLiteral("B"));
        QCOMPARE(QApplication::focusWidget(), field);

        b.press(Qt::Key_Tab);
        QCOMPARE(field->text(), QStringLiteral("0A"));
    }

    // Escape once closes the menu and leaves the keyboard with the menu bar;
    // a click from there into the grid leaves the field, and its rule runs.
    void userDeviceAddressLeftFromTheMenuBar()
    {
        ProgramBench b(false);
        QLineEdit* field = typeInto(b, QStringLiteral("mnuCustom"), "edtAddress", QStringLiteral("b5"));
        QVERIFY(field);
        b.press(Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("B"));
        b.press(Qt::Key_E, Qt::AltModifier);
        QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        b.press(Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(QApplication::focusWidget(), b.main->menuBar());
        QCOMPARE(field->text(), QStringLiteral("B"));

        auto* w = qobject_cast<i2c::TfrmLongI2C*>(b.main->form(QStringLiteral("frmLongI2C")));
        QVERIFY(w);
        const QRect cell = w->stgMemory->visualItemRect(w->stgMemory->item(2, 3));
        b.click(w->stgMemory->viewport(), cell.center());
        QCOMPARE(QApplication::focusWidget(), w->stgMemory);
        QCOMPARE(field->text(), QStringLiteral("0A"));
    }

    // Other fields with an exit rule, in both programs: the menu leaves the
    // typed text and sends nothing; Tab runs the rule, and with Auto Write on
    // the padded register value goes out then.
    void fieldsStayThroughMenus_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("left");
        QTest::addColumn<std::vector<Bytes>>("sentOnLeaving");
        QTest::newRow("I2C, PCA9574 register, Alt+O")
            << false << "mnuPCA9574" << "edtReg1" << "b" << QChar(u'O') << "0B"
            << std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, 0x40, 0x01, 0x0B}};
        QTest::newRow("I2C, Slave Device size, Alt+W")
            << false << "mnuSlaveDevice" << "edtSlaveSize" << "0" << QChar(u'W') << "1" << std::vector<Bytes>{};
        // A decimal field with a rule of its own: with Auto Write on (as the
        // window starts), leaving it writes TOS = 2.0 degrees to the chip.
        QTest::newRow("I2C, PCT2075 TOS, Alt+O")
            << false << "mnuPCT2075" << "edtTOS" << "2" << QChar(u'O') << "2"
            << std::vector<Bytes>{{0x01, 0x00, 0x00, 0x03, 0x50, 0x03, 0x02, 0x00}};
        QTest::newRow("SPI, 64K WREN opcode, Alt+E")
            << true << "mnu64Kx8" << "edtWREN" << "b" << QChar(u'E') << "0B" << std::vector<Bytes>{};
        QTest::newRow("SPI, 64K copy start, Alt+W")
            << true << "mnu64Kx8" << "edtCopyStart" << "b" << QChar(u'W') << "000B" << std::vector<Bytes>{};
    }
    void fieldsStayThroughMenus()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QChar, letter);
        QFETCH(QString, left);
        QFETCH(std::vector<Bytes>, sentOnLeaving);
        ProgramBench b(spi);
        QLineEdit* edit = typeInto(b, item, qPrintable(field), typed);
        QVERIFY(edit);
        QCOMPARE(edit->text(), typed.toUpper());
        b.adapter->clearTranscript();

        const QString failed = openAndCloseMenu(b, letter, false);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), typed.toUpper());
        QCOMPARE(b.adapter->sentPackets(), std::vector<Bytes>{});
        QCOMPARE(b.services->messages, QStringList{});

        b.press(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != edit);
        QCOMPARE(edit->text(), left);
        QCOMPARE(b.adapter->sentPackets(), sentOnLeaving);
    }

    // A half-typed value, then the window or the program goes: nothing is
    // written (TOS "1", meant as 110, would assert OS on a real board).
    void halfTypedValueStaysWhenTheWindowGoes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::newRow("PCT2075 TOS, Ctrl+F4") << "mnuPCT2075" << "edtTOS" << "1" << "Ctrl+F4";
        QTest::newRow("PCT2075 Thyst, Ctrl+F4") << "mnuPCT2075" << "edtThyst" << "6" << "Ctrl+F4";
        QTest::newRow("PCT2075 TOS, File > Exit") << "mnuPCT2075" << "edtTOS" << "2" << "File > Exit";
        QTest::newRow("PCT2075 TOS, the window manager closes the program")
            << "mnuPCT2075" << "edtTOS" << "1" << "close";
        QTest::newRow("PCF8563 Timer, Ctrl+F4") << "mnuPCF8563" << "edtTimer" << "7" << "Ctrl+F4";
    }
    void halfTypedValueStaysWhenTheWindowGoes()
    {
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        ProgramBench b(false);
        QPointer<QLineEdit> edit = typeInto(b, item, qPrintable(field), typed);
        QVERIFY(edit);
        QCOMPARE(edit->text(), typed);
        // Auto Write on, as PCT2075 starts: leaving the field would write it.
        auto* autoWrite = b.main->mdiArea()->activeSubWindow()->widget()->findChild<QCheckBox*>(
            QStringLiteral("chbAutoWrite"));
        QVERIFY(autoWrite);
        autoWrite->setChecked(true);
        b.adapter->clearTranscript();
        if (how == u"Ctrl+F4") {
            b.press(Qt::Key_F4, Qt::ControlModifier);
            QVERIFY(!edit);
        } else if (how == u"File > Exit") {
            b.press(Qt::Key_F, Qt::AltModifier);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("Exit"));
            b.press(Qt::Key_Up);   // from the first item round to the last
            b.press(Qt::Key_Return);
            QVERIFY(!b.main->isVisible());
        } else {
            // The window manager takes Alt+F4 and closes the program.
            QCoreApplication::postEvent(b.main->windowHandle(), new QCloseEvent);
            settleEvents();
            QVERIFY(!b.main->isVisible());
        }
        QCOMPARE(b.adapter->sentPackets(), std::vector<Bytes>{});
        QCOMPARE(b.services->messages, QStringList{});
    }

    // Another child comes to the front while Thyst holds a half-typed "6":
    // nothing is written. Back in the PCT2075 window (Window menu) the field
    // has the focus and its "6"; Tab then writes Thyst = 6.0 degrees.
    void halfTypedValueWaitsWhileAnotherChildIsInFront_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Window menu") << "Window menu";
        QTest::newRow("click into another child") << "click";
    }
    void halfTypedValueWaitsWhileAnotherChildIsInFront()
    {
        QFETCH(QString, how);
        ProgramBench b(false);
        QVERIFY(b.main->launch(QStringLiteral("mnuPCA9574")));
        settleEvents();
        QMdiSubWindow* other = b.main->mdiArea()->activeSubWindow();
        QVERIFY(other);
        QVERIFY(b.main->launch(QStringLiteral("mnuPCT2075")));
        settleEvents();
        QMdiSubWindow* own = b.main->mdiArea()->activeSubWindow();
        QVERIFY(own && own != other);
        // Side by side, so that a click can reach the other child.
        if (how == u"click") {
            b.main->mdiArea()->tileSubWindows();
            settleEvents();
        }
        auto* edit = own->widget()->findChild<QLineEdit*>(QStringLiteral("edtThyst"));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        b.press(Qt::Key_6);
        QCOMPARE(edit->text(), QStringLiteral("6"));
        QCOMPARE(b.main->mdiArea()->activeSubWindow(), own);
        b.adapter->clearTranscript();

        if (how == u"Window menu") {
            b.press(Qt::Key_W, Qt::AltModifier);
            QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            b.press(Qt::Key_1);
        } else {
            auto* target = other->widget()->findChild<QLineEdit*>(QStringLiteral("edtReg1"));
            QVERIFY(target);
            b.click(target);
        }
        QCOMPARE(b.main->mdiArea()->activeSubWindow(), other);
        QCOMPARE(b.adapter->sentPackets(), std::vector<Bytes>{});
        QCOMPARE(edit->text(), QStringLiteral("6"));

        b.press(Qt::Key_W, Qt::AltModifier);
        QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        b.press(Qt::Key_2);
        QCOMPARE(b.main->mdiArea()->activeSubWindow(), own);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), QStringLiteral("6"));
        QCOMPARE(b.adapter->sentPackets(), std::vector<Bytes>{});

        b.press(Qt::Key_Tab);
        QCOMPARE(edit->text(), QStringLiteral("6"));
        QCOMPARE(b.adapter->sentPackets(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x03, 0x50, 0x02, 0x06, 0x00}}));
    }

    // A command of the window that puts the focus on another of its controls
    // leaves the field too: Go To Byte puts it on the hex cell, and the half
    // typed copy start "B" is written back with three digits there.
    void commandMovingTheFocusLeavesTheField()
    {
        ProgramBench b(false);
        QLineEdit* edit = typeInto(b, QStringLiteral("mnu64Kx8"), "edtCopyStart", QStringLiteral("b"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("B"));
        b.press(Qt::Key_E, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* goTo = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == u"mnuGoto")
                goTo = a;
        QVERIFY(goTo);
        menu->setActiveAction(goTo);
        b.press(Qt::Key_Return);
        auto* dialog = memory::TfrmGoTo::current();
        QVERIFY(dialog);
        QCOMPARE(edit->text(), QStringLiteral("B"));
        dialog->edtHex->setFocus();
        dialog->edtHex->selectAll();
        for (QChar c : QStringLiteral("48"))
            QTest::keyClick(dialog->windowHandle(), Qt::Key(c.unicode()));
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        settleEvents();
        auto* hex = edit->window()->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(hex);
        // The dialog gone, the window system activates the main window again.
        b.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.main));
        settleEvents();
        QCOMPARE(QApplication::focusWidget(), hex);
        QCOMPARE(hex->currentIndex(), hex->model()->index(4, 8));
        QCOMPARE(edit->text(), QStringLiteral("00B"));
    }

    // Changing the page within the window leaves the field on the page
    // left: its rule runs once, at the change, and with Auto Write on the
    // value goes to the chip. Coming back to the page and into the field
    // runs nothing more.
    void pageChangeLeavesTheField_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::vector<Bytes>>("sent");
        QTest::newRow("PCAL6524 register 04, Auto Write, a click on a tab")
            << "mnuPCAL6524" << "edtRegister4" << "3" << "4Ch-4Eh/50h-56h/5C" << "03"
            << std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, 0x40, 0x04, 0x03}};
        QTest::newRow("PCAL6524 register 04, Auto Write, Ctrl+PgDn")
            << "mnuPCAL6524" << "edtRegister4" << "3" << "" << "03"
            << std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, 0x40, 0x04, 0x03}};
    }
    void pageChangeLeavesTheField()
    {
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, page);
        QFETCH(QString, shown);
        QFETCH(std::vector<Bytes>, sent);
        ProgramBench b(false);
        QWidget* window = b.main->launch(item);
        QVERIFY(window);
        settleEvents();
        if (auto* autoWrite = window->findChild<QCheckBox*>(QStringLiteral("chbAutoWrite"));
            autoWrite && !autoWrite->isChecked()) {
            b.click(autoWrite);
            QVERIFY(autoWrite->isChecked());
        }
        auto* edit = window->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        for (auto* pages : window->findChildren<QTabWidget*>())
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(edit))
                    pages->setCurrentIndex(i);
        settleEvents();
        QVERIFY(edit->isVisible());
        b.click(edit);
        edit->selectAll();
        for (QChar c : typed)
            b.press(Qt::Key(c.unicode()));
        QCOMPARE(edit->text(), typed);
        b.adapter->clearTranscript();
        QTabBar* tabs = nullptr;
        int index = -1;
        QStringList seen;
        for (QTabBar* bar : window->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (seen << bar->tabText(i); bar->tabText(i).remove(u'&') == page && bar->isVisible()) {
                    tabs = bar;
                    index = i;
                }
        if (page.isEmpty()) {
            // The next page, by the keys.
            for (QTabBar* bar : window->findChildren<QTabBar*>())
                if (auto* pages = qobject_cast<QTabWidget*>(bar->parentWidget()); pages && pages->isAncestorOf(edit)) {
                    tabs = bar;
                    index = bar->currentIndex() + 1;
                }
            QVERIFY(tabs && index < tabs->count());
            b.press(Qt::Key_PageDown, Qt::ControlModifier);
        } else {
            QVERIFY2(tabs, qPrintable(seen.join(u',')));
            b.click(tabs, tabs->tabRect(index).center());
        }
        QCOMPARE(tabs->currentIndex(), index);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(b.adapter->sentPackets(), sent);

        // Back on the field's page and into the field: nothing more.
        for (int i = 0; i < tabs->count(); ++i)
            if (i != index && tabs->isTabVisible(i)) {
                auto* pages = qobject_cast<QTabWidget*>(tabs->parentWidget());
                if (pages && pages->widget(i)->isAncestorOf(edit)) {
                    b.click(tabs, tabs->tabRect(i).center());
                    break;
                }
            }
        QVERIFY(edit->isVisible());
        b.click(edit);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(b.adapter->sentPackets(), sent);
    }

    // Alt with a letter that opens no menu and presses no button types
    // nothing into the field.
    void altLetterTypesNothing_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QChar>("letter");
        QTest::newRow("I2C Slave Control address, Alt+E")
            << false << "mnuSlaveDevice" << "edtSlaveAddress" << "5" << QChar(u'E');
        QTest::newRow("I2C PCT2075 TOS, Alt+X") << false << "mnuPCT2075" << "edtTOS" << "7" << QChar(u'X');
        QTest::newRow("SPI 64K WREN opcode, Alt+B") << true << "mnu64Kx8" << "edtWREN" << "0" << QChar(u'B');
    }
    void altLetterTypesNothing()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QChar, letter);
        ProgramBench b(spi);
        QLineEdit* edit = typeInto(b, item, qPrintable(field), typed);
        QVERIFY(edit);
        b.adapter->clearTranscript();
        b.press(Qt::Key(letter.unicode()), Qt::AltModifier);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(b.adapter->sentPackets(), std::vector<Bytes>{});
    }

    // PCT2075's limits are signed numbers with one decimal: keys that cannot
    // make such a number are not taken.
    void limitFieldTakesOnlyANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a letter") << "x" << "80.0";
        QTest::newRow("letters") << "ab" << "80.0";
        QTest::newRow("a digit, then a letter") << "3a" << "3";
        QTest::newRow("a negative number") << "-12.5" << "-12.5";
        QTest::newRow("a second decimal") << "1.25" << "1.2";
        QTest::newRow("a sign inside") << "1-" << "1";
    }
    void limitFieldTakesOnlyANumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ProgramBench b(false);
        QLineEdit* edit = typeInto(b, QStringLiteral("mnuPCT2075"), "edtTOS", QString());
        QVERIFY(edit);
        for (QChar c : typed)
            QTest::keyClick(b.main->windowHandle(), c.toLatin1());
        settleEvents();
        QCOMPARE(edit->text(), shown);
    }
};

QTEST_MAIN(TestFieldExitKeys)
#include "test_field_exit_keys.moc"
