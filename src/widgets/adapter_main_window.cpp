#include "widgets/adapter_main_window.h"

#include "core/status.h"
#include "widgets/child_focus.h"
#include "widgets/chip_window.h"
#include "widgets/device_menu_kit.h"
#include "widgets/long_run.h"
#include "widgets/main_window_keys.h"
#include "widgets/power_outputs.h"
#include "widgets/web_update.h"
#include "widgets/window_commands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>

AdapterMainWindow::AdapterMainWindow(Services& services, const QString& settingsApplication,
                                     QVector<int> panelWidths, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_settingsApplication(settingsApplication)
{
    setObjectName(QStringLiteral("frmMain"));
    // Minimised children are icons that the area places itself.
    m_mdi = makeChildArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A closed child hands the front to the one the user had there before
    // it, as desktop MDI programs do (Qt's default is the first one opened).
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdi);
    m_childCloseKeys = makeChildCloseKeys(*m_mdi, this);
    m_titleButtonWatch = makeTitleButtonWatch(*m_mdi, this);
    installCommandKeyFilters();
    // One menu bar: the current child's menus take the place of the main ones.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &AdapterMainWindow::followCurrentChild);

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
    disconnect(m_mdi, &QMdiArea::subWindowActivated, this, nullptr);
    // Closed sub-windows still waiting to be deleted go after this window.
    for (QMdiSubWindow* sub : m_mdi->findChildren<QMdiSubWindow*>())
        disconnect(sub, nullptr, this, nullptr);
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

// panel holds the run's outcome; the held events (a detach empties the
// panel) must not wipe it, so it is written again right after them. The
// menu bar shows disabled meanwhile, as its commands would wait for the run;
// its menus keep their own states.
class RunHold {
public:
    RunHold(usblink::UsbLink& link, HtmlStatusBar& bar, QMenuBar* menus)
        : m_link(&link), m_bar(&bar), m_menus(menus), m_busy(std::in_place, link)
    {
        if (m_menus) {
            m_menusWereEnabled = m_menus->isEnabled();
            m_menus->setEnabled(false);
        }
    }
    ~RunHold()
    {
        if (m_menus && m_menusWereEnabled)
            m_menus->setEnabled(true);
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
    QPointer<QMenuBar> m_menus;
    bool m_menusWereEnabled = true;
    std::optional<usblink::UsbLink::BusyScope> m_busy;
};

} // namespace

std::shared_ptr<void> AdapterMainWindow::holdAdapterEvents()
{
    return std::make_shared<RunHold>(*m_link, *m_statusBar, menuBar());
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

void AdapterMainWindow::TransferFailed()
{
    // A run's progress bar stands where the message panel was: it gives
    // the panel its place back, so that the failure shows beside its box
    // (the run puts both back as they were when it ends).
    const int progress = m_statusBar->panelWidth(HtmlStatusBar::StatusPanelProgress);
    if (progress > 0 && m_statusBar->panelWidth(HtmlStatusBar::StatusPanelMessage) == 0) {
        m_statusBar->setPanelWidth(HtmlStatusBar::StatusPanelProgress, 0);
        m_statusBar->setPanelWidth(HtmlStatusBar::StatusPanelMessage, progress);
    }
    ErrorMessage(core::status::HardwareNotDetected);
}

void AdapterMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The keys and clicks reach the top-level window before any widget
    // (installing twice keeps one filter).
    if (QWindow* handle = windowHandle()) {
        handle->installEventFilter(m_childCloseKeys);
        handle->installEventFilter(m_titleButtonWatch);
    }
    FormShow();
}

void AdapterMainWindow::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    m_link->Initialize();
}

QRect AdapterMainWindow::fittedGeometry(const QRect& geometry, const QMargins& frame, const QSize& minimum,
                                        const QRect& workArea)
{
    const QSize outer = geometry.marginsAdded(frame).size();
    if (workArea.isEmpty() || (outer.width() <= workArea.width() && outer.height() <= workArea.height()))
        return geometry;
    const QSize size = geometry.size().boundedTo(workArea.size().shrunkBy(frame)).expandedTo(minimum);
    QRect fitted = QRect(geometry.topLeft(), size).marginsAdded(frame);
    const int lastLeft = std::max(workArea.left(), workArea.right() + 1 - fitted.width());
    const int lastTop = std::max(workArea.top(), workArea.bottom() + 1 - fitted.height());
    fitted.moveTo(std::clamp(fitted.left(), workArea.left(), lastLeft),
                  std::clamp(fitted.top(), workArea.top(), lastTop));
    return fitted.marginsRemoved(frame);
}

namespace {

void fitInto(QWidget& window, const QScreen& screen)
{
    const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const QRect fitted = AdapterMainWindow::fittedGeometry(window.geometry(), frame, window.minimumSize(),
                                                           screen.availableGeometry());
    if (fitted != window.geometry())
        window.setGeometry(fitted);
}

// Fits the window once more when it is first activated: by then a window
// manager has put its frame around it.
class FitOnActivation : public QObject {
public:
    explicit FitOnActivation(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("fitOnActivation"));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && !m_done) {
            m_done = true;
            m_window.removeEventFilter(this);
            if (const QScreen* screen = m_window.screen())
                fitInto(m_window, *screen);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_done = false;
};

} // namespace

void AdapterMainWindow::fitIntoWorkArea()
{
    if (const QScreen* where = screen())
        fitInto(*this, *where);
    if (!findChild<QObject*>(QStringLiteral("fitOnActivation"), Qt::FindDirectChildrenOnly))
        new FitOnActivation(*this);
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
        LongRun::requestClose();
        event->ignore();
        return;
    }
    // The close asked for during a run is carried out now, or a child
    // that refuses to close (unsaved data) cancels it and keeps the
    // program open: either way it is no longer pending.
    LongRun::forgetClose();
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
    addChild(window, entry.openSize == OpenSize::Maximized);
    applyPresets(window, entry.presets, LauncherPreset::When::AfterShow);
    afterLaunch(entry, window);
    return window;
}

void AdapterMainWindow::afterLaunch(const DeviceMenuEntry&, QWidget*) {}

QMdiSubWindow* AdapterMainWindow::addChild(QWidget* window, bool maximized)
{
    if (!m_children.contains(window)) {
        m_children.push_back(window);
        connect(window, &QObject::destroyed, this, [this, window] {
            m_children.removeAll(window);
            childrenChanged();
            // Its sub-window goes after it; look again once it is gone.
            QTimer::singleShot(0, this, &AdapterMainWindow::followCurrentChild);
        });
    }
    // Its own menus show in the main window's menu bar, never inside it.
    if (QMenuBar* own = window->findChild<QMenuBar*>())
        own->hide();
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub) {
        sub = m_mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        keepLayoutWhole(*sub);
        keepFocusOf(*sub);
        sub->setWindowTitle(window->windowTitle());
        // The window's own title changes (launchers set captions) show on its frame.
        connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        connect(sub, &QWidget::windowTitleChanged, this, &AdapterMainWindow::updateCaptionLater);
        connect(sub, &QMdiSubWindow::windowStateChanged, this, &AdapterMainWindow::updateCaptionLater);
        // Minimised it is an icon among the others; restored from maximised
        // or minimised it comes back inside the work area.
        followStateOf(*sub);
        connect(sub, &QObject::destroyed, this, &AdapterMainWindow::updateCaptionLater);
    }
    window->show();
    showAgain(*sub, maximized);
    m_mdi->setActiveSubWindow(sub);
    childrenChanged();
    return sub;
}

void AdapterMainWindow::installDeviceMenu(const std::vector<DeviceMenuEntry>& table)
{
    m_deviceTable = &table;
    // A menu of the bar, as the others: while a run disables the bar, its
    // title shows disabled with theirs.
    QMenu* built = ::buildDeviceMenu(
        table, menuBar(), [this](const DeviceMenuEntry& e) { launch(e); },
        [this](const DeviceMenuEntry& e) { return m_registry.has(e.windowClass); });
    built->setObjectName(QStringLiteral("mnuDevice"));
    QMenu* placeholder = mnuDeviceMenu;
    menuBar()->insertMenu(placeholder->menuAction(), built);
    menuBar()->removeAction(placeholder->menuAction());
    delete placeholder;
    mnuDeviceMenu = built;
}

QAction* AdapterMainWindow::deviceItem(const QString& componentName) const
{
    return mnuDeviceMenu ? mnuDeviceMenu->findChild<QAction*>(componentName) : nullptr;
}

QWidget* AdapterMainWindow::launch(const QString& componentName)
{
    const DeviceMenuEntry* entry = m_deviceTable ? findDeviceMenuEntry(*m_deviceTable, componentName) : nullptr;
    return entry ? launch(*entry) : nullptr;
}

void AdapterMainWindow::addWindowMenu(const QString& cascade, const QString& tile, const QString& minimize)
{
    mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    WindowCascadeItem = mnuWindow->addAction(cascade, this, &AdapterMainWindow::WindowCascadeItemClick);
    WindowCascadeItem->setObjectName(QStringLiteral("WindowCascadeItem"));
    WindowTileItem = mnuWindow->addAction(tile, this, &AdapterMainWindow::WindowTileItemClick);
    WindowTileItem->setObjectName(QStringLiteral("WindowTileItem"));
    WindowMinimizeItem = mnuWindow->addAction(minimize, this, &AdapterMainWindow::WindowMinimizeItemClick);
    WindowMinimizeItem->setObjectName(QStringLiteral("WindowMinimizeItem"));
    // The window list follows the three fixed items.
    listWindowsIn(mnuWindow, 3);
}

// ---- power outputs and web update ------------------------------------------------

void AdapterMainWindow::connectCheckable(QAction* item, std::function<void()> handler)
{
    connect(item, &QAction::triggered, this, [item, handler = std::move(handler)](bool checked) {
        item->setChecked(!checked);
        handler();
    });
}

void AdapterMainWindow::addPowerItems(QMenu* menu)
{
    mnu3VPower = menu->addAction(powerIcon(false), QStringLiteral("Enable 3.3V Output Power"));
    mnu3VPower->setObjectName(QStringLiteral("mnu3VPower"));
    mnu3VPower->setCheckable(true);
    mnu5VPower = menu->addAction(powerIcon(false), QStringLiteral("Enable 5V Output Power"));
    mnu5VPower->setObjectName(QStringLiteral("mnu5VPower"));
    mnu5VPower->setCheckable(true);
    connectCheckable(mnu3VPower, [this] { mnu3VPowerClick(); });
    connectCheckable(mnu5VPower, [this] { mnu5VPowerClick(); });
}

void AdapterMainWindow::setUpPower(PowerOutputs::WarningFactory makeWarning, uint8_t on3V3, uint8_t off3V3,
                                   uint8_t on5V, uint8_t off5V)
{
    m_power = std::make_unique<PowerOutputs>(*this, ShowWarning, std::move(makeWarning));
    m_power->v3V3 = {mnu3VPower, HtmlStatusBar::StatusPanel3V3, on3V3, off3V3, QStringLiteral("3.3V On"),
                     QStringLiteral("3.3V Off")};
    m_power->v5V = {mnu5VPower, HtmlStatusBar::StatusPanel5V, on5V, off5V, QStringLiteral("5.0V On"),
                    QStringLiteral("5.0V Off")};
}

void AdapterMainWindow::mnu3VPowerClick() { m_power->click(m_power->v3V3); }
void AdapterMainWindow::mnu5VPowerClick() { m_power->click(m_power->v5V); }

void AdapterMainWindow::showPowerUnknown()
{
    m_power->showUnknown(m_power->v3V3);
    m_power->showUnknown(m_power->v5V);
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    m_statusBar->refresh();
}

void AdapterMainWindow::runWebUpdate(const QString& caption, const QString& address,
                                     const std::function<void(TWebUpdate&)>& configure)
{
    if (onUpdate) {
        onUpdate();
        return;
    }
    TWebUpdate engine;
    engine.setCurrentVersion(QStringLiteral(PRESTAN_VERSION));
    if (configure)
        configure(engine);
    QSettings reg(QStringLiteral("Quorbit"), m_settingsApplication);
    engine.LoadSettings(reg, address);
    TWebUpdateWizard wizard(engine, m_services, caption, this);
    QMetaObject::invokeMethod(&wizard, &TWebUpdateWizard::Execute, Qt::QueuedConnection);
    m_services.execDialog(wizard);
}

// ---- the Window menu -----------------------------------------------------------

void AdapterMainWindow::WindowCascadeItemClick() { cascadeChildren(*m_mdi); }
void AdapterMainWindow::WindowTileItemClick() { tileChildren(*m_mdi); }
void AdapterMainWindow::WindowMinimizeItemClick() { minimizeAllChildren(*m_mdi); }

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
                if (!sub)
                    return;
                if (sub->isMinimized())
                    restoreAsItWas(*sub);
                m_mdi->setActiveSubWindow(sub);
            });
        }
    });
}

// ---- one menu bar --------------------------------------------------------------

namespace {
QString menuKey(QString title)
{
    title.remove(u'&');
    return title.trimmed().toLower();
}
} // namespace

void AdapterMainWindow::followCurrentChild()
{
    if (m_destroyed)
        return;
    // A dialog in front leaves no active child, but the current one stays.
    QMdiSubWindow* current = m_mdi->currentSubWindow();
    if (current != m_mergedSub || (!current && !m_replacedMenus.isEmpty()))
        mergeMenusOf(current);
    updateCaptionLater();
}

void AdapterMainWindow::setCaption(const QString& caption)
{
    m_caption = caption;
    setWindowTitle(caption);
    updateCaptionLater();
}

void AdapterMainWindow::updateCaptionLater()
{
    // The sub-windows rewrite the caption themselves while they maximise,
    // restore and close, and keep a stale one when a maximised child goes;
    // the caption is set once they are done.
    if (m_captionPending || m_caption.isEmpty())
        return;
    m_captionPending = true;
    QTimer::singleShot(0, this, [this] {
        m_captionPending = false;
        if (m_destroyed)
            return;
        QMdiSubWindow* sub = m_mdi->currentSubWindow();
        const QString caption = sub && sub->isMaximized() && !sub->windowTitle().isEmpty()
                                    ? QStringLiteral("%1 - [%2]").arg(m_caption, sub->windowTitle())
                                    : m_caption;
        if (windowTitle() != caption)
            setWindowTitle(caption);
    });
}

void AdapterMainWindow::mergeMenusOf(QMdiSubWindow* sub)
{
    QMenuBar* bar = menuBar();
    for (const QPointer<QAction>& a : std::as_const(m_mergedMenus))
        if (a)
            bar->removeAction(a);
    // The main menus go back to their places, the last taken out first.
    for (qsizetype i = m_replacedMenus.size() - 1; i >= 0; --i)
        if (QAction* a = m_replacedMenus[i].menu)
            bar->insertAction(m_replacedMenus[i].next, a);
    m_mergedMenus.clear();
    m_replacedMenus.clear();
    m_mergedSub = sub;
    QWidget* window = sub ? sub->widget() : nullptr;
    QMenuBar* own = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!own)
        return;
    QAction* previous = nullptr;
    for (QAction* menu : own->actions()) {
        if (!menu->menu())
            continue;
        const QList<QAction*> mine = bar->actions();
        QAction* replaced = nullptr;
        for (QAction* a : mine)
            if (a->menu() && !m_mergedMenus.contains(a) && menuKey(a->text()) == menuKey(menu->text())) {
                replaced = a;
                break;
            }
        QAction* before = replaced;
        if (!before) {
            const qsizetype at = previous ? mine.indexOf(previous) + 1 : 0;
            before = at < mine.size() ? mine[at] : nullptr;
        }
        bar->insertAction(before, menu);
        m_mergedMenus << menu;
        if (replaced) {
            // Taken out of the bar, not hidden: a hidden menu keeps its
            // mnemonic, and two menus sharing Alt+F would open in turns.
            // It goes back before the main menu that follows it now.
            const QList<QAction*> now = bar->actions();
            QAction* next = nullptr;
            for (qsizetype i = now.indexOf(replaced) + 1; i < now.size() && !next; ++i)
                if (!m_mergedMenus.contains(now[i]))
                    next = now[i];
            bar->removeAction(replaced);
            m_replacedMenus.push_back({replaced, next});
        }
        previous = menu;
    }
}
