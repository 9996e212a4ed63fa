#pragma once
// One brightness channel as the LED driver windows show it, top to bottom:
// the channel's name, its value in hex, a vertical slider (with a step
// button at each end of its track where the window shows them) and the value
// in engineering units. The window's own handler sets the texts; the column
// only holds and lays out the controls.

#include "chips/kit/step_slider.h"

#include <QWidget>

#include <optional>

class QLabel;
class QSlider;
class QToolButton;

namespace kit {

class BrightnessColumn : public QWidget {
    Q_OBJECT
public:
    // maximum 255 with ticks every 16 (8-bit), or e.g. 4095 with 256;
    // stepButtons: a StepSlider with that border in place of the bare slider.
    BrightnessColumn(const QString& name, QWidget* parent = nullptr, int maximum = 255, int tickInterval = 16,
                     std::optional<StepSlider::Border> stepButtons = std::nullopt);

    QLabel* nameText() const { return m_name; }
    QLabel* hexText() const { return m_hex; }
    QSlider* slider() const { return m_slider; }
    QLabel* valueText() const { return m_value; }
    // The step buttons, or nullptr for a column without them.
    QToolButton* upButton() const { return m_steps ? m_steps->upButton() : nullptr; }
    QToolButton* downButton() const { return m_steps ? m_steps->downButton() : nullptr; }

private:
    QLabel* m_name;
    QLabel* m_hex;
    StepSlider* m_steps = nullptr;
    QSlider* m_slider;
    QLabel* m_value;
};

} // namespace kit
