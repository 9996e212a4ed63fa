#include "chips/kit/grey_start_check_box.h"

namespace kit {

GreyStartCheckBox::GreyStartCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
}

void GreyStartCheckBox::nextCheckState()
{
    // Grey counts as unticked, so a click ticks it.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace kit
