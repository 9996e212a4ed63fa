#include "widgets/long_run.h"

#include "widgets/host.h"
#include "widgets/services.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

#include <utility>

namespace {

// Swallows the user's input for as long as a long run lasts. Input for a
// modal box opened during the run passes, and so do clicks and keys for the
// widgets a run lets through (its Stop button). The window system hands
// input first to a top-level window (a QWindow, not a widget), which then
// passes it on to the widget under the mouse or with the focus; both steps
// are judged by that widget.
class InputDropper : public QObject {
public:
    explicit InputDropper(QWidget* modalAtStart) : m_modalAtStart(modalAtStart) {}

    QList<QPointer<QWidget>> letThrough;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()))
            return false;
        if (auto* w = qobject_cast<QWidget*>(watched))
            return !reaches(w);
        if (auto* window = qobject_cast<QWindow*>(watched))
            return !passesWindow(*window, event);
        return true;  // a shortcut for an action
    }

    static bool isUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    // A modal opened during the run, or what it opened itself (its popups,
    // a dialog of its own): parents are followed across windows.
    bool inModal(const QWidget* w) const
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_modalAtStart)
            return false;
        for (; w; w = w->parentWidget())
            if (w == modal)
                return true;
        return false;
    }

    bool reaches(const QWidget* w) const
    {
        if (inModal(w))
            return true;
        for (const QPointer<QWidget>& allowed : letThrough)
            if (allowed && allowed == w)
                return true;
        return false;
    }

    bool passesWindow(QWindow& window, QEvent* event)
    {
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == &window)
                top = w;
        if (!top)
            return false;
        if (inModal(top))
            return true;
        // A run that lets nothing through drops everything at the window.
        if (letThrough.isEmpty())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            QWidget* under = top->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            m_pressed = under && reaches(under) ? under : nullptr;
            return m_pressed != nullptr;
        }
        case QEvent::MouseButtonRelease:
            // The release goes where the press went.
            return std::exchange(m_pressed, nullptr) != nullptr;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            auto* focus = qobject_cast<QWidget*>(window.focusObject());
            return focus && reaches(focus);
        }
        default:
            return false;
        }
    }

    QPointer<QWidget> m_modalAtStart;
    QPointer<QWidget> m_pressed;
};

int g_runs = 0;
InputDropper* g_dropper = nullptr;
bool g_closeRequested = false;

} // namespace

LongRun::LongRun(Host& host, QWidget* window) : m_host(host), m_hold(host.holdAdapterEvents()), m_window(window)
{
    if (g_runs++ == 0 && qApp) {
        g_dropper = new InputDropper(QApplication::activeModalWidget());
        qApp->installEventFilter(g_dropper);
    }
    // Disabling the window takes the focus from its control; it comes back.
    m_focus = QApplication::focusWidget();
    if (m_window) {
        m_windowWasEnabled = m_window->isEnabled();
        m_window->setEnabled(false);
    }
}

LongRun::~LongRun()
{
    // Input that reached the queue since the last pump is dropped too.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (m_window && m_windowWasEnabled)
        m_window->setEnabled(true);
    if (m_focus && QApplication::focusWidget() != m_focus && m_focus->isEnabled() && m_focus->isVisible() &&
        m_focus->focusPolicy() != Qt::NoFocus)
        m_focus->setFocus(Qt::OtherFocusReason);
    if (g_dropper) {
        for (const QPointer<QWidget>& w : std::as_const(m_letThrough))
            g_dropper->letThrough.removeOne(w);
        g_dropper->letThrough.removeAll(nullptr);
    }
    if (--g_runs == 0) {
        delete g_dropper;  // removes itself from the application's filters
        g_dropper = nullptr;
        g_closeRequested = false;
    }
    // The held adapter events are applied when m_hold goes, after this body.
    if (g_runs == 0)
        Q_EMIT static_cast<LongRunNotifier&>(notifier()).ended();
}

void LongRun::pump()
{
    // The first pump paints at once: the disabled window and the progress
    // show from the first block on.
    if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    m_sincePump.start();
    // Every event is processed, the user's input included, so that the
    // filter drops it now rather than leaving it queued for after the run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void LongRun::wait(int milliseconds)
{
    m_host.services().waitUntil(milliseconds, [this] { pump(); }, m_stop);
}

void LongRun::letThrough(QWidget* widget)
{
    if (!g_dropper || !widget)
        return;
    g_dropper->letThrough.append(widget);
    m_letThrough.append(widget);
}

void LongRun::endWaitsWhen(std::function<bool()> stop) { m_stop = std::move(stop); }

bool LongRun::active() { return g_runs > 0; }

void LongRun::requestClose()
{
    if (g_runs > 0)
        g_closeRequested = true;
}

bool LongRun::closeRequested() { return g_closeRequested; }

QObject& LongRun::notifier()
{
    static LongRunNotifier instance;
    return instance;
}
