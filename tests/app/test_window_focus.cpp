// The keyboard stays where the user put it. An operation of the User
// Definable Device gives the focus back to the control that had it, and the
// next Tab stays in that window (beside Expert Mode and the PCA9536). A
// register editor opens active with the focus on its control, and after a
// click on a spin arrow the arrow keys step on, with Auto Write on or off.
// The Go To dialog of a memory window, asked for again while it is open,
// comes forward and takes the keys, in both programs. Clicks and keys go to
// the top-level window as the window system sends them; CTest runs this test
// on the offscreen platform and, where a virtual X server is at hand, under
// xcb without and with a window manager.
#include "app/program_bench.h"
#include "app/sim_bench.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "i2c/userdev/register_editors.h"
#include "memory/goto_dialog.h"
#include "memory/memory_grid.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QWindow>
#include <QtTest>

using Bytes = std::vector<uint8_t>;

namespace {

// The named control that has the keyboard (a spin box, not its inner
// edit), or "none".
QString focusName()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"))
            return w->objectName();
    return QStringLiteral("none");
}

QString childOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub->windowTitle();
    return QStringLiteral("none");
}


// The program with Expert Mode and the PCA9536 open, and the User Definable
// Device in front at the bench's register chip.
struct DeviceBench : ProgramBench {
    i2c::TfrmLongI2C* w = nullptr;

    DeviceBench() : ProgramBench(false)
    {
        app::populateI2cBench(*i2cAdapter.adapter, i2c->clock);
        main->launch(QStringLiteral("mnuExpert"));
        main->launch(QStringLiteral("mnuPCA9536"));
        w = qobject_cast<i2c::TfrmLongI2C*>(main->launch(QStringLiteral("mnuCustom")));
        settleEvents();
        if (w)
            w->setAddressText(QStringLiteral("B4"));
    }

    std::vector<Bytes> sent() const { return adapter->sentPackets(); }
    QString status() const { return main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage); }

    // Clicks the cell of register `reg` in the device's grid.
    void clickRegister(int reg)
    {
        QTableWidget* grid = w->stgMemory;
        click(grid->viewport(), grid->visualItemRect(grid->item(reg / 16, reg % 16)).center());
    }
};

} // namespace

class TestWindowFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // Write, Read All and Write All, with Byte Mode off and on: the button
    // clicked keeps the focus, the window stays in front, and Tab moves on
    // to the next control of the same window.
    void deviceOperationKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("byteMode");
        QTest::addColumn<Bytes>("first");  // the operation's first packet
        QTest::addColumn<int>("packets");
        QTest::newRow("Write") << "btnWriteOne" << false << Bytes{0x01, 0x00, 0x00, 0x02, 0xB4, 0x03, 0x3C} << 1;
        QTest::newRow("Read Byte") << "btnReadOne" << false
                                   << Bytes{0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0xB4, 0xB5, 0x03} << 1;
        QTest::newRow("Read All") << "btnRead" << false
                                  << Bytes{0x01, 0x40, 0x00, 0x01, 0x01, 0x00, 0xB4, 0xB5, 0x00, 0x00} << 1;
        QTest::newRow("Write All") << "btnWrite" << false << Bytes{0x05, 0x00, 0x01, 0x01, 0xB4, 0x00, 0xFF} << 1;
        QTest::newRow("Read All, Byte Mode") << "btnRead" << true
                                             << Bytes{0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0xB4, 0xB5, 0x00} << 256;
        QTest::newRow("Write All, Byte Mode") << "btnWrite" << true
                                              << Bytes{0x01, 0x00, 0x00, 0x02, 0xB4, 0x00, 0xFF} << 256;
    }
    void deviceOperationKeepsTheFocus()
    {
        QFETCH(QString, button);
        QFETCH(bool, byteMode);
        QFETCH(Bytes, first);
        QFETCH(int, packets);
        DeviceBench b;
        QVERIFY(b.w);
        b.clickRegister(3);
        pressKey(Qt::Key_3);
        pressKey(Qt::Key_C);
        pressKey(Qt::Key_Return);
        QCOMPARE(b.w->cellText(3), QStringLiteral("3C"));
        if (byteMode)
            b.click(b.w->chbOneAtATime);
        QCOMPARE(b.w->chbOneAtATime->isChecked(), byteMode);
        auto* pressed = b.w->findChild<QPushButton*>(button);
        QVERIFY(pressed);
        b.adapter->clearTranscript();
        b.click(pressed);
        const std::vector<Bytes> sent = b.sent();
        QCOMPARE(sent.size(), size_t(packets));
        QCOMPARE(Bytes(sent.front().begin(), sent.front().begin() + long(std::min(first.size(), sent.front().size()))),
                 first);
        QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
        QVERIFY(b.w->isEnabled());
        QCOMPARE(focusName(), button);
        QCOMPARE(childOf(b.main->mdiArea()->activeSubWindow()), QStringLiteral("User Definable Device"));

        pressKey(Qt::Key_Tab);
        QCOMPARE(childOf(b.main->mdiArea()->activeSubWindow()), QStringLiteral("User Definable Device"));
        QCOMPARE(childOf(QApplication::focusWidget()), QStringLiteral("User Definable Device"));
        QVERIFY(focusName() != button);
    }

    // The Slider, Spin and Bits buttons open their editor active, with the
    // keyboard on its control: a Space right after it goes to the editor,
    // not to the button, which would open a second one.
    void editorOpensActive_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::newRow("Slider") << "btnSlider" << "Slider";
        QTest::newRow("Spin") << "btnSpin" << "spnRegister";
        QTest::newRow("Bits") << "btnBits" << "edtDigit7";
    }
    void editorOpensActive()
    {
        QFETCH(QString, button);
        QFETCH(QString, control);
        DeviceBench b;
        QVERIFY(b.w);
        b.clickRegister(3);
        b.click(b.w->findChild<QPushButton*>(button));
        QCOMPARE(b.w->registerEditors().size(), qsizetype(1));
        i2c::TfrmRegisterEditor* editor = b.w->registerEditors().front();
        QCOMPARE(editor->windowTitle(), QStringLiteral("0x03"));
        QVERIFY2(QTest::qWaitFor([&] { return QApplication::activeWindow() == editor; }, 3000),
                 qPrintable(QStringLiteral("active: %1").arg(QApplication::activeWindow()
                                                                 ? QApplication::activeWindow()->objectName()
                                                                 : QStringLiteral("none"))));
        settleEvents();
        QCOMPARE(focusName(), control);
        b.adapter->clearTranscript();
        pressKey(Qt::Key_Space);
        QCOMPARE(b.w->registerEditors().size(), qsizetype(1));
        QCOMPARE(QApplication::activeWindow(), editor);
        QVERIFY(b.sent().empty());
    }

    // A click on the spin editor's up arrow, a moment's pause, then Up, Up
    // and Down: each steps the register, and with Auto Write on each goes
    // to the chip. The device window keeps its own focus for the user's
    // return: the Spin button.
    void spinArrowKeysAfterAClick_data()
    {
        QTest::addColumn<bool>("autoWrite");
        QTest::addColumn<std::vector<Bytes>>("packets");
        QTest::newRow("Auto Write on") << true
                                       << std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, 0xB4, 0x03, 0x11},
                                                             {0x01, 0x00, 0x00, 0x02, 0xB4, 0x03, 0x12},
                                                             {0x01, 0x00, 0x00, 0x02, 0xB4, 0x03, 0x13},
                                                             {0x01, 0x00, 0x00, 0x02, 0xB4, 0x03, 0x12}};
        QTest::newRow("Auto Write off") << false << std::vector<Bytes>{};
    }
    void spinArrowKeysAfterAClick()
    {
        QFETCH(bool, autoWrite);
        QFETCH(std::vector<Bytes>, packets);
        DeviceBench b;
        QVERIFY(b.w);
        b.w->setCellText(3, QStringLiteral("10"));
        b.clickRegister(3);
        b.click(b.w->btnSpin);
        QCOMPARE(b.w->registerEditors().size(), qsizetype(1));
        auto* spin = qobject_cast<i2c::TfrmSpin*>(b.w->registerEditors().front());
        QVERIFY(spin);
        spin->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(spin));
        settleEvents();
        if (!autoWrite) {
            QTest::mouseClick(spin->windowHandle(), Qt::LeftButton, {},
                              spin->autoWriteBox()->mapTo(spin, spin->autoWriteBox()->rect().center()));
            settleEvents();
            QVERIFY(!spin->autoWriteBox()->isChecked());
        }
        QSpinBox* box = spin->spnRegister;
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_SpinBoxUp;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.frame = box->hasFrame();
        const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
        QVERIFY(!up.isEmpty());
        b.adapter->clearTranscript();
        QTest::mouseClick(spin->windowHandle(), Qt::LeftButton, {}, box->mapTo(spin, up.center()));
        settleEvents();
        QCOMPARE(b.w->cellText(3), QStringLiteral("11"));
        // Longer than a press takes to start repeating.
        QTest::qWait(box->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, box) + 200);
        settleEvents();
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Down);
        QCOMPARE(box->text(), QStringLiteral("12"));
        QCOMPARE(b.w->cellText(3), QStringLiteral("12"));
        QCOMPARE(b.sent(), packets);
        QCOMPARE(b.i2cAdapter.adapter->protocolErrors(), std::vector<std::string>{});
        QCOMPARE(QApplication::activeWindow(), spin);
        QCOMPARE(b.main->focusWidget(), b.w->btnSpin);
    }

    // Go To Byte asked for again while its dialog is open (the user went
    // back to the memory window meanwhile): the dialog comes forward and
    // takes the keys; its OK moves the grid's cursor.
    void goToShownAgainTakesTheKeys_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::newRow("I2C 64 KB EEPROM") << false;
        QTest::newRow("SPI 25xx512") << true;
    }
    void goToShownAgainTakesTheKeys()
    {
        QFETCH(bool, spi);
        ProgramBench b(spi);
        QWidget* window = b.main->launch(QStringLiteral("mnu64Kx8"));
        QVERIFY(window);
        settleEvents();
        auto* hex = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(hex);
        auto chooseGoTo = [&] {
            b.press(Qt::Key_E, Qt::AltModifier);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return false;
            QAction* item = menu->findChild<QAction*>(QStringLiteral("mnuGoto"));
            if (!item || !menu->actions().contains(item))
                for (QAction* a : menu->actions())
                    if (a->objectName() == u"mnuGoto")
                        item = a;
            if (!item)
                return false;
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
            settleEvents();
            return true;
        };
        QVERIFY(chooseGoTo());
        QPointer<memory::TfrmGoTo> dialog = memory::TfrmGoTo::current();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 3000));

        // Back to the main window, as a click on it does, and Go To again.
        b.main->activateWindow();
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == b.main; }, 3000));
        settleEvents();
        QVERIFY(chooseGoTo());
        QCOMPARE(memory::TfrmGoTo::current(), dialog.data());
        QVERIFY2(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 3000),
                 "the Go To dialog did not come forward");
        QCOMPARE(focusName(), QStringLiteral("edtHex"));
        pressKey(Qt::Key_1);
        pressKey(Qt::Key_F);
        QCOMPARE(dialog->edtHex->text(), QStringLiteral("1F"));
        QCOMPARE(dialog->edtDecimal->text(), QStringLiteral("31"));
        pressKey(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !dialog; }, 3000));
        QCOMPARE(hex->currentIndex().row(), 1);
        QCOMPARE(hex->currentIndex().column(), 15);
    }
};

QTEST_MAIN(TestWindowFocus)
#include "test_window_focus.moc"
