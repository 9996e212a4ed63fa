#pragma once
// "Go To Byte...": a modeless dialog that moves a memory window's cursor.
// One dialog at a time; it acts only on the grid of the window that opened
// it last, and does nothing once that window has gone.

#include <QDialog>
#include <QPointer>

#include <cstdint>

class HexEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Services;

namespace memory {

class MemoryGrid;

class TfrmGoTo : public QDialog {
    Q_OBJECT
public:
    // mnuGotoClick of every window with a Go-To item: creates the dialog if
    // none is open, aims it at `target` with the highest address
    // size - 1, and shows it modeless.
    static TfrmGoTo* open(QWidget* parent, Services& services, MemoryGrid* target, uint32_t maxAddress);
    // The open dialog, or null.
    static TfrmGoTo* current();

    TfrmGoTo(Services& services, QWidget* parent = nullptr);
    ~TfrmGoTo() override;

    uint32_t GotoMaxAddress() const { return m_max; }
    MemoryGrid* target() const { return m_target; }
    void setTarget(MemoryGrid* target, uint32_t maxAddress);

    HexEdit* edtHex = nullptr;
    QLineEdit* edtDecimal = nullptr;
    QLabel* edtNote = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void edtHexChange(const QString& text);
    void edtDecimalChange(const QString& text);
    void OKBtnClick();
    void CancelBtnClick();

private:
    Services& m_services;
    QPointer<MemoryGrid> m_target;
    uint32_t m_max = 0;
};

} // namespace memory
