#pragma once
// The two editors of Expert Mode: one message row (TfrmEditor) and the send
// sequence (TfrmSequenceEditor). Both are free-standing windows that belong
// to their Expert Mode window: they are created on first use, only hidden
// when closed, and go with the window that owns them, so they can never
// write into a window that is gone.

#include "widgets/expert_kit.h"

#include <QSpinBox>
#include <QWidget>

class QKeyEvent;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace i2c {

class TfrmMessage;

using ArrowSpinBox = expertkit::ArrowSpinBox;

class TfrmEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEditor(TfrmMessage& owner);

    // Loads row `row` of the owner (OnShow) and shows the editor; an editor
    // already on screen is only brought to the front.
    void showFor(int row);
    int EditRow = 0;
    QString EditData;

    // Byte cell i (from 0), as shown.
    QString byteCell(int i) const;
    void setByteCell(int i, const QString& text);

    QLineEdit* edtAddress = nullptr;
    QComboBox* cmbRW = nullptr;
    QComboBox* cmbStop = nullptr;
    ArrowSpinBox* spnBytes = nullptr;
    QSpinBox* edtDelay = nullptr;
    QTableWidget* grdWrite = nullptr;
    QLineEdit* edtNotes = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOKClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void spnBytesChange(int value);
    void grdWriteLeaveColumn(int column);
    void edtAddressExit();
    // Writes the row and its record into the owner; false (with a message)
    // when a cell holds text that is not hexadecimal.
    bool commit();

    TfrmMessage& m_owner;
    int m_columns = 1;
};

class TfrmSequenceEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 64;

    explicit TfrmSequenceEditor(TfrmMessage& owner);

    void showEditor();
    QLineEdit* cell(int i) const;  // i from 0

    QTableWidget* grdSequencer = nullptr;
    QPushButton* btnClose = nullptr;

    void btnCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    TfrmMessage& m_owner;
};

} // namespace i2c
