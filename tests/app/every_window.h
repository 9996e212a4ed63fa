#pragma once
// Every window a program's menus open, one after the other: each
// Device-menu window as its row opens it, then the SPI program's
// configuration window.
#include "app/program_bench.h"
#include "shell/i2c/device_menu.h"
#include "shell/spi/device_menu.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

// `visit` gets the window's row (its submenus and caption) and the window,
// null when none opened, laid out; it closes what it wants closed. Returns
// how many windows it opened.
inline int visitEveryWindow(ProgramBench& b, const std::function<void(const QString& row, QWidget* window)>& visit)
{
    int opened = 0;
    const auto& table = b.spi ? spi::deviceMenuTable() : i2c::deviceMenuTable();
    for (const DeviceMenuEntry& entry : table) {
        if (!entry.isItem() || entry.kind == LaunchKind::None || !b.main->deviceItem(entry.componentName))
            continue;
        QWidget* window = b.main->launch(entry);
        settleEvents();
        ++opened;
        visit(entry.path.join(u'>') + u'>' + entry.caption.simplified(), window);
    }
    if (b.spi) {
        b.spi->frmMain->ConfigClick();
        settleEvents();
        QMdiSubWindow* config = b.main->mdiArea()->activeSubWindow();
        ++opened;
        visit(QStringLiteral("SPI Configuration"), config ? config->widget() : nullptr);
    }
    return opened;
}

// Fails the test with the number of problems and the first of them, each
// one in the log.
#define VERIFY_NO_PROBLEMS(problems)                                                                           \
    do {                                                                                                       \
        for (const QString& p : std::as_const(problems))                                                       \
            qWarning("%s", qPrintable(p));                                                                     \
        QVERIFY2((problems).isEmpty(), qPrintable(QStringLiteral("%1 problems, the first: %2")                 \
                                                      .arg((problems).size())                                  \
                                                      .arg((problems).value(0))));                             \
    } while (false)
