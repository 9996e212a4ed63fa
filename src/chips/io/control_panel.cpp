/*
 * Builds the widgets that make up one switch or multiplexer panel and returns them unwired,
 * leaving every connection to the calling window. Each factory creates its widgets under the given
 * parent, so Qt's parent chain owns and deletes them. makeControlRegisterGroup returns the group
 * and its three children in a struct so the caller can reach each directly. makeInterruptLamps
 * appends its boxes to the caller's vector in channel order.
 */
#include "chips/io/control_panel.h"

#include "chips/kit/hex_lamp_display.h"
#include "core/hex_text.h"
#include "widgets/auto_write_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

QComboBox* makePanelAddressList(QWidget* parent, const QString& name, const QString& hint, int count)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setToolTip(hint);
    // Addresses step by 2 from 0xE0: count 3 gives the texts for 0xE0, 0xE2 and 0xE4. The uint8_t
    // cast wraps past 0xFE, so item 16 would show 0x00.
    for (int i = 0; i < count; ++i)
        c->addItem(QString::fromStdString(core::addressText(uint8_t(0xE0 + 2 * i))));
    c->setCurrentIndex(0);
    return c;
}

ControlRegisterGroup makeControlRegisterGroup(QWidget* parent, const QString& displayName, const QString& writeName,
                                              const QString& writeHint, const QString& readName,
                                              const QString& readHint, int tag)
{
    ControlRegisterGroup g;
    g.group = new QGroupBox(QStringLiteral("Control Register"), parent);
    auto* layout = new QHBoxLayout(g.group);
    g.display = new kit::HexLampDisplay(g.group);
    g.display->setObjectName(displayName);
    layout->addWidget(g.display);
    g.write = new QPushButton(QStringLiteral("Write"), g.group);
    g.write->setObjectName(writeName);
    g.write->setToolTip(writeHint);
    // Tag is a dynamic Qt property, read back from a sender with property("Tag").
    g.write->setProperty("Tag", tag);
    g.read = new QPushButton(QStringLiteral("Read"), g.group);
    g.read->setObjectName(readName);
    g.read->setToolTip(readHint);
    g.read->setProperty("Tag", tag);
    layout->addWidget(g.write);
    layout->addWidget(g.read);
    return g;
}

QGroupBox* makeInterruptLamps(QWidget* parent, int count, const QString& prefix, std::vector<QCheckBox*>& lamps)
{
    auto* group = new QGroupBox(QStringLiteral("Interrupts"), parent);
    group->setToolTip(QStringLiteral(" Interrupt flags are read only"));
    auto* layout = new QVBoxLayout(group);
    // The lamps only show the flags: they sit on a disabled panel.
    auto* panel = new QWidget(group);
    // Disabling the parent disables every lamp in it, so clicks and keys never change a flag,
    // while setChecked from code still does.
    panel->setEnabled(false);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int n = 0; n < count; ++n) {
        auto* lamp = new QCheckBox(QStringLiteral("Channel %1").arg(n), panel);
        lamp->setObjectName(prefix + QString::number(n));
        // Two rows filled column by column: channel n sits at row n % 2, column n / 2, so channel
        // 5 lands at row 1, column 2.
        grid->addWidget(lamp, n % 2, n / 2);
        lamps.push_back(lamp);
    }
    layout->addWidget(panel);
    return group;
}

AutoWriteBox* makePanelAutoWrite(QWidget* parent, const QString& name)
{
    auto* box = new AutoWriteBox(parent, true);
    box->setObjectName(name);
    box->setToolTip(QStringLiteral("Send any changes immediately to device"));
    return box;
}

} // namespace i2c
