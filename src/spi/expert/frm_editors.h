#pragma once
// The two editors of SPI Expert Mode: one message's bytes, delay and notes
// (TfrmEditor) and the send sequence (TfrmSequenceEditor). Both are
// free-standing windows that belong to their Expert Mode window: created on
// first use, only hidden when closed, and gone with the window that owns
// them, so they can never write into a window that is gone.

#include <QSpinBox>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace spi {

class TfrmMessage;

class TfrmEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEditor(TfrmMessage& owner);

    // Loads message `row` of the owner and shows the editor; an editor
    // already on screen is only brought to the front.
    void showFor(int row);
    int EditRow = 0;
    QString EditData;

    // Byte cell i (from 0), as shown.
    QString byteCell(int i) const;
    void setByteCell(int i, const QString& text);

    QSpinBox* spnBytes = nullptr;
    QSpinBox* edtDelay = nullptr;
    QTableWidget* grdWrite = nullptr;
    QLineEdit* edtComments = nullptr;
    QPushButton* btnClose = nullptr;

    void btnCloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void setColumns(int count);
    void spnBytesChange(int value);
    void grdWriteLeaveColumn(int column);
    // Writes the message's row and record into the owner; false (with a
    // message) when a cell holds text that is not hexadecimal.
    bool commit();

    TfrmMessage& m_owner;
    int m_columns = 1;
    bool m_placed = false;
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
    bool m_placed = false;
};

} // namespace spi
