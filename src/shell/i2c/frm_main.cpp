/*
 * Runs the I²C program's main window. The constructor builds the menus, power items, window
 * registry, Device menu and USB link in an order where later steps need earlier ones, then fills
 * the status bar with its not-detected defaults. Attach, status and error calls from the link
 * update the status bar panels; DeviceAttachMessage also asks the adapter for its clock counts and
 * power state. Menu items, the status bar popup and panel double-clicks share one set of handlers.
 * The Close and Window items stay disabled until a launcher whose row asks for it calls
 * EnableMenus.
 */
#include "shell/i2c/frm_main.h"

#include "core/frequency.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "i2c/dialogs/about.h"
#include "i2c/dialogs/warning.h"
#include "i2c/dialogs/splash.h"
#include "shell/i2c/device_menu.h"
#include "shell/i2c/launchers.h"
#include "widgets/chip_window.h"
#include "widgets/power_outputs.h"
#include "widgets/services.h"
#include "widgets/web_update.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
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

// The lambda reads m_link only when it is called, so m_bus can be built before createLink runs;
// with no link it yields kDefaultClock.
TfrmMain::TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent)
    : AdapterMainWindow(services, QStringLiteral("Corvexa32"), {250, 0, 180, 60, 60, 898}, parent),
      m_bus(*this, [this] { return m_link ? m_link->I2CClock() : kDefaultClock; })
{
    // Order matters here. buildMenus creates mnuOptions, which createLink receives, and it also
    // creates the empty Device menu. registerAllWindows must come before buildDeviceMenu so the
    // table's windows are known when items are enabled or disabled.
    buildMenus();
    // The factory lets the power code create a warning dialog when it needs one; the four commands
    // are the on and off codes for each rail.
    setUpPower([](QWidget* parent) { return std::unique_ptr<WarningDialog>(new TdlgWarning(parent)); },
               cmd::cmdPower3V3On, cmd::cmdPower3V3Off, cmd::cmdPower5VOn, cmd::cmdPower5VOff);
    registerAllWindows(m_registry, m_bus);
    buildDeviceMenu();
    createLink(kit, usblink::LinkPolicy::i2c(), mnuOptions);

    // The default opener hands the file to the desktop; tests replace this member so nothing is
    // launched.
    openDocument = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };

    m_SavMemory.title = QStringLiteral("Save ");
    m_SavMemory.defaultSuffix = QStringLiteral("mem");
    m_SavMemory.filter = QStringLiteral("Mem files (*.mem);;All files (*)");

    // FormCreate
    GetRegistryData();
    setCaption(QStringLiteral("Corvexa Prestan (64-bit)"));
    // Clock counts start from defaults until DeviceAttachMessage reads real ones from the adapter.
    m_bus.clockState() = I2cClockState{};
    m_statusBar->setToolTip(QStringLiteral("Double-click 3.3V to turn on/off 3.3V power\n"
                                           "Double-click 5V to turn on/off 5V power\n"
                                           "Double-click the frequency panel to change frequency"));
    // These panels start with the same hardware and frequency texts that DeviceAttachMessage(0)
    // restores, with both rails shown off.
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware,
                              panelHtml(QStringLiteral("Hardware Not Detected"), QStringLiteral("clRed")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanel3V3,
                              panelHtml(QStringLiteral("3.3V Off"), QStringLiteral("clGray")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanel5V,
                              panelHtml(QStringLiteral("5.0V Off"), QStringLiteral("clGray")));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                              panelHtml(QStringLiteral("100 kHz"), QStringLiteral("clGray")));
    connect(m_statusBar, &HtmlStatusBar::panelDoubleClicked, this,
            &TfrmMain::pnlStatusBarPanelDblClick);
    resize(1100, 760);
}

TfrmMain::~TfrmMain() { closeDown(); }

// Every action gets an objectName so tests and borrowing windows can find it by name. The Window
// menu is added before DisableMenus runs at the end, because DisableMenus touches its Cascade,
// Tile and Minimize items as well as Close and Close All.
void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuClose = mnuFile->addAction(QStringLiteral("Close"), this, &TfrmMain::mnuCloseClick);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuCloseAll = mnuFile->addAction(QStringLiteral("Close All"), this, &TfrmMain::mnuCloseAllClick);
    mnuCloseAll->setObjectName(QStringLiteral("mnuCloseAll"));
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"), this, &TfrmMain::ExitClick);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    mnuDeviceMenu = bar->addMenu(QStringLiteral("&Device"));
    mnuDeviceMenu->setObjectName(QStringLiteral("mnuDevice"));

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    BitRate = mnuOptions->addAction(QStringLiteral("I\u00B2C Frequency "), this, &TfrmMain::BitRateClick);
    BitRate->setObjectName(QStringLiteral("BitRate"));
    mnuOptions->addSeparator();
    addPowerItems(mnuOptions);
    mnuOptions->addSeparator();
    mnuIgnoreAck = mnuOptions->addAction(QStringLiteral("Ignore Acknowledge"));
    mnuIgnoreAck->setObjectName(QStringLiteral("mnuIgnoreAck"));
    mnuIgnoreAck->setCheckable(true);
    mnuIgnoreAck->setEnabled(false);  // offered by no one, as designed
    mnuOptions->addSeparator();
    connectCheckable(mnuIgnoreAck, [this] { mnuIgnoreAckClick(); });

    addWindowMenu(QStringLiteral("Cascade"), QStringLiteral("Tile"), QStringLiteral("Minimize All"));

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
    QAction* home = mnuHelp->addAction(QStringLiteral("I\u00B2C Home Page"));
    home->setVisible(false);
    QAction* web = mnuHelp->addAction(QStringLiteral("Documentation on the web"));
    web->setVisible(false);
    mnuHelp->addSeparator();
    AboutItem = mnuHelp->addAction(QStringLiteral("&About"), this, &TfrmMain::AboutItemClick);
    AboutItem->setObjectName(QStringLiteral("AboutItem"));

    // The status bar popup repeats the frequency and power items as separate actions, so
    // mnuPopUpOptionsPopup copies their check state in each time it opens.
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
    connectCheckable(Enable33VOutputPower1, [this] { mnu3VPowerClick(); });
    connectCheckable(Enable5VOutputPower1, [this] { mnu5VPowerClick(); });
    connect(mnuPopUpOptions, &QMenu::aboutToShow, this, &TfrmMain::mnuPopUpOptionsPopup);
    m_statusBar->setPopupMenu(mnuPopUpOptions);

    DisableMenus();
}

// ---- start-up and shutdown -------------------------------------------------

void TfrmMain::showSplash()
{
    // The splash starts with the current ShowSplash setting and writes any change the user makes
    // back into it.
    auto* frmSplash = new TfrmSplash(ShowSplash);
    connect(frmSplash, &TfrmSplash::showSplashChanged, this, [this](bool show) { ShowSplash = show; });
    QMdiSubWindow* sub = addChild(frmSplash);
    sub->adjustSize();
    // This centers the child in the MDI area, and qMax keeps its corner at 0 when it is larger.
    // For an area 1000 wide, a child 400 wide gives x 300, and a child 1200 wide gives -100,
    // clamped to 0.
    sub->move(qMax(0, (m_mdi->width() - sub->width()) / 2), qMax(0, (m_mdi->height() - sub->height()) / 2));
    formVariable(QStringLiteral("frmSplash")) = frmSplash;
    // It goes as soon as it loses focus.
    connect(frmSplash, &TfrmSplash::focusLost, sub, &QWidget::close);
    // The splash also closes when another child becomes active; a null active window does not
    // close it here.
    connect(m_mdi, &QMdiArea::subWindowActivated, sub, [sub](QMdiSubWindow* active) {
        if (active && active != sub)
            sub->close();
    });
}

// ---- launchers -------------------------------------------------------------

void TfrmMain::afterLaunch(const DeviceMenuEntry& entry, QWidget*)
{
    // Only rows with callsEnableMenus set turn the window items on; other rows leave them as they
    // were.
    if (entry.callsEnableMenus)
        EnableMenus();
}

// Called once from the constructor, after registerAllWindows.
void TfrmMain::buildDeviceMenu()
{
    installDeviceMenu(deviceMenuTable());
}

// ---- bus calls -------------------------------------------------------------

// ---- status bar ------------------------------------------------------------

void TfrmMain::ErrorMessage(uint8_t Acknowledge)
{
    // The message panel is overwritten with the HTML for this acknowledge code, and refresh makes
    // it show.
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, core::i2cStatusHtml(Acknowledge));
    m_statusBar->refresh();
}

void TfrmMain::DeviceAttachMessage(int Attached)
{
    // On detach the red not-detected text and the gray default frequency come back; the power
    // panels are left as they are.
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
    // Blue 100 kHz is what stays shown if the status query below fails or returns nothing usable.
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                              panelHtml(QStringLiteral("100 kHz"), QStringLiteral("clBlue")));
    // The status query sends one command packet, then reads a reply. Bytes 0-1 and 2-3 of the
    // reply are the SCL high and low counts, most significant byte first. Byte 4 holds the 3.3V
    // state in bit 0 and the 5V state in bit 1.
    if (m_link->hActiveDevice() != 0) {
        const auto packet = cmd::simple(cmd::cmdGetStatus);
        if (UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
            // The buffer is zeroed so a short read leaves zero counts, which the got check below
            // rejects as well.
            uint8_t reply[cmd::kStatusReplyLength] = {};
            const int got = UsbBulkRead(cmd::kStatusReplyLength, reply);
            const uint16_t high = uint16_t((reply[0] << 8) | reply[1]);
            const uint16_t low = uint16_t((reply[2] << 8) | reply[3]);
            // A short reply or counts of zero say nothing usable.
            if (got >= cmd::kStatusReplyLength && high + low > 0) {
                m_bus.clockState().SCLH = high;
                m_bus.clockState().SCLL = low;
                // The frequency is the bus clock divided by the sum of the two counts. For a clock
                // of 60000000 and counts of 150 and 150, 60000000 / 300 gives 200000. The sum is
                // taken as int, so two counts of 65535 cannot wrap.
                m_bus.clockState().I2CFrequency = int(uint32_t(m_bus.I2CClock()) / uint32_t(high + low));
                m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                                          panelHtml(core::frequencyText(m_bus.clockState().I2CFrequency),
                                                    QStringLiteral("clBlue")));
                // The power panels change only from a reply that passed the checks above.
                m_power->show(m_power->v3V3, reply[4] & 0x01);
                m_power->show(m_power->v5V, reply[4] & 0x02);
            }
        }
    }
    m_statusBar->refresh();
}

void TfrmMain::UpdateControls()
{
    // Power becomes unknown and the clock counts return to defaults, so no reading from an earlier
    // adapter stays on screen.
    showPowerUnknown();
    m_bus.clockState() = I2cClockState{};
}

// ---- power and options -----------------------------------------------------

void TfrmMain::pnlStatusBarPanelDblClick(int PanelIndex)
{
    // These are the same actions as the menus and match the status bar tooltip; double-clicks on
    // any other panel do nothing.
    switch (PanelIndex) {
    case HtmlStatusBar::StatusPanel3V3: mnu3VPowerClick(); break;
    case HtmlStatusBar::StatusPanel5V: mnu5VPowerClick(); break;
    case HtmlStatusBar::StatusPanelFrequency: BitRateClick(); break;
    default: break;
    }
}

void TfrmMain::mnuPopUpOptionsPopup()
{
    // mnu3VPower and mnu5VPower are the Options items that addPowerItems made; the popup only
    // mirrors their state before it shows.
    Enable33VOutputPower1->setChecked(mnu3VPower->isChecked());
    Enable5VOutputPower1->setChecked(mnu5VPower->isChecked());
}

void TfrmMain::mnuIgnoreAckClick()
{
    // The check is flipped here by hand, then 1 is sent for checked and 0 for unchecked. The
    // one-byte reply is read but not inspected.
    mnuIgnoreAck->setChecked(!mnuIgnoreAck->isChecked());
    const auto packet = cmd::withByte(cmd::cmdIgnoreAck, mnuIgnoreAck->isChecked() ? 1 : 0);
    if (UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        uint8_t reply[1];
        UsbBulkRead(1, reply);
    } else {
        ErrorMessage(core::status::HardwareNotDetected);
    }
}

void TfrmMain::BitRateClick()
{
    // A dialog installed through onBitRate takes over completely; otherwise the registered
    // frequency window is shown and brought to the front.
    if (onBitRate) {
        onBitRate();
        return;
    }
    // A window of its own on top of the others, not an MDI child.
    QWidget* frmBitRate_ARM = singleWindow(QStringLiteral("TfrmBitRate_ARM"), QStringLiteral("frmBitRate_ARM"));
    // singleWindow can return null, in which case nothing opens.
    if (frmBitRate_ARM) {
        frmBitRate_ARM->show();
        frmBitRate_ARM->raise();
        frmBitRate_ARM->activateWindow();
    }
}

// ---- window management -----------------------------------------------------

void TfrmMain::EnableMenus()
{
    // The same five actions always move together; DisableMenus uses the same list with the
    // opposite setting.
    for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowMinimizeItem, mnuClose, mnuCloseAll})
        a->setEnabled(true);
}

void TfrmMain::DisableMenus()
{
    for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowMinimizeItem, mnuClose, mnuCloseAll})
        a->setEnabled(false);
}

void TfrmMain::mnuCloseClick()
{
    // A child can refuse to close, so the menus are disabled only once the list really is empty.
    if (QMdiSubWindow* active = m_mdi->activeSubWindow())
        active->close();
    if (m_mdi->subWindowList().isEmpty())
        DisableMenus();
}

void TfrmMain::mnuCloseAllClick()
{
    // When a child stays open, closeAllChildren returns false and the items stay enabled.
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
    // The path is relative to the process's current directory, not the executable's location. With
    // current directory C:/App and file Guide.pdf, the result is C:/App/Documentation/Guide.pdf.
    return QDir::currentPath() + QStringLiteral("/Documentation/") + fileName;
}

void TfrmMain::openManual(const QString& fileName)
{
    const QString path = manualPath(fileName);
    // A desktop opener takes a missing file without a word: say which one.
    if (!QFileInfo::exists(path)) {
        m_services.message(
            QStringLiteral("Could not open \"%1\": the file does not exist.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // This second message covers a file that exists but that the opener rejects.
    if (!openDocument(path))
        m_services.message(QStringLiteral("Could not open \"%1\".").arg(QDir::toNativeSeparators(path)));
}

// Each help item passes only its file name; building the path and reporting errors stay in
// openManual.
void TfrmMain::mnuUsersGuideClick() { openManual(QStringLiteral("Corvexa Prestan Software User's Manual.pdf")); }
void TfrmMain::mnuOpenHardwareManualClick() { openManual(QStringLiteral("Corvexa Prestan Hardware User's Manual.pdf")); }
void TfrmMain::mnuQuickStartGuideClick() { openManual(QStringLiteral("Corvexa Prestan - Getting Started.pdf")); }
void TfrmMain::mnuDLLUsersManualClick() { openManual(QStringLiteral("Corvexa Prestan DLL User's Manual.pdf")); }

void TfrmMain::mnuUpdateClick()
{
    runWebUpdate(QStringLiteral("Update Corvexa Prestan"),
                 QStringLiteral("https://updates.example.invalid/corvexa/update.inf"));
}

void TfrmMain::AboutItemClick()
{
    // The box gets the link's device count and runs through m_services; it lives on the stack
    // until that call returns.
    TAboutBox AboutBox(*this, m_link->DeviceCount(), this);
    m_services.execDialog(AboutBox);
}

} // namespace i2c
