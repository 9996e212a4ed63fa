#include "widgets/field_exit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QWidget>

namespace {

const char* const kWatchName = "fieldExitWatch";

// Where the menu bar's keyboard focus goes next: back to the field, or on
// to another control, which is leaving it.
void awaitFromMenuBar(QWidget& field, const std::function<void()>& exitRule)
{
    if (field.findChild<QObject*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly))
        return;
    auto* watch = new QObject(&field);
    watch->setObjectName(QLatin1String(kWatchName));
    QObject::connect(qApp, &QApplication::focusChanged, watch, [&field, watch, exitRule](QWidget*, QWidget* now) {
        // No focus (another program is active), the bar or one of its menus: still away.
        if (!now || qobject_cast<QMenuBar*>(now) || now->window()->windowType() == Qt::Popup)
            return;
        const std::function<void()> rule = exitRule;
        delete watch;   // one answer: this connection goes with it
        if (now != &field)
            rule();
    });
}

} // namespace

void exitOnLeave(QWidget& field, const QFocusEvent& event, const std::function<void()>& exitRule)
{
    switch (event.reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        return;
    case Qt::MenuBarFocusReason:
        awaitFromMenuBar(field, exitRule);
        return;
    default:
        exitRule();
    }
}
