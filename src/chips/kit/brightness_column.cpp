/*
 * Stacks one channel column in a vertical layout: a sunken name label, a sunken hex label, a
 * vertical slider and a sunken value label. The slider is either bare or held inside a StepSlider,
 * depending on whether a border is given. Either way, m_slider points at the slider the window
 * drives.
 */
#include "chips/kit/brightness_column.h"

#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kit {

namespace {
// Centred text in a sunken panel, the look shared by the column's three labels.
QLabel* sunken(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}
} // namespace

BrightnessColumn::BrightnessColumn(const QString& name, QWidget* parent, int maximum, int tickInterval,
                                   std::optional<StepSlider::Border> stepButtons)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    // Columns of one width side by side, the texts 56 wide; a text wider
    // than that widens its column rather than being cut.
    layout->addSpacerItem(new QSpacerItem(56, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_name = sunken(name, this);
    m_hex = sunken(QStringLiteral("0x00"), this);
    if (stepButtons) {
        m_steps = new StepSlider(this, *stepButtons);
        m_slider = m_steps->slider();
    } else {
        m_slider = new QSlider(Qt::Vertical, this);
    }
    m_slider->setRange(0, maximum);
    m_slider->setTickPosition(QSlider::TicksBothSides);
    m_slider->setTickInterval(tickInterval);
    // The page step equals the tick interval, so paging moves exactly one tick, for example 16 out
    // of 255.
    m_slider->setPageStep(tickInterval);
    m_slider->setMinimumHeight(120);
    m_value = sunken(QStringLiteral("0.00%"), this);
    layout->addWidget(m_name);
    layout->addWidget(m_hex);
    // The StepSlider already contains the slider, so only one of the two is added. Stretch 1 hands
    // the spare height to it.
    if (m_steps)
        layout->addWidget(m_steps, 1, Qt::AlignHCenter);
    else
        layout->addWidget(m_slider, 1, Qt::AlignHCenter);
    layout->addWidget(m_value);
}

} // namespace kit
