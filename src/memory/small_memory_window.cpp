/*
 * Builds and runs the I²C memory windows for small parts as one class, where Kind picks the
 * controls, file types and write method. The constructor fills the file settings first. buildForm
 * then creates the widgets for that kind, and FormCreate sets the starting address item, page size
 * and grid rows; FormCreate relies on the controls buildForm made or left null. Bus operations
 * pass byteOperation and wholeMemoryOperation a device-address callback and a body. Transfers are
 * cut into blocks by blocksOf, each block at its own device address. EEPROM writes are further cut
 * into pages, while RAM writes go a block at a time. .mem files store the address, page size and
 * write cycle with the bytes.
 */
#include "memory/small_memory_window.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/memory_file_small.h"
#include "core/status.h"
#include "memory/grid_ops.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace i2c {

namespace cmd = core::i2c;
using memory::hexText;

namespace {

constexpr int kFixedPage = 16;          // PCA34C02 and PCA24S08
constexpr uint8_t kPca24s08Address = 0xA8;

// Both the EEPROM and RAM windows use these grid options.
memory::GridOptions gridOptions()
{
    memory::GridOptions options;
    // A click in the hex grid also selects the text cell.
    options.hexSelectsText = true;
    return options;
}

// Read Byte and Write Byte: byte A of a part larger than 256 bytes is word
// A mod 256 of its block's device.
uint8_t byteDevice(uint8_t device, uint32_t address)
{
    // The block number is added before bit 0 is cleared. Address 0x1F3 (499) on a part at A0 is
    // block 1, so it goes to 0xA0 + 2 = 0xA2, and the caller sends word 0xF3. Address 5 on A1 goes
    // to 0xA0.
    return uint8_t((device + 2 * (address / 256)) & 0xFE);
}

} // namespace

SmallMemoryWindow::Blocks SmallMemoryWindow::blocksOf(int size)
{
    // Blocks are at most 256 bytes. Size 16 gives one block of 16, size 2048 gives 2048 / 256 = 8
    // blocks of 256, and a size of zero or below gives no blocks, since the division is skipped.
    const int length = std::clamp(size, 0, 256);
    return {length > 0 ? size / length : 0, length};
}

// ---- construction ---------------------------------------------------------------

SmallMemoryWindow::SmallMemoryWindow(Host& host, I2cBus& bus, Kind kind, QWidget* parent)
    : MemoryWindow(host, gridOptions(), kind == Kind::Pca24s08 ? 4 : 3, parent), m_bus(bus), m_kind(kind)
{
    // RAM opens .mem and shows the reset warning first. The EEPROM kinds open .hex, and all kinds
    // save .mem, except where the checks below override that.
    const bool ram = kind == Kind::Ram;
    m_files.openTitle = ram ? QStringLiteral("Open Data File") : QStringLiteral("Open EEPROM File");
    m_files.resetWarningFirst = ram;
    m_files.memOpenFailed = QStringLiteral("Failed to open or create file");
    m_files.openSuffix = ram ? QStringLiteral("mem") : QStringLiteral("hex");
    m_files.saveSuffix = QStringLiteral("mem");
    if (kind == Kind::Pca34c02) {
        m_files.types = {FileType::Bin, FileType::Hex, FileType::Csv};
        // Its dialogs offer no .mem: a name typed bare becomes a raw image.
        m_files.saveSuffix = QStringLiteral("bin");
    }
    // The PCA24S08 opens raw images by default, has no open-failure text of its own and shows the
    // reset warning first, as RAM does.
    if (kind == Kind::Pca24s08) {
        m_files.openSuffix = QStringLiteral("bin");
        m_files.memOpenFailed.clear();
        m_files.resetWarningFirst = true;
    }
    m_closeAllClearsMessage = ram;
    // buildForm must run before FormCreate, which selects items in the combo boxes that buildForm
    // creates.
    buildForm();
    FormCreate();
}

void SmallMemoryWindow::buildForm()
{
    const bool ram = m_kind == Kind::Ram;
    const bool pca = m_kind == Kind::Pca34c02;
    const bool s08 = m_kind == Kind::Pca24s08;
    const QString what = ram ? QStringLiteral("RAM") : QStringLiteral("EEPROM");
    setMinimumSize(700, 420);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlControls"));
    m_column = new QVBoxLayout(panel);
    // Close-set groups: the column fits the start size's work area.
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);

    auto* device = new QGroupBox(panel);
    auto* form = new QFormLayout(device);
    // The PCA24S08 gets fixed labels and no address box, so cmbAddress stays null, and
    // deviceAddress and the .mem code fall back to 0xA8.
    if (s08) {
        // Address and page are the part's own.
        auto* address = new QLabel(QStringLiteral("Address:        A8"), device);
        address->setObjectName(QStringLiteral("lblAddress"));
        auto* page = new QLabel(QStringLiteral("Page Size:      16"), device);
        page->setObjectName(QStringLiteral("lblPageSize"));
        form->addRow(address);
        form->addRow(page);
    } else {
        cmbAddress = makeAddressBox(device, addressItems());
        form->addRow(QStringLiteral("Address"), cmbAddress);
    }
    // This text sets the starting device size. FormCreate derives the grid's row count from it.
    lblDeviceSize->setText(pca ? QStringLiteral("256") : s08 ? QStringLiteral("1024") : QStringLiteral("16"));
    form->addRow(QStringLiteral("Device Size"), lblDeviceSize);
    // Only the generic EEPROM has a page-size box. pageSize() returns 16 for the PCA kinds and 0
    // for RAM, which has no box.
    if (m_kind == Kind::Eeprom) {
        cmbPageSize = makePageSizeBox(device);
        form->addRow(QStringLiteral("Page Size"), cmbPageSize);
    }
    // RAM writes have no write-cycle wait, so spnWriteCycle stays null there. btnWriteClick and
    // writeMemFile read it only for the other kinds.
    if (!ram) {
        spnWriteCycle = makeWriteCycleBox(device);
        form->addRow(QStringLiteral("Write Time"), spnWriteCycle);
    }
    m_column->addWidget(device);

    auto* transfers = new QGroupBox(panel);
    auto* tl = new QVBoxLayout(transfers);
    tl->addLayout(wordAddressRow(transfers));
    btnReadOne = makeButton(transfers, "btnReadOne", QStringLiteral("Read &Byte"),
                            QStringLiteral("Read the byte defined by Byte Address"));
    btnRead = makeButton(transfers, "btnRead", QStringLiteral("&Read All"), QStringLiteral("Read entire ") + what);
    btnWriteOne = makeButton(transfers, "btnWriteOne", QStringLiteral("Write B&yte"),
                             QStringLiteral("Write byte defined by Byte Address"));
    btnWrite = makeButton(transfers, "btnWrite", QStringLiteral("&Write All"), QStringLiteral("Write entire ") + what);
    btnVerify = makeButton(transfers, "btnVerify", QStringLiteral("Verify"),
                           ram ? QStringLiteral("Verify RAM contents against data in grid")
                               : QStringLiteral("Verify EE contents against data in grid"));
    tl->addLayout(transferButtons(btnReadOne, btnWriteOne, btnRead, btnWrite, btnVerify));
    m_column->addWidget(transfers);

    // The PCA34C02 gets no fill or copy group, so btnFill and btnCopy stay null and are not
    // connected below.
    if (!pca) {
        auto* fillBox = new QGroupBox(panel);
        auto* fl = new QFormLayout(fillBox);
        // The launcher sets the lengths; until then the form's texts fit whole.
        edtFrom = makeHexEdit(fillBox, s08 ? "edtFillFrom" : "edtFrom", QStringLiteral("00"), 4);
        edtTo = makeHexEdit(fillBox, s08 ? "edtFillTo" : "edtTo", QStringLiteral("0F"), 4);
        edtPreset = makeFillWithEdit(fillBox, s08 ? "edtFillWith" : "edtPreset");   // edtPresetExit
        fl->addRow(QStringLiteral("From"), edtFrom);
        fl->addRow(QStringLiteral("To"), edtTo);
        fl->addRow(QStringLiteral("With"), edtPreset);
        btnFill = makeButton(fillBox, "btnFill", QStringLiteral("Fill Buffer"),
                             QStringLiteral("Fill address range with data"));
        fl->addRow(btnFill);
        m_column->addWidget(fillBox);

        auto* copyBox = new QGroupBox(panel);
        auto* cl = new QFormLayout(copyBox);
        edtCopyStart = makeHexEdit(copyBox, "edtCopyStart", QStringLiteral("00"), 4,
                                   QStringLiteral("Starting address of data to copy"));
        edtCopyEnd = makeHexEdit(copyBox, "edtCopyEnd", QStringLiteral("07"), 4,
                                 QStringLiteral("Ending address of data to copy"));
        edtTargetStart = makeHexEdit(copyBox, "edtTargetStart", QStringLiteral("08"), 4,
                                     QStringLiteral("Starting address of destination"));
        // When the cursor leaves one of the three copy edits, edtExit reformats its text.
        for (HexEdit* e : {edtCopyStart, edtCopyEnd, edtTargetStart})
            connect(e, &HexEdit::left, this, [this, e] { edtExit(e); });
        cl->addRow(QStringLiteral("Copy from"), edtCopyStart);
        cl->addRow(QStringLiteral("to"), edtCopyEnd);
        cl->addRow(QStringLiteral("Copy to"), edtTargetStart);
        btnCopy = makeButton(copyBox, "btnCopy", QStringLiteral("Copy Block"),
                             QStringLiteral("Copy data from one address range to another"));
        cl->addRow(btnCopy);
        m_column->addWidget(copyBox);
    }
    // The room a maximised window gains goes below the groups, not into them.
    m_column->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // For the PCA24S08, the control column and grid go on the "Data" tab. The second tab's widget
    // is left empty here, and securityPage() hands it on.
    if (s08) {
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("pgcPages"));
        auto* data = new QWidget(tabs);
        auto* dl = new QHBoxLayout(data);
        dl->addWidget(panel);
        dl->addWidget(m_grid, 1);
        tabs->addTab(data, QStringLiteral("Data"));
        m_securityPage = new QWidget(tabs);
        m_securityPage->setObjectName(QStringLiteral("tabSecurity"));
        tabs->addTab(m_securityPage, QStringLiteral("Security Features"));
        layout->addWidget(tabs);
    } else {
        layout->addWidget(panel);
        layout->addWidget(m_grid, 1);
    }

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMemory"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = makeAction(file, "mnuOpen", QStringLiteral("Open"));
    mnuSaveAs = makeAction(file, s08 ? "mnuEESaveAs" : "mnuSaveAs", QStringLiteral("Save As..."));
    mnuClose = makeAction(file, "mnuClose", QStringLiteral("Close"));
    mnuCloseAll = makeAction(file, "mnuCloseAll", QStringLiteral("Close All"));
    file->addSeparator();
    mnuExit = makeAction(file, "mnuExit", QStringLiteral("E&xit"));
    // The PCA24S08 has no Edit menu, so mnuGoto and both checkerboard actions stay null for it.
    if (!s08) {
        QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
        mnuGoto = makeAction(edit, "mnuGoto", QStringLiteral("Go To ..."));
        mnuCheckerBoard = makeAction(edit, "mnuCheckerBoard", QStringLiteral("Checkerboard"));
        mnuInvCheckerBoard = makeAction(edit, "mnuInvCheckerBoard", QStringLiteral("Inverted Checkerboard"));
        connect(mnuCheckerBoard, &QAction::triggered, this, &SmallMemoryWindow::mnuCheckerBoardClick);
        connect(mnuInvCheckerBoard, &QAction::triggered, this, &SmallMemoryWindow::mnuInvCheckerBoardClick);
    }
    layout->setMenuBar(menuBar);

    connect(btnReadOne, &QPushButton::clicked, this, &SmallMemoryWindow::btnReadOneClick);
    connect(btnRead, &QPushButton::clicked, this, &SmallMemoryWindow::btnReadClick);
    connect(btnWriteOne, &QPushButton::clicked, this, &SmallMemoryWindow::btnWriteOneClick);
    connect(btnWrite, &QPushButton::clicked, this, &SmallMemoryWindow::btnWriteClick);
    connect(btnVerify, &QPushButton::clicked, this, &SmallMemoryWindow::btnVerifyClick);
    // Only connected when the groups exist, since both buttons are null for the PCA34C02.
    if (btnFill)
        connect(btnFill, &QPushButton::clicked, this, &SmallMemoryWindow::btnFillClick);
    if (btnCopy)
        connect(btnCopy, &QPushButton::clicked, this, &SmallMemoryWindow::btnCopyClick);
    connect(mnuOpen, &QAction::triggered, this, &SmallMemoryWindow::mnuOpenClick);
    connect(mnuSaveAs, &QAction::triggered, this, [this] { mnuSaveAsClick(); });
    connect(mnuClose, &QAction::triggered, this, &SmallMemoryWindow::mnuCloseClick);
    connect(mnuCloseAll, &QAction::triggered, this, &SmallMemoryWindow::mnuCloseAllClick);
    connect(mnuExit, &QAction::triggered, this, &SmallMemoryWindow::mnuExitClick);
}

void SmallMemoryWindow::FormCreate()
{
    m_dataChanged = false;
    // The EEPROM form starts at "A0", the RAM form at "A8", the PCA34C02 at "AE".
    const int item = m_kind == Kind::Eeprom ? 0 : m_kind == Kind::Ram ? 4 : 7;
    if (cmbAddress)
        cmbAddress->setCurrentIndex(item);
    if (cmbPageSize)
        cmbPageSize->setCurrentIndex(1);
    // The grids of the smallest part until the launcher sizes them.
    stgMemory->setRowCount(lblDeviceSize->text().toInt() / 16 + 1);
}

TfrmSmallEE::TfrmSmallEE(Host& host, I2cBus& bus, QWidget* parent) : SmallMemoryWindow(host, bus, Kind::Eeprom, parent)
{
    setObjectName(QStringLiteral("frmSmallEE"));
}

TfrmSmallRAM::TfrmSmallRAM(Host& host, I2cBus& bus, QWidget* parent) : SmallMemoryWindow(host, bus, Kind::Ram, parent)
{
    setObjectName(QStringLiteral("frmSmallRAM"));
}

void SmallMemoryWindow::edtExit(HexEdit* edit)
{
    // At least two digits in the EEPROM window, three in the RAM window,
    // but never more than the edit holds: a cut text would change the value.
    const auto value = core::parseHex(edit->text().trimmed().toStdString(), 8);
    if (!value)
        return;
    // Padding is three digits for RAM and the PCA24S08, two otherwise, but never more than
    // maxLength. If the value needs more digits than the edit holds, the text is not replaced.
    // With maxLength 4, value 0x5 becomes "005" in the RAM window, while 0x12345 stays as typed.
    int digits = (m_kind == Kind::Ram || m_kind == Kind::Pca24s08) ? 3 : 2;
    if (edit->maxLength() > 0)
        digits = std::min(digits, edit->maxLength());
    const QString text = hexText(*value, digits);
    if (text.size() <= edit->maxLength())
        edit->setText(text);
}

// ---- grid operations ------------------------------------------------------------

void SmallMemoryWindow::btnFillClick() { fillRange(edtFrom, edtTo, edtPreset); }

void SmallMemoryWindow::btnCopyClick() { copyRange(edtCopyStart, edtCopyEnd, edtTargetStart); }

void SmallMemoryWindow::mnuCheckerBoardClick() { checkerboard(false); }

void SmallMemoryWindow::mnuInvCheckerBoardClick() { checkerboard(true); }

// ---- bus operations -------------------------------------------------------------

std::optional<uint8_t> SmallMemoryWindow::deviceAddress()
{
    // Only the PCA24S08 lacks the box, so it always gets its fixed address.
    if (!cmbAddress)
        return kPca24s08Address;
    return readAddressBox(cmbAddress);
}

// Detaching Read All and Write All is the busy guard's work; the grid
// stays enabled.
void SmallMemoryWindow::Disable() {}

void SmallMemoryWindow::Enable() {}

void SmallMemoryWindow::btnReadOneClick()
{
    // The read goes to the block's device from byteDevice, with the address's low byte as the word
    // address, and the returned status is shown.
    byteOperation(ByteInputs::AddressFirst, [this] { return deviceAddress(); },
                  [this](uint8_t device, uint32_t address) {
                      host().ErrorMessage(
                          readOneByte(cmd::writeRead(byteDevice(device, address), {uint8_t(address)}, 1), address));
                  });
}

std::vector<uint8_t> SmallMemoryWindow::blockReadPacket(uint8_t device, int block, int length)
{
    // Bit 0 is cleared before the block offset is added: device A1, block 3 gives 0xA0 + 6 = 0xA6.
    // The read starts at word address 0 and covers the whole block.
    const uint8_t w = uint8_t((device & 0xFE) + 2 * block);
    std::vector<uint8_t> packet = cmd::writeRead(w, {0x00}, uint16_t(length));
    packet.push_back(0x00);   // a tenth byte that carries nothing
    return packet;
}

void SmallMemoryWindow::btnReadClick()
{
    wholeMemoryOperation([this] { return deviceAddress(); }, [this](uint8_t device, int size) {
        // Every block of the part is read with the same packet layout that Verify uses.
        const Blocks blocks = blocksOf(size);
        // The RAM window shows its progress, the EEPROM windows nothing.
        std::optional<ProgressScope> progress;
        if (m_kind == Kind::Ram)
            progress.emplace(host().pnlStatusBar(), 100, std::function<void(uint8_t)>{});
        const uint8_t status =
            readBlocks(blocks, [&](int b) { return blockReadPacket(device, b, blocks.length); }, OnFailure::ReadOn,
                       progress ? &*progress : nullptr);
        // The progress scope is ended before the status is shown and the status bar refreshed, so
        // both come after it.
        progress.reset();
        host().ErrorMessage(status);
        host().pnlStatusBar().refresh();
    });
}

void SmallMemoryWindow::btnWriteOneClick()
{
    // Disable and Enable of these windows do nothing, so the EEPROM
    // windows' bus call runs in the same frame as the RAM window's write.
    byteOperation(ByteInputs::AddressFirst, [this] { return deviceAddress(); },
                  [this](uint8_t device, uint32_t address) {
                      // The byte is taken from the image at the full address. Its device and word
                      // address are split the same way as in Read Byte.
                      const uint8_t w = byteDevice(device, address);
                      const uint8_t value = image().byte(int(address));
                      if (m_kind != Kind::Ram) {
                          // The bus call shows its status itself.
                          bus().I2CWriteByte(w, uint8_t(address), value);
                          return;
                      }
                      // For RAM, the write packet carries the word address and then the value. Its
                      // status is shown and the bar refreshed here.
                      host().ErrorMessage(writeOneByte(cmd::write(w, {uint8_t(address), value})));
                      host().pnlStatusBar().refresh();
                  });
}

int SmallMemoryWindow::pageSize() const
{
    if (m_kind == Kind::Pca34c02 || m_kind == Kind::Pca24s08)
        return kFixedPage;
    // The combo text is converted with toInt. A text that is not a number gives 0, which
    // eepromWrite raises to 1.
    return cmbPageSize ? cmbPageSize->currentText().toInt() : 0;
}

void SmallMemoryWindow::btnWriteClick()
{
    wholeMemoryOperation([this] { return deviceAddress(); }, [this](uint8_t device, int size) {
        if (m_kind == Kind::Ram) {
            ramWrite(device, size);
        } else {
            // The write time is read once, before the run, so every page of this Write All waits
            // the same time.
            m_writeTime = spnWriteCycle->value();
            eepromWrite(device, size, pageSize());
        }
    });
}

void SmallMemoryWindow::eepromWrite(uint8_t device, int size, int page)
{
    const Blocks blocks = blocksOf(size);
    // A page never reaches past its block: a 16-byte part with a page of
    // 32 is written as one page of 16.
    page = std::clamp(page, 1, blocks.length);
    // Pages per block. A 1024-byte part with a page of 16 has 4 blocks of 256 and 16 pages each,
    // 64 pages in all.
    const int pages = blocks.length / page;
    const uint8_t w0 = device & 0xFE;
    ProgressScope progress = reportingProgress();
    // The bytes are copied before sending. The grid stays enabled, so later changes to the image
    // do not reach pages not yet sent.
    const std::vector<uint8_t> buffer = image().imageCopy();
    // Page n is page n % pages of block n / pages.
    const auto sendPage = [&](int n) {
        // Worked trace with 16 pages per block: n = 37 gives j = 2 and k = 5. That page goes to
        // device w0 + 4 at word address 80, from buffer offset 512 + 80 = 592.
        const int j = n / pages;
        const int k = n % pages;
        // The count is one more than the page's data bytes.
        const uint16_t count = uint16_t(page + 1);
        // The adapter took the whole packet or the page counts as failed.
        return bus().I2CWriteArray(uint8_t(w0 + 2 * j), uint8_t(k * page), count,
                                    buffer.data() + blocks.length * j + k * page) == count + 5;
    };
    progress.setOutcome(writeBlocks(pages * blocks.count, sendPage, 2, m_writeTime, progress));
}

void SmallMemoryWindow::ramWrite(uint8_t device, int size)
{
    const Blocks blocks = blocksOf(size);
    ProgressScope progress = reportingProgress();
    const std::vector<uint8_t> buffer = image().imageCopy();
    // Each block is sent whole from word address 0 at its own device address. The nullopt write
    // time means no wait between blocks.
    const auto sendBlock = [&](int j) {
        const uint16_t count = uint16_t(blocks.length + 1);
        return bus().I2CWriteArray(uint8_t((device & 0xFE) + 2 * j), 0, count,
                                    buffer.data() + blocks.length * j) == count + 5;
    };
    progress.setOutcome(writeBlocks(blocks.count, sendBlock, 2, std::nullopt, progress));
}

std::optional<uint8_t> SmallMemoryWindow::Verify()
{
    const int size = deviceSize();
    const auto device = deviceAddress();
    // An address the box refuses, or a zero size, ends here before the grid is marked busy.
    if (!device || size <= 0)
        return std::nullopt;
    m_grid->setBusy(true);
    // OnExit clears the busy state on every return path, including an early return from
    // verifyBlocks.
    OnExit enable([this] { m_grid->setBusy(false); });
    setMessage(m_kind == Kind::Pca24s08
                   ? QStringLiteral("<P align=\"center\"><FONT color=\"clBlack\"> Verifying...please wait</FONT>")
                   : QStringLiteral("<FONT color=\"clBlack\"> Verifying ... please wait</FONT>"));
    const Blocks blocks = blocksOf(size);
    // Each block is read back with the same packets as Read All and compared without a progress
    // display.
    return verifyBlocks(blocks, [&](int b) { return blockReadPacket(*device, b, blocks.length); }, nullptr);
}

// ---- files ------------------------------------------------------------------------

void SmallMemoryWindow::mnuOpenClick() { openFile(); }

bool SmallMemoryWindow::mnuSaveAsClick() { return saveFileAs(); }

core::ImageReadResult SmallMemoryWindow::readMemFile(QByteArrayView file, std::span<const uint8_t> current)
{
    auto mem = core::MemFileSmall::read(file, size_t(deviceSize()), current);
    if (!mem.ok())
        return mem;
    // The PCA24S08 has no address box, so only the data is taken from the file and the stored
    // settings are ignored.
    if (!cmbAddress)
        return mem;
    const QString address = hexText(mem.settings.deviceAddress, 2);
    const int item = cmbAddress->findText(address);
    if (m_kind == Kind::Ram) {
        // The RAM window takes the address as stored, listed or not.
        if (item >= 0)
            cmbAddress->setCurrentIndex(item);
        else
            cmbAddress->setEditText(address);
        return mem;
    }
    // The EEPROM kinds apply the stored address only if the list has it, and otherwise keep the
    // current selection.
    if (item >= 0)
        cmbAddress->setCurrentIndex(item);
    if (cmbPageSize) {
        // A stored page size of 0 counts as 8. The page size is applied only if the box lists it.
        const int page = mem.settings.pageSize == 0 ? 8 : mem.settings.pageSize;
        const int pageItem = cmbPageSize->findText(QString::number(page));
        if (pageItem >= 0)
            cmbPageSize->setCurrentIndex(pageItem);
    }
    if (spnWriteCycle)
        spnWriteCycle->setValue(mem.settings.writeCycle);
    return mem;
}

QByteArray SmallMemoryWindow::writeMemFile(std::span<const uint8_t> bytes)
{
    core::MemFileSmall::Settings settings;
    // A text that is not hex is stored as A0.
    const auto address = cmbAddress ? core::parseHexByte(cmbAddress->currentText().trimmed().toStdString())
                                    : std::optional<uint8_t>(kPca24s08Address);
    settings.deviceAddress = address.value_or(0xA0);
    // RAM files keep the Settings defaults for page size and write cycle. The other kinds store
    // the fixed or chosen page size and the spin box's time, which always exists for them.
    if (m_kind != Kind::Ram) {
        settings.pageSize = uint8_t(pageSize());
        settings.writeCycle = uint16_t(spnWriteCycle->value());
    }
    return core::MemFileSmall::write(bytes, settings);
}

} // namespace i2c
