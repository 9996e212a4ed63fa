#include "memory/large_memory_window.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/memory_files.h"
#include "core/status.h"
#include "memory/goto_dialog.h"
#include "memory/grid_ops.h"
#include "memory/memory_windows.h"
#include "widgets/chip_host.h"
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
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace i2c {

namespace cmd = core::i2c;
using memory::hexText;

namespace {

constexpr int kEepromBlock = 256;
constexpr int kRamBlock = 4096;
constexpr int kHalf = 32768;          // split parts: two halves of 32 KB
constexpr uint8_t kVerifyError = 153;
constexpr uint8_t kVerifyOk = 65;
constexpr uint8_t kFailed = 255;

const QStringList kAddressItems{QStringLiteral("A0"), QStringLiteral("A2"), QStringLiteral("A4"),
                                QStringLiteral("A6"), QStringLiteral("A8"), QStringLiteral("AA"),
                                QStringLiteral("AC"), QStringLiteral("AE")};

const QString kFileFilter = QStringLiteral(
    "bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|mem files (*.mem)|*.mem|csv files (*.csv)|*.csv");

enum class FileType { Bin, Hex, Mem, Csv };

// The file types of the dialogs by extension; the dialog's filter offers
// exactly these four.
std::optional<FileType> fileTypeOf(const QString& name)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == u"bin")
        return FileType::Bin;
    if (ext == u"hex")
        return FileType::Hex;
    if (ext == u"mem")
        return FileType::Mem;
    if (ext == u"csv")
        return FileType::Csv;
    return std::nullopt;
}

FileType fileTypeFromSuffix(const QString& suffix)
{
    return fileTypeOf(QStringLiteral("x.") + suffix).value_or(FileType::Mem);
}

QString suffixOf(FileType type)
{
    switch (type) {
    case FileType::Bin: return QStringLiteral("bin");
    case FileType::Hex: return QStringLiteral("hex");
    case FileType::Mem: return QStringLiteral("mem");
    case FileType::Csv: return QStringLiteral("csv");
    }
    return QStringLiteral("mem");
}

HexEdit* hexEdit(QWidget* parent, const char* name, const QString& text, int maxLength, const QString& hint = {})
{
    auto* e = new HexEdit(parent, 4);
    e->setObjectName(QLatin1String(name));
    e->setExitRule(HexEdit::ExitRule::None);
    e->setMaxLength(maxLength);
    e->setText(text);
    e->setToolTip(hint);
    e->setMaximumWidth(60);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QAction* action(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

// ---- construction -------------------------------------------------------------

LargeMemoryWindow::LargeMemoryWindow(ChipHost& host, Kind kind, QWidget* parent)
    : ChipWindow(host, parent), m_kind(kind)
{
    buildForm();
    FormCreate();
}

void LargeMemoryWindow::buildForm()
{
    const bool eeprom = m_kind == Kind::Eeprom;
    setMinimumSize(760, 480);

    memory::GridOptions options;
    // The RAM window's hex cell also selects the text cell.
    options.hexSelectsText = !eeprom;
    m_grid = new memory::MemoryGrid(options, this);
    stgMemory = m_grid->stgMemory();
    stgText = m_grid->stgText();

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlControls"));
    auto* column = new QVBoxLayout(panel);

    // Device settings.
    auto* device = new QGroupBox(panel);
    auto* form = new QFormLayout(device);
    cmbAddress = new QComboBox(device);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    cmbAddress->setToolTip(QStringLiteral("I\u00B2C Address Selection"));
    cmbAddress->setEditable(true);
    cmbAddress->setInsertPolicy(QComboBox::NoInsert);
    // Typed addresses: two hex digits, upper case.
    auto* addressEdit = new HexEdit(cmbAddress, 2);
    addressEdit->setExitRule(HexEdit::ExitRule::None);
    cmbAddress->setLineEdit(addressEdit);
    cmbAddress->addItems(kAddressItems);
    form->addRow(QStringLiteral("Address"), cmbAddress);
    lblDeviceSize = new QLabel(QStringLiteral("4096"), device);
    lblDeviceSize->setObjectName(QStringLiteral("lblDeviceSize"));
    form->addRow(QStringLiteral("Device Size:"), lblDeviceSize);
    if (eeprom) {
        cmbPageSize = new QComboBox(device);
        cmbPageSize->setObjectName(QStringLiteral("cmbPageSize"));
        // A list to choose from: a typed size could be 0 or not divide the memory.
        cmbPageSize->addItems({QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"),
                               QStringLiteral("64")});
        form->addRow(QStringLiteral("Page Size"), cmbPageSize);
        spnWriteCycle = new QSpinBox(device);
        spnWriteCycle->setObjectName(QStringLiteral("spnWriteCycle"));
        spnWriteCycle->setRange(0, 100);
        spnWriteCycle->setValue(10);
        form->addRow(QStringLiteral("Write Time"), spnWriteCycle);
        chbSplit = new QCheckBox(QStringLiteral("2 x 256 kbits\n(24LC515)"), device);
        chbSplit->setObjectName(QStringLiteral("chbSplit"));
        chbSplit->setVisible(false);
        form->addRow(chbSplit);
        connect(chbSplit, &QCheckBox::clicked, this, &LargeMemoryWindow::chbSplitClick);
    }
    column->addWidget(device);

    // Transfers.
    auto* transfers = new QGroupBox(panel);
    auto* tl = new QVBoxLayout(transfers);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Byte Address=0x"), transfers));
    lblWordAddress = new QLabel(QStringLiteral("0000"), transfers);
    lblWordAddress->setObjectName(QStringLiteral("lblWordAddress"));
    addressRow->addWidget(lblWordAddress);
    addressRow->addStretch();
    tl->addLayout(addressRow);
    btnRead = button(transfers, "btnRead", QStringLiteral("&Read All"), QStringLiteral("Read entire EEPROM"));
    btnWrite = button(transfers, "btnWrite", QStringLiteral("&Write All"), QStringLiteral("Write entire EEPROM"));
    btnReadOne = button(transfers, "btnReadOne", QStringLiteral("Read &Byte"),
                        QStringLiteral("Read the byte defined by Byte Address"));
    btnWriteOne = button(transfers, "btnWriteOne", QStringLiteral("Write B&yte"),
                         QStringLiteral("Write byte defined by Byte Address"));
    btnVerify = button(transfers, "btnVerify", QStringLiteral("Verify"),
                       QStringLiteral("Verify EE contents against data in grid"));
    for (QPushButton* b : {btnRead, btnWrite, btnReadOne, btnWriteOne, btnVerify})
        tl->addWidget(b);
    column->addWidget(transfers);

    // Fill.
    auto* fillBox = new QGroupBox(panel);
    auto* fl = new QFormLayout(fillBox);
    // The launcher sets the lengths; until then the form's texts fit whole.
    edtFillFrom = hexEdit(fillBox, "edtFillFrom", QStringLiteral("0000"), 4);
    edtFillTo = hexEdit(fillBox, "edtFillTo", QStringLiteral("000F"), 4);
    edtFillWith = hexEdit(fillBox, "edtFillWith", QStringLiteral("FF"), 2);
    // edtFillWithExit: empty -> "FF", one digit -> leading "0".
    edtFillWith->setMaxDigits(2);
    edtFillWith->setExitRule(HexEdit::ExitRule::Pad);
    edtFillWith->setExitDefault(QStringLiteral("FF"));
    edtFillWith->setText(QStringLiteral("FF"));
    fl->addRow(QStringLiteral("Fill from"), edtFillFrom);
    fl->addRow(QStringLiteral("Fill to"), edtFillTo);
    fl->addRow(QStringLiteral("Fill with"), edtFillWith);
    btnFill = button(fillBox, "btnFill", QStringLiteral("Fill Buffer"), QStringLiteral("Fill address range with data"));
    fl->addRow(btnFill);
    column->addWidget(fillBox);

    // Copy.
    auto* copyBox = new QGroupBox(panel);
    auto* cl = new QFormLayout(copyBox);
    edtCopyStart = hexEdit(copyBox, "edtCopyStart", QStringLiteral("0000"), 4,
                           QStringLiteral("Starting address of data to copy"));
    edtCopyEnd = hexEdit(copyBox, "edtCopyEnd", QStringLiteral("000F"), 4,
                         QStringLiteral("Ending address of data to copy"));
    edtTargetStart = hexEdit(copyBox, "edtTargetStart", QStringLiteral("0010"), 4,
                             QStringLiteral("Starting address of destination"));
    // edtExit: the value written back with at least three digits.
    for (HexEdit* e : {edtCopyStart, edtCopyEnd, edtTargetStart}) {
        e->setExitRule(HexEdit::ExitRule::Reformat);
        e->setPadDigits(3);
    }
    cl->addRow(QStringLiteral("Copy from"), edtCopyStart);
    cl->addRow(QStringLiteral("to"), edtCopyEnd);
    cl->addRow(QStringLiteral("Copy to"), edtTargetStart);
    btnCopy = button(copyBox, "btnCopy", QStringLiteral("Copy Block"),
                     QStringLiteral("Copy data from one address range to another"));
    cl->addRow(btnCopy);
    column->addWidget(copyBox);
    column->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    // The child's menu.
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMemory"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = action(file, "mnuOpen", QStringLiteral("Open"));
    mnuEESaveAs = action(file, "mnuEESaveAs", QStringLiteral("Save As..."));
    mnuClose = action(file, "mnuClose", QStringLiteral("Close"));
    mnuCloseAll = action(file, "mnuCloseAll", QStringLiteral("Close All"));
    file->addSeparator();
    mnuExit = action(file, "mnuExit", QStringLiteral("E&xit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuGoto = action(edit, "mnuGoto", QStringLiteral("Go To Byte ..."));
    mnuCheckerboard = action(edit, "mnuCheckerboard", QStringLiteral("Fill with Checkerboard Pattern"));
    mnuInvCheckerboard = action(edit, "mnuInvCheckerboard", QStringLiteral("Fill with Inverted Checkerboard Pattern"));
    layout->setMenuBar(menuBar);

    connect(btnRead, &QPushButton::clicked, this, &LargeMemoryWindow::btnReadClick);
    connect(btnWrite, &QPushButton::clicked, this, &LargeMemoryWindow::btnWriteClick);
    connect(btnReadOne, &QPushButton::clicked, this, &LargeMemoryWindow::btnReadOneClick);
    connect(btnWriteOne, &QPushButton::clicked, this, &LargeMemoryWindow::btnWriteOneClick);
    connect(btnVerify, &QPushButton::clicked, this, &LargeMemoryWindow::btnVerifyClick);
    connect(btnFill, &QPushButton::clicked, this, &LargeMemoryWindow::btnFillClick);
    connect(btnCopy, &QPushButton::clicked, this, &LargeMemoryWindow::btnCopyClick);
    connect(mnuOpen, &QAction::triggered, this, &LargeMemoryWindow::mnuOpenClick);
    connect(mnuEESaveAs, &QAction::triggered, this, [this] { mnuEESaveAsClick(); });
    connect(mnuClose, &QAction::triggered, this, &LargeMemoryWindow::mnuCloseClick);
    connect(mnuCloseAll, &QAction::triggered, this, &LargeMemoryWindow::mnuCloseAllClick);
    connect(mnuExit, &QAction::triggered, this, &LargeMemoryWindow::mnuExitClick);
    connect(mnuGoto, &QAction::triggered, this, &LargeMemoryWindow::mnuGotoClick);
    connect(mnuCheckerboard, &QAction::triggered, this, &LargeMemoryWindow::mnuCheckerboardClick);
    connect(mnuInvCheckerboard, &QAction::triggered, this, &LargeMemoryWindow::mnuInvCheckerboardClick);
    connect(m_grid, &memory::MemoryGrid::addressSelected, this, &LargeMemoryWindow::stgMemoryAddressSelected);
    connect(m_grid, &memory::MemoryGrid::userEdited, this, [this] { m_dataChanged = true; });
}

void LargeMemoryWindow::FormCreate()
{
    m_dataChanged = false;
    cmbAddress->setCurrentIndex(0);
    if (cmbPageSize)
        cmbPageSize->setCurrentIndex(2);
    // An empty grid of the smallest size until the launcher sizes it.
    stgMemory->setRowCount(4096 / 16 + 1);
}

void LargeMemoryWindow::FillGrids()
{
    image().fillAll(0xFF);
    m_grid->setColumnWidths(30, 23);
}

TfrmEEPROM::TfrmEEPROM(ChipHost& host, QWidget* parent) : LargeMemoryWindow(host, Kind::Eeprom, parent)
{
    setObjectName(QStringLiteral("frmEEPROM"));
}

void TfrmEEPROM::EEStart() { FillGrids(); }

TfrmLargeRAM::TfrmLargeRAM(ChipHost& host, QWidget* parent) : LargeMemoryWindow(host, Kind::Ram, parent)
{
    setObjectName(QStringLiteral("frmLargeRAM"));
}

void TfrmLargeRAM::RAMStart() { FillGrids(); }

void LargeMemoryWindow::showEvent(QShowEvent* event)
{
    ChipWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (QMdiSubWindow* sub = subWindow())
            sub->showMaximized();
    }
}

// ---- inputs -------------------------------------------------------------------

int LargeMemoryWindow::deviceSize() const
{
    bool ok = false;
    const int size = lblDeviceSize->text().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        return 0;
    return std::min(size, m_grid->size());
}

std::optional<uint8_t> LargeMemoryWindow::readDeviceAddress()
{
    const QString text = cmbAddress->currentText().trimmed();
    const auto value = core::parseHexByte(text.toStdString());
    if (!value) {
        host().services().message(QString::fromStdString(core::hexErrorText(text.toStdString())));
        return std::nullopt;
    }
    return uint8_t(*value & 0xFE);
}

std::optional<uint32_t> LargeMemoryWindow::readWordAddress()
{
    const QString text = lblWordAddress->text().trimmed();
    const auto value = core::parseHex(text.toStdString(), 8);
    if (!value || int64_t(*value) >= deviceSize()) {
        host().services().message(QString::fromStdString(core::hexErrorText(text.toStdString())));
        return std::nullopt;
    }
    return *value;
}

bool LargeMemoryWindow::splitMode() const
{
    return chbSplit && chbSplit->isChecked() && deviceSize() > kHalf;
}

LargeMemoryWindow::Target LargeMemoryWindow::target(uint8_t device, uint32_t address, bool split) const
{
    // The upper half of a split part is the device at D | 8, addressed
    // with bit 15 clear.
    if (split && address >= uint32_t(kHalf))
        return {uint8_t(device | 0x08), uint16_t(address - kHalf)};
    return {device, uint16_t(address)};
}

// ---- grid handlers ------------------------------------------------------------

void LargeMemoryWindow::stgMemoryAddressSelected(int address)
{
    lblWordAddress->setText(hexText(uint32_t(address), 4));
}

void LargeMemoryWindow::DisplayData(int RowPointer, std::span<const uint8_t> data)
{
    image().setBytes((RowPointer - 1) * memory::MemoryGridModel::kBytesPerRow, data);
}

uint8_t LargeMemoryWindow::VerifyData(int RowPointer, std::span<const uint8_t> data)
{
    const int first = (RowPointer - 1) * memory::MemoryGridModel::kBytesPerRow;
    for (size_t i = 0; i < data.size(); ++i) {
        const int address = first + int(i);
        const uint8_t expected = image().byte(address);
        if (data[i] != expected) {
            host().services().message(memory::verifyFailureText(uint32_t(address), data[i], expected));
            return kVerifyError;
        }
    }
    return 0;
}

void LargeMemoryWindow::btnFillClick()
{
    const int size = deviceSize();
    Services& services = host().services();
    const auto from = edtFillFrom->checkedValue(services);
    if (!from)
        return;
    const auto to = edtFillTo->checkedValue(services);
    if (!to)
        return;
    edtFillWith->applyExitRule();
    const auto value = edtFillWith->checkedByte(services);
    if (!value)
        return;
    switch (memory::checkFill(uint32_t(size), *from, *to)) {
    case memory::FillCheck::ToBeyondEnd:
        services.message(memory::fillToBeyondEndText(lblDeviceSize->text(), uint32_t(size)));
        edtFillTo->setText(hexText(uint32_t(std::max(size - 1, 0)), 3));
        return;
    case memory::FillCheck::FromAboveTo:
        services.message(memory::fillFromAboveToText());
        return;
    case memory::FillCheck::Ok:
        break;
    }
    image().modify([&](std::span<uint8_t> bytes) { memory::fill(bytes.first(size_t(size)), *from, *to, *value); });
}

void LargeMemoryWindow::btnCopyClick()
{
    const int size = deviceSize();
    Services& services = host().services();
    const auto start = edtCopyStart->checkedValue(services);
    if (!start)
        return;
    const auto end = edtCopyEnd->checkedValue(services);
    if (!end)
        return;
    const auto target = edtTargetStart->checkedValue(services);
    if (!target)
        return;
    switch (memory::checkCopy(uint32_t(size), *start, *end, *target)) {
    case memory::CopyCheck::EndBeforeStart:
        services.message(memory::copyEndBeforeStartText());
        return;
    case memory::CopyCheck::BeyondEnd:
        services.message(memory::copyBeyondEndText(uint32_t(size)));
        return;
    case memory::CopyCheck::Ok:
        break;
    }
    image().modify(
        [&](std::span<uint8_t> bytes) { memory::copy(bytes.first(size_t(size)), *start, *end, *target); });
}

void LargeMemoryWindow::mnuCheckerboardClick()
{
    image().modify([](std::span<uint8_t> bytes) { memory::checkerboard(bytes, false); });
}

void LargeMemoryWindow::mnuInvCheckerboardClick()
{
    image().modify([](std::span<uint8_t> bytes) { memory::checkerboard(bytes, true); });
}

void LargeMemoryWindow::mnuGotoClick()
{
    const int size = deviceSize();
    if (size <= 0)
        return;
    memory::TfrmGoTo::open(host().dialogParent(), host().services(), m_grid, uint32_t(size - 1));
}

void LargeMemoryWindow::fillAddressList(bool split, int selected)
{
    const QStringList items = split ? kAddressItems.mid(0, 4) : kAddressItems;
    cmbAddress->clear();
    cmbAddress->addItems(items);
    cmbAddress->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : 0);
}

void LargeMemoryWindow::chbSplitClick()
{
    const int index = cmbAddress->currentIndex();
    if (chbSplit->isChecked()) {
        m_splitRememberedIndex = index;
        fillAddressList(true, index < 4 ? index : 0);
    } else {
        fillAddressList(false, m_splitRememberedIndex);
    }
}

// ---- bus operations -----------------------------------------------------------

void LargeMemoryWindow::Disable()
{
    m_disabled = true;
    m_grid->setBusy(true);
}

void LargeMemoryWindow::Enable()
{
    m_disabled = false;
    m_grid->setBusy(false);
}

namespace {
// Disable for a scope; Enable on every way out.
class DisabledScope {
public:
    DisabledScope(std::function<void()> enable) : m_enable(std::move(enable)) {}
    ~DisabledScope() { m_enable(); }
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

private:
    std::function<void()> m_enable;
};
} // namespace

bool LargeMemoryWindow::send(const std::vector<uint8_t>& packet)
{
    if (packet.empty())
        return false;
    const int n = int(packet.size());
    return host().UsbBulkWrite(n, packet.data()) == n;
}

int LargeMemoryWindow::receive(uint8_t* buffer, int count)
{
    std::fill(buffer, buffer + count, uint8_t(0));
    return std::max(0, host().UsbBulkRead(count, buffer));
}

void LargeMemoryWindow::pump()
{
    // Repaint between blocks; the user's input waits until the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LargeMemoryWindow::setMessage(const QString& html)
{
    host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, html);
    host().pnlStatusBar().refresh();
}

void LargeMemoryWindow::btnReadClick()
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    const int size = deviceSize();
    const auto device = readDeviceAddress();
    if (!device || size <= 0)
        return;
    Disable();
    DisabledScope enable([this] { Enable(); });
    if (m_kind == Kind::Eeprom)
        eepromRead(*device, size, splitMode());
    else
        ramRead(*device, size);
}

void LargeMemoryWindow::eepromRead(uint8_t device, int size, bool split)
{
    setMessage(QStringLiteral("<FONT color=\"clBlack\">Reading eeprom...please wait</FONT>"));
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    const int blocks = size / kEepromBlock;
    std::vector<uint8_t> reply(1 + kEepromBlock);
    uint8_t status = 0;
    for (int b = 0; b < blocks; ++b) {
        const Target t = target(device, uint32_t(b * kEepromBlock), split);
        if (!send(cmd::writeRead(t.device, {uint8_t(t.address >> 8), uint8_t(t.address)}, kEepromBlock))) {
            status = kFailed;
            break;
        }
        const int got = receive(reply.data(), int(reply.size()));
        const uint8_t s = core::replyStatus(reply.data(), got, kEepromBlock, kFailed);
        if (s == 0)
            DisplayData(16 * b + 1, std::span(reply).subspan(1));
        else if (status == 0)
            status = s;   // later blocks are still read; the first failure is what counts
        progress.step(b + 1, blocks);
        pump();
    }
    progress.setOutcome(status);
}

void LargeMemoryWindow::ramRead(uint8_t device, int size)
{
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    const int blocks = size / kRamBlock;
    std::vector<uint8_t> reply(1 + kRamBlock);
    uint8_t status = 0;
    for (int b = 0; b < blocks; ++b) {
        if (!send(cmd::writeRead(device, {uint8_t(16 * b), 0}, kRamBlock))) {
            status = kFailed;
            break;
        }
        const int got = receive(reply.data(), int(reply.size()));
        status = core::replyStatus(reply.data(), got, kRamBlock, kFailed);
        if (status != 0)
            break;
        DisplayData(256 * b + 1, std::span(reply).subspan(1));
        progress.step(b + 1, blocks);
        pump();
    }
    progress.setOutcome(status);
}

void LargeMemoryWindow::btnWriteClick()
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    const int size = deviceSize();
    const auto device = readDeviceAddress();
    if (!device || size <= 0)
        return;
    Disable();
    DisabledScope enable([this] { Enable(); });
    if (m_kind == Kind::Eeprom) {
        m_writeTime = spnWriteCycle->value();
        const int page = cmbPageSize->currentText().toInt();
        if (page <= 0 || size % page != 0)
            return;
        eepromWrite(*device, size, page, m_writeTime, splitMode());
    } else {
        ramWrite(*device, size);
    }
}

void LargeMemoryWindow::eepromWrite(uint8_t device, int size, int pageSize, int writeCycle, bool split)
{
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    const std::vector<uint8_t> buffer = image().imageCopy();
    const int pages = size / pageSize;
    uint8_t status = 0;
    uint8_t reply[2];
    for (int n = 0; n < pages; ++n) {
        const uint32_t address = uint32_t(n * pageSize);
        const Target t = target(device, address, split);
        std::vector<uint8_t> bytes{uint8_t(t.address >> 8), uint8_t(t.address)};
        bytes.insert(bytes.end(), buffer.begin() + address, buffer.begin() + address + pageSize);
        if (!send(cmd::write(t.device, bytes))) {
            status = kFailed;
            break;
        }
        progress.step(n + 1, pages);
        pump();
        const int got = receive(reply, 2);
        status = core::replyStatus(reply, got, 0, kFailed);
        if (status != 0)
            break;
        host().services().sleep(writeCycle);
    }
    progress.setOutcome(status);
}

void LargeMemoryWindow::ramWrite(uint8_t device, int size)
{
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    const std::vector<uint8_t> buffer = image().imageCopy();
    const int blocks = size / kRamBlock;
    uint8_t status = 0;
    uint8_t reply[1];
    for (int b = 0; b < blocks; ++b) {
        std::vector<uint8_t> bytes{uint8_t(16 * b), 0};
        bytes.insert(bytes.end(), buffer.begin() + b * kRamBlock, buffer.begin() + (b + 1) * kRamBlock);
        if (!send(cmd::write(device, bytes))) {
            status = kFailed;
            break;
        }
        progress.step(b + 1, blocks);
        pump();
        const int got = receive(reply, 1);
        status = core::replyStatus(reply, got, 0, kFailed);
        if (status != 0)
            break;
    }
    progress.setOutcome(status);
}

void LargeMemoryWindow::btnVerifyClick()
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    const auto result = Verify();
    if (!result)
        return;
    host().ErrorMessage(*result == 0 ? kVerifyOk : *result);
}

std::optional<uint8_t> LargeMemoryWindow::Verify()
{
    const auto device = readDeviceAddress();
    const int size = deviceSize();
    if (!device || size <= 0)
        return std::nullopt;
    const bool split = splitMode();
    setMessage(m_kind == Kind::Eeprom
                   ? QStringLiteral("<P align=\"center\"><FONT color=\"clBlack\"> Verifying...please wait</FONT>")
                   : QStringLiteral("<P align=\"center\"><FONT color=\"clBlack\">Verifying...please wait</FONT>"));
    Disable();
    DisabledScope enable([this] { Enable(); });
    ProgressScope progress(host().pnlStatusBar(), 100, {});
    const int blocks = size / kEepromBlock;
    std::vector<uint8_t> reply(1 + kEepromBlock);
    for (int b = 0; b < blocks; ++b) {
        const Target t = target(*device, uint32_t(b * kEepromBlock), split);
        if (!send(cmd::writeRead(t.device, {uint8_t(t.address >> 8), uint8_t(t.address)}, kEepromBlock)))
            return kFailed;
        const int got = receive(reply.data(), int(reply.size()));
        // Only a complete block with status 0 is compared; anything else
        // ends the verify with its status, never with success.
        const uint8_t s = core::replyStatus(reply.data(), got, kEepromBlock, kFailed);
        if (s != 0)
            return s;
        if (VerifyData(16 * b + 1, std::span(reply).subspan(1)) != 0)
            return kVerifyError;
        progress.step(b + 1, blocks);
        pump();
    }
    return 0;
}

void LargeMemoryWindow::btnReadOneClick()
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    const auto device = readDeviceAddress();
    if (!device)
        return;
    const auto address = readWordAddress();
    if (!address)
        return;
    Disable();
    DisabledScope enable([this] { Enable(); });
    const Target t = target(*device, *address, splitMode());
    uint8_t status = kFailed;
    if (send(cmd::writeRead(t.device, {uint8_t(t.address >> 8), uint8_t(t.address)}, 1))) {
        uint8_t reply[2];
        const int got = receive(reply, 2);
        status = core::replyStatus(reply, got, 1, kFailed);
        if (status == 0)
            image().setByte(int(*address), reply[1]);
    }
    host().ErrorMessage(status);
}

void LargeMemoryWindow::btnWriteOneClick()
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    const auto address = readWordAddress();
    if (!address)
        return;
    const auto device = readDeviceAddress();
    if (!device)
        return;
    Disable();
    DisabledScope enable([this] { Enable(); });
    const uint8_t value = image().byte(int(*address));
    const Target t = target(*device, *address, splitMode());
    uint8_t status = kFailed;
    if (send(cmd::write(t.device, {uint8_t(t.address >> 8), uint8_t(t.address), value}))) {
        uint8_t reply[2];
        const int got = receive(reply, 2);
        status = core::replyStatus(reply, got, 0, kFailed);
    }
    host().ErrorMessage(status);
}

// ---- files ----------------------------------------------------------------------

QString LargeMemoryWindow::openTitle() const
{
    return m_kind == Kind::Eeprom ? QStringLiteral("Open EEPROM File") : QStringLiteral("Open Data File");
}

QString LargeMemoryWindow::invalidFileHtml(const QString& text, bool firstKind) const
{
    // The EEPROM window puts a blank before the first of its two texts.
    const QString lead = (firstKind && m_kind == Kind::Eeprom) ? QStringLiteral(" ") : QString();
    return QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">") + lead + text + QStringLiteral("</FONT>");
}

void LargeMemoryWindow::mnuOpenClick()
{
    host().ResetWarning();
    FileDialogSpec spec;
    spec.title = openTitle();
    spec.filter = kFileFilter;
    spec.defaultSuffix = m_openSuffix;
    const QString name = host().services().openFileName(host().dialogParent(), spec);
    if (name.isEmpty())
        return;
    const FileType type = fileTypeOf(name).value_or(fileTypeFromSuffix(m_openSuffix));
    m_openSuffix = suffixOf(type);

    // Read only: a write-protected file opens like any other.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        host().services().message(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    const size_t size = size_t(deviceSize());
    const auto current = image().image().first(size);
    core::ImageReadResult result;
    std::optional<core::MemFileLarge::ReadResult> mem;
    switch (type) {
    case FileType::Bin:
        result = core::BinFile::read(bytes, size, current);
        break;
    case FileType::Hex:
        result = core::HexFile::read(bytes, size, current);
        break;
    case FileType::Csv:
        result = core::CsvFile::read(bytes, size, current, core::CsvFile::CellPolicy::Strict);
        break;
    case FileType::Mem:
        mem = core::MemFileLarge::read(bytes, size, current, core::MemFileLarge::Flavour::I2c);
        result = *mem;
        break;
    }
    if (!result.ok()) {
        const core::MemFileError& error = *result.error;
        if (error.kind == core::MemFileError::Kind::ReadBeyondEnd)
            host().services().message(error.text);
        else
            setMessage(invalidFileHtml(error.text, error.kind == core::MemFileError::Kind::InvalidFile));
        return;
    }
    if (mem) {
        if (mem->biggerThanDevice)
            host().services().message(QString::fromLatin1(core::memfile_text::DataFileBiggerI2c));
        // The settings the window keeps in its controls; values without an
        // item leave the control as it is.
        const int addressItem = cmbAddress->findText(hexText(mem->settings.deviceAddress, 2));
        if (addressItem >= 0)
            cmbAddress->setCurrentIndex(addressItem);
        if (m_kind == Kind::Eeprom) {
            spnWriteCycle->setValue(mem->settings.writeCycle);
            const int pageItem = cmbPageSize->findText(QString::number(mem->settings.pageSize));
            if (pageItem >= 0)
                cmbPageSize->setCurrentIndex(pageItem);
        }
    }
    image().setImage(result.image);
    m_dataChanged = false;
    setWindowTitle(QFileInfo(name).absoluteFilePath());
    host().pnlStatusBar().refresh();
}

bool LargeMemoryWindow::mnuEESaveAsClick()
{
    host().ResetWarning();
    FileDialogSpec spec;
    spec.title = QStringLiteral("Save EEPROM Data As");
    spec.filter = kFileFilter;
    spec.defaultSuffix = m_saveSuffix;
    spec.confirmOverwrite = true;
    QString name = host().services().saveFileName(host().dialogParent(), spec);
    if (name.isEmpty())
        return false;
    std::optional<FileType> type = fileTypeOf(name);
    if (!type) {
        // A name typed without one of the four extensions gets the default one.
        type = fileTypeFromSuffix(m_saveSuffix);
        name += u'.' + suffixOf(*type);
    }
    m_saveSuffix = suffixOf(*type);

    const size_t size = size_t(deviceSize());
    const auto bytes = image().image().first(size);
    QByteArray data;
    switch (*type) {
    case FileType::Bin:
        data = core::BinFile::write(bytes);
        break;
    case FileType::Hex:
        data = core::HexFile::write(bytes);
        break;
    case FileType::Csv:
        data = core::CsvFile::write(bytes);
        break;
    case FileType::Mem: {
        core::MemFileLarge::Settings settings;
        const auto address = core::parseHexByte(cmbAddress->currentText().trimmed().toStdString());
        settings.deviceAddress = uint8_t(address.value_or(0xA0) & 0xFE);
        if (m_kind == Kind::Eeprom) {
            settings.writeCycle = uint16_t(spnWriteCycle->value());
            settings.pageSize = uint16_t(cmbPageSize->currentText().toUInt());
        }
        data = core::MemFileLarge::write(bytes, settings, core::MemFileLarge::Flavour::I2c);
        break;
    }
    }

    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        host().services().message(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
        return false;
    }
    stgMemory->setFocus();
    m_dataChanged = false;
    setWindowTitle(QFileInfo(name).absoluteFilePath());
    return true;
}

// ---- closing ------------------------------------------------------------------

void LargeMemoryWindow::closeEvent(QCloseEvent* event)
{
    // A transfer in progress holds the grid; the window stays until it ends.
    if (m_busy.busy()) {
        event->ignore();
        return;
    }
    if (m_dataChanged) {
        switch (host().services().question(QStringLiteral("Save changes?"), windowTitle(), true)) {
        case Services::Answer::Cancel:
            event->ignore();
            return;
        case Services::Answer::Yes:
            // Only a file really written lets the window go.
            if (!mnuEESaveAsClick()) {
                event->ignore();
                return;
            }
            break;
        default:
            break;
        }
    }
    event->accept();
}

void LargeMemoryWindow::mnuCloseClick()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void LargeMemoryWindow::mnuCloseAllClick()
{
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        close();
        return;
    }
    // Each child is asked through its own close handler; one that keeps
    // unsaved data open stays.
    const auto list = area->subWindowList();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        list[i]->close();
    if (m_kind == Kind::Ram)
        host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    else
        host().ResetWarning();
    if (area->subWindowList().isEmpty())
        host().DisableMenus();
}

void LargeMemoryWindow::mnuExitClick()
{
    // The main window closes its children first and stays open while one
    // of them refuses.
    QWidget* top = window();
    if (top && top != this)
        top->close();
    else
        close();
}

} // namespace i2c

void registerMemoryWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("TfrmEEPROM"), [](ChipHost& h) { return new i2c::TfrmEEPROM(h); });
    registry.add(QStringLiteral("TfrmLargeRAM"), [](ChipHost& h) { return new i2c::TfrmLargeRAM(h); });
}
