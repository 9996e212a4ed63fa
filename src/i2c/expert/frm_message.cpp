#include "i2c/expert/frm_message.h"
#include "i2c/expert/expert_windows.h"

#include "core/expert_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "i2c/expert/frm_editors.h"
#include "widgets/expert_kit.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

const QString kCaption = QStringLiteral("I\u00B2C Expert Mode");

constexpr int kNewRows = 8;
constexpr uint8_t kReadFailed = core::status::NoHardwareConnected;   // a read request not sent
constexpr uint8_t kWriteFailed = core::status::HardwareNotDetected;  // a write not sent

} // namespace

std::optional<expert::TGridRecord> TfrmMessage::CopiedRow;

TfrmMessage::TfrmMessage(Host& host, QWidget* parent) : ChipWindow(host, parent)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(kCaption);
    buildControls();
    // FormCreate
    tlbTriggerOut->hide();
    tlbTriggerIn->hide();
    resetGrid(kNewRows);
    edtRow->setText(QStringLiteral("Active Msg. = 00"));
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
                         void (TfrmMessage::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Other windows have their own Ctrl+S: ours works inside this one.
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
    mnuNew = action(QStringLiteral("mnuNew"), QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                    &TfrmMessage::mnuNewClick);
    mnuOpen = action(QStringLiteral("mnuOpen"), QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O),
                     &TfrmMessage::mnuOpenClick);
    mnuSave = new QAction(QStringLiteral("Save"), this);
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuSave);
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSaveClick(); });
    mnuClose = action(QStringLiteral("mnuClose"), QStringLiteral("Close"), {}, &TfrmMessage::mnuCloseClick);
    mnuCloseAll = action(QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"), {},
                         &TfrmMessage::mnuCloseAllClick);
    mnuExit = action(QStringLiteral("mnuExit"), QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X),
                     &TfrmMessage::mnuExitClick);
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
    mnuClearRow = action(QStringLiteral("mnuClearRow"), QStringLiteral("Clear current message"),
                         QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TfrmMessage::btnClearRowClick);
    mnuCopyRow = action(QStringLiteral("mnuCopyRow"), QStringLiteral("Copy Row"),
                        QKeySequence(Qt::CTRL | Qt::Key_C), &TfrmMessage::btnCopyClick);
    mnuPasteRow = action(QStringLiteral("mnuPasteRow"), QStringLiteral("Paste Row"),
                         QKeySequence(Qt::CTRL | Qt::Key_V), &TfrmMessage::btnPasteClick);
    mnuCompactRows = action(QStringLiteral("mnuCompactRows"), QStringLiteral("Compact Rows"), {},
                            &TfrmMessage::btnCompressClick);
    mnuEdit->addActions({mnuInsertRow, mnuDeleteRow, mnuClearRow, mnuCopyRow, mnuPasteRow, mnuCompactRows});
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
    btnCopy = addButton(tlbMain, QStringLiteral("btnCopy"), QStringLiteral("Copy"), QStringLiteral("Copy Row"));
    btnPaste = addButton(tlbMain, QStringLiteral("btnPaste"), QStringLiteral("Paste"), QStringLiteral("Paste Row"));
    btnCompress = addButton(tlbMain, QStringLiteral("btnCompress"), QStringLiteral("Compact"),
                         QStringLiteral("Compress Data"));
    static_cast<QHBoxLayout*>(tlbMain->layout())->addStretch();
    tlbSend = expertkit::buttonRow(*this, QStringLiteral("tlbSend"));
    btnSendOne = addButton(tlbSend, QStringLiteral("btnSendOne"), QStringLiteral("Send Message"),
                        QStringLiteral("Send Active Message"));
    btnSendAll = addButton(tlbSend, QStringLiteral("btnSendAll"), QStringLiteral("Send All"),
                        QStringLiteral("Send all messages once"));
    btnSequence = addButton(tlbSend, QStringLiteral("btnSequence"), QStringLiteral("Send Sequence"),
                         QStringLiteral("Send a sequence of messages"));
    btnSendContinuous = addButton(tlbSend, QStringLiteral("btnSendContinuous"), expertkit::kSendContinuously,
                               QStringLiteral("Send all messages, defined in sequence, continuously"));
    btnIgnore = addButton(tlbSend, QStringLiteral("btnIgnore"), QStringLiteral("Ignore Ack"),
                       QStringLiteral("Ignore Acknowledge"));
    btnIgnore->setCheckable(true);
    m_continuous = std::make_unique<expertkit::ContinuousSending>(host(), *this, *btnSendContinuous);
    static_cast<QHBoxLayout*>(tlbSend->layout())->addStretch();
    layout->addWidget(tlbMain);
    layout->addWidget(tlbSend);

    connect(btnNew, &QToolButton::clicked, this, &TfrmMessage::mnuNewClick);
    connect(btnOpen, &QToolButton::clicked, this, &TfrmMessage::mnuOpenClick);
    connect(btnSave, &QToolButton::clicked, this, [this] { mnuSaveClick(); });
    connect(btnClose, &QToolButton::clicked, this, &TfrmMessage::mnuCloseClick);
    connect(btnAddRow, &QToolButton::clicked, this, &TfrmMessage::btnAddRowClick);
    connect(btnDeleteRow, &QToolButton::clicked, this, &TfrmMessage::btnDeleteRowClick);
    connect(btnClearRow, &QToolButton::clicked, this, &TfrmMessage::btnClearRowClick);
    connect(btnCopy, &QToolButton::clicked, this, &TfrmMessage::btnCopyClick);
    connect(btnPaste, &QToolButton::clicked, this, &TfrmMessage::btnPasteClick);
    connect(btnCompress, &QToolButton::clicked, this, &TfrmMessage::btnCompressClick);
    connect(btnSendOne, &QToolButton::clicked, this, &TfrmMessage::btnSendOneClick);
    connect(btnSendAll, &QToolButton::clicked, this, &TfrmMessage::btnSendAllClick);
    connect(btnSequence, &QToolButton::clicked, this, &TfrmMessage::btnSequenceClick);
    connect(btnSendContinuous, &QToolButton::clicked, this, &TfrmMessage::btnSendContinuousClick);

    // The trigger output and input pin bars.
    tlbTriggerOut = new QToolBar(this);
    tlbTriggerOut->setObjectName(QStringLiteral("tlbTriggerOut"));
    btnTriggerHigh = addButton(tlbTriggerOut, QStringLiteral("btnTriggerHigh"), QStringLiteral("Trigger Out High"),
                            QStringLiteral("Trigger Out High"));
    btnTriggerHigh->setProperty("Tag", 1);
    btnTriggerLow = addButton(tlbTriggerOut, QStringLiteral("btnTriggerLow"), QStringLiteral("Trigger Out Low"),
                           QStringLiteral("Trigger Out Low"));
    lblTriggerOut = new QLabel(tlbTriggerOut);
    lblTriggerOut->setObjectName(QStringLiteral("lblTriggerOut"));
    tlbTriggerOut->addWidget(lblTriggerOut);
    layout->addWidget(tlbTriggerOut);
    tlbTriggerIn = new QToolBar(this);
    tlbTriggerIn->setObjectName(QStringLiteral("tlbTriggerIn"));
    btnRead = addButton(tlbTriggerIn, QStringLiteral("btnRead"), QStringLiteral("Read"), QStringLiteral("Read Input Pin"));
    lblTrigger = new QLabel(QStringLiteral("Input State unkown"), tlbTriggerIn);
    lblTrigger->setObjectName(QStringLiteral("lblTrigger"));
    tlbTriggerIn->addWidget(lblTrigger);
    layout->addWidget(tlbTriggerIn);
    connect(btnTriggerHigh, &QToolButton::clicked, this, &TfrmMessage::btnTriggerHighClick);
    connect(btnTriggerLow, &QToolButton::clicked, this, &TfrmMessage::btnTriggerLowClick);
    connect(btnRead, &QToolButton::clicked, this, &TfrmMessage::btnReadClick);

    auto* status = new QHBoxLayout;
    edtRow = new QLabel(QStringLiteral("Active Msg. = 00"), this);
    edtRow->setObjectName(QStringLiteral("edtRow"));
    lblSending = new QLabel(QStringLiteral("Idle"), this);
    lblSending->setObjectName(QStringLiteral("lblSending"));
    edtSequence = new QLineEdit(this);
    edtSequence->setObjectName(QStringLiteral("edtSequence"));
    edtSequence->setReadOnly(true);
    edtSequence->setMaxLength(192);
    edtSequence->setToolTip(QStringLiteral(" Double-click to edit the sequence"));
    edtSequence->installEventFilter(this);
    // Three readings side by side, each in its own panel.
    for (QLabel* l : {edtRow, lblSending}) {
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setMargin(2);
    }
    lblSending->setMinimumWidth(lblSending->fontMetrics().horizontalAdvance(QStringLiteral("Sending Msg # 64")) + 12);
    status->setSpacing(10);
    status->addWidget(edtRow);
    status->addWidget(lblSending);
    status->addWidget(new QLabel(QStringLiteral("Sequence:"), this));
    status->addWidget(edtSequence, 1);
    layout->addLayout(status);

    grdData = new QTableWidget(0, kColumns, this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setHorizontalHeaderLabels({QStringLiteral("Msg #"), QStringLiteral("Start"), QStringLiteral("Address"),
                                        QStringLiteral("R/W"), QStringLiteral("Data"), QStringLiteral("Stop?"),
                                        QStringLiteral("Additional Delay"), QStringLiteral("Notes")});
    grdData->verticalHeader()->hide();
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    // The classic widths (Msg # 42, Start 35), widened where a header
    // would not show whole in the font in use.
    keepCellsFitted(*grdData, [this] {
        QHeaderView* header = grdData->horizontalHeader();
        const int widths[kColumns] = {42, 35, 100, 100, 300, 100, 100, 100};
        for (int c = 0; c < kColumns - 1; ++c)
            grdData->setColumnWidth(c, std::max(widths[c], header->sectionSizeHint(c)));
    });
    grdData->horizontalHeader()->setStretchLastSection(true);
    grdData->setToolTip(QStringLiteral("Double-click on the desired message to edit the message"));
    grdData->installEventFilter(this);
    connect(grdData, &QTableWidget::cellDoubleClicked, this, [this] { grdDataDblClick(); });
    connect(grdData, &QTableWidget::currentCellChanged, this, [this] { grdDataSelectCell(); });
    layout->addWidget(grdData, 1);
}

// ---- grid --------------------------------------------------------------------

int TfrmMessage::messageCount() const { return grdData->rowCount(); }

QString TfrmMessage::cell(int n, int column) const
{
    const QTableWidgetItem* item = grdData->item(n - 1, column);
    return item ? item->text() : QString();
}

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

expert::TGridRecord TfrmMessage::rowCells(int n) const
{
    if (n < 1 || n > messageCount())
        return {};
    return {cell(n, colAddress), cell(n, colRW), cell(n, colData),
            cell(n, colStop), cell(n, colDelay), cell(n, colNotes)};
}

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
    return row < 0 ? 1 : row + 1;
}

void TfrmMessage::selectMessage(int n)
{
    n = std::clamp(n, 1, std::max(1, messageCount()));
    grdData->setCurrentCell(n - 1, std::max(0, grdData->currentColumn()));
    grdDataSelectCell();
}

void TfrmMessage::grdDataSelectCell()
{
    ActiveMessage = currentMessage();
    edtRow->setText(QStringLiteral("Active Msg. = %1").arg(ActiveMessage, 2, 10, QLatin1Char('0')));
}

// ---- sequence ----------------------------------------------------------------

int TfrmMessage::sequenceCount() const { return core::expert::sequenceCount(edtSequence->text()); }

QString TfrmMessage::sequence() const { return edtSequence->text(); }

void TfrmMessage::setSequence(const std::vector<int>& entries)
{
    // Text and array come from the same list, so the count read from the
    // text always matches the array.
    const size_t count = std::min(entries.size(), size_t(expert::kMaxSequence));
    const std::vector<int> kept(entries.begin(), entries.begin() + ptrdiff_t(count));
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

uint8_t TfrmMessage::SendMessage(int n)
{
    const auto disabled = m_sendGuard.hold();  // Disable ... Enable
    const MessageRecord& rec = record(n);
    const int length = rec[3] + 5;
    uint8_t status = kWriteFailed;
    if (host().UsbBulkWrite(length, rec.data()) == length) {
        uint8_t reply[core::i2c::kWriteReplyLength] = {};
        const int got = host().UsbBulkRead(core::i2c::kWriteReplyLength, reply);
        status = core::replyStatus(reply, got, 0, kWriteFailed);
    }
    host().ErrorMessage(status);
    return applyIgnoreAck(status);
}

uint8_t TfrmMessage::ReceiveMessage(int n)
{
    const MessageRecord& rec = record(n);
    const int count = rec[3];
    uint8_t status = kReadFailed;
    if (host().UsbBulkWrite(5, rec.data()) == 5) {
        std::vector<uint8_t> reply(size_t(count) + 1, 0);
        const int got = host().UsbBulkRead(count + 1, reply.data());
        // Nothing, or a success without all its data, is no reply.
        status = core::replyStatus(reply.data(), got, count, kReadFailed);
        if (got == count + 1 && n <= messageCount())
            setCell(n, colData, expert::dataText(reply.data() + 1, count));
    }
    host().ErrorMessage(status);
    return applyIgnoreAck(status);
}

uint8_t TfrmMessage::sendByText(int n)
{
    return cell(n, colRW) == u"Write" ? SendMessage(n) : ReceiveMessage(n);
}

uint8_t TfrmMessage::sendByRecord(int n)
{
    return (record(n)[1] & 0x20) ? ReceiveMessage(n) : SendMessage(n);
}

void TfrmMessage::delayAfter(int n)
{
    if (n < 1 || n > messageCount())
        return;
    const int ms = core::expert::delayMs(cell(n, colDelay));
    if (ms <= 0)
        return;
    if (m_run)
        m_run->wait(ms);
    else
        host().services().sleep(ms);
}

void TfrmMessage::btnSendOneClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || m_continuous->running())
        return;
    const int n = currentMessage();
    if (n > messageCount() || cell(n, colAddress).isEmpty())
        return;
    sendByText(n);
}

void TfrmMessage::btnSendAllClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || m_continuous->running())
        return;
    uint8_t status = 0;
    bool sentAny = false;
    bool failed = false;
    {
        // Clicks made meanwhile, during a delay too, are dropped.
        LongRun run(host(), this);
        const QScopedValueRollback<LongRun*> current(m_run, &run);
        for (int n = 1; n <= messageCount(); ++n) {
            if (cell(n, colData).isEmpty())
                continue;
            lblSending->setText(QStringLiteral("Sending Msg# %1").arg(n));
            lblSending->repaint();
            status = sendByText(n);
            sentAny = true;
            if (!keepsGoing(status)) {
                failed = true;
                break;
            }
            delayAfter(n);
        }
    }
    if (!failed)
        lblSending->setText(QStringLiteral("Done"));
    // Nothing sent, nothing to report.
    if (sentAny)
        host().ErrorMessage(status);
}

bool TfrmMessage::sequencePass(int count, uint8_t& status, bool& sentAny)
{
    for (int i = 1; i <= count && i <= expert::kMaxSequence; ++i) {
        const int n = int(SequencerArray[size_t(i - 1)]);
        lblSending->setText(QStringLiteral("Sending Msg # %1").arg(n));
        lblSending->repaint();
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

void TfrmMessage::btnSequenceClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || m_continuous->running())
        return;
    uint8_t status = 0;
    bool sentAny = false;
    {
        LongRun run(host(), this);
        const QScopedValueRollback<LongRun*> current(m_run, &run);
        sequencePass(sequenceCount(), status, sentAny);
    }
    lblSending->setText(QStringLiteral("Done"));
    if (sentAny)
        host().ErrorMessage(status);
}

void TfrmMessage::btnSendContinuousClick()
{
    if (!m_continuous->running() && m_sendGuard.busy())
        return;
    m_continuous->click([this] { return ContinuousSequence(); });
}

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
    for (int n = expert::kMaxMessages; n > from; --n)
        record(n) = record(n - 1);
    record(from) = {};
}

void TfrmMessage::shiftRecordsUp(int from)
{
    for (int n = from; n < expert::kMaxMessages; ++n)
        record(n) = record(n + 1);
    record(expert::kMaxMessages) = {};
}

void TfrmMessage::removeRow(int n)
{
    grdData->removeRow(n - 1);
    shiftRecordsUp(n);
}

void TfrmMessage::btnAddRowClick()
{
    if (m_continuous->running() || messageCount() >= expert::kMaxMessages)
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
    if (m_continuous->running() || messageCount() <= 1)
        return;
    const int current = currentMessage();
    removeRow(current);
    renumberRows();
    selectMessage(std::min(current, messageCount()));
    MessagesChanged = true;
}

void TfrmMessage::btnClearRowClick()
{
    if (m_continuous->running())
        return;
    const int n = currentMessage();
    setRowCells(n, {});
    record(n) = {};
    MessagesChanged = true;
}

void TfrmMessage::btnCopyClick() { CopiedRow = rowCells(currentMessage()); }

void TfrmMessage::btnPasteClick()
{
    // Nothing copied yet: nothing to paste.
    if (m_continuous->running() || !CopiedRow)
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
    if (m_continuous->running())
        return;
    for (int n = messageCount(); n >= 1; --n)
        if (messageCount() > 1 && rowCells(n).isEmpty())
            removeRow(n);
    renumberRows();
    selectMessage(std::min(currentMessage(), messageCount()));
    MessagesChanged = true;
}

// ---- editors -----------------------------------------------------------------

void TfrmMessage::openMessageEditor()
{
    if (m_continuous->running())
        return;
    MessagesChanged = true;
    if (!m_editor)
        m_editor = new TfrmEditor(*this);
    m_editor->showFor(currentMessage());
}

void TfrmMessage::grdDataDblClick() { openMessageEditor(); }

void TfrmMessage::edtSequenceDblClick()
{
    if (m_continuous->running())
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
    if (watched == grdData && event->type() == QEvent::KeyPress) {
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
    FileDialogRequest request;
    request.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString name = host().services().saveFileName(host().dialogParent(), request);
    if (name.isEmpty())
        return false;
    std::vector<TGridRecord> rows;
    for (int n = 1; n <= messageCount(); ++n)
        rows.push_back(rowCells(n));
    // The old file stays whole until the new one is complete.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(expert::writeExpertModeFile(rows, sequence())) < 0 ||
        !file.commit()) {
        host().services().message(QStringLiteral("Cannot write file \"%1\": %2").arg(name, file.errorString()));
        host().pnlStatusBar().refresh();
        return false;
    }
    MessagesChanged = false;
    setWindowTitle(QFileInfo(name).fileName());
    host().pnlStatusBar().refresh();
    return true;
}

bool TfrmMessage::settleChanges(bool withCancel, bool& saved)
{
    saved = false;
    return expertkit::settleChanges(host().services(), MessagesChanged, withCancel, [this, &saved] {
        saved = mnuSaveClick();
        return saved;
    });
}

void TfrmMessage::mnuNewClick()
{
    if (m_continuous->running())
        return;
    if (!MessagesChanged) {
        setWindowTitle(kCaption);
        resetGrid(kNewRows);
        return;
    }
    bool saved = false;
    if (!settleChanges(true, saved))
        return;
    resetGrid(kNewRows);
    if (saved)
        MessagesChanged = false;
}

void TfrmMessage::mnuOpenClick()
{
    if (m_continuous->running())
        return;
    bool saved = false;
    if (!settleChanges(false, saved))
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
        host().services().message(QStringLiteral("Cannot open file \"%1\": %2").arg(name, in.errorString()));
        host().pnlStatusBar().refresh();
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    const expert::ExpertFileResult result = expert::parseExpertModeFile(bytes);
    if (!result.file) {
        // Refused as a whole: the window stays as it was.
        host().ErrorMessage(core::status::InvalidTextFile);
        host().pnlStatusBar().refresh();
        return;
    }

    const expert::ExpertModeFile& file = *result.file;
    setWindowTitle(QFileInfo(name).fileName());
    // No record of the previous list stays behind for a sequence to send.
    resetGrid(std::max<int>(1, int(file.messages.size())));
    for (size_t i = 0; i < file.messages.size(); ++i) {
        const int n = int(i) + 1;
        setRowCells(n, file.messages[i]);
        expert::buildRecord(file.messages[i], record(n));
    }
    if (file.sequence)
        setSequence(file.sequenceEntries);
    else
        setSequence(expert::parseSequenceText(sequence()).value_or(std::vector<int>{}));
    MessagesChanged = false;
    host().pnlStatusBar().refresh();
}

// ---- closing -----------------------------------------------------------------

void TfrmMessage::closeWindow()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TfrmMessage::mnuCloseClick() { closeWindow(); }

void TfrmMessage::mnuCloseAllClick()
{
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        closeWindow();
        return;
    }
    const auto list = area->subWindowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->close();
    // A child that refused to close keeps the window items.
    if (area->subWindowList().isEmpty()) {
        host().ResetWarning();
        host().DisableMenus();
    }
}

void TfrmMessage::mnuExitClick()
{
    // The main window closes its children from the last to the first and
    // stays open while one refuses.
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (area)
        area->window()->close();
    else
        closeWindow();
}

void TfrmMessage::closeEvent(QCloseEvent* event)
{
    // The loop still uses this window: stop it, close when it is done.
    if (m_continuous->deferClose([this] { closeWindow(); })) {
        event->ignore();
        return;
    }
    bool saved = false;
    if (!settleChanges(true, saved)) {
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

void TfrmMessage::showEvent(QShowEvent* event)
{
    ChipWindow::showEvent(event);
    if (m_maximised)
        return;
    if (QMdiSubWindow* sub = subWindow()) {
        m_maximised = true;
        sub->showMaximized();
    }
}

// ---- registration --------------------------------------------------------------

void registerExpertWindows(WindowRegistry& registry, I2cBus&)
{
    registry.add(QStringLiteral("TfrmMessage"), [](Host& h) { return new TfrmMessage(h); });
}

} // namespace i2c
