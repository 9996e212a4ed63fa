/*
 * Drives small SPI EEPROMs whose addresses from 256 up are reached by ORing 0x08 into the opcode
 * and sending only the low address byte. Every bus handler goes through transfer() with the opcode
 * edits it checks and a lambda that works on the Transfer. blocksOf splits the memory into runs of
 * at most 256 bytes, and opcodeFor picks the opcode for the half an address lies in. Write All and
 * Verify work from the grid's image, and image files use the small memory-file format, which holds
 * page size and write cycle.
 */
#include "spi/memory/frm_small_ee.h"

#include "core/memory_file_small.h"
#include "core/status.h"
#include "bus/spi/spi_bus.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_commands.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBox>

#include <algorithm>
#include <vector>

namespace spi {

namespace {
// Write All always enables writes with the standard WREN, whatever the edit says.
constexpr uint8_t kWriteAllWren = 0x06;
// Addresses from kHalf up take the 0x08 opcode bit, and reads go in blocks of at most kHalf bytes.
constexpr int kHalf = 256;
} // namespace

TfrmSmallEE::TfrmSmallEE(Host& host, SpiBus& bus, QWidget* parent)
    : SpiMemoryWindow(host, bus,
                      Form{3,
                           {QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64")},
                           2,
                           "btnFillBuffer",
                           "mnuSaveAs",
                           {QStringLiteral("Checkerboard"), QStringLiteral("Inverted Checkerboard")},
                           false},
                      parent)
{
    setObjectName(QStringLiteral("frmSmallEE"));
    m_files.resetWarningFirst = false;
    m_files.memOpenFailed = QStringLiteral("Failed to open or create file");
    btnFillBuffer = btnFillButton;
    connect(btnFillBuffer, &QPushButton::clicked, this, &TfrmSmallEE::btnFillBufferClick);
    // Each of the three edits is padded by edtPresetExit whenever it emits left.
    for (HexEdit* e : {edtFrom, edtTo, edtPreset})
        connect(e, &HexEdit::left, this, [this, e] { edtPresetExit(e); });
    lblDeviceSize->setText(QStringLiteral("16"));
    // A 16-byte part fills one row of 16, plus one more row.
    stgMemory->setRowCount(16 / 16 + 1);
    NavBar->setCurrentWidget(pnlDeviceSetup);
}

TfrmSmallEE::BlockRun TfrmSmallEE::blocksOf(int size)
{
    const int length = std::clamp(size, 0, kHalf);
    // Runs are min(size, 256) bytes long: 16 gives one block of 16, 512 gives two of 256, and 0 or
    // less gives none, so nothing is divided by 0.
    return {length > 0 ? size / length : 0, length};
}

uint8_t TfrmSmallEE::opcodeFor(uint8_t opcode, uint32_t address)
{
    // Example: read opcode 0x03 at address 0x1A0 becomes 0x0B, with 0xA0 sent as the address byte.
    // Below 256 the opcode goes out unchanged.
    return address >= uint32_t(kHalf) ? uint8_t(opcode | 0x08) : opcode;
}

void TfrmSmallEE::FormActivate()
{
    SpiMemoryWindow::FormActivate();
    // The base activation runs first, and the window is maximised only when it sits in an MDI sub
    // window.
    if (QMdiSubWindow* sub = subWindow())
        maximiseOnActivation(*sub);
}

void TfrmSmallEE::edtPresetExit(HexEdit* edit)
{
    // Empty becomes FF, one digit gets a leading 0, where the edit holds two.
    const QString text = edit->text().trimmed();
    // The text is trimmed first, so blanks alone also become FF. A one-digit pad needs room for
    // two digits, and a maxLength of 0 or less also allows it.
    if (text.isEmpty())
        edit->setText(QStringLiteral("FF"));
    else if (text.size() == 1 && (edit->maxLength() <= 0 || edit->maxLength() >= 2))
        edit->setText(u'0' + text);
}

// ---- bus operations ---------------------------------------------------------------

void TfrmSmallEE::btnReadOneClick()
{
    transfer(Scope::OneByte, {instructions->edtReadOpCode}, true, [this](const Transfer& t) {
        uint8_t reply[3] = {};
        // The reply starts with two bytes that are not data, so the byte read is reply[2]. Only
        // the low address byte goes as the address; the higher bit travels in the opcode. Here a
        // nonzero result is the failure.
        const uint8_t result = bus().SPI_ReadArray(opcodeFor(t.opcodes[0], t.address), uint8_t(t.address), 1, reply);
        if (result != 0) {
            host().ErrorMessage(result);
            return;
        }
        image().setByte(int(t.address), reply[2]);
        // A success shows SpiComplete; a failure shows the call's own result.
        host().ErrorMessage(core::status::SpiComplete);
    });
}

void TfrmSmallEE::btnReadClick()
{
    transfer(Scope::WholeMemory, {instructions->edtReadOpCode}, true, [this](const Transfer& t) {
        const BlockRun blocks = blocksOf(t.size);
        // The buffer has room for a block plus the two leading reply bytes, which subspan(2)
        // drops.
        std::vector<uint8_t> reply(size_t(blocks.length) + 2);
        for (int b = 0; b < blocks.count; ++b) {
            const uint32_t start = uint32_t(b * blocks.length);
            // Blocks start at 0 or at multiples of 256, so the address byte is always 0 and
            // opcodeFor selects the half. A failed read is reported as VerifyError, not
            // HardwareNotDetected.
            if (bus().SPI_ReadArray(opcodeFor(t.opcodes[0], start), 0, uint16_t(blocks.length), reply.data()) != 0) {
                // Blocks read before stay in the grid.
                host().ErrorMessage(core::status::VerifyError);
                return;
            }
            // A block starting at 256 lands on row 17.
            DisplayData(int(start) / 16 + 1, std::span(reply).subspan(2));
            pump();
        }
        host().ErrorMessage(core::status::SpiComplete);
    });
}

void TfrmSmallEE::btnWriteOneClick()
{
    // Single-byte writes take WREN from its edit, unlike Write All, and the write opcode gets the
    // half bit for the address.
    transfer(Scope::WriteByte, {instructions->edtWREN, instructions->edtWriteOpCode}, true, [this](const Transfer& t) {
        uint8_t reply[2] = {};
        // The bus call shows its outcome itself.
        bus().SPI_WriteByteOC(t.opcodes[0], opcodeFor(t.opcodes[1], t.address), uint8_t(t.address),
                              image().byte(int(t.address)), reply);
    });
}

void TfrmSmallEE::btnWriteClick()
{
    // Only the write-opcode edit is checked; WREN is the fixed kWriteAllWren.
    transfer(Scope::WriteAll, {instructions->edtWriteOpCode}, true, [this](const Transfer& t) {
        int page = pageSize();
        if (page <= 0)
            return;
        m_writeTime = spnCycleTime->value();
        // Parts over 256 bytes are written as two halves of size / 2, each from address byte 0.
        // For example, 512 bytes with 16-byte pages give 2 × 16 packets, and page k of half h
        // starts at h * 256 + k * 16.
        const int halves = t.size > kHalf ? 2 : 1;
        const int half = t.size / halves;
        // A page larger than the part is written as pages of the part's size.
        page = std::min(page, half);
        const int pages = half / page;
        ProgressScope& progress = *t.progress;
        const std::vector<uint8_t> buffer = image().imageCopy();
        uint8_t status = core::status::SpiComplete;
        for (int h = 0; h < halves && status == core::status::SpiComplete; ++h) {
            for (int k = 0; k < pages; ++k) {
                uint8_t reply[2] = {};
                const uint32_t start = uint32_t(h * kHalf + k * page);
                // The address byte is the offset within the half; the half itself is chosen by
                // opcodeFor.
                const uint8_t sent = bus().SPI_WriteArrayOC(kWriteAllWren, opcodeFor(t.opcodes[0], start),
                                                            uint8_t(k * page), uint16_t(page), buffer.data() + start,
                                                            reply);
                // The call's return must equal page + 7, which is 23 for a 16-byte page. Anything
                // else sets the failure status, which ends both loops.
                if (sent != uint8_t(page + 7)) {
                    status = core::status::HardwareNotDetected;
                    break;
                }
                // The position counts pages done, so the last one gives 100. With 2 halves of 16
                // pages, the last page of the first half shows 16 * 100 / 32 = 50.
                progress.setPosition((h * pages + k + 1) * 100 / (halves * pages));
                waitWriteCycle(m_writeTime);
            }
        }
        progress.setOutcome(status);
    });
}

std::optional<uint8_t> TfrmSmallEE::Verify()
{
    const int size = deviceSize();
    const auto read = opcode(instructions->edtReadOpCode);
    if (!read || size <= 0)
        return std::nullopt;
    // The grid is marked busy directly, and OnExit clears it on every return.
    m_grid->setBusy(true);
    OnExit enable([this] { m_grid->setBusy(false); });
    setMessage(QStringLiteral(
        "<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\">Verifying ... please wait</FONT>"));
    const BlockRun blocks = blocksOf(size);
    std::vector<uint8_t> reply(size_t(blocks.length) + 2);
    for (int b = 0; b < blocks.count; ++b) {
        const uint32_t start = uint32_t(b * blocks.length);
        // Verify uses the same blocks and opcode choice as Read All, and a failed read returns
        // VerifyError here too.
        if (bus().SPI_ReadArray(opcodeFor(*read, start), 0, uint16_t(blocks.length), reply.data()) != 0)
            return core::status::VerifyError;
        if (VerifyData(int(start) / 16 + 1, std::span(reply).subspan(2)) != 0)
            return core::status::VerifyError;
        pump();
    }
    return 0;
}

void TfrmSmallEE::btnFillBufferClick() { fillRange(edtFrom, edtTo, edtPreset); }

// ---- files --------------------------------------------------------------------------

core::ImageReadResult TfrmSmallEE::readMemFile(QByteArrayView file, std::span<const uint8_t> current)
{
    auto mem = core::MemFileSmall::read(file, size_t(deviceSize()), current);
    if (mem.ok())
        applyRecordSettings(mem.settings.pageSize == 0 ? 8 : mem.settings.pageSize, mem.settings.writeCycle);
    return mem;
}

QByteArray TfrmSmallEE::writeMemFile(std::span<const uint8_t> bytes)
{
    core::MemFileSmall::Settings settings;
    settings.deviceAddress = 0;   // an SPI part has none
    // The page size is narrowed to a byte; the sizes offered, 8 to 64, all fit.
    settings.pageSize = uint8_t(pageSize());
    settings.writeCycle = uint16_t(spnCycleTime->value());
    return core::MemFileSmall::write(bytes, settings);
}

} // namespace spi
