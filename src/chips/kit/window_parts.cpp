#include "chips/kit/window_parts.h"

#include "core/register_export.h"
#include "widgets/chip_window.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>

namespace kit {

FileMenu makeFileMenu(ChipWindow* window, const std::vector<QAction*>& first)
{
    FileMenu m;
    m.bar = new QMenuBar(window);
    m.bar->setObjectName(QStringLiteral("mnuMain"));
    m.bar->setNativeMenuBar(false);
    m.file = m.bar->addMenu(QStringLiteral("&File"));
    m.file->setObjectName(QStringLiteral("mnuFile"));
    for (QAction* a : first)
        m.file->addAction(a);
    auto add = [&](const QString& name, const QString& caption, void (ChipWindow::*handler)()) {
        QAction* a = m.file->addAction(caption);
        a->setObjectName(name);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(a, &QAction::triggered, window, [window, handler] { (window->*handler)(); });
        return a;
    };
    m.close = add(QStringLiteral("mnuClose"), QStringLiteral("Close"), &ChipWindow::closeOwnWindow);
    m.closeAll = add(QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"), &ChipWindow::closeAllWindows);
    m.file->addSeparator();
    m.exit = add(QStringLiteral("mnuExit"), QStringLiteral("Exit"), &ChipWindow::exitProgram);
    m.exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    window->addAction(m.exit);
    return m;
}

namespace {
class HexKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const QChar c = text.at(0);
                const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
                const bool control = c == QChar(8) || c == QChar(9) || c == QChar(13);
                if (!hex && !control)
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void filterKeysToHex(QWidget* window)
{
    auto* filter = new HexKeyFilter(window);
    window->installEventFilter(filter);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(filter);
}

void exportRegisters(Host& host, std::string_view header, const std::function<std::optional<RegisterValues>()>& values)
{
    FileDialogSpec dialog;
    dialog.filter = QStringLiteral("Text files (*.txt);;All files (*.*)");
    dialog.defaultSuffix = QStringLiteral("txt");
    dialog.confirmOverwrite = true;
    const QString name = host.services().saveFileName(host.dialogParent(), dialog);
    if (name.isEmpty())
        return;
    const auto registers = values();
    if (!registers)
        return;
    const QByteArray text = core::registerExportText(header, *registers);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        host.services().message(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
}

} // namespace kit
