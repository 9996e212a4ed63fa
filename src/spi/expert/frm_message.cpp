#include "spi/expert/frm_message.h"
#include "spi/expert/expert_windows.h"

#include "core/expert_text.h"
#include "core/status.h"
#include "spi/bus/spi_bus.h"
#include "spi/expert/frm_editors.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"
#include "widgets/style.h"
#include "widgets/window_registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace spi {

namespace {

using namespace core::spiexpert;
using Pass = expertkit::ContinuousSending::Pass;

const QString kCaption = QStringLiteral("SPI Expert Mode");
constexpr int kNewMessages = 8;
constexpr uint8_t kNotSent = core::status::HardwareNotDetected;
constexpr uint8_t cmdGpioWrite = 0xC2;
constexpr uint8_t cmdReadInput = 0x83;
constexpr uint8_t kGpio4High = 0x3F;
constexpr uint8_t kGpio4Low = 0x2F;

} // namespace

std::optional<TGridRecord> TfrmMessage::CopiedRow;

TfrmMessage::TfrmMessage(Host& host, SpiBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(kCaption);
    setStartMaximized(true);
    // What the last send reported stays in the status bar after closing.
    setKeepsStatusOnDestroy(true);
    buildControls();
    // FormCreate
    resetList(kNewMessages);
    MessagesChanged = false;
}

TfrmMessage::~TfrmMessage() = default;

// ---- building ----------------------------------------------------------------

void TfrmMessage::buildControls()
{
    using expertkit::addButton;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto action = [this](const QString& name, const QString& text, const QKeySequence& key,
                         auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Ctrl+C and Ctrl+V act on this window's rows only.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = mnuMain->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNew = action(QStringLiteral("mnuNew"), QStringLiteral("New"), {}, &TfrmMessage::btnNewClick);
    mnuOpen = action(QStringLiteral("mnuOpen"), QStringLiteral("Open"), {}, &TfrmMessage::mnuOpenClick);
    mnuSave = action(QStringLiteral("mnuSave"), QStringLiteral("Save As.."), {}, [this] { mnuSaveClick(); });
    mnuClose = action(QStringLiteral("mnuClose"), QStringLiteral("Close"), {}, &TfrmMessage::btnCloseClick);
    mnuCloseAll = action(QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"), {},
                         &TfrmMessage::mnuCloseAllClick);
    mnuExit = action(QStringLiteral("mnuExit"), QStringLiteral("Exit"), {}, &TfrmMessage::mnuExitClick);
    mnuFile->addActions({mnuNew, mnuOpen, mnuSave});
    mnuFile->addSeparator();
    mnuFile->addActions({mnuClose, mnuCloseAll});
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    mnuEdit = mnuMain->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuInsertRow = action(QStringLiteral("mnuInsertRow"), QStringLiteral("Insert Row"),
                          QKeySequence(Qt::CTRL | Qt::Key_Insert), &TfrmMessage::btnAddRowClick);
    mnuDeleteRow = action(QStringLiteral("mnuDeleteRow"), QStringLiteral("Delete Row"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmMessage::btnDeleteRowClick);
    mnuClear = action(QStringLiteral("mnuClear"), QStringLiteral("Clear current message"),
                      QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TfrmMessage::mnuClearClick);
    mnuClearMISO = action(QStringLiteral("mnuClearMISO"), QStringLiteral("Clear MISO rows"), {},
                          &TfrmMessage::btnClearMISOClick);
    mnuCopyRow = action(QStringLiteral("mnuCopyRow"), QStringLiteral("Copy Row"),
                        QKeySequence(Qt::CTRL | Qt::Key_C), &TfrmMessage::btnCopyClick);
    mnuPasteRow = action(QStringLiteral("mnuPasteRow"), QStringLiteral("Paste Row"),
                         QKeySequence(Qt::CTRL | Qt::Key_V), &TfrmMessage::btnPasteClick);
    mnuCompactRows = action(QStringLiteral("mnuCompactRows"), QStringLiteral("Compact Rows"), {},
                            &TfrmMessage::btnCompressClick);
    mnuEdit->addActions(
        {mnuInsertRow, mnuDeleteRow, mnuClear, mnuClearMISO, mnuCopyRow, mnuPasteRow, mnuCompactRows});
    layout->setMenuBar(mnuMain);


    tlbMain = expertkit::buttonRow(*this, QStringLiteral("tlbMain"));
    btnNew = addButton(tlbMain, QStringLiteral("btnNew"), QStringLiteral("New"), QStringLiteral("Open blank page"));
    btnOpen = addButton(tlbMain, QStringLiteral("btnOpen"), QStringLiteral("Open"), QStringLiteral("Open File"));
    btnSave = addButton(tlbMain, QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save As.."));
    btnClose = addButton(tlbMain, QStringLiteral("btnClose"), QStringLiteral("Close"),
                      QStringLiteral("Close Expert Mode"));
    expertkit::addSeparator(tlbMain);
    btnAddRow = addButton(tlbMain, QStringLiteral("btnAddRow"), QStringLiteral("Insert"), QStringLiteral("Insert Row"));
    btnDeleteRow = addButton(tlbMain, QStringLiteral("btnDeleteRow"), QStringLiteral("Delete"),
                          QStringLiteral("Delete Row"));
    btnClearRow = addButton(tlbMain, QStringLiteral("btnClearRow"), QStringLiteral("Clear"),
                         QStringLiteral("Clear current message (current row)"));
    btnClearMISO = addButton(tlbMain, QStringLiteral("btnClearMISO"), QStringLiteral("Clear MISO"),
                          QStringLiteral("Clear all MISO rows"));
    btnCopy = addButton(tlbMain, QStringLiteral("btnCopy"), QStringLiteral("Copy"), QStringLiteral("Copy MOSI Row Data"));
    btnPaste = addButton(tlbMain, QStringLiteral("btnPaste"), QStringLiteral("Paste"),
                      QStringLiteral("Paste MOSI Row Data"));
    btnCompress = addButton(tlbMain, QStringLiteral("btnCompress"), QStringLiteral("Compact"),
                         QStringLiteral("Compress Data"));
    static_cast<QHBoxLayout*>(tlbMain->layout())->addStretch();

    tlbSend = expertkit::buttonRow(*this, QStringLiteral("tlbSend"));
    btnSendOne = addButton(tlbSend, QStringLiteral("btnSendOne"), QStringLiteral("Send Message"),
                        QStringLiteral("Send Message"));
    btnSendAll = addButton(tlbSend, QStringLiteral("btnSendAll"), QStringLiteral("Send All"), QStringLiteral("Send All"));
    btnSequence = addButton(tlbSend, QStringLiteral("btnSequence"), QStringLiteral("Send Sequence"),
                         QStringLiteral("Send Sequence"));
    btnSendContinuous = addButton(tlbSend, QStringLiteral("btnSendContinuous"), expertkit::kSendContinuously,
                               expertkit::kSendContinuously);
    m_continuous = std::make_unique<expertkit::ContinuousSending>(host(), *this, *btnSendContinuous);
    expertkit::addSeparator(tlbSend);

    // The trigger output sits beside the send buttons; the input pin bar is
    // hidden by the launcher.
    tlbTriggerOut = new QToolBar(tlbSend);
    tlbTriggerOut->setObjectName(QStringLiteral("tlbTriggerOut"));
    btnTriggerHigh = addButton(tlbTriggerOut, QStringLiteral("btnTriggerHigh"), QStringLiteral("Trigger Out High"),
                            QStringLiteral("Set Trigger Out High"));
    btnTriggerHigh->setProperty("Tag", 1);
    btnTriggerLow = addButton(tlbTriggerOut, QStringLiteral("btnTriggerLow"), QStringLiteral("Trigger Out Low"),
                           QStringLiteral("Set Trigger Low"));
    btnTriggerLow->setProperty("Tag", 0);
    lblTriggerOut = new QLabel(QStringLiteral("GPIO4 ?"), tlbTriggerOut);
    lblTriggerOut->setObjectName(QStringLiteral("lblTriggerOut"));
    lblTriggerOut->setMargin(4);
    tlbTriggerOut->addWidget(lblTriggerOut);
    tlbSend->layout()->addWidget(tlbTriggerOut);
    tlbTriggerIn = new QToolBar(tlbSend);
    tlbTriggerIn->setObjectName(QStringLiteral("tlbTriggerIn"));
    btnRead = addButton(tlbTriggerIn, QStringLiteral("btnRead"), QStringLiteral("Read"), QStringLiteral("Read Input Pin"));
    lblTrigger = new QLabel(QStringLiteral("Input State unkown"), tlbTriggerIn);
    lblTrigger->setObjectName(QStringLiteral("lblTrigger"));
    lblTrigger->setMargin(4);
    tlbTriggerIn->addWidget(lblTrigger);
    tlbSend->layout()->addWidget(tlbTriggerIn);
    static_cast<QHBoxLayout*>(tlbSend->layout())->addStretch();
    layout->addWidget(tlbMain);
    layout->addWidget(tlbSend);

    connect(btnNew, &QToolButton::clicked, this, &TfrmMessage::btnNewClick);
    connect(btnOpen, &QToolButton::clicked, this, &TfrmMessage::mnuOpenClick);
    connect(btnSave, &QToolButton::clicked, this, [this] { mnuSaveClick(); });
    connect(btnClose, &QToolButton::clicked, this, &TfrmMessage::btnCloseClick);
    connect(btnAddRow, &QToolButton::clicked, this, &TfrmMessage::btnAddRowClick);
    connect(btnDeleteRow, &QToolButton::clicked, this, &TfrmMessage::btnDeleteRowClick);
    connect(btnClearRow, &QToolButton::clicked, this, &TfrmMessage::mnuClearClick);
    connect(btnClearMISO, &QToolButton::clicked, this, &TfrmMessage::btnClearMISOClick);
    connect(btnCopy, &QToolButton::clicked, this, &TfrmMessage::btnCopyClick);
    connect(btnPaste, &QToolButton::clicked, this, &TfrmMessage::btnPasteClick);
    connect(btnCompress, &QToolButton::clicked, this, &TfrmMessage::btnCompressClick);
    connect(btnSendOne, &QToolButton::clicked, this, &TfrmMessage::btnSendOneClick);
    connect(btnSendAll, &QToolButton::clicked, this, &TfrmMessage::btnSendAllClick);
    connect(btnSequence, &QToolButton::clicked, this, &TfrmMessage::btnSequenceClick);
    connect(btnSendContinuous, &QToolButton::clicked, this, &TfrmMessage::btnSendContinuousClick);
    connect(btnTriggerHigh, &QToolButton::clicked, this,
            [this] { btnTriggerClick(btnTriggerHigh->property("Tag").toInt()); });
    connect(btnTriggerLow, &QToolButton::clicked, this,
            [this] { btnTriggerClick(btnTriggerLow->property("Tag").toInt()); });
    connect(btnRead, &QToolButton::clicked, this, &TfrmMessage::btnReadClick);

    auto* status = new QHBoxLayout;
    edtRow = new QLabel(QStringLiteral("Active Msg. = 1"), this);
    edtRow->setObjectName(QStringLiteral("edtRow"));
    lblSending = new QLabel(QStringLiteral("Idle"), this);
    lblSending->setObjectName(QStringLiteral("lblSending"));
    edtSequence = new QLineEdit(QStringLiteral("01,02,03,04,05,06,07,08,09,10"), this);
    edtSequence->setObjectName(QStringLiteral("edtSequence"));
    edtSequence->setReadOnly(true);
    edtSequence->setMaxLength(192);
    edtSequence->setToolTip(QStringLiteral(" Double-click to edit the sequence"));
    edtSequence->installEventFilter(this);
    for (QLabel* l : {edtRow, lblSending}) {
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setMargin(2);
    }
    edtRow->setMinimumWidth(edtRow->fontMetrics().horizontalAdvance(QStringLiteral("Active Msg. = 64")) + 12);
    lblSending->setMinimumWidth(lblSending->fontMetrics().horizontalAdvance(QStringLiteral("Sending Msg # 99")) + 12);
    status->setSpacing(10);
    status->addWidget(edtRow);
    status->addWidget(lblSending);
    status->addWidget(new QLabel(QStringLiteral("Sequence:"), this));
    status->addWidget(edtSequence, 1);
    layout->addLayout(status);

    grdData = new QTableWidget(0, kColumns, this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setHorizontalHeaderLabels({QStringLiteral("Msg #"), QStringLiteral("I/O"), QStringLiteral("Data"),
                                        QStringLiteral("Delay"), QStringLiteral("Notes")});
    grdData->verticalHeader()->hide();
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setWordWrap(false);
    grdData->setToolTip(QStringLiteral("Double-click on the desired message to edit the message"));
    grdData->installEventFilter(this);
    // Data takes the width left whenever the visible part of the grid
    // changes (window size, a scroll bar coming or going).
    grdData->viewport()->installEventFilter(this);
    connect(grdData, &QTableWidget::cellDoubleClicked, this, [this] { grdDataDblClick(); });
    connect(grdData, &QTableWidget::currentCellChanged, this, [this] { grdDataSelectCell(); });
    layout->addWidget(grdData, 1);
    fitColumns();
}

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
    const int room = grdData->viewport()->width() - c0 - c1 - c3 - c4;
    grdData->setColumnWidth(colData, std::max(room, fm.horizontalAdvance(QStringLiteral("00,00,00,00,00,00")) + pad));
}

// ---- grid --------------------------------------------------------------------

int TfrmMessage::messageCount() const { return grdData->rowCount() / 2; }

QString TfrmMessage::cell(int row, int column) const
{
    const QTableWidgetItem* item = grdData->item(row, column);
    return item ? item->text() : QString();
}

void TfrmMessage::setCell(int row, int column, const QString& text)
{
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
    return n >= 1 && n <= messageCount() ? rowCells(2 * n - 2) : TGridRecord{};
}

TGridRecord TfrmMessage::misoRow(int n) const
{
    return n >= 1 && n <= messageCount() ? rowCells(2 * n - 1) : TGridRecord{};
}

void TfrmMessage::setMosiRow(int n, const TGridRecord& cells)
{
    if (n >= 1 && n <= messageCount())
        setRowCells(2 * n - 2, cells);
}

void TfrmMessage::RefreshGrid()
{
    grdData->clearSpans();
    for (int n = 1; n <= messageCount(); ++n) {
        const int mosi = 2 * n - 2;
        setCell(mosi, colMsg, QString::number(n));
        grdData->item(mosi, colMsg)->setTextAlignment(Qt::AlignCenter);
        grdData->setSpan(mosi, colMsg, 2, 1);
        setCell(mosi, colIO, QStringLiteral("MOSI"));
        grdData->item(mosi, colIO)->setForeground(slate::oliveText());
        setCell(mosi + 1, colIO, QStringLiteral("MISO"));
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
    I2C_Message_Data = {};
    selectMessage(1);
}

int TfrmMessage::currentMessage() const
{
    const int row = grdData->currentRow();
    return row < 0 ? 1 : row / 2 + 1;
}

bool TfrmMessage::onMisoRow() const { return grdData->currentRow() % 2 == 1; }

void TfrmMessage::selectMessage(int n, bool miso)
{
    n = std::clamp(n, 1, std::max(1, messageCount()));
    grdData->setCurrentCell(2 * n - 2 + (miso ? 1 : 0), colData);
    grdDataSelectCell();
}

void TfrmMessage::grdDataSelectCell()
{
    RowPointer = uint32_t(currentMessage());
    edtRow->setText(QStringLiteral("Active Msg. = %1").arg(RowPointer));
}

QString TfrmMessage::sequence() const { return edtSequence->text(); }

void TfrmMessage::setSequence(const QString& text) { edtSequence->setText(text); }

// ---- sending -----------------------------------------------------------------

uint8_t TfrmMessage::command() const { return uint8_t(kTransfer | m_bus.SlaveSelect); }

uint8_t TfrmMessage::ReceiveMessage(uint32_t Row)
{
    MessageRecord& rec = record(int(Row));
    const int n = rec[3];
    rec[1] = command();
    const std::vector<uint8_t> packet(rec.begin(), rec.begin() + n + 4);
    // What came back on MISO while the bytes went out, as many as were sent.
    const SpiBus::Reply reply = m_bus.transact(packet, n, kNotSent, kNotSent);
    if (!reply.ok())
        return reply.status;
    if (int(Row) <= messageCount())
        setCell(2 * int(Row) - 1, colData, core::expert::dataText(reply.data));
    return 0;
}

int TfrmMessage::delayOf(int n) const
{
    return n >= 1 && n <= messageCount() ? core::expert::delayMs(cell(2 * n - 2, colDelay)) : 0;
}

void TfrmMessage::wait(int ms)
{
    if (m_run)
        m_run->wait(ms);
    else
        host().services().sleep(ms);
}

void TfrmMessage::btnSendOneClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || sending())
        return;
    const int n = currentMessage();
    // The outcome is not reported.
    if (n <= messageCount() && record(n)[3] != 0)
        ReceiveMessage(uint32_t(n));
}

void TfrmMessage::btnSendAllClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || sending())
        return;
    std::optional<uint8_t> result;
    bool passed = true;
    {
        // Clicks made meanwhile, during a delay too, are dropped.
        LongRun run(host(), this);
        const QScopedValueRollback<LongRun*> current(m_run, &run);
        for (int n = 1; n <= messageCount(); ++n) {
            if (record(n)[3] == 0)
                continue;
            result = ReceiveMessage(uint32_t(n));
            if (*result != 0) {
                passed = false;
                break;
            }
            if (const int ms = delayOf(n); ms > 0) {
                lblSending->setText(QStringLiteral("Sent Msg # %1").arg(n));
                lblSending->repaint();
                wait(ms);
            }
        }
    }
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
    for (int i = 0; i < count; ++i) {
        // An entry that is no number is passed over.
        const auto entry = core::expert::sequenceEntry(text, i);
        if (!entry)
            continue;
        const int n = *entry;
        if (n >= 1 && n <= kMaxMessages && record(n)[3] != 0) {
            sentAny = true;
            if (ReceiveMessage(uint32_t(n)) != 0)
                return false;
            if (const int ms = delayOf(n); ms > 0)
                wait(ms);
        }
        lblSending->setText(QStringLiteral("Sending Msg # %1").arg(n));
        lblSending->repaint();
    }
    return true;
}

void TfrmMessage::btnSequenceClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || sending())
        return;
    bool sentAny = false;
    LongRun run(host(), this);
    const QScopedValueRollback<LongRun*> current(m_run, &run);
    sequencePass(sentAny);
}

void TfrmMessage::btnSendContinuousClick()
{
    if (!sending() && m_sendGuard.busy())
        return;
    m_continuous->click([this] {
        bool sentAny = false;
        if (!sequencePass(sentAny))
            return Pass::Stopped;
        return sentAny ? Pass::Sent : Pass::Idle;
    });
}

// ---- trigger and input pin ---------------------------------------------------

void TfrmMessage::btnTriggerClick(int Tag)
{
    lblTriggerOut->setText(Tag == 1 ? QStringLiteral("GPIO4 High") : QStringLiteral("GPIO4 Low"));
    lblTriggerOut->repaint();
    // The reply is read and not used.
    m_bus.transact({0x01, cmdGpioWrite, Tag == 1 ? kGpio4High : kGpio4Low}, 1);
}

void TfrmMessage::btnReadClick()
{
    const SpiBus::Reply reply = m_bus.transact({0x01, cmdReadInput}, 1);
    expertkit::showInputState(*lblTrigger, reply.ok() ? std::optional<uint8_t>(reply.data[0]) : std::nullopt);
}

// ---- row editing -------------------------------------------------------------

void TfrmMessage::btnAddRowClick()
{
    if (sending() || messageCount() >= kMaxMessages)
        return;
    const int active = currentMessage();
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
    grdData->removeRow(2 * n - 1);
    grdData->removeRow(2 * n - 2);
    for (int m = n; m < kMaxMessages; ++m)
        record(m) = record(m + 1);
    record(kMaxMessages) = {};
}

void TfrmMessage::btnDeleteRowClick()
{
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
    CopiedRow = rowCells(std::max(0, grdData->currentRow()));
    MessagesChanged = true;
}

void TfrmMessage::btnPasteClick()
{
    // Nothing copied yet: nothing to paste.
    if (sending() || !CopiedRow)
        return;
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
    for (int n = messageCount(); n >= 1; --n)
        if (messageCount() > 1 && mosiRow(n).isEmpty())
            removeMessage(n);
    RefreshGrid();
    selectMessage(1);
    MessagesChanged = true;
}

// ---- editors -----------------------------------------------------------------

void TfrmMessage::openMessageEditor()
{
    if (sending())
        return;
    MessagesChanged = true;
    if (!m_editor)
        m_editor = new TfrmEditor(*this);
    m_editor->showFor(currentMessage());
}

void TfrmMessage::grdDataDblClick() { openMessageEditor(); }

void TfrmMessage::edtSequenceDblClick()
{
    if (sending())
        return;
    if (!m_sequenceEditor)
        m_sequenceEditor = new TfrmSequenceEditor(*this);
    m_sequenceEditor->showEditor();
}

bool TfrmMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSequence && event->type() == QEvent::MouseButtonDblClick) {
        edtSequenceDblClick();
        return true;
    }
    if (watched == grdData->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (watched == grdData && event->type() == QEvent::KeyPress) {
        // A hex digit typed on the grid opens the editor.
        if (expertkit::opensEditor(*static_cast<QKeyEvent*>(event))) {
            openMessageEditor();
            return true;
        }
    }
    return ChipWindow::eventFilter(watched, event);
}

// ---- files -------------------------------------------------------------------

bool TfrmMessage::mnuSaveClick()
{
    if (sending())
        return false;
    FileDialogRequest request;
    request.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString name = host().services().saveFileName(host().dialogParent(), request);
    if (name.isEmpty())
        return false;
    std::vector<TGridRecord> rows;
    for (int row = 0; row < grdData->rowCount(); ++row)
        rows.push_back(rowCells(row));
    // The old file stays whole until the new one is complete.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(writeSpiDataFile(rows, sequence())) < 0 || !file.commit()) {
        host().services().error(QStringLiteral("Cannot write file \"%1\": %2").arg(name, file.errorString()));
        return false;
    }
    MessagesChanged = false;
    setWindowTitle(QFileInfo(name).fileName());
    return true;
}

bool TfrmMessage::settleChanges(bool withCancel)
{
    return expertkit::settleChanges(host().services(), MessagesChanged, withCancel, [this] { return mnuSaveClick(); });
}

void TfrmMessage::btnNewClick()
{
    if (sending())
        return;
    if (!MessagesChanged) {
        setWindowTitle(kCaption);
        resetList(kNewMessages);
        return;
    }
    // No keeps the flag: the list was dropped, not saved.
    if (settleChanges(true))
        resetList(kNewMessages);
}

void TfrmMessage::mnuOpenClick()
{
    if (sending() || !settleChanges(false))
        return;

    FileDialogRequest request;
    request.title = QStringLiteral("Open data file");
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("txt");
    const QString name = host().services().openFileName(host().dialogParent(), request);
    if (name.isEmpty())
        return;

    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
        host().services().error(QStringLiteral("Cannot open file \"%1\": %2").arg(name, in.errorString()));
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    const SpiFileResult result = parseSpiDataFile(bytes, m_bus.SlaveSelect);
    if (!result.file) {
        // Refused as a whole: the window, its caption and its flag stay.
        host().ErrorMessage(core::status::InvalidTextFile);
        host().pnlStatusBar().refresh();
        return;
    }
    const SpiDataFile& file = *result.file;
    grdData->clearContents();
    grdData->setRowCount(int(file.rows.size()));
    I2C_Message_Data = {};
    for (size_t row = 0; row < file.rows.size(); ++row)
        setRowCells(int(row), file.rows[row]);
    for (size_t i = 0; i < file.records.size(); ++i)
        I2C_Message_Data[i] = file.records[i];
    if (file.sequence)
        setSequence(*file.sequence);
    setWindowTitle(QFileInfo(name).fileName());
    MessagesChanged = false;
    RefreshGrid();
    selectMessage(1);
    host().pnlStatusBar().refresh();
}

// ---- closing -----------------------------------------------------------------

void TfrmMessage::closeWindow() { closeOwnWindow(); }

void TfrmMessage::btnCloseClick() { closeWindow(); }

void TfrmMessage::mnuCloseAllClick() { closeAllWindows(); }

void TfrmMessage::mnuExitClick() { exitProgram(); }

void TfrmMessage::closeEvent(QCloseEvent* event)
{
    // The loop still uses this window: stop it, close when it is done.
    if (m_continuous->deferClose([this] { closeWindow(); })) {
        event->ignore();
        return;
    }
    // Close and the close box alike keep unsaved work unless told otherwise.
    if (!settleChanges(true)) {
        event->ignore();
        return;
    }
    // The editors go with the window and commit nothing more.
    if (m_editor)
        m_editor->hide();
    if (m_sequenceEditor)
        m_sequenceEditor->hide();
    event->accept();
}

// ---- registration --------------------------------------------------------------

void registerExpertWindows(WindowRegistry& registry, SpiBus& bus)
{
    registry.add(QStringLiteral("TfrmMessage"), [&bus](Host& h) { return new TfrmMessage(h, bus); });
}

} // namespace spi
