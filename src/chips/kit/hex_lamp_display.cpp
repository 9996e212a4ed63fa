#include "chips/kit/hex_lamp_display.h"

#include "core/hex_text.h"

#include <QPalette>

namespace kit {

HexLampDisplay::HexLampDisplay(QWidget* parent) : QLCDNumber(2, parent)
{
    setMode(QLCDNumber::Hex);
    setSegmentStyle(QLCDNumber::Flat);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // Dark green segments on lime: the lamp matrix's colours, kept readable.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xB4, 0xF0, 0x50));
    p.setColor(QPalette::WindowText, QColor(0x00, 0x50, 0x00));
    p.setColor(QPalette::Light, QColor(0x00, 0x50, 0x00));
    p.setColor(QPalette::Dark, QColor(0x00, 0x50, 0x00));
    setPalette(p);
    setMinimumSize(56, 36);
    setValue(0);
}

void HexLampDisplay::setValue(uint8_t value)
{
    m_value = value;
    // display(QString) keeps the leading zero that display(int) drops.
    display(text());
}

QString HexLampDisplay::text() const
{
    return QString::fromStdString(core::hexByte(m_value));
}

} // namespace kit
