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
// A message box opened during the run takes its input as usual.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class Host;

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
    // keeps painting and ends at its deadline, measured from now.
    void wait(int milliseconds);

    // True while any long run is going on.
    static bool active();
    // Tells when the last long run has ended (queued or direct, as the
    // connection says); the main window uses it to carry out a close asked
    // for during a run.
    static QObject& notifier();

    static constexpr int kPumpIntervalMs = 40;

private:
    Host& m_host;
    std::shared_ptr<void> m_hold;
    QPointer<QWidget> m_window;
    bool m_windowWasEnabled = true;
    QElapsedTimer m_sincePump;
};

// Emits `ended()` when the last long run is over.
class LongRunNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void ended();
};
