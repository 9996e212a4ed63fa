#pragma once
// Clicks on the children's title bars and on the maximised child's buttons
// in the menu bar, as a user makes them: the pointer comes to the place
// first (Qt's title bars know the button under the pointer from its moves,
// and a move to where the pointer already is is none), then the button
// goes down and up there, on the main window as the window system sends it.
#include "app/program_bench.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QtTest>

inline void clickAt(ProgramBench& b, QWidget* w, const QPoint& at)
{
    QTest::mouseMove(b.main->windowHandle(), w->mapTo(b.main, at + QPoint(1, 0)));
    QTest::mouseMove(b.main->windowHandle(), w->mapTo(b.main, at));
    b.click(w, at);
}

// Where a button of a child's title bar (an icon's too) lies on it.
inline QRect titleButton(const QMdiSubWindow* sub, QStyle::SubControl which)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = int(sub->windowState());
    option.subControls = QStyle::SC_All;
    option.rect = QRect(0, 0, sub->width(),
                        sub->isMinimized() ? sub->height()
                                           : sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &option, which, sub);
}

inline void clickTitleButton(ProgramBench& b, QMdiSubWindow* sub, QStyle::SubControl which)
{
    const QRect button = titleButton(sub, which);
    QVERIFY(button.isValid());
    clickAt(b, sub, button.center());
}

// One of the maximised child's buttons at the right of the menu bar:
// minimise, restore or close.
inline void clickCornerButton(ProgramBench& b, QStyle::SubControl button)
{
    QWidget* corner = b.main->menuBar()->cornerWidget(Qt::TopRightCorner);
    QVERIFY(corner && corner->isVisible());
    QStyleOptionComplex option;
    option.initFrom(corner);
    option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    const QRect rect = corner->style()->subControlRect(QStyle::CC_MdiControls, &option, button, corner);
    QVERIFY(rect.isValid());
    clickAt(b, corner, rect.center());
}
