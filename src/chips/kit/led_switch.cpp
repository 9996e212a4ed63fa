/*
 * Paints a checkable button as a round lamp followed by its caption, with a focus frame while it
 * has keyboard focus. The checked state picks the lit or dark colour, and sizeHint reserves room
 * for the lamp, margins and text so the fixed-height layout does not clip them.
 */
#include "chips/kit/led_switch.h"

#include <QPainter>
#include <QStyleOption>

namespace kit {

namespace {
constexpr int kLamp = 16;
constexpr int kGap = 6;
constexpr int kMargin = 3;
} // namespace

LedSwitch::LedSwitch(const QString& caption, QWidget* parent, const QColor& litColour, const QColor& darkColour)
    : QAbstractButton(parent), m_lit(litColour), m_dark(darkColour)
{
    setText(caption);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LedSwitch::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // An empty caption drops the gap as well, leaving a width of 2 x 3 + 16 = 22.
    const int textWidth = text().isEmpty() ? 0 : kGap + fm.horizontalAdvance(text());
    return {2 * kMargin + kLamp + textWidth, std::max(kLamp, fm.height()) + 2 * kMargin};
}

void LedSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp(kMargin, (height() - kLamp) / 2.0, kLamp, kLamp);
    // With no dark colour given, the lit colour darkened by factor 400 shows the off state.
    const QColor fill = isChecked() ? m_lit : (m_dark.isValid() ? m_dark : m_lit.darker(400));
    // The highlight sits 3.2 px up and left of the centre, with a radius of about 10.7 px.
    QRadialGradient g(lamp.center() - QPointF(kLamp / 5.0, kLamp / 5.0), kLamp / 1.5);
    g.setColorAt(0, fill.lighter(isChecked() ? 160 : 130));
    g.setColorAt(1, fill);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(g);
    p.drawEllipse(lamp);

    const QRect textRect(int(lamp.right()) + kGap, 0, width() - int(lamp.right()) - kGap, height());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

} // namespace kit
