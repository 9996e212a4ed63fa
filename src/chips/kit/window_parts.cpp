/*
 * Holds builders shared by the LED driver windows. One is a frameless scroll area that asks for
 * its page's full width. Another is a window-local File menu whose Close, Close All and Exit
 * actions call the window's own members. The last is an export command that asks for a path before
 * asking the window for values, then saves through core::saveFile.
 */
#include "chips/kit/window_parts.h"

#include "core/register_export.h"
#include "core/safe_file.h"
#include "widgets/chip_window.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>

#include <algorithm>

namespace kit {

namespace {
// Qt bounds a scroll area's wish to 36 lines of the font, narrower than a
// page of eight slider columns.
class WholePageArea : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        QSize s = QScrollArea::sizeHint();
        if (const QWidget* page = widget())
            s.setWidth(std::max(s.width(), page->sizeHint().width() + 2 * frameWidth()));
        return s;
    }
};
} // namespace

QWidget* scrolledPage(QWidget* page)
{
    auto* area = new WholePageArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

FileMenu makeFileMenu(ChipWindow* window, const std::vector<QAction*>& first)
{
    FileMenu m;
    m.bar = new QMenuBar(window);
    m.bar->setObjectName(QStringLiteral("mnuMain"));
    // Kept inside the window instead of a platform-wide menu bar, so each chip window shows its
    // own menu.
    m.bar->setNativeMenuBar(false);
    m.file = m.bar->addMenu(QStringLiteral("&File"));
    m.file->setObjectName(QStringLiteral("mnuFile"));
    for (QAction* a : first)
        m.file->addAction(a);
    auto add = [&](const QString& name, const QString& caption, void (ChipWindow::*handler)()) {
        QAction* a = m.file->addAction(caption);
        a->setObjectName(name);
        // The shortcut fires only while focus is inside the widget holding the action, so several
        // open windows do not all react to one Ctrl+X.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(a, &QAction::triggered, window, [window, handler] { (window->*handler)(); });
        return a;
    };
    m.close = add(QStringLiteral("mnuClose"), QStringLiteral("Close"), &ChipWindow::closeOwnWindow);
    m.closeAll = add(QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"), &ChipWindow::closeAllWindows);
    m.file->addSeparator();
    m.exit = add(QStringLiteral("mnuExit"), QStringLiteral("Exit"), &ChipWindow::exitProgram);
    m.exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    // Added to the window as well, so Ctrl+X works wherever focus is in the window, not only
    // inside the menu.
    window->addAction(m.exit);
    return m;
}

void exportRegisters(Host& host, std::string_view header, const std::function<std::optional<RegisterValues>()>& values)
{
    FileDialogRequest dialog;
    dialog.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    dialog.defaultSuffix = QStringLiteral("txt");
    dialog.confirmOverwrite = true;
    const QString name = host.services().savePath(host.dialogParent(), dialog);
    if (name.isEmpty())
        return;
    // Values are asked for only after a name is chosen, so a cancelled dialog never makes the
    // window build its image.
    const auto registers = values();
    if (!registers)
        return;
    const QByteArray text = core::registerExportText(header, *registers);
    QString reason;
    if (!core::saveFile(name, text, &reason))
        host.services().message(core::cannotWriteText(name, reason));
}

} // namespace kit
