#include "widgets/window_commands.h"

#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

void keepInWorkArea(QMdiSubWindow& sub)
{
    QMdiArea* area = sub.mdiArea();
    if (!area || sub.isMaximized() || sub.isMinimized() || !sub.isVisible())
        return;
    // Tile restores a maximised child before it gives it its tile, which it keeps.
    if (sub.findChild<QObject*>(QStringLiteral("tiledChild"), Qt::FindDirectChildrenOnly))
        return;
    const QRect work = area->viewport()->rect();
    QRect g = sub.geometry();
    g.setSize(g.size().boundedTo(work.size()).expandedTo(sub.minimumSize().expandedTo(sub.minimumSizeHint())));
    g.moveLeft(std::clamp(g.left(), 0, std::max(0, work.width() - g.width())));
    g.moveTop(std::clamp(g.top(), 0, std::max(0, work.height() - g.height())));
    if (g != sub.geometry())
        sub.setGeometry(g);
}

namespace {

// A child that Minimize All took down from maximised comes back maximised
// when it is chosen from the window list; once it is up again, by any way,
// that is forgotten.
QString wasMaximisedName() { return QStringLiteral("minimizedFromMaximized"); }

void rememberMaximised(QMdiSubWindow& sub)
{
    auto* memo = new QObject(&sub);
    memo->setObjectName(wasMaximisedName());
    QObject::connect(&sub, &QMdiSubWindow::windowStateChanged, memo, [memo](Qt::WindowStates, Qt::WindowStates now) {
        if (!(now & Qt::WindowMinimized)) {
            memo->setParent(nullptr);
            memo->deleteLater();
        }
    });
}


// Tiled, a child may be smaller than its controls: they are cut off inside
// its frame. Maximised, minimised or cascaded it is whole again (the frame's
// layout sets its minimum once more), as keepLayoutWhole made it.
class TiledChild : public QObject {
public:
    static void tile(QMdiSubWindow& sub, const QRect& tile, const QSize& floor)
    {
        if (!of(sub))
            new TiledChild(sub);
        if (QLayout* frame = sub.layout())
            frame->setSizeConstraint(QLayout::SetNoConstraint);
        sub.setMinimumSize(floor);
        sub.setGeometry(tile);
    }

    // Whole again: the area scrolls rather than the window being cut off.
    static void makeWhole(QMdiSubWindow& sub)
    {
        if (TiledChild* tiled = of(sub))
            tiled->end();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            clip();
        return false;
    }

private:
    static TiledChild* of(QMdiSubWindow& sub)
    {
        return static_cast<TiledChild*>(sub.findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
    }
    static QString name() { return QStringLiteral("tiledChild"); }

    explicit TiledChild(QMdiSubWindow& sub) : QObject(&sub), m_sub(sub), m_window(sub.widget())
    {
        setObjectName(name());
        sub.installEventFilter(this);
        if (m_window)
            m_window->installEventFilter(this);
        connect(&sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                    if ((oldState ^ newState) & (Qt::WindowMaximized | Qt::WindowMinimized))
                        end();
                });
    }

    // The window keeps its own minimum size; what lies outside the frame's
    // contents is masked off, so that the frame's edges stay drawn.
    void clip()
    {
        QWidget* window = m_window;
        if (!window)
            return;
        const QSize shown = m_sub.contentsRect().size();
        if (window->width() > shown.width() || window->height() > shown.height())
            window->setMask(QRect(QPoint(0, 0), shown.boundedTo(window->size())));
        else if (!window->mask().isEmpty())
            window->clearMask();
    }

    void end()
    {
        m_sub.removeEventFilter(this);
        disconnect(&m_sub, nullptr, this, nullptr);
        if (m_window) {
            m_window->removeEventFilter(this);
            m_window->clearMask();
        }
        if (QLayout* frame = m_sub.layout()) {
            frame->setSizeConstraint(QLayout::SetMinimumSize);
            frame->activate();
        }
        // Gone from the sub-window at once: a tile right after makes a new one.
        setParent(nullptr);
        deleteLater();
    }

    QMdiSubWindow& m_sub;
    QPointer<QWidget> m_window;
};

// The smallest a tiled child gets: its title bar's buttons and frame.
QSize tiledFloor(const QMdiSubWindow& sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    option.titleBarFlags = sub.windowFlags();
    option.subControls = QStyle::SC_All;
    const QMargins frame = sub.contentsMargins();
    option.rect = QRect(0, 0, 1000, frame.top());
    const QRect label = sub.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &sub);
    return {option.rect.width() - label.width() + frame.left() + frame.right(), frame.top() + frame.bottom()};
}

} // namespace

void restoreAsItWas(QMdiSubWindow& sub)
{
    if (sub.findChild<QObject*>(wasMaximisedName(), Qt::FindDirectChildrenOnly))
        sub.showMaximized();
    else
        sub.showNormal();
}

void cascadeChildren(QMdiArea& area)
{
    for (QMdiSubWindow* sub : area.subWindowList())
        TiledChild::makeWhole(*sub);
    area.cascadeSubWindows();
}

void tileChildren(QMdiArea& area)
{
    // Qt's tiling makes every tile as large as the largest minimum size of
    // any child, and a child here is never smaller than its layout: the
    // tiles ran far out of the area. Each child gets its own tile of the
    // area instead, the one in front first, in Qt's arrangement (columns of
    // the square root, the first columns' children two rows high when a row is short).
    QList<QMdiSubWindow*> children;
    const auto history = area.subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            children << *it;
    if (children.isEmpty())
        return;
    QSize floor;
    for (QMdiSubWindow* sub : std::as_const(children)) {
        if (sub->isMaximized())
            sub->showNormal();
        floor = floor.expandedTo(tiledFloor(*sub));
    }
    const int n = int(children.size());
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    const int rows = (n + columns - 1) / columns;
    const int tall = rows * columns - n;
    // The area as it is once no scroll bar is needed; only tiles smaller
    // than a title bar's buttons would run out of it (and the area scroll).
    const QRect room(QPoint(0, 0), area.maximumViewportSize().expandedTo(
                                       QSize(floor.width() * columns, floor.height() * rows)));
    const auto edge = [](int length, int parts, int i) { return length * i / parts; };
    int next = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (row == 1 && column < tall)
                continue;
            const int bottom = row == 0 && column < tall ? 2 : row + 1;
            const QRect tile(QPoint(edge(room.width(), columns, column), edge(room.height(), rows, row)),
                             QPoint(edge(room.width(), columns, column + 1) - 1, edge(room.height(), rows, bottom) - 1));
            TiledChild::tile(*children[next++], QStyle::visualRect(area.layoutDirection(), room, tile), floor);
        }
}

void minimizeAllChildren(QMdiArea& area)
{
    // Minimising the child in front hands the front to another, which the
    // area maximises when the first was maximised and some windows maximise
    // themselves: the one in front goes last, when no other is left to take it.
    // Qt activates a child as it minimises it; a disabled one is not
    // activated, so the others go down without coming to the front.
    QMdiSubWindow* front = area.currentSubWindow();
    const auto list = area.subWindowList();
    for (QMdiSubWindow* sub : list)
        if (sub->isMaximized())
            rememberMaximised(*sub);
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i] != front && !list[i]->isMinimized()) {
            list[i]->setEnabled(false);
            list[i]->showMinimized();
            list[i]->setEnabled(true);
        }
    if (front)
        front->showMinimized();
}
