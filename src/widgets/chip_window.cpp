#include "widgets/chip_window.h"

#include "widgets/accelerators.h"
#include "widgets/child_focus.h"
#include "widgets/host.h"
#include "widgets/tab_order.h"
#include "widgets/window_commands.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
// Live chip windows, for forgetHost(). GUI thread only.
std::vector<ChipWindow*>& liveWindows()
{
    static std::vector<ChipWindow*> windows;
    return windows;
}

// The chip window that came to the front last. The program's coming back
// from another program activates that window again; that is no activation
// of another window.
QPointer<ChipWindow>& lastActivated()
{
    static QPointer<ChipWindow> window;
    return window;
}
} // namespace

ChipWindow::ChipWindow(Host& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    liveWindows().push_back(this);
    watchSubWindow();
}

ChipWindow::~ChipWindow()
{
    auto& live = liveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (!m_hostAlive)
        return;
    // FormDestroy. The host still counts this window while it goes, so
    // exactly one child means the last one is leaving.
    if (!m_keepsStatusOnDestroy)
        m_host.ResetWarning();
    if (m_host.MDIChildCount() == 1)
        m_host.DisableMenus();
}

void ChipWindow::forgetHost(const Host& host)
{
    for (ChipWindow* w : liveWindows())
        if (&w->m_host == &host)
            w->m_hostAlive = false;
}

QMdiSubWindow* ChipWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QStyleOptionTitleBar titleBarOption(const QMdiSubWindow& sub, Qt::WindowStates state, int width)
{
    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    option.text = sub.windowTitle();
    option.titleBarFlags = sub.windowFlags();
    option.titleBarState = int(state);
    option.subControls = QStyle::SC_All;
    // Qt draws the bar inside the frame's border, where the style has one;
    // the bar is the style's title bar height whatever the frame's height
    // (an icon's border runs round it below the bar too).
    const int border = sub.style()->styleHint(QStyle::SH_TitleBar_NoBorder, &option, &sub) ? 0 : 4;
    const int height = sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub);
    option.rect = QRect(border, border, width - 2 * border, height);
    return option;
}

QRect titleBarLabel(const QMdiSubWindow& sub, Qt::WindowStates state, int width)
{
    const QStyleOptionTitleBar option = titleBarOption(sub, state, width);
    return sub.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &sub);
}

int titleBarButtonsWidth(const QMdiSubWindow& sub, Qt::WindowStates state)
{
    constexpr int width = 1000;
    return width - titleBarLabel(sub, state, width).width();
}

QStyle::SubControl titleBarPartAt(const QMdiSubWindow& sub, const QPoint& at)
{
    const QStyleOptionTitleBar option = titleBarOption(sub, sub.windowState(), sub.width());
    return sub.style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, at, &sub);
}

namespace {
// Width of a sub-window whose title bar shows `sub`'s whole caption beside
// its buttons, inside the frame's border.
int titleBarWidthFor(const QMdiSubWindow& sub)
{
    QFont font = sub.font();
    font.setBold(true);  // some styles draw the active caption bold
    const int text = QFontMetrics(font).horizontalAdvance(sub.windowTitle());
    return text + titleBarButtonsWidth(sub, sub.windowState());
}
} // namespace

void keepLayoutWhole(QMdiSubWindow& sub)
{
    if (QWidget* window = sub.widget(); window && window->layout())
        window->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    QLayout* frame = sub.layout();
    if (!frame)
        return;
    frame->setSizeConstraint(QLayout::SetMinimumSize);
    // The caption shows whole on the title bar: a sub-window is never
    // narrower than its caption needs.
    auto* caption = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame->addItem(caption);
    auto fit = [&sub, caption] {
        caption->changeSize(titleBarWidthFor(sub), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (sub.layout())
            sub.layout()->invalidate();
    };
    fit();
    QObject::connect(&sub, &QWidget::windowTitleChanged, &sub, fit);
}

QMdiSubWindow* ChipWindow::showIn(QMdiArea& area, bool maximized)
{
    QMdiSubWindow* sub = subWindow();
    if (!sub) {
        sub = area.addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        keepLayoutWhole(*sub);
        keepFocusOf(*sub);
    }
    showAgain(*sub, maximized);
    show();
    area.setActiveSubWindow(sub);
    return sub;
}

void ChipWindow::closeOwnWindow()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void ChipWindow::closeAllWindows()
{
    QMdiSubWindow* own = subWindow();
    QMdiArea* area = own ? own->mdiArea() : nullptr;
    if (!area) {
        close();
        return;
    }
    const auto list = area->subWindowList();
    for (int i = list.size() - 1; i >= 0; --i)
        list[i]->close();
    if (!m_hostAlive)
        return;
    m_host.ResetWarning();
    if (area->subWindowList().isEmpty())
        m_host.DisableMenus();
}

void ChipWindow::exitProgram()
{
    QMdiSubWindow* own = subWindow();
    QMdiArea* area = own ? own->mdiArea() : nullptr;
    if (area)
        area->window()->close();
    else
        close();
}

void ChipWindow::activated()
{
    if (lastActivated() == this)
        return;
    lastActivated() = this;
    FormActivate();
}

void ChipWindow::FormActivate()
{
    if (m_hostAlive)
        m_host.ResetWarning();
}

bool ChipWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchSubWindow();
        break;
    case QEvent::WindowActivate:
        // Only a free-standing window gets this for itself; inside an MDI
        // area the sub-window's activation counts (watchSubWindow).
        if (isWindow())
            activated();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ChipWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_keyboardSettled)
        settleKeyboard();
}

void ChipWindow::settleKeyboard()
{
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    m_keyboardSettled = true;
    keepReadOnlyOutOfTabs(*this);
    orderTabsByScreen(*this);
    QString taken;
    if (auto* main = qobject_cast<QMainWindow*>(area->window()))
        if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget()))
            taken = menuBarAccelerators(*bar);
    // The window's own menus take their place in that menu bar.
    for (const QMenuBar* own : findChildren<QMenuBar*>())
        taken += menuBarAccelerators(*own);
    dropTakenAccelerators(*this, taken);
}

void ChipWindow::watchSubWindow()
{
    QMdiSubWindow* sub = subWindow();
    if (sub == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = sub;
    if (!sub)
        return;
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    activated();
            });
}
