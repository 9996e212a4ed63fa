/*
 * Runs the I²C Expert Mode window on the shared ExpertWindow: a grid of message rows (number, ST,
 * address, R/W, data, stop, delay, notes) beside one 134-byte record per message, reached through
 * record(n), plus a sequence line. The grid cells are what files save and editors show; the
 * records are what goes out on the bulk pipe. Each row edit here (clear, paste, load, insert,
 * delete) also updates the record of the same number, shifting records when rows move, so row n
 * and record n stay paired. Sending picks direction either from the R/W text (send one, send all)
 * or from the record's command byte (sequences), writes the record and reads the reply status.
 * Registration adds a factory under "TfrmMessage".
 */
#include "i2c/expert/frm_message.h"
#include "i2c/expert/expert_windows.h"

#include "core/expert_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "i2c/expert/frm_editors.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Status codes reported when a request could not be written at all, one for reads and one for
// writes.
constexpr uint8_t kReadFailed = core::status::NoHardwareConnected;   // a read request not sent
constexpr uint8_t kWriteFailed = core::status::HardwareNotDetected;  // a write not sent

// Captions, menu names and hints handed to the shared window for the I²C variant.
ExpertWindow::Texts texts()
{
    ExpertWindow::Texts t;
    t.caption = QStringLiteral("I\u00B2C Expert Mode");
    // Eight headers, one for each entry of the widths table in the constructor.
    t.columns = {QStringLiteral("Msg #"), QStringLiteral("Start"), QStringLiteral("Address"), QStringLiteral("R/W"),
                 QStringLiteral("Data"), QStringLiteral("Stop?"), QStringLiteral("Additional Delay"),
                 QStringLiteral("Notes")};
    t.fileShortcuts = true;
    t.saveItem = QStringLiteral("Save");
    t.clearItemName = QStringLiteral("mnuClearRow");
    t.copyHint = QStringLiteral("Copy Row");
    t.pasteHint = QStringLiteral("Paste Row");
    t.sendOneHint = QStringLiteral("Send Active Message");
    t.sendAllHint = QStringLiteral("Send all messages once");
    t.sequenceHint = QStringLiteral("Send a sequence of messages");
    t.continuousHint = QStringLiteral("Send all messages, defined in sequence, continuously");
    t.triggerHighHint = QStringLiteral("Trigger Out High");
    t.triggerLowHint = QStringLiteral("Trigger Out Low");
    t.activeMessage = QStringLiteral("Active Msg. = 00");
    return t;
}

} // namespace

// Shared by every TfrmMessage window; empty until the first Copy, so Paste does nothing before
// then.
std::optional<expert::TGridRecord> TfrmMessage::CopiedRow;

TfrmMessage::TfrmMessage(Host& host, QWidget* parent) : ExpertWindow(host, texts(), parent)
{
    // A checkable button; applyIgnoreAck reads its state after each reply.
    btnIgnore = expertkit::addButton(tlbSend, QStringLiteral("btnIgnore"), QStringLiteral("Ignore Ack"),
                                     QStringLiteral("Ignore Acknowledge"));
    btnIgnore->setCheckable(true);
    insertAfter(btnSendContinuous, btnIgnore);
    // The trigger output and input pin bars sit under the send commands.
    windowLayout()->insertWidget(2, tlbTriggerOut);
    // The trigger output and input pin bars go directly under the send commands.
    windowLayout()->insertWidget(3, tlbTriggerIn);
    connect(btnTriggerHigh, &QToolButton::clicked, this, &TfrmMessage::btnTriggerHighClick);
    connect(btnTriggerLow, &QToolButton::clicked, this, &TfrmMessage::btnTriggerLowClick);
    // Wide enough for the longest sending text, so the label does not resize during a run.
    lblSending->setMinimumWidth(lblSending->fontMetrics().horizontalAdvance(QStringLiteral("Sending Msg # 64")) + 12);
    // The classic widths (Msg # 42, Start 35), widened where a header
    // would not show whole in the font in use.
    keepCellsFitted(*grdData, [this] {
        QHeaderView* header = grdData->horizontalHeader();
        // The loop skips the last column, which stretches to fill the rest of the grid.
        const int widths[kColumns] = {42, 35, 100, 100, 300, 100, 100, 100};
        for (int c = 0; c < kColumns - 1; ++c)
            grdData->setColumnWidth(c, std::max(widths[c], header->sectionSizeHint(c)));
    });
    grdData->horizontalHeader()->setStretchLastSection(true);
    // FormCreate
    tlbTriggerOut->hide();
    tlbTriggerIn->hide();
    // resetGrid also resets the records and selects message 1.
    resetGrid(kNewRows);
    edtRow->setText(QStringLiteral("Active Msg. = 00"));
    // Building the grid is not counted as an unsaved change.
    MessagesChanged = false;
}

TfrmMessage::~TfrmMessage() = default;

// ---- grid --------------------------------------------------------------------

int TfrmMessage::messageCount() const { return grdData->rowCount(); }

// n is the 1-based message number; a cell with no item reads as empty text.
QString TfrmMessage::cell(int n, int column) const
{
    const QTableWidgetItem* item = grdData->item(n - 1, column);
    return item ? item->text() : QString();
}

// A missing item is created on demand; every column except data and notes is centred.
void TfrmMessage::setCell(int n, int column, const QString& text)
{
    QTableWidgetItem* item = grdData->item(n - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        grdData->setItem(n - 1, column, item);
    }
    item->setText(text);
    switch (column) {
    case colMsg:
    case colStart:
    case colAddress:
    case colRW:
    case colStop:
    case colDelay:
        item->setTextAlignment(Qt::AlignCenter);
        break;
    default:
        break;
    }
}

// A row outside the grid gives all-empty cells, which isEmpty reports as empty.
expert::TGridRecord TfrmMessage::rowCells(int n) const
{
    if (n < 1 || n > messageCount())
        return {};
    // The order follows TGridRecord: address, R/W, data, stop, delay, notes.
    return {cell(n, colAddress), cell(n, colRW), cell(n, colData),
            cell(n, colStop), cell(n, colDelay), cell(n, colNotes)};
}

// A row outside the grid is ignored without notice.
void TfrmMessage::setRowCells(int n, const TGridRecord& cells)
{
    if (n < 1 || n > messageCount())
        return;
    setCell(n, colAddress, cells.Address);
    setCell(n, colRW, cells.RW);
    setCell(n, colData, cells.DataString);
    setCell(n, colStop, cells.Stop);
    setCell(n, colDelay, cells.DelayTime);
    setCell(n, colNotes, cells.Comments);
}

// Every row gets its number and "ST" again; missing items are filled so each cell has one.
void TfrmMessage::renumberRows()
{
    for (int n = 1; n <= messageCount(); ++n) {
        setCell(n, colMsg, QString::number(n));
        setCell(n, colStart, QStringLiteral("ST"));
        for (int c = colAddress; c < kColumns; ++c)
            if (!grdData->item(n - 1, c))
                setCell(n, c, QString());
    }
}

// Contents are cleared, the row count set, numbers rewritten, I2C_Message_Data value-initialized,
// and message 1 selected, in that order.
void TfrmMessage::resetGrid(int rows)
{
    grdData->clearContents();
    grdData->setRowCount(rows);
    renumberRows();
    I2C_Message_Data = {};
    selectMessage(1);
}

int TfrmMessage::currentMessage() const
{
    const int row = grdData->currentRow();
    // No current row counts as message 1.
    return row < 0 ? 1 : row + 1;
}

void TfrmMessage::selectMessage(int n)
{
    // Kept between 1 and the row count (at least 1 even for an empty grid); the current column is
    // kept.
    n = std::clamp(n, 1, std::max(1, messageCount()));
    grdData->setCurrentCell(n - 1, std::max(0, grdData->currentColumn()));
    grdDataSelectCell();
}

void TfrmMessage::grdDataSelectCell()
{
    ActiveMessage = currentMessage();
    // Two digits with a leading zero: message 7 shows "Active Msg. = 07".
    edtRow->setText(QStringLiteral("Active Msg. = %1").arg(ActiveMessage, 2, 10, QLatin1Char('0')));
}

// ---- sequence ----------------------------------------------------------------

int TfrmMessage::sequenceCount() const { return core::expert::sequenceCount(edtSequence->text()); }

void TfrmMessage::setSequence(const std::vector<int>& entries)
{
    // Text and array come from the same list, so the count read from the
    // text always matches the array.
    const size_t count = std::min(entries.size(), size_t(expert::kMaxSequence));
    // Entries beyond 64 are dropped, so a list of 70 keeps its first 64.
    const std::vector<int> kept(entries.begin(), entries.begin() + ptrdiff_t(count));
    // Cleared first, so slots past the new count hold no entries from an earlier sequence.
    SequencerArray = {};
    for (size_t i = 0; i < count; ++i)
        SequencerArray[i] = uint32_t(std::clamp(kept[i], 1, expert::kMaxMessages));
    edtSequence->setText(expert::sequenceText(kept));
}

// ---- sending -----------------------------------------------------------------

uint8_t TfrmMessage::applyIgnoreAck(uint8_t status) const
{
    // The status bar keeps the text of 1; the run goes on.
    return btnIgnore->isChecked() && status == 1 ? 0 : status;
}

// The guard holds for the whole exchange. The written length is the record's low length byte plus
// the five header bytes: 3 data bytes send 8 bytes. The raw status goes to ErrorMessage before the
// Ignore Ack mapping.
uint8_t TfrmMessage::SendMessage(int n)
{
    const auto disabled = m_sendGuard.hold();  // Disable ... Enable
    const MessageRecord& rec = record(n);
    const int length = rec[3] + 5;
    uint8_t status = kWriteFailed;
    // The reply is read only after the whole record was written; otherwise the status stays
    // kWriteFailed.
    if (host().UsbBulkWrite(length, rec.data()) == length) {
        uint8_t reply[core::i2c::kWriteReplyLength] = {};
        const int got = host().UsbBulkRead(core::i2c::kWriteReplyLength, reply);
        status = core::replyStatus(reply, got, 0, kWriteFailed);
    }
    host().ErrorMessage(status);
    return applyIgnoreAck(status);
}

// Only the five header bytes are written; the reply is count + 1 bytes, a status byte followed by
// the data.
uint8_t TfrmMessage::ReceiveMessage(int n)
{
    const MessageRecord& rec = record(n);
    const int count = rec[3];
    uint8_t status = kReadFailed;
    if (host().UsbBulkWrite(5, rec.data()) == 5) {
        // Zero-filled so bytes the device does not send read as 0.
        std::vector<uint8_t> reply(size_t(count) + 1, 0);
        const int got = host().UsbBulkRead(count + 1, reply.data());
        // Nothing, or a success without all its data, is no reply.
        status = core::replyStatus(reply.data(), got, count, kReadFailed);
        // The data cell is rewritten only when the whole reply came back and the row still exists:
        // for count 3, got must be 4, and bytes 1 to 3 become the text.
        if (got == count + 1 && n <= messageCount())
            setCell(n, colData, expert::dataText(reply.data() + 1, count));
    }
    host().ErrorMessage(status);
    return applyIgnoreAck(status);
}

uint8_t TfrmMessage::sendByText(int n)
{
    // Only the exact text "Write" writes; empty or any other R/W text is sent as a read.
    return cell(n, colRW) == u"Write" ? SendMessage(n) : ReceiveMessage(n);
}

uint8_t TfrmMessage::sendByRecord(int n)
{
    // Bit 0x20 of the command byte selects a read; the grid text is not consulted.
    return (record(n)[1] & 0x20) ? ReceiveMessage(n) : SendMessage(n);
}

void TfrmMessage::delayAfter(int n)
{
    if (n < 1 || n > messageCount())
        return;
    // The delay text is read through core::expert::delayMs; zero or less adds no wait.
    if (const int ms = core::expert::delayMs(cell(n, colDelay)); ms > 0)
        wait(ms);
}

void TfrmMessage::sendOne()
{
    const int n = currentMessage();
    // A row past the end or with no address sends nothing and reports nothing.
    if (n > messageCount() || cell(n, colAddress).isEmpty())
        return;
    sendByText(n);
}

void TfrmMessage::sendAll()
{
    uint8_t status = 0;
    bool sentAny = false;
    bool failed = false;
    asLongRun([&] {
        for (int n = 1; n <= messageCount(); ++n) {
            // Rows with an empty data cell are skipped, reads included.
            if (cell(n, colData).isEmpty())
                continue;
            showSending(QStringLiteral("Sending Msg# %1").arg(n));
            status = sendByText(n);
            sentAny = true;
            // The run stops at the first status keepsGoing rejects; "Done" then is not shown.
            if (!keepsGoing(status)) {
                failed = true;
                break;
            }
            delayAfter(n);
        }
    });
    if (!failed)
        lblSending->setText(QStringLiteral("Done"));
    // Nothing sent, nothing to report.
    if (sentAny)
        host().ErrorMessage(status);
}

bool TfrmMessage::sequencePass(int count, uint8_t& status, bool& sentAny)
{
    // The count is capped at 64 entries, and the loop ends as soon as nextMessage returns false.
    for (int i = 1; i <= count && i <= expert::kMaxSequence && nextMessage(); ++i) {
        const int n = int(SequencerArray[size_t(i - 1)]);
        showSending(QStringLiteral("Sending Msg # %1").arg(n));
        // The sending label is updated before the check, so an entry outside 1 to 64 or with an
        // empty record (byte 0 = 0) is shown but skipped.
        if (n < 1 || n > expert::kMaxMessages || record(n)[0] == 0)
            continue;
        status = sendByRecord(n);
        sentAny = true;
        if (!keepsGoing(status))
            return false;
        delayAfter(n);
    }
    return true;
}

// "Done" is shown even when the pass stopped on a failing status.
void TfrmMessage::sendSequence()
{
    uint8_t status = 0;
    bool sentAny = false;
    asLongRun([&] { sequencePass(sequenceCount(), status, sentAny); });
    lblSending->setText(QStringLiteral("Done"));
    if (sentAny)
        host().ErrorMessage(status);
}

// Each pass starts with its own status and reports Stopped, Sent, or Idle when no entry was sent.
expertkit::ContinuousSending::Pass TfrmMessage::ContinuousSequence()
{
    // The entries are counted once, at the start of each pass.
    uint8_t status = 0;
    bool sentAny = false;
    if (!sequencePass(sequenceCount(), status, sentAny))
        return expertkit::ContinuousSending::Pass::Stopped;
    return sentAny ? expertkit::ContinuousSending::Pass::Sent : expertkit::ContinuousSending::Pass::Idle;
}

// ---- trigger and input pin ---------------------------------------------------

void TfrmMessage::btnTriggerHighClick()
{
    // The label changes whether or not the packet was written.
    const auto packet = core::i2c::simple(core::i2c::cmdTriggerHigh);
    host().UsbBulkWrite(int(packet.size()), packet.data());
    lblTriggerOut->setText(QStringLiteral("GPIO High"));
}

void TfrmMessage::btnTriggerLowClick()
{
    const auto packet = core::i2c::simple(core::i2c::cmdTriggerLow);
    host().UsbBulkWrite(int(packet.size()), packet.data());
    lblTriggerOut->setText(QStringLiteral("GPIO Low"));
}

// Any short write or read shows no value for the input pin.
void TfrmMessage::btnReadClick()
{
    const auto packet = core::i2c::simple(core::i2c::cmdReadInput);
    uint8_t value = 0;
    const bool ok = host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size()) &&
                    host().UsbBulkRead(1, &value) == 1;
    expertkit::showInputState(*lblTrigger, ok ? std::optional<uint8_t>(value) : std::nullopt);
}

// ---- row editing -------------------------------------------------------------

void TfrmMessage::shiftRecordsDown(int from)
{
    // Makes room at from: record 64 is dropped, each record from from up moves one place higher,
    // and the slot at from is zeroed. For from = 3, 4 takes 3, 5 takes 4, and so on.
    for (int n = expert::kMaxMessages; n > from; --n)
        record(n) = record(n - 1);
    record(from) = {};
}

// Closes the gap at from: each later record moves one place lower and record 64 is zeroed.
void TfrmMessage::shiftRecordsUp(int from)
{
    for (int n = from; n < expert::kMaxMessages; ++n)
        record(n) = record(n + 1);
    record(expert::kMaxMessages) = {};
}

// Grid row and record go together so row n keeps record n.
void TfrmMessage::removeRow(int n)
{
    grdData->removeRow(n - 1);
    shiftRecordsUp(n);
}

// Blocked while sending or at 64 rows. The new row goes after the current one: with message 2
// current, the new row is 3 and records from 3 move down.
void TfrmMessage::btnAddRowClick()
{
    if (sending() || messageCount() >= expert::kMaxMessages)
        return;
    const int current = currentMessage();
    const int inserted = current + 1;
    grdData->insertRow(inserted - 1);
    renumberRows();
    shiftRecordsDown(inserted);
    MessagesChanged = true;
}

void TfrmMessage::btnDeleteRowClick()
{
    // At least one row always stays.
    if (sending() || messageCount() <= 1)
        return;
    const int current = currentMessage();
    removeRow(current);
    renumberRows();
    // The selection stays at the same number, or moves to the new last row.
    selectMessage(std::min(current, messageCount()));
    MessagesChanged = true;
}

void TfrmMessage::btnClearRowClick()
{
    if (sending())
        return;
    // Both the cells and the record of the current row are emptied.
    const int n = currentMessage();
    setRowCells(n, {});
    record(n) = {};
    MessagesChanged = true;
}

void TfrmMessage::btnCopyClick() { CopiedRow = rowCells(currentMessage()); }

// An empty copied row zeroes the record; otherwise buildRecord fills it, and when the text does
// not convert the record keeps its former bytes.
void TfrmMessage::btnPasteClick()
{
    // Nothing copied yet: nothing to paste.
    if (sending() || !CopiedRow)
        return;
    const int n = currentMessage();
    setRowCells(n, *CopiedRow);
    if (CopiedRow->isEmpty())
        record(n) = {};
    else
        expert::buildRecord(*CopiedRow, record(n));
    MessagesChanged = true;
}

void TfrmMessage::btnCompressClick()
{
    if (sending())
        return;
    // Walking from the bottom keeps the numbers of rows not yet visited; the last remaining row is
    // never removed.
    for (int n = messageCount(); n >= 1; --n)
        if (messageCount() > 1 && rowCells(n).isEmpty())
            removeRow(n);
    renumberRows();
    selectMessage(std::min(currentMessage(), messageCount()));
    MessagesChanged = true;
}

// ---- editors -----------------------------------------------------------------

ExpertMessageEditor* TfrmMessage::createMessageEditor() { return new TfrmEditor(*this); }

ExpertSequenceEditor* TfrmMessage::createSequenceEditor() { return new TfrmSequenceEditor(*this); }

// The cast relies on the editor having been made by createMessageEditor.
TfrmEditor* TfrmMessage::frmEditor() const { return static_cast<TfrmEditor*>(messageEditor()); }

TfrmSequenceEditor* TfrmMessage::frmSequenceEditor() const
{
    return static_cast<TfrmSequenceEditor*>(sequenceEditor());
}

// ---- files -------------------------------------------------------------------

QByteArray TfrmMessage::fileBytes() const
{
    // Every row is passed, empty ones included; the writer leaves empty rows out.
    std::vector<TGridRecord> rows;
    for (int n = 1; n <= messageCount(); ++n)
        rows.push_back(rowCells(n));
    return expert::writeExpertModeFile(rows, sequence());
}

void TfrmMessage::fileError(const QString& text)
{
    // The status bar is refreshed after the message is shown.
    host().services().message(text);
    host().pnlStatusBar().refresh();
}

bool TfrmMessage::loadFile(const QByteArray& bytes)
{
    const expert::ExpertFileResult result = expert::parseExpertModeFile(bytes);
    // A refused file leaves the grid, records and sequence as they were.
    if (!result.file)
        return false;
    const expert::ExpertModeFile& file = *result.file;
    // No record of the previous list stays behind for a sequence to send.
    resetGrid(std::max<int>(1, int(file.messages.size())));
    for (size_t i = 0; i < file.messages.size(); ++i) {
        const int n = int(i) + 1;
        setRowCells(n, file.messages[i]);
        expert::buildRecord(file.messages[i], record(n));
    }
    // A file without a "Sequence:" line reparses the current sequence text; text that does not
    // parse becomes an empty sequence.
    if (file.sequence)
        setSequence(file.sequenceEntries);
    else
        setSequence(expert::parseSequenceText(sequence()).value_or(std::vector<int>{}));
    return true;
}

// ---- closing -----------------------------------------------------------------

void TfrmMessage::mnuCloseAllClick()
{
    // Without a containing MDI area only this window closes.
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        closeOwnWindow();
        return;
    }
    const auto list = area->subWindowList();
    // Sub-windows close from the end of the list backwards.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->close();
    // A child that refused to close keeps the window items.
    if (area->subWindowList().isEmpty()) {
        // Warnings and menus are reset only once every window has closed.
        host().ResetWarning();
        host().DisableMenus();
    }
}

// ---- registration --------------------------------------------------------------

void registerExpertWindows(WindowRegistry& registry, I2cBus&)
{
    // The factory leaves the bus unused and builds only the window.
    registry.add(QStringLiteral("TfrmMessage"), [](Host& h) { return new TfrmMessage(h); });
}

} // namespace i2c
