#pragma once
// The two editors of Expert Mode as both programs have them: one message
// (ExpertMessageEditor) and the send sequence (ExpertSequenceEditor). Both
// are free-standing windows that belong to their Expert Mode window: created
// on first use, only hidden when closed, and gone with the window that owns
// them, so they can never write into a window that is gone. The first time
// they show they stand centred on the main window, inside its screen's work
// area. A program gives the message form's fields, what a close writes back
// and its texts.

#include "widgets/expert_kit.h"

#include <QWidget>

#include <vector>

class ExpertWindow;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ExpertMessageEditor : public QWidget {
    Q_OBJECT
public:
    // Loads message `row` of the owner (OnShow) and shows the editor; an
    // editor already on screen is only brought to the front.
    void showFor(int row);
    int EditRow = 0;
    QString EditData;

    // Byte cell i (from 0), as shown.
    QString byteCell(int i) const;
    void setByteCell(int i, const QString& text);

    expertkit::ArrowSpinBox* spnBytes = nullptr;
    QSpinBox* edtDelay = nullptr;
    QTableWidget* grdWrite = nullptr;

protected:
    // `keys`: what the byte cells take.
    ExpertMessageEditor(ExpertWindow& owner, const QString& keys);
    // What Enter presses.
    void setDefaultButton(QPushButton* button) { m_default = button; }

    // Loads EditRow's message into the fields.
    virtual void FormShow() = 0;
    // Writes the message's row and record into the owner; false, after
    // refuseByte() or refuseField(), when a cell holds text that is not
    // hexadecimal.
    virtual bool commit() = 0;
    // Shows why byte cell `column` (from 0) is refused. The editor, which
    // stays open, is in front again afterwards with that cell current,
    // focused and in view, so that typing mends it.
    void refuseByte(int column, const QString& text);
    // The same for another field of the form.
    void refuseField(QWidget& field, const QString& text);
    // The cell of a byte column the cursor leaves.
    virtual void grdWriteLeaveColumn(int column) = 0;
    void setColumns(int count);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void spnBytesChange(int value);

    ExpertWindow& m_expert;
    QString m_keys;
    QPushButton* m_default = nullptr;
    int m_columns = 1;
    bool m_placed = false;
};

class ExpertSequenceEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 64;

    void showEditor();
    QLineEdit* cell(int i) const;  // i from 0

    QTableWidget* grdSequencer = nullptr;
    QPushButton* btnClose = nullptr;

    void btnCloseClick();

protected:
    // `closeText`: the button's caption.
    ExpertSequenceEditor(ExpertWindow& owner, const QString& closeText);

    // Writes the entries into the owner's sequence.
    virtual void store(const std::vector<int>& entries) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    // Shows why cell i is refused; the editor, which stays open, is in
    // front again afterwards with that cell current, focused and in view.
    void refuse(int i, const QString& text);

    ExpertWindow& m_expert;
    bool m_placed = false;
};
