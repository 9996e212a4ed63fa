#pragma once
// The drop-down list of one LED output field of the PWM and constant-current
// LED drivers: item i is the field's code (off, on, the LED's own PWM, its
// PWM and the group control). The windows word the items in one of two ways.

#include <QComboBox>

namespace kit {

class LedOutputList : public QComboBox {
    Q_OBJECT
public:
    enum class Wording {
        Sentence,  // "LED5 is off", "LED5 is on", "LED5 controlled by PWM5", "LED5 controlled by PWM5 and GRPPWM"
        Short,     // "LED5: off", "LED5: on", "LED5: PWM5", "LED5: PWM5 & GRPPWM"
    };

    // Named cmbLED<led>, nothing selected.
    LedOutputList(int led, Wording wording, QWidget* parent = nullptr);

    static QStringList items(int led, Wording wording);
};

} // namespace kit
