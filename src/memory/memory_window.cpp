/*
 * Wraps one MemoryGrid in a chip window: the grid's byte image is the only memory copy, and the
 * labels hold the device size and the current byte address, which are parsed back whenever an
 * operation needs them. The static make* helpers build the form controls that the chip-specific
 * windows lay out. Bus operations follow one order: take the m_busy scope, read and check the
 * inputs, call Disable, run the transfer in blocks of send/receive/replyStatus, then Enable on
 * every exit path. Long transfers run inside a LongRun, whose pointer m_run lets pump and
 * waitWriteCycle reach it. m_dataChanged is set by user edits, cleared by a successful open or
 * save, and checked on close.
 */
#include "memory/memory_window.h"

#include "core/hex_text.h"
#include "core/memory_files.h"
#include "core/safe_file.h"
#include "core/status.h"
#include "memory/grid_ops.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <utility>

namespace i2c {

using memory::hexText;

namespace {

// Matches the suffix without regard to case, so "HEX" gives Hex. Any other text, the empty string
// included, gives nullopt; callers then fall back to the remembered suffix or to Bin.
std::optional<MemoryWindow::FileType> typeOfSuffix(const QString& suffix)
{
    const QString ext = suffix.toLower();
    if (ext == u"bin")
        return MemoryWindow::FileType::Bin;
    if (ext == u"hex")
        return MemoryWindow::FileType::Hex;
    if (ext == u"mem")
        return MemoryWindow::FileType::Mem;
    if (ext == u"csv")
        return MemoryWindow::FileType::Csv;
    return std::nullopt;
}

QString suffixOf(MemoryWindow::FileType type)
{
    switch (type) {
    case MemoryWindow::FileType::Bin: return QStringLiteral("bin");
    case MemoryWindow::FileType::Hex: return QStringLiteral("hex");
    case MemoryWindow::FileType::Mem: return QStringLiteral("mem");
    case MemoryWindow::FileType::Csv: return QStringLiteral("csv");
    }
    // Reached only for a value outside the four enumerators; such a value is treated as bin.
    return QStringLiteral("bin");
}

} // namespace

MemoryWindow::MemoryWindow(Host& host, const memory::GridOptions& options, int addressDigits, QWidget* parent)
    : ChipWindow(host, parent), m_addressDigits(addressDigits)
{
    // The grid is created first because the view aliases and the address-label connection below
    // both depend on it.
    m_grid = new memory::MemoryGrid(options, this);
    stgMemory = m_grid->stgMemory();
    stgText = m_grid->stgText();
    lblDeviceSize = new QLabel(this);
    lblDeviceSize->setObjectName(QStringLiteral("lblDeviceSize"));
    // The label is the only store of the current byte address: readWordAddress parses this text
    // back, so it starts at address 0 written in addressDigits hex digits.
    lblWordAddress = new QLabel(hexText(0, addressDigits), this);
    lblWordAddress->setObjectName(QStringLiteral("lblWordAddress"));
    // Every move of the current cell, in either grid, rewrites the label.
    connect(m_grid, &memory::MemoryGrid::addressSelected, this,
            [this](int address) { lblWordAddress->setText(hexText(uint32_t(address), m_addressDigits)); });
    // Only edits made in the grid's editors set the flag; bytes written by reads, fills or file
    // loads go through setByte or modify and leave it unchanged.
    connect(m_grid, &memory::MemoryGrid::userEdited, this, [this] { m_dataChanged = true; });
}

// ---- form helpers -------------------------------------------------------------

QPushButton* MemoryWindow::makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    // The object name lets the chip windows and their launchers find the control by name.
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QAction* MemoryWindow::makeAction(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

HexEdit* MemoryWindow::makeHexEdit(QWidget* parent, const char* name, const QString& text, int maxLength,
                                   const QString& hint)
{
    auto* e = new HexEdit(parent, 4);
    e->setObjectName(QLatin1String(name));
    e->setExitRule(HexEdit::ExitRule::None);
    e->setMaxLength(maxLength);
    e->setText(text);
    e->setToolTip(hint);
    // Address edits stay narrow; maxLength caps how many characters can be typed.
    e->setMaximumWidth(60);
    return e;
}

const QStringList& MemoryWindow::addressItems()
{
    // Built once and shared by every caller: the eight even device addresses from A0 to AE.
    static const QStringList items{QStringLiteral("A0"), QStringLiteral("A2"), QStringLiteral("A4"),
                                   QStringLiteral("A6"), QStringLiteral("A8"), QStringLiteral("AA"),
                                   QStringLiteral("AC"), QStringLiteral("AE")};
    return items;
}

QComboBox* MemoryWindow::makeAddressBox(QWidget* parent, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbAddress"));
    box->setToolTip(QStringLiteral("I\u00B2C Address Selection"));
    // Editable with NoInsert: a typed address is used as currentText but is never added to the
    // list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Typed addresses: two hex digits, upper case.
    auto* edit = new HexEdit(box, 2);
    edit->setExitRule(HexEdit::ExitRule::None);
    box->setLineEdit(edit);
    box->addItems(items);
    return box;
}

QComboBox* MemoryWindow::makePageSizeBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // The size is chosen only from this list, so none of the entries is 0.
    box->setObjectName(QStringLiteral("cmbPageSize"));
    // A list to choose from: a typed size could be 0 or not divide the memory.
    box->addItems({QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"),
                   QStringLiteral("64")});
    return box;
}

QSpinBox* MemoryWindow::makeWriteCycleBox(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QStringLiteral("spnWriteCycle"));
    // The range is 0 to 100 and the starting value is 10.
    spin->setRange(0, 100);
    spin->setValue(10);
    return spin;
}

HexEdit* MemoryWindow::makeFillWithEdit(QWidget* parent, const char* name)
{
    // A two-digit byte edit that defaults to FF; with the Pad rule, fillRange applies the rule
    // before reading the value, so it holds even if the edit never lost focus.
    HexEdit* e = makeHexEdit(parent, name, QStringLiteral("FF"), 2);
    e->setMaxDigits(2);
    e->setExitRule(HexEdit::ExitRule::Pad);
    e->setExitDefault(QStringLiteral("FF"));
    e->setText(QStringLiteral("FF"));
    return e;
}

QHBoxLayout* MemoryWindow::wordAddressRow(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Byte Address=0x"), parent));
    // Places the window's existing lblWordAddress in this row; Qt moves the label into the row's
    // parent, so the window still has one address label.
    row->addWidget(lblWordAddress);
    row->addStretch();
    return row;
}

QGridLayout* MemoryWindow::transferButtons(QPushButton* readOne, QPushButton* writeOne, QPushButton* readAll,
                                          QPushButton* writeAll, QPushButton* verify)
{
    auto* grid = new QGridLayout;
    // Row 0 holds the whole-memory buttons, row 1 the single-byte ones, and Verify spans both
    // columns of row 2.
    grid->addWidget(readAll, 0, 0);
    grid->addWidget(writeAll, 0, 1);
    grid->addWidget(readOne, 1, 0);
    grid->addWidget(writeOne, 1, 1);
    grid->addWidget(verify, 2, 0, 1, 2);
    return grid;
}

// ---- grid -----------------------------------------------------------------------

int MemoryWindow::deviceSize() const
{
    // The size is read from the label as a decimal number. Non-numeric text or a value of 0 or
    // less gives 0, which callers treat as nothing to transfer. Otherwise the value is clamped to
    // the image, so "1024" over a 512-byte image gives 512.
    bool ok = false;
    const int size = lblDeviceSize->text().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        return 0;
    return std::min(size, m_grid->size());
}

void MemoryWindow::FillGrids()
{
    // Every byte goes back to FF, and the launcher's default widths of 30 and 23 are restored.
    image().fillAll(0xFF);
    m_grid->setColumnWidths(30, 23);
}

void MemoryWindow::DisplayData(int RowPointer, std::span<const uint8_t> data)
{
    // RowPointer is 1-based, because row 0 is the header row as rowCount counts it. Row 1 maps to
    // address 0 and row 3 to address 32; setBytes cuts data that runs past the image.
    image().setBytes((RowPointer - 1) * memory::MemoryGridModel::kBytesPerRow, data);
}

uint8_t MemoryWindow::VerifyData(int RowPointer, std::span<const uint8_t> data)
{
    // Uses the same row-to-address mapping as DisplayData.
    const int first = (RowPointer - 1) * memory::MemoryGridModel::kBytesPerRow;
    for (size_t i = 0; i < data.size(); ++i) {
        const int address = first + int(i);
        // Received bytes past the end of the image are not compared.
        if (address >= image().size())
            break;
        const uint8_t expected = image().byte(address);
        // The first mismatch is reported with the address, the received byte and the expected
        // byte, and it ends the comparison.
        if (data[i] != expected) {
            host().services().error(
                memory::verifyFailureText(uint32_t(address), data[i], expected, m_verifyExpectedLabel));
            return core::status::VerifyError;
        }
    }
    return 0;
}

void MemoryWindow::fillRange(HexEdit* fromEdit, HexEdit* toEdit, HexEdit* withEdit)
{
    // The size is read once and used both for the range check and for the span being filled.
    const int size = deviceSize();
    Services& services = host().services();
    const auto from = fromEdit->checkedValue(services);
    if (!from)
        return;
    const auto to = toEdit->checkedValue(services);
    if (!to)
        return;
    // The exit rule is applied first, so an edit left empty or half typed is padded or defaulted
    // before it is read as a byte.
    withEdit->applyExitRule();
    const auto value = withEdit->checkedByte(services);
    if (!value)
        return;
    switch (memory::checkFill(uint32_t(size), *from, *to)) {
    case memory::FillCheck::ToBeyondEnd:
        // After the warning, the To edit is reset to the last address: with a size of 256 it
        // becomes "0FF", and with a size of 0 it becomes "000".
        services.warning(memory::fillToBeyondEndText(lblDeviceSize->text(), uint32_t(size)));
        // Three digits, or fewer where the edit holds fewer: a cut text
        // would change the value.
        toEdit->setText(hexText(uint32_t(std::max(size - 1, 0)),
                                toEdit->maxLength() > 0 ? std::min(3, toEdit->maxLength()) : 3));
        return;
    case memory::FillCheck::FromAboveTo:
        services.warning(memory::fillFromAboveToText());
        return;
    case memory::FillCheck::Ok:
        break;
    }
    // Only the first deviceSize bytes are passed to the fill, and the whole change costs a single
    // repaint.
    image().modify([&](std::span<uint8_t> bytes) { memory::fill(bytes.first(size_t(size)), *from, *to, *value); });
}

void MemoryWindow::copyRange(HexEdit* startEdit, HexEdit* endEdit, HexEdit* targetEdit)
{
    // Any invalid entry or failed check returns before the image is touched, so a refused copy
    // changes nothing.
    const int size = deviceSize();
    Services& services = host().services();
    const auto start = startEdit->checkedValue(services);
    if (!start)
        return;
    const auto end = endEdit->checkedValue(services);
    if (!end)
        return;
    const auto target = targetEdit->checkedValue(services);
    if (!target)
        return;
    switch (memory::checkCopy(uint32_t(size), *start, *end, *target)) {
    case memory::CopyCheck::EndBeforeStart:
        services.warning(memory::copyEndBeforeStartText());
        return;
    case memory::CopyCheck::BeyondEnd:
        services.warning(memory::copyBeyondEndText(uint32_t(size)));
        return;
    case memory::CopyCheck::Ok:
        break;
    }
    image().modify(
        [&](std::span<uint8_t> bytes) { memory::copy(bytes.first(size_t(size)), *start, *end, *target); });
}

void MemoryWindow::checkerboard(bool inverted)
{
    // Unlike fill and copy, the pattern covers the whole image, not only the first deviceSize
    // bytes.
    image().modify([inverted](std::span<uint8_t> bytes) { memory::checkerboard(bytes, inverted); });
}

// ---- inputs -----------------------------------------------------------------------

std::optional<uint8_t> MemoryWindow::readAddressBox(QComboBox* box)
{
    const QString text = box->currentText().trimmed();
    // Both a picked item and a typed address arrive here as currentText; text that does not parse
    // produces a message and nullopt.
    const auto value = core::parseHexByte(text.toStdString());
    if (!value) {
        host().services().message(QString::fromStdString(core::hexErrorText(text.toStdString())));
        return std::nullopt;
    }
    return uint8_t(*value);
}

std::optional<uint32_t> MemoryWindow::readWordAddress()
{
    const QString text = lblWordAddress->text().trimmed();
    // Accepts up to 8 hex digits. The int64_t cast keeps the comparison signed, so a deviceSize of
    // 0 rejects every address.
    const auto value = core::parseHex(text.toStdString(), 8);
    if (!value || int64_t(*value) >= deviceSize()) {
        host().services().message(QString::fromStdString(core::hexErrorText(text.toStdString())));
        return std::nullopt;
    }
    return *value;
}

// ---- bus ------------------------------------------------------------------------------

bool MemoryWindow::send(const std::vector<uint8_t>& packet)
{
    // An empty packet fails without touching the bus, and a partial write counts as a failure.
    if (packet.empty())
        return false;
    const int n = int(packet.size());
    return host().UsbBulkWrite(n, packet.data()) == n;
}

int MemoryWindow::receive(uint8_t* buffer, int count)
{
    // The buffer is zeroed first, so bytes after a short read are 0 rather than left over from an
    // earlier reply; a negative read result is reported as 0 bytes.
    std::fill(buffer, buffer + count, uint8_t(0));
    return std::max(0, host().UsbBulkRead(count, buffer));
}

void MemoryWindow::pump()
{
    // Events are processed only inside longRun; a single-transfer operation does not pump.
    if (m_run)
        m_run->pump();
}

void MemoryWindow::waitWriteCycle(int milliseconds)
{
    if (m_run)
        m_run->wait(milliseconds);
    else
        host().services().sleep(milliseconds);
}

void MemoryWindow::longRun(const std::function<void()>& body)
{
    LongRun run(host(), this);
    // Runs can nest: the outer run is saved and put back by OnExit when this scope ends, whether
    // the body returns normally or throws.
    LongRun* const outer = std::exchange(m_run, &run);
    OnExit restore([this, outer] { m_run = outer; });
    body();
}

void MemoryWindow::setMessage(const QString& html)
{
    host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, html);
    host().pnlStatusBar().refresh();
}

ProgressScope MemoryWindow::reportingProgress()
{
    // The scope reports on the status bar with 100 as its total, and it passes any status it is
    // given to host().ErrorMessage.
    return ProgressScope(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
}

uint8_t MemoryWindow::readBlocks(BlockRun run, const PacketOf& packetOf, OnFailure onFailure, ProgressScope* progress)
{
    // A reply is a status byte followed by run.length data bytes, which is why the data span
    // starts at offset 1.
    std::vector<uint8_t> reply(size_t(run.length) + 1);
    uint8_t status = 0;
    for (int b = 0; b < run.count; ++b) {
        // A failed send always stops the loop, even under OnFailure::Continue.
        if (!send(packetOf(b))) {
            status = core::status::HardwareNotDetected;
            break;
        }
        const int got = receive(reply.data(), int(reply.size()));
        const uint8_t s = core::replyStatus(reply.data(), got, run.length, core::status::HardwareNotDetected);
        if (s == 0) {
            // Block b starts at byte b * length; for example, with length 32, block 2 maps to row
            // 2*32/16+1 = 5, which is address 64.
            DisplayData(b * run.length / memory::MemoryGridModel::kBytesPerRow + 1, std::span(reply).subspan(1));
        } else if (onFailure == OnFailure::Stop) {
            status = s;
            break;
        } else if (status == 0) {
            status = s;   // later blocks are still read; the first failure is what counts
        }
        if (progress)
            progress->step(b + 1, run.count);
        pump();
    }
    return status;
}

// Stops at the first failed send, bad reply or mismatch; progress moves only after a block has
// compared equal.
uint8_t MemoryWindow::verifyBlocks(BlockRun run, const PacketOf& packetOf, ProgressScope* progress)
{
    std::vector<uint8_t> reply(size_t(run.length) + 1);
    for (int b = 0; b < run.count; ++b) {
        if (!send(packetOf(b)))
            return core::status::HardwareNotDetected;
        const int got = receive(reply.data(), int(reply.size()));
        // Only a complete block with status 0 is compared; anything else
        // ends the verify with its status, never with success.
        const uint8_t s = core::replyStatus(reply.data(), got, run.length, core::status::HardwareNotDetected);
        if (s != 0)
            return s;
        if (VerifyData(b * run.length / memory::MemoryGridModel::kBytesPerRow + 1, std::span(reply).subspan(1)) != 0)
            return core::status::VerifyError;
        if (progress)
            progress->step(b + 1, run.count);
        pump();
    }
    return 0;
}

uint8_t MemoryWindow::writeBlocks(int count, const std::function<bool(int)>& sendBlock, int replyLength,
                                  std::optional<int> waitMs, ProgressScope& progress)
{
    uint8_t reply[2];
    // The reply length is clamped to 1..2 so that it fits the reply buffer.
    replyLength = std::clamp(replyLength, 1, int(sizeof reply));
    for (int b = 0; b < count; ++b) {
        if (!sendBlock(b))
            return core::status::HardwareNotDetected;
        // Progress moves and events are pumped once the block has been sent, before its reply is
        // read.
        progress.step(b + 1, count);
        pump();
        const int got = receive(reply, replyLength);
        const uint8_t status = core::replyStatus(reply, got, 0, core::status::HardwareNotDetected);
        if (status != 0)
            return status;
        // Each acknowledged block waits out the write cycle when waitMs is set; a failed block
        // returns before any wait.
        if (waitMs)
            waitWriteCycle(*waitMs);
    }
    return 0;
}

void MemoryWindow::wholeMemoryOperation(const std::function<std::optional<uint8_t>()>& readDevice,
                                        const std::function<void(uint8_t, int)>& run, Length length)
{
    // A second operation started while one is running gets no scope and returns without doing
    // anything.
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    const int size = deviceSize();
    const auto device = readDevice();
    // A refused device address or a device size of 0 ends the operation before the controls are
    // disabled.
    if (!device || size <= 0)
        return;
    Disable();
    // Enable runs on every exit from this scope, including one after the run has failed.
    OnExit enable([this] { Enable(); });
    // A single transfer runs without a LongRun, so pump does nothing and waitWriteCycle sleeps
    // through the services.
    if (length == Length::OneTransfer)
        run(*device, size);
    else
        longRun([&] { run(*device, size); });
}

void MemoryWindow::byteOperation(ByteInputs order, const std::function<std::optional<uint8_t>()>& readDevice,
                                 const std::function<void(uint8_t, uint32_t)>& run)
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    std::optional<uint8_t> device;
    // The order decides which invalid input gets its message first; after one refusal, the other
    // input is not checked.
    if (order == ByteInputs::DeviceFirst && !(device = readDevice()))
        return;
    const auto address = readWordAddress();
    if (!address)
        return;
    if (order == ByteInputs::AddressFirst && !(device = readDevice()))
        return;
    Disable();
    OnExit enable([this] { Enable(); });
    run(*device, *address);
}

uint8_t MemoryWindow::readOneByte(const std::vector<uint8_t>& packet, uint32_t address)
{
    // The reply is [status, byte]. A status other than 0 leaves the image unchanged.
    if (!send(packet))
        return core::status::HardwareNotDetected;
    uint8_t reply[2];
    const int got = receive(reply, 2);
    const uint8_t status = core::replyStatus(reply, got, 1, core::status::HardwareNotDetected);
    if (status == 0)
        image().setByte(int(address), reply[1]);
    return status;
}

uint8_t MemoryWindow::writeOneByte(const std::vector<uint8_t>& packet)
{
    if (!send(packet))
        return core::status::HardwareNotDetected;
    uint8_t reply[2];
    const int got = receive(reply, 2);
    return core::replyStatus(reply, got, 0, core::status::HardwareNotDetected);
}

void MemoryWindow::btnVerifyClick()
{
    // Verify runs under the busy guard but without Disable, inside a LongRun so that progress and
    // events keep moving.
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    longRun([this] {
        const auto result = Verify();
        // Verify's nullopt means nothing is reported; a result of 0 is reported as VerifyOk, and
        // any other value is reported as it is.
        if (result)
            host().ErrorMessage(*result == 0 ? core::status::VerifyOk : *result);
    });
}

// ---- files ----------------------------------------------------------------------------

core::MemFileLarge::ReadResult MemoryWindow::readLargeMemRecord(QByteArrayView file, std::span<const uint8_t> current)
{
    // A file bigger than the device is still read, limited to deviceSize bytes; the message only
    // tells the user so.
    auto mem = core::MemFileLarge::read(file, size_t(deviceSize()), current, core::MemFileLarge::Flavour::I2c);
    if (mem.ok() && mem.biggerThanDevice)
        host().services().message(QString::fromLatin1(core::memfile_text::DataFileBiggerI2c));
    return mem;
}

QString MemoryWindow::fileFilter() const
{
    // Each type contributes a description and its pattern, joined by "|"; Bin and Hex give "bin
    // files (*.bin)|*.bin|hex files (*.hex)|*.hex".
    QStringList parts;
    for (FileType t : m_files.types) {
        const QString s = suffixOf(t);
        parts << QStringLiteral("%1 files (*.%1)").arg(s) << QStringLiteral("*.") + s;
    }
    return parts.join(u'|');
}

core::ImageReadResult MemoryWindow::readMemFile(QByteArrayView, std::span<const uint8_t>)
{
    // In this class a .mem file is always refused with the ReadBeyondEnd text.
    core::ImageReadResult r;
    r.error = core::MemFileError{core::MemFileError::Kind::InvalidFile,
                                 QString::fromLatin1(core::memfile_text::ReadBeyondEnd)};
    return r;
}

// Returns no data, which saveFileAs reports as "No image of this size."
QByteArray MemoryWindow::writeMemFile(std::span<const uint8_t>) { return {}; }

core::ImageReadResult MemoryWindow::readBinFile(QByteArrayView file, std::span<const uint8_t> current)
{
    return core::BinFile::read(file, size_t(deviceSize()), current);
}

QString MemoryWindow::invalidFileHtml(const QString& text, bool) const
{
    // The second argument is ignored here; every error is drawn the same way.
    return QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">") + text + QStringLiteral("</FONT>");
}

void MemoryWindow::showFileError(const core::MemFileError& error)
{
    // ReadBeyondEnd errors go to a message box. All other errors go to the status bar, and their
    // HTML is kept so that openFile can later tell whether it is still shown.
    if (error.kind == core::MemFileError::Kind::ReadBeyondEnd) {
        host().services().message(error.text);
        return;
    }
    // A record refused for its checksum is named, so that the file can be mended.
    QString text = error.text;
    if (error.line > 0)
        text += QStringLiteral(" (line %1)").arg(error.line);
    m_fileErrorHtml = invalidFileHtml(text, error.kind == core::MemFileError::Kind::InvalidFile);
    setMessage(m_fileErrorHtml);
}

bool MemoryWindow::openFile()
{
    if (m_files.resetWarningFirst)
        host().ResetWarning();
    FileDialogRequest request;
    request.title = m_files.openTitle;
    request.filter = fileFilter();
    request.defaultSuffix = m_files.openSuffix;
    // An empty choice (the dialog was cancelled) leaves the image and the window untouched.
    const FileChoice choice = host().services().openFile(host().dialogParent(), request);
    if (choice.isEmpty())
        return false;
    const QString& name = choice.path;
    // As Save As decides: an offered extension, else the filter entry chosen.
    std::optional<FileType> chosen = typeOfSuffix(chosenFormat(choice, request));
    if (!chosen || !m_files.types.contains(*chosen))
        chosen = typeOfSuffix(m_files.openSuffix).value_or(FileType::Bin);
    const FileType type = *chosen;
    m_files.openSuffix = suffixOf(type);

    // Read only: a write-protected file opens like any other. A pipe or a
    // device is refused before it is opened, which could block for good.
    QFile file(name);
    QString reason;
    if (!core::openForReading(file, &reason)) {
        // The special .mem message is used only when the window has one and mayOpen accepts the
        // name.
        if (type == FileType::Mem && !m_files.memOpenFailed.isEmpty() && core::mayOpen(name))
            host().services().message(m_files.memOpenFailed);
        else
            host().services().message(core::cannotOpenText(name, reason));
        return false;
    }
    const size_t size = size_t(deviceSize());
    // The image's first deviceSize bytes are handed to the readers together with the size.
    const auto current = image().image().first(size);
    // A HEX file is about three times its image: it is read in blocks.
    const QByteArray bytes = type == FileType::Hex ? QByteArray() : file.readAll();
    core::ImageReadResult result;
    switch (type) {
    case FileType::Bin:
        result = readBinFile(bytes, current);
        break;
    case FileType::Hex:
        result = core::HexFile::read(file, size);
        break;
    case FileType::Csv:
        result = core::CsvFile::read(bytes, size, current, m_files.csvCells);
        break;
    case FileType::Mem:
        result = readMemFile(bytes, current);
        break;
    }
    file.close();
    // After a failed read the image, the changed flag and the title keep their earlier state.
    if (!result.ok()) {
        // A refused .mem is an error box like a short one.
        if (type == FileType::Mem)
            host().services().message(result.error->text);
        else
            showFileError(*result.error);
        return false;
    }
    // setImage copies at most the image's size, so a shorter result replaces only the leading
    // bytes.
    image().setImage(result.image);
    m_dataChanged = false;
    // An earlier refusal's text would now speak of the file just loaded.
    if (!m_fileErrorHtml.isEmpty() &&
        host().pnlStatusBar().panelText(HtmlStatusBar::StatusPanelMessage) == m_fileErrorHtml)
        setMessage(QString());
    m_fileErrorHtml.clear();
    // Only a HEX file's name becomes the initial name for the next Save As.
    if (type == FileType::Hex)
        m_saveName = name;
    setWindowTitle(QFileInfo(name).absoluteFilePath());
    host().pnlStatusBar().refresh();
    return true;
}

bool MemoryWindow::saveFileAs()
{
    if (m_files.resetWarningFirst)
        host().ResetWarning();
    FileDialogRequest request;
    request.title = m_files.saveTitle;
    request.filter = fileFilter();
    request.defaultSuffix = m_files.saveSuffix;
    request.initialName = m_saveName;
    request.confirmOverwrite = true;
    const FileChoice choice = host().services().saveFile(host().dialogParent(), request);
    if (choice.isEmpty())
        return false;
    // The filter shown (as the dialog opened or as chosen) gives a bare
    // name its extension and the format; an offered extension typed wins.
    const SaveTarget target = saveTarget(choice, request);
    const QString name = target.path;
    std::optional<FileType> type = typeOfSuffix(target.suffix);
    if (!type || !m_files.types.contains(*type))
        type = typeOfSuffix(m_files.saveSuffix).value_or(FileType::Bin);
    m_files.saveSuffix = suffixOf(*type);

    const size_t size = size_t(deviceSize());
    // Only the first deviceSize bytes are saved.
    const auto bytes = image().image().first(size);
    QByteArray data;
    switch (*type) {
    case FileType::Bin:
        data = core::BinFile::write(bytes);
        break;
    case FileType::Hex:
        break;   // written to the file in blocks below
    case FileType::Csv:
        data = core::CsvFile::write(bytes);
        break;
    case FileType::Mem:
        data = writeMemFile(bytes);
        if (data.isEmpty()) {
            host().services().message(core::cannotWriteText(name, QStringLiteral("No image of this size.")));
            return false;
        }
        break;
    }

    QString reason;
    const bool written =
        *type == FileType::Hex
            ? core::saveFile(name, [&bytes](QIODevice& out) { return core::HexFile::write(out, bytes); }, &reason)
            : core::saveFile(name, data, &reason);
    if (!written) {
        host().services().message(core::cannotWriteText(name, reason));
        return false;
    }
    // After a successful save the hex grid gets the focus back and the window counts as unchanged.
    stgMemory->setFocus();
    m_dataChanged = false;
    setWindowTitle(QFileInfo(name).absoluteFilePath());
    return true;
}

// ---- showing and closing ------------------------------------------------------------

void MemoryWindow::closeEvent(QCloseEvent* event)
{
    // A transfer in progress holds the grid; the window stays until it ends.
    if (m_busy.busy()) {
        event->ignore();
        return;
    }
    // The question is asked only in windows that ask to save and only after an edit made by the
    // user; answering No, or any other answer besides Yes and Cancel, closes without saving.
    if (m_asksToSave && m_dataChanged) {
        switch (host().services().question(QStringLiteral("Save changes?"), windowTitle(), true)) {
        case Services::Answer::Cancel:
            event->ignore();
            return;
        case Services::Answer::Yes:
            // Only a file really written lets the window go.
            if (!saveAs()) {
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

void MemoryWindow::mnuCloseClick()
{
    // Inside an MDI area the subwindow is closed, so that the area removes its frame too;
    // otherwise the window closes itself.
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void MemoryWindow::mnuCloseAllClick()
{
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // Outside an MDI area this closes only this window.
    if (!area) {
        close();
        return;
    }
    // Each child is asked through its own close handler; one that keeps
    // unsaved data open stays.
    const auto list = area->subWindowList();
    // Windows are closed from last to first over a copied list; each one runs its own closeEvent
    // and may refuse.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        list[i]->close();
    if (m_closeAllClearsMessage)
        host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    else
        host().ResetWarning();
    // The menus are disabled only when every child actually closed.
    if (area->subWindowList().isEmpty())
        host().DisableMenus();
}

void MemoryWindow::mnuExitClick()
{
    // The main window closes its children first and stays open while one
    // of them refuses.
    QWidget* top = window();
    // Closing the top-level window lets it close its children first; when this window is the top
    // level, it closes itself.
    if (top && top != this)
        top->close();
    else
        close();
}

} // namespace i2c
