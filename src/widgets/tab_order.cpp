#include "widgets/tab_order.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Reading place of each child among its siblings: rows from the top, each
// row from the left.
std::map<const QWidget*, int> readingPlaces(const QWidget& parent)
{
    std::vector<const QWidget*> kids;
    for (const QObject* o : parent.children())
        if (auto* w = qobject_cast<const QWidget*>(o); w && !w->isWindow())
            kids.push_back(w);
    std::stable_sort(kids.begin(), kids.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    // Rows: a widget whose middle lies above the bottom of the row's first
    // widget joins that row.
    std::vector<std::vector<const QWidget*>> rows;
    int rowBottom = 0;
    for (const QWidget* w : kids) {
        const QRect r = w->geometry();
        if (rows.empty() || r.center().y() > rowBottom) {
            rows.push_back({});
            rowBottom = r.bottom();
        }
        rows.back().push_back(w);
    }
    std::map<const QWidget*, int> place;
    int n = 0;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        for (const QWidget* w : row)
            place[w] = n++;
    }
    return place;
}

// Turns a read-only line edit's Tab stop off and back on as its state changes.
class ReadOnlyWatch : public QObject {
public:
    using QObject::QObject;

    static void apply(QLineEdit* edit)
    {
        const Qt::FocusPolicy policy = edit->focusPolicy();
        if (policy == Qt::NoFocus)
            return;  // kept out of the keyboard's way on purpose
        edit->setFocusPolicy(edit->isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ReadOnlyChange)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                apply(edit);
        return QObject::eventFilter(watched, event);
    }
};

// A control hidden when the chain was ordered has no place on the screen
// yet (a box the launcher shows after the window, still at the top of its
// group): once it shows, the chain is ordered again.
class OrderWhenShown : public QObject {
public:
    static void watch(QWidget& window, QWidget& control)
    {
        auto* self = window.findChild<OrderWhenShown*>(name(), Qt::FindDirectChildrenOnly);
        if (!self)
            self = new OrderWhenShown(window);
        control.installEventFilter(self);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || m_pending)
            return false;
        watched->removeEventFilter(this);
        // Once the layout has placed it.
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (m_window)
                orderTabsByScreen(*m_window);
        });
        return false;
    }

private:
    explicit OrderWhenShown(QWidget& window) : QObject(&window), m_window(&window) { setObjectName(name()); }
    static QString name() { return QStringLiteral("orderWhenShown"); }

    QPointer<QWidget> m_window;
    bool m_pending = false;
};

} // namespace

void orderTabsByScreen(QWidget& window)
{
    // A page's scroll area (a tool box's, a long column's) is no control.
    for (QScrollArea* area : window.findChildren<QScrollArea*>())
        if (area->focusPolicy() & Qt::TabFocus)
            area->setFocusPolicy(Qt::NoFocus);
    // A widget that hands its focus to a control of its own (a tab widget
    // to its bar) is no stop besides that control: left where it was in the
    // chain, after the last page's controls, it sent Tab back to the bar.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (QWidget* proxy = w->focusProxy(); proxy && w->isAncestorOf(proxy) && (w->focusPolicy() & Qt::TabFocus))
            w->setFocusPolicy((w->focusPolicy() & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
    std::vector<QWidget*> stops;
    for (QWidget* w : window.findChildren<QWidget*>())
        // Pop-ups and dialogs the window owns keep their own chains.
        if (w->window() == window.window() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.push_back(w);
    for (QWidget* w : stops)
        if (!w->isVisibleTo(&window))
            OrderWhenShown::watch(window, *w);
    if (stops.size() < 2)
        return;

    // The path of reading places from the window down to the widget.
    std::map<const QWidget*, std::map<const QWidget*, int>> placesOf;
    auto path = [&](const QWidget* w) {
        std::vector<int> key;
        for (const QWidget* p = w; p && p != &window; p = p->parentWidget()) {
            const QWidget* parent = p->parentWidget();
            if (!parent)
                break;
            auto it = placesOf.find(parent);
            if (it == placesOf.end())
                it = placesOf.emplace(parent, readingPlaces(*parent)).first;
            key.push_back(it->second[p]);
        }
        std::reverse(key.begin(), key.end());
        return key;
    };
    std::vector<std::pair<std::vector<int>, QWidget*>> keyed;
    keyed.reserve(stops.size());
    for (QWidget* w : stops)
        keyed.emplace_back(path(w), w);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < keyed.size(); ++i)
        QWidget::setTabOrder(keyed[i - 1].second, keyed[i].second);
}

void keepReadOnlyOutOfTabs(QWidget& window)
{
    auto* watch = new ReadOnlyWatch(&window);
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        // An editor inside a spin box or combo box belongs to it.
        if (edit->parentWidget() && edit->parentWidget()->focusProxy() == edit)
            continue;
        ReadOnlyWatch::apply(edit);
        edit->installEventFilter(watch);
    }
}
