#include "spi/large/frm_3sa_eeprom.h"

#include "core/memory_files.h"
#include "core/spi_packets.h"
#include "core/status.h"
#include "memory/grid_ops.h"
#include "bus/spi/spi_bus.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include <vector>

namespace spi {

namespace cmd = core::spi;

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
    : SpiMemoryWindow(host, bus,
                      Form{kAddressDigits,
                           {QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"),
                            QStringLiteral("256")},
                           0,
                           "btnFill",
                           "mnuEESaveAs",
                           {QStringLiteral("Fill with Checkerboard Pattern"),
                            QStringLiteral("Fill with Inverted Checkerboard Pattern")},
                           false,
                           false,
                           true,
                           gridOptions()},
                      parent)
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

    stgMemory->setToolTip(QStringLiteral("Enter a single two digit Hex number into each cell"));
    menuBar->setObjectName(QStringLiteral("mnu3saMemory"));
    // Addresses take as many digits as the launcher lets the edits hold.
    for (HexEdit* e : {edtFrom, edtTo})
        e->setMaxDigits(kAddressDigits);
    edtFrom->setText(QStringLiteral("0"));
    edtTo->setText(QStringLiteral("F"));
    // Fill with: left empty it becomes "FF", one digit gets a leading "0".
    edtPreset->setExitRule(HexEdit::ExitRule::Pad);
    edtPreset->setExitDefault(QStringLiteral("FF"));
    instructions->btnWriteBE->setToolTip(QStringLiteral("Erase the entire memory"));
    btnFill = btnFillButton;
    connect(btnFill, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnFillClick);
    connect(instructions->btnWriteBE, &QPushButton::clicked, this, &Tfrm3saEEPROM::btnWriteBEClick);
    // Close All also resets the warning and leaves a blank message panel.
    disconnect(mnuCloseAll, &QAction::triggered, this, nullptr);
    connect(mnuCloseAll, &QAction::triggered, this, &Tfrm3saEEPROM::mnuCloseAllClick);

    // FormCreate
    cmbPageSize->setCurrentIndex(0);
    lblDeviceSize->setText(QStringLiteral("131072"));
    stgMemory->setRowCount(131072 / 16 + 1);
}

Tfrm3saEEPROM::~Tfrm3saEEPROM() = default;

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
    transfer(Scope::OneByte, {instructions->edtReadOpCode}, false, [this](const Transfer& t) {
        uint8_t data = 0;
        const uint8_t result = bus().SPI_ReadArrayTB(t.opcodes[0], t.address, kAddressBytes, 1, &data);
        // Only a byte that arrived goes into the cell.
        if (result == 0)
            image().setByte(int(t.address), data);
        host().ErrorMessage(result);
    });
}

void Tfrm3saEEPROM::btnWriteOneClick()
{
    transfer(Scope::WriteByte, {instructions->edtWREN, instructions->edtWriteOpCode}, false, [this](const Transfer& t) {
        // Bits 23-16 go where the call puts its address byte, the rest with the data.
        const uint8_t bytes[3] = {uint8_t(t.address >> 8), uint8_t(t.address), image().byte(int(t.address))};
        uint8_t reply[2] = {0, 0};
        bus().SPI_WriteArrayOC(t.opcodes[0], t.opcodes[1], uint8_t(t.address >> 16), 3, bytes, reply);
    });
}

// ---- Read All -------------------------------------------------------------------

void Tfrm3saEEPROM::btnReadClick()
{
    transfer(Scope::WholeMemory, {instructions->edtReadOpCode}, false, [this](const Transfer& t) {
        HtmlStatusBar& bar = host().pnlStatusBar();
        bar.refresh();
        ProgressScope progress = writeProgress([this](uint8_t s) { host().ErrorMessage(s); });
        const int blocks = t.size / kBlock;
        std::vector<uint8_t> block(kBlock, 0);
        uint8_t status = 0;
        int shown = 0;
        for (int b = 0; b < blocks; ++b) {
            if (bus().SPI_ReadArrayTB(t.opcodes[0], uint32_t(b * kBlock), kAddressBytes, kBlock, block.data()) != 0) {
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
            pump();
        }
        progress.setOutcome(status);
    });
}

// ---- Write All ------------------------------------------------------------------

void Tfrm3saEEPROM::btnWriteClick()
{
    // Every input is read before anything is disabled or sent.
    const int P = pageSize();
    if (P <= 0 || deviceSize() % P != 0)
        return;
    transfer(Scope::WriteAll, {instructions->edtWREN, instructions->edtWriteOpCode}, true,
             [this, P](const Transfer& t) {
        m_writeTime = spnCycleTime->value();
        ProgressScope& progress = *t.progress;
        const std::vector<uint8_t> buffer = image().imageCopy();
        const int pages = t.size / P;
        uint8_t status = core::status::SpiComplete;
        int shown = 0;
        for (int k = 0; k < pages; ++k) {
            const auto page = std::span<const uint8_t>(buffer).subspan(size_t(k) * size_t(P), size_t(P));
            const auto packet =
                cmd::pageWrite(bus().SlaveSelect, t.opcodes[0], t.opcodes[1], uint32_t(k * P), kAddressBytes, page);
            // The 2-byte reply means nothing, but it must arrive.
            if (!bus().transact(packet, cmd::kOpcodeWriteReplyLength).ok()) {
                status = core::status::HardwareNotDetected;
                break;
            }
            const int position = positionOf(k, pages);
            if (position != shown) {
                progress.setPosition(position);
                shown = position;
            }
            waitWriteCycle(m_writeTime);
        }
        progress.setOutcome(status);
    });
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
        if (bus().SPI_ReadArrayTB(*readOpCode, uint32_t(b * kBlock), kAddressBytes, kBlock, block.data()) != 0)
            return core::status::HardwareNotDetected;
        if (VerifyData(b * (kBlock / 16) + 1, block) != 0)
            return core::status::VerifyError;
        const int position = positionOf(b, blocks);
        if (position != shown) {
            bar.setProgressPosition(position);
            bar.refresh();
            shown = position;
        }
        pump();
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
    instructions->bulkEraseAndWait(deviceSize(), kPanelWidth, this);
}

// ---- grid and closing ----------------------------------------------------------

void Tfrm3saEEPROM::btnFillClick() { fillRange(edtFrom, edtTo, edtPreset); }

void Tfrm3saEEPROM::mnuCloseAllClick()
{
    HtmlStatusBar& bar = host().pnlStatusBar();
    closeAllWindows();
    bar.setPanelText(HtmlStatusBar::StatusPanelMessage, blankPanelHtml());
}

} // namespace spi
