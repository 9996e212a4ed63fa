#include "chips/kit/hex_key_filter.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace kit {

HexKeyFilter::HexKeyFilter(QWidget* window, std::function<void()> onPassed)
    : QObject(window), m_onPassed(std::move(onPassed))
{
    watch(window);
}

bool HexKeyFilter::passes(QChar c)
{
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    return hex || c == QChar(8) || c == QChar(9) || c == QChar(13);
}

void HexKeyFilter::watch(QObject* object)
{
    // Keys in the window's menus choose commands; they are not typed into
    // the window (Return on "Open" is no change to the data).
    if (!object->isWidgetType() || qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object))
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool HexKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!passes(text.at(0)))
                return true;
            // A key the focus widget ignores travels on to its parents and
            // passes here again; the hook must not mind being run twice.
            if (m_onPassed)
                m_onPassed();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
