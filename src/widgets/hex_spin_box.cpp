#include "widgets/hex_spin_box.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace {

// The width a stepped hex spin box needs to show each of its values whole:
// its widest text with the cursor's pixel and the edit's two margins, and
// the frame and arrows as the style draws them (the style sheet's take more
// than QSpinBox reckons with).
int widthForEveryValue(QSpinBox& spin)
{
    spin.ensurePolished();
    const QFontMetrics fm(spin.font());
    int text = 0;
    for (int v = spin.minimum(); v <= spin.maximum(); v += std::max(1, spin.singleStep()))
        text = std::max(text, fm.horizontalAdvance(spin.prefix() + QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper()));
    QStyleOptionSpinBox opt;
    opt.initFrom(&spin);
    opt.rect = QRect(0, 0, 200, spin.sizeHint().height());
    opt.frame = spin.hasFrame();
    opt.buttonSymbols = spin.buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = spin.style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, &spin);
    return text + 1 + 4 + opt.rect.width() - field.width();
}

} // namespace

QSpinBox* steppedHexSpin(QWidget* parent, const char* name, int maximum, int step, int value)
{
    auto* spin = new HexSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setPrefix(QStringLiteral("0x"));
    spin->setRange(0, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    spin->setMinimumWidth(std::max(70, widthForEveryValue(*spin)));
    return spin;
}
