#pragma once
// Clicks on the children's title bars and on the maximised child's buttons
// in the menu bar, as a user makes them: the pointer comes to the place
// first (Qt's title bars know the button under the pointer from its moves,
// and a move to where the pointer already is is none), then the button
// goes down and up there, on the main window as the window system sends it.
#include "app/program_bench.h"
#include "widgets/chip_window.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QtTest>

inline void clickAt(ProgramBench& b, QWidget* w, const QPoint& at)
{
    QTest::mouseMove(b.main->windowHandle(), w->mapTo(b.main, at + QPoint(1, 0)));
    QTest::mouseMove(b.main->windowHandle(), w->mapTo(b.main, at));
    b.click(w, at);
}

// Where a button of a child's title bar (an icon's too) lies on it, as the
// programs reckon Qt's sub-window finds it. A click there that Qt does not
// take as the button's fails the test that makes it.
inline QRect titleButton(const QMdiSubWindow* sub, QStyle::SubControl which)
{
    const QStyleOptionTitleBar option = titleBarOption(*sub, sub->windowState(), sub->width());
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
