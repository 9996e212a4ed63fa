#include "chips/kit/step_slider.h"

#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

namespace {
QToolButton* stepButton(QWidget* parent, const char* name, Qt::ArrowType arrow, StepSlider::Border border)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    // The style sheet draws these small; the navy border is its rule too.
    b->setProperty("stepButton", true);
    b->setProperty("navyBorder", border == StepSlider::Border::Navy);
    b->setIconSize(QSize(8, 8));
    b->setFixedSize(24, 16);
    // A platform step button: the keyboard focus stays where it was, and
    // holding the button repeats the step.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    return b;
}
} // namespace

StepSlider::StepSlider(QWidget* parent, Border border)
    : QWidget(parent),
      m_up(stepButton(this, "btnStepUp", Qt::UpArrow, border)),
      m_slider(new QSlider(Qt::Vertical, this)),
      m_down(stepButton(this, "btnStepDown", Qt::DownArrow, border))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_up, 0, Qt::AlignHCenter);
    layout->addWidget(m_slider, 1, Qt::AlignHCenter);
    layout->addWidget(m_down, 0, Qt::AlignHCenter);
    connect(m_up, &QToolButton::clicked, this,
            [this] { m_slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    connect(m_down, &QToolButton::clicked, this,
            [this] { m_slider->triggerAction(QAbstractSlider::SliderSingleStepSub); });
}

} // namespace kit
