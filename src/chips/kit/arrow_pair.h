#pragma once
// An up/down arrow pair that steps a value the window keeps: each click (or
// auto-repeat step while held) emits upClicked() or downClicked(). It holds
// no value of its own; the window decides what a step does and where it
// stops.

#include <QWidget>

class QToolButton;

namespace kit {

class ArrowPair : public QWidget {
    Q_OBJECT
public:
    explicit ArrowPair(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    // Auto-repeat while a button is held: first step after `delayMs`, then
    // every `intervalMs`. Off when delayMs is 0.
    void setRepeat(int delayMs, int intervalMs);

Q_SIGNALS:
    void upClicked();
    void downClicked();

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace kit
