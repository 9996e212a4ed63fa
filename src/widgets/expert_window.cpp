/*
 * Builds and runs the Expert Mode window that both programs share: a menu, two button rows, the
 * trigger bars, a status row with the sequence field, and the message grid, each routed to its
 * handler. Single sends pass m_sendGuard and sending() and run inside asLongRun, which publishes
 * the LongRun in m_run for wait(); the continuous toggle hands its pass to ContinuousSending,
 * whose run wait() uses when m_run is unset. MessagesChanged is the unsaved-work flag: opening the
 * message editor sets it, a successful save or open clears it, and New, Open and a close ask
 * settleChanges before dropping work. A close is deferred while the continuous loop runs. Both
 * editors are made on first use and hidden when the window closes.
 */
#include "widgets/expert_window.h"

#include "core/safe_file.h"
#include "core/status.h"
#include "widgets/expert_editors.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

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
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using expertkit::addButton;

ExpertWindow::ExpertWindow(Host& host, const Texts& texts, QWidget* parent)
    : ChipWindow(host, parent), m_caption(texts.caption)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(texts.caption);
    buildControls(texts);
}

ExpertWindow::~ExpertWindow() = default;

// ---- building ----------------------------------------------------------------

void ExpertWindow::buildControls(const Texts& texts)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Only actions with a key are added to the window, and their shortcut works only while the
    // focus is inside it; actions without one, such as Close and Close All, are reached only
    // through the menu.
    auto action = [this](const QString& name, const QString& text, const QKeySequence& key, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Other windows have their own Ctrl+S and Ctrl+C: ours work
            // inside this one, on its rows.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // When texts.fileShortcuts is false, New, Open, Save and Exit get an empty sequence and so no
    // shortcut at all.
    auto fileKey = [&texts](QKeyCombination key) { return texts.fileShortcuts ? QKeySequence(key) : QKeySequence(); };

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = mnuMain->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNew = action(QStringLiteral("mnuNew"), QStringLiteral("New"), fileKey(Qt::CTRL | Qt::Key_N),
                    &ExpertWindow::mnuNewClick);
    mnuOpen = action(QStringLiteral("mnuOpen"), QStringLiteral("Open"), fileKey(Qt::CTRL | Qt::Key_O),
                     &ExpertWindow::mnuOpenClick);
    mnuSave = action(QStringLiteral("mnuSave"), texts.saveItem, fileKey(Qt::CTRL | Qt::Key_S), [this] { mnuSaveClick(); });
    mnuClose = action(QStringLiteral("mnuClose"), QStringLiteral("Close"), {}, &ExpertWindow::mnuCloseClick);
    mnuCloseAll = action(QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"), {},
                         [this] { mnuCloseAllClick(); });
    mnuExit = action(QStringLiteral("mnuExit"), QStringLiteral("Exit"), fileKey(Qt::CTRL | Qt::Key_X),
                     &ExpertWindow::mnuExitClick);
    mnuFile->addActions({mnuNew, mnuOpen, mnuSave});
    mnuFile->addSeparator();
    mnuFile->addActions({mnuClose, mnuCloseAll});
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    mnuEdit = mnuMain->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuInsertRow = action(QStringLiteral("mnuInsertRow"), QStringLiteral("Insert Row"),
                          QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { btnAddRowClick(); });
    mnuDeleteRow = action(QStringLiteral("mnuDeleteRow"), QStringLiteral("Delete Row"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { btnDeleteRowClick(); });
    // Unlike the other actions, this one takes its object name from the program's texts.
    mnuClearRow = action(texts.clearItemName, QStringLiteral("Clear current message"),
                         QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { btnClearRowClick(); });
    mnuCopyRow = action(QStringLiteral("mnuCopyRow"), QStringLiteral("Copy Row"), QKeySequence(Qt::CTRL | Qt::Key_C),
                        [this] { btnCopyClick(); });
    mnuPasteRow = action(QStringLiteral("mnuPasteRow"), QStringLiteral("Paste Row"),
                         QKeySequence(Qt::CTRL | Qt::Key_V), [this] { btnPasteClick(); });
    mnuCompactRows = action(QStringLiteral("mnuCompactRows"), QStringLiteral("Compact Rows"), {},
                            [this] { btnCompressClick(); });
    mnuEdit->addActions({mnuInsertRow, mnuDeleteRow, mnuClearRow, mnuCopyRow, mnuPasteRow, mnuCompactRows});
    // As the layout's menu bar it stands above every other item, whatever order the items are
    // added in.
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
    btnCopy = addButton(tlbMain, QStringLiteral("btnCopy"), QStringLiteral("Copy"), texts.copyHint);
    btnPaste = addButton(tlbMain, QStringLiteral("btnPaste"), QStringLiteral("Paste"), texts.pasteHint);
    btnCompress = addButton(tlbMain, QStringLiteral("btnCompress"), QStringLiteral("Compact"),
                            QStringLiteral("Compress Data"));
    // The stretch after the last button keeps the row packed to the left.
    static_cast<QHBoxLayout*>(tlbMain->layout())->addStretch();

    tlbSend = expertkit::buttonRow(*this, QStringLiteral("tlbSend"));
    btnSendOne = addButton(tlbSend, QStringLiteral("btnSendOne"), QStringLiteral("Send Message"), texts.sendOneHint);
    btnSendAll = addButton(tlbSend, QStringLiteral("btnSendAll"), QStringLiteral("Send All"), texts.sendAllHint);
    btnSequence = addButton(tlbSend, QStringLiteral("btnSequence"), QStringLiteral("Send Sequence"),
                            texts.sequenceHint);
    btnSendContinuous = addButton(tlbSend, QStringLiteral("btnSendContinuous"), expertkit::kSendContinuously,
                                  texts.continuousHint);
    // Made only once the toggle exists; the commands are locked by searching the window's children
    // when a loop starts, so widgets added after this line are covered too.
    m_continuous = std::make_unique<expertkit::ContinuousSending>(host(), *this, *btnSendContinuous);
    static_cast<QHBoxLayout*>(tlbSend->layout())->addStretch();
    layout->addWidget(tlbMain);
    layout->addWidget(tlbSend);

    // The trigger output and input pin bars; each program places them.
    tlbTriggerOut = new QToolBar(this);
    tlbTriggerOut->setObjectName(QStringLiteral("tlbTriggerOut"));
    btnTriggerHigh = addButton(tlbTriggerOut, QStringLiteral("btnTriggerHigh"), QStringLiteral("Trigger Out High"),
                               texts.triggerHighHint);
    // The Tag property holds 1 for the High button and 0 for the Low one.
    btnTriggerHigh->setProperty("Tag", 1);
    btnTriggerLow = addButton(tlbTriggerOut, QStringLiteral("btnTriggerLow"), QStringLiteral("Trigger Out Low"),
                              texts.triggerLowHint);
    btnTriggerLow->setProperty("Tag", 0);
    lblTriggerOut = new QLabel(texts.triggerOut, tlbTriggerOut);
    lblTriggerOut->setObjectName(QStringLiteral("lblTriggerOut"));
    tlbTriggerOut->addWidget(lblTriggerOut);
    tlbTriggerIn = new QToolBar(this);
    tlbTriggerIn->setObjectName(QStringLiteral("tlbTriggerIn"));
    btnRead = addButton(tlbTriggerIn, QStringLiteral("btnRead"), QStringLiteral("Read"), QStringLiteral("Read Input Pin"));
    lblTrigger = new QLabel(QStringLiteral("Input State unkown"), tlbTriggerIn);
    lblTrigger->setObjectName(QStringLiteral("lblTrigger"));
    tlbTriggerIn->addWidget(lblTrigger);

    connect(btnNew, &QToolButton::clicked, this, &ExpertWindow::mnuNewClick);
    connect(btnOpen, &QToolButton::clicked, this, &ExpertWindow::mnuOpenClick);
    connect(btnSave, &QToolButton::clicked, this, [this] { mnuSaveClick(); });
    connect(btnClose, &QToolButton::clicked, this, &ExpertWindow::mnuCloseClick);
    connect(btnAddRow, &QToolButton::clicked, this, [this] { btnAddRowClick(); });
    connect(btnDeleteRow, &QToolButton::clicked, this, [this] { btnDeleteRowClick(); });
    connect(btnClearRow, &QToolButton::clicked, this, [this] { btnClearRowClick(); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnPaste, &QToolButton::clicked, this, [this] { btnPasteClick(); });
    connect(btnCompress, &QToolButton::clicked, this, [this] { btnCompressClick(); });
    connect(btnSendOne, &QToolButton::clicked, this, &ExpertWindow::btnSendOneClick);
    connect(btnSendAll, &QToolButton::clicked, this, &ExpertWindow::btnSendAllClick);
    connect(btnSequence, &QToolButton::clicked, this, &ExpertWindow::btnSequenceClick);
    connect(btnSendContinuous, &QToolButton::clicked, this, &ExpertWindow::btnSendContinuousClick);
    connect(btnRead, &QToolButton::clicked, this, [this] { btnReadClick(); });

    auto* status = new QHBoxLayout;
    edtRow = new QLabel(texts.activeMessage, this);
    edtRow->setObjectName(QStringLiteral("edtRow"));
    lblSending = new QLabel(QStringLiteral("Idle"), this);
    lblSending->setObjectName(QStringLiteral("lblSending"));
    edtSequence = new QLineEdit(texts.sequence, this);
    edtSequence->setObjectName(QStringLiteral("edtSequence"));
    edtSequence->setReadOnly(true);
    edtSequence->setMaxLength(192);
    edtSequence->setToolTip(QStringLiteral(" Double-click to edit the sequence"));
    // The filter turns a double-click on this read-only field into the sequence editor.
    edtSequence->installEventFilter(this);
    // Readings side by side, each in its own panel.
    for (QLabel* l : {edtRow, lblSending}) {
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setMargin(2);
    }
    status->setSpacing(10);
    status->addWidget(edtRow);
    status->addWidget(lblSending);
    status->addWidget(new QLabel(QStringLiteral("Sequence:"), this));
    status->addWidget(edtSequence, 1);
    layout->addLayout(status);

    grdData = new QTableWidget(0, int(texts.columns.size()), this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setHorizontalHeaderLabels(texts.columns);
    grdData->verticalHeader()->hide();
    // Cells never edit in place: every change to a message goes through the message editor.
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setToolTip(QStringLiteral("Double-click on the desired message to edit the message"));
    // The filter lets a hex digit typed on the grid open the editor.
    grdData->installEventFilter(this);
    connect(grdData, &QTableWidget::cellDoubleClicked, this, [this] { grdDataDblClick(); });
    connect(grdData, &QTableWidget::currentCellChanged, this, [this] { grdDataSelectCell(); });
    layout->addWidget(grdData, 1);
}

void ExpertWindow::insertAfter(QWidget* anchor, QWidget* widget)
{
    // The anchor's parent must have a box layout. Removing first moves an already placed widget
    // instead of adding it twice: row [A, W, B] with anchor B becomes [A, B] and then [A, B, W].
    auto* row = static_cast<QBoxLayout*>(anchor->parentWidget()->layout());
    row->removeWidget(widget);
    row->insertWidget(row->indexOf(anchor) + 1, widget);
}

QVBoxLayout* ExpertWindow::windowLayout() const { return static_cast<QVBoxLayout*>(layout()); }

QString ExpertWindow::sequence() const { return edtSequence->text(); }

// ---- sending -----------------------------------------------------------------

void ExpertWindow::asLongRun(const std::function<void()>& body)
{
    // The rollback puts back whatever m_run held before, null or an outer run, when the body
    // returns.
    LongRun run(host(), this);
    const QScopedValueRollback<LongRun*> current(m_run, &run);
    body();
}

void ExpertWindow::wait(int ms)
{
    // A single send's run comes first, then the continuous loop's run; with neither, the services
    // sleep without pumping events.
    if (LongRun* run = m_run ? m_run : m_continuous->run())
        run->wait(ms);
    else
        host().services().sleep(ms);
}

void ExpertWindow::showSending(const QString& text)
{
    lblSending->setText(text);
    // When nothing pumps events regularly, repaint() draws the label at once, since the event loop
    // will not get to it during the send.
    if (!LongRun::pumpsRegularly())
        lblSending->repaint();
}

void ExpertWindow::btnSendOneClick()
{
    // Nothing is sent when enter() yields a false value or sending() is true, so a second click
    // cannot start a send inside one under way.
    const auto detached = m_sendGuard.enter();
    if (!detached || sending())
        return;
    sendOne();
}

void ExpertWindow::btnSendAllClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || sending())
        return;
    sendAll();
}

void ExpertWindow::btnSequenceClick()
{
    const auto detached = m_sendGuard.enter();
    if (!detached || sending())
        return;
    sendSequence();
}

void ExpertWindow::btnSendContinuousClick()
{
    // A click is ignored only while sending() is false and the send guard is busy; otherwise the
    // toggle starts a loop or stops the one that runs.
    if (!sending() && m_sendGuard.busy())
        return;
    m_continuous->click([this] { return continuousPass(); });
}

// ---- editors -----------------------------------------------------------------

void ExpertWindow::openMessageEditor()
{
    if (sending())
        return;
    // Opening the editor marks the list changed even when nothing is then edited.
    MessagesChanged = true;
    // Made once and reused; showFor() only brings an editor already on screen to the front.
    if (!m_editor)
        m_editor = createMessageEditor();
    m_editor->showFor(currentMessage());
}

void ExpertWindow::grdDataDblClick() { openMessageEditor(); }

void ExpertWindow::edtSequenceDblClick()
{
    if (sending())
        return;
    if (!m_sequenceEditor)
        m_sequenceEditor = createSequenceEditor();
    m_sequenceEditor->showEditor();
}

bool ExpertWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSequence && event->type() == QEvent::MouseButtonDblClick) {
        edtSequenceDblClick();
        // Consumed, so the read-only field does no selection of its own on the double-click.
        return true;
    }
    if (watched == grdData && event->type() == QEvent::KeyPress) {
        // A hex digit typed on the grid opens the editor.
        if (expertkit::opensEditor(*static_cast<QKeyEvent*>(event))) {
            openMessageEditor();
            // Consumed, so the digit never reaches the grid's own key handling.
            return true;
        }
    }
    return ChipWindow::eventFilter(watched, event);
}

// ---- files -------------------------------------------------------------------

bool ExpertWindow::mnuSaveClick()
{
    if (sending())
        return false;
    FileDialogRequest request;
    request.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    // An empty name means the dialog was cancelled; false makes settleChanges keep the work.
    const QString name = host().services().savePath(host().dialogParent(), request);
    if (name.isEmpty())
        return false;
    // The old file stays whole until the new one is complete.
    QString reason;
    // A failed write is reported through fileError() and leaves MessagesChanged set.
    if (!core::saveFile(name, fileBytes(), &reason)) {
        fileError(core::cannotWriteText(name, reason));
        return false;
    }
    MessagesChanged = false;
    // The caption becomes the saved file's name, and the status bar is refreshed to match.
    setWindowTitle(QFileInfo(name).fileName());
    host().pnlStatusBar().refresh();
    return true;
}

bool ExpertWindow::settleChanges(bool withCancel)
{
    // Yes runs the whole save, dialog included, and its result decides whether the work may go.
    return expertkit::settleChanges(host().services(), MessagesChanged, withCancel, [this] { return mnuSaveClick(); });
}

void ExpertWindow::mnuNewClick()
{
    if (sending())
        return;
    // Unchanged work needs no question, and the caption returns to the program's own.
    if (!MessagesChanged) {
        setWindowTitle(m_caption);
        newList();
        return;
    }
    // No keeps the flag: the list was dropped, not saved.
    if (settleChanges(true))
        newList();
}

void ExpertWindow::mnuOpenClick()
{
    // Open asks without Cancel: Yes saves first, No drops the work, and a save that fails or is
    // cancelled stops the open.
    if (sending() || !settleChanges(false))
        return;

    FileDialogRequest request;
    request.title = QStringLiteral("Open data file");
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("txt");
    const QString name = host().services().openFileName(host().dialogParent(), request);
    if (name.isEmpty())
        return;

    // A file that cannot be opened is reported, and the window, its caption and its flag stay as
    // they were.
    QFile in(name);
    QString reason;
    if (!core::openForReading(in, &reason)) {
        fileError(core::cannotOpenText(name, reason));
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    if (!loadFile(bytes)) {
        // Refused as a whole: the window, its caption and its flag stay.
        host().ErrorMessage(core::status::InvalidTextFile);
        host().pnlStatusBar().refresh();
        return;
    }
    // Only a file loadFile() accepts renames the window and clears the flag.
    setWindowTitle(QFileInfo(name).fileName());
    MessagesChanged = false;
    host().pnlStatusBar().refresh();
}

// ---- closing -----------------------------------------------------------------

void ExpertWindow::mnuCloseClick() { closeOwnWindow(); }

void ExpertWindow::mnuCloseAllClick() { closeAllWindows(); }

void ExpertWindow::mnuExitClick() { exitProgram(); }

void ExpertWindow::closeEvent(QCloseEvent* event)
{
    // The loop still uses this window: stop it, close when it is done.
    if (m_continuous->deferClose([this] { closeOwnWindow(); })) {
        // Ignoring keeps the window open; the stored callback closes it once the loop has ended.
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
    // Accepted only after the loop check and the save question have both let the close through.
    event->accept();
}
