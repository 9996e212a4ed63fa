#pragma once
// The two editors of SPI Expert Mode: one message's bytes, delay and notes
// (TfrmEditor) and the send sequence (TfrmSequenceEditor), on the editors
// both Expert Modes share.

#include "widgets/expert_editors.h"

class QLineEdit;
class QPushButton;

namespace spi {

class TfrmMessage;

class TfrmEditor : public ExpertMessageEditor {
    Q_OBJECT
public:
    explicit TfrmEditor(TfrmMessage& owner);

    QLineEdit* edtComments = nullptr;
    QPushButton* btnClose = nullptr;

    void btnCloseClick();

protected:
    void FormShow() override;
    bool commit() override;
    void grdWriteLeaveColumn(int column) override;

private:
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

} // namespace spi
