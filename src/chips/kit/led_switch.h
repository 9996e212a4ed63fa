#pragma once
// An LED switch: a lamp with its caption that the user clicks on and off.
// Lit shows the lit colour, dark the dark one (a dim lamp, or a colour of
// its own such as red for "off"). Setting the state from code emits
// toggled() only when the state really changes, and never clicked().

#include <QAbstractButton>
#include <QColor>

namespace kit {

class LedSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit LedSwitch(const QString& caption, QWidget* parent = nullptr,
                       const QColor& litColour = QColor(0x20, 0xE0, 0x20), const QColor& darkColour = QColor());

    bool isLit() const { return isChecked(); }
    void setLit(bool lit) { setChecked(lit); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_lit;
    QColor m_dark;   // invalid: the lit colour, dimmed
};

} // namespace kit
