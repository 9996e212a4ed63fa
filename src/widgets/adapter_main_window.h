#pragma once
// What both programs' main windows are, whatever the bus: an MDI frame over
// the USB link that serves its child windows as their Host. It owns the
// children's bookkeeping (form variables, launching from the Device menu,
// the Window menu and its window list, one menu bar shared with the active
// child), the status bar, the power items, the web update, the two settings
// both programs keep, and start-up and shutdown of the link. Each program's
// TfrmMain adds its menus, status texts, bus object and windows.

#include "link/usb_link.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/power_outputs.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QMainWindow>
#include <QPointer>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TWebUpdate;
struct DeviceMenuEntry;

class AdapterMainWindow : public QMainWindow, public Host, public usblink::LinkHost {
    Q_OBJECT
public:
    ~AdapterMainWindow() override;

    // ---- Host ------------------------------------------------------------------
    int UsbBulkWrite(int count, const uint8_t* buffer) override;
    int UsbBulkRead(int count, uint8_t* buffer) override;
    void ResetWarning() override;
    // A closing child still counts until it is really gone: its FormDestroy
    // sees itself among the children.
    int MDIChildCount() const override { return int(m_children.size()); }
    HtmlStatusBar& pnlStatusBar() override { return *m_statusBar; }
    uint32_t DeviceCount() override { return m_link->DeviceCount(); }
    Services& services() override { return m_services; }
    FileDialogRequest& opnDialog() override { return m_opnDialog; }
    FileDialogRequest& SavMemory() override { return m_SavMemory; }
    QWidget* dialogParent() override { return this; }
    std::shared_ptr<void> holdAdapterEvents() override;

    // ---- LinkHost ----------------------------------------------------------------
    // Before the link's box about a failed transfer: the status bar shows the
    // failure ("Hardware Not Detected" in both programs' tables), not the
    // outcome of the transfer before; during a run the progress bar gives
    // the message panel its place.
    void TransferFailed() override;

    // ---- start-up and settings -------------------------------------------------
    // The first show starts the link.
    void FormShow();
    // The start size on a smaller screen: a window whose frame does not fit
    // the work area of its screen is shrunk and moved into it. The programs
    // call it before they first show their main window; the frame a window
    // manager adds is known only once the window is up, so the window is
    // fitted again when it is first activated.
    void fitIntoWorkArea();
    // Where a window of this geometry, frame and minimum size goes: as it is
    // when its frame fits the work area, else shrunk (down to its minimum)
    // and moved so that the frame lies inside the area from its top left.
    static QRect fittedGeometry(const QRect& geometry, const QMargins& frame, const QSize& minimum,
                                const QRect& workArea);
    void GetRegistryData();
    void WriteRegistryData();
    bool ShowSplash = true;
    bool ShowWarning = true;

    // ---- children --------------------------------------------------------------
    WindowRegistry& windowRegistry() { return m_registry; }
    // Runs the launcher of a Device-menu row: creates or re-shows its window
    // and applies the row's presets before and after showing it.
    QWidget* launch(const DeviceMenuEntry& entry);
    // The launcher of the Device-menu item with this component name
    // ("mnuPCA9536"), and the item itself.
    QWidget* launch(const QString& componentName);
    QAction* deviceItem(const QString& componentName) const;
    // The window a form variable holds now (null when none).
    QWidget* form(const QString& formVariable) const;
    // Adds a window as an MDI child (once) and shows it in front. A child
    // with a menu bar of its own keeps it hidden: while the child is the
    // current one, its menus stand in the main window's menu bar, each in
    // place of the main menu of the same title (File, Edit), the others
    // right after the child's menu before them.
    QMdiSubWindow* addChild(QWidget* window, bool maximized = false);
    QMdiArea* mdiArea() const { return m_mdi; }
    usblink::UsbLink& usbLink() { return *m_link; }

    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowMinimizeItemClick();

    // ---- power outputs ------------------------------------------------------------
    void mnu3VPowerClick();
    void mnu5VPowerClick();

    // Menus and items both programs have.
    QMenu* mnuDeviceMenu = nullptr;
    QMenu* mnuWindow = nullptr;
    QAction* mnu3VPower = nullptr;
    QAction* mnu5VPower = nullptr;
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowTileItem = nullptr;
    QAction* WindowMinimizeItem = nullptr;

    // The update wizard, replaceable by whoever builds the window.
    std::function<void()> onUpdate;

protected:
    AdapterMainWindow(Services& services, const QString& settingsApplication, QVector<int> panelWidths,
                      QWidget* parent);

    // The program's caption. With a maximised child in front the main
    // window shows "Caption - [Child]", as MDI frames do; otherwise the
    // caption alone.
    void setCaption(const QString& caption);

    // The link, made once the Options menu exists.
    void createLink(usbkit::Kit& kit, usblink::LinkPolicy policy, QMenu* mnuOptions);
    // Replaces the placeholder mnuDeviceMenu with one built from `table`;
    // items whose window class is not registered are disabled.
    void installDeviceMenu(const std::vector<DeviceMenuEntry>& table);
    // The "&Window" menu: Cascade, Tile and Minimize All with these
    // captions, then the list of the children.
    void addWindowMenu(const QString& cascade, const QString& tile, const QString& minimize);
    // The two power items ("Enable 3.3V Output Power", "Enable 5V Output
    // Power") added to `menu`, and the outputs behind them with the
    // program's warning dialog and command codes.
    void addPowerItems(QMenu* menu);
    void setUpPower(PowerOutputs::WarningFactory makeWarning, uint8_t on3V3, uint8_t off3V3, uint8_t on5V,
                    uint8_t off5V);
    // Qt toggles a checkable item before its handler runs; the handlers
    // decide the check state themselves, so the toggle is undone first.
    void connectCheckable(QAction* item, std::function<void()> handler);
    // No adapter: both outputs unknown, the message panel empty.
    void showPowerUnknown();
    // The web update under this caption from this address (unless onUpdate
    // stands in); `configure` sets what the program does differently.
    // It fetches, compares and downloads with a checked SHA-256 and never
    // installs or runs anything (the user does that).
    void runWebUpdate(const QString& caption, const QString& address,
                      const std::function<void(TWebUpdate&)>& configure = {});
    // The form variable of a window the main window opens itself.
    QPointer<QWidget>& formVariable(const QString& name) { return m_forms[name]; }
    // Creates a registered window into its form variable when that is empty.
    QWidget* singleWindow(const QString& windowClass, const QString& name);
    // Asks every child to close, last first; true when none is left.
    bool closeAllChildren();
    // Children first, while this window can still answer them; then the
    // settings and the link. Each TfrmMain calls it from its destructor.
    void closeDown();

    // Hooks of the programs.
    virtual void afterLaunch(const DeviceMenuEntry& entry, QWidget* window);
    virtual void childrenChanged() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    Services& m_services;
    FileDialogRequest m_opnDialog;
    FileDialogRequest m_SavMemory;
    WindowRegistry m_registry;
    QMdiArea* m_mdi = nullptr;
    HtmlStatusBar* m_statusBar = nullptr;
    usblink::UsbLink* m_link = nullptr;
    std::unique_ptr<PowerOutputs> m_power;

private:
    void FormDestroy();
    // Puts the menus of `sub`'s window into the menu bar in place of the
    // main window's, after taking out those of the child merged before.
    void mergeMenusOf(QMdiSubWindow* sub);
    void followCurrentChild();
    // Sets the main caption for the current child, once pending changes settled.
    void updateCaptionLater();
    // The Window menu lists the children after its `fixedItems` commands.
    void listWindowsIn(QMenu* menu, int fixedItems);

    QString m_settingsApplication;
    QString m_caption;
    bool m_captionPending = false;
    const std::vector<DeviceMenuEntry>* m_deviceTable = nullptr;
    std::map<QString, QPointer<QWidget>> m_forms;
    QList<QObject*> m_children;  // counted until each is really gone
    QPointer<QMdiSubWindow> m_mergedSub;
    QList<QPointer<QAction>> m_mergedMenus;    // the child's menus, now in the menu bar
    // The main window's menus they stand in for, out of the bar meanwhile,
    // each with the main menu it goes back before (none: at the end).
    struct ReplacedMenu {
        QPointer<QAction> menu;
        QPointer<QAction> next;
    };
    QList<ReplacedMenu> m_replacedMenus;
    bool m_shown = false;
    bool m_destroyed = false;
    bool m_closeAfterRun = false;
    // Closes the active child on the close keys, on the top-level window.
    QObject* m_childCloseKeys = nullptr;
    QObject* m_titleButtonWatch = nullptr;
};
