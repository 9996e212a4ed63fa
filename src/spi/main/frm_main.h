#pragma once
// The SPI program's main window: the MDI frame with its menus, the seven
// panel status bar, the power outputs, the slave select and the SPI bus
// every SPI window uses.

#include "spi/bus/spi_bus.h"
#include "widgets/adapter_main_window.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class PowerOutputs;
struct DeviceMenuEntry;

namespace spi {

class TfrmMain : public AdapterMainWindow {
    Q_OBJECT
public:
    TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    SpiBus& bus() { return m_bus; }

    // ---- status bar and link -----------------------------------------------------
    void ErrorMessage(uint8_t Acknowledge) override;
    void EnableMenus() override;
    void DisableMenus() override;
    void DeviceAttachMessage(int Attached) override;
    void UpdateControls() override;
    void AfterChooseDevice() override { GetHardwareStatus(); }
    void GetHardwareStatus();

    // ---- handlers -----------------------------------------------------------
    void mnu3VPowerClick();
    void mnu5VPowerClick();
    void mnuSSNClick(QAction* item);
    void pnlStatusBarPanelDblClick(int PanelIndex);
    void ConfigClick();
    void AboutItemClick();
    void mnuUpdateClick();
    void ExitClick();
    // The Window items follow the number of child windows.
    void FormPaint();

    // ---- launchers ----------------------------------------------------------
    using AdapterMainWindow::launch;
    QWidget* launch(const QString& componentName);
    QAction* deviceItem(const QString& componentName) const;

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
    // The memory windows open maximised.
    bool opensMaximized(const DeviceMenuEntry& entry) const override;
    void childrenChanged() override { FormPaint(); }

private:
    void buildMenus();

    SpiBus m_bus;
    std::unique_ptr<PowerOutputs> m_power;
};

} // namespace spi
