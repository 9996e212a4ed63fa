/*
 * Paints a round lamp in its colour when lit and in a far darker shade when dark; setLit repaints
 * only when the state changes.
 */
#include "chips/led/status_lamp.h"

#include <QPainter>

namespace i2c {

StatusLamp::StatusLamp(QWidget* parent, QColor colour) : QWidget(parent), m_colour(colour)
{
    setMinimumSize(18, 18);
}

void StatusLamp::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void StatusLamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 22×18 widget gives d = 16, centred at (3, 1).
    const int d = qMin(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(m_lit ? m_colour : m_colour.darker(400));
    p.drawEllipse(r);
}

} // namespace i2c
