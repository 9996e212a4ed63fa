#pragma once
// SPI Expert Mode: free-form full-duplex SPI messages in a numbered list of
// up to 64. Each message takes two grid rows (the bytes to send with their
// delay and notes, then the bytes that came back on MISO) and a ready
// transfer packet (its record). Sends one message, all of them, a numbered
// sequence, or the sequence over and over until stopped, on the slave
// select chosen in the main window.

#include "core/spi_expert_file.h"
#include "widgets/expert_window.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QToolButton;

namespace spi {

class SpiBus;
class TfrmEditor;
class TfrmSequenceEditor;

class TfrmMessage : public ExpertWindow {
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
    void setSequence(const QString& text);
    // The message of the grid's current row, and whether that row is MISO.
    int currentMessage() const override;
    bool onMisoRow() const;
    // Puts the cursor on message n's MOSI (or MISO) row.
    void selectMessage(int n, bool miso = false);
    SpiBus& bus() const { return m_bus; }

    TfrmEditor* frmEditor() const;
    TfrmSequenceEditor* frmSequenceEditor() const;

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
    void btnCloseClick() { mnuCloseClick(); }
    void btnAddRowClick() override;
    void btnDeleteRowClick() override;
    void mnuClearClick();
    void btnClearRowClick() override { mnuClearClick(); }
    void btnClearMISOClick();
    void btnCopyClick() override;
    void btnPasteClick() override;
    void btnCompressClick() override;
    void btnTriggerClick(int Tag);
    void btnReadClick() override;

    QToolButton* btnClearMISO = nullptr;
    QAction* mnuClearMISO = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sendOne() override;
    void sendAll() override;
    void sendSequence() override;
    expertkit::ContinuousSending::Pass continuousPass() override;
    void newList() override { resetList(kNewMessages); }
    QByteArray fileBytes() const override;
    bool loadFile(const QByteArray& bytes) override;
    void fileError(const QString& text) override;
    void grdDataSelectCell() override;
    ExpertMessageEditor* createMessageEditor() override;
    ExpertSequenceEditor* createSequenceEditor() override;

private:
    static constexpr int kNewMessages = 8;

    void fitColumns();
    void resetList(int messages);
    void setCell(int row, int column, const QString& text);  // table row from 0
    QString cell(int row, int column) const;
    TGridRecord rowCells(int row) const;
    void setRowCells(int row, const TGridRecord& cells);
    uint8_t command() const;
    // Waits after message n as its Delay cell says; the wait in ms.
    int delayOf(int n) const;
    // One pass over the sequence text; false when a send failed.
    bool sequencePass(bool& sentAny);
    void removeMessage(int n);

    SpiBus& m_bus;
    std::array<MessageRecord, core::spiexpert::kMaxMessages> I2C_Message_Data{};

};

} // namespace spi
