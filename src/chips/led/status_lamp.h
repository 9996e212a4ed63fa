#pragma once
// A round indicator lamp: lit or dark, in one colour.

#include <QColor>
#include <QWidget>

namespace i2c {

class StatusLamp : public QWidget {
    Q_OBJECT
public:
    explicit StatusLamp(QWidget* parent = nullptr, QColor colour = QColor(0x00, 0xC0, 0x00));

    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_lit = false;
};

} // namespace i2c
