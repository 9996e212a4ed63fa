/*
 * Builds the SPI program's MDI main window on top of AdapterMainWindow and keeps its status bar in
 * step with the adapter. The constructor paints the panels gray, builds the menus, wires the power
 * outputs to their commands, registers the SPI windows against the shared bus, installs the Device
 * menu and opens the USB link, then loads stored settings. The link callbacks for attach, status
 * and error codes query the adapter through m_bus and recolor the panels. Slave select and the
 * clock read back from the adapter are kept in m_bus, where every SPI window reads them.
 */
#include "shell/spi/frm_main.h"

#include "core/spi_clock.h"
#include "core/spi_packets.h"
#include "core/status.h"
#include "spi/dialogs/about.h"
#include "spi/dialogs/warning.h"
#include "shell/spi/device_menu.h"
#include "shell/spi/launchers.h"
#include "widgets/chip_window.h"
#include "widgets/power_outputs.h"
#include "widgets/web_update.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

namespace spi {

using core::panelHtml;
namespace cmd = core::spi;

namespace {
QString settingsApplication() { return QStringLiteral("Molvane Prestan"); }

// Colour names passed to panelHtml: gray for values not yet read from the adapter, red for missing
// hardware, green for hardware found and blue for values read back from the adapter.
const QString kGreen = QStringLiteral("clGreen");
const QString kRed = QStringLiteral("clRed");
const QString kBlue = QStringLiteral("clBlue");
const QString kGray = QStringLiteral("clGray");
} // namespace

// Every panel starts gray, showing defaults until DeviceAttachMessage and GetHardwareStatus read
// the adapter.
TfrmMain::TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent)
    : AdapterMainWindow(services, settingsApplication(), {250, 0, 180, 60, 60, 76, 146}, parent), m_bus(*this)
{    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware, panelHtml(QStringLiteral("Hardware Not Detected"), kGray));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanel3V3, panelHtml(QStringLiteral("3.3V Off"), kGray));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanel5V, panelHtml(QStringLiteral("5.0V Off"), kGray));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency, panelHtml(QStringLiteral("100 kHz"), kGray));
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMode, panelHtml(QStringLiteral("MODE 0"), kGray));
    // Double clicks on the power, frequency and mode panels act as shortcuts to the matching menu
    // commands.
    connect(m_statusBar, &HtmlStatusBar::panelDoubleClicked, this, &TfrmMain::pnlStatusBarPanelDblClick);

    // buildMenus must run before setUpPower and createLink. It creates mnuOptions and adds the
    // power items to it, and createLink receives mnuOptions; called any earlier, both would see a
    // null menu.
    buildMenus();
    setUpPower([](QWidget* parent) { return std::unique_ptr<WarningDialog>(new TdlgWarning(parent)); },
               cmd::cmdPower3V3On, cmd::cmdPower3V3Off, cmd::cmdPower5VOn, cmd::cmdPower5VOff);
    // The window classes are registered before the Device menu is installed, so installDeviceMenu
    // can tell which rows have a class in this build.
    registerSpiWindows(m_registry, m_bus);
    installDeviceMenu(deviceMenuTable());
    createLink(kit, usblink::LinkPolicy::spi(), mnuOptions);

    // FormCreate
    GetRegistryData();
    setCaption(QStringLiteral("Molvane Prestan"));
    mnuUpdate->setText(QStringLiteral("Update Molvane Prestan"));
    // Slave Select is built hidden in buildMenus and is only made visible here.
    mnuSlaveSelect->menuAction()->setVisible(true);
    // Index 0 matches the SSN0 item that buildMenus leaves checked, so the menu and the bus agree
    // at start.
    m_bus.SlaveSelect = 0;
    resize(1100, 760);
}

// closeDown runs in the destructor body, while m_bus and the menus still exist.
TfrmMain::~TfrmMain() { closeDown(); }

void TfrmMain::buildMenus()
{
    // Menus appear on the bar in the order they are added: File, Device, Slave Select, Options,
    // Window, About.
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"), this, &TfrmMain::ExitClick);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    mnuDeviceMenu = bar->addMenu(QStringLiteral("&Device"));
    mnuDeviceMenu->setObjectName(QStringLiteral("mnuDevice"));

    // Hidden in the design, shown at creation.
    mnuSlaveSelect = bar->addMenu(QStringLiteral("Slave Select"));
    mnuSlaveSelect->setObjectName(QStringLiteral("mnuSlaveSelect"));
    mnuSlaveSelect->menuAction()->setVisible(false);
    // The exclusive group keeps exactly one SSN item checked. Each action's data holds its tag (0,
    // 1, 2), which mnuSSNClick copies into the bus.
    auto* ssn = new QActionGroup(this);
    ssn->setExclusive(true);
    int tag = 0;
    for (QAction** item : {&mnuSSN0, &mnuSSN1, &mnuSSN2}) {
        *item = mnuSlaveSelect->addAction(QStringLiteral("SSN%1").arg(tag));
        (*item)->setObjectName(QStringLiteral("mnuSSN%1").arg(tag));
        (*item)->setCheckable(true);
        (*item)->setData(tag);
        ssn->addAction(*item);
        QAction* a = *item;
        // The lambda captures the action itself, so one handler serves all three items.
        connect(a, &QAction::triggered, this, [this, a] { mnuSSNClick(a); });
        ++tag;
    }
    mnuSSN0->setChecked(true);

    mnuOptions = bar->addMenu(QStringLiteral("Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuConfig = mnuOptions->addAction(QStringLiteral("SPI Configuration"), this, &TfrmMain::ConfigClick);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    mnuOptions->addSeparator();
    // The power switches sit between separators, below SPI Configuration.
    addPowerItems(mnuOptions);
    mnuOptions->addSeparator();
    mnuUpdate = mnuOptions->addAction(QStringLiteral("Update"), this, &TfrmMain::mnuUpdateClick);
    mnuUpdate->setObjectName(QStringLiteral("mnuUpdate"));
    mnuOptions->addSeparator();

    // addWindowMenu must run before DisableMenus, which dereferences the three Window actions it
    // creates. The items start disabled because no child window is open yet.
    addWindowMenu(QStringLiteral("&Cascade"), QStringLiteral("&Tile"), QStringLiteral("&Minimize All"));
    DisableMenus();

    mnuAbout = bar->addMenu(QStringLiteral("About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    AboutItem = mnuAbout->addAction(QStringLiteral("&About"), this, &TfrmMain::AboutItemClick);
    AboutItem->setObjectName(QStringLiteral("AboutItem"));
}

void TfrmMain::ExitClick() { close(); }

// ---- link and status bar ---------------------------------------------------

void TfrmMain::ErrorMessage(uint8_t Acknowledge)
{
    // Codes without a text leave the message as it is.
    const QString html = core::spiStatusHtml(Acknowledge);
    if (!html.isNull())
        m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMessage, html);
    // The bar is refreshed even when the message panel kept its old text.
    m_statusBar->refresh();
}

void TfrmMain::DeviceAttachMessage(int Attached)
{
    // On detach the hardware panel turns red and frequency and mode fall back to gray defaults;
    // the power panels are left as they are.
    if (Attached == 0) {
        m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware, panelHtml(QStringLiteral("Hardware Not Detected"), kRed));
        m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency, panelHtml(QStringLiteral("1 MHz"), kGray));
        m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMode, panelHtml(QStringLiteral("MODE 0"), kGray));
        m_statusBar->refresh();
        return;
    }
    m_statusBar->setPanelText(HtmlStatusBar::StatusPanelHardware, panelHtml(QStringLiteral("Hardware Detected"), kGreen));
    // With hardware present but no active device handle, only the hardware panel changes.
    if (m_link->hActiveDevice() != 0) {
        const SpiBus::Reply r = m_bus.transact(cmd::simple(cmd::cmdSpiReadConfig), cmd::kConfigReplyLength);
        // Only a whole reply with a usable divisor says what the adapter runs.
        if (const auto c = r.ok() ? cmd::parseConfiguration(r.data.data(), int(r.data.size())) : std::nullopt) {
            // The frequency in kHz is derived from the reply's scr and cpsdvsr fields and stored
            // on the bus for the SPI windows. The mode panel shows the mode decoded from cr0.
            m_bus.SpiFrequency = cmd::frequencyKHz(c->scr, c->cpsdvsr);
            m_statusBar->setPanelText(HtmlStatusBar::StatusPanelFrequency,
                                      panelHtml(cmd::clockText(m_bus.SpiFrequency), kBlue));
            m_statusBar->setPanelText(HtmlStatusBar::StatusPanelMode, panelHtml(cmd::modeText(cmd::modeFromCr0(c->cr0)), kBlue));
        }
    }
    m_statusBar->refresh();
}

void TfrmMain::GetHardwareStatus()
{
    // Without any device there is nothing to ask, and the power displays keep what they showed.
    if (m_link->DeviceCount() == 0)
        return;
    const SpiBus::Reply r = m_bus.transact(cmd::simple(cmd::cmdGetStatus), cmd::kStatusReplyLength);
    if (!r.ok())
        return;  // not sent, or a reply that says nothing
    // One status byte carries both supply flags, and each output's display follows its own bit.
    const uint8_t flags = r.data[cmd::kStatusPowerByte];
    m_power->show(m_power->v3V3, flags & cmd::kPower3V3Flag);
    m_power->show(m_power->v5V, flags & cmd::kPower5VFlag);
    m_statusBar->refresh();
}

// The power displays go to unknown; only GetHardwareStatus, run after a device is chosen, sets
// them from the adapter.
void TfrmMain::UpdateControls() { showPowerUnknown(); }

// ---- power, slave select, status bar ---------------------------------------

void TfrmMain::mnuSSNClick(QAction* item)
{
    // Nothing goes to the adapter: the line travels in every SPI command.
    item->setChecked(true);
    // The tag stored in the action's data, 0 to 2, becomes the slave select index.
    m_bus.SlaveSelect = uint8_t(item->data().toInt());
}

void TfrmMain::pnlStatusBarPanelDblClick(int PanelIndex)
{
    // The hardware and message panels have no double-click action.
    switch (PanelIndex) {
    case HtmlStatusBar::StatusPanel3V3: mnu3VPowerClick(); break;
    case HtmlStatusBar::StatusPanel5V: mnu5VPowerClick(); break;
    case HtmlStatusBar::StatusPanelFrequency:
    case HtmlStatusBar::StatusPanelMode: ConfigClick(); break;
    default: break;
    }
}

// ---- launchers -------------------------------------------------------------

void TfrmMain::ConfigClick()
{
    // Only a non-null window is added as a child.
    if (QWidget* frmConfig = singleWindow(QStringLiteral("TfrmConfig"), QStringLiteral("frmConfig")))
        addChild(frmConfig);
}

void TfrmMain::AboutItemClick()
{
    // The dialog lives on the stack for the duration of execDialog and receives the number of
    // devices the link sees.
    TfrmAboutPrestan frmAboutPrestan(*this, m_link->DeviceCount(), this);
    m_services.execDialog(frmAboutPrestan);
}

void TfrmMain::mnuUpdateClick()
{
    // The title matches the text the constructor sets on mnuUpdate.
    runWebUpdate(QStringLiteral("Update Molvane Prestan"),
                 QStringLiteral("https://updates.example.invalid/molvane/update.inf"), [](TWebUpdate& engine) {
                     // The program's own folder is where an update lands.
                     QDir::setCurrent(QCoreApplication::applicationDirPath());
                     // This program's update connects without asking and logs US dates.
                     engine.setAskBeforeConnecting(false);
                     engine.setDateFormat(QStringLiteral("mm/dd/yyyy"));
                 });
}

// ---- window management -----------------------------------------------------

void TfrmMain::EnableMenus()
{
    // These three actions exist only after addWindowMenu has run in buildMenus.
    for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowMinimizeItem})
        a->setEnabled(true);
}

void TfrmMain::DisableMenus()
{
    for (QAction* a : {WindowCascadeItem, WindowTileItem, WindowMinimizeItem})
        a->setEnabled(false);
}

void TfrmMain::FormPaint()
{
    // Called from childrenChanged, so the Window items enable as soon as one child opens and
    // disable again when the last one closes.
    if (MDIChildCount() == 0)
        DisableMenus();
    else
        EnableMenus();
    m_statusBar->refresh();
}

} // namespace spi
