#include "chips/kit/hex_key_filter.h"

#include <QKeyEvent>
#include <QWidget>

namespace kit {

bool dropsKey(const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.size() != 1 || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = text.at(0);
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    const bool control = c == QChar(8) || c == QChar(9) || c == QChar(13);
    return !hex && !control;
}

namespace {
class HexKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && dropsKey(*static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void installHexKeyFilter(QWidget* window)
{
    auto* filter = new HexKeyFilter(window);
    window->installEventFilter(filter);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(filter);
}

} // namespace kit
