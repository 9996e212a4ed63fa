/*
 * Supplies the fixed current-limit note as the text of a WarningDialog.
 */
#include "i2c/dialogs/warning.h"

namespace i2c {

QString TdlgWarning::warningText()
{
    return QStringLiteral("Important note:\n"
                          "\n"
                          "The total current used by the hardware and \n"
                          "your target system cannot exceed 100mA.\n"
                          "The hardware uses approximately 60mA, \n"
                          "therefore, you can use up to 40mA for your \n"
                          "target application.\n"
                          "It is up to you to ensure that the current limits are \n"
                          "not exceeded.");
}

// warningText is static, so it can be built before the WarningDialog base receives it.
TdlgWarning::TdlgWarning(QWidget* parent) : WarningDialog(warningText(), true, parent) {}

} // namespace i2c
