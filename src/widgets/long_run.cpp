#include "widgets/long_run.h"

#include "widgets/child_focus.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The close box on a child's title bar, where the frame itself draws it.
bool onCloseBox(QMdiSubWindow& frame, QPoint at)
{
    QStyle* style = frame.style();
    // The frame's edges size the window, before any button on them.
    const int edge = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &frame);
    if (!frame.rect().adjusted(edge, edge, -edge, 0).contains(at))
        return false;
    QStyleOptionTitleBar bar;
    bar.initFrom(&frame);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = frame.windowFlags();
    bar.titleBarState = frame.windowState();
    bar.rect = QRect(0, 0, frame.width(), style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &frame));
    return style->hitTestComplexControl(QStyle::CC_TitleBar, &bar, at, &frame) == QStyle::SC_TitleBarCloseButton;
}

// The close mark of a maximised child among the marks it puts into the
// corner of the menu bar.
bool onCloseMark(QWidget& marks, const QMdiSubWindow& frame, QPoint at)
{
    QStyleOptionComplex option;
    option.initFrom(&marks);
    option.subControls = QStyle::SC_MdiCloseButton;
    const Qt::WindowFlags flags = frame.windowFlags();
    if (flags & Qt::WindowMinimizeButtonHint)
        option.subControls |= QStyle::SC_MdiMinButton;
    if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        option.subControls |= QStyle::SC_MdiNormalButton;
    return marks.style()->hitTestComplexControl(QStyle::CC_MdiControls, &option, at, &marks) ==
           QStyle::SC_MdiCloseButton;
}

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
    QList<QPointer<QWidget>> closable;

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
        if (closesWindow(*top, event))
            return false;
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

    // The frame of a window the user may close, if it is the active child
    // of `top`.
    QMdiSubWindow* activeClosable(const QWidget& top) const
    {
        for (const QPointer<QWidget>& w : closable) {
            QMdiSubWindow* frame = subWindowOf(w);
            if (frame && frame->window() == &top && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame)
                return frame;
        }
        return nullptr;
    }

    // The frame whose close box or close mark lies at `at` in `top`.
    QMdiSubWindow* closeMarkAt(QWidget& top, QPoint at) const
    {
        QWidget* under = top.childAt(at);
        if (!under)
            return nullptr;
        if (auto* frame = qobject_cast<QMdiSubWindow*>(under)) {
            for (const QPointer<QWidget>& w : closable)
                if (w && subWindowOf(w) == frame)
                    return onCloseBox(*frame, frame->mapFrom(&top, at)) ? frame : nullptr;
            return nullptr;
        }
        auto* bar = qobject_cast<QMenuBar*>(under->parentWidget());
        if (!bar || bar->cornerWidget(Qt::TopRightCorner) != under)
            return nullptr;
        QMdiSubWindow* frame = activeClosable(top);
        return frame && frame->isMaximized() && onCloseMark(*under, *frame, under->mapFrom(&top, at)) ? frame
                                                                                                        : nullptr;
    }

    // A close of a window the run lets the user close: its close box or
    // mark clicked (pressed and released on it), or the close keys. The
    // input itself goes no further; true when it was such a close.
    bool closesWindow(QWidget& top, QEvent* event)
    {
        if (closable.isEmpty())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_closePressed = mouse->button() == Qt::LeftButton ? closeMarkAt(top, mouse->position().toPoint()) : nullptr;
            return m_closePressed != nullptr;
        }
        case QEvent::MouseButtonRelease: {
            QPointer<QMdiSubWindow> pressed = std::exchange(m_closePressed, nullptr);
            if (!pressed)
                return false;
            if (closeMarkAt(top, static_cast<QMouseEvent*>(event)->position().toPoint()) == pressed)
                pressed->close();
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            return LongRun::takeCloseKey(*event, activeClosable(top));
        default:
            return false;
        }
    }

    QPointer<QWidget> m_modalAtStart;
    QPointer<QWidget> m_pressed;
    QPointer<QMdiSubWindow> m_closePressed;
};

int g_runs = 0;
InputDropper* g_dropper = nullptr;
bool g_closeRequested = false;
QElapsedTimer g_sinceLoopRun;

} // namespace

DisabledWindow::DisabledWindow(QWidget* window) : m_window(window)
{
    // Disabling the window takes the focus from its control; it comes back.
    m_focus = QApplication::focusWidget();
    if (m_window) {
        m_windowWasEnabled = m_window->isEnabled();
        leaveFocus();
        m_window->setEnabled(false);
        parkFocus();
    }
}

void DisabledWindow::leaveFocus()
{
    // Qt hands the focus of a disabled control on to the next one in the
    // main window's chain, a control of another child, and that child
    // comes in front (at once, or when the main window is activated again
    // after a switch to another program) and, at the end, the disabled
    // window's activation wipes its outcome. The focus leaves the control
    // first and rests on the window's frame until the end.
    m_frame = subWindowOf(m_window);
    if (!m_frame || !m_frame->mdiArea())
        return;
    QWidget* top = m_window->window();
    if (QWidget* focus = top->focusWidget(); focus && m_window->isAncestorOf(focus)) {
        if (!m_focus)
            m_focus = focus;
        else if (focus != m_focus)
            m_windowFocus = focus;  // the user works in another window meanwhile
        focus->clearFocus();
    }
}

void DisabledWindow::parkFocus()
{
    if (!m_frame)
        return;
    QWidget* top = m_frame->window();
    QWidget* focus = top->focusWidget();
    if (!focus || !m_frame->isAncestorOf(focus) || !focus->isEnabled())
        m_frame->setFocus(Qt::OtherFocusReason);
}

DisabledWindow::~DisabledWindow()
{
    if (m_window && m_windowWasEnabled)
        m_window->setEnabled(true);
    const auto takes = [](const QWidget* w) {
        return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
    };
    if (takes(m_windowFocus) && m_frame && m_frame->window()->focusWidget() == m_frame)
        m_windowFocus->setFocus(Qt::OtherFocusReason);
    if (takes(m_focus) && QApplication::focusWidget() != m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
}

LongRun::LongRun(Host& host, QWidget* window) : m_host(host), m_hold(host.holdAdapterEvents())
{
    if (g_runs++ == 0 && qApp) {
        g_dropper = new InputDropper(QApplication::activeModalWidget());
        qApp->installEventFilter(g_dropper);
    }
    m_disabled.emplace(window);
}

LongRun::~LongRun()
{
    // Input that reached the queue since the last pump is dropped too.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_disabled.reset();
    if (g_dropper) {
        for (const QPointer<QWidget>& w : std::as_const(m_letThrough))
            g_dropper->letThrough.removeOne(w);
        g_dropper->letThrough.removeAll(nullptr);
        for (const QPointer<QWidget>& w : std::as_const(m_letClose))
            g_dropper->closable.removeOne(w);
        g_dropper->closable.removeAll(nullptr);
    }
    if (--g_runs == 0) {
        delete g_dropper;  // removes itself from the application's filters
        g_dropper = nullptr;
        g_sinceLoopRun.invalidate();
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
    g_sinceLoopRun.start();
    ++m_loopRuns;
    // Every event is processed, the user's input included, so that the
    // filter drops it now rather than leaving it queued for after the run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void LongRun::wait(int milliseconds)
{
    const int runs = m_loopRuns;
    m_host.services().waitUntil(milliseconds, [this] { pump(); },
                                [this] { return endedByClose() || (m_stop && m_stop()); });
    if (m_loopRuns != runs)
        m_sincePump.start();
}

void LongRun::letThrough(QWidget* widget)
{
    if (!g_dropper || !widget)
        return;
    g_dropper->letThrough.append(widget);
    m_letThrough.append(widget);
}

void LongRun::letClose(QWidget* window)
{
    if (!g_dropper || !window)
        return;
    g_dropper->closable.append(window);
    m_letClose.append(window);
}

void LongRun::endWaitsWhen(std::function<bool()> stop) { m_stop = std::move(stop); }

bool LongRun::takeCloseKey(QEvent& event, QMdiSubWindow* child)
{
    if (!child || (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress))
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent&>(event).keyCombination());
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    if (pressed != QKeySequence(Qt::CTRL | Qt::Key_F4) &&
        std::none_of(keys.begin(), keys.end(), [&](const QKeySequence& k) { return k == pressed; }))
        return false;
    // The window system offers a key as a shortcut first, and as a key
    // press only when no shortcut took it: the close key is claimed as a
    // shortcut (the platform may bind it to the frame's own close, which
    // would close a second time) and closes once, as a key press.
    if (event.type() == QEvent::KeyPress)
        child->close();
    else
        event.accept();
    return true;
}

bool LongRun::active() { return g_runs > 0; }

bool LongRun::pumpsRegularly()
{
    return g_runs > 0 && g_sinceLoopRun.isValid() && g_sinceLoopRun.elapsed() < 2 * kPumpIntervalMs;
}

void LongRun::requestClose()
{
    if (g_runs > 0)
        g_closeRequested = true;
}

bool LongRun::closeRequested() { return g_closeRequested; }

void LongRun::forgetClose() { g_closeRequested = false; }

bool LongRun::endedByClose() const { return m_endOnClose && g_closeRequested; }

QObject& LongRun::notifier()
{
    static LongRunNotifier instance;
    return instance;
}
