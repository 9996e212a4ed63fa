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

// A hex spin box that can only be stepped (its text is read-only), named
// `name`: "0x" and two upper-case digits, from 0 to `maximum` in steps of
// `step`. It is at least 70 wide and never narrower than its widest value
// needs, whatever the style draws around the text.
QSpinBox* steppedHexSpin(QWidget* parent, const char* name, int maximum, int step, int value);
