/*
 * Paints a round lamp, in its colour when lit or in a much darker shade when not. setLit()
 * schedules a repaint only when the state actually changes.
 */
#include "chips/kit/indicator_led.h"

#include <QPainter>

namespace kit {

IndicatorLed::IndicatorLed(QWidget* parent, const QColor& litColour) : QWidget(parent), m_colour(litColour)
{
    setMinimumSize(14, 14);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IndicatorLed::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void IndicatorLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The diameter leaves one pixel on each side for the pen and centres the circle in any widget
    // shape; 18x18 gives d=16 drawn at (1,1).
    const int d = qMin(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    // darker(400) gives the unlit shade of the same colour. The gradient's centre, moved up and
    // left by d/5, makes the highlight.
    const QColor fill = m_lit ? m_colour : m_colour.darker(400);
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    g.setColorAt(0, m_lit ? fill.lighter(160) : fill.lighter(130));
    g.setColorAt(1, fill);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

} // namespace kit
