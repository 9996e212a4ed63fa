#include "widgets/main_window_keys.h"

#include "widgets/child_focus.h"
#include "widgets/long_run.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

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

// Ctrl+PgDn and Ctrl+PgUp turn a window's pages, as desktop tab pages do,
// from any control of the page, and nothing else: a spin box would step its
// value by ten (and Auto Write send it), a grid move a page. The pages are
// those of the nearest tab widget around the control, else the window's own
// tab bar; the turn wraps round.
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
        QWidget* pages = pagesAround(static_cast<QWidget*>(watched));
        if (!pages)
            return false;
        // The key is the pages' own: no shortcut takes it.
        event->accept();
        if (event->type() == QEvent::KeyPress && pages->isEnabled())
            turn(*pages, key->key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    }

private:
    static QWidget* pagesAround(QWidget* control)
    {
        QWidget* window = control;
        for (QWidget* w = control; w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                return tabs;
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                break;
            window = w->parentWidget();
        }
        if (!window)
            return nullptr;
        // A bar of the same child: the main window's own controls turn no child's pages.
        for (QTabBar* bar : window->findChildren<QTabBar*>())
            if (!qobject_cast<QTabWidget*>(bar->parentWidget()) && bar->isVisible() &&
                subWindowOf(bar) == subWindowOf(window))
                return bar;
        return nullptr;
    }

    static void turn(QWidget& pages, int step)
    {
        auto* tabs = qobject_cast<QTabWidget*>(&pages);
        QTabBar* bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar*>(&pages);
        const int count = bar->count();
        for (int i = 1; i < count; ++i) {
            const int next = ((bar->currentIndex() + step * i) % count + count) % count;
            if (bar->isTabEnabled(next) && bar->isTabVisible(next)) {
                if (tabs)
                    tabs->setCurrentIndex(next);
                else
                    bar->setCurrentIndex(next);
                return;
            }
        }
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
