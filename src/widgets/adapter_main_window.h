#pragma once
// What both programs' main windows are, whatever the bus: an MDI frame over
// the USB link that serves its child windows as their Host. It owns the
// children's bookkeeping (form variables, launching from the Device menu,
// the Window menu's commands and window list), the status bar, the two
// settings both programs keep, and start-up and shutdown of the link. Each
// program's TfrmMain adds its menus, status texts, bus object and windows.

#include "link/usb_link.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QMainWindow>
#include <QPointer>
#include <QVector>

#include <map>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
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

    // ---- start-up and settings -------------------------------------------------
    // The first show starts the link.
    void FormShow();
    void GetRegistryData();
    void WriteRegistryData();
    bool ShowSplash = true;
    bool ShowWarning = true;

    // ---- children --------------------------------------------------------------
    WindowRegistry& windowRegistry() { return m_registry; }
    // Runs the launcher of a Device-menu row: creates or re-shows its window
    // and applies the row's presets before and after showing it.
    QWidget* launch(const DeviceMenuEntry& entry);
    // The window a form variable holds now (null when none).
    QWidget* form(const QString& formVariable) const;
    // Adds a window as an MDI child (once) and shows it in front.
    QMdiSubWindow* addChild(QWidget* window, bool maximized = false);
    QMdiArea* mdiArea() const { return m_mdi; }
    usblink::UsbLink& usbLink() { return *m_link; }

    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowMinimizeItemClick();

protected:
    AdapterMainWindow(Services& services, const QString& settingsApplication, QVector<int> panelWidths,
                      QWidget* parent);

    // The link, made once the Options menu exists.
    void createLink(usbkit::Kit& kit, usblink::LinkPolicy policy, QMenu* mnuOptions);
    // Replaces the placeholder Device menu with one built from `table`;
    // items whose window class is not registered are disabled.
    QMenu* installDeviceMenu(QMenu* placeholder, const std::vector<DeviceMenuEntry>& table);
    // The Window menu lists the children after its `fixedItems` commands.
    void listWindowsIn(QMenu* mnuWindow, int fixedItems);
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
    virtual bool opensMaximized(const DeviceMenuEntry& entry) const;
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

private:
    void FormDestroy();

    QString m_settingsApplication;
    std::map<QString, QPointer<QWidget>> m_forms;
    QList<QObject*> m_children;  // counted until each is really gone
    bool m_shown = false;
    bool m_destroyed = false;
    bool m_closeAfterRun = false;
};
