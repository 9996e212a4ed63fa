/*
 * Implements a two-digit hex LCD widget in fixed colours that keeps the byte it shows in m_value.
 * setValue stores the byte, then redraws from text(), which formats it through core::hexByte.
 */
#include "chips/io/lamp_display.h"

#include "core/hex_text.h"

#include <QPalette>

namespace i2c {

// The 2 given to QLCDNumber is the digit count, enough for one byte in hex, 00 to FF.
LampDisplay::LampDisplay(QWidget* parent) : QLCDNumber(2, parent)
{
    setMode(QLCDNumber::Hex);
    setSegmentStyle(QLCDNumber::Flat);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xB4, 0xF0, 0x50));
    p.setColor(QPalette::WindowText, QColor(0x00, 0x50, 0x00));
    p.setColor(QPalette::Light, QColor(0x00, 0x50, 0x00));
    p.setColor(QPalette::Dark, QColor(0x00, 0x50, 0x00));
    setPalette(p);
    setMinimumSize(56, 36);
    // Runs setValue so the widget shows "00" from the start and m_value matches it.
    setValue(0);
}

void LampDisplay::setValue(uint8_t value)
{
    m_value = value;
    // display(QString) keeps the leading zero that display(int) drops.
    display(text());
}

QString LampDisplay::text() const
{
    return QString::fromStdString(core::hexByte(m_value));
}

} // namespace i2c
