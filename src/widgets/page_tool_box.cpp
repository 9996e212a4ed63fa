#include "widgets/page_tool_box.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
// The scroll area the tool box shows a page in.
QScrollArea* scrollAreaOf(const QWidget* page)
{
    QWidget* viewport = page->parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}
} // namespace

PageToolBox::PageToolBox(QWidget* parent) : QToolBox(parent) {}

int PageToolBox::pagesWidth() const
{
    // Every page shows in the same room, the open page's: a page taller than
    // that scrolls up and down, and its scroll bar takes from the width.
    const QScrollArea* open = currentWidget() ? scrollAreaOf(currentWidget()) : nullptr;
    const int roomHeight = open ? open->height() : 0;
    int width = 0;
    for (int i = 0; i < count(); ++i) {
        const QWidget* page = widget(i);
        if (!page)
            continue;
        int pageWidth = std::max(page->sizeHint().width(), page->minimumSizeHint().width());
        const QScrollArea* area = scrollAreaOf(page);
        if (area && roomHeight > 0 && page->minimumSizeHint().height() > roomHeight)
            pageWidth += area->verticalScrollBar()->sizeHint().width();
        width = std::max(width, pageWidth);
    }
    const QMargins m = contentsMargins();
    return width + m.left() + m.right();
}

QSize PageToolBox::sizeHint() const
{
    QSize s = QToolBox::sizeHint();
    s.setWidth(std::max(s.width(), pagesWidth()));
    return s;
}

QSize PageToolBox::minimumSizeHint() const
{
    QSize s = QToolBox::minimumSizeHint();
    s.setWidth(std::max(s.width(), pagesWidth()));
    return s;
}

void PageToolBox::itemInserted(int index)
{
    QToolBox::itemInserted(index);
    // A page's own layout changes reach only its scroll area; the box's
    // width follows them.
    if (QWidget* page = widget(index))
        page->installEventFilter(this);
    updateGeometry();
}

bool PageToolBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QToolBox::eventFilter(watched, event);
}

void PageToolBox::resizeEvent(QResizeEvent* event)
{
    QToolBox::resizeEvent(event);
    // Lower or higher, a page may come to scroll up and down or stop.
    if (event->size().height() != event->oldSize().height())
        updateGeometry();
}
