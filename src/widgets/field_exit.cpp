#include "widgets/field_exit.h"

#include "widgets/child_focus.h"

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
    if (QMdiSubWindow* sub = subWindowOf(w))
        return sub;
    return w ? w->window() : nullptr;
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
// focus that Qt moves on while the window hides, changes its state or
// comes to the front (widgets/child_focus.h); a click is the user's even
// then. The field's own page hidden by a page change is a leave.
bool otherControlOfItsWindow(QWidget& field, QWidget* now, Qt::FocusReason reason)
{
    if (noControl(now) || now == &field || !now->isVisible())
        return false;
    if (qtMovesFocusIn(field) && reason != Qt::MouseFocusReason)
        return false;
    QWidget* window = windowOf(&field);
    return now != window && windowOf(now) == window;
}

// The field is hidden while its window stays shown: its page was left.
bool pageHidden(QWidget& field)
{
    QWidget* window = windowOf(&field);
    return !field.isVisible() && window && window->isVisible() && !qtMovesFocusIn(field);
}

// What the user does to move the focus: a click, Tab and Shift+Tab, a
// button's Alt letter. Anything else is Qt putting it somewhere.
bool movedByTheUser(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// Waits for where the focus comes in next: back in the field, nothing; on
// another control of its window, the rule runs. Where Qt moved the focus
// while the window was away, the child gives it back to the field when it
// comes to the front again (widgets/child_focus.h). The field's page
// hidden while its window stays (a click on a tab puts the focus on the
// window's frame first) is a leave too, and the rule runs then.
class ReturnWatch : public QObject {
public:
    ReturnWatch(QWidget& field, std::function<void()> exitRule)
        : QObject(&field), m_field(&field), m_exitRule(std::move(exitRule))
    {
        setObjectName(QLatin1String(kWatchName));
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_field)
            return false;
        if (watched == m_field && event->type() == QEvent::Hide && pageHidden(*m_field)) {
            run();
            return false;
        }
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* now = static_cast<QWidget*>(watched);
        if (now == m_field) {
            retire();
            return false;
        }
        if (otherControlOfItsWindow(*m_field, now, static_cast<QFocusEvent*>(event)->reason()))
            run();
        return false;
    }

private:
    void run()
    {
        const std::function<void()> rule = m_exitRule;
        retire();
        rule();
    }

    // Answered: it goes once the event it answered is through.
    void retire()
    {
        m_field = nullptr;
        setObjectName(QString());
        deleteLater();
    }

    QPointer<QWidget> m_field;
    std::function<void()> m_exitRule;
};

} // namespace

void exitOnLeave(QWidget& field, const QFocusEvent& event, const std::function<void()>& exitRule)
{
    // A wait from an earlier leave ends here: this leave answers for both.
    delete field.findChild<QObject*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly);
    // The application's focus widget is already the one the focus goes to.
    QWidget* now = QApplication::focusWidget();
    // A page change inside the shown window leaves the field whatever the
    // focus does.
    const bool left = pageHidden(field) || ((noControl(now) || now == &field)
                                                ? movedByTheUser(event.reason()) && !qtMovesFocusIn(field)
                                                : otherControlOfItsWindow(field, now, event.reason()));
    if (left)
        exitRule();
    else
        new ReturnWatch(field, exitRule);
}
