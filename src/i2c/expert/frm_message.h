#pragma once
// Expert Mode: free-form I²C messages in a numbered list of up to 64, each
// kept as the text of a grid row and as the ready packet that is sent. Sends
// one message, all of them, a numbered sequence, or the sequence over and
// over until stopped.

#include "i2c/expert/expert_file.h"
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
class WindowRegistry;

namespace i2c {

class TfrmEditor;
class TfrmSequenceEditor;

class TfrmMessage : public ChipWindow {
    Q_OBJECT
public:
    using TGridRecord = expert::TGridRecord;
    using MessageRecord = expert::MessageRecord;

    static constexpr int kColumns = 8;
    enum Column { colMsg = 0, colStart, colAddress, colRW, colData, colStop, colDelay, colNotes };

    explicit TfrmMessage(Host& host, QWidget* parent = nullptr);
    ~TfrmMessage() override;

    // ---- the list, for the editors, the file code and tests ----------------
    int messageCount() const;
    TGridRecord rowCells(int n) const;          // n from 1
    void setRowCells(int n, const TGridRecord& cells);
    MessageRecord& record(int n) { return I2C_Message_Data[size_t(n - 1)]; }
    const MessageRecord& record(int n) const { return I2C_Message_Data[size_t(n - 1)]; }
    uint32_t sequencerEntry(int i) const { return SequencerArray[size_t(i - 1)]; }
    // Number of sequence entries, from the sequence text.
    int sequenceCount() const;
    QString sequence() const;
    // Writes the sequence text and SequencerArray from one list.
    void setSequence(const std::vector<int>& entries);
    int currentMessage() const;
    void selectMessage(int n);
    bool messagesChanged() const { return MessagesChanged; }
    void setMessagesChanged(bool changed) { MessagesChanged = changed; }
    bool sending() const { return m_continuous->running(); }

    TfrmEditor* frmEditor() const { return m_editor; }
    TfrmSequenceEditor* frmSequenceEditor() const { return m_sequenceEditor; }

    // The copy buffer of Copy Row, shared by every Expert Mode window while
    // the program runs. Empty until something was copied.
    static std::optional<TGridRecord> CopiedRow;

    // ---- interfaces ------------------------------------------------------
    uint8_t SendMessage(int n);
    uint8_t ReceiveMessage(int n);
    // One pass of Send Continuously.
    expertkit::ContinuousSending::Pass ContinuousSequence();

    // ---- handlers --------------------------------------------------------
    void btnSendOneClick();
    void btnSendAllClick();
    void btnSequenceClick();
    void btnSendContinuousClick();
    void mnuNewClick();
    void mnuOpenClick();
    // True when a file was written.
    bool mnuSaveClick();
    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();
    void btnAddRowClick();
    void btnDeleteRowClick();
    void btnClearRowClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnCompressClick();
    void btnTriggerHighClick();
    void btnTriggerLowClick();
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
    QToolButton* btnCopy = nullptr;
    QToolButton* btnPaste = nullptr;
    QToolButton* btnCompress = nullptr;
    QToolButton* btnIgnore = nullptr;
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
    QAction* mnuClearRow = nullptr;
    QAction* mnuCopyRow = nullptr;
    QAction* mnuPasteRow = nullptr;
    QAction* mnuCompactRows = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void resetGrid(int rows);
    void renumberRows();
    void setCell(int n, int column, const QString& text);
    QString cell(int n, int column) const;
    void grdDataSelectCell();
    void openMessageEditor();
    // Statuses 0 and 11 let a run go on.
    static bool keepsGoing(uint8_t status) { return status == 0 || status == 11; }
    uint8_t sendByRecord(int n);
    uint8_t sendByText(int n);
    // The delay after message n: a wait of the run when Send All or Send
    // Sequence is going on, a plain sleep inside Send Continuously.
    void delayAfter(int n);
    // One pass over the sequence; false when a status ended it.
    bool sequencePass(int count, uint8_t& status, bool& sentAny);
    uint8_t applyIgnoreAck(uint8_t status) const;
    void shiftRecordsDown(int from);
    void shiftRecordsUp(int from);
    void removeRow(int n);
    void closeWindow();
    // Asks "Save changes?"; false when the work must stay (Cancel, or a
    // save that did not happen).
    bool settleChanges(bool withCancel, bool& saved);

    std::array<MessageRecord, expert::kMaxMessages> I2C_Message_Data{};
    std::array<uint32_t, expert::kMaxSequence> SequencerArray{};
    bool MessagesChanged = false;
    int ActiveMessage = 0;

    ReentryGuard m_sendGuard;
    LongRun* m_run = nullptr;
    std::unique_ptr<expertkit::ContinuousSending> m_continuous;
    bool m_maximised = false;
    QPointer<TfrmEditor> m_editor;
    QPointer<TfrmSequenceEditor> m_sequenceEditor;
};


} // namespace i2c
