#include "widgets/field_exit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

const char* const kWatchName = "fieldExitWatch";

// The window a control belongs to, as the user sees it: its MDI child, or
// its top-level window.
QWidget* windowOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p))
            return p;
    return nullptr;
}

// The field's window was shown and the field is no longer: it is being
// hidden (the window closes, or changes its state when another child comes
// to the front), and Qt moves the focus on.
bool hiding(const QWidget& field)
{
    return !field.isVisible() && field.window()->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// No control has the focus: none at all, or the menu bar or one of its
// menus, which only borrow it.
bool noControl(const QWidget* w)
{
    return !w || qobject_cast<const QMenuBar*>(w) || w->window()->windowType() == Qt::Popup;
}

// Another control of the field's own window, shown. No focus (another
// program is active, the window is going), the menu bar or one of its
// menus, another window, or the window's frame (where the focus rests
// during a run, or passes on its way back to the field): not that. Nor a
// focus that Qt moves on while the window hides (closing, or changing its
// state when another child comes to the front).
bool otherControlOfItsWindow(QWidget& field, QWidget* now)
{
    if (noControl(now) || now == &field || hiding(field) || !now->isVisible())
        return false;
    QWidget* window = windowOf(&field);
    return now != window && windowOf(now) == window;
}

// What the user does to move the focus: a click, Tab and Shift+Tab, a
// button's Alt letter. Anything else is Qt putting it somewhere.
bool movedByTheUser(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// Waits for where the focus comes in next: back in the field, nothing; on
// another control of its window, the rule runs. Except on the control Qt
// moved the focus to while the window hid: the child activated again gives
// the focus to that control, and it goes back to the field.
class ReturnWatch : public QObject {
public:
    ReturnWatch(QWidget& field, std::function<void()> exitRule, QWidget* movedOnHiding)
        : QObject(&field), m_field(&field), m_exitRule(std::move(exitRule)), m_movedOnHiding(movedOnHiding)
    {
        setObjectName(QLatin1String(kWatchName));
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType() || !m_field)
            return false;
        auto* now = static_cast<QWidget*>(watched);
        if (now == m_field) {
            retire();
            return false;
        }
        if (hiding(*m_field)) {
            if (windowOf(now) == windowOf(m_field))
                m_movedOnHiding = now;
            return false;
        }
        if (!otherControlOfItsWindow(*m_field, now))
            return false;
        if (now == m_movedOnHiding && !movedByTheUser(static_cast<QFocusEvent*>(event)->reason()) &&
            m_field->isEnabled() && m_field->focusPolicy() != Qt::NoFocus) {
            m_field->setFocus(Qt::OtherFocusReason);
            return false;
        }
        const std::function<void()> rule = m_exitRule;
        retire();
        rule();
        return false;
    }

private:
    // Answered: it goes once the event it answered is through.
    void retire()
    {
        m_field = nullptr;
        setObjectName(QString());
        deleteLater();
    }

    QPointer<QWidget> m_field;
    std::function<void()> m_exitRule;
    QPointer<QWidget> m_movedOnHiding;
};

} // namespace

void exitOnLeave(QWidget& field, const QFocusEvent& event, const std::function<void()>& exitRule)
{
    // A wait from an earlier leave ends here: this leave answers for both.
    delete field.findChild<QObject*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly);
    // The application's focus widget is already the one the focus goes to.
    QWidget* now = QApplication::focusWidget();
    const bool left = (noControl(now) || now == &field) ? movedByTheUser(event.reason())
                                                        : otherControlOfItsWindow(field, now);
    if (hiding(field))
        new ReturnWatch(field, exitRule, windowOf(now) == windowOf(&field) ? now : nullptr);
    else if (left)
        exitRule();
    else
        new ReturnWatch(field, exitRule, nullptr);
}
