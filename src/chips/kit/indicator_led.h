#pragma once
// A round indicator lamp: lit or dark, nothing to click. The lit colour is
// the window's choice (green by default).

#include <QColor>
#include <QWidget>

namespace kit {

class IndicatorLed : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLed(QWidget* parent = nullptr, const QColor& litColour = QColor(0x20, 0xE0, 0x20));

    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    QColor litColour() const { return m_colour; }

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_lit = false;
};

} // namespace kit
