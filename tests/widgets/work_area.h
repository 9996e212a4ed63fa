#pragma once
// Where MDI children lie against the work area (the MDI area's viewport).

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

// The children not minimised whose frame leaves the viewport, each as
// "caption x,y wxh"; empty when every one lies fully inside it.
inline QStringList childrenOutsideWorkArea(const QMdiArea& area)
{
    QStringList out;
    const QRect work = area.viewport()->rect();
    for (QMdiSubWindow* s : area.subWindowList())
        if (!s->isMinimized() && !work.contains(s->geometry()))
            out << QStringLiteral("%1 %2,%3 %4x%5 in %6x%7")
                       .arg(s->windowTitle())
                       .arg(s->x())
                       .arg(s->y())
                       .arg(s->width())
                       .arg(s->height())
                       .arg(work.width())
                       .arg(work.height());
    return out;
}
