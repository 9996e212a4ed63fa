#pragma once
// A long bus operation on the GUI thread (programming a flash, writing a
// large memory, sending a list of messages): while it runs the program keeps
// painting and the progress moves, so the desktop never sees it hung. The
// user's input that arrives meanwhile is dropped, never queued for
// afterwards: a second Write All clicked during the first must not run once
// it ends. The window shows itself disabled while it runs. Adapter events are
// held back and applied, in order, after it.
//
//   LongRun run(host, this);
//   for (...) { ...transfer...; run.wait(writeTimeMs); }   // or run.pump()
//
// A message box (or any modal) opened during the run takes its input as
// usual, whichever object the window system hands it to. The keyboard focus
// goes back to the control that had it once the run is over.

#include <QElapsedTimer>
#include <QList>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Host;
class QEvent;
class QMdiSubWindow;

// A window shown disabled while the program works for it (a transfer, a
// long run). Qt would hand the focus of its disabled control on to another
// child, which would then come in front; meanwhile the focus rests on the
// window's frame, and afterwards it goes back to the control that had it
// (and, where the user is in another window, to the control the main
// window keeps for its return).
class DisabledWindow {
public:
    // `window` may be null: then only the focus comes back at the end.
    explicit DisabledWindow(QWidget* window);
    ~DisabledWindow();
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    void leaveFocus();
    void parkFocus();

    QPointer<QWidget> m_window;
    bool m_windowWasEnabled = true;
    QPointer<QWidget> m_focus;
    QPointer<QWidget> m_windowFocus;
    QPointer<QMdiSubWindow> m_frame;
};

class LongRun {
public:
    // `window`, when given, is shown disabled until the run ends.
    explicit LongRun(Host& host, QWidget* window = nullptr);
    // Drops what input is still queued, then gives the window back.
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Lets the event loop repaint: at the first call, then at most every kPumpIntervalMs.
    void pump();
    // A wait of the operation (write cycle, delay between messages) that
    // keeps painting and ends at its deadline, measured from now, or as soon
    // as the condition of endWaitsWhen() holds or a close ends the run
    // (endOnClose). A wait that let the event
    // loop run counts as a pump at its end: what follows it (the next
    // transfer) is not held up by one.
    void wait(int milliseconds);
    // How often the event loop has run in this run's pumps and waits.
    int loopRuns() const { return m_loopRuns; }

    // Clicks and keys for `widget` (a Stop button) reach it while this run
    // lasts; all other input is still dropped.
    void letThrough(QWidget* widget);
    // `window` (an MDI child) may be closed by the user while this run lasts:
    // a click on its close box, or on the close mark in the menu bar while
    // it is maximised, and the close keys (Ctrl+F4) close it. The rest of
    // its frame (moving, sizing, its other buttons) stays locked.
    void letClose(QWidget* window);
    // The keys that close an MDI child: Ctrl+F4 wherever the platform binds
    // it or not (under X11 it binds only Ctrl+W to Close), and the
    // platform's own Close keys. Takes such a key offered to a top-level
    // window (as a shortcut, then as a key press) for `child` and closes it
    // once; false for any other event or without a child. The main window
    // closes its active child so, and a run a window of letClose().
    static bool takeCloseKey(QEvent& event, QMdiSubWindow* child);
    // A run that may stop early: its waits end once `stop` is true.
    void endWaitsWhen(std::function<bool()> stop);
    // A run that a close of the program ends (a wait for a busy part, which
    // may last minutes): once a close is asked, its waits end at once and
    // endedByClose() tells the operation to send nothing more.
    void endOnClose() { m_endOnClose = true; }
    // A close was asked during this run (or one before it, not yet carried
    // out) and ends it. Once the run is over, LongRun::closeRequested()
    // tells whether one came while it ended.
    bool endedByClose() const;

    // True while any long run is going on.
    static bool active();
    // True while a long run keeps the event loop running (it did within the
    // last two pump intervals): what changes now is painted at its next
    // pump, and painting at once would only hold the run up.
    static bool pumpsRegularly();
    // The program is asked to close during a run: a run that can stop early
    // (endWaitsWhen asking closeRequested(), or endOnClose) stops, the others
    // go on to their end; the close follows the run. The request outlives
    // the run: a close taken in while the last run ends (in its last
    // processing of events) still keeps the next operation from sending.
    static void requestClose();
    static bool closeRequested();
    // The close asked for is carried out or was cancelled (a child kept the
    // program open): closeRequested() is false again. The main window calls
    // it where it closes; code that asks for a close without one (tests)
    // calls it itself.
    static void forgetClose();
    // Tells when the last long run has ended (queued or direct, as the
    // connection says); the main window uses it to carry out a close asked
    // for during a run.
    static QObject& notifier();

    static constexpr int kPumpIntervalMs = 40;

private:
    Host& m_host;
    std::shared_ptr<void> m_hold;
    std::optional<DisabledWindow> m_disabled;
    QList<QPointer<QWidget>> m_letThrough;
    QList<QPointer<QWidget>> m_letClose;
    std::function<bool()> m_stop;
    bool m_endOnClose = false;
    QElapsedTimer m_sincePump;
    int m_loopRuns = 0;
};

// Emits `ended()` when the last long run is over.
class LongRunNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void ended();
};
