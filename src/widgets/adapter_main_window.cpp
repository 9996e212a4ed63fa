#include "widgets/adapter_main_window.h"

#include "core/status.h"
#include "widgets/child_focus.h"
#include "widgets/chip_window.h"
#include "widgets/device_menu_kit.h"
#include "widgets/long_run.h"
#include "widgets/power_outputs.h"
#include "widgets/web_update.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Ctrl+F4 closes the active child whatever the platform binds to Close: the
// child's frame has a close shortcut of its own, but it follows the
// platform (X11 binds only Ctrl+W). The keys are taken on the top-level
// window, which the window system offers them to first. During a long run
// the run alone judges input (LongRun::letClose).
class ChildCloseKeys : public QObject {
public:
    ChildCloseKeys(QMdiArea& area, QObject* parent) : QObject(parent), m_area(&area) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        return !LongRun::active() && m_area && LongRun::takeCloseKey(*event, m_area->activeSubWindow());
    }

private:
    QPointer<QMdiArea> m_area;
};

// Alt with a letter is a command key: it opens a menu or presses a button,
// and where none has that letter it does nothing. Qt's editors would type
// the letter (Alt+E into a hex field gives "E"); no field of the programs
// takes it as text. Alt with Ctrl is AltGr on some keyboards and types.
class AltLettersTypeNothing : public QObject {
public:
    explicit AltLettersTypeNothing(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("altLettersTypeNothing"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !takesText(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        return (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
               !text.isEmpty() && text.at(0).isPrint();
    }

private:
    // The fields and grids; a menu bar and its menus take Alt+letter as
    // theirs once the keyboard is in them.
    static bool takesText(QObject* w)
    {
        return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
               qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
    }
};

// Ctrl+PgDn and Ctrl+PgUp turn a window's pages, as desktop tab pages do,
// from any control of the page, and nothing else: a spin box would step its
// value by ten (and Auto Write send it), a grid move a page. The pages are
// those of the nearest tab widget around the control, else the window's own
// tab bar; the turn wraps round.
class PageKeysTurnPages : public QObject {
public:
    explicit PageKeysTurnPages(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("pageKeysTurnPages"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || !watched->isWidgetType())
            return false;
        QWidget* pages = pagesAround(static_cast<QWidget*>(watched));
        if (!pages)
            return false;
        // The key is the pages' own: no shortcut takes it.
        event->accept();
        if (event->type() == QEvent::KeyPress && pages->isEnabled())
            turn(*pages, key->key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    }

private:
    static QWidget* pagesAround(QWidget* control)
    {
        QWidget* window = control;
        for (QWidget* w = control; w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                return tabs;
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                break;
            window = w->parentWidget();
        }
        if (!window)
            return nullptr;
        // A bar of the same child: the main window's own controls turn no child's pages.
        for (QTabBar* bar : window->findChildren<QTabBar*>())
            if (!qobject_cast<QTabWidget*>(bar->parentWidget()) && bar->isVisible() &&
                subWindowOf(bar) == subWindowOf(window))
                return bar;
        return nullptr;
    }

    static void turn(QWidget& pages, int step)
    {
        auto* tabs = qobject_cast<QTabWidget*>(&pages);
        QTabBar* bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar*>(&pages);
        const int count = bar->count();
        for (int i = 1; i < count; ++i) {
            const int next = ((bar->currentIndex() + step * i) % count + count) % count;
            if (bar->isTabEnabled(next) && bar->isTabVisible(next)) {
                if (tabs)
                    tabs->setCurrentIndex(next);
                else
                    bar->setCurrentIndex(next);
                return;
            }
        }
    }
};

} // namespace

AdapterMainWindow::AdapterMainWindow(Services& services, const QString& settingsApplication,
                                     QVector<int> panelWidths, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_settingsApplication(settingsApplication)
{
    setObjectName(QStringLiteral("frmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A closed child hands the front to the one the user had there before
    // it, as desktop MDI programs do (Qt's default is the first one opened).
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdi);
    m_childCloseKeys = new ChildCloseKeys(*m_mdi, this);
    if (!qApp->findChild<QObject*>(QStringLiteral("altLettersTypeNothing"), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new AltLettersTypeNothing(qApp));
    if (!qApp->findChild<QObject*>(QStringLiteral("pageKeysTurnPages"), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new PageKeysTurnPages(qApp));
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

// Moves a child that is neither maximised nor minimised into the work area
// (the MDI area's viewport), shrinking it down to what its layout needs;
// what cannot shrink further starts at the top left and the area scrolls.
void keepInWorkArea(QMdiSubWindow& sub)
{
    QMdiArea* area = sub.mdiArea();
    if (!area || sub.isMaximized() || sub.isMinimized() || !sub.isVisible())
        return;
    // Tile restores a maximised child before it gives it its tile, which it keeps.
    if (sub.findChild<QObject*>(QStringLiteral("tiledChild"), Qt::FindDirectChildrenOnly))
        return;
    const QRect work = area->viewport()->rect();
    QRect g = sub.geometry();
    g.setSize(g.size().boundedTo(work.size()).expandedTo(sub.minimumSize().expandedTo(sub.minimumSizeHint())));
    g.moveLeft(std::clamp(g.left(), 0, std::max(0, work.width() - g.width())));
    g.moveTop(std::clamp(g.top(), 0, std::max(0, work.height() - g.height())));
    if (g != sub.geometry())
        sub.setGeometry(g);
}

// Holds adapter events for a long run. When the last hold goes, the message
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
    // The keys reach the top-level window before any widget (installing
    // twice keeps one filter).
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(m_childCloseKeys);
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
        // A child restored from maximised or minimised (Qt restores the other
        // maximised ones when one is minimised) comes back inside the work
        // area, once Qt has put back its old geometry.
        connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                [sub](Qt::WindowStates oldState, Qt::WindowStates newState) {
                    constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
                    if ((oldState & sized) && !(newState & sized))
                        QTimer::singleShot(0, sub, [sub] { keepInWorkArea(*sub); });
                });
        connect(sub, &QObject::destroyed, this, &AdapterMainWindow::updateCaptionLater);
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

namespace {

// A child that Minimize All took down from maximised comes back maximised
// when it is chosen from the window list; once it is up again, by any way,
// that is forgotten.
QString wasMaximisedName() { return QStringLiteral("minimizedFromMaximized"); }

void rememberMaximised(QMdiSubWindow& sub)
{
    auto* memo = new QObject(&sub);
    memo->setObjectName(wasMaximisedName());
    QObject::connect(&sub, &QMdiSubWindow::windowStateChanged, memo, [memo](Qt::WindowStates, Qt::WindowStates now) {
        if (!(now & Qt::WindowMinimized)) {
            memo->setParent(nullptr);
            memo->deleteLater();
        }
    });
}

void restoreAsItWas(QMdiSubWindow& sub)
{
    if (sub.findChild<QObject*>(wasMaximisedName(), Qt::FindDirectChildrenOnly))
        sub.showMaximized();
    else
        sub.showNormal();
}

} // namespace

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

namespace {

// Tiled, a child may be smaller than its controls: they are cut off inside
// its frame. Maximised, minimised or cascaded it is whole again (the frame's
// layout sets its minimum once more), as keepLayoutWhole made it.
class TiledChild : public QObject {
public:
    static void tile(QMdiSubWindow& sub, const QRect& tile, const QSize& floor)
    {
        if (!of(sub))
            new TiledChild(sub);
        if (QLayout* frame = sub.layout())
            frame->setSizeConstraint(QLayout::SetNoConstraint);
        sub.setMinimumSize(floor);
        sub.setGeometry(tile);
    }

    // Whole again: the area scrolls rather than the window being cut off.
    static void makeWhole(QMdiSubWindow& sub)
    {
        if (TiledChild* tiled = of(sub))
            tiled->end();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            clip();
        return false;
    }

private:
    static TiledChild* of(QMdiSubWindow& sub)
    {
        return static_cast<TiledChild*>(sub.findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
    }
    static QString name() { return QStringLiteral("tiledChild"); }

    explicit TiledChild(QMdiSubWindow& sub) : QObject(&sub), m_sub(sub), m_window(sub.widget())
    {
        setObjectName(name());
        sub.installEventFilter(this);
        if (m_window)
            m_window->installEventFilter(this);
        connect(&sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                    if ((oldState ^ newState) & (Qt::WindowMaximized | Qt::WindowMinimized))
                        end();
                });
    }

    // The window keeps its own minimum size; what lies outside the frame's
    // contents is masked off, so that the frame's edges stay drawn.
    void clip()
    {
        QWidget* window = m_window;
        if (!window)
            return;
        const QSize shown = m_sub.contentsRect().size();
        if (window->width() > shown.width() || window->height() > shown.height())
            window->setMask(QRect(QPoint(0, 0), shown.boundedTo(window->size())));
        else if (!window->mask().isEmpty())
            window->clearMask();
    }

    void end()
    {
        m_sub.removeEventFilter(this);
        disconnect(&m_sub, nullptr, this, nullptr);
        if (m_window) {
            m_window->removeEventFilter(this);
            m_window->clearMask();
        }
        if (QLayout* frame = m_sub.layout()) {
            frame->setSizeConstraint(QLayout::SetMinimumSize);
            frame->activate();
        }
        // Gone from the sub-window at once: a tile right after makes a new one.
        setParent(nullptr);
        deleteLater();
    }

    QMdiSubWindow& m_sub;
    QPointer<QWidget> m_window;
};

// The smallest a tiled child gets: its title bar's buttons and frame.
QSize tiledFloor(const QMdiSubWindow& sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    option.titleBarFlags = sub.windowFlags();
    option.subControls = QStyle::SC_All;
    const QMargins frame = sub.contentsMargins();
    option.rect = QRect(0, 0, 1000, frame.top());
    const QRect label = sub.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &sub);
    return {option.rect.width() - label.width() + frame.left() + frame.right(), frame.top() + frame.bottom()};
}

} // namespace

void AdapterMainWindow::WindowCascadeItemClick()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        TiledChild::makeWhole(*sub);
    m_mdi->cascadeSubWindows();
}

void AdapterMainWindow::WindowTileItemClick()
{
    // Qt's tiling makes every tile as large as the largest minimum size of
    // any child, and a child here is never smaller than its layout: the
    // tiles ran far out of the area. Each child gets its own tile of the
    // area instead, the one in front first, in Qt's arrangement (columns of
    // the square root, the first columns' children two rows high when a row is short).
    QList<QMdiSubWindow*> children;
    const auto history = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            children << *it;
    if (children.isEmpty())
        return;
    QSize floor;
    for (QMdiSubWindow* sub : std::as_const(children)) {
        if (sub->isMaximized())
            sub->showNormal();
        floor = floor.expandedTo(tiledFloor(*sub));
    }
    const int n = int(children.size());
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    const int rows = (n + columns - 1) / columns;
    const int tall = rows * columns - n;
    // The area as it is once no scroll bar is needed; only tiles smaller
    // than a title bar's buttons would run out of it (and the area scroll).
    const QRect area(QPoint(0, 0), m_mdi->maximumViewportSize().expandedTo(
                                       QSize(floor.width() * columns, floor.height() * rows)));
    const auto edge = [](int length, int parts, int i) { return length * i / parts; };
    int next = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (row == 1 && column < tall)
                continue;
            const int bottom = row == 0 && column < tall ? 2 : row + 1;
            const QRect tile(QPoint(edge(area.width(), columns, column), edge(area.height(), rows, row)),
                             QPoint(edge(area.width(), columns, column + 1) - 1, edge(area.height(), rows, bottom) - 1));
            TiledChild::tile(*children[next++], QStyle::visualRect(layoutDirection(), area, tile), floor);
        }
}

void AdapterMainWindow::WindowMinimizeItemClick()
{
    // Minimising the child in front hands the front to another, which the
    // area maximises when the first was maximised and some windows maximise
    // themselves: the one in front goes last, when no other is left to take it.
    // Qt activates a child as it minimises it; a disabled one is not
    // activated, so the others go down without coming to the front.
    QMdiSubWindow* front = m_mdi->currentSubWindow();
    const auto list = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : list)
        if (sub->isMaximized())
            rememberMaximised(*sub);
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i] != front && !list[i]->isMinimized()) {
            list[i]->setEnabled(false);
            list[i]->showMinimized();
            list[i]->setEnabled(true);
        }
    if (front)
        front->showMinimized();
}
