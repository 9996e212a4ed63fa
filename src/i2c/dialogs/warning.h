#pragma once
#include "widgets/warning_dialog.h"

namespace i2c {

// Asked before a power output is switched on; OK or Cancel.
class TdlgWarning : public WarningDialog {
    Q_OBJECT
public:
    explicit TdlgWarning(QWidget* parent = nullptr);

    static QString warningText();
};

} // namespace i2c
