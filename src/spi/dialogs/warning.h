#pragma once
#include "widgets/warning_dialog.h"

namespace spi {

// Asked before a power output is switched on; OK only, centred on the screen.
class TdlgWarning : public WarningDialog {
    Q_OBJECT
public:
    explicit TdlgWarning(QWidget* parent = nullptr);
    static QString warningText();
};

} // namespace spi
