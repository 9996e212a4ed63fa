#pragma once
// The I²C program's main window: the MDI frame with its menus, the status
// bar, the USB link and the bus calls every chip window uses.

#include "bus/i2c/i2c_bus.h"
#include "widgets/adapter_main_window.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class PowerOutputs;
struct DeviceMenuEntry;

namespace i2c {

class TfrmMain : public AdapterMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultClock = 60000000;

    TfrmMain(usbkit::Kit& kit, Services& services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- transfers -----------------------------------------------------
    // The I²C bus calls every chip window uses.
    I2cBus& bus() { return m_bus; }

    // ---- status bar ----------------------------------------------------
    void ErrorMessage(uint8_t Acknowledge) override;
    void DeviceAttachMessage(int Attached) override;
    void UpdateControls() override;

    // ---- window management ---------------------------------------------
    void EnableMenus() override;
    void DisableMenus() override;

    // ---- handlers ---------------------------------------------------------
    void pnlStatusBarPanelDblClick(int PanelIndex);
    void mnuPopUpOptionsPopup();
    void mnuIgnoreAckClick();
    void BitRateClick();
    void mnuCloseClick();
    void mnuCloseAllClick();
    void ExitClick();
    void mnuUsersGuideClick();
    void mnuOpenHardwareManualClick();
    void mnuQuickStartGuideClick();
    void mnuDLLUsersManualClick();
    void mnuUpdateClick();
    void AboutItemClick();

    // ---- launchers -------------------------------------------------------
    // Rebuilds the Device menu from the table (after registering windows).
    void buildDeviceMenu();
    // The quick-start window of start-up.
    void showSplash();

    // Named items for tests and for the windows that borrow them.
    QMenu* mnuOptions = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuPopUpOptions = nullptr;
    QAction* BitRate = nullptr;
    QAction* mnuIgnoreAck = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* mnuUsersGuide = nullptr;
    QAction* mnuOpenHardwareManual = nullptr;
    QAction* mnuQuickStartGuide = nullptr;
    QAction* mnuDLLUsersManual = nullptr;
    QAction* AboutItem = nullptr;
    QAction* Enable33VOutputPower1 = nullptr;
    QAction* Enable5VOutputPower1 = nullptr;

    // The I²C Frequency dialog, set by whoever builds it.
    std::function<void()> onBitRate;

    // Opens a manual through the desktop; overridable for tests.
    std::function<bool(const QString& path)> openDocument;

    // The path of a manual: the current directory plus the Documentation folder.
    static QString manualPath(const QString& fileName);

protected:
    // Launchers enable the window items where their row says so.
    void afterLaunch(const DeviceMenuEntry& entry, QWidget* window) override;

private:
    void buildMenus();
    void openManual(const QString& fileName);

    I2cBus m_bus;
};

} // namespace i2c
