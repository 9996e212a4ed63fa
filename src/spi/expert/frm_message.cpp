/*
 * Implements SPI Expert Mode on the shared expert window base. Grid rows come in pairs: row 2n-2
 * is message n's MOSI row and row 2n-1 its MISO row. I2C_Message_Data holds one packet per message
 * at index n-1, so adding, deleting and compressing must move rows and records together. A send
 * copies a record's packet to the bus, sets its command byte from the current slave select and
 * writes the reply into the MISO row. Files go through the SPI data file parser and writer.
 */
#include "spi/expert/frm_message.h"
#include "spi/expert/expert_windows.h"

#include "core/expert_text.h"
#include "core/status.h"
#include "bus/spi/spi_bus.h"
#include "spi/expert/frm_editors.h"
#include "widgets/host.h"
#include "widgets/services.h"
#include "widgets/style.h"
#include "widgets/window_registry.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

namespace spi {

namespace {

using namespace core::spiexpert;
using Pass = expertkit::ContinuousSending::Pass;

// Used as both failure statuses of transact, so any failed send reports this value.
constexpr uint8_t kNotSent = core::status::HardwareNotDetected;
// Command and level bytes used only by btnTriggerClick and btnReadClick.
constexpr uint8_t cmdGpioWrite = 0xC2;
constexpr uint8_t cmdReadInput = 0x83;
constexpr uint8_t kGpio4High = 0x3F;
constexpr uint8_t kGpio4Low = 0x2F;

// The captions and starting texts the base window puts on its menus, tool buttons and fields.
ExpertWindow::Texts texts()
{
    ExpertWindow::Texts t;
    t.caption = QStringLiteral("SPI Expert Mode");
    t.columns = {QStringLiteral("Msg #"), QStringLiteral("I/O"), QStringLiteral("Data"), QStringLiteral("Delay"),
                 QStringLiteral("Notes")};
    t.saveItem = QStringLiteral("Save As..");
    t.clearItemName = QStringLiteral("mnuClear");
    t.copyHint = QStringLiteral("Copy MOSI Row Data");
    t.pasteHint = QStringLiteral("Paste MOSI Row Data");
    t.sendOneHint = QStringLiteral("Send Message");
    t.sendAllHint = QStringLiteral("Send All");
    t.sequenceHint = QStringLiteral("Send Sequence");
    t.continuousHint = expertkit::kSendContinuously;
    t.triggerHighHint = QStringLiteral("Set Trigger Out High");
    t.triggerLowHint = QStringLiteral("Set Trigger Low");
    t.triggerOut = QStringLiteral("GPIO4 ?");
    t.activeMessage = QStringLiteral("Active Msg. = 1");
    t.sequence = QStringLiteral("01,02,03,04,05,06,07,08,09,10");
    return t;
}

} // namespace

// One copy buffer for every SPI Expert window, so a row copied in one window can be pasted in
// another.
std::optional<TGridRecord> TfrmMessage::CopiedRow;

TfrmMessage::TfrmMessage(Host& host, SpiBus& bus, QWidget* parent) : ExpertWindow(host, texts(), parent), m_bus(bus)
{
    // What the last send reported stays in the status bar after closing.
    setKeepsStatusOnDestroy(true);

    mnuClearMISO = new QAction(QStringLiteral("Clear MISO rows"), this);
    mnuClearMISO->setObjectName(QStringLiteral("mnuClearMISO"));
    connect(mnuClearMISO, &QAction::triggered, this, &TfrmMessage::btnClearMISOClick);
    // Clear MISO rows is placed before Copy Row in the Edit menu.
    mnuEdit->insertAction(mnuCopyRow, mnuClearMISO);
    btnClearMISO = expertkit::addButton(tlbMain, QStringLiteral("btnClearMISO"), QStringLiteral("Clear MISO"),
                                        QStringLiteral("Clear all MISO rows"));
    insertAfter(btnClearRow, btnClearMISO);
    connect(btnClearMISO, &QToolButton::clicked, this, &TfrmMessage::btnClearMISOClick);

    // The trigger output sits beside the send commands, after a separator;
    // the input pin bar is hidden by the launcher.
    auto* line = new QFrame(tlbSend);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    insertAfter(btnSendContinuous, line);
    insertAfter(line, tlbTriggerOut);
    insertAfter(tlbTriggerOut, tlbTriggerIn);
    lblTriggerOut->setMargin(4);
    lblTrigger->setMargin(4);
    // The level is read from each button's Tag property at click time; btnTriggerClick treats 1 as
    // high and any other value as low.
    connect(btnTriggerHigh, &QToolButton::clicked, this,
            [this] { btnTriggerClick(btnTriggerHigh->property("Tag").toInt()); });
    connect(btnTriggerLow, &QToolButton::clicked, this,
            [this] { btnTriggerClick(btnTriggerLow->property("Tag").toInt()); });

    // Both widths are measured on the widest text either field can show, message 64 being the
    // highest number.
    edtRow->setMinimumWidth(edtRow->fontMetrics().horizontalAdvance(QStringLiteral("Active Msg. = 64")) + 12);
    lblSending->setMinimumWidth(lblSending->fontMetrics().horizontalAdvance(QStringLiteral("Sending Msg # 99")) + 12);
    grdData->setWordWrap(false);
    // Data takes the width left whenever the visible part of the grid
    // changes (window size, a scroll bar coming or going).
    grdData->viewport()->installEventFilter(this);
    // fitColumns runs here once; after that the viewport's resize events call it again.
    fitColumns();
    // FormCreate
    resetList(kNewMessages);
    // The starting list counts as unchanged, so closing at once does not ask about unsaved
    // messages.
    MessagesChanged = false;
}

TfrmMessage::~TfrmMessage() = default;

void TfrmMessage::fitColumns()
{
    // Fixed columns take what their texts need; Data takes what is left.
    QHeaderView* header = grdData->horizontalHeader();
    const QFontMetrics fm = grdData->fontMetrics();
    const int pad = 16;
    const int c0 = std::max(header->sectionSizeHint(colMsg), fm.horizontalAdvance(QStringLiteral("64")) + pad);
    const int c1 = std::max(header->sectionSizeHint(colIO), fm.horizontalAdvance(QStringLiteral("MISO")) + pad);
    const int c3 = std::max(header->sectionSizeHint(colDelay), fm.horizontalAdvance(QStringLiteral("60000")) + pad);
    const int c4 = std::max(header->sectionSizeHint(colNotes), 220);
    grdData->setColumnWidth(colMsg, c0);
    grdData->setColumnWidth(colIO, c1);
    grdData->setColumnWidth(colDelay, c3);
    grdData->setColumnWidth(colNotes, c4);
    // Example: a 900-pixel viewport with fixed columns of 40, 60, 70 and 220 leaves 510 for Data.
    // If the room is less than six bytes of text, Data keeps that minimum and the grid scrolls
    // sideways.
    const int room = grdData->viewport()->width() - c0 - c1 - c3 - c4;
    grdData->setColumnWidth(colData, std::max(room, fm.horizontalAdvance(QStringLiteral("00,00,00,00,00,00")) + pad));
}

// ---- grid --------------------------------------------------------------------

int TfrmMessage::messageCount() const { return grdData->rowCount() / 2; }

QString TfrmMessage::cell(int row, int column) const
{
    const QTableWidgetItem* item = grdData->item(row, column);
    // A cell with no item reads as empty.
    return item ? item->text() : QString();
}

void TfrmMessage::setCell(int row, int column, const QString& text)
{
    // Items are created as they are needed, so writing to a new row works.
    QTableWidgetItem* item = grdData->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grdData->setItem(row, column, item);
    }
    item->setText(text);
}

TGridRecord TfrmMessage::rowCells(int row) const
{
    return {cell(row, colData), cell(row, colDelay), cell(row, colNotes)};
}

void TfrmMessage::setRowCells(int row, const TGridRecord& cells)
{
    setCell(row, colData, cells.DataString);
    setCell(row, colDelay, cells.DelayTime);
    setCell(row, colNotes, cells.Comments);
}

TGridRecord TfrmMessage::mosiRow(int n) const
{
    // Message numbers start at 1; any number outside the list gives an empty record.
    return n >= 1 && n <= messageCount() ? rowCells(2 * n - 2) : TGridRecord{};
}

TGridRecord TfrmMessage::misoRow(int n) const
{
    return n >= 1 && n <= messageCount() ? rowCells(2 * n - 1) : TGridRecord{};
}

void TfrmMessage::setMosiRow(int n, const TGridRecord& cells)
{
    // A number outside the list is ignored.
    if (n >= 1 && n <= messageCount())
        setRowCells(2 * n - 2, cells);
}

void TfrmMessage::RefreshGrid()
{
    // Spans are dropped first because inserted or removed rows shift them. Each Msg # cell is then
    // spanned again over its MOSI and MISO rows.
    grdData->clearSpans();
    for (int n = 1; n <= messageCount(); ++n) {
        const int mosi = 2 * n - 2;
        setCell(mosi, colMsg, QString::number(n));
        grdData->item(mosi, colMsg)->setTextAlignment(Qt::AlignCenter);
        grdData->setSpan(mosi, colMsg, 2, 1);
        setCell(mosi, colIO, QStringLiteral("MOSI"));
        grdData->item(mosi, colIO)->setForeground(slate::oliveText());
        setCell(mosi + 1, colIO, QStringLiteral("MISO"));
        // Empty items are created for the data, delay and notes cells of both rows, so every cell
        // of the pair exists as an item.
        for (int row : {mosi, mosi + 1})
            for (int c = colData; c < kColumns; ++c)
                if (!grdData->item(row, c))
                    setCell(row, c, QString());
    }
    grdData->viewport()->update();
}

void TfrmMessage::resetList(int messages)
{
    grdData->clearContents();
    grdData->setRowCount(2 * messages);
    RefreshGrid();
    // All records are emptied, including those past the new row count.
    I2C_Message_Data = {};
    selectMessage(1);
}

int TfrmMessage::currentMessage() const
{
    const int row = grdData->currentRow();
    // Rows 4 and 5 both belong to message 3. With no current row, message 1 is used.
    return row < 0 ? 1 : row / 2 + 1;
}

// With no current row, currentRow is -1 and -1 % 2 is -1, so that case counts as MOSI.
bool TfrmMessage::onMisoRow() const { return grdData->currentRow() % 2 == 1; }

void TfrmMessage::selectMessage(int n, bool miso)
{
    // Even an empty list clamps to message 1.
    n = std::clamp(n, 1, std::max(1, messageCount()));
    grdData->setCurrentCell(2 * n - 2 + (miso ? 1 : 0), colData);
    grdDataSelectCell();
}

void TfrmMessage::grdDataSelectCell()
{
    RowPointer = uint32_t(currentMessage());
    edtRow->setText(QStringLiteral("Active Msg. = %1").arg(RowPointer));
}

void TfrmMessage::setSequence(const QString& text) { edtSequence->setText(text); }

// ---- sending -----------------------------------------------------------------

uint8_t TfrmMessage::command() const { return uint8_t(kTransfer | m_bus.SlaveSelect); }

uint8_t TfrmMessage::ReceiveMessage(uint32_t Row)
{
    // Row is a message number, and records exist for all kMaxMessages. A sequence can therefore
    // send a message that has no row in the grid.
    MessageRecord& rec = record(int(Row));
    const int n = rec[3];
    // Byte 1 is rewritten on every send, so a slave select changed in the main window applies
    // without rebuilding the records.
    rec[1] = command();
    // The packet is the record's first n + 4 bytes; a 3-byte message sends 7 bytes. The bus is
    // asked for n reply bytes.
    const std::vector<uint8_t> packet(rec.begin(), rec.begin() + n + 4);
    // What came back on MISO while the bytes went out, as many as were sent.
    const SpiBus::Reply reply = m_bus.transact(packet, n, kNotSent, kNotSent);
    if (!reply.ok())
        return reply.status;
    // The reply is shown only if the message has a MISO row.
    if (int(Row) <= messageCount())
        setCell(2 * int(Row) - 1, colData, core::expert::dataText(reply.data));
    return 0;
}

int TfrmMessage::delayOf(int n) const
{
    // A delay is read only for messages in the grid; any other message waits 0 ms.
    return n >= 1 && n <= messageCount() ? core::expert::delayMs(cell(2 * n - 2, colDelay)) : 0;
}

void TfrmMessage::sendOne()
{
    const int n = currentMessage();
    // The outcome is not reported.
    if (n <= messageCount() && record(n)[3] != 0)
        ReceiveMessage(uint32_t(n));
}

void TfrmMessage::sendAll()
{
    std::optional<uint8_t> result;
    bool passed = true;
    // Messages with no bytes are skipped. The first failed send stops the loop, and "Done" is then
    // not shown.
    asLongRun([&] {
        for (int n = 1; n <= messageCount(); ++n) {
            if (record(n)[3] == 0)
                continue;
            result = ReceiveMessage(uint32_t(n));
            if (*result != 0) {
                passed = false;
                break;
            }
            // The wait also follows the last message. The label is updated before the wait starts.
            if (const int ms = delayOf(n); ms > 0) {
                showSending(QStringLiteral("Sent Msg # %1").arg(n));
                wait(ms);
            }
        }
    });
    if (passed)
        lblSending->setText(QStringLiteral("Done"));
    // Nothing sent, nothing to report.
    if (result)
        host().ErrorMessage(*result);
}

bool TfrmMessage::sequencePass(bool& sentAny)
{
    const QString text = sequence();
    const int count = core::expert::sequenceCount(text);
    // The pass also ends early as soon as nextMessage() returns false.
    for (int i = 0; i < count && nextMessage(); ++i) {
        // An entry that is no number is passed over.
        const auto entry = core::expert::sequenceEntry(text, i);
        if (!entry)
            continue;
        const int n = *entry;
        // Entries outside 1 to kMaxMessages, or naming a message with no bytes, send nothing and
        // do not set sentAny.
        if (n >= 1 && n <= kMaxMessages && record(n)[3] != 0) {
            sentAny = true;
            if (ReceiveMessage(uint32_t(n)) != 0)
                return false;
            if (const int ms = delayOf(n); ms > 0)
                wait(ms);
        }
        // This label follows every numbered entry, including one that sent nothing.
        showSending(QStringLiteral("Sending Msg # %1").arg(n));
    }
    return true;
}

void TfrmMessage::sendSequence()
{
    // Neither the outcome nor "Done" is shown.
    bool sentAny = false;
    // Neither the pass's result nor sentAny is used here.
    asLongRun([&] { sequencePass(sentAny); });
}

Pass TfrmMessage::continuousPass()
{
    bool sentAny = false;
    // A failed send stops the continuous run; a pass that sent nothing is reported as Idle.
    if (!sequencePass(sentAny))
        return Pass::Stopped;
    return sentAny ? Pass::Sent : Pass::Idle;
}

// ---- trigger and input pin ---------------------------------------------------

void TfrmMessage::btnTriggerClick(int Tag)
{
    // The label is repainted at once, so it shows the new level before the transfer runs.
    lblTriggerOut->setText(Tag == 1 ? QStringLiteral("GPIO4 High") : QStringLiteral("GPIO4 Low"));
    lblTriggerOut->repaint();
    // The reply is read and not used.
    m_bus.transact({0x01, cmdGpioWrite, Tag == 1 ? kGpio4High : kGpio4Low}, 1);
}

void TfrmMessage::btnReadClick()
{
    const SpiBus::Reply reply = m_bus.transact({0x01, cmdReadInput}, 1);
    // The input state is shown only when the read succeeded; otherwise it is shown as unknown.
    expertkit::showInputState(*lblTrigger, reply.ok() ? std::optional<uint8_t>(reply.data[0]) : std::nullopt);
}

// ---- row editing -------------------------------------------------------------

void TfrmMessage::btnAddRowClick()
{
    // Nothing changes while a send is running or once kMaxMessages is reached.
    if (sending() || messageCount() >= kMaxMessages)
        return;
    const int active = currentMessage();
    // Both rows go in at index 2 * active, so the new pair becomes message active + 1. With
    // message 3 active, rows 6 and 7 are new, record 4 is emptied and the old record 4 moves to 5.
    grdData->insertRow(2 * active);
    grdData->insertRow(2 * active);
    for (int m = kMaxMessages; m > active + 1; --m)
        record(m) = record(m - 1);
    record(active + 1) = {};
    RefreshGrid();
    MessagesChanged = true;
}

void TfrmMessage::removeMessage(int n)
{
    // The MISO row is removed first, so the MOSI row's index is still correct when it is removed.
    grdData->removeRow(2 * n - 1);
    grdData->removeRow(2 * n - 2);
    // Records after n move down one place, and the freed last record is emptied.
    for (int m = n; m < kMaxMessages; ++m)
        record(m) = record(m + 1);
    record(kMaxMessages) = {};
}

void TfrmMessage::btnDeleteRowClick()
{
    // At least one message always stays in the list.
    if (sending() || messageCount() <= 1)
        return;
    const int active = currentMessage();
    removeMessage(active);
    RefreshGrid();
    // The last one gone: the one before it becomes active.
    selectMessage(std::min(active, messageCount()));
    MessagesChanged = true;
}

void TfrmMessage::mnuClearClick()
{
    if (sending())
        return;
    // With no current row, row 0 (message 1's MOSI row) is cleared.
    const int row = std::max(0, grdData->currentRow());
    setRowCells(row, {});
    // The record goes with the MOSI row it was built from; clearing the
    // received bytes leaves the message as it is.
    if (!onMisoRow())
        record(currentMessage()) = {};
    MessagesChanged = true;
}

void TfrmMessage::btnClearMISOClick()
{
    if (sending())
        return;
    for (int n = 1; n <= messageCount(); ++n)
        setRowCells(2 * n - 1, {});
}

void TfrmMessage::btnCopyClick()
{
    if (sending())
        return;
    // This copies whichever row the cursor is on, so a MISO row's received bytes can be copied and
    // pasted as a message.
    CopiedRow = rowCells(std::max(0, grdData->currentRow()));
    MessagesChanged = true;
}

void TfrmMessage::btnPasteClick()
{
    // Nothing copied yet: nothing to paste.
    if (sending() || !CopiedRow)
        return;
    // The record is rebuilt from the copied text with the current command. Text that does not
    // parse leaves the row and the record unchanged.
    const auto built = recordFromText(CopiedRow->DataString, command());
    if (!built) {
        host().services().message(
            QStringLiteral("\"%1\" is not a list of up to 129 hex bytes.").arg(CopiedRow->DataString));
        return;
    }
    const int n = currentMessage();
    setMosiRow(n, *CopiedRow);
    record(n) = *built;
    MessagesChanged = true;
}

void TfrmMessage::btnCompressClick()
{
    if (sending())
        return;
    // The loop runs from the last message to the first, so a removal never renumbers a message not
    // yet checked. The count check stops it from removing the only message left.
    for (int n = messageCount(); n >= 1; --n)
        if (messageCount() > 1 && mosiRow(n).isEmpty())
            removeMessage(n);
    RefreshGrid();
    selectMessage(1);
    MessagesChanged = true;
}

// ---- editors -----------------------------------------------------------------

ExpertMessageEditor* TfrmMessage::createMessageEditor() { return new TfrmEditor(*this); }

ExpertSequenceEditor* TfrmMessage::createSequenceEditor() { return new TfrmSequenceEditor(*this); }

// The cast holds because createMessageEditor only creates TfrmEditor.
TfrmEditor* TfrmMessage::frmEditor() const { return static_cast<TfrmEditor*>(messageEditor()); }

TfrmSequenceEditor* TfrmMessage::frmSequenceEditor() const
{
    return static_cast<TfrmSequenceEditor*>(sequenceEditor());
}

bool TfrmMessage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter passes every event on to the base after handling, so the viewport still resizes
    // normally.
    if (watched == grdData->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return ExpertWindow::eventFilter(watched, event);
}

// ---- files -------------------------------------------------------------------

QByteArray TfrmMessage::fileBytes() const
{
    // All grid rows are saved in their MOSI, MISO order, received bytes included.
    std::vector<TGridRecord> rows;
    for (int row = 0; row < grdData->rowCount(); ++row)
        rows.push_back(rowCells(row));
    return writeSpiDataFile(rows, sequence());
}

void TfrmMessage::fileError(const QString& text) { host().services().error(text); }

bool TfrmMessage::loadFile(const QByteArray& bytes)
{
    // Records are built with the current slave select. A file that does not parse returns false
    // and leaves the grid as it was.
    const SpiFileResult result = parseSpiDataFile(bytes, m_bus.SlaveSelect);
    if (!result.file)
        return false;
    const SpiDataFile& file = *result.file;
    grdData->clearContents();
    grdData->setRowCount(int(file.rows.size()));
    I2C_Message_Data = {};
    for (size_t row = 0; row < file.rows.size(); ++row)
        setRowCells(int(row), file.rows[row]);
    for (size_t i = 0; i < file.records.size(); ++i)
        I2C_Message_Data[i] = file.records[i];
    // A file without a sequence keeps the sequence already shown.
    if (file.sequence)
        setSequence(*file.sequence);
    RefreshGrid();
    selectMessage(1);
    return true;
}

// ---- registration --------------------------------------------------------------

void registerExpertWindows(WindowRegistry& registry, SpiBus& bus)
{
    // The bus is captured by reference, so it has to outlive every window this factory creates.
    registry.add(QStringLiteral("TfrmMessage"), [&bus](Host& h) { return new TfrmMessage(h, bus); });
}

} // namespace spi
