#pragma once
// The pieces every panel of the switch and multiplexer windows is built
// from: the device address list, the control register group (lamp display,
// Write, Read), the read-only interrupt lamps and the Auto Write box. What a
// panel does with them stays in its window.

#include <QString>

#include <vector>

class AutoWriteBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QWidget;

namespace kit {
class HexLampDisplay;
}

namespace i2c {


struct ControlRegisterGroup {
    QGroupBox* group = nullptr;
    kit::HexLampDisplay* display = nullptr;
    QPushButton* write = nullptr;
    QPushButton* read = nullptr;
};

// "0xE0", "0xE2", ... (count items), the first selected.
QComboBox* makePanelAddressList(QWidget* parent, const QString& name, const QString& hint, int count);
// The group "Control Register"; both buttons carry the panel number as Tag.
ControlRegisterGroup makeControlRegisterGroup(QWidget* parent, const QString& displayName, const QString& writeName,
                                              const QString& writeHint, const QString& readName,
                                              const QString& readHint, int tag);
// The group "Interrupts": lamps "Channel 0" ... on a disabled panel, named
// prefix + number, appended to `lamps`.
QGroupBox* makeInterruptLamps(QWidget* parent, int count, const QString& prefix, std::vector<QCheckBox*>& lamps);
AutoWriteBox* makePanelAutoWrite(QWidget* parent, const QString& name);

} // namespace i2c
