#pragma once
// What every chip window does for its main window, once: clear the status
// text when it comes to the front (FormActivate), and on its way out clear
// it again and disable the window menu items when it was the last child
// (FormDestroy). The window's form variable is a QPointer in the launcher
// and empties itself. Everything else a window does is its own.

#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

class Host;
class QMdiArea;
class QMdiSubWindow;

// A sub-window never gets smaller than its window's layout needs: when the
// MDI area is smaller (maximized or not), the area scrolls instead of the
// layout squeezing or hiding controls. Every MDI child goes through this.
void keepLayoutWhole(QMdiSubWindow& sub);

// The style option of `sub`'s title bar in `state`, the sub-window `width`
// wide, as Qt's sub-window builds it to draw the bar and to find the button
// under the pointer: the style's title bar height, inset by the frame's
// border where the style draws one. Whoever asks where a part of the bar
// lies asks with this, so that it agrees with Qt's clicks.
QStyleOptionTitleBar titleBarOption(const QMdiSubWindow& sub, Qt::WindowStates state, int width);

// Where the style puts the caption of `sub`'s title bar in `state`, the
// sub-window `width` wide (in the sub-window's coordinates).
QRect titleBarLabel(const QMdiSubWindow& sub, Qt::WindowStates state, int width);

// How wide `sub` in `state` is beside its title bar's caption: the bar's
// buttons and margins, and the frame's border round the bar.
int titleBarButtonsWidth(const QMdiSubWindow& sub, Qt::WindowStates state);

// The part of `sub`'s title bar at `at` (in the sub-window), as it is now:
// a button, the caption, or none.
QStyle::SubControl titleBarPartAt(const QMdiSubWindow& sub, const QPoint& at);

class ChipWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChipWindow(Host& host, QWidget* parent = nullptr);
    ~ChipWindow() override;

    Host& host() const { return m_host; }

    // Puts the window into the area (once; closing it deletes it), shows it
    // and brings it to the front. Returns its sub-window.
    QMdiSubWindow* showIn(QMdiArea& area, bool maximized = false);
    QMdiSubWindow* subWindow() const;

    // What a window's own File menu does: "Close" closes this window;
    // "Close All" closes every child of the area from the last to the first,
    // then clears the status text and disables the window items when none
    // is left; "Exit" closes the main window, which closes the children.
    void closeOwnWindow();
    void closeAllWindows();
    void exitProgram();

    // The main window calls this first thing in its destructor: windows
    // destroyed afterwards must not call a host that is already half gone.
    static void forgetHost(const Host& host);

protected:
    // Runs each time the window becomes the program's active window after
    // another of its windows was: not when the program as a whole comes
    // back from another program to the same window, nor when a box of the
    // window closes. Windows that do more (maximize themselves) override it
    // and call this one.
    virtual void FormActivate();

    // A window whose status text outlives it leaves the panel alone when it goes.
    void setKeepsStatusOnDestroy(bool on) { m_keepsStatusOnDestroy = on; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchSubWindow();
    // The window became the active child, or the active free-standing window.
    void activated();
    // The first time the window shows in the main window, laid out: Tab
    // follows the screen and passes read-only fields by, and a button gives
    // up an Alt letter that the menu bar or an earlier button has.
    void settleKeyboard();

    Host& m_host;
    bool m_hostAlive = true;
    bool m_keepsStatusOnDestroy = false;
    bool m_keyboardSettled = false;
    QPointer<QMdiSubWindow> m_watched;
};
