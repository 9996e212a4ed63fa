#pragma once
#include <QDialog>

class QCheckBox;

namespace i2c {

// Asked before a power output is switched on.
class TdlgWarning : public QDialog {
    Q_OBJECT
public:
    enum { ResultOK = 1, ResultCancel = 2 };

    explicit TdlgWarning(QWidget* parent = nullptr);
    bool showEachTime() const;
    void OKBtnClick();
    void CancelBtnClick();

    QCheckBox* chbShow = nullptr;

    static QString warningText();
};

} // namespace i2c
