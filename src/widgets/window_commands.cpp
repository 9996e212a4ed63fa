#include "widgets/window_commands.h"

#include "widgets/chip_window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The fit rule: a child inside `room`, shrunk to it but never below what its
// layout needs; what cannot shrink further starts at the room's top left.
void fitInto(QMdiSubWindow& sub, const QRect& room, QRect g)
{
    g.setSize(g.size().boundedTo(room.size()).expandedTo(sub.minimumSize().expandedTo(sub.minimumSizeHint())));
    g.moveLeft(std::clamp(g.left(), room.left(), std::max(room.left(), room.left() + room.width() - g.width())));
    g.moveTop(std::clamp(g.top(), room.top(), std::max(room.top(), room.top() + room.height() - g.height())));
    if (g != sub.geometry())
        sub.setGeometry(g);
}

} // namespace

void keepInWorkArea(QMdiSubWindow& sub)
{
    QMdiArea* area = sub.mdiArea();
    if (!area || sub.isMaximized() || sub.isMinimized() || !sub.isVisible())
        return;
    // Tile restores a maximised child before it gives it its tile, which it keeps.
    if (sub.findChild<QObject*>(QStringLiteral("tiledChild"), Qt::FindDirectChildrenOnly))
        return;
    fitInto(sub, area->viewport()->rect(), sub.geometry());
}

namespace {

// A child taken down from maximised (by Minimize All or its own button)
// comes back maximised when it is chosen from the window list or Return
// restores it; Qt forgets that. Once it is up again, by any way, that is
// forgotten.
QString wasMaximisedName() { return QStringLiteral("minimizedFromMaximized"); }

void rememberMaximised(QMdiSubWindow& sub)
{
    if (sub.findChild<QObject*>(wasMaximisedName(), Qt::FindDirectChildrenOnly))
        return;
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
        const QRegion before = window->mask();
        if (window->width() > shown.width() || window->height() > shown.height())
            window->setMask(QRect(QPoint(0, 0), shown.boundedTo(window->size())));
        else if (!before.isEmpty())
            window->clearMask();
        // What the window's controls painted while it was cut off was
        // dropped outside the cut; the window alone repaints what comes into
        // view, its controls do not (the grids' headers stayed blank).
        if (before.isEmpty())
            return;
        const QRegion exposed = (window->mask().isEmpty() ? QRegion(window->rect()) : window->mask()) - before;
        if (exposed.isEmpty())
            return;
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->isVisible() && !control->isWindow()
                && exposed.intersects(QRect(control->mapTo(window, QPoint(0, 0)), control->size())))
                control->update();
    }

    void end()
    {
        m_sub.removeEventFilter(this);
        disconnect(&m_sub, nullptr, this, nullptr);
        if (m_window) {
            m_window->removeEventFilter(this);
            m_window->clearMask();
        }
        // Minimised, the frame stays free of its layout's minimum: an icon.
        QLayout* frame = m_sub.layout();
        if (frame && !m_sub.isMinimized()) {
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

// ---- icons -------------------------------------------------------------------

// The narrowest an icon gets: its title bar's buttons and a few letters of
// the caption.
int iconFloorWidth(const QMdiSubWindow& sub)
{
    return titleBarButtonsWidth(sub, Qt::WindowMinimized) + 8 * sub.fontMetrics().averageCharWidth();
}

// The icons' size and how they lie in a room: the style's icon (its
// width, a title bar high), narrower where that many rows would not fit.
struct IconRows {
    QSize icon;
    int columns = 1;
    int rows = 0;
};

IconRows iconRows(const QMdiSubWindow& sample, const QSize& room, int count)
{
    IconRows r;
    r.icon = sample.minimumSizeHint();  // minimised: the style's icon size
    const int floor = std::min(r.icon.width(), iconFloorWidth(sample));
    r.icon.setWidth(std::max(floor, std::min(r.icon.width(), room.width())));
    r.columns = std::max(1, room.width() / r.icon.width());
    const int fittingRows = std::max(1, room.height() / std::max(1, r.icon.height()));
    if (count > r.columns * fittingRows) {
        const int columns = (count + fittingRows - 1) / fittingRows;
        r.icon.setWidth(std::max(floor, room.width() / columns));
        r.columns = std::max(1, room.width() / r.icon.width());
    }
    r.rows = (count + r.columns - 1) / r.columns;
    return r;
}

QList<QMdiSubWindow*> iconsOf(const QMdiArea& area)
{
    QList<QMdiSubWindow*> icons;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
        if (sub->isMinimized() && sub->isVisible())
            icons << sub;
    return icons;
}

// Minimised, a frame is free of its layout's minimum (the caption's width,
// which made every icon as wide as its caption); restored, it is whole again.
void freeFrame(QMdiSubWindow& sub)
{
    if (QLayout* frame = sub.layout())
        frame->setSizeConstraint(QLayout::SetNoConstraint);
}

void wholeFrame(QMdiSubWindow& sub)
{
    if (QLayout* frame = sub.layout()) {
        frame->setSizeConstraint(QLayout::SetMinimumSize);
        frame->activate();
    }
}

// The room Tile and Cascade arrange in: the area as it is once no scroll bar
// is needed, above the icons' rows.
QRect roomAboveIcons(const QMdiArea& area)
{
    QRect room(QPoint(0, 0), area.maximumViewportSize());
    const auto icons = iconsOf(area);
    if (!icons.isEmpty()) {
        const IconRows rows = iconRows(*icons.first(), room.size(), int(icons.size()));
        room.setHeight(std::max(0, room.height() - rows.rows * rows.icon.height()));
    }
    return room;
}

// Over an icon's caption, elided to fit, the tooltip gives it whole (Qt
// gives tooltips to the title bar's buttons only).
class IconTip : public QObject {
public:
    explicit IconTip(QMdiSubWindow& sub) : QObject(&sub), m_sub(sub) { sub.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !m_sub.isMinimized())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRect label = titleBarLabel(m_sub, m_sub.windowState(), m_sub.width());
        if (!label.contains(help->pos()))
            return false;
        QToolTip::showText(help->globalPos(), m_sub.windowTitle(), &m_sub, label);
        return true;
    }

private:
    QMdiSubWindow& m_sub;
};

class ChildArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // Each of these runs Qt's arrangement of the icons; ours follows it.
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiArea::resizeEvent(event);
        placeIcons(*this);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QMdiArea::scrollContentsBy(dx, dy);
        placeIcons(*this);
    }
    void timerEvent(QTimerEvent* event) override
    {
        QMdiArea::timerEvent(event);
        placeIcons(*this);
    }
    void showEvent(QShowEvent* event) override
    {
        QMdiArea::showEvent(event);
        placeIcons(*this);
    }
    // A closed icon's place goes to the next one.
    bool viewportEvent(QEvent* event) override
    {
        const bool done = QMdiArea::viewportEvent(event);
        if (event->type() == QEvent::ChildRemoved)
            placeIcons(*this);
        return done;
    }
};

// The smallest a tiled child gets: its title bar's buttons and frame.
QSize tiledFloor(const QMdiSubWindow& sub)
{
    const QMargins frame = sub.contentsMargins();
    return {titleBarButtonsWidth(sub, Qt::WindowNoState), frame.top() + frame.bottom()};
}

} // namespace

// ---- title-bar buttons of a window that maximises itself ------------------------

namespace {

// A left press on a button of a child's title bar (an icon's close box, or
// the close, minimise or maximise box of a restored child), kept on the
// child until the release. The press brings the child to the front; one that
// maximises itself then would take the button from under the pointer, so
// the release decides: on the button, the button does what it says; off it,
// the child maximises then.
class TitleButtonPress : public QObject {
public:
    TitleButtonPress(QMdiSubWindow& sub, QStyle::SubControl button)
        : QObject(&sub), button(button), wasIcon(sub.isMinimized())
    {
        setObjectName(name());
    }

    static TitleButtonPress* of(const QMdiSubWindow& sub)
    {
        return static_cast<TitleButtonPress*>(sub.findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
    }

    const QStyle::SubControl button;
    const bool wasIcon;
    bool maximiseAfter = false;

private:
    static QString name() { return QStringLiteral("titleButtonPress"); }
};

// The buttons held back: an icon's restore and maximise buttons bring the
// window back maximised anyway, as its caption does.
bool heldButton(const QMdiSubWindow& sub, QStyle::SubControl part)
{
    if (part == QStyle::SC_TitleBarCloseButton)
        return true;
    return !sub.isMinimized() && (part == QStyle::SC_TitleBarMinButton || part == QStyle::SC_TitleBarMaxButton);
}

class TitleButtonWatch : public QObject {
public:
    TitleButtonWatch(QMdiArea& area, QObject* parent) : QObject(parent), m_area(&area) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) || !m_area)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWidget* top = m_area->window();
        const QPoint at = mouse->position().toPoint();
        if (type == QEvent::MouseButtonPress) {
            forget();
            if (QMdiSubWindow* sub = framedChildAt(top->childAt(at))) {
                const QStyle::SubControl part = titleBarPartAt(*sub, sub->mapFrom(top, at));
                if (heldButton(*sub, part)) {
                    new TitleButtonPress(*sub, part);
                    m_pressed = sub;
                }
            }
            return false;
        }
        QPointer<QMdiSubWindow> sub = m_pressed;
        TitleButtonPress* press = sub ? TitleButtonPress::of(*sub) : nullptr;
        const bool maximise = press && press->maximiseAfter;
        const bool onButton = press && press->wasIcon == sub->isMinimized() && !sub->isMaximized() &&
                              titleBarPartAt(*sub, sub->mapFrom(top, at)) == press->button;
        forget();
        // Released on the button, Qt does what it says (a close may be refused).
        if (!maximise || onButton)
            return false;
        QTimer::singleShot(0, sub, [sub] {
            if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub && !sub->isMaximized())
                sub->showMaximized();
        });
        return false;
    }

private:
    // The child of the area whose frame (an icon, or a restored child's
    // title bar and edges) or contents lie under `w`; none when maximised.
    QMdiSubWindow* framedChildAt(QWidget* w) const
    {
        for (; w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                return sub->mdiArea() == m_area && !sub->isMaximized() ? sub : nullptr;
        return nullptr;
    }

    void forget()
    {
        if (m_pressed)
            delete TitleButtonPress::of(*m_pressed);
        m_pressed = nullptr;
    }

    QPointer<QMdiArea> m_area;
    QPointer<QMdiSubWindow> m_pressed;
};

} // namespace

void maximiseOnActivation(QMdiSubWindow& sub)
{
    if (sub.isMaximized())
        return;
    if (TitleButtonPress* press = TitleButtonPress::of(sub)) {
        // Still held: the release decides.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
            press->maximiseAfter = true;
            return;
        }
        delete press;
    }
    sub.showMaximized();
}

QObject* makeTitleButtonWatch(QMdiArea& area, QObject* parent) { return new TitleButtonWatch(area, parent); }

void showAgain(QMdiSubWindow& sub, bool maximized)
{
    if (sub.isMinimized())
        restoreAsItWas(sub);
    else if (maximized)
        sub.showMaximized();
    else
        sub.show();
}

void restoreAsItWas(QMdiSubWindow& sub)
{
    if (sub.findChild<QObject*>(wasMaximisedName(), Qt::FindDirectChildrenOnly))
        sub.showMaximized();
    else
        sub.showNormal();
}

QMdiArea* makeChildArea(QWidget* parent) { return new ChildArea(parent); }

QString cutCaption(const QString& caption, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    // A path is what a window holding a file shows: its full name, from the
    // root. A chip's caption may have a slash too ("57 mA/20 V").
    const qsizetype slash = caption.lastIndexOf(u'/');
    if (!caption.startsWith(u'/') || slash == caption.size() - 1)
        return metrics.elidedText(caption, Qt::ElideRight, width);
    const QString name = caption.mid(slash);  // with its slash
    const int folders = width - metrics.horizontalAdvance(name);
    if (folders >= metrics.horizontalAdvance(QString(QChar(0x2026))))
        return metrics.elidedText(caption.left(slash), Qt::ElideRight, folders) + name;
    return metrics.elidedText(caption.mid(slash + 1), Qt::ElideMiddle, width);
}

void followStateOf(QMdiSubWindow& sub)
{
    new IconTip(sub);
    QObject::connect(&sub, &QMdiSubWindow::windowStateChanged, &sub,
                     [&sub](Qt::WindowStates oldState, Qt::WindowStates newState) {
                         const bool wasIcon = oldState & Qt::WindowMinimized;
                         const bool isIcon = newState & Qt::WindowMinimized;
                         // Qt has made it an icon of its own size and arranged
                         // the icons; the layout would widen it to its caption.
                         if (isIcon && !wasIcon && (oldState & Qt::WindowMaximized))
                             rememberMaximised(sub);
                         if (isIcon && !wasIcon)
                             freeFrame(sub);
                         else if (wasIcon && !isIcon)
                             wholeFrame(sub);
                         if (isIcon != wasIcon)
                             if (QMdiArea* area = sub.mdiArea())
                                 placeIcons(*area);
                         // A child restored from maximised or minimised (Qt
                         // restores the other maximised ones when one is
                         // minimised) comes back inside the work area, once Qt
                         // has put back its old geometry.
                         constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
                         if ((oldState & sized) && !(newState & sized))
                             QTimer::singleShot(0, &sub, [&sub] { keepInWorkArea(sub); });
                     });
}

void placeIcons(QMdiArea& area)
{
    // Placing moves children, which may move the scroll bars and scroll the
    // area, whose own arrangement of the icons then runs inside this one:
    // the icons are placed again after it, a bounded number of times.
    static bool placing = false;
    static bool again = false;
    if (placing) {
        again = true;
        return;
    }
    placing = true;
    for (int pass = 0; pass < 3; ++pass) {
        again = false;
        const auto icons = iconsOf(area);
        if (icons.isEmpty())
            break;
        const QRect room = area.viewport()->rect();
        const IconRows rows = iconRows(*icons.first(), room.size(), int(icons.size()));
        for (int i = 0; i < int(icons.size()); ++i) {
            QMdiSubWindow& sub = *icons[i];
            const int row = i / rows.columns;
            const int column = i % rows.columns;
            // A room too small for all rows puts the last ones on the top row.
            const QRect place(QPoint(column * rows.icon.width(),
                                     std::max(0, room.height() - (row + 1) * rows.icon.height())),
                              rows.icon);
            const QRect target = QStyle::visualRect(area.layoutDirection(), room, place);
            freeFrame(sub);
            if (sub.minimumSize() != QSize(0, 0))
                sub.setMinimumSize(0, 0);
            if (sub.geometry() != target)
                sub.setGeometry(target);
        }
        if (!again)
            break;
    }
    placing = false;
}

void cascadeChildren(QMdiArea& area)
{
    // Qt's cascade keeps each child's size and offsets them out of the
    // area. Here each child steps a title bar down and right from the one
    // before, the one in front last and on top, each inside the room above
    // the icons, shrunk by the fit rule; where the steps would leave less
    // than half the room they start again from the top left.
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::ActivationHistoryOrder))
        if (sub->isVisible() && !sub->isMinimized())
            children << sub;
    if (children.isEmpty())
        return;
    for (QMdiSubWindow* sub : std::as_const(children)) {
        TiledChild::makeWhole(*sub);
        if (sub->isMaximized())
            sub->showNormal();
    }
    // A child that needs more than the area makes it scroll: the others
    // stay clear of the scroll bar that takes. (One taller than the room
    // above the icons covers them, as a window on a desktop does.)
    QRect room = roomAboveIcons(area);
    const QSize whole = area.maximumViewportSize();
    QSize least;
    for (QMdiSubWindow* sub : std::as_const(children))
        least = least.expandedTo(sub->minimumSize().expandedTo(sub->minimumSizeHint()));
    const QSize bars(area.verticalScrollBar()->sizeHint().width(), area.horizontalScrollBar()->sizeHint().height());
    bool across = least.width() > whole.width();
    bool down = least.height() > whole.height();
    if (across && !down)
        down = least.height() > whole.height() - bars.height();
    if (down && !across)
        across = least.width() > whole.width() - bars.width();
    room.setWidth(std::max(0, room.width() - (down ? bars.width() : 0)));
    room.setHeight(std::max(0, room.height() - (across ? bars.height() : 0)));
    const int step = std::max(1, children.first()->contentsMargins().top());
    const int steps = std::max(1, std::min(room.width(), room.height()) / 2 / step);
    for (int i = 0; i < int(children.size()); ++i) {
        QMdiSubWindow& sub = *children[i];
        const int offset = (i % steps) * step;
        const QRect place(room.topLeft() + QPoint(offset, offset),
                          sub.size().boundedTo(room.size() - QSize(offset, offset)));
        fitInto(sub, room, QStyle::visualRect(area.layoutDirection(), room, place));
        sub.raise();
    }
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
    // The area as it is once no scroll bar is needed, above the icons'
    // rows; only tiles smaller than a title bar's buttons would run out of it
    // (and the area scroll).
    const QRect room(QPoint(0, 0), roomAboveIcons(area).size().expandedTo(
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
