#pragma once
// The power warning both programs ask before a power output goes on: a
// read-only note, "Open each time Power is enabled" and OK (and Cancel
// where a program offers it). Each program gives its own note.

#include <QDialog>

class QCheckBox;

class WarningDialog : public QDialog {
    Q_OBJECT
public:
    enum { ResultOK = 1, ResultCancel = 2 };

    WarningDialog(const QString& note, bool withCancel, QWidget* parent = nullptr);
    bool showEachTime() const;
    void OKBtnClick();
    void CancelBtnClick();

    QCheckBox* chbShow = nullptr;
};
