#pragma once
// A check box that starts grey (neither ticked nor not; it counts as not
// ticked) and ticks on the first click; afterwards it toggles as usual.
// Code sets it with setChecked(), which emits no clicked().

#include <QCheckBox>

namespace kit {

class GreyStartCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit GreyStartCheckBox(const QString& text, QWidget* parent = nullptr);

    bool isTicked() const { return checkState() == Qt::Checked; }
    bool isGrey() const { return checkState() == Qt::PartiallyChecked; }

protected:
    void nextCheckState() override;
};

} // namespace kit
