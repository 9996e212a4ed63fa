#include "widgets/long_run.h"

#include "widgets/host.h"
#include "widgets/services.h"

#include <QApplication>
#include <QEvent>

namespace {

// Swallows the user's input for as long as a long run lasts. Input for a
// modal box opened during the run passes: the run may ask the user.
class InputDropper : public QObject {
public:
    explicit InputDropper(QWidget* modalAtStart) : m_modalAtStart(modalAtStart) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()))
            return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_modalAtStart) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && (w == modal || modal->isAncestorOf(w)))
                return false;
        }
        return true;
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
    QPointer<QWidget> m_modalAtStart;
};

int g_runs = 0;
InputDropper* g_dropper = nullptr;

} // namespace

LongRun::LongRun(Host& host, QWidget* window) : m_host(host), m_hold(host.holdAdapterEvents()), m_window(window)
{
    if (g_runs++ == 0 && qApp) {
        g_dropper = new InputDropper(QApplication::activeModalWidget());
        qApp->installEventFilter(g_dropper);
    }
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
    if (--g_runs == 0 && g_dropper) {
        delete g_dropper;  // removes itself from the application's filters
        g_dropper = nullptr;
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
    m_host.services().wait(milliseconds, [this] { pump(); });
}

bool LongRun::active() { return g_runs > 0; }

QObject& LongRun::notifier()
{
    static LongRunNotifier instance;
    return instance;
}
