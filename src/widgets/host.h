#pragma once
// What every child window uses of its main window, whichever bus the program
// drives: the link's transfers, the status bar, messages, menus and the
// shared file dialogs. Windows get a reference at construction and never
// reach globals. The bus calls of each program live in its own bus object.

#include <cstdint>
#include <memory>

struct FileDialogRequest;
class HtmlStatusBar;
class Services;
class QWidget;

class Host {
public:
    virtual int UsbBulkWrite(int count, const uint8_t* buffer) = 0;
    virtual int UsbBulkRead(int count, uint8_t* buffer) = 0;

    virtual void ErrorMessage(uint8_t Acknowledge) = 0;
    virtual void ResetWarning() = 0;
    virtual void EnableMenus() = 0;
    virtual void DisableMenus() = 0;
    // Children of the MDI area, a closing one included until it is gone.
    virtual int MDIChildCount() const = 0;

    virtual HtmlStatusBar& pnlStatusBar() = 0;
    // Adapters listed by the link.
    virtual uint32_t DeviceCount() = 0;
    virtual Services& services() = 0;
    // The main window's shared file dialogs: what one window sets in them
    // (title, filter) stays for the next. Show them through services().
    virtual FileDialogRequest& opnDialog() = 0;
    virtual FileDialogRequest& SavMemory() = 0;
    // Parent for dialogs the window opens.
    virtual QWidget* dialogParent() = 0;
    // While the returned token lives, adapter events wait and are applied,
    // in order, once it is released: a long operation's transfers never
    // interleave with a status query. The message panel's text when it is
    // released (the operation's outcome) stays shown after those events.
    virtual std::shared_ptr<void> holdAdapterEvents() { return {}; }

protected:
    ~Host() = default;
};
