#include "spi/large/frm_3sa_eeprom.h"

#include "core/memory_files.h"
#include "core/spi_packets.h"
#include "core/status.h"
#include "memory/grid_ops.h"
#include "spi/bus/spi_bus.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace spi {

namespace cmd = core::spi;
using memory::hexText;

namespace {
constexpr int kPanelWidth = 220;
constexpr int kAddressBytes = 3;
constexpr int kAddressDigits = 5;

QString verifyingHtml()
{
    return QStringLiteral(
        "<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\"> Verifying...please wait</FONT>");
}

QString blankPanelHtml()
{
    return QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clBtnFace\"><FONT color=\"clBlack\"> </FONT>");
}

// The progress position of block or page k of n, as k * 100 / (n - 1).
int positionOf(int k, int n)
{
    return n > 1 ? int(int64_t(k) * 100 / (n - 1)) : 100;
}

// One hex grid, no text grid.
memory::GridOptions gridOptions()
{
    memory::GridOptions options;
    options.textPane = false;
    options.headerWidth = 44;
    options.dataColumnWidth = 20;
    return options;
}
} // namespace

Tfrm3saEEPROM::Tfrm3saEEPROM(Host& host, SpiBus& bus, QWidget* parent)
    : MemoryWindow(host, gridOptions(), kAddressDigits, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frm3saEEPROM"));
    setWindowTitle(QStringLiteral("EEPROM"));
    // Raw and CSV images only. The dialogs start on the first of them, so
    // that a name without an extension is never given one the window
    // cannot read back.
    m_files.types = {FileType::Bin, FileType::Csv};
    m_files.openSuffix = QStringLiteral("bin");
    m_files.saveSuffix = QStringLiteral("bin");
    // A CSV cell that is not hex loads digit by digit, a stray character
    // counting as 0 ("G1" is 01), as this window has always read them.
    m_files.csvCells = core::CsvFile::CellPolicy::HexToInt;
    buildForm();

    // FormCreate
    cmbPageSize->setCurrentIndex(0);
    lblDeviceSize->setText(QStringLiteral("131072"));
    stgMemory->setRowCount(131072 / 16 + 1);
}

Tfrm3saEEPROM::~Tfrm3saEEPROM() = default;

void Tfrm3saEEPROM::buildForm()
{
    stgMemory->setToolTip(QStringLiteral("Enter a single two digit Hex number into each cell"));

    NavBar = new QToolBox(this);
    NavBar->setObjectName(QStringLiteral("NavBar"));

    // ---- Read and Write
    pnlReadWrite = new QWidget(NavBar);
    pnlReadWrite->setObjectName(QStringLiteral("pnlReadWrite"));
    auto* rw = new QVBoxLayout(pnlReadWrite);
    rw->addLayout(wordAddressRow(pnlReadWrite));
    btnReadOne = makeButton(pnlReadWrite, "btnReadOne", QStringLiteral("Read &Byte"),
                            QStringLiteral("Read the byte defined by Byte Address"));
    btnRead = makeButton(pnlReadWrite, "btnRead", QStringLiteral("&Read All"), QStringLiteral("Read entire EEPROM"));
    btnWriteOne = makeButton(pnlReadWrite, "btnWriteOne", QStringLiteral("Write B&yte"),
                             QStringLiteral("Write byte defined by Byte Address"));
    btnWrite = makeButton(pnlReadWrite, "btnWrite", QStringLiteral("&Write All"), QStringLiteral("Write entire EEPROM"));
    btnVerify = makeButton(pnlReadWrite, "btnVerify", QStringLiteral("Verify"),
                           QStringLiteral("Verify EE contents against data in grid"));
    for (QPushButton* b : {btnReadOne, btnRead, btnWriteOne, btnWrite, btnVerify})
        rw->addWidget(b);
    rw->addStretch();
    NavBar->addItem(pnlReadWrite, QStringLiteral("Read and Write"));

    // ---- Edit
    pnlEdit = new QWidget(NavBar);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* ed = new QVBoxLayout(pnlEdit);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Byte Address=0x"), pnlEdit));
    lblWordAddress2 = new QLabel(lblWordAddress->text(), pnlEdit);
    lblWordAddress2->setObjectName(QStringLiteral("lblWordAddress2"));
    addressRow->addWidget(lblWordAddress2);
    addressRow->addStretch();
    ed->addLayout(addressRow);
    auto* fillForm = new QFormLayout;
    // Addresses take as many digits as the launcher lets the edits hold.
    edtFrom = makeHexEdit(pnlEdit, "edtFrom", QStringLiteral("0"), kAddressDigits);
    edtTo = makeHexEdit(pnlEdit, "edtTo", QStringLiteral("F"), kAddressDigits);
    for (HexEdit* e : {edtFrom, edtTo})
        e->setMaxDigits(kAddressDigits);
    edtFrom->setText(QStringLiteral("0"));
    edtTo->setText(QStringLiteral("F"));
    edtPreset = makeFillWithEdit(pnlEdit, "edtPreset");
    fillForm->addRow(QStringLiteral(" Fill from"), edtFrom);
    fillForm->addRow(QStringLiteral(" Fill to"), edtTo);
    fillForm->addRow(QStringLiteral(" Fill with"), edtPreset);
    ed->addLayout(fillForm);
    btnFill = makeButton(pnlEdit, "btnFill", QStringLiteral("Fill Buffer"), QStringLiteral("Fill address range with data"));
    ed->addWidget(btnFill);
    ed->addStretch();
    NavBar->addItem(pnlEdit, QStringLiteral("Edit"));
    connect(m_grid, &memory::MemoryGrid::addressSelected, this,
            [this](int address) { lblWordAddress2->setText(hexText(uint32_t(address), kAddressDigits)); });

    // ---- Device Setup
    pnlDeviceSetup = new QWidget(NavBar);
    pnlDeviceSetup->setObjectName(QStringLiteral("pnlDeviceSetup"));
    auto* ds = new QVBoxLayout(pnlDeviceSetup);
    auto* deviceForm = new QFormLayout;
    deviceForm->addRow(QStringLiteral("Device Size:"), lblDeviceSize);
    cmbPageSize = new QComboBox(pnlDeviceSetup);
    cmbPageSize->setObjectName(QStringLiteral("cmbPageSize"));
    cmbPageSize->addItems({QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"),
                           QStringLiteral("256")});
    deviceForm->addRow(QStringLiteral("Page Size"), cmbPageSize);
    spnCycleTime = new QSpinBox(pnlDeviceSetup);
    spnCycleTime->setObjectName(QStringLiteral("spnCycleTime"));
    spnCycleTime->setRange(0, 100);
    spnCycleTime->setValue(10);
    deviceForm->addRow(QStringLiteral("Write Time (ms)"), spnCycleTime);
    ds->addLayout(deviceForm);
    instructions = new InstructionSet(host(), m_bus, true, pnlDeviceSetup);
    instructions->btnWriteBE->setToolTip(QStringLiteral("Erase the entire memory"));
    ds->addWidget(instructions);
    ds->addStretch();
    NavBar->addItem(pnlDeviceSetup, QStringLiteral("Device Setup"));

    // The bar keeps one width whichever page is open, so the grid stays put.
    int barWidth = 0;
    for (QWidget* page : {pnlReadWrite, pnlEdit, pnlDeviceSetup})
        barWidth = std::max(barWidth, page->sizeHint().width());
    NavBar->setFixedWidth(barWidth + NavBar->frameWidth() * 2 + 4);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(NavBar);
    layout->addWidget(m_grid, 1);

    // ---- menus
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnu3saMemory"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = makeAction(file, "mnuOpen", QStringLiteral("Open"));
    mnuEESaveAs = makeAction(file, "mnuEESaveAs", QStringLiteral("Save As..."));
    mnuClose = makeAction(file, "mnuClose", QStringLiteral("Close"));
    mnuCloseAll = makeAction(file, "mnuCloseAll", QStringLiteral("Close All"));
    file->addSeparator();
    mnuExit = makeAction(file, "mnuExit", QStringLiteral("E&xit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuCheckerboard = makeAction(edit, "mnuCheckerboard", QStringLiteral("Fill with Checkerboard Pattern"));
    mnuInvCheckerboard =
        makeAction(edit, "mnuInvCheckerboard", QStringLiteral("Fill with Inverted Checkerboard Pattern"));
    layout->setMenuBar(menuBar);

    connect(btnReadOne, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnReadOneClick);
    connect(btnRead, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnReadClick);
    connect(btnWriteOne, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnWriteOneClick);
    connect(btnWrite, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnWriteClick);
    connect(btnVerify, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnVerifyClick);
    connect(btnFill, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnFillClick);
    connect(instructions->btnWriteBE, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnWriteBEClick);
    connect(mnuOpen, &QAction::triggered, this, &Tfrm3saEEPROM::mnuOpenClick);
    connect(mnuEESaveAs, &QAction::triggered, this, [this] { mnuEESaveAsClick(); });
    connect(mnuClose, &QAction::triggered, this, &Tfrm3saEEPROM::mnuCloseClick);
    connect(mnuCloseAll, &QAction::triggered, this, &Tfrm3saEEPROM::mnuCloseAllClick);
    connect(mnuExit, &QAction::triggered, this, &Tfrm3saEEPROM::mnuExitClick);
    connect(mnuCheckerboard, &QAction::triggered, this, &Tfrm3saEEPROM::mnuCheckerboardClick);
    connect(mnuInvCheckerboard, &QAction::triggered, this, &Tfrm3saEEPROM::mnuInvCheckerboardClick);
}

void Tfrm3saEEPROM::EE3saStart()
{
    m_grid->setColumnWidths(44, 20);
    image().fillAll(0xFF);
}

// ---- Disable and Enable ---------------------------------------------------------
// Every bus handler enters m_busy, which stands for detaching the handlers;
// these two add the grid.

void Tfrm3saEEPROM::Disable() { m_grid->setBusy(true); }

void Tfrm3saEEPROM::Enable() { m_grid->setBusy(false); }

// ---- single bytes ---------------------------------------------------------------

void Tfrm3saEEPROM::btnReadOneClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    const auto address = readWordAddress();
    if (!address)
        return;
    const auto readOpCode = instructions->opcode(instructions->edtReadOpCode);
    if (!readOpCode)
        return;
    uint8_t data = 0;
    const uint8_t result = m_bus.SPI_ReadArrayTB(*readOpCode, *address, kAddressBytes, 1, &data);
    // Only a byte that arrived goes into the cell.
    if (result == 0)
        image().setByte(int(*address), data);
    host().ErrorMessage(result);
}

void Tfrm3saEEPROM::btnWriteOneClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    const auto address = readWordAddress();
    if (!address)
        return;
    const auto wren = instructions->opcode(instructions->edtWREN);
    if (!wren)
        return;
    const auto writeOpCode = instructions->opcode(instructions->edtWriteOpCode);
    if (!writeOpCode)
        return;
    // Bits 23-16 go where the call puts its address byte, the rest with the data.
    const uint8_t bytes[3] = {uint8_t(*address >> 8), uint8_t(*address), image().byte(int(*address))};
    uint8_t reply[2] = {0, 0};
    m_bus.SPI_WriteArrayOC(*wren, *writeOpCode, uint8_t(*address >> 16), 3, bytes, reply);
}

// ---- Read All -------------------------------------------------------------------

void Tfrm3saEEPROM::btnReadClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    const int size = deviceSize();
    if (size <= 0)
        return;
    const auto readOpCode = instructions->opcode(instructions->edtReadOpCode);
    if (!readOpCode)
        return;
    HtmlStatusBar& bar = host().pnlStatusBar();
    bar.refresh();
    LongRun run(host());
    ProgressScope progress(bar, 100, [this](uint8_t s) { host().ErrorMessage(s); }, kPanelWidth, kPanelWidth);
    const int blocks = size / kBlock;
    std::vector<uint8_t> block(kBlock, 0);
    uint8_t status = 0;
    int shown = 0;
    for (int b = 0; b < blocks; ++b) {
        if (m_bus.SPI_ReadArrayTB(*readOpCode, uint32_t(b * kBlock), kAddressBytes, kBlock, block.data()) != 0) {
            // Blocks read before stay in the grid.
            status = core::status::HardwareNotDetected;
            break;
        }
        DisplayData(b * (kBlock / 16) + 1, block);
        const int position = positionOf(b, blocks);
        if (position != shown) {
            progress.setPosition(position);
            shown = position;
        }
        run.pump();
    }
    progress.setOutcome(status);
}

// ---- Write All ------------------------------------------------------------------

void Tfrm3saEEPROM::btnWriteClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    // Every input is read before anything is disabled or sent.
    const int size = deviceSize();
    const int P = cmbPageSize->currentText().toInt();
    if (size <= 0 || P <= 0 || size % P != 0)
        return;
    const auto wren = instructions->opcode(instructions->edtWREN);
    if (!wren)
        return;
    const auto writeOpCode = instructions->opcode(instructions->edtWriteOpCode);
    if (!writeOpCode)
        return;
    m_writeTime = spnCycleTime->value();

    Disable();
    OnExit enable([this] { Enable(); });
    LongRun run(host());
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); }, kPanelWidth,
                           kPanelWidth);
    const std::vector<uint8_t> buffer = image().imageCopy();
    const int pages = size / P;
    uint8_t status = core::status::SpiComplete;
    int shown = 0;
    for (int k = 0; k < pages; ++k) {
        const auto page = std::span<const uint8_t>(buffer).subspan(size_t(k) * size_t(P), size_t(P));
        const auto packet = cmd::pageWrite(m_bus.SlaveSelect, *wren, *writeOpCode, uint32_t(k * P), kAddressBytes, page);
        // The 2-byte reply means nothing, but it must arrive.
        if (!m_bus.transact(packet, cmd::kOpcodeWriteReplyLength).ok()) {
            status = core::status::HardwareNotDetected;
            break;
        }
        const int position = positionOf(k, pages);
        if (position != shown) {
            progress.setPosition(position);
            shown = position;
        }
        run.pump();
        host().services().sleep(m_writeTime);
    }
    progress.setOutcome(status);
}

// ---- Verify ---------------------------------------------------------------------

std::optional<uint8_t> Tfrm3saEEPROM::Verify()
{
    const int size = deviceSize();
    if (size <= 0)
        return std::nullopt;
    const auto readOpCode = instructions->opcode(instructions->edtReadOpCode);
    if (!readOpCode)
        return std::nullopt;
    HtmlStatusBar& bar = host().pnlStatusBar();
    bar.setPanelText(HtmlStatusBar::StatusPanelMessage, verifyingHtml());
    bar.refresh();
    Disable();
    OnExit enable([this] { Enable(); });
    LongRun run(host());
    // The progress shows beside the message while the part is read back.
    bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, kPanelWidth);
    bar.setProgressMaximum(100);
    bar.setProgressPosition(0);
    OnExit hideProgress([&bar] {
        bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, 0);
        bar.refresh();
    });
    const int blocks = size / kBlock;
    std::vector<uint8_t> block(kBlock, 0);
    int shown = 0;
    for (int b = 0; b < blocks; ++b) {
        if (m_bus.SPI_ReadArrayTB(*readOpCode, uint32_t(b * kBlock), kAddressBytes, kBlock, block.data()) != 0)
            return core::status::HardwareNotDetected;
        if (VerifyData(b * (kBlock / 16) + 1, block) != 0)
            return core::status::VerifyError;
        const int position = positionOf(b, blocks);
        if (position != shown) {
            bar.setProgressPosition(position);
            bar.refresh();
            shown = position;
        }
        run.pump();
    }
    return 0;
}

uint8_t Tfrm3saEEPROM::VerifyData(int RowPointer, std::span<const uint8_t> data)
{
    const int first = (RowPointer - 1) * memory::MemoryGridModel::kBytesPerRow;
    for (size_t i = 0; i < data.size() && first + int(i) < image().size(); ++i) {
        const int address = first + int(i);
        const uint8_t expected = image().byte(address);
        if (data[i] != expected) {
            host().services().message(memory::verifyFailureText(uint32_t(address), data[i], expected,
                                                                QStringLiteral("Expected value=0x")));
            return core::status::VerifyError;
        }
    }
    return 0;
}

// ---- Bulk Erase -----------------------------------------------------------------

void Tfrm3saEEPROM::btnWriteBEClick()
{
    const auto detached = m_busy.enter();
    if (!detached)
        return;
    instructions->bulkEraseAndWait(deviceSize(), kPanelWidth);
}

// ---- grid and files -------------------------------------------------------------

void Tfrm3saEEPROM::btnFillClick() { fillRange(edtFrom, edtTo, edtPreset); }

void Tfrm3saEEPROM::mnuCheckerboardClick() { checkerboard(false); }

void Tfrm3saEEPROM::mnuInvCheckerboardClick() { checkerboard(true); }

void Tfrm3saEEPROM::mnuOpenClick() { openFile(); }

bool Tfrm3saEEPROM::mnuEESaveAsClick() { return saveFileAs(); }

// ---- closing --------------------------------------------------------------------

void Tfrm3saEEPROM::closeEvent(QCloseEvent* event)
{
    // A transfer in progress holds the grid; otherwise the window goes at
    // once: this program never asks to save the grid.
    if (m_busy.busy()) {
        event->ignore();
        return;
    }
    event->accept();
}

void Tfrm3saEEPROM::mnuCloseAllClick()
{
    HtmlStatusBar& bar = host().pnlStatusBar();
    closeAllWindows();
    bar.setPanelText(HtmlStatusBar::StatusPanelMessage, blankPanelHtml());
}

} // namespace spi
