#pragma once
// The main window of either program with an adapter plugged in, shown at
// its start size and active, as a user has it; keys go to it as the window
// system sends them.
#include "shell/i2c/main_bench.h"
#include "spi/spi_bench.h"
#include "widgets/settle.h"

#include <QtTest>

#include <memory>

struct ProgramBench {
    std::unique_ptr<MainBench> i2c;
    std::unique_ptr<SpiBench> spi;
    AdapterMainWindow* main = nullptr;
    FakeServices* services = nullptr;
    std::shared_ptr<sim::SimAdapter> adapter;   // the one plugged in: its transcript

    explicit ProgramBench(bool isSpi)
    {
        if (isSpi) {
            spi = std::make_unique<SpiBench>();
            adapter = spi->plug().adapter;
            main = spi->frmMain.get();
            services = &spi->services;
        } else {
            i2c = std::make_unique<MainBench>();
            adapter = i2c->plug().adapter;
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

    // A key as the window system sends it, to the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(main->windowHandle(), key, modifiers);
        settleEvents();
    }
};
