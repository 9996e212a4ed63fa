#pragma once
// SPI Expert Mode: free-form full-duplex SPI messages in a numbered list of
// up to 64. Each message takes two grid rows (the bytes to send with their
// delay and notes, then the bytes that came back on MISO) and a ready
// transfer packet (its record). Sends one message, all of them, a numbered
// sequence, or the sequence over and over until stopped, on the slave
// select chosen in the main window.

#include "core/spi_expert_file.h"
#include "widgets/chip_window.h"
#include "widgets/expert_kit.h"
#include "widgets/reentry_guard.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableWidget;
class QToolBar;
class QToolButton;

class LongRun;

namespace spi {

class SpiBus;
class TfrmEditor;
class TfrmSequenceEditor;

class TfrmMessage : public ChipWindow {
    Q_OBJECT
public:
    using TGridRecord = core::spiexpert::TGridRecord;
    using MessageRecord = core::spiexpert::MessageRecord;

    static constexpr int kColumns = 5;
    enum Column { colMsg = 0, colIO, colData, colDelay, colNotes };

    TfrmMessage(Host& host, SpiBus& bus, QWidget* parent = nullptr);
    ~TfrmMessage() override;

    // ---- the list, for the editors and tests -------------------------------
    int messageCount() const;
    // Cells 2 to 4 of message n's MOSI row or MISO row.
    TGridRecord mosiRow(int n) const;
    TGridRecord misoRow(int n) const;
    void setMosiRow(int n, const TGridRecord& cells);
    MessageRecord& record(int n) { return I2C_Message_Data[size_t(n - 1)]; }
    const MessageRecord& record(int n) const { return I2C_Message_Data[size_t(n - 1)]; }
    QString sequence() const;
    void setSequence(const QString& text);
    // The message of the grid's current row, and whether that row is MISO.
    int currentMessage() const;
    bool onMisoRow() const;
    // Puts the cursor on message n's MOSI (or MISO) row.
    void selectMessage(int n, bool miso = false);
    bool messagesChanged() const { return MessagesChanged; }
    void setMessagesChanged(bool changed) { MessagesChanged = changed; }
    bool sending() const { return m_continuous->running(); }
    SpiBus& bus() const { return m_bus; }

    TfrmEditor* frmEditor() const { return m_editor; }
    TfrmSequenceEditor* frmSequenceEditor() const { return m_sequenceEditor; }

    // The copy buffer of Copy Row, one for the program's run; empty until
    // something was copied.
    static std::optional<TGridRecord> CopiedRow;

    // The active message.
    uint32_t RowPointer = 1;

    // ---- interfaces ------------------------------------------------------
    // Sends message `Row` and shows what came back: 0, or 255 when the
    // packet did not go out whole or the reply fell short.
    uint8_t ReceiveMessage(uint32_t Row);
    void RefreshGrid();

    // ---- handlers --------------------------------------------------------
    void btnSendOneClick();
    void btnSendAllClick();
    void btnSequenceClick();
    void btnSendContinuousClick();
    void btnNewClick();
    void mnuOpenClick();
    // True when a file was written.
    bool mnuSaveClick();
    void btnCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();
    void btnAddRowClick();
    void btnDeleteRowClick();
    void mnuClearClick();
    void btnClearMISOClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnCompressClick();
    void btnTriggerClick(int Tag);
    void btnReadClick();
    void grdDataDblClick();
    void edtSequenceDblClick();

    // ---- controls --------------------------------------------------------
    QTableWidget* grdData = nullptr;
    QLineEdit* edtSequence = nullptr;
    QLabel* edtRow = nullptr;
    QLabel* lblSending = nullptr;
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QWidget* tlbMain = nullptr;  // file and row commands
    QWidget* tlbSend = nullptr;  // send commands
    QToolBar* tlbTriggerOut = nullptr;
    QToolBar* tlbTriggerIn = nullptr;
    QToolButton* btnSendOne = nullptr;
    QToolButton* btnSendAll = nullptr;
    QToolButton* btnSequence = nullptr;
    QToolButton* btnSendContinuous = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnOpen = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnClose = nullptr;
    QToolButton* btnAddRow = nullptr;
    QToolButton* btnDeleteRow = nullptr;
    QToolButton* btnClearRow = nullptr;
    QToolButton* btnClearMISO = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnPaste = nullptr;
    QToolButton* btnCompress = nullptr;
    QToolButton* btnTriggerHigh = nullptr;
    QToolButton* btnTriggerLow = nullptr;
    QToolButton* btnRead = nullptr;
    QLabel* lblTriggerOut = nullptr;
    QLabel* lblTrigger = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuInsertRow = nullptr;
    QAction* mnuDeleteRow = nullptr;
    QAction* mnuClear = nullptr;
    QAction* mnuClearMISO = nullptr;
    QAction* mnuCopyRow = nullptr;
    QAction* mnuPasteRow = nullptr;
    QAction* mnuCompactRows = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fitColumns();
    void resetList(int messages);
    void setCell(int row, int column, const QString& text);  // table row from 0
    QString cell(int row, int column) const;
    TGridRecord rowCells(int row) const;
    void setRowCells(int row, const TGridRecord& cells);
    void grdDataSelectCell();
    void openMessageEditor();
    uint8_t command() const;
    // Waits after message n as its Delay cell says; the wait in ms.
    int delayOf(int n) const;
    // A wait of the run when Send All or Send Sequence is going on, a plain
    // sleep inside Send Continuously.
    void wait(int ms);
    // One pass over the sequence text; false when a send failed.
    bool sequencePass(bool& sentAny);
    void removeMessage(int n);
    void closeWindow();
    bool settleChanges(bool withCancel);

    SpiBus& m_bus;
    std::array<MessageRecord, core::spiexpert::kMaxMessages> I2C_Message_Data{};
    bool MessagesChanged = false;

    ReentryGuard m_sendGuard;
    LongRun* m_run = nullptr;
    std::unique_ptr<expertkit::ContinuousSending> m_continuous;
    QPointer<TfrmEditor> m_editor;
    QPointer<TfrmSequenceEditor> m_sequenceEditor;
};

} // namespace spi
