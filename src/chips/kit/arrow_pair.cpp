/*
 * Makes two arrow tool buttons, stacked or side by side, and forwards their clicks as upClicked()
 * and downClicked(). setRepeat() switches auto-repeat on or off for both buttons together.
 */
#include "chips/kit/arrow_pair.h"

#include <QBoxLayout>
#include <QToolButton>

namespace kit {

ArrowPair::ArrowPair(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    const bool vertical = orientation == Qt::Vertical;
    m_up->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    m_down->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    // RightToLeft places the up button, added first with its right arrow, on the right and the
    // down button on the left.
    auto* layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        // With NoFocus, a click on an arrow does not pull focus away from the window's other
        // controls.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(8, 8));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(b);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_up, &QToolButton::clicked, this, &ArrowPair::upClicked);
    connect(m_down, &QToolButton::clicked, this, &ArrowPair::downClicked);
}

void ArrowPair::setRepeat(int delayMs, int intervalMs)
{
    for (QToolButton* b : {m_up, m_down}) {
        // A delay of 0 or below turns repeat off and leaves the old delay and interval set but
        // unused.
        b->setAutoRepeat(delayMs > 0);
        if (delayMs > 0) {
            b->setAutoRepeatDelay(delayMs);
            b->setAutoRepeatInterval(intervalMs);
        }
    }
}

} // namespace kit
