/*
 * Builds the shared form of the I²C program's EEPROM and large RAM windows, and turns their
 * controls into I²C packets for the base window's block and byte helpers. Both kinds send the
 * memory address as two bytes, high byte first. EEPROM is read in 256-byte blocks and written page
 * by page; RAM is read and written in 4096-byte blocks. An EEPROM window in split mode sends
 * addresses from 32 KB upward to a second device, D | 8. The file routines copy the device
 * address, write time and page size between the file and the controls, and registerMemoryWindows
 * makes every memory window constructible by its class name.
 */
#include "memory/large_memory_window.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/memory_files.h"
#include "core/status.h"
#include "memory/goto_dialog.h"
#include "memory/grid_ops.h"
#include "memory/memory_windows.h"
#include "memory/pca24s08_window.h"
#include "memory/pca34c02_window.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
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
#include <functional>
#include <vector>

namespace i2c {

namespace cmd = core::i2c;
using memory::hexText;

namespace {

// Verify reads in these blocks for both kinds; a 4096-byte part is 16 blocks.
constexpr int kEepromBlock = 256;
// Block b starts at b * 4096, whose high address byte is 16 * b: block 1 is sent as 0x10, 0x00.
constexpr int kRamBlock = 4096;
// Split mode applies only to parts larger than this.
constexpr int kHalf = 32768;          // split parts: two halves of 32 KB

} // namespace

// ---- construction -------------------------------------------------------------

namespace {
// A free function because the options reach the MemoryWindow base constructor before any member
// exists.
memory::GridOptions gridOptions(LargeMemoryWindow::Kind kind)
{
    memory::GridOptions options;
    // The RAM window's hex cell also selects the text cell.
    options.hexSelectsText = kind == LargeMemoryWindow::Kind::Ram;
    return options;
}
} // namespace

LargeMemoryWindow::LargeMemoryWindow(Host& host, I2cBus& bus, Kind kind, QWidget* parent)
    : MemoryWindow(host, gridOptions(kind), 4, parent), m_bus(bus), m_kind(kind)
{
    m_files.openTitle = kind == Kind::Eeprom ? QStringLiteral("Open EEPROM File") : QStringLiteral("Open Data File");
    m_closeAllClearsMessage = kind == Kind::Ram;
    // buildForm must run first, because FormCreate sets the address and page-size boxes that
    // buildForm creates.
    buildForm();
    FormCreate();
}

void LargeMemoryWindow::buildForm()
{
    const bool eeprom = m_kind == Kind::Eeprom;
    setMinimumSize(760, 480);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlControls"));
    auto* column = new QVBoxLayout(panel);
    // Close-set groups: the column fits the start size's work area.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    // Device settings.
    auto* device = new QGroupBox(panel);
    auto* form = new QFormLayout(device);
    cmbAddress = makeAddressBox(device, addressItems());
    form->addRow(QStringLiteral("Address"), cmbAddress);
    lblDeviceSize->setText(QStringLiteral("4096"));
    form->addRow(QStringLiteral("Device Size:"), lblDeviceSize);
    // Only the EEPROM kind gets the page-size, write-time and split controls. The RAM kind never
    // creates them, and FormCreate and splitMode check them before use.
    if (eeprom) {
        cmbPageSize = makePageSizeBox(device);
        form->addRow(QStringLiteral("Page Size"), cmbPageSize);
        spnWriteCycle = makeWriteCycleBox(device);
        form->addRow(QStringLiteral("Write Time"), spnWriteCycle);
        chbSplit = new QCheckBox(QStringLiteral("2 x 256 kbits\n(24LC515)"), device);
        chbSplit->setObjectName(QStringLiteral("chbSplit"));
        chbSplit->setVisible(false);
        form->addRow(chbSplit);
        // Connected to clicked rather than toggled, so only a user's click rebuilds the address
        // list; setChecked alone does not.
        connect(chbSplit, &QCheckBox::clicked, this, &LargeMemoryWindow::chbSplitClick);
    }
    column->addWidget(device);

    // Transfers.
    auto* transfers = new QGroupBox(panel);
    auto* tl = new QVBoxLayout(transfers);
    tl->addLayout(wordAddressRow(transfers));
    btnRead = makeButton(transfers, "btnRead", QStringLiteral("&Read All"), QStringLiteral("Read entire EEPROM"));
    btnWrite = makeButton(transfers, "btnWrite", QStringLiteral("&Write All"), QStringLiteral("Write entire EEPROM"));
    btnReadOne = makeButton(transfers, "btnReadOne", QStringLiteral("Read &Byte"),
                        QStringLiteral("Read the byte defined by Byte Address"));
    btnWriteOne = makeButton(transfers, "btnWriteOne", QStringLiteral("Write B&yte"),
                         QStringLiteral("Write byte defined by Byte Address"));
    btnVerify = makeButton(transfers, "btnVerify", QStringLiteral("Verify"),
                       QStringLiteral("Verify EE contents against data in grid"));
    tl->addLayout(transferButtons(btnReadOne, btnWriteOne, btnRead, btnWrite, btnVerify));
    column->addWidget(transfers);

    // Fill.
    auto* fillBox = new QGroupBox(panel);
    auto* fl = new QFormLayout(fillBox);
    // The launcher sets the lengths; until then the form's texts fit whole.
    edtFillFrom = makeHexEdit(fillBox, "edtFillFrom", QStringLiteral("0000"), 4);
    edtFillTo = makeHexEdit(fillBox, "edtFillTo", QStringLiteral("000F"), 4);
    edtFillWith = makeFillWithEdit(fillBox, "edtFillWith");   // edtFillWithExit
    fl->addRow(QStringLiteral("Fill from"), edtFillFrom);
    fl->addRow(QStringLiteral("Fill to"), edtFillTo);
    fl->addRow(QStringLiteral("Fill with"), edtFillWith);
    btnFill = makeButton(fillBox, "btnFill", QStringLiteral("Fill Buffer"), QStringLiteral("Fill address range with data"));
    fl->addRow(btnFill);
    column->addWidget(fillBox);

    // Copy.
    auto* copyBox = new QGroupBox(panel);
    auto* cl = new QFormLayout(copyBox);
    edtCopyStart = makeHexEdit(copyBox, "edtCopyStart", QStringLiteral("0000"), 4,
                           QStringLiteral("Starting address of data to copy"));
    edtCopyEnd = makeHexEdit(copyBox, "edtCopyEnd", QStringLiteral("000F"), 4,
                         QStringLiteral("Ending address of data to copy"));
    edtTargetStart = makeHexEdit(copyBox, "edtTargetStart", QStringLiteral("0010"), 4,
                             QStringLiteral("Starting address of destination"));
    // edtExit: the value written back with at least three digits.
    for (HexEdit* e : {edtCopyStart, edtCopyEnd, edtTargetStart}) {
        e->setExitRule(HexEdit::ExitRule::Reformat);
        e->setPadDigits(3);
    }
    cl->addRow(QStringLiteral("Copy from"), edtCopyStart);
    cl->addRow(QStringLiteral("to"), edtCopyEnd);
    cl->addRow(QStringLiteral("Copy to"), edtTargetStart);
    btnCopy = makeButton(copyBox, "btnCopy", QStringLiteral("Copy Block"),
                     QStringLiteral("Copy data from one address range to another"));
    cl->addRow(btnCopy);
    column->addWidget(copyBox);
    column->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(panel);
    // Stretch 1 gives all extra width to the grid, while the panel keeps its width.
    layout->addWidget(m_grid, 1);

    // The child's menu.
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMemory"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = makeAction(file, "mnuOpen", QStringLiteral("Open"));
    mnuEESaveAs = makeAction(file, "mnuEESaveAs", QStringLiteral("Save As..."));
    mnuClose = makeAction(file, "mnuClose", QStringLiteral("Close"));
    mnuCloseAll = makeAction(file, "mnuCloseAll", QStringLiteral("Close All"));
    file->addSeparator();
    mnuExit = makeAction(file, "mnuExit", QStringLiteral("E&xit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuGoto = makeAction(edit, "mnuGoto", QStringLiteral("Go To Byte ..."));
    mnuCheckerboard = makeAction(edit, "mnuCheckerboard", QStringLiteral("Fill with Checkerboard Pattern"));
    mnuInvCheckerboard = makeAction(edit, "mnuInvCheckerboard", QStringLiteral("Fill with Inverted Checkerboard Pattern"));
    // As the layout's menu bar it sits above both the panel and the grid.
    layout->setMenuBar(menuBar);

    connect(btnRead, &QPushButton::clicked, this, &LargeMemoryWindow::btnReadClick);
    connect(btnWrite, &QPushButton::clicked, this, &LargeMemoryWindow::btnWriteClick);
    connect(btnReadOne, &QPushButton::clicked, this, &LargeMemoryWindow::btnReadOneClick);
    connect(btnWriteOne, &QPushButton::clicked, this, &LargeMemoryWindow::btnWriteOneClick);
    connect(btnVerify, &QPushButton::clicked, this, &LargeMemoryWindow::btnVerifyClick);
    connect(btnFill, &QPushButton::clicked, this, &LargeMemoryWindow::btnFillClick);
    connect(btnCopy, &QPushButton::clicked, this, &LargeMemoryWindow::btnCopyClick);
    connect(mnuOpen, &QAction::triggered, this, &LargeMemoryWindow::mnuOpenClick);
    // Goes through a lambda that drops the bool result of the save.
    connect(mnuEESaveAs, &QAction::triggered, this, [this] { mnuEESaveAsClick(); });
    connect(mnuClose, &QAction::triggered, this, &LargeMemoryWindow::mnuCloseClick);
    connect(mnuCloseAll, &QAction::triggered, this, &LargeMemoryWindow::mnuCloseAllClick);
    connect(mnuExit, &QAction::triggered, this, &LargeMemoryWindow::mnuExitClick);
    connect(mnuGoto, &QAction::triggered, this, &LargeMemoryWindow::mnuGotoClick);
    connect(mnuCheckerboard, &QAction::triggered, this, &LargeMemoryWindow::mnuCheckerboardClick);
    connect(mnuInvCheckerboard, &QAction::triggered, this, &LargeMemoryWindow::mnuInvCheckerboardClick);
}

void LargeMemoryWindow::FormCreate()
{
    // A new window starts unmodified, with the first device address and the third page-size item
    // selected.
    m_dataChanged = false;
    cmbAddress->setCurrentIndex(0);
    if (cmbPageSize)
        cmbPageSize->setCurrentIndex(2);
    // An empty grid of the smallest size until the launcher sizes it.
    stgMemory->setRowCount(4096 / 16 + 1);
}

TfrmEEPROM::TfrmEEPROM(Host& host, I2cBus& bus, QWidget* parent) : LargeMemoryWindow(host, bus, Kind::Eeprom, parent)
{
    setObjectName(QStringLiteral("frmEEPROM"));
}

// Both start entries only refill the grids.
void TfrmEEPROM::EEStart() { FillGrids(); }

TfrmLargeRAM::TfrmLargeRAM(Host& host, I2cBus& bus, QWidget* parent) : LargeMemoryWindow(host, bus, Kind::Ram, parent)
{
    setObjectName(QStringLiteral("frmLargeRAM"));
}

void TfrmLargeRAM::RAMStart() { FillGrids(); }

// ---- inputs -------------------------------------------------------------------

std::optional<uint8_t> LargeMemoryWindow::readDeviceAddress()
{
    // Null when the box text cannot be read. Otherwise bit 0 is cleared, so A1 and A0 both give
    // device 0xA0.
    const auto value = readAddressBox(cmbAddress);
    if (!value)
        return std::nullopt;
    return uint8_t(*value & 0xFE);
}

bool LargeMemoryWindow::splitMode() const
{
    // All three must hold: the RAM kind never creates the checkbox, and a checked box on a part of
    // 32 KB or less stays in single mode.
    return chbSplit && chbSplit->isChecked() && deviceSize() > kHalf;
}

// Example for device 0xA0 in split mode: address 0x9000 goes to device 0xA8 at 0x1000, while
// 0x7FFF stays at 0xA0, 0x7FFF. Without split the device never changes and the address is cut to
// 16 bits.
LargeMemoryWindow::Target LargeMemoryWindow::target(uint8_t device, uint32_t address, bool split) const
{
    // The upper half of a split part is the device at D | 8, addressed
    // with bit 15 clear.
    if (split && address >= uint32_t(kHalf))
        return {uint8_t(device | 0x08), uint16_t(address - kHalf)};
    return {device, uint16_t(address)};
}

// ---- grid operations ----------------------------------------------------------

void LargeMemoryWindow::btnFillClick() { fillRange(edtFillFrom, edtFillTo, edtFillWith); }

void LargeMemoryWindow::btnCopyClick() { copyRange(edtCopyStart, edtCopyEnd, edtTargetStart); }

void LargeMemoryWindow::mnuCheckerboardClick() { checkerboard(false); }

void LargeMemoryWindow::mnuInvCheckerboardClick() { checkerboard(true); }

void LargeMemoryWindow::mnuGotoClick()
{
    const int size = deviceSize();
    if (size <= 0)
        return;
    // The dialog gets size - 1 as its highest address, so 4096 bytes allow up to 0x0FFF; with no
    // size, no dialog opens.
    memory::TfrmGoTo::open(host().dialogParent(), host().services(), m_grid, uint32_t(size - 1));
}

void LargeMemoryWindow::fillAddressList(bool split, int selected)
{
    // Split mode lists only the first four address items; a selection outside the new list falls
    // back to item 0.
    const QStringList items = split ? addressItems().mid(0, 4) : addressItems();
    cmbAddress->clear();
    cmbAddress->addItems(items);
    cmbAddress->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : 0);
}

void LargeMemoryWindow::chbSplitClick()
{
    // The selection of the moment carries over: the short list keeps it if
    // it is one of its four, the long list always.
    const int index = cmbAddress->currentIndex();
    // Example: item 5, when the box is checked, becomes item 0; item 2 stays item 2.
    if (chbSplit->isChecked())
        fillAddressList(true, index < 4 ? index : 0);
    else
        fillAddressList(false, index);
}

// ---- bus operations -----------------------------------------------------------

void LargeMemoryWindow::Disable()
{
    // Disable and Enable switch both the flag and the grid's busy state; Verify pairs them so the
    // grid comes back on every return.
    m_disabled = true;
    m_grid->setBusy(true);
}

void LargeMemoryWindow::Enable()
{
    m_disabled = false;
    m_grid->setBusy(false);
}

void LargeMemoryWindow::btnReadClick()
{
    // The first lambda supplies the device and the second receives it with the size. splitMode is
    // read when the read starts, so it follows the checkbox at that moment.
    wholeMemoryOperation([this] { return readDeviceAddress(); }, [this](uint8_t device, int size) {
        if (m_kind == Kind::Eeprom)
            eepromRead(device, size, splitMode());
        else
            ramRead(device, size);
    });
}

std::vector<uint8_t> LargeMemoryWindow::eepromReadPacket(uint8_t device, int block, bool split) const
{
    // Block b is address b * 256, sent high byte first, after which 256 bytes are read. In split
    // mode block 130 (0x8200) goes to D | 8 at 0x0200.
    const Target t = target(device, uint32_t(block * kEepromBlock), split);
    return cmd::writeRead(t.device, {uint8_t(t.address >> 8), uint8_t(t.address)}, kEepromBlock);
}

void LargeMemoryWindow::eepromRead(uint8_t device, int size, bool split)
{
    setMessage(QStringLiteral("<FONT color=\"clBlack\">Reading eeprom...please wait</FONT>"));
    ProgressScope progress = reportingProgress();
    // Size 4096 gives 16 blocks. This read passes OnFailure::ReadOn, where ramRead passes
    // OnFailure::Stop.
    progress.setOutcome(readBlocks({size / kEepromBlock, kEepromBlock},
                                   [&](int b) { return eepromReadPacket(device, b, split); }, OnFailure::ReadOn,
                                   &progress));
}

void LargeMemoryWindow::ramRead(uint8_t device, int size)
{
    ProgressScope progress = reportingProgress();
    // Size 8192 gives two blocks, addressed 0x00, 0x00 and 0x10, 0x00; split mode never applies to
    // RAM.
    progress.setOutcome(readBlocks({size / kRamBlock, kRamBlock},
                                   [&](int b) { return cmd::writeRead(device, {uint8_t(16 * b), 0}, kRamBlock); },
                                   OnFailure::Stop, &progress));
}

void LargeMemoryWindow::btnWriteClick()
{
    wholeMemoryOperation([this] { return readDeviceAddress(); }, [this](uint8_t device, int size) {
        if (m_kind == Kind::Eeprom) {
            // The spin-box value is stored in m_writeTime as well as passed to eepromWrite.
            m_writeTime = spnWriteCycle->value();
            const int page = cmbPageSize->currentText().toInt();
            // Returns without writing when the page size does not divide the part. For 4096 bytes,
            // page 64 gives 64 pages, while page 48 leaves a remainder of 16 and stops here.
            if (page <= 0 || size % page != 0)
                return;
            eepromWrite(device, size, page, m_writeTime, splitMode());
        } else {
            ramWrite(device, size);
        }
    });
}

void LargeMemoryWindow::eepromWrite(uint8_t device, int size, int pageSize, int writeCycle, bool split)
{
    ProgressScope progress = reportingProgress();
    // Copied once, so every page is taken from the image as it was when the write began.
    const std::vector<uint8_t> buffer = image().imageCopy();
    const auto sendPage = [&](int n) {
        // Page n starts at n * pageSize: with page 64, page 3 is 0x00C0. In split mode, pages from
        // 0x8000 upward go to D | 8.
        const uint32_t address = uint32_t(n * pageSize);
        const Target t = target(device, address, split);
        // Reserved whole: one allocation (a braced pair grown by insert
        // draws a false -Warray-bounds from GCC 12).
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(2 + pageSize));
        bytes.push_back(uint8_t(t.address >> 8));
        bytes.push_back(uint8_t(t.address));
        bytes.insert(bytes.end(), buffer.begin() + address, buffer.begin() + address + pageSize);
        return send(cmd::write(t.device, bytes));
    };
    progress.setOutcome(writeBlocks(size / pageSize, sendPage, 2, writeCycle, progress));
}

void LargeMemoryWindow::ramWrite(uint8_t device, int size)
{
    ProgressScope progress = reportingProgress();
    const std::vector<uint8_t> buffer = image().imageCopy();
    const auto sendBlock = [&](int b) {
        std::vector<uint8_t> bytes;   // reserved whole, as a page above
        bytes.reserve(2 + kRamBlock);
        bytes.push_back(uint8_t(16 * b));
        bytes.push_back(0);
        // Block b carries image bytes b * 4096 up to (b + 1) * 4096, after the address bytes 16 *
        // b and 0.
        bytes.insert(bytes.end(), buffer.begin() + b * kRamBlock, buffer.begin() + (b + 1) * kRamBlock);
        return send(cmd::write(device, bytes));
    };
    // The adapter's answer is its status byte alone; no write-cycle wait.
    progress.setOutcome(writeBlocks(size / kRamBlock, sendBlock, 1, std::nullopt, progress));
}

std::optional<uint8_t> LargeMemoryWindow::Verify()
{
    const auto device = readDeviceAddress();
    const int size = deviceSize();
    // Null, with no message and no bus traffic, when the device cannot be read or the part has no
    // size.
    if (!device || size <= 0)
        return std::nullopt;
    const bool split = splitMode();
    // The two texts differ only by a blank before Verifying.
    setMessage(m_kind == Kind::Eeprom
                   ? QStringLiteral("<P align=\"center\"><FONT color=\"clBlack\"> Verifying...please wait</FONT>")
                   : QStringLiteral("<P align=\"center\"><FONT color=\"clBlack\">Verifying...please wait</FONT>"));
    Disable();
    // OnExit re-enables the grid however verifyBlocks returns.
    OnExit enable([this] { Enable(); });
    // Progress goes straight to the status bar, with a range of 100.
    ProgressScope progress(host().pnlStatusBar(), 100, {});
    // Both kinds verify in 256-byte blocks through the EEPROM read packet; RAM is never split, so
    // its blocks go to the device as given.
    return verifyBlocks({size / kEepromBlock, kEepromBlock},
                        [&](int b) { return eepromReadPacket(*device, b, split); }, &progress);
}

void LargeMemoryWindow::btnReadOneClick()
{
    // The read passes ByteInputs::DeviceFirst, while the write below passes AddressFirst.
    byteOperation(ByteInputs::DeviceFirst, [this] { return readDeviceAddress(); },
                  [this](uint8_t device, uint32_t address) {
                      // The byte is read from the split-adjusted target, but readOneByte is handed
                      // the grid address as it was entered.
                      const Target t = target(device, address, splitMode());
                      host().ErrorMessage(readOneByte(
                          cmd::writeRead(t.device, {uint8_t(t.address >> 8), uint8_t(t.address)}, 1), address));
                  });
}

void LargeMemoryWindow::btnWriteOneClick()
{
    byteOperation(ByteInputs::AddressFirst, [this] { return readDeviceAddress(); },
                  [this](uint8_t device, uint32_t address) {
                      // The byte written is the grid's byte at that address, sent after the two
                      // address bytes.
                      const uint8_t value = image().byte(int(address));
                      const Target t = target(device, address, splitMode());
                      host().ErrorMessage(
                          writeOneByte(cmd::write(t.device, {uint8_t(t.address >> 8), uint8_t(t.address), value})));
                  });
}

// ---- files ----------------------------------------------------------------------

QString LargeMemoryWindow::invalidFileHtml(const QString& text, bool firstKind) const
{
    // The EEPROM window puts a blank before the first of its two texts.
    const QString lead = (firstKind && m_kind == Kind::Eeprom) ? QStringLiteral(" ") : QString();
    // lead is one space only for the first kind of text in the EEPROM window, and empty in every
    // other case.
    return QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">") + lead + text + QStringLiteral("</FONT>");
}

void LargeMemoryWindow::mnuOpenClick() { openFile(); }

bool LargeMemoryWindow::mnuEESaveAsClick() { return saveFileAs(); }

core::ImageReadResult LargeMemoryWindow::readMemFile(QByteArrayView file, std::span<const uint8_t> current)
{
    auto mem = readLargeMemRecord(file, current);
    // A failed read returns before any control changes.
    if (!mem.ok())
        return mem;
    // The settings the window keeps in its controls; values without an
    // item leave the control as it is.
    const int addressItem = cmbAddress->findText(hexText(mem.settings.deviceAddress, 2));
    if (addressItem >= 0)
        cmbAddress->setCurrentIndex(addressItem);
    if (m_kind == Kind::Eeprom) {
        // Set without a lookup; QSpinBox clamps a value outside its range.
        spnWriteCycle->setValue(mem.settings.writeCycle);
        const int pageItem = cmbPageSize->findText(QString::number(mem.settings.pageSize));
        if (pageItem >= 0)
            cmbPageSize->setCurrentIndex(pageItem);
    }
    return mem;
}

QByteArray LargeMemoryWindow::writeMemFile(std::span<const uint8_t> bytes)
{
    core::MemFileLarge::Settings settings;
    const auto address = core::parseHexByte(cmbAddress->currentText().trimmed().toStdString());
    // An unreadable address box saves 0xA0. Bit 0 is cleared as in readDeviceAddress, so A1 is
    // saved as A0.
    settings.deviceAddress = uint8_t(address.value_or(0xA0) & 0xFE);
    if (m_kind == Kind::Eeprom) {
        // RAM windows leave the write time and page size at the Settings defaults.
        settings.writeCycle = uint16_t(spnWriteCycle->value());
        settings.pageSize = uint16_t(cmbPageSize->currentText().toUInt());
    }
    return core::MemFileLarge::write(bytes, settings, core::MemFileLarge::Flavour::I2c);
}

} // namespace i2c

void registerMemoryWindows(WindowRegistry& registry, i2c::I2cBus& bus)
{
    // Each factory holds the bus by reference, so the bus must outlive every window the registry
    // makes; the key is the class name.
    registry.add(QStringLiteral("TfrmEEPROM"), [&bus](Host& h) { return new i2c::TfrmEEPROM(h, bus); });
    registry.add(QStringLiteral("TfrmLargeRAM"), [&bus](Host& h) { return new i2c::TfrmLargeRAM(h, bus); });
    registry.add(QStringLiteral("TfrmSmallEE"), [&bus](Host& h) { return new i2c::TfrmSmallEE(h, bus); });
    registry.add(QStringLiteral("TfrmSmallRAM"), [&bus](Host& h) { return new i2c::TfrmSmallRAM(h, bus); });
    registry.add(QStringLiteral("TfrmPCA34C02"), [&bus](Host& h) { return new i2c::TfrmPCA34C02(h, bus); });
    registry.add(QStringLiteral("Tfrm24S08"), [&bus](Host& h) { return new i2c::Tfrm24S08(h, bus); });
}
