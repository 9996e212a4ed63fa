#pragma once
// The I²C program's main window: the MDI frame with its menus, the status
// bar, the USB link and the bus calls every chip window uses.

#include "i2c/bus/i2c_bus.h"
#include "link/usb_link.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class Services;

namespace i2c {

struct DeviceMenuEntry;
class TdlgWarning;

class TfrmMain : public QMainWindow, public Host, public usblink::LinkHost {
    Q_OBJECT
public:
    static constexpr int kDefaultClock = 60000000;

    TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- transfers -----------------------------------------------------
    // The I²C bus calls every chip window uses.
    I2cBus& bus() { return m_bus; }
    int UsbBulkWrite(int count, const uint8_t* buffer) override;
    int UsbBulkRead(int count, uint8_t* buffer) override;

    // ---- status bar ----------------------------------------------------
    void ErrorMessage(uint8_t Acknowledge) override;
    void ResetWarning() override;
    void DeviceAttachMessage(int Attached) override;
    void UpdateControls() override;

    // ---- window management ---------------------------------------------
    void EnableMenus() override;
    void DisableMenus() override;
    int MDIChildCount() const override;
    HtmlStatusBar& pnlStatusBar() override { return *m_statusBar; }
    Services& services() override { return m_services; }
    FileDialogSpec& opnDialog() override { return m_opnDialog; }
    FileDialogSpec& SavMemory() override { return m_SavMemory; }
    QWidget* dialogParent() override { return this; }

    // Adds a chip window as an MDI child and shows it.
    QMdiSubWindow* addChild(QWidget* window);
    QMdiArea* mdiArea() const { return m_mdi; }

    // ---- start-up and settings -------------------------------------------
    void FormShow();
    void GetRegistryData();
    void WriteRegistryData();
    bool ShowSplash = true;
    bool ShowWarning = true;

    // ---- handlers ---------------------------------------------------------
    void mnu3VPowerClick();
    void mnu5VPowerClick();
    void pnlStatusBarPanelDblClick(int PanelIndex);
    void mnuPopUpOptionsPopup();
    void mnuIgnoreAckClick();
    void BitRateClick();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowMinimizeItemClick();
    void mnuCloseClick();
    void mnuCloseAllClick();
    void ExitClick();
    void mnuUsersGuideClick();
    void mnuOpenHardwareManualClick();
    void mnuQuickStartGuideClick();
    void mnuDLLUsersManualClick();
    void mnuUpdateClick();
    void AboutItemClick();

    uint32_t DeviceCount() override { return m_link->DeviceCount(); }

    // ---- launchers -------------------------------------------------------
    WindowRegistry& windowRegistry() { return m_registry; }
    // Runs the launcher of a Device-menu entry: creates or re-shows its
    // window, applies its presets, and enables the window items.
    QWidget* launch(const DeviceMenuEntry& entry);
    // The launcher of the item with this component name ("mnuPCA9536").
    QWidget* launch(const QString& componentName);
    // The window a form variable holds now (null when none).
    QWidget* form(const QString& formVariable) const;
    // Device-menu item by component name.
    QAction* deviceItem(const QString& componentName) const;
    // Rebuilds the Device menu from the table (after registering windows).
    void buildDeviceMenu();
    // The quick-start window of start-up.
    void showSplash();

    usblink::UsbLink& usbLink() { return *m_link; }

    // Named items for tests and for the windows that borrow them.
    QMenu* mnuOptions = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuDeviceMenu = nullptr;
    QMenu* mnuWindow = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuPopUpOptions = nullptr;
    QAction* BitRate = nullptr;
    QAction* mnu3VPower = nullptr;
    QAction* mnu5VPower = nullptr;
    QAction* mnuIgnoreAck = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowTileItem = nullptr;
    QAction* WindowMinimizeItem = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* mnuUsersGuide = nullptr;
    QAction* mnuOpenHardwareManual = nullptr;
    QAction* mnuQuickStartGuide = nullptr;
    QAction* mnuDLLUsersManual = nullptr;
    QAction* AboutItem = nullptr;
    QAction* Enable33VOutputPower1 = nullptr;
    QAction* Enable5VOutputPower1 = nullptr;

    // The I²C Frequency dialog and the update wizard, set by whoever builds them.
    std::function<void()> onBitRate;
    std::function<void()> onUpdate;

    // Opens a manual through the desktop; overridable for tests.
    std::function<bool(const QString& path)> openDocument;

    // The path of a manual: the current directory plus the Documentation folder.
    static QString manualPath(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void powerClick(QAction* item, uint8_t onCode, uint8_t offCode, int panel,
                    const QString& onText, const QString& offText);
    void setPowerState(QAction* item, bool on, int panel, const QString& text, const QString& colour);
    // Asks every child to close, last first; true when none is left.
    bool closeAllChildren();
    void FormDestroy();
    void openManual(const QString& fileName);

    Services& m_services;
    I2cBus m_bus;
    FileDialogSpec m_opnDialog;
    FileDialogSpec m_SavMemory;
    WindowRegistry m_registry;
    std::map<QString, QPointer<QWidget>> m_forms;
    QList<QObject*> m_children;  // counted until each is really gone
    QMdiArea* m_mdi = nullptr;
    HtmlStatusBar* m_statusBar = nullptr;
    usblink::UsbLink* m_link = nullptr;
    bool m_shown = false;
    bool m_destroyed = false;
};

} // namespace i2c
