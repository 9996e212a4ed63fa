/*
 * Drives SPI EEPROMs that take a two-byte address, high byte first, through the shared
 * SpiMemoryWindow. Each button handler hands transfer() the opcode edits it needs and a lambda
 * that does the bus work on a Transfer holding the checked opcodes, address, size and, for Write
 * All, the progress. Reads land in the grid's image through DisplayData or setByte. Write All
 * sends a copy of the image page by page, and Verify compares each block it reads with the image.
 * Image files use the large memory-file format in its SPI flavour, which carries page size and
 * write cycle.
 */
#include "spi/memory/frm_eeprom.h"

#include "core/memory_files.h"
#include "core/spi_packets.h"
#include "core/status.h"
#include "memory/goto_dialog.h"
#include "bus/spi/spi_bus.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBox>

#include <algorithm>
#include <vector>

namespace spi {

namespace cmd = core::spi;

// The Form offers page sizes 8 to 256 and puts Go To Byte ahead of the two checkerboard fills.
TfrmEEPROM::TfrmEEPROM(Host& host, SpiBus& bus, QWidget* parent)
    : SpiMemoryWindow(host, bus,
                      Form{4,
                           {QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"),
                            QStringLiteral("128"), QStringLiteral("256")},
                           4,
                           "btnFill",
                           "mnuEESaveAs",
                           {QStringLiteral("Go To Byte ..."), QStringLiteral("Fill with Checkerboard Pattern"),
                            QStringLiteral("Fill with Inverted Checkerboard Pattern")},
                           true},
                      parent)
{
    setObjectName(QStringLiteral("frmEEPROM"));
    btnFill = btnFillButton;
    connect(btnFill, &QPushButton::clicked, this, &TfrmEEPROM::btnFillClick);
    connect(mnuGoto, &QAction::triggered, this, &TfrmEEPROM::mnuGotoClick);
    // The fill edits keep what the user left in them.
    edtPreset->setExitRule(HexEdit::ExitRule::None);
    NavBar->setCurrentWidget(pnlReadWrite);
    // FormCreate runs last, so the first page size, the 1 KB size and the 65 grid rows (1024 / 16
    // = 64, plus one) are set on the finished base window.
    FormCreate();
}

void TfrmEEPROM::FormCreate()
{
    cmbPageSize->setCurrentIndex(0);
    lblDeviceSize->setText(QStringLiteral("1024"));
    stgMemory->setRowCount(1024 / 16 + 1);
}

void TfrmEEPROM::EEStart()
{
    image().fillAll(0xFF);
    m_grid->setColumnWidths(30, 20);
}

void TfrmEEPROM::Disable() { m_grid->setBusy(true); }

void TfrmEEPROM::Enable() { m_grid->setBusy(false); }

// ---- bus operations ---------------------------------------------------------------

void TfrmEEPROM::btnReadOneClick()
{
    transfer(Scope::OneByte, {instructions->edtReadOpCode}, false, [this](const Transfer& t) {
        uint8_t data[1] = {};
        // Unlike the three-address-byte window, this call's result is a failure when it is 0. The
        // address goes as its high byte, then its low byte, with two address bytes and one data
        // byte.
        if (bus().SPI_ReadArrayDB(t.opcodes[0], uint8_t(t.address >> 8), uint8_t(t.address), 2, 1, data) == 0) {
            // Nothing came back: the cell keeps its byte and the failure shows.
            host().ErrorMessage(core::status::HardwareNotDetected);
            return;
        }
        image().setByte(int(t.address), data[0]);
    });
}

void TfrmEEPROM::btnReadClick()
{
    // The buttons stay attached while Read All runs.
    transfer(Scope::WholeMemory, {instructions->edtReadOpCode}, false, [this](const Transfer& t) {
        setMessage(QStringLiteral("<P align=\"left\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\"> Reading "
                                  "eeprom...please wait</FONT>"));
        std::vector<uint8_t> data(kReadBlock);
        for (int b = 0; b < t.size / kReadBlock; ++b) {
            // Block b starts at b * 1024, whose high address byte is b * 4 and low byte 0, so
            // block 2 starts at 0x0800 and is sent as 08 00. The loop covers t.size / 1024 whole
            // blocks, at most 64 for 64 KB, so b * 4 stays below 256.
            if (bus().SPI_ReadArrayDB(t.opcodes[0], uint8_t(b * 4), 0, 2, kReadBlock, data.data()) == 0) {
                // Blocks read before stay in the grid.
                host().ErrorMessage(core::status::HardwareNotDetected);
                return;
            }
            // Block b fills 64 grid rows from row b * 64 + 1, row 1 being address 0.
            DisplayData(b * (kReadBlock / 16) + 1, data);
            pump();
        }
        host().ErrorMessage(core::status::SpiComplete);
    });
}

void TfrmEEPROM::btnWriteOneClick()
{
    transfer(Scope::WriteByte, {instructions->edtWREN, instructions->edtWriteOpCode}, false, [this](const Transfer& t) {
        // The address's low byte and the data follow the high byte as data.
        const uint8_t bytes[2] = {uint8_t(t.address), image().byte(int(t.address))};
        uint8_t reply[2] = {};
        // t.opcodes follows the order of the edits given: WREN first, then the write opcode.
        bus().SPI_WriteArrayOC(t.opcodes[0], t.opcodes[1], uint8_t(t.address >> 8), 2, bytes, reply);
    });
}

void TfrmEEPROM::btnWriteClick()
{
    transfer(Scope::WriteAll, {instructions->edtWREN, instructions->edtWriteOpCode}, true, [this](const Transfer& t) {
        // The page size is read inside the run; an unusable size ends it with nothing sent.
        int page = pageSize();
        if (page <= 0)
            return;
        // A page larger than the whole part becomes one page of the part's size.
        page = std::min(page, t.size);
        m_writeTime = spnCycleTime->value();
        ProgressScope& progress = *t.progress;
        const std::vector<uint8_t> buffer = image().imageCopy();
        // Example: 1024 bytes with 32-byte pages give 32 packets, page k starting at k * 32.
        const int pages = t.size / page;
        uint8_t status = core::status::SpiComplete;
        for (int k = 0; k < pages; ++k) {
            const auto packet = cmd::pageWrite(bus().SlaveSelect, t.opcodes[0], t.opcodes[1], uint32_t(k * page), 2,
                                               std::span(buffer).subspan(size_t(k * page), size_t(page)));
            // The two reply bytes mean nothing, but they must arrive.
            if (!bus().transact(packet, cmd::kOpcodeWriteReplyLength).ok()) {
                status = core::status::HardwareNotDetected;
                break;
            }
            // The position runs from 0 to 100 over the pages: with 32 pages, k = 31 gives 100, and
            // a single page shows 100 at once.
            progress.setPosition(pages > 1 ? k * 100 / (pages - 1) : 100);
            // Every page waits the write time read when the run began, not the spin box's current
            // value.
            waitWriteCycle(m_writeTime);
        }
        progress.setOutcome(status);
    });
}

std::optional<uint8_t> TfrmEEPROM::Verify()
{
    const int size = deviceSize();
    // Nothing is sent and nullopt is returned when the read opcode is refused or the size is
    // unusable. Otherwise the result is 0, HardwareNotDetected for a failed read, or VerifyError
    // for a difference.
    const auto read = opcode(instructions->edtReadOpCode);
    if (!read || size <= 0)
        return std::nullopt;
    setMessage(QStringLiteral(
        "<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\"> Verifying...please wait</FONT>"));
    Disable();
    // Enable runs on every return below, so the grid is not left busy after a failed read or a
    // difference.
    OnExit enable([this] { Enable(); });
    std::vector<uint8_t> data(kVerifyBlock);
    for (int b = 0; b < size / kVerifyBlock; ++b) {
        // Verify reads 256 bytes at a time, so block b's high address byte is b itself and its low
        // byte is 0. As in the reads above, a result of 0 is a failure.
        if (bus().SPI_ReadArrayDB(*read, uint8_t(b), 0, 2, kVerifyBlock, data.data()) == 0)
            return core::status::HardwareNotDetected;
        // Row b * 16 + 1 holds address b * 256, and the first difference ends the run.
        if (VerifyData(b * (kVerifyBlock / 16) + 1, data) != 0)
            return core::status::VerifyError;
        pump();
    }
    return 0;
}

// ---- grid -------------------------------------------------------------------------

void TfrmEEPROM::btnFillClick() { fillRange(edtFrom, edtTo, edtPreset); }

void TfrmEEPROM::mnuGotoClick()
{
    const int size = deviceSize();
    if (size <= 0)
        return;
    // The highest address offered is size - 1, which is 0x3FF for 1 KB.
    memory::TfrmGoTo::open(host().dialogParent(), host().services(), m_grid, uint32_t(size - 1));
}

// ---- files --------------------------------------------------------------------------

QString TfrmEEPROM::invalidFileHtml(const QString& text, bool) const
{
    // The second flag is ignored: both kinds of invalid file show the text centred, white on red.
    return QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"> ") + text +
           QStringLiteral("</FONT>");
}

core::ImageReadResult TfrmEEPROM::readMemFile(QByteArrayView file, std::span<const uint8_t> current)
{
    auto mem = core::MemFileLarge::read(file, size_t(deviceSize()), current, core::MemFileLarge::Flavour::Spi);
    // A failed read is returned as it is, and the page size and write cycle are left alone.
    if (!mem.ok())
        return mem;
    // A record of a larger part: said, then its first part loaded.
    if (mem.biggerThanDevice)
        host().services().message(QString::fromLatin1(core::memfile_text::DataFileTooLargeSpi));
    // The record's page size and write cycle replace the window's, after any too-large message.
    applyRecordSettings(mem.settings.pageSize, mem.settings.writeCycle);
    return mem;
}

QByteArray TfrmEEPROM::writeMemFile(std::span<const uint8_t> bytes)
{
    core::MemFileLarge::Settings settings;
    // The settings saved with the image come from the current controls, narrowed to 16 bits.
    settings.writeCycle = uint16_t(spnCycleTime->value());
    settings.pageSize = uint16_t(pageSize());
    return core::MemFileLarge::write(bytes, settings, core::MemFileLarge::Flavour::Spi);
}

} // namespace spi
