#pragma once
// A vertical slider with a step button at each end of its track, as the LED
// drivers' channel sliders show them. A click moves the position one step
// towards that end and stops at the range's ends (no wrap); holding a button
// repeats. The step goes through the slider's own action, so its
// valueChanged handler runs exactly as for a drag to the new position, and
// not at all when the position stays.

#include <QWidget>

class QSlider;
class QToolButton;

namespace kit {

class StepSlider : public QWidget {
    Q_OBJECT
public:
    // Plain: the buttons as the style draws them; Navy: with a navy border.
    enum class Border { Plain, Navy };

    explicit StepSlider(QWidget* parent = nullptr, Border border = Border::Plain);

    QSlider* slider() const { return m_slider; }
    QToolButton* upButton() const { return m_up; }      // at the top, towards the maximum
    QToolButton* downButton() const { return m_down; }  // at the bottom, towards the minimum

private:
    QToolButton* m_up;
    QSlider* m_slider;
    QToolButton* m_down;
};

} // namespace kit
