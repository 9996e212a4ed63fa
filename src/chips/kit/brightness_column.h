#pragma once
// One brightness channel as the LED driver windows show it, top to bottom:
// the channel's name, its value in hex, a vertical slider and the value in
// engineering units. The window's own handler sets the texts; the column
// only holds and lays out the controls.

#include <QWidget>

class QLabel;
class QSlider;

namespace kit {

class BrightnessColumn : public QWidget {
    Q_OBJECT
public:
    // maximum 255 with ticks every 16 (8-bit), or e.g. 4095 with 256.
    BrightnessColumn(const QString& name, QWidget* parent = nullptr, int maximum = 255, int tickInterval = 16);

    QLabel* nameText() const { return m_name; }
    QLabel* hexText() const { return m_hex; }
    QSlider* slider() const { return m_slider; }
    QLabel* valueText() const { return m_value; }

private:
    QLabel* m_name;
    QLabel* m_hex;
    QSlider* m_slider;
    QLabel* m_value;
};

} // namespace kit
