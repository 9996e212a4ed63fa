#pragma once
// The row above the registers of the PCA9556 and agile expander windows:
// the "Device Address" list, the Auto Write box and Write All / Read All.
// Each window connects them to its own handlers.

#include <QString>
#include <QStringList>

class AutoWriteBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace kit {
class AddressCombo;
}

namespace i2c {

struct ExpanderTopBar {
    QHBoxLayout* layout = nullptr;
    kit::AddressCombo* cmbAddress = nullptr;   // first item selected
    AutoWriteBox* autoWrite = nullptr;         // ticked, "Auto Write On"
    QPushButton* btnWriteAll = nullptr;
    QPushButton* btnReadAll = nullptr;
};

ExpanderTopBar makeExpanderTopBar(QWidget* parent, const QStringList& addresses, const QString& autoWriteName,
                                  const QString& readAllHint = {});

} // namespace i2c
