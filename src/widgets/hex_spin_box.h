#pragma once
// A spin box that shows its value in upper-case hex, as every register
// value of the programs is shown; typing takes either case.

#include <QSpinBox>

class HexSpinBox : public QSpinBox {
public:
    explicit HexSpinBox(QWidget* parent = nullptr) : QSpinBox(parent) { setDisplayIntegerBase(16); }

protected:
    QString textFromValue(int value) const override { return QString::number(value, 16).toUpper(); }
};
