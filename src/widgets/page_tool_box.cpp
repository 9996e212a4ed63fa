#include "widgets/page_tool_box.h"

#include <QEvent>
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
    int width = 0;
    for (int i = 0; i < count(); ++i) {
        const QWidget* page = widget(i);
        if (!page)
            continue;
        int pageWidth = std::max(page->sizeHint().width(), page->minimumSizeHint().width());
        // A page taller than its room scrolls up and down; its scroll bar
        // takes from the width.
        if (const QScrollArea* area = scrollAreaOf(page))
            if (area->verticalScrollBar()->isVisibleTo(area))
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
    if (QWidget* page = widget(index)) {
        page->installEventFilter(this);
        if (QScrollArea* area = scrollAreaOf(page))
            area->verticalScrollBar()->installEventFilter(this);
    }
    updateGeometry();
}

bool PageToolBox::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest || type == QEvent::ShowToParent || type == QEvent::HideToParent)
        updateGeometry();
    return QToolBox::eventFilter(watched, event);
}
