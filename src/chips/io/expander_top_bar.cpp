/*
 * Builds the shared row of controls above an expander window's registers and returns pointers to
 * them, leaving all signal wiring to the window. The returned layout has no parent widget, so the
 * caller must insert it into a layout of its own. The group, Auto Write box and buttons are
 * created under parent, and the combo under the group, so Qt's parent chain owns them.
 */
#include "chips/io/expander_top_bar.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/kit_ui.h"
#include "widgets/auto_write_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace i2c {

ExpanderTopBar makeExpanderTopBar(QWidget* parent, const QStringList& addresses, const QString& autoWriteName,
                                  const QString& readAllHint)
{
    ExpanderTopBar bar;
    bar.layout = new QHBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("Device Address"), parent);
    group->setObjectName(QStringLiteral("grbAddress"));
    auto* groupLayout = new QHBoxLayout(group);
    bar.cmbAddress = new kit::AddressCombo(group, addresses);
    bar.cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    bar.cmbAddress->setToolTip(QStringLiteral("I\u00B2C Address Selection"));
    groupLayout->addWidget(bar.cmbAddress);
    bar.layout->addWidget(group);
    bar.autoWrite = new AutoWriteBox(parent, true);
    bar.autoWrite->setObjectName(autoWriteName);
    bar.layout->addWidget(bar.autoWrite);
    bar.btnWriteAll = kit::makeButton(parent, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    bar.btnReadAll = kit::makeButton(parent, QStringLiteral("btnReadAll"), QStringLiteral("Read All"), readAllHint);
    bar.layout->addWidget(bar.btnWriteAll);
    bar.layout->addWidget(bar.btnReadAll);
    // The stretch keeps the controls packed to the left when the window widens.
    bar.layout->addStretch(1);
    return bar;
}

} // namespace i2c
