#include "chips/kit/kit_ui.h"

#include "core/hex_text.h"
#include "widgets/services.h"

#include <QPushButton>

namespace kit {

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

HexEdit* makeByteEdit(QWidget* parent, const QString& name, const QString& initial, HexEdit::ExitRule rule,
                      const QString& hint)
{
    auto* e = new HexEdit(parent, 2);
    e->setObjectName(name);
    e->setExitRule(rule);
    e->setText(initial);
    e->setAlignment(Qt::AlignHCenter);
    e->setMaximumWidth(48);
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

void refuseBadExit(HexEdit* edit, Services& services)
{
    QObject::connect(edit, &HexEdit::exitRefused, edit, [&services](const QString& text) {
        services.message(QString::fromStdString(core::hexErrorText(text.toStdString())));
    });
}

} // namespace kit
