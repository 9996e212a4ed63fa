/*
 * Sets up a fixed-size label that takes no text interaction, in bold 14-point system monospace,
 * with lit-coloured text on the face colour.
 */
#include "chips/kit/matrix_display.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace kit {

MatrixDisplay::MatrixDisplay(int characters, QWidget* parent, QColor lit, QColor face) : QLabel(parent)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPointSize(14);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border: 2px inset #555; }")
                      .arg(lit.name(), face.name()));
    const QFontMetrics m(font);
    // Sized on that many '8's, plus 16 px across and 8 px down, so new text never resizes it.
    setFixedSize(m.horizontalAdvance(QString(characters, QLatin1Char('8'))) + 16, m.height() + 8);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace kit
