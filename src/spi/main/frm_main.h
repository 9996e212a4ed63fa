#pragma once
// The SPI program's main window: the MDI frame with its menus, the seven
// panel status bar, the USB link, the power outputs, the slave select and
// the SPI bus every SPI window uses.

#include "link/usb_link.h"
#include "spi/bus/spi_bus.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class PowerOutputs;
struct DeviceMenuEntry;

namespace spi {



class TfrmMain : public QMainWindow, public Host, public usblink::LinkHost {
    Q_OBJECT
public:
    TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    SpiBus& bus() { return m_bus; }

    // ---- Host --------------------------------------------------------------
    int UsbBulkWrite(int count, const uint8_t* buffer) override;
    int UsbBulkRead(int count, uint8_t* buffer) override;
    void ErrorMessage(uint8_t Acknowledge) override;
    void ResetWarning() override;
    void EnableMenus() override;
    void DisableMenus() override;
    int MDIChildCount() const override;
    HtmlStatusBar& pnlStatusBar() override { return *m_statusBar; }
    uint32_t DeviceCount() override { return m_link->DeviceCount(); }
    Services& services() override { return m_services; }
    FileDialogSpec& opnDialog() override { return m_opnDialog; }
    FileDialogSpec& SavMemory() override { return m_SavMemory; }
    QWidget* dialogParent() override { return this; }
    std::shared_ptr<void> holdAdapterEvents() override
    {
        return std::make_shared<usblink::UsbLink::BusyScope>(*m_link);
    }

    // ---- link --------------------------------------------------------------
    void DeviceAttachMessage(int Attached) override;
    void UpdateControls() override;
    void AfterChooseDevice() override { GetHardwareStatus(); }
    void GetHardwareStatus();

    // ---- start-up and settings ---------------------------------------------
    void FormShow();
    void GetRegistryData();
    void WriteRegistryData();
    bool ShowSplash = true;
    bool ShowWarning = true;

    // ---- handlers -----------------------------------------------------------
    void mnu3VPowerClick();
    void mnu5VPowerClick();
    void mnuSSNClick(QAction* item);
    void pnlStatusBarPanelDblClick(int PanelIndex);
    void ConfigClick();
    void AboutItemClick();
    void mnuUpdateClick();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowMinimizeItemClick();
    void ExitClick();
    // The Window items follow the number of child windows.
    void FormPaint();

    // ---- launchers ----------------------------------------------------------
    WindowRegistry& windowRegistry() { return m_registry; }
    QWidget* launch(const DeviceMenuEntry& entry);
    QWidget* launch(const QString& componentName);
    QWidget* form(const QString& formVariable) const;
    QAction* deviceItem(const QString& componentName) const;
    // Adds a window as an MDI child and shows it.
    QMdiSubWindow* addChild(QWidget* window, bool maximized = false);
    QMdiArea* mdiArea() const { return m_mdi; }

    usblink::UsbLink& usbLink() { return *m_link; }

    // The update wizard, replaceable by whoever builds the window.
    std::function<void()> onUpdate;

    QMenu* mnuFile = nullptr;
    QMenu* mnuDeviceMenu = nullptr;
    QMenu* mnuSlaveSelect = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuWindow = nullptr;
    QMenu* mnuAbout = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuSSN0 = nullptr;
    QAction* mnuSSN1 = nullptr;
    QAction* mnuSSN2 = nullptr;
    QAction* mnuConfig = nullptr;
    QAction* mnu3VPower = nullptr;
    QAction* mnu5VPower = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowTileItem = nullptr;
    QAction* WindowMinimizeItem = nullptr;
    QAction* AboutItem = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildDeviceMenu();
    void FormDestroy();

    Services& m_services;
    SpiBus m_bus;
    FileDialogSpec m_opnDialog;
    FileDialogSpec m_SavMemory;
    WindowRegistry m_registry;
    std::map<QString, QPointer<QWidget>> m_forms;
    QList<QObject*> m_children;
    QMdiArea* m_mdi = nullptr;
    HtmlStatusBar* m_statusBar = nullptr;
    std::unique_ptr<PowerOutputs> m_power;
    usblink::UsbLink* m_link = nullptr;
    bool m_shown = false;
    bool m_destroyed = false;
};

} // namespace spi
