#include "widgets/adapter_main_window.h"

#include "widgets/chip_window.h"
#include "widgets/device_menu_kit.h"
#include "widgets/long_run.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <optional>

AdapterMainWindow::AdapterMainWindow(Services& services, const QString& settingsApplication,
                                     QVector<int> panelWidths, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_settingsApplication(settingsApplication)
{
    setObjectName(QStringLiteral("frmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    m_statusBar = new HtmlStatusBar(this, std::move(panelWidths));
    setStatusBar(m_statusBar);

    // The shared file dialogs: the open dialog wants an existing file (the
    // chooser does that); the save dialog asks before overwriting.
    m_opnDialog.confirmOverwrite = false;
    m_SavMemory.confirmOverwrite = true;

    // A close asked for during a long run waits until the run is over.
    connect(&static_cast<LongRunNotifier&>(LongRun::notifier()), &LongRunNotifier::ended, this,
            [this] {
                if (m_closeAfterRun) {
                    m_closeAfterRun = false;
                    close();
                }
            }, Qt::QueuedConnection);
}

AdapterMainWindow::~AdapterMainWindow() { closeDown(); }

void AdapterMainWindow::createLink(usbkit::Kit& kit, usblink::LinkPolicy policy, QMenu* mnuOptions)
{
    m_link = new usblink::UsbLink(kit, std::move(policy), *this, m_services, mnuOptions, this);
}

void AdapterMainWindow::closeDown()
{
    // The children go without calling back into a main window on its way out.
    ChipWindow::forgetHost(*this);
    for (QObject* child : std::as_const(m_children))
        disconnect(child, &QObject::destroyed, this, nullptr);
    m_children.clear();
    const auto list = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : list)
        delete sub;
    FormDestroy();
}

// ---- Host ----------------------------------------------------------------------

int AdapterMainWindow::UsbBulkWrite(int count, const uint8_t* buffer) { return m_link->UsbBulkWrite(count, buffer); }
int AdapterMainWindow::UsbBulkRead(int count, uint8_t* buffer) { return m_link->UsbBulkRead(count, buffer); }

void AdapterMainWindow::ResetWarning()
{
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    m_statusBar->refresh();
}

namespace {

// Holds adapter events for a long run. When the last hold goes, the message
// panel holds the run's outcome; the held events (a detach empties the
// panel) must not wipe it, so it is written again right after them.
class RunHold {
public:
    RunHold(usblink::UsbLink& link, HtmlStatusBar& bar) : m_link(&link), m_bar(&bar), m_busy(std::in_place, link) {}
    ~RunHold()
    {
        m_busy.reset();
        if (!m_link || !m_bar || m_link->holding())
            return;
        m_link->runAfterHeldEvents([bar = m_bar, outcome = m_bar->panelText(HtmlStatusBar::StatusPanelMessage)] {
            if (bar && bar->panelText(HtmlStatusBar::StatusPanelMessage) != outcome) {
                bar->setPanelText(HtmlStatusBar::StatusPanelMessage, outcome);
                bar->refresh();
            }
        });
    }
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;

private:
    QPointer<usblink::UsbLink> m_link;
    QPointer<HtmlStatusBar> m_bar;
    std::optional<usblink::UsbLink::BusyScope> m_busy;
};

} // namespace

std::shared_ptr<void> AdapterMainWindow::holdAdapterEvents()
{
    return std::make_shared<RunHold>(*m_link, *m_statusBar);
}

// ---- settings, start-up and shutdown -------------------------------------------

void AdapterMainWindow::GetRegistryData()
{
    // A missing value counts as true; only a stored false stays false.
    QSettings reg(QStringLiteral("Quorbit"), m_settingsApplication);
    ShowSplash = reg.value(QStringLiteral("ShowSplash"), true).toBool();
    ShowWarning = reg.value(QStringLiteral("ShowWarning"), true).toBool();
}

void AdapterMainWindow::WriteRegistryData()
{
    QSettings reg(QStringLiteral("Quorbit"), m_settingsApplication);
    reg.setValue(QStringLiteral("ShowSplash"), ShowSplash);
    reg.setValue(QStringLiteral("ShowWarning"), ShowWarning);
    reg.sync();
}

void AdapterMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void AdapterMainWindow::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    m_link->Initialize();
}

void AdapterMainWindow::FormDestroy()
{
    if (m_destroyed || !m_link)
        return;
    m_destroyed = true;
    WriteRegistryData();
    m_link->shutdown();
}

bool AdapterMainWindow::closeAllChildren()
{
    const auto list = m_mdi->subWindowList();
    for (int i = list.size() - 1; i >= 0; --i)
        list[i]->close();
    return m_mdi->subWindowList().isEmpty();
}

void AdapterMainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the children now would pull the window of a running operation
    // from under it; the close is carried out when the run ends.
    if (LongRun::active()) {
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    // A child that refuses to close (unsaved data) keeps the program open.
    if (!closeAllChildren()) {
        event->ignore();
        return;
    }
    event->accept();
    FormDestroy();
}

// ---- children ------------------------------------------------------------------

QWidget* AdapterMainWindow::form(const QString& formVariable) const
{
    const auto it = m_forms.find(formVariable);
    return it == m_forms.end() ? nullptr : it->second.data();
}

QWidget* AdapterMainWindow::singleWindow(const QString& windowClass, const QString& name)
{
    QPointer<QWidget>& variable = m_forms[name];
    if (!variable) {
        const WindowRegistry::Factory* factory = m_registry.find(windowClass);
        if (!factory)
            return nullptr;
        variable = (*factory)(*this);
    }
    return variable;
}

QWidget* AdapterMainWindow::launch(const DeviceMenuEntry& entry)
{
    if (entry.kind == LaunchKind::None)
        return nullptr;
    const WindowRegistry::Factory* factory = m_registry.find(entry.windowClass);
    if (!factory)
        return nullptr;
    QPointer<QWidget>& variable = m_forms[entry.formVariable];
    if (entry.kind == LaunchKind::New || !variable)
        variable = (*factory)(*this);
    QWidget* window = variable;
    if (!window)
        return nullptr;
    applyPresets(window, entry.presets, LauncherPreset::When::BeforeShow);
    addChild(window, opensMaximized(entry));
    applyPresets(window, entry.presets, LauncherPreset::When::AfterShow);
    afterLaunch(entry, window);
    return window;
}

void AdapterMainWindow::afterLaunch(const DeviceMenuEntry&, QWidget*) {}
bool AdapterMainWindow::opensMaximized(const DeviceMenuEntry&) const { return false; }

QMdiSubWindow* AdapterMainWindow::addChild(QWidget* window, bool maximized)
{
    if (!m_children.contains(window)) {
        m_children.push_back(window);
        connect(window, &QObject::destroyed, this, [this, window] {
            m_children.removeAll(window);
            childrenChanged();
        });
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub) {
        sub = m_mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        keepLayoutWhole(*sub);
        sub->setWindowTitle(window->windowTitle());
        // The window's own title changes (launchers set captions) show on its frame.
        connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    }
    window->show();
    if (maximized)
        sub->showMaximized();
    else if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    childrenChanged();
    return sub;
}

QMenu* AdapterMainWindow::installDeviceMenu(QMenu* placeholder, const std::vector<DeviceMenuEntry>& table)
{
    QMenu* built = ::buildDeviceMenu(
        table, this, [this](const DeviceMenuEntry& e) { launch(e); },
        [this](const DeviceMenuEntry& e) { return m_registry.has(e.windowClass); });
    built->setObjectName(QStringLiteral("mnuDevice"));
    menuBar()->insertMenu(placeholder->menuAction(), built);
    menuBar()->removeAction(placeholder->menuAction());
    delete placeholder;
    return built;
}

void AdapterMainWindow::listWindowsIn(QMenu* mnuWindow, int fixedItems)
{
    connect(mnuWindow, &QMenu::aboutToShow, this, [this, mnuWindow, fixedItems] {
        const auto actions = mnuWindow->actions();
        for (int i = fixedItems; i < actions.size(); ++i) {
            mnuWindow->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
        const auto list = m_mdi->subWindowList();
        if (!list.isEmpty())
            mnuWindow->addSeparator();
        int n = 1;
        for (QMdiSubWindow* w : list) {
            QAction* a = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == m_mdi->activeSubWindow());
            QPointer<QMdiSubWindow> sub = w;
            connect(a, &QAction::triggered, this, [this, sub] {
                if (sub)
                    m_mdi->setActiveSubWindow(sub);
            });
        }
    });
}

void AdapterMainWindow::WindowCascadeItemClick() { m_mdi->cascadeSubWindows(); }
void AdapterMainWindow::WindowTileItemClick() { m_mdi->tileSubWindows(); }

void AdapterMainWindow::WindowMinimizeItemClick()
{
    const auto list = m_mdi->subWindowList();
    for (int i = list.size() - 1; i >= 0; --i)
        list[i]->showMinimized();
}
