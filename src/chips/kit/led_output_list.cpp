/*
 * Fills a combo box with one LED's four output-field choices, each item's index equal to the field
 * code, and leaves nothing selected until the window picks one.
 */
#include "chips/kit/led_output_list.h"

namespace kit {

LedOutputList::LedOutputList(int led, Wording wording, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cmbLED%1").arg(led));
    addItems(items(led, wording));
    setCurrentIndex(-1);
}

QStringList LedOutputList::items(int led, Wording wording)
{
    const QString n = QString::number(led);
    // Every %1 in a string takes the same n, so LED 5 gives "LED5 controlled by PWM5".
    if (wording == Wording::Sentence)
        return {QStringLiteral("LED%1 is off").arg(n), QStringLiteral("LED%1 is on").arg(n),
                QStringLiteral("LED%1 controlled by PWM%1").arg(n),
                QStringLiteral("LED%1 controlled by PWM%1 and GRPPWM").arg(n)};
    return {QStringLiteral("LED%1: off").arg(n), QStringLiteral("LED%1: on").arg(n),
            QStringLiteral("LED%1: PWM%1").arg(n), QStringLiteral("LED%1: PWM%1 & GRPPWM").arg(n)};
}

} // namespace kit
