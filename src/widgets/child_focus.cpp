#include "widgets/child_focus.h"

#include "widgets/window_commands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

class ChildFocus;

ChildFocus* keeperOf(const QMdiSubWindow* sub);

// The control a focus in `w` stands for: a cell's editor is its grid's for
// a moment only (it goes as it commits), and the grid is where the user is.
QWidget* controlOf(QWidget* w)
{
    QWidget* control = w;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow() && !qobject_cast<QMdiSubWindow*>(p);
         p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            control = p;
    return control;
}

// The rest of a key held down after its press did something once (Return
// restoring a minimised child): nothing it does reaches anything until the
// key is really let go. An X server sends a held key as a release and a
// press at once, with one time stamp; Qt marks such a pair as a repeat only
// when it finds the press already queued, so most pairs arrive unmarked.
// A release is a real one when the next press of the key comes at another
// time, or another key or a mouse button is pressed first.
class HeldKeyDrop : public QObject {
public:
    static void start(int key)
    {
        if (qApp)
            qApp->installEventFilter(new HeldKeyDrop(key, qApp));
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (m_released)
                end();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != m_key) {
            if (type == QEvent::KeyPress && m_released)
                end();
            return false;
        }
        if (type == QEvent::KeyRelease) {
            m_released = true;
            m_releasedAt = key->timestamp();
            return true;
        }
        // A press of the held key, or the shortcut check before it.
        const bool again = m_released && !key->isAutoRepeat() && key->timestamp() != m_releasedAt;
        if (type == QEvent::ShortcutOverride) {
            if (again)
                return false;
            event->accept();  // no shortcut takes the held key either
            return true;
        }
        if (again) {
            end();
            return false;
        }
        m_released = false;
        return true;
    }

private:
    HeldKeyDrop(int key, QObject* parent) : QObject(parent), m_key(key) {}

    void end()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    int m_key;
    bool m_released = false;
    quint64 m_releasedAt = 0;
};

// Sees every focus that comes in, for the keeper of the child it lands in.
class FocusInWatch : public QObject {
public:
    static void ensure()
    {
        static QPointer<FocusInWatch> watch;
        if (!watch && qApp) {
            watch = new FocusInWatch(qApp);
            qApp->installEventFilter(watch);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// One per sub-window: the control the user left the child on, and whether
// the child is in front and settled there (so that a focus move in it is
// the user's or the program's, not Qt's).
class ChildFocus : public QObject {
public:
    explicit ChildFocus(QMdiSubWindow& sub) : QObject(&sub), m_sub(&sub)
    {
        setObjectName(QStringLiteral("childFocus"));
        sub.installEventFilter(this);
        connect(&sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                    if ((oldState & Qt::WindowActive) && !(newState & Qt::WindowActive))
                        m_settled = false;
                    else if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                        comeBack();
                });
        FocusInWatch::ensure();
    }

    // Qt is moving the focus of this child, not the user: it hides (closes,
    // or changes its state), is minimised, or was in front before and is
    // not settled there now (another child is, or it is coming back).
    bool qtMoves() const
    {
        return (m_everSettled && !m_settled) || m_changing || m_sub->isHidden() || m_sub->isMinimized() ||
               (m_sub->widget() && m_sub->widget()->isHidden());
    }

    void focusIn(QWidget* now, Qt::FocusReason reason)
    {
        if (now == m_sub)
            return;  // the frame: where a run parks the focus, no control
        m_lastIn = now;
        m_lastReason = reason;
        if (!qtMoves() && m_settled && now->isVisible())
            m_left = controlOf(now);
    }

    // A minimised child shows none of its controls, and keys must reach
    // none of them: Qt's activation puts the focus on one all the same (the
    // one it finds first). The frame takes it instead. True when it did.
    bool keepOffHiddenControls(QWidget* now)
    {
        if (now == m_sub || !m_sub->isMinimized() || m_parking)
            return false;
        m_parking = true;
        m_sub->setFocus(Qt::OtherFocusReason);
        m_parking = false;
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_sub && event->type() == QEvent::KeyPress && m_sub->isMinimized())
            return minimisedKey(*static_cast<QKeyEvent*>(event));
        if (watched != m_sub || event->type() != QEvent::WindowStateChange ||
            static_cast<QWindowStateChangeEvent*>(event)->isOverride() || m_changing)
            return false;
        // Qt hides and shows the child while it changes its state and moves
        // the focus meanwhile: the change is handled here, inside the mark,
        // and then the focus goes back where the user left it.
        m_changing = true;
        static_cast<QObject*>(m_sub)->event(event);
        m_changing = false;
        if (QMdiArea* area = m_sub->mdiArea(); area && area->activeSubWindow() == m_sub)
            comeBack();
        return true;
    }

private:
    // A key at the frame of the minimised child: Return or Enter restores
    // it as it was, as a desktop's minimised window does, once however long
    // it is held; the others do nothing (Tab would go on into another child,
    // the arrows, with Ctrl or Alt too, scroll the area). Other command keys
    // (Ctrl, Alt) go on to whoever takes them.
    bool minimisedKey(const QKeyEvent& key)
    {
        switch (key.key()) {
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
            return true;
        default:
            break;
        }
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !key.isAutoRepeat()) {
            HeldKeyDrop::start(key.key());
            restoreAsItWas(*m_sub);
            if (QMdiArea* area = m_sub->mdiArea())
                area->setActiveSubWindow(m_sub);
        }
        return true;
    }

    // The child is in front: the focus goes back where the user left it,
    // unless the user clicked into one of its controls to come back.
    // Minimised, its frame has it.
    void comeBack()
    {
        if (m_changing || !m_sub->isVisible())
            return;
        QWidget* now = QApplication::focusWidget();
        if (m_sub->isMinimized()) {
            if (now != m_sub)
                m_sub->setFocus(Qt::OtherFocusReason);
            return;
        }
        const bool inside = now && now != m_sub && m_sub->isAncestorOf(now);
        const bool clicked = inside && now == m_lastIn && m_lastReason == Qt::MouseFocusReason;
        if (!clicked && m_left && m_left != controlOf(now) && usable(*m_left))
            m_left->setFocus(Qt::OtherFocusReason);
        m_settled = m_everSettled = true;
        now = QApplication::focusWidget();
        if (now && now != m_sub && m_sub->isAncestorOf(now))
            m_left = controlOf(now);
    }

    bool usable(const QWidget& w) const
    {
        return m_sub->isAncestorOf(&w) && w.isVisible() && w.isEnabled() && w.focusPolicy() != Qt::NoFocus;
    }

    QMdiSubWindow* m_sub;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_lastIn;
    Qt::FocusReason m_lastReason = Qt::OtherFocusReason;
    bool m_settled = false;
    bool m_everSettled = false;
    bool m_changing = false;
    bool m_parking = false;
};

ChildFocus* keeperOf(const QMdiSubWindow* sub)
{
    return sub ? sub->findChild<ChildFocus*>(QStringLiteral("childFocus"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool FocusInWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto* now = static_cast<QWidget*>(watched);
        if (ChildFocus* keeper = keeperOf(subWindowOf(now))) {
            // Taken off a hidden control, it never had the focus.
            if (keeper->keepOffHiddenControls(now))
                return true;
            keeper->focusIn(now, static_cast<QFocusEvent*>(event)->reason());
        }
    }
    return false;
}

} // namespace

QMdiSubWindow* subWindowOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(const_cast<QWidget*>(p)))
            return sub;
        if (p->isWindow())
            return nullptr;
    }
    return nullptr;
}

void keepFocusOf(QMdiSubWindow& sub)
{
    if (!keeperOf(&sub))
        new ChildFocus(sub);
}

bool qtMovesFocusIn(const QWidget& control)
{
    QMdiSubWindow* sub = subWindowOf(&control);
    if (ChildFocus* keeper = keeperOf(sub))
        return keeper->qtMoves();
    // A free-standing window, or a child without a keeper: only its hiding
    // once shown.
    const QWidget* window = sub ? static_cast<const QWidget*>(sub) : control.window();
    return (window->testAttribute(Qt::WA_WState_ExplicitShowHide) && window->isHidden()) || window->isMinimized();
}
