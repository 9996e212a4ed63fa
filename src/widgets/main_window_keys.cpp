#include "widgets/main_window_keys.h"

#include "widgets/child_focus.h"
#include "widgets/long_run.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>

namespace {

// Ctrl+F4 closes the active child whatever the platform binds to Close: the
// child's frame has a close shortcut of its own, but it follows the
// platform (X11 binds only Ctrl+W). The keys are taken on the top-level
// window, which the window system offers them to first. During a long run
// the run alone judges input (LongRun::letClose).
class ChildCloseKeys : public QObject {
public:
    ChildCloseKeys(QMdiArea& area, QObject* parent) : QObject(parent), m_area(&area) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        return !LongRun::active() && m_area && LongRun::takeCloseKey(*event, m_area->activeSubWindow());
    }

private:
    QPointer<QMdiArea> m_area;
};

// Alt with a letter is a command key: it opens a menu or presses a button,
// and where none has that letter it does nothing. Qt's editors would type
// the letter (Alt+E into a hex field gives "E"); no field of the programs
// takes it as text. Alt with Ctrl is AltGr on some keyboards and types.
class AltLettersTypeNothing : public QObject {
public:
    explicit AltLettersTypeNothing(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("altLettersTypeNothing"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !takesText(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        return (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
               !text.isEmpty() && text.at(0).isPrint();
    }

private:
    // The fields and grids; a menu bar and its menus take Alt+letter as
    // theirs once the keyboard is in them.
    static bool takesText(QObject* w)
    {
        return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
               qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
    }
};

// Ctrl+PgDn and Ctrl+PgUp (the keypad's too, NumLock off) turn a window's
// pages, as desktop tab pages do, from any control of the window that does
// not use the keys itself, and nothing else: a spin box would step its value
// by ten, a slider or a list its value (and Auto Write send it). The grids
// keep them (they move a page), as item views do. The pages are those of the
// nearest tab widget or tool box around the control, else the window's own
// tab bar, else its tab widget or tool box (a control beside the pages: the
// PCA9685's address); the turn wraps round and skips disabled pages. Without
// pages the keys change no value; a grid, a list or a text still moves as it
// does on them.
class PageKeysTurnPages : public QObject {
public:
    explicit PageKeysTurnPages(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("pageKeysTurnPages"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || !watched->isWidgetType())
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (keepsTheKeys(control))
            return false;
        QWidget* pages = pagesAround(control);
        if (!pages) {
            // Taken from a control that would step its value; the rest see it.
            if (event->type() == QEvent::KeyPress && stepsAValue(control)) {
                event->accept();
                return true;
            }
            return false;
        }
        // The key is the pages' own: no shortcut takes it.
        event->accept();
        if (event->type() == QEvent::KeyPress && pages->isEnabled())
            turn(*pages, key->key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    }

private:
    // The controls whose value the page keys step: spin boxes (and date and
    // time edits), sliders and scroll bars, lists to choose from.
    static bool stepsAValue(QWidget* control)
    {
        return qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QAbstractSlider*>(control) ||
               qobject_cast<QComboBox*>(control);
    }

    // Grids and other item views move a page on the keys; so does a cell's
    // editor open in one (the keys go on to its grid).
    static bool keepsTheKeys(QWidget* control)
    {
        for (QWidget* w = control; w && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w); w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w))
                return true;
        return false;
    }

    // The window a control lies in: the widget an MDI child holds, or a
    // window of its own. None for a child's frame (a minimised child's
    // focus), which is no control.
    static QWidget* windowOf(QWidget* control)
    {
        for (QWidget* w = control; w; w = w->parentWidget()) {
            if (qobject_cast<QMdiSubWindow*>(w))
                return nullptr;
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                return w;
        }
        return nullptr;
    }

    static bool isPages(const QWidget* w) { return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QToolBox*>(w); }

    static QWidget* pagesAround(QWidget* control)
    {
        QWidget* window = windowOf(control);
        if (!window)
            return nullptr;
        for (QWidget* w = control; w && w != window; w = w->parentWidget())
            if (isPages(w))
                return w;
        // Pages of the same child: the main window's own controls turn no child's pages.
        QMdiSubWindow* sub = subWindowOf(window);
        for (QTabBar* bar : window->findChildren<QTabBar*>())
            if (!qobject_cast<QTabWidget*>(bar->parentWidget()) && bar->isVisible() && subWindowOf(bar) == sub)
                return bar;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (isPages(w) && w->isVisible() && subWindowOf(w) == sub && w->window() == window->window() &&
                !outerPagesOf(w, window))
                return w;
        return nullptr;
    }

    // Pages around `pages` inside `window`, if any.
    static bool outerPagesOf(const QWidget* pages, const QWidget* window)
    {
        for (const QWidget* w = pages->parentWidget(); w && w != window; w = w->parentWidget())
            if (isPages(w))
                return true;
        return false;
    }

    static void turn(QWidget& pages, int step)
    {
        if (auto* box = qobject_cast<QToolBox*>(&pages)) {
            turn(*box, step);
            return;
        }
        auto* tabs = qobject_cast<QTabWidget*>(&pages);
        QTabBar* bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar*>(&pages);
        const int next = nextPage(bar->currentIndex(), bar->count(), step,
                                  [bar](int i) { return bar->isTabEnabled(i) && bar->isTabVisible(i); });
        if (next < 0)
            return;
        if (tabs)
            tabs->setCurrentIndex(next);
        else
            bar->setCurrentIndex(next);
    }

    // A tool box hides the page it leaves, and Qt would pass a focus on it
    // to the next control of the window (a grid, which takes a cell when it
    // gets the focus). The focus rests on the tool box meanwhile (a field
    // left so runs its exit rule, as on a tab page change) and then goes to
    // the new page, as a tab widget's does: to the control it had there,
    // else to its first control.
    static void turn(QToolBox& box, int step)
    {
        const int next = nextPage(box.currentIndex(), box.count(), step,
                                  [&box](int i) { return box.isItemEnabled(i); });
        if (next < 0)
            return;
        QWidget* focus = QApplication::focusWidget();
        QWidget* leaving = box.currentWidget();
        const bool focusLeaves = focus && leaving && leaving->isAncestorOf(focus);
        if (focusLeaves)
            box.setFocus(Qt::OtherFocusReason);
        box.setCurrentIndex(next);
        if (focusLeaves && box.hasFocus())
            if (QWidget* control = firstControl(*box.widget(next)))
                control->setFocus(Qt::OtherFocusReason);
    }

    static QWidget* firstControl(QWidget& page)
    {
        const auto takes = [&page](QWidget* w) {
            return w && w != &page && page.isAncestorOf(w) && w->isVisibleTo(&page) && w->isEnabled() &&
                   (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
        };
        if (takes(page.focusWidget()))
            return page.focusWidget();
        for (QWidget* w = page.nextInFocusChain(); w && w != &page; w = w->nextInFocusChain())
            if (takes(w))
                return w;
        return nullptr;
    }

    // The page `step` away from `current` that `usable` allows, wrapping
    // round; -1 when no other page is.
    template <typename Usable>
    static int nextPage(int current, int count, int step, Usable usable)
    {
        for (int i = 1; i < count; ++i) {
            const int next = ((current + step * i) % count + count) % count;
            if (usable(next))
                return next;
        }
        return -1;
    }
};

} // namespace

QObject* makeChildCloseKeys(QMdiArea& area, QObject* parent) { return new ChildCloseKeys(area, parent); }

void installCommandKeyFilters()
{
    if (!qApp->findChild<QObject*>(QStringLiteral("altLettersTypeNothing"), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new AltLettersTypeNothing(qApp));
    if (!qApp->findChild<QObject*>(QStringLiteral("pageKeysTurnPages"), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new PageKeysTurnPages(qApp));
}
