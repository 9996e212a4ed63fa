#pragma once
// The main window of either program with an adapter plugged in, shown at
// its start size and active, as a user has it; keys go to it as the window
// system sends them.
#include "shell/i2c/main_bench.h"
#include "spi/spi_bench.h"
#include "widgets/settle.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

#include <memory>
#include <optional>

struct ProgramBench {
    std::unique_ptr<MainBench> i2c;
    std::unique_ptr<SpiBench> spi;
    AdapterMainWindow* main = nullptr;
    FakeServices* services = nullptr;
    // The adapter plugged in at the start (one of the two), and the same
    // one for its transcript whichever it is.
    MainBench::Plugged i2cAdapter;
    SpiBench::Plugged spiAdapter;
    std::shared_ptr<sim::SimAdapter> adapter;

    explicit ProgramBench(bool isSpi)
    {
        if (isSpi) {
            spi = std::make_unique<SpiBench>();
            spiAdapter = spi->plug();
            adapter = spiAdapter.adapter;
            main = spi->frmMain.get();
            services = &spi->services;
        } else {
            i2c = std::make_unique<MainBench>();
            i2cAdapter = i2c->plug();
            adapter = i2cAdapter.adapter;
            main = i2c->frmMain.get();
            services = &i2c->services;
        }
        main->resize(1100, 760);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main))
            qWarning("the main window is not active");
        settleEvents();
    }

    // A left click on w, at `at` in its own coordinates (its centre when
    // none), as the window system sends it, to the main window.
    void click(QWidget* w, std::optional<QPoint> at = std::nullopt)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, w->mapTo(main, at.value_or(w->rect().center())));
        settleEvents();
    }

    // A key as the window system sends it, to the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(main->windowHandle(), key, modifiers);
        settleEvents();
    }

    // Opens a Device-menu item (by its component name); the child in front
    // then, none when the item does not exist.
    QMdiSubWindow* open(const QString& item)
    {
        QAction* action = main->deviceItem(item);
        if (!action)
            return nullptr;
        action->trigger();
        settleEvents();
        return main->mdiArea()->activeSubWindow();
    }

    // Alt+W, then Down to the item (the first is chosen as the menu opens;
    // the I2C program's items have no letters) and Return, as a desktop user
    // chooses it.
    void windowMenu(int item)
    {
        press(Qt::Key_W, Qt::AltModifier);
        QVERIFY2(QApplication::activePopupWidget() == main->mnuWindow, "Alt+W opened no Window menu");
        for (int i = 0; i < item; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
    }
};

// A key as the window system sends it: to the window that has the keyboard
// (the main window, or a free-standing editor).
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWindow* target = QGuiApplication::focusWindow();
    if (!target) {
        qWarning("no window has the keyboard");
        return;
    }
    QTest::keyClick(target, key, modifiers);
    settleEvents();
}
