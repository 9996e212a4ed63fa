/*
 * Programs an SPI flash from a chosen file and checks it against that file. Write All streams the
 * file one page at a time, with one page-write packet each, and waits the write time after each
 * page. Verify reads the part back in 256-byte blocks and compares them with the file. Bulk erase
 * is handed to InstructionSet. Each of the three starts through m_busy and returns at once when it
 * is refused, and closeEvent ignores a close while m_busy reports busy. measureFile checks the
 * file again before each transfer.
 */
#include "spi/flash/frm_large_flash.h"

#include "core/safe_file.h"
#include "core/spi_packets.h"
#include "core/status.h"
#include "memory/grid_ops.h"
#include "bus/spi/spi_bus.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <span>
#include <vector>

namespace spi {

namespace cmd = core::spi;

namespace {
// Width handed to the status bar's progress and message panels by Write All, Verify and bulk
// erase.
constexpr int kPanelWidth = 220;

// Message-panel HTML shown once the file has passed its checks and before the part is read back.
QString verifyingHtml()
{
    return QStringLiteral(
        "<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\"> Verifying...please wait</FONT>");
}

// Reads until `count` bytes or the end of the file.
qint64 readUpTo(QFile& file, uint8_t* buffer, qint64 count)
{
    // read may return fewer bytes than asked, so it is called again. It returns 0 at the end of
    // the file and -1 on error, and both stop the loop with the count so far. For a 300-byte file
    // read in 256-byte steps, the first call gets 256 bytes and the second gets 44.
    qint64 got = 0;
    while (got < count) {
        const qint64 n = file.read(reinterpret_cast<char*>(buffer) + got, count - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}
} // namespace

TfrmLargeFlash::TfrmLargeFlash(Host& host, SpiBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmLargeFlash"));
    setWindowTitle(QStringLiteral("Flash Memory"));
    // The window is deleted once it closes, so nothing may keep a pointer to it past its close.
    setAttribute(Qt::WA_DeleteOnClose);

    // ---- Device Information
    auto* grbDevice = new QGroupBox(QStringLiteral("Device Information"), this);
    grbDevice->setObjectName(QStringLiteral("grbDeviceInformation"));
    lblDeviceSize = new QLabel(QStringLiteral("-"), grbDevice);
    lblDeviceSize->setObjectName(QStringLiteral("lblDeviceSize"));
    cmbPageSize = new QComboBox(grbDevice);
    cmbPageSize->setObjectName(QStringLiteral("cmbPageSize"));
    // Only the first three sizes are added here. Two more are added at the end of the constructor,
    // giving five choices.
    cmbPageSize->addItems({QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")});
    spnCycleTime = new QSpinBox(grbDevice);
    spnCycleTime->setObjectName(QStringLiteral("spnCycleTime"));
    // The 0 to 100 ms range bounds the pause after each page, and the default of 5 matches
    // m_writeTime.
    spnCycleTime->setRange(0, 100);
    spnCycleTime->setValue(5);
    cmbPageSize->setMaximumWidth(120);
    spnCycleTime->setMaximumWidth(120);
    auto* deviceForm = new QFormLayout(grbDevice);
    deviceForm->addRow(QStringLiteral("Device Size (B):"), lblDeviceSize);
    deviceForm->addRow(QStringLiteral("Page Size"), cmbPageSize);
    deviceForm->addRow(QStringLiteral("Write Time (ms)"), spnCycleTime);

    // ---- File Information
    auto* grbFile = new QGroupBox(QStringLiteral("File Information"), this);
    grbFile->setObjectName(QStringLiteral("grbFileInformation"));
    lblFileSize = new QLabel(QStringLiteral("0"), grbFile);
    lblFileSize->setObjectName(QStringLiteral("lblFileSize"));
    lblFileName = new QLabel(QStringLiteral("-"), grbFile);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileLocation = new QLabel(QStringLiteral("-"), grbFile);
    lblFileLocation->setObjectName(QStringLiteral("lblFileLocation"));
    lblFileLocation->setWordWrap(true);
    lblFileLocation->setMinimumWidth(180);
    auto* fileForm = new QFormLayout(grbFile);
    fileForm->addRow(QStringLiteral("File Size (B) :"), lblFileSize);
    fileForm->addRow(QStringLiteral("File name :"), lblFileName);
    fileForm->addRow(QStringLiteral("File location :"), lblFileLocation);

    // ---- Instruction Set
    instructions = new InstructionSet(host, bus, true, this);
    instructions->partNoun = QStringLiteral("flash");
    instructions->btnWriteBE->setToolTip(QStringLiteral("Erase the entire memory"));
    connect(instructions->btnWriteBE, &QPushButton::clicked, this, &TfrmLargeFlash::btnWriteBEClick);

    // ---- the buttons
    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFrameShape(QFrame::StyledPanel);
    // The filter lets a mouse release on the frame itself start Write All (see eventFilter).
    pnlButtons->installEventFilter(this);
    btnWrite = new QPushButton(QStringLiteral("Write All"), pnlButtons);
    btnWrite->setObjectName(QStringLiteral("btnWrite"));
    btnVerify = new QPushButton(QStringLiteral("Verify"), pnlButtons);
    btnVerify->setObjectName(QStringLiteral("btnVerify"));
    connect(btnWrite, &QPushButton::clicked, this, &TfrmLargeFlash::btnWriteClick);
    connect(btnVerify, &QPushButton::clicked, this, &TfrmLargeFlash::btnVerifyClick);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->addWidget(btnWrite);
    buttons->addWidget(btnVerify);

    // ---- menus
    menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = file->addAction(QStringLiteral("Open"), this, &TfrmLargeFlash::mnuOpenClick);
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuClose = file->addAction(QStringLiteral("Close"), this, &TfrmLargeFlash::mnuCloseClick);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuCloseAll = file->addAction(QStringLiteral("Close All"), this, &TfrmLargeFlash::mnuCloseAllClick);
    mnuCloseAll->setObjectName(QStringLiteral("mnuCloseAll"));
    file->addSeparator();
    mnuExit = file->addAction(QStringLiteral("E&xit"), this, &TfrmLargeFlash::mnuExitClick);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    // The menu entry and the Bulk Erase button share one handler, and with it the same busy guard.
    mnuEraseDevice = edit->addAction(QStringLiteral("Erase entire device"), this, &TfrmLargeFlash::btnWriteBEClick);
    mnuEraseDevice->setObjectName(QStringLiteral("mnuEraseDevice"));

    auto* left = new QVBoxLayout;
    left->addWidget(grbDevice);
    left->addWidget(grbFile);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(instructions);
    right->addWidget(pnlButtons);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(columns);

    // FormCreate
    cmbPageSize->addItems({QStringLiteral("512"), QStringLiteral("1024")});
    // Selects 64, the first size.
    cmbPageSize->setCurrentIndex(0);
}

TfrmLargeFlash::~TfrmLargeFlash() = default;

// The label starts as "-", which fails to parse and yields 0. The value 0 means "unknown":
// measureFile then skips its size check, and maxEraseMs allows the 16 MB budget.
qint64 TfrmLargeFlash::deviceSize() const
{
    bool ok = false;
    const qint64 size = lblDeviceSize->text().toLongLong(&ok);
    return ok ? size : 0;
}

// 12.5 s per MB with a 2 MB floor. For example, 8 MB gives 8 × 12500 = 100000 ms, and 1 MB is
// raised to 25000 ms.
int TfrmLargeFlash::maxEraseMs(qint64 deviceSize)
{
    return InstructionSet::maxEraseMs(deviceSize);
}

// ---- file -----------------------------------------------------------------------

void TfrmLargeFlash::mnuOpenClick()
{
    // Clears any earlier message before the dialog opens.
    host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    FileDialogRequest opnEEPROM;
    opnEEPROM.title = QStringLiteral("Open EEPROM File");
    opnEEPROM.filter = QStringLiteral("bin files (*.bin)|*.bin");
    opnEEPROM.defaultSuffix = QStringLiteral("bin");
    opnEEPROM.confirmOverwrite = false;
    const QString name = host().services().openFileName(host().dialogParent(), opnEEPROM);
    // An empty name means the dialog was cancelled, and the current file stays.
    if (name.isEmpty())
        return;
    // Write All and Verify would block on a pipe: the window keeps its file.
    if (!core::mayOpen(name)) {
        host().services().message(
            core::cannotOpenText(QDir::toNativeSeparators(name), core::notRegularFileReason()));
        return;
    }
    setFile(name);
}

// Stores the absolute path, so a later change of working directory does not move the file. The
// folder is cut in the middle to fit 200 pixels, and its full text goes in the tooltip. A file
// that does not exist leaves the size label unchanged.
void TfrmLargeFlash::setFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    setWindowTitle(QDir::toNativeSeparators(info.absoluteFilePath()));
    m_fileName = info.absoluteFilePath();
    lblFileName->setText(info.fileName());
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    lblFileLocation->setText(lblFileLocation->fontMetrics().elidedText(folder, Qt::ElideMiddle, 200));
    lblFileLocation->setToolTip(folder);
    if (info.exists())
        lblFileSize->setText(QString::number(info.size()));
}

std::optional<qint64> TfrmLargeFlash::measureFile()
{
    // The file may have changed since it was chosen: its length now counts.
    const QFileInfo info(m_fileName);
    if (!info.exists()) {
        host().services().message(QStringLiteral("The file \"%1\" cannot be found.")
                                      .arg(QDir::toNativeSeparators(m_fileName)));
        return std::nullopt;
    }
    // It may have been replaced by a pipe, whose open would block for good.
    if (!info.isFile()) {
        host().services().message(
            core::cannotOpenText(QDir::toNativeSeparators(m_fileName), core::notRegularFileReason()));
        return std::nullopt;
    }
    const qint64 length = info.size();
    lblFileSize->setText(QString::number(length));
    const qint64 size = deviceSize();
    // The size check applies only when the device size is known. A 5000000-byte file against a
    // 4194304-byte part is refused here.
    if (size > 0 && length > size) {
        host().services().message(QStringLiteral("The file is larger than the device: it holds %1 bytes, "
                                                 "the device %2 bytes.\nNothing was sent.")
                                      .arg(length)
                                      .arg(size));
        return std::nullopt;
    }
    return length;
}

QString TfrmLargeFlash::emptyFileText() const
{
    return QStringLiteral("The file \"%1\" is empty.").arg(QDir::toNativeSeparators(m_fileName));
}

// ---- Write All ------------------------------------------------------------------

void TfrmLargeFlash::btnWriteClick()
{
    // The guard's result stays alive until the handler returns, and closeEvent asks m_busy whether
    // the window may close.
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    // With no file chosen, Write All returns without a message, unlike Verify.
    if (m_fileName.isEmpty())
        return;
    const auto length = measureFile();
    if (!length)
        return;
    if (*length == 0) {
        host().services().message(emptyFileText() + QStringLiteral("\nNothing was sent."));
        return;
    }
    // Both opcodes are checked before the file is opened. A bad entry ends the click, and the
    // check reports it through the host's services.
    const auto wren = instructions->opcode(instructions->edtWREN);
    if (!wren)
        return;
    const auto writeOpCode = instructions->opcode(instructions->edtWriteOpCode);
    if (!writeOpCode)
        return;
    QFile file(m_fileName);
    QString reason;
    if (!core::openForReading(file, &reason)) {
        host().services().message(core::cannotOpenText(QDir::toNativeSeparators(m_fileName), reason));
        return;
    }
    // Comes after the file is open, so a file that cannot be read sends nothing. The status read
    // may wait for a busy part and refuses one that does not answer, stays busy or is
    // block-protected.
    if (!instructions->partWritable(deviceSize(), kPanelWidth, this))
        return;
    // The write time is read once per run, so a change made during the run has no effect until the
    // next one.
    m_writeTime = spnCycleTime->value();
    const int P = cmbPageSize->currentText().toInt();
    const qint64 L = *length;
    // Rounds up to whole pages. For example, L = 1000 and P = 256 give 3 full pages plus one of
    // 232 bytes, which is 4 pages.
    const qint64 pages = L / P + (L % P != 0 ? 1 : 0);

    LongRun run(host(), this);
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); },
                           kPanelWidth, kPanelWidth);
    // A close that came in while the run was being set up ends it here, before any page goes out.
    if (instructions->closeCameFirst())
        return;
    // One page buffer, reused for every page. A short last page sends only its n bytes.
    std::vector<uint8_t> data(size_t(P), 0);
    uint8_t status = core::status::SpiComplete;
    int shown = -1;
    for (qint64 k = 0; k < pages; ++k) {
        const qint64 n = readUpTo(file, data.data(), P);
        // n falls to 0 only when the file shrank after measureFile. The pages already written
        // stay, and the outcome is the last one set.
        if (n <= 0)
            break;  // the file ended early
        // Page addresses keep their low 24 bits.
        const auto packet = cmd::pageWrite(m_bus.SlaveSelect, *wren, *writeOpCode, uint32_t(k * P) & 0xFFFFFF, 3,
                                           std::span<const uint8_t>(data.data(), size_t(n)));
        // The 2-byte reply means nothing, but it must arrive.
        if (!m_bus.transact(packet, cmd::kOpcodeWriteReplyLength).ok()) {
            // The first failed transaction stops the run, and the rest of the file is not sent.
            status = core::status::HardwareNotDetected;
            break;
        }
        // Progress is spread over pages - 1 steps so that the last page reaches 100: 4 pages give
        // 0, 33, 66 and 100. A single page leaves the bar as it is. The shown check skips repeated
        // positions, which occur once there are more than 101 pages.
        if (pages > 1) {
            const int position = int(k * 100 / (pages - 1));
            if (position != shown) {
                progress.setPosition(position);
                shown = position;
            }
        }
        // Gives the part its programming time before the next page's write enable.
        run.wait(m_writeTime);
        status = core::status::SpiComplete;
    }
    // Reports SpiComplete when every page went out, or HardwareNotDetected from the first failure.
    progress.setOutcome(status);
}

// ---- Verify ---------------------------------------------------------------------

void TfrmLargeFlash::btnVerifyClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    // The outcome is written inside the run, so that it outlives the
    // adapter events held during it.
    LongRun run(host(), this);
    // Verify has already shown its own message when it gives nothing back, so no status follows.
    const auto outcome = Verify();
    if (!outcome)
        return;
    // 0 becomes VerifyOk. Any other code, such as VerifyError or HardwareNotDetected, is shown as
    // it is.
    host().ErrorMessage(*outcome == 0 ? core::status::VerifyOk : *outcome);
}

std::optional<uint8_t> TfrmLargeFlash::Verify()
{
    if (m_fileName.isEmpty()) {
        host().services().message(QStringLiteral("Data file not specified"));
        // A missing file counts as an incomplete verify, not a refusal, so the caller still shows
        // a status.
        return core::status::VerifyIncomplete;
    }
    const auto length = measureFile();
    if (!length)
        return std::nullopt;
    if (*length == 0) {
        host().services().message(emptyFileText() + QStringLiteral("\nNothing was verified."));
        return core::status::VerifyIncomplete;
    }
    const auto readOpCode = instructions->opcode(instructions->edtReadOpCode);
    if (!readOpCode)
        return std::nullopt;
    QFile file(m_fileName);
    QString reason;
    if (!core::openForReading(file, &reason)) {
        host().services().message(core::cannotOpenText(QDir::toNativeSeparators(m_fileName), reason));
        return std::nullopt;
    }
    HtmlStatusBar& bar = host().pnlStatusBar();
    bar.setPanelText(HtmlStatusBar::StatusPanelMessage, verifyingHtml());
    bar.refresh();

    const qint64 L = *length;
    // For example, L = 1000 gives 3 full blocks and one of 232 bytes, which is 4 blocks.
    const qint64 blocks = L / kVerifyBlock + (L % kVerifyBlock != 0 ? 1 : 0);
    LongRun run(host(), this);
    // The progress shows beside the message while the part is read back.
    bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, kPanelWidth);
    bar.setProgressPosition(0);
    std::vector<uint8_t> part(kVerifyBlock, 0);
    std::vector<uint8_t> expected(kVerifyBlock, 0);
    uint8_t result = 0;
    int shown = 0;
    // The loop stops at the first block whose compare gives a non-zero result.
    for (qint64 b = 0; b < blocks && result == 0; ++b) {
        // A full 256-byte block is always read from the part. For the last block, only the n bytes
        // the file still holds are compared.
        if (m_bus.SPI_ReadArrayTB(*readOpCode, uint32_t(b * kVerifyBlock), 3, kVerifyBlock, part.data()) != 0) {
            result = core::status::HardwareNotDetected;
            break;
        }
        const qint64 n = readUpTo(file, expected.data(), kVerifyBlock);
        // The block start plus the offset gives the absolute address. A difference at offset 10 of
        // block 3 reports 3 × 256 + 10 = 778.
        result = uint8_t(VerifyData(expected.data(), part.data(), int(n), int(b * kVerifyBlock)));
        // 4 blocks give 25, 50, 75 and 100. shown starts at 0 to match the position set before the
        // loop.
        const int position = int((b + 1) * 100 / blocks);
        if (position != shown) {
            bar.setProgressPosition(position);
            bar.refresh();
            shown = position;
        }
        // Events are handled after each block, so the window and the bar keep drawing during a
        // long read.
        run.pump();
    }
    // Hides the progress panel again, on success and on failure alike.
    bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, 0);
    return result;
}

int TfrmLargeFlash::VerifyData(const uint8_t* FilePointer, const uint8_t* DataPointer, int BytesToCheck,
                               int CurrentAddress)
{
    for (int i = 0; i < BytesToCheck; ++i) {
        // Only the first difference is reported, and the search ends there.
        if (FilePointer[i] != DataPointer[i]) {
            host().services().error(memory::verifyFailureText(uint32_t(CurrentAddress + i), DataPointer[i],
                                                              FilePointer[i], QStringLiteral("Expected value=0x")));
            return core::status::VerifyError;
        }
    }
    return 0;
}

// ---- Bulk Erase -----------------------------------------------------------------

void TfrmLargeFlash::btnWriteBEClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    // Checks each opcode and whether the part is writable. It then sends the write enable and the
    // erase, and polls the status until the part is ready or the size-based time runs out.
    instructions->bulkEraseAndWait(deviceSize(), kPanelWidth, this);
}

// ---- housekeeping ---------------------------------------------------------------

void TfrmLargeFlash::closeEvent(QCloseEvent* event)
{
    // A window stays while its transfer runs.
    if (m_busy.busy()) {
        // Ignoring the event keeps the window, and the objects the transfer uses, alive until it
        // ends.
        event->ignore();
        return;
    }
    ChipWindow::closeEvent(event);
}

bool TfrmLargeFlash::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so the base class sees it too.
    if (watched == pnlButtons && event->type() == QEvent::MouseButtonRelease)
        btnWriteClick();
    return ChipWindow::eventFilter(watched, event);
}

void TfrmLargeFlash::mnuCloseClick()
{
    // Inside an MDI area the subwindow that frames this widget is closed, otherwise the widget
    // itself.
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TfrmLargeFlash::mnuCloseAllClick()
{
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        close();
        return;
    }
    HtmlStatusBar& bar = host().pnlStatusBar();
    // The list is copied before any window closes and is walked from the last window to the first.
    // A window that ignores its close, such as one still in a transfer, stays open.
    const auto list = area->subWindowList();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        list[i]->close();
    // Blanks the message panel once the windows have been closed.
    bar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                     QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clBtnFace\"><FONT color=\"clBlack\"> </FONT>"));
}

void TfrmLargeFlash::mnuExitClick()
{
    // The main window closes its children first.
    QWidget* top = window();
    // Closing the top-level window closes the whole program. Without a separate top level, only
    // this window closes.
    if (top && top != this)
        top->close();
    else
        close();
}

} // namespace spi
