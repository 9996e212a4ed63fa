#pragma once
// A four-position switch (positions 0-3, 0 at the top) for an LED's mode
// field. Setting the position from code emits valueChanged only when it
// changes, as a window that shows values read from a chip relies on.

#include <QSlider>

namespace kit {

class ModeSwitch : public QSlider {
    Q_OBJECT
public:
    explicit ModeSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

} // namespace kit
