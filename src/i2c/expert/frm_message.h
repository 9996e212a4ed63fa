#pragma once
// Expert Mode: free-form I²C messages in a numbered list of up to 64, each
// kept as the text of a grid row and as the ready packet that is sent. Sends
// one message, all of them, a numbered sequence, or the sequence over and
// over until stopped.

#include "i2c/expert/expert_file.h"
#include "widgets/expert_window.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QToolButton;

namespace i2c {

class TfrmEditor;
class TfrmSequenceEditor;

class TfrmMessage : public ExpertWindow {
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
    // Writes the sequence text and SequencerArray from one list.
    void setSequence(const std::vector<int>& entries);
    int currentMessage() const override;
    void selectMessage(int n);

    TfrmEditor* frmEditor() const;
    TfrmSequenceEditor* frmSequenceEditor() const;

    // The copy buffer of Copy Row, shared by every Expert Mode window while
    // the program runs. Empty until something was copied.
    static std::optional<TGridRecord> CopiedRow;

    // ---- interfaces ------------------------------------------------------
    uint8_t SendMessage(int n);
    uint8_t ReceiveMessage(int n);
    // One pass of Send Continuously.
    expertkit::ContinuousSending::Pass ContinuousSequence();

    // ---- handlers --------------------------------------------------------
    void mnuCloseAllClick() override;
    void btnAddRowClick() override;
    void btnDeleteRowClick() override;
    void btnClearRowClick() override;
    void btnCopyClick() override;
    void btnPasteClick() override;
    void btnCompressClick() override;
    void btnTriggerHighClick();
    void btnTriggerLowClick();
    void btnReadClick() override;

    QToolButton* btnIgnore = nullptr;

protected:
    void sendOne() override;
    void sendAll() override;
    void sendSequence() override;
    expertkit::ContinuousSending::Pass continuousPass() override { return ContinuousSequence(); }
    void newList() override { resetGrid(kNewRows); }
    QByteArray fileBytes() const override;
    bool loadFile(const QByteArray& bytes) override;
    void fileError(const QString& text) override;
    void grdDataSelectCell() override;
    ExpertMessageEditor* createMessageEditor() override;
    ExpertSequenceEditor* createSequenceEditor() override;

private:
    static constexpr int kNewRows = 8;

    void resetGrid(int rows);
    void renumberRows();
    void setCell(int n, int column, const QString& text);
    QString cell(int n, int column) const;
    // Statuses 0 and 11 let a run go on.
    static bool keepsGoing(uint8_t status) { return status == 0 || status == 11; }
    uint8_t sendByRecord(int n);
    uint8_t sendByText(int n);
    void delayAfter(int n);
    // One pass over the sequence; false when a status ended it.
    bool sequencePass(int count, uint8_t& status, bool& sentAny);
    uint8_t applyIgnoreAck(uint8_t status) const;
    void shiftRecordsDown(int from);
    void shiftRecordsUp(int from);
    void removeRow(int n);

    std::array<MessageRecord, expert::kMaxMessages> I2C_Message_Data{};
    std::array<uint32_t, expert::kMaxSequence> SequencerArray{};
    int ActiveMessage = 0;

};


} // namespace i2c
