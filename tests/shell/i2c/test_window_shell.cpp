// The main window's shell as a user sees it: one menu bar whose File (and
// Edit) follow the active child, each window opening at the size its
// launcher row states, and the main window's caption with the maximised
// child in brackets.

#include "shell/i2c/device_menu.h"
#include "shell/i2c/main_bench.h"
#include "widgets/settle.h"
#include "shell/i2c/program.h"
#include "widgets/services.h"
#include "widgets/work_area.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QtTest>

using namespace i2c;

namespace {

// The menu bar as shown: the visible menus' titles, "|"-separated.
QString shownMenus(QMainWindow& main)
{
    QStringList titles;
    for (QAction* a : main.menuBar()->actions())
        if (a->isVisible() && a->menu())
            titles << a->text();
    return titles.join(u'|');
}

// The items of the first visible "File" menu of the bar.
QString fileItems(QMainWindow& main)
{
    for (QAction* a : main.menuBar()->actions()) {
        if (!a->isVisible() || !a->menu() || a->text().remove(u'&') != QLatin1String("File"))
            continue;
        QStringList items;
        for (QAction* item : a->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return items.join(u'|');
    }
    return {};
}

} // namespace

class TestWindowShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // Activate a child with a File menu, then one without, then one with
    // File and Edit, then close them: the bar's File follows, and no menu
    // bar shows inside a child.
    void menusFollowTheActiveChild()
    {
        MainBench b;
        b.plug();
        TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();
        const QString mainMenus = QStringLiteral("&File|&Device|&Options|&Window|&Help");
        const QString mainFile = QStringLiteral("Close|Close All|-|Exit");
        QCOMPARE(shownMenus(main), mainMenus);
        QCOMPARE(fileItems(main), mainFile);

        QWidget* led = main.launch(QStringLiteral("mnuPCA9634"));
        QVERIFY(led);
        settleEvents();
        QCOMPARE(shownMenus(main), mainMenus);
        QCOMPARE(fileItems(main), QStringLiteral("Export Register Data|Close|Close All|-|Exit"));
        for (QMenuBar* inside : led->findChildren<QMenuBar*>())
            QVERIFY(!inside->isVisible());

        QWidget* expander = main.launch(QStringLiteral("mnuPCA9536"));
        QVERIFY(expander);
        settleEvents();
        QCOMPARE(shownMenus(main), mainMenus);
        QCOMPARE(fileItems(main), mainFile);

        QWidget* memory = main.launch(QStringLiteral("mnu4Kx8"));
        QVERIFY(memory);
        settleEvents();
        QCOMPARE(shownMenus(main), QStringLiteral("&File|&Edit|&Device|&Options|&Window|&Help"));
        QCOMPARE(fileItems(main), QStringLiteral("Open|Save As...|Close|Close All|-|E&xit"));

        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(led->parentWidget()));
        settleEvents();
        QCOMPARE(shownMenus(main), mainMenus);
        QCOMPARE(fileItems(main), QStringLiteral("Export Register Data|Close|Close All|-|Exit"));

        // The child's own Close closes it; the main window's File comes back
        // once another child without menus, then none, is left.
        led->findChild<QAction*>(QStringLiteral("mnuClose"))->trigger();
        settleEvents();
        QVERIFY(main.mdiArea()->activeSubWindow());
        QVERIFY(fileItems(main) == mainFile || fileItems(main).startsWith(QStringLiteral("Open|")));
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(expander->parentWidget()));
        settleEvents();
        QCOMPARE(fileItems(main), mainFile);
        QCOMPARE(shownMenus(main), mainMenus);
        main.mnuCloseAllClick();
        settleEvents();
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        QCOMPARE(shownMenus(main), mainMenus);
        QCOMPARE(fileItems(main), mainFile);
    }

    // A child's shortcut works while it is the active child, and not while
    // another child is.
    void shortcutsFollowTheActiveChild()
    {
        MainBench b;
        b.plug();
        TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QWidget* expert = main.launch(QStringLiteral("mnuExpert"));
        QVERIFY(expert);
        settleEvents();
        auto* add = expert->findChild<QAction*>(QStringLiteral("mnuInsertRow"));
        QVERIFY(add);
        int added = 0;
        connect(add, &QAction::triggered, this, [&] { ++added; });
        QWidget* inExpert = expert->focusWidget() ? expert->focusWidget() : expert;
        inExpert->setFocus();
        QTest::keyClick(inExpert, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(added, 1);

        QWidget* led = main.launch(QStringLiteral("mnuPCA9634"));
        QVERIFY(led);
        settleEvents();
        QWidget* inLed = led->focusWidget() ? led->focusWidget() : led;
        inLed->setFocus();
        QVERIFY(!expert->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(inLed, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(added, 1);
    }

    // Every launcher row opens at the size its row states, as its window's
    // description says: maximised (M) or at its own size (n).
    void openingSizeOfEveryRow()
    {
        const QString expected = QStringLiteral(
            // EEPROM, RAM / FRAM
            "mnu16B M,mnu1K M,mnu2K M,mnuPCA34C02 M,mnu4K M,mnu8K M,mnuPCA24S08 M,mnu16K M,mnu4Kx8 M,"
            "mnu8Kx8 M,mnu16Kx8 M,mnu32Kx8 M,mnu64Kx8 M,"
            "mnuRAM_128_bit M,mnuRAM_1K_bit M,mnuRAM_2K_bit M,mnuRAM_4K_bit M,mnuRAM_8K_bit M,mnuRAM_16K_bit M,"
            "mnuRAM_32K_bit M,mnuRAM_64K_bit M,mnuRAM_128K_bit M,mnuRAM_256K_bit M,mnuRAM_512K_bit M,"
            // I/O expanders
            "mnuPCA9536 M,mnuPCA9537 M,mnuPCA6408 M,mnuPCAL9538 M,mnuPCAL9554 M,mnuPCA8574 M,mnuPCA8574A M,"
            "mnuPCA9500 M,mnuPCA9501 M,mnuPCA9502 M,mnuPCA9534 M,mnuPCA9538 M,mnuPCA9554 M,mnuPCA9554A M,"
            "mnuPCA9556 M,mnuPCA9557 M,mnuPCA9574 M,mnuPCA9670 M,mnuPCA9672 M,mnuPCA9674 M,mnuPCA9674A M,"
            "mnuPCF8574 M,mnuPCF8574A M,"
            "mnuPCA8575 M,mnuPCA9535 M,mnuPCA9539 M,mnuPCA9555 M,mnuPCA9575 M,mnuPCA9671 M,mnuPCA9673 M,"
            "mnuPCA9675 M,mnuPCAL6416A M,mnuPCAL9535A M,mnuPCAL9539A M,mnuPCAL9555A M,mnuPCF8575 M,"
            "mnuPCAL6524 M,mnuPCA9505 n,mnuPCA9506 n,mnuPCA9698 n,"
            // LED blinkers, dimmers and drivers
            "mnuPCA9530 M,mnuPCA9550 M,mnuPCA9533 M,mnuPCA9553 M,mnuPCA9632 M,mnuPCA9633 M,mnuPCA9531 M,"
            "mnuPCA9551 M,mnuPCA9624 M,mnuPCA9634 M,mnuPCA9532 M,mnuPCA9552 M,mnuPCA9622 M,mnuPCA9635 M,"
            "mnuPCA9685 M,mnuPCA9955 M,mnuPCA9955A M,mnuPCA9626 M,mnuPCA9956A M,mnuSAA1064 n,"
            // selector, multiplexers, switches, non-volatile registers
            "mnuPCA9541 M,mnuPCA9540B M,mnuPCA9542A M,mnuPCA9544 M,mnuPCA9547 M,mnuPCA9543 M,mnuPCA9545A M,"
            "mnuPCA9546A M,mnuPCA9548A M,mnuPCA9549 M,mnuPCA8550 n,mnuPCA9559 n,mnuPCA9560 n,mnuPCA9561 n,"
            // clock, sensors
            "mnuPCF8563 M,mnuLM75A M,mnuLM75B M,mnuNE1617A M,mnuPCT2022 M,mnuPCT2075 M,mnuSA56004 M,mnuSE97 M,"
            "SE97DDRMemoryModuleTemperatureSensorwithSPD1 M,mnuSE98 M,"
            // universal modes, the adapter's windows
            "mnuExpert M,mnuCustom M,mnuGPIO n,mnuSlaveDevice M");
        QStringList rows;
        for (const DeviceMenuEntry& e : deviceMenuTable())
            if (e.isItem() && e.kind != LaunchKind::None)
                rows << e.componentName + (e.openSize == OpenSize::Maximized ? QStringLiteral(" M") : QStringLiteral(" n"));
        QCOMPARE(rows.join(u','), expected);
    }

    // The launcher opens a window as its row says, and the main caption
    // shows the maximised child in brackets; nothing is appended to it.
    void captionsAndOpeningSize()
    {
        setUpApplication();
        // No display name is set, so the platform appends none to captions.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Corvexa32"));
        QCOMPARE(applicationTitle(), QStringLiteral("Corvexa Prestan"));

        MainBench b;
        b.plug();
        TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();
        QCOMPARE(main.windowTitle(), QStringLiteral("Corvexa Prestan (64-bit)"));

        QWidget* gpio = main.launch(QStringLiteral("mnuGPIO"));
        settleEvents();
        QVERIFY(!qobject_cast<QMdiSubWindow*>(gpio->parentWidget())->isMaximized());
        QCOMPARE(main.windowTitle(), QStringLiteral("Corvexa Prestan (64-bit)"));

        QWidget* expander = main.launch(QStringLiteral("mnuPCA9536"));
        settleEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(expander->parentWidget());
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->geometry(), main.mdiArea()->viewport()->rect());
        QCOMPARE(main.windowTitle(), QStringLiteral("Corvexa Prestan (64-bit) - [PCA9536 / PCA9537 I/O Expanders]"));
        main.mnuCloseAllClick();
        settleEvents();
        QCOMPARE(main.windowTitle(), QStringLiteral("Corvexa Prestan (64-bit)"));
    }

    // Several maximised children: minimising one restores the others to
    // their normal geometry, which must lie in the work area.
    void restoredChildrenStayInTheWorkArea()
    {
        MainBench b;
        b.plug();
        TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto sub = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
        QWidget* small = main.launch(QStringLiteral("mnu16B"));
        QWidget* expert = main.launch(QStringLiteral("mnuExpert"));
        QWidget* large = main.launch(QStringLiteral("mnu64Kx8"));
        settleEvents();
        QVERIFY(sub(large)->isMaximized());
        sub(small)->close();
        settleEvents();
        sub(expert)->showMinimized();
        settleEvents();
        QVERIFY(!sub(large)->isMaximized());
        const QStringList outside = childrenOutsideWorkArea(*main.mdiArea());
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        main.mnuCloseAllClick();
        settleEvents();
    }

    // A normal-size child minimised, the main window made smaller, the child
    // restored (by its restore button, then by its Device menu item): Qt
    // puts back its old place, beyond the smaller work area; it comes back
    // inside it.
    void childRestoredFromMinimisedStaysInTheWorkArea()
    {
        MainBench b;
        b.plug();
        TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget* window = main.launch(QStringLiteral("mnuSAA1064"));
        settleEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(!sub->isMaximized());
        for (const bool byMenu : {false, true}) {
            main.resize(1100, 760);
            settleEvents();
            // The user drags it into the bottom right corner, minimises it
            // and makes the main window smaller.
            const QRect work = main.mdiArea()->viewport()->rect();
            sub->move(work.width() - sub->width(), work.height() - sub->height());
            settleEvents();
            sub->showMinimized();
            settleEvents();
            main.resize(900, 620);
            settleEvents();
            if (byMenu)
                main.launch(QStringLiteral("mnuSAA1064"));
            else
                sub->showNormal();
            settleEvents();
            QVERIFY(!sub->isMinimized());
            const QStringList outside = childrenOutsideWorkArea(*main.mdiArea());
            QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        }
        main.mnuCloseAllClick();
        settleEvents();
    }
};

QTEST_MAIN(TestWindowShell)
#include "test_window_shell.moc"
