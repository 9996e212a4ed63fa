#pragma once
// The two editors of I²C Expert Mode: one message row with its address,
// direction and STOP (TfrmEditor) and the send sequence
// (TfrmSequenceEditor), on the editors both Expert Modes share.

#include "widgets/expert_editors.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace i2c {

class TfrmMessage;

using ArrowSpinBox = expertkit::ArrowSpinBox;

class TfrmEditor : public ExpertMessageEditor {
    Q_OBJECT
public:
    explicit TfrmEditor(TfrmMessage& owner);

    QLineEdit* edtAddress = nullptr;
    QComboBox* cmbRW = nullptr;
    QComboBox* cmbStop = nullptr;
    QLineEdit* edtNotes = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOKClick();

protected:
    void FormShow() override;
    bool commit() override;
    void grdWriteLeaveColumn(int column) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edtAddressExit();

    TfrmMessage& m_owner;
};

class TfrmSequenceEditor : public ExpertSequenceEditor {
    Q_OBJECT
public:
    explicit TfrmSequenceEditor(TfrmMessage& owner);

protected:
    void store(const std::vector<int>& entries) override;

private:
    TfrmMessage& m_owner;
};

} // namespace i2c
