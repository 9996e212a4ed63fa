#include "chips/sensor/sensor_kit.h"

#include "core/hex_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace i2c::sensor {

const char* const kRed = "#ff5c5c";
const char* const kGreen = "#5cd65c";
const char* const kNavy = "#9cc2ff";

QLabel* makeLamp(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(84);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: black; color: lime; padding: 2px 6px; }"));
    return l;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QComboBox* makeCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
}

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& caption)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

QWidget* labelled(QWidget* parent, const QString& caption, QWidget* control)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, w);
    layout->addWidget(label);
    control->setParent(w);
    layout->addWidget(control);
    return w;
}

void setCaptionColour(QWidget* control, const QString& colour)
{
    control->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(colour));
}

void showFlag(QCheckBox* box, bool on, const QString& onText, const QString& offText, FlagColour colour)
{
    const QSignalBlocker block(box);
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    box->setText(on ? onText : offText);
    if (colour == FlagColour::RedWhenSet)
        setCaptionColour(box, QString::fromLatin1(on ? kRed : kGreen));
}

QString hexDigits(uint32_t value, int digits)
{
    return QString::fromStdString(core::hexText(value, digits));
}

uint8_t addressOf(const QComboBox* combo)
{
    return core::parseAddressText(combo->currentText().toStdString()).value_or(0);
}

} // namespace i2c::sensor
