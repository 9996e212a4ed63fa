#pragma once
// A long bus operation on the GUI thread (programming a flash, writing a
// large memory): while it runs the program keeps painting and the progress
// moves, so the desktop never sees it hung; the user's input waits until it
// ends, and adapter events are held back and applied, in order, after it.
//
//   LongRun run(host);
//   for (...) { ...transfer...; run.pump(); }

#include <QElapsedTimer>

#include <memory>

class Host;

class LongRun {
public:
    explicit LongRun(Host& host);
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Lets the event loop repaint, at most every kPumpIntervalMs.
    void pump();

    static constexpr int kPumpIntervalMs = 40;

private:
    std::shared_ptr<void> m_hold;
    QElapsedTimer m_sincePump;
};
