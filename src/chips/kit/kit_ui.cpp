/*
 * Helpers that create widgets with the object names, captions and hints the register windows use.
 * Each widget is parented to the given widget, so Qt deletes it along with that parent.
 * refuseBadExit() connects an edit's exitRefused signal to the services' message box.
 */
#include "chips/kit/kit_ui.h"

#include "core/hex_text.h"
#include "widgets/services.h"

#include "widgets/auto_write_box.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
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

QGroupBox* makeAddressGroup(QWidget* parent, QWidget* addressControl)
{
    auto* group = new QGroupBox(QStringLiteral("Device Address"), parent);
    group->setObjectName(QStringLiteral("grbAddress"));
    group->setToolTip(QStringLiteral("Device I\u00B2C Address"));
    // The control is reparented into the group, so the caller may create it under any parent.
    addressControl->setParent(group);
    (new QHBoxLayout(group))->addWidget(addressControl);
    return group;
}

AutoPanel makeAutoPanel(QWidget* parent, const QString& boxName)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setObjectName(QStringLiteral("pnlAuto"));
    frame->setToolTip(QStringLiteral("Enable/disable Auto Write function"));
    auto* box = new AutoWriteBox(frame, true);   // its caption follows the user's click
    box->setObjectName(boxName);
    (new QHBoxLayout(frame))->addWidget(box);
    return {frame, box};
}

void refuseBadExit(HexEdit* edit, Services& services)
{
    // The edit is the connection's context, so the connection ends when the edit is destroyed. The
    // services are captured by reference and must outlive the edit.
    QObject::connect(edit, &HexEdit::exitRefused, edit, [&services](const QString& text) {
        services.message(QString::fromStdString(core::hexErrorText(text.toStdString())));
    });
}

} // namespace kit
