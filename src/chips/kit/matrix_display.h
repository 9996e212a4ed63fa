#pragma once
// A small read-only LED-matrix display for a register's two hex digits (or
// any short text): fixed width, lit segments on a dark face.

#include <QColor>
#include <QLabel>

namespace kit {

class MatrixDisplay : public QLabel {
    Q_OBJECT
public:
    // characters: how many the face has room for.
    explicit MatrixDisplay(int characters = 2, QWidget* parent = nullptr, QColor lit = QColor(0x32, 0xCD, 0x32),
                           QColor face = Qt::black);
};

} // namespace kit
