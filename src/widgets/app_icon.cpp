/*
 * Draws the programs' icon with QPainter on a 64-unit grid scaled to each pixel size, and gathers
 * one pixmap per size into a single QIcon.
 */
#include "widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size, const QColor& accent)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a 64 by 64 grid; at size 16 the scale is 0.25, so the 60-unit tile
    // comes out 15 pixels wide.
    p.scale(size / 64.0, size / 64.0);

    // The tile.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.fillPath(tile, QColor(0x2e, 0x38, 0x42));
    p.setPen(QPen(QColor(0x6b, 0x8f, 0xb3), 2));
    p.drawPath(tile);

    // Pins left and right of the chip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc9, 0xd6, 0xe2));
    // Four pin rows 8 units apart, at y 19, 27, 35 and 43, flank the body: left pins span x 11 to
    // 17, right pins 47 to 53.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 19 + i * 8;
        p.drawRect(QRectF(11, y, 6, 3));
        p.drawRect(QRectF(47, y, 6, 3));
    }
    // The chip body with its notch.
    p.setBrush(QColor(0x16, 0x1b, 0x21));
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xac), 1.5));
    p.drawRoundedRect(QRectF(17, 14, 30, 36), 3, 3);
    p.setBrush(QColor(0x2e, 0x38, 0x42));
    p.drawEllipse(QPointF(32, 14), 4, 4);

    // Clock and data: a square wave over a flat line.
    QPen wave(accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    QPainterPath clock;
    clock.moveTo(21, 34);
    clock.lineTo(25, 34);
    clock.lineTo(25, 26);
    clock.lineTo(31, 26);
    clock.lineTo(31, 34);
    clock.lineTo(37, 34);
    clock.lineTo(37, 26);
    clock.lineTo(43, 26);
    p.drawPath(clock);
    p.drawLine(QPointF(21, 42), QPointF(43, 42));
    return pm;
}

} // namespace

QIcon prestanIcon(const QColor& accent)
{
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one pixmap.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size, accent));
    return icon;
}
