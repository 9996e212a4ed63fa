/*
 * Runs the main MDI window of the I²C program: its menus, its status bar panels, launching child
 * windows from the Device menu table, and sending power, status and ignore-ack commands to the
 * adapter. The constructor builds the menus, fills the window registry, swaps the placeholder
 * Device menu for the one built from the table, and creates the USB link; the link only starts on
 * the first show. Launchers find a factory by window class and keep each window in m_forms under
 * its form variable, so a reusing item brings back the same window. addChild tracks live children
 * in m_children for MDIChildCount. Shutdown runs once through FormDestroy, from closeEvent or the
 * destructor, and saves the two settings flags before shutting the link down.
 */
#include "i2c/main/frm_main.h"

#include "core/frequency.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "i2c/dialogs/about.h"
#include "i2c/dialogs/warning.h"
#include "i2c/dialogs/splash.h"
#include "i2c/main/device_menu.h"
#include "i2c/main/launchers.h"
#include "widgets/chip_window.h"
#include "widgets/services.h"
#include "widgets/web_update.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QUrl>

namespace i2c {

using core::panelHtml;
namespace cmd = core::i2c;

namespace {
// Image 24 (on) and image 23 (off) of the power items.
QIcon powerIcon(bool on)
{
    // Draws a 16×16 pixmap on a transparent background with a filled circle spanning 2.5 to 13.5,
    // so about two pixels of margin remain on each side. The circle is green when on and grey when
    // off.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(on ? QColor(0x20, 0xC0, 0x40) : QColor(0x90, 0x90, 0x90));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pm);
}

// Every QSettings use in this window builds its store from this organisation and application pair,
// so the flags saved at shutdown are found again at start-up.
QString settingsOrganisation() { return QStringLiteral("Quorbit"); }
QString settingsApplication() { return QStringLiteral("Corvexa32"); }
} // namespace

// The bus takes a callback for the adapter clock rather than a value. m_link is only created
// further down in this body, so until then, and whenever it is null, the callback returns
// kDefaultClock.
TfrmMain::TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent)
    : QMainWindow(parent), m_services(services),
      m_bus(*this, [this] { return m_link ? m_link->I2CClock() : kDefaultClock; })
{
    setObjectName(QStringLiteral("frmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    m_statusBar = new HtmlStatusBar(this);
    setStatusBar(m_statusBar);

    // The order matters. buildMenus creates mnuOptions and the placeholder mnuDeviceMenu. The
    // registry must be filled before buildDeviceMenu asks which items have a window. The link is
    // handed mnuOptions, so it can only be made after the menus exist.
    buildMenus();
    registerAllWindows(m_registry, m_bus);
    buildDeviceMenu();
    m_link = new usblink::UsbLink(kit, usblink::LinkPolicy::i2c(), *this, services, mnuOptions, this);

    // openDocument is a replaceable function member. The default passes the file to the desktop's
    // handler for its type, and openManual reports a false return.
    openDocument = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };

    // The shared file dialogs: the open dialog wants an existing file (the
    // chooser does that); the save dialog asks before overwriting.
    m_opnDialog.confirmOverwrite = false;
    // The memory save dialog filters on .mem files and asks before overwriting, unlike the open
    // dialog configured above.
    m_SavMemory.title = QStringLiteral("Save ");
    m_SavMemory.defaultSuffix = QStringLiteral("mem");
    m_SavMemory.filter = QStringLiteral("Mem files (*.mem);;All files (*)");
    m_SavMemory.confirmOverwrite = true;

    // FormCreate
    GetRegistryData();
    setWindowTitle(QStringLiteral("Corvexa Prestan (64-bit)"));
    // Clock state starts default-constructed. UpdateControls resets it the same way, and
    // DeviceAttachMessage fills it from the adapter's status reply.
    m_bus.clockState() = I2cClockState{};
    m_statusBar->setToolTip(QStringLiteral("Double-click 3.3V to turn on/off 3.3V power\n"
                                           "Double-click 5V to turn on/off 5V power\n"
                                           "Double-click the frequency panel to change frequency"));
    // Until DeviceAttachMessage reports an adapter, the panels show no hardware, both rails off
    // and 100 kHz in grey.
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware,
                              panelHtml(QStringLiteral("Hardware Not Detected"), QStringLiteral("clRed")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanel3V3,
                              panelHtml(QStringLiteral("3.3V Off"), QStringLiteral("clGray")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanel5V,
                              panelHtml(QStringLiteral("5.0V Off"), QStringLiteral("clGray")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                              panelHtml(QStringLiteral("100 kHz"), QStringLiteral("clGray")));
    // Double-clicks on the 3.3V, 5V and frequency panels reach the same handlers as the menu
    // items, through pnlStatusBarPanelDblClick.
    connect(m_statusBar, &HtmlStatusBar::panelDoubleClicked, this,
            &TfrmMain::pnlStatusBarPanelDblClick);
    resize(1100, 760);
}

TfrmMain::~TfrmMain()
{
    // Children go first, while this window can still answer them.
    ChipWindow::forgetHost(*this);
    // Each QMdiSubWindow owns the widget it wraps, so deleting the frames also destroys the
    // children inside them.
    const auto list = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : list)
        delete sub;
    m_children.clear();
    // FormDestroy is guarded by m_destroyed, so this call does nothing when closeEvent has already
    // run it.
    FormDestroy();
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();

    // Each menu and action gets an object name so it can be found by name later, as deviceItem
    // does with findChild.
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuClose = mnuFile->addAction(QStringLiteral("Close"), this, &TfrmMain::mnuCloseClick);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuCloseAll = mnuFile->addAction(QStringLiteral("Close All"), this, &TfrmMain::mnuCloseAllClick);
    mnuCloseAll->setObjectName(QStringLiteral("mnuCloseAll"));
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"), this, &TfrmMain::ExitClick);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    // This Device menu is a placeholder that keeps the bar in the order File, Device, Options,
    // Window, Help. buildDeviceMenu later swaps it for the table-built menu at the same position.
    mnuDeviceMenu = bar->addMenu(QStringLiteral("&Device"));
    mnuDeviceMenu->setObjectName(QStringLiteral("mnuDevice"));

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    BitRate = mnuOptions->addAction(QStringLiteral("I\u00B2C Frequency "), this, &TfrmMain::BitRateClick);
    BitRate->setObjectName(QStringLiteral("BitRate"));
    mnuOptions->addSeparator();
    // The power items start unchecked with the grey icon. From then on, setPowerState changes the
    // check mark, the icon and the panel text together.
    mnu3VPower = mnuOptions->addAction(powerIcon(false), QStringLiteral("Enable 3.3V Output Power"));
    mnu3VPower->setObjectName(QStringLiteral("mnu3VPower"));
    mnu3VPower->setCheckable(true);
    mnu5VPower = mnuOptions->addAction(powerIcon(false), QStringLiteral("Enable 5V Output Power"));
    mnu5VPower->setObjectName(QStringLiteral("mnu5VPower"));
    mnu5VPower->setCheckable(true);
    mnuOptions->addSeparator();
    mnuIgnoreAck = mnuOptions->addAction(QStringLiteral("Ignore Acknowledge"));
    mnuIgnoreAck->setObjectName(QStringLiteral("mnuIgnoreAck"));
    mnuIgnoreAck->setCheckable(true);
    mnuIgnoreAck->setEnabled(false);  // offered by no one, as designed
    mnuOptions->addSeparator();
    // Qt toggles a checkable item before its handler runs; the handlers
    // decide the check state themselves, so the toggle is undone first.
    const auto handle = [this](QAction* a, void (TfrmMain::*handler)()) {
        connect(a, &QAction::triggered, this, [this, a, handler](bool checked) {
            // Example: clicking an unchecked 3.3V item arrives with checked true. The wrapper puts
            // it back to unchecked, so powerClick reads wasOn as false and asks for power on.
            a->setChecked(!checked);
            (this->*handler)();
        });
    };
    handle(mnu3VPower, &TfrmMain::mnu3VPowerClick);
    handle(mnu5VPower, &TfrmMain::mnu5VPowerClick);
    handle(mnuIgnoreAck, &TfrmMain::mnuIgnoreAckClick);

    mnuWindow = bar->addMenu(QStringLiteral("&Window"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    WindowCascadeItem = mnuWindow->addAction(QStringLiteral("Cascade"), this,
                                             &TfrmMain::WindowCascadeItemClick);
    WindowCascadeItem->setObjectName(QStringLiteral("WindowCascadeItem"));
    WindowTileItem = mnuWindow->addAction(QStringLiteral("Tile"), this, &TfrmMain::WindowTileItemClick);
    WindowTileItem->setObjectName(QStringLiteral("WindowTileItem"));
    WindowMinimizeItem = mnuWindow->addAction(QStringLiteral("Minimize All"), this,
                                              &TfrmMain::WindowMinimizeItemClick);
    WindowMinimizeItem->setObjectName(QStringLiteral("WindowMinimizeItem"));
    // The window list follows the three fixed items.
    connect(mnuWindow, &QMenu::aboutToShow, this, [this] {
        const auto actions = mnuWindow->actions();
        // Indices 0 to 2 are Cascade, Tile and Minimize All. Everything after them is the list
        // from the previous opening, separator included, and it is removed and deleted before the
        // list is rebuilt.
        for (int i = 3; i < actions.size(); ++i) {
            mnuWindow->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
        const auto list = m_mdi->subWindowList();
        if (!list.isEmpty())
            mnuWindow->addSeparator();
        // Entries are numbered from 1 with an accelerator: the second window, titled Log, shows as
        // "&2 Log". Only the active sub-window carries the check mark.
        int n = 1;
        for (QMdiSubWindow* w : list) {
            QAction* a = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == m_mdi->activeSubWindow());
            // A QPointer is captured, so choosing an entry whose window closed after the menu was
            // built does nothing.
            QPointer<QMdiSubWindow> sub = w;
            connect(a, &QAction::triggered, this, [this, sub] {
                if (sub)
                    m_mdi->setActiveSubWindow(sub);
            });
        }
    });

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuUpdate = mnuHelp->addAction(QStringLiteral("Update Corvexa Prestan"), this, &TfrmMain::mnuUpdateClick);
    mnuUpdate->setObjectName(QStringLiteral("mnuUpdate"));
    mnuHelp->addSeparator();
    mnuUsersGuide = mnuHelp->addAction(QStringLiteral("Open Software User's Guide"), this,
                                       &TfrmMain::mnuUsersGuideClick);
    mnuUsersGuide->setObjectName(QStringLiteral("mnuUsersGuide"));
    mnuOpenHardwareManual = mnuHelp->addAction(QStringLiteral("Hardware User's Guide"), this,
                                               &TfrmMain::mnuOpenHardwareManualClick);
    mnuOpenHardwareManual->setObjectName(QStringLiteral("mnuOpenHardwareManual"));
    mnuQuickStartGuide = mnuHelp->addAction(QStringLiteral("Getting Started Guide"), this,
                                            &TfrmMain::mnuQuickStartGuideClick);
    mnuQuickStartGuide->setObjectName(QStringLiteral("mnuQuickStartGuide"));
    mnuDLLUsersManual = mnuHelp->addAction(QStringLiteral("DLL User's Manual"), this,
                                           &TfrmMain::mnuDLLUsersManualClick);
    mnuDLLUsersManual->setObjectName(QStringLiteral("mnuDLLUsersManual"));
    // The home page and web documentation items exist but stay hidden and have no handler
    // connected.
    QAction* home = mnuHelp->addAction(QStringLiteral("I\u00B2C Home Page"));
    home->setVisible(false);
    QAction* web = mnuHelp->addAction(QStringLiteral("Documentation on the web"));
    web->setVisible(false);
    mnuHelp->addSeparator();
    AboutItem = mnuHelp->addAction(QStringLiteral("&About"), this, &TfrmMain::AboutItemClick);
    AboutItem->setObjectName(QStringLiteral("AboutItem"));

    // This is the status bar's context menu. Its power items are checkable copies that hold no
    // state of their own; mnuPopUpOptionsPopup refreshes their check marks from the Options items
    // each time the menu opens.
    mnuPopUpOptions = new QMenu(this);
    mnuPopUpOptions->setObjectName(QStringLiteral("mnuPopUpOptions"));
    mnuPopUpOptions->addAction(QStringLiteral("I\u00B2C Frequency"), this, &TfrmMain::BitRateClick);
    mnuPopUpOptions->addSeparator();
    Enable33VOutputPower1 = mnuPopUpOptions->addAction(QStringLiteral("Enable 3.3V Output Power"));
    Enable33VOutputPower1->setObjectName(QStringLiteral("Enable33VOutputPower1"));
    Enable33VOutputPower1->setCheckable(true);
    Enable5VOutputPower1 = mnuPopUpOptions->addAction(QStringLiteral("Enable 5V Output Power"));
    Enable5VOutputPower1->setObjectName(QStringLiteral("Enable5VOutputPower1"));
    Enable5VOutputPower1->setCheckable(true);
    // These copies are wired to the same handlers as the Options items. Both menus therefore drive
    // the one state kept on mnu3VPower and mnu5VPower.
    handle(Enable33VOutputPower1, &TfrmMain::mnu3VPowerClick);
    handle(Enable5VOutputPower1, &TfrmMain::mnu5VPowerClick);
    connect(mnuPopUpOptions, &QMenu::aboutToShow, this, &TfrmMain::mnuPopUpOptionsPopup);
    m_statusBar->setPopupMenu(mnuPopUpOptions);

    // Close, Close All and the three Window items start disabled. Launch rows with
    // callsEnableMenus, or EnableMenus, turn them on.
    DisableMenus();
}

// ---- registry --------------------------------------------------------------

void TfrmMain::GetRegistryData()
{
    QSettings reg(settingsOrganisation(), settingsApplication());
    // Missing or True gives True; only a stored False leaves it False.
    ShowSplash = reg.value(QStringLiteral("ShowSplash"), true).toBool();
    ShowWarning = reg.value(QStringLiteral("ShowWarning"), true).toBool();
}

void TfrmMain::WriteRegistryData()
{
    QSettings reg(settingsOrganisation(), settingsApplication());
    reg.setValue(QStringLiteral("ShowSplash"), ShowSplash);
    reg.setValue(QStringLiteral("ShowWarning"), ShowWarning);
    // sync writes the values out now instead of waiting for the QSettings object to go out of
    // scope.
    reg.sync();
}

// ---- start-up and shutdown -------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    // The base class handles the event first. FormShow then runs on every show, but it acts only
    // the first time.
    QMainWindow::showEvent(event);
    FormShow();
}

void TfrmMain::FormShow()
{
    // Only the first show starts the link.
    if (m_shown)
        return;
    m_shown = true;
    m_link->Initialize();
}

void TfrmMain::showSplash()
{
    auto* frmSplash = new TfrmSplash(ShowSplash);
    // The splash's check box updates ShowSplash, which WriteRegistryData stores at shutdown.
    connect(frmSplash, &TfrmSplash::showSplashChanged, this, [this](bool show) { ShowSplash = show; });
    QMdiSubWindow* sub = addChild(frmSplash);
    sub->adjustSize();
    // Centres the frame in the MDI area, clamped at 0. Example: an area 800 wide and a splash 300
    // wide give x = 250. A splash wider than the area starts at the left edge.
    sub->move(qMax(0, (m_mdi->width() - sub->width()) / 2), qMax(0, (m_mdi->height() - sub->height()) / 2));
    // Keeping it under frmSplash lets form() find it while it exists. The QPointer reads null once
    // the splash is deleted.
    m_forms[QStringLiteral("frmSplash")] = frmSplash;
    // It goes as soon as it loses focus.
    connect(frmSplash, &TfrmSplash::focusLost, sub, &QWidget::close);
    // Activating any other sub-window closes the splash as well. The frame is the connection's
    // context, so the connection ends with it.
    connect(m_mdi, &QMdiArea::subWindowActivated, sub, [sub](QMdiSubWindow* active) {
        if (active && active != sub)
            sub->close();
    });
}

// ---- launchers -------------------------------------------------------------

QWidget* TfrmMain::form(const QString& formVariable) const
{
    // Returns nullptr both for a name never launched and for one whose window has been deleted,
    // because the stored QPointer then reads null.
    const auto it = m_forms.find(formVariable);
    return it == m_forms.end() ? nullptr : it->second.data();
}

QAction* TfrmMain::deviceItem(const QString& componentName) const
{
    // Searches by object name, which the built Device menu sets to the component name. Returns
    // nullptr when nothing matches.
    return mnuDeviceMenu->findChild<QAction*>(componentName);
}

QWidget* TfrmMain::launch(const QString& componentName)
{
    // A component name that has no row in the table gives nullptr.
    const DeviceMenuEntry* entry = findDeviceMenuEntry(componentName);
    return entry ? launch(*entry) : nullptr;
}

QWidget* TfrmMain::launch(const DeviceMenuEntry& entry)
{
    // Rows of kind None open nothing, and a window class with no registered factory also gives
    // nullptr.
    if (entry.kind == LaunchKind::None)
        return nullptr;
    const WindowRegistry::Factory* factory = m_registry.find(entry.windowClass);
    if (!factory)
        return nullptr;
    // operator[] creates an empty slot on first use. Kind New always builds a fresh window and
    // overwrites the slot; other kinds reuse the window while it exists. Example: launching a
    // reusing item twice returns the same window, and addChild shows and activates it again.
    QPointer<QWidget>& formVariable = m_forms[entry.formVariable];
    if (entry.kind == LaunchKind::New || !formVariable)
        formVariable = (*factory)(*this);
    QWidget* window = formVariable;
    // A factory may return null, and then nothing is shown.
    if (!window)
        return nullptr;
    // Presets are split around addChild. BeforeShow presets are applied before the window is
    // framed and shown, and AfterShow presets after.
    applyPresets(window, entry.presets, LauncherPreset::When::BeforeShow);
    addChild(window);
    applyPresets(window, entry.presets, LauncherPreset::When::AfterShow);
    if (entry.callsEnableMenus)
        EnableMenus();
    return window;
}

void TfrmMain::buildDeviceMenu()
{
    // An item is available when the registry has a factory for its window class. Items without a
    // factory stay in the menu, disabled.
    QMenu* built = i2c::buildDeviceMenu(
        this, [this](const DeviceMenuEntry& e) { launch(e); },
        [this](const DeviceMenuEntry& e) { return m_registry.has(e.windowClass); });
    // The built menu takes the placeholder's object name and position. It is inserted before the
    // placeholder's action, then the placeholder is removed and deleted, so mnuDeviceMenu points
    // at the live menu that deviceItem searches.
    built->setObjectName(QStringLiteral("mnuDevice"));
    menuBar()->insertMenu(mnuDeviceMenu->menuAction(), built);
    menuBar()->removeAction(mnuDeviceMenu->menuAction());
    delete mnuDeviceMenu;
    mnuDeviceMenu = built;
}

void TfrmMain::FormDestroy()
{
    // m_destroyed makes the body run only once, although both closeEvent and the destructor call
    // it.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Settings are written before the link is shut down.
    WriteRegistryData();
    m_link->shutdown();
}

bool TfrmMain::closeAllChildren()
{
    // Asks each sub-window to close, from last to first. Any child may refuse, and the result is
    // true only when the area's list is empty afterwards.
    const auto list = m_mdi->subWindowList();
    for (int i = list.size() - 1; i >= 0; --i)
        list[i]->close();
    return m_mdi->subWindowList().isEmpty();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A child that refuses to close (unsaved data) keeps the program open.
    if (!closeAllChildren()) {
        event->ignore();
        return;
    }
    // The event is accepted before FormDestroy saves the settings and shuts the link down.
    event->accept();
    FormDestroy();
}

// ---- bus calls -------------------------------------------------------------

int TfrmMain::UsbBulkWrite(int count, const uint8_t* buffer) { return m_link->UsbBulkWrite(count, buffer); }
// Both bulk calls forward to the link and return its byte count. Callers treat anything other than
// the full packet size as a failed write.
int TfrmMain::UsbBulkRead(int count, uint8_t* buffer) { return m_link->UsbBulkRead(count, buffer); }

// ---- status bar ------------------------------------------------------------

void TfrmMain::ErrorMessage(uint8_t Acknowledge)
{
    // The message panel shows the HTML for this status code, and refresh redraws the bar.
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, core::i2cStatusHtml(Acknowledge));
    m_statusBar->refresh();
}

void TfrmMain::ResetWarning()
{
    // An empty string clears the message panel.
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    m_statusBar->refresh();
}

void TfrmMain::setPowerState(QAction* item, bool on, int panel, const QString& text, const QString& colour)
{
    // Check mark, icon and panel text are set together, so one call keeps the menu item and the
    // status bar panel in step for one rail.
    item->setChecked(on);
    item->setIcon(powerIcon(on));
    m_statusBar->setPanelText(panel, panelHtml(text, colour));
}

void TfrmMain::DeviceAttachMessage(int Attached)
{
    // Zero means detached. Only the hardware and frequency panels are reset here; the power panels
    // keep their current text.
    if (Attached == 0) {
        m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware,
                                  panelHtml(QStringLiteral("Hardware Not Detected"), QStringLiteral("clRed")));
        m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                                  panelHtml(QStringLiteral("100 kHz"), QStringLiteral("clGray")));
        m_statusBar->refresh();
        return;
    }
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware,
                              panelHtml(QStringLiteral("Hardware Detected"), QStringLiteral("clGreen")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                              panelHtml(QStringLiteral("100 kHz"), QStringLiteral("clBlue")));
    // The status query runs only when the link has an active device handle.
    if (m_link->hActiveDevice() != 0) {
        // In the status reply, bytes 0–1 and 2–3 are big-endian SCL high and low counts, and byte
        // 4 holds the power flags.
        const auto packet = cmd::simple(cmd::cmdGetStatus);
        if (UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
            uint8_t reply[cmd::kStatusReplyLength] = {};
            const int got = UsbBulkRead(cmd::kStatusReplyLength, reply);
            // Example: reply bytes 0x00 0x3C 0x00 0x3C give high 60 and low 60, so the frequency
            // shown is the adapter clock divided by 120.
            const uint16_t high = uint16_t((reply[0] << 8) | reply[1]);
            const uint16_t low = uint16_t((reply[2] << 8) | reply[3]);
            // A short reply or counts of zero say nothing usable.
            if (got >= cmd::kStatusReplyLength && high + low > 0) {
                // Ruling out a zero sum above also keeps this division from dividing by zero.
                m_bus.clockState().SCLH = high;
                m_bus.clockState().SCLL = low;
                m_bus.clockState().I2CFrequency = int(uint32_t(m_bus.I2CClock()) / uint32_t(high + low));
                m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                                          panelHtml(core::frequencyText(m_bus.clockState().I2CFrequency),
                                                    QStringLiteral("clBlue")));
                // Bit 0 of byte 4 is the 3.3V rail and bit 1 the 5V rail. Off shows red here,
                // while UpdateControls shows it grey.
                const bool on3 = reply[4] & 0x01;
                const bool on5 = reply[4] & 0x02;
                setPowerState(mnu3VPower, on3, HtmlStatusBar::StatusPanel3V3,
                              on3 ? QStringLiteral("3.3V On") : QStringLiteral("3.3V Off"),
                              on3 ? QStringLiteral("clGreen") : QStringLiteral("clRed"));
                setPowerState(mnu5VPower, on5, HtmlStatusBar::StatusPanel5V,
                              on5 ? QStringLiteral("5.0V On") : QStringLiteral("5.0V Off"),
                              on5 ? QStringLiteral("clGreen") : QStringLiteral("clRed"));
            }
        }
    }
    m_statusBar->refresh();
}

void TfrmMain::UpdateControls()
{
    // Puts the display back to its unconnected look: both rails unchecked and grey, message
    // cleared, clock state default.
    setPowerState(mnu3VPower, false, HtmlStatusBar::StatusPanel3V3, QStringLiteral("3.3V Off"),
                  QStringLiteral("clGray"));
    setPowerState(mnu5VPower, false, HtmlStatusBar::StatusPanel5V, QStringLiteral("5.0V Off"),
                  QStringLiteral("clGray"));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    m_statusBar->refresh();
    m_bus.clockState() = I2cClockState{};
}

// ---- power and options -----------------------------------------------------

void TfrmMain::powerClick(QAction* item, uint8_t onCode, uint8_t offCode, int panel,
                          const QString& onText, const QString& offText)
{
    // wasOn comes from the check mark, which the handle wrapper has already put back to its state
    // before the click.
    const bool wasOn = item->isChecked();
    // The warning appears only when turning a rail on and ShowWarning is set. Cancel leaves
    // everything unchanged. The dialog's check box decides whether it appears next time, and that
    // choice is saved at shutdown.
    if (ShowWarning && !wasOn) {
        TdlgWarning dlgWarning(this);
        if (m_services.execDialog(dlgWarning) != TdlgWarning::ResultOK) {
            m_statusBar->refresh();
            return;
        }
        ShowWarning = dlgWarning.showEachTime();
    }
    // Example: 3.3V is off and the warning is accepted, so on is true and cmdPower3V3On is sent.
    // If fewer bytes than the packet are written, the item stays off and the panel shows 3.3V Off
    // in red.
    const bool on = !wasOn;
    const auto packet = cmd::simple(cmd::Command(on ? onCode : offCode));
    bool nowOn = on;
    // A command that did not go out changes nothing on the adapter.
    if (UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        nowOn = wasOn;
    setPowerState(item, nowOn, panel, nowOn ? onText : offText,
                  nowOn ? QStringLiteral("clGreen") : QStringLiteral("clRed"));
    m_statusBar->refresh();
}

void TfrmMain::mnu3VPowerClick()
{
    powerClick(mnu3VPower, cmd::cmdPower3V3On, cmd::cmdPower3V3Off, HtmlStatusBar::StatusPanel3V3,
               QStringLiteral("3.3V On"), QStringLiteral("3.3V Off"));
}

void TfrmMain::mnu5VPowerClick()
{
    powerClick(mnu5VPower, cmd::cmdPower5VOn, cmd::cmdPower5VOff, HtmlStatusBar::StatusPanel5V,
               QStringLiteral("5.0V On"), QStringLiteral("5.0V Off"));
}

void TfrmMain::pnlStatusBarPanelDblClick(int PanelIndex)
{
    // Double-clicks on any other panel are ignored.
    switch (PanelIndex) {
    case HtmlStatusBar::StatusPanel3V3: mnu3VPowerClick(); break;
    case HtmlStatusBar::StatusPanel5V: mnu5VPowerClick(); break;
    case HtmlStatusBar::StatusPanelFrequency: BitRateClick(); break;
    default: break;
    }
}

void TfrmMain::mnuPopUpOptionsPopup()
{
    // Each time the popup opens, its check marks are copied from the Options items. Their clicks
    // go to the same handlers, which read only the Options items.
    Enable33VOutputPower1->setChecked(mnu3VPower->isChecked());
    Enable5VOutputPower1->setChecked(mnu5VPower->isChecked());
}

void TfrmMain::mnuIgnoreAckClick()
{
    // This handler flips the check mark itself, after the wrapper has restored it, then sends 1
    // when checked and 0 when unchecked.
    mnuIgnoreAck->setChecked(!mnuIgnoreAck->isChecked());
    const auto packet = cmd::withByte(cmd::cmdIgnoreAck, mnuIgnoreAck->isChecked() ? 1 : 0);
    if (UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        uint8_t reply[1];
        // The one-byte reply is read and its content is not examined. Only a failed write is
        // reported, as HardwareNotDetected.
        UsbBulkRead(1, reply);
    } else {
        ErrorMessage(core::status::HardwareNotDetected);
    }
}

void TfrmMain::BitRateClick()
{
    // A set onBitRate replaces the built-in frequency window entirely.
    if (onBitRate) {
        onBitRate();
        return;
    }
    // A window of its own on top of the others, not an MDI child.
    QPointer<QWidget>& frmBitRate_ARM = m_forms[QStringLiteral("frmBitRate_ARM")];
    // The window is created once from the registry and kept in m_forms. Later clicks show, raise
    // and focus the same window. Without a TfrmBitRate_ARM factory the click does nothing.
    if (!frmBitRate_ARM) {
        const WindowRegistry::Factory* factory = m_registry.find(QStringLiteral("TfrmBitRate_ARM"));
        if (!factory)
            return;
        frmBitRate_ARM = (*factory)(*this);
    }
    if (frmBitRate_ARM) {
        frmBitRate_ARM->show();
        frmBitRate_ARM->raise();
        frmBitRate_ARM->activateWindow();
    }
}

// ---- window management -----------------------------------------------------

void TfrmMain::EnableMenus()
{
    // Both functions switch the same five actions. Keep the two lists in step when adding an item.
    for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowMinimizeItem, mnuClose, mnuCloseAll})
        a->setEnabled(true);
}

void TfrmMain::DisableMenus()
{
    for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowMinimizeItem, mnuClose, mnuCloseAll})
        a->setEnabled(false);
}

// A closing child still counts until it is really gone: its FormDestroy
// sees itself among the children.
int TfrmMain::MDIChildCount() const { return int(m_children.size()); }

QMdiSubWindow* TfrmMain::addChild(QWidget* window)
{
    // Each window is listed once in m_children and removed when it is destroyed. MDIChildCount
    // counts this list.
    if (!m_children.contains(window)) {
        m_children.push_back(window);
        connect(window, &QObject::destroyed, this, [this, window] { m_children.removeAll(window); });
    }
    // A window that is already inside a sub-window is shown again, restored if minimized and
    // activated, instead of being wrapped a second time. This is how reused launcher windows come
    // back.
    if (auto* existing = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        existing->show();
        window->show();
        if (existing->isMinimized())
            existing->showNormal();
        m_mdi->setActiveSubWindow(existing);
        return existing;
    }
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // With WA_DeleteOnClose, closing the frame destroys it and the window inside. That in turn
    // nulls the window's m_forms QPointer and removes its m_children entry.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    keepLayoutWhole(*sub);
    sub->setWindowTitle(window->windowTitle());
    // The window's own title changes (launchers set captions) show on its frame.
    connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    window->show();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

void TfrmMain::WindowCascadeItemClick() { m_mdi->cascadeSubWindows(); }
void TfrmMain::WindowTileItemClick() { m_mdi->tileSubWindows(); }

void TfrmMain::WindowMinimizeItemClick()
{
    const auto list = m_mdi->subWindowList();
    // Minimizes the sub-windows from last to first.
    for (int i = list.size() - 1; i >= 0; --i)
        list[i]->showMinimized();
}

void TfrmMain::mnuCloseClick()
{
    // Closes only the active child, which may refuse. The menus are disabled only if no sub-window
    // remains.
    if (QMdiSubWindow* active = m_mdi->activeSubWindow())
        active->close();
    if (m_mdi->subWindowList().isEmpty())
        DisableMenus();
}

void TfrmMain::mnuCloseAllClick()
{
    // The menus are disabled only when every child agreed to close.
    if (closeAllChildren())
        DisableMenus();
}

void TfrmMain::ExitClick()
{
    close();  // closeEvent keeps the program open while a child refuses
}

// ---- help ------------------------------------------------------------------

QString TfrmMain::manualPath(const QString& fileName)
{
    // Manuals are looked up in a Documentation folder under the process's current directory.
    // Example: a current directory of /opt/tool gives /opt/tool/Documentation/ followed by the
    // file name.
    return QDir::currentPath() + QStringLiteral("/Documentation/") + fileName;
}

void TfrmMain::openManual(const QString& fileName)
{
    const QString path = manualPath(fileName);
    // The message shows the path with native separators, so the user sees where the file was
    // expected.
    if (!openDocument(path))
        m_services.message(QStringLiteral("Could not open \"%1\".").arg(QDir::toNativeSeparators(path)));
}

void TfrmMain::mnuUsersGuideClick() { openManual(QStringLiteral("Corvexa Prestan Software User's Manual.pdf")); }
void TfrmMain::mnuOpenHardwareManualClick() { openManual(QStringLiteral("Corvexa Prestan Hardware User's Manual.pdf")); }
void TfrmMain::mnuQuickStartGuideClick() { openManual(QStringLiteral("Corvexa Prestan - Getting Started.pdf")); }
void TfrmMain::mnuDLLUsersManualClick() { openManual(QStringLiteral("Corvexa Prestan DLL User's Manual.pdf")); }

void TfrmMain::mnuUpdateClick()
{
    // A set onUpdate replaces the built-in update wizard.
    if (onUpdate) {
        onUpdate();
        return;
    }
    // Fetch, compare and download with a checked SHA-256; never installs or
    // runs anything (the user does that).
    TWebUpdate engine;
    // The current version comes from a build-time macro. The engine reads its settings from the
    // same QSettings store as the flags, given the address passed in.
    engine.setCurrentVersion(QStringLiteral(PRESTAN_VERSION));
    QSettings reg(settingsOrganisation(), settingsApplication());
    engine.LoadSettings(reg, QStringLiteral("https://updates.example.invalid/corvexa/update.inf"));
    TWebUpdateWizard wizard(engine, m_services, QStringLiteral("Update Corvexa Prestan"), this);
    // Execute is queued, so it runs once the event loop is processing inside execDialog, after the
    // wizard is already showing.
    QMetaObject::invokeMethod(&wizard, &TWebUpdateWizard::Execute, Qt::QueuedConnection);
    m_services.execDialog(wizard);
}

void TfrmMain::AboutItemClick()
{
    // The About box is given the link's device count.
    TAboutBox AboutBox(*this, m_link->DeviceCount(), this);
    m_services.execDialog(AboutBox);
}

} // namespace i2c
