#include "chips/kit/mode_switch.h"

namespace kit {

ModeSwitch::ModeSwitch(QWidget* parent) : QSlider(Qt::Vertical, parent)
{
    setRange(0, 3);
    setSingleStep(1);
    setPageStep(1);
    setInvertedAppearance(true);   // position 0 at the top
    setInvertedControls(true);     // the Down key moves the knob down
    setTickPosition(QSlider::TicksBothSides);
    setTickInterval(1);
}

QSize ModeSwitch::sizeHint() const
{
    return {36, 84};
}

} // namespace kit
