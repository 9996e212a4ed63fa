#pragma once
// The SPI program's main window: the MDI frame with its menus, the seven
// panel status bar, the power outputs, the slave select and the SPI bus
// every SPI window uses.

#include "bus/spi/spi_bus.h"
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
    void mnuSSNClick(QAction* item);
    void pnlStatusBarPanelDblClick(int PanelIndex);
    void ConfigClick();
    void AboutItemClick();
    void mnuUpdateClick();
    void ExitClick();
    // The Window items follow the number of child windows.
    void FormPaint();

    // ---- launchers ----------------------------------------------------------


    QMenu* mnuFile = nullptr;
    QMenu* mnuSlaveSelect = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuAbout = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuSSN0 = nullptr;
    QAction* mnuSSN1 = nullptr;
    QAction* mnuSSN2 = nullptr;
    QAction* mnuConfig = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* AboutItem = nullptr;

protected:
    void childrenChanged() override { FormPaint(); }

private:
    void buildMenus();

    SpiBus m_bus;
};

} // namespace spi
