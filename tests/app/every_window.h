#pragma once
// Every window a program's menus open, one after the other: each
// Device-menu window as its row opens it, then the SPI program's
// configuration window; and every dialog or free-standing window those
// windows open from inside.
#include "app/program_bench.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "shell/i2c/device_menu.h"
#include "shell/spi/device_menu.h"
#include "widgets/expert_editors.h"
#include "widgets/expert_window.h"
#include "widgets/layout_check.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <functional>
#include <utility>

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

// Every dialog and free-standing window that the program's windows open
// from inside, each opened as the user opens it: a memory window's Go To
// (Edit menu), the Expert Mode message and sequence editors, the User
// Definable Device's Define dialog, register editors and register dialog,
// an agile expander's register help. `visit` gets the window's row and the
// command (" > " between them) and the dialog, shown at its own size; the
// dialog is closed afterwards, and so is the window. A command that opens
// nothing is visited with a null dialog. Returns how many dialogs it saw.
inline int visitEveryDialog(ProgramBench& b, const std::function<void(const QString& row, QWidget* dialog)>& visit)
{
    int seen = 0;
    auto visibleWindows = [] {
        QList<QWidget*> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !qobject_cast<QMenu*>(top) && !(top->windowType() == Qt::ToolTip))
                out << top;
        return out;
    };
    visitEveryWindow(b, [&](const QString& row, QWidget* window) {
        if (!window)
            return;
        QList<std::pair<QString, std::function<void()>>> commands;
        if (auto* goTo = window->findChild<QAction*>(QStringLiteral("mnuGoto")))
            commands.push_back({layoutcheck::shownText(goTo->text()).trimmed(), [goTo] { goTo->trigger(); }});
        if (auto* expert = qobject_cast<ExpertWindow*>(window)) {
            commands.push_back({QStringLiteral("message editor"), [expert] { expert->grdDataDblClick(); }});
            commands.push_back({QStringLiteral("sequence editor"), [expert] { expert->edtSequenceDblClick(); }});
        }
        if (auto* device = qobject_cast<i2c::TfrmLongI2C*>(window)) {
            commands.push_back({QStringLiteral("Define"), [device] { device->mnuDefineClick(); }});
            commands.push_back({QStringLiteral("Slider"), [device] { device->btnSliderClick(); }});
            commands.push_back({QStringLiteral("Spin"), [device] { device->btnSpinClick(); }});
            commands.push_back({QStringLiteral("Bits"), [device] { device->btnBitsClick(); }});
            commands.push_back({QStringLiteral("Current Register"), [device] { device->mnuCurrentRegisterClick(); }});
        }
        for (QAbstractButton* help : window->findChildren<QAbstractButton*>())
            if (help->objectName().startsWith(QStringLiteral("btnHelp")))
                commands.push_back({help->objectName(), [help] { help->click(); }});

        for (const auto& [command, run] : commands) {
            const QString where = row + QStringLiteral(" > ") + command;
            int opened = 0;
            // A modal dialog is shown, looked at and refused where the
            // program would run it.
            b.services->dialogHandler = [&](QDialog& d) {
                d.show();
                settleEvents();
                ++opened;
                visit(where, &d);
                return int(QDialog::Rejected);
            };
            const QList<QWidget*> before = visibleWindows();
            run();
            settleEvents();
            b.services->dialogHandler = nullptr;
            for (QWidget* top : visibleWindows()) {
                if (before.contains(top))
                    continue;
                ++opened;
                visit(where, top);
                top->close();
                settleEvents();
            }
            if (opened == 0)
                visit(where, nullptr);
            seen += opened;
        }
        b.main->mdiArea()->closeAllSubWindows();
        settleEvents();
    });
    return seen;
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
