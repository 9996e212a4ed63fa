#pragma once
// Stands for detaching a click handler while its operation runs: the
// handler takes a scope from the guard first and returns at once when the
// guard is busy, so a second click (delivered by a nested event loop such
// as a message box or the progress repaint) does nothing. The scope gives
// the handler back on every exit path, exceptions included.
//
//   void TfrmX::btnReadClick()
//   {
//       const auto detached = m_readGuard.enter();
//       if (!detached)
//           return;
//       ...transfer...
//   }
//
// One guard may cover several buttons (a window's Disable/Enable pair):
// each of their handlers enters the same guard. hold() marks the guard busy
// for a stretch of code that is not itself a click handler and nests freely.
// An adapter unplugged in the middle needs nothing extra here: the transfer
// fails with its status and the scope still ends.

class ReentryGuard {
public:
    class Scope {
    public:
        Scope(Scope&& other) noexcept : m_guard(other.m_guard) { other.m_guard = nullptr; }
        Scope& operator=(Scope&&) = delete;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope()
        {
            if (m_guard)
                --m_guard->m_depth;
        }
        // False: the guard was busy, the caller must return.
        explicit operator bool() const { return m_guard != nullptr; }

    private:
        friend class ReentryGuard;
        explicit Scope(ReentryGuard* guard) : m_guard(guard)
        {
            if (m_guard)
                ++m_guard->m_depth;
        }
        ReentryGuard* m_guard;
    };

    ReentryGuard() = default;
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool busy() const { return m_depth > 0; }
    // For click handlers: an empty scope while busy.
    [[nodiscard]] Scope enter() { return Scope(busy() ? nullptr : this); }
    // Busy for the scope's life, whatever the state before.
    [[nodiscard]] Scope hold() { return Scope(this); }

private:
    int m_depth = 0;
};
