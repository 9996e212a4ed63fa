/*
 * Runs the PCA9500 / PCA9501 window: a 256-byte EEPROM shown as a hex grid and read, written and
 * verified over I²C through the memory window's block helpers, an 8-bit port driven from a hex
 * edit and eight LED switches, and a data file that holds both. The address edits' change handlers
 * store an address (bit 0 cleared) only once the text is two hex digits, while each bus action
 * parses the edit text again through twoDigitAddress. The port edit, the LEDs and Auto Write form
 * one chain: a toggled LED rewrites the edit text, the new text relights the LEDs, and with Auto
 * Write lit it also writes the port. A port read breaks that chain so that it never writes back.
 * Opening a file sets the edits one by one, so their handlers run just as they do when a user
 * types.
 */
#include "chips/io/frm_ptn3500.h"

#include "chips/kit/hex_key_filter.h"
#include "chips/kit/led_switch.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/memory_files.h"
#include "core/safe_file.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "memory/grid_ops.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/style.h"
#include "widgets/window_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace i2c {

namespace cmd = core::i2c;
namespace ptn = core::MemFilePTN3500;
using memory::hexText;

namespace {

// Bytes per EEPROM page in Write All; a 256-byte image makes 64 pages.
constexpr int kPageSize = 4;
// Both port transfers pass this status to transact for their last two arguments.
constexpr uint8_t kShortSend = core::status::HardwareNotDetected;

const QString kMemFilter = QStringLiteral("Mem files (*.mem)");

memory::GridOptions gridOptions()
{
    memory::GridOptions options;
    // Only the hex columns are shown; there is no character pane beside them.
    options.textPane = false;   // the hex grid alone
    return options;
}

QString wordText(int address)
{
    // Two hex digits, "h", five spaces, then the decimal value and "d"; 36 gives "24h     36d".
    return hexText(uint32_t(address), 2) + QStringLiteral("h     ") + QString::number(address) + u'd';
}

QGroupBox* group(QWidget* parent, const QString& title, const QString& hint, QWidget* content)
{
    auto* box = new QGroupBox(title, parent);
    box->setToolTip(hint);
    // Reparents the content into the box, so the caller's panel no longer owns it directly.
    content->setParent(box);
    (new QHBoxLayout(box))->addWidget(content);
    return box;
}

} // namespace

// The grid options come from gridOptions(), so the grid is built without a text pane.
TfrmPTN3500::TfrmPTN3500(Host& host, I2cBus& bus, QWidget* parent)
    : MemoryWindow(host, gridOptions(), 2, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPTN3500"));
    setWindowTitle(QStringLiteral("PCA9500 / PCA9501 System Maintenance and Control Devices"));
    buildForm();

    // FormCreate: one 256-byte image, every cell FF, nothing changed.
    lblDeviceSize->setText(QStringLiteral("256"));
    // One row more than the number of data rows.
    stgMemory->setRowCount(int(ptn::DataSize) / memory::MemoryGridModel::kBytesPerRow + 1);
    image().fillAll(0xFF);
    m_grid->setColumnWidths(30, 23);
    // Filling the image does not count as a user edit, so the window starts with nothing unsaved.
    m_dataChanged = false;

    // Every key the window lets through counts as a change.
    m_keys = new kit::HexKeyFilter(this, [this] { m_dataChanged = true; });
}

void TfrmPTN3500::buildForm()
{
    // The memory windows' size and byte-address labels are not on this form.
    lblDeviceSize->hide();
    lblWordAddress->hide();

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlControls"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    edtAddress = new HexEdit(panel, 2);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    // No exit rule on the address edits: their text is left as typed, and the change handlers read
    // it only at two digits.
    edtAddress->setExitRule(HexEdit::ExitRule::None);
    edtAddress->setText(QStringLiteral("B0"));
    edtAddress->setToolTip(QStringLiteral("Enter a hex value for the eeprom address"));
    edtAddress->setMaximumWidth(60);
    auto* grbAddress = group(panel, QStringLiteral("EEPROM Address"), QStringLiteral("EEPROM I\u00B2C Address"),
                             edtAddress);

    lblWord = new QLabel(QStringLiteral("00h    0d"), panel);
    lblWord->setObjectName(QStringLiteral("lblWord"));
    lblWord->setAlignment(Qt::AlignCenter);
    // Sized for the widest text, wordText(255), plus 8 pixels, so that the label keeps its width
    // as addresses change.
    lblWord->setMinimumWidth(lblWord->fontMetrics().horizontalAdvance(wordText(255)) + 8);
    auto* grbWord = group(panel, QStringLiteral(" Word Address"),
                          QStringLiteral("Physical EEPROM address of active cell"), lblWord);

    spnCycleTime = new QSpinBox(panel);
    spnCycleTime->setObjectName(QStringLiteral("spnCycleTime"));
    spnCycleTime->setRange(0, 200);
    spnCycleTime->setValue(10);
    // Arrows only: the value cannot be typed.
    if (auto* text = spnCycleTime->findChild<QLineEdit*>())
        text->setReadOnly(true);
    auto* grbTime = group(panel, QStringLiteral(" Write Time (ms)"),
                          QStringLiteral("EEPROM Erase/Write Cycle Time (in milliseconds)"), spnCycleTime);

    auto* top = new QGridLayout;
    top->addWidget(grbAddress, 0, 0);
    top->addWidget(grbTime, 0, 1);
    top->addWidget(grbWord, 1, 0, 1, 2);
    column->addLayout(top);

    btnRead = makeButton(panel, "btnRead", QStringLiteral("Read All"), QStringLiteral("Read entire EEPROM"));
    btnWriteOne = makeButton(panel, "btnWriteOne", QStringLiteral("Write Byte"),
                             QStringLiteral("Write byte defined by Word Address"));
    btnWrite = makeButton(panel, "btnWrite", QStringLiteral("Write All"), QStringLiteral("Write entire EEPROM"));
    btnVerify = makeButton(panel, "btnVerify", QStringLiteral("Verify"),
                           QStringLiteral("Verify EE contents against data in grid"));
    btnReadOne = makeButton(panel, "btnReadOne", QStringLiteral("Read Byte"),
                            QStringLiteral("Read the byte defined by Word Address"));
    column->addLayout(transferButtons(btnReadOne, btnWriteOne, btnRead, btnWrite, btnVerify));

    auto* grbPreset = new QGroupBox(QStringLiteral(" Preset"), panel);
    edtPreset = makeFillWithEdit(grbPreset, "edtPreset");
    edtPreset->setToolTip(QStringLiteral(" Grid can be filled with this value"));
    btnSet = makeButton(grbPreset, "btnSet", QStringLiteral("Set Data"), QStringLiteral("Fill the grid with the Preset value"));
    auto* presetLayout = new QHBoxLayout(grbPreset);
    presetLayout->addWidget(edtPreset);
    presetLayout->addWidget(btnSet);
    presetLayout->addStretch(1);
    column->addWidget(grbPreset);

    grbIO = new QGroupBox(QStringLiteral("I/O Expander"), panel);
    grbIO->setObjectName(QStringLiteral("grbIO"));
    grbIO->setToolTip(QStringLiteral("Click 'LEDs' to change state of I/Os"));
    edtIOAddress = new HexEdit(grbIO, 2);
    edtIOAddress->setObjectName(QStringLiteral("edtIOAddress"));
    edtIOAddress->setExitRule(HexEdit::ExitRule::None);
    edtIOAddress->setText(QStringLiteral("30"));
    edtIOAddress->setToolTip(QStringLiteral("Enter a hex value for the I/O Address"));
    edtIOAddress->setMaximumWidth(60);
    edtIO = new HexEdit(grbIO, 2);
    edtIO->setObjectName(QStringLiteral("edtIO"));
    edtIO->setExitRule(HexEdit::ExitRule::None);
    edtIO->setText(QStringLiteral("FF"));
    edtIO->setAlignment(Qt::AlignCenter);
    edtIO->setToolTip(QStringLiteral("Enter a hex value for the Port data"));
    edtIO->setMaximumWidth(60);
    // Lit draws in the first colour and unlit in the second: green on and red off, as the tooltip
    // says.
    chbAuto = new kit::LedSwitch(QStringLiteral("Auto Write On"), grbIO, QColor(0x20, 0xE0, 0x20), QColor(0xE0, 0x20, 0x20));
    chbAuto->setObjectName(QStringLiteral("chbAuto"));
    chbAuto->setToolTip(QStringLiteral("Click to turn Auto Write on (green)/off (red)"));
    // Auto Write starts lit, so a typed port value is written as soon as it is complete.
    chbAuto->setLit(true);
    // Room for the longer caption, so that the switch never clips it.
    chbAuto->setMinimumWidth(chbAuto->sizeHint().width() +
                             chbAuto->fontMetrics().horizontalAdvance(QStringLiteral("ff")));
    btnIOWrite = makeButton(grbIO, "btnIOWrite", QStringLiteral("Write IO"), QStringLiteral("Write to I/O port of device"));
    btnIORead = makeButton(grbIO, "btnIORead", QStringLiteral("Read IO"), {});

    auto* io = new QGridLayout(grbIO);
    io->addWidget(new QLabel(QStringLiteral("Address (hex)"), grbIO), 0, 0);
    io->addWidget(edtIOAddress, 0, 1);
    io->addWidget(new QLabel(QStringLiteral("Port (hex)"), grbIO), 1, 0);
    io->addWidget(edtIO, 1, 1);
    io->addWidget(chbAuto, 0, 2, 2, 1);
    auto* leds = new QGridLayout;
    for (int n = 0; n < 8; ++n) {
        chbP[n] = new kit::LedSwitch(QStringLiteral("P%1").arg(n), grbIO);
        chbP[n]->setObjectName(QStringLiteral("chbP%1").arg(n));
        // The bit mask of this pin; chbPortChange reads it back to set or clear that bit.
        chbP[n]->setProperty("Tag", 1 << n);
        chbP[n]->setLit(true);
        // P7 ... P4 above P3 ... P0, the high bit on the left as in the hex value.
        leds->addWidget(chbP[n], n < 4 ? 1 : 0, 3 - (n % 4));
    }
    io->addLayout(leds, 2, 0, 1, 3);
    auto* ioButtons = new QHBoxLayout;
    ioButtons->addWidget(btnIOWrite);
    ioButtons->addWidget(btnIORead);
    io->addLayout(ioButtons, 3, 0, 1, 3);
    column->addWidget(grbIO);
    column->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuPTN3500"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = makeAction(file, "mnuOpen", QStringLiteral("Open"));
    mnuSave = makeAction(file, "mnuSave", QStringLiteral("Save"));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+S fires only while focus is inside this window, so other open windows keep their own
    // Save.
    mnuSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the window makes the shortcut work without the menu being open.
    addAction(mnuSave);
    mnuSaveAs = makeAction(file, "mnuSaveAs", QStringLiteral("Save As..."));
    file->addSeparator();
    mnuClose = makeAction(file, "mnuClose", QStringLiteral("Close"));
    mnuCloseAll = makeAction(file, "mnuCloseAll", QStringLiteral("Close All"));
    file->addSeparator();
    Exit = makeAction(file, "Exit", QStringLiteral("E&xit"));
    layout->setMenuBar(menuBar);

    connect(stgMemory, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { stgMemoryClick(index.row() + 1, index.column() + 1); });
    connect(edtAddress, &QLineEdit::textChanged, this, &TfrmPTN3500::edtAddressChange);
    connect(edtIOAddress, &QLineEdit::textChanged, this, &TfrmPTN3500::edtIOAddressChange);
    connect(edtIO, &QLineEdit::textChanged, this, &TfrmPTN3500::edtIOChange);
    connect(edtPreset, &HexEdit::left, this, &TfrmPTN3500::edtPresetExit);
    connect(spnCycleTime, &QSpinBox::valueChanged, this, &TfrmPTN3500::spnCycleTimeChange);
    connect(chbAuto, &QAbstractButton::clicked, this, &TfrmPTN3500::chbAutoChange);
    for (kit::LedSwitch* led : chbP)
        connect(led, &QAbstractButton::toggled, this, [this, led] { chbPortChange(led); });
    connect(btnReadOne, &QPushButton::clicked, this, &TfrmPTN3500::btnReadOneClick);
    connect(btnWriteOne, &QPushButton::clicked, this, &TfrmPTN3500::btnWriteOneClick);
    connect(btnRead, &QPushButton::clicked, this, &TfrmPTN3500::btnReadAllClick);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmPTN3500::btnWriteAllClick);
    connect(btnVerify, &QPushButton::clicked, this, &TfrmPTN3500::btnVerifyClick);
    connect(btnSet, &QPushButton::clicked, this, &TfrmPTN3500::btnSetClick);
    connect(btnIOWrite, &QPushButton::clicked, this, &TfrmPTN3500::btnIOWriteClick);
    connect(btnIORead, &QPushButton::clicked, this, &TfrmPTN3500::btnIOReadClick);
    connect(mnuOpen, &QAction::triggered, this, &TfrmPTN3500::mnuOpenClick);
    // Save and Save As share one handler; only Save As always asks for a path.
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSaveAsClick(false); });
    connect(mnuSaveAs, &QAction::triggered, this, [this] { mnuSaveAsClick(true); });
    connect(mnuClose, &QAction::triggered, this, &TfrmPTN3500::mnuCloseClick);
    connect(mnuCloseAll, &QAction::triggered, this, &TfrmPTN3500::mnuCloseAllClick);
    connect(Exit, &QAction::triggered, this, &TfrmPTN3500::mnuExitClick);
}

void TfrmPTN3500::FormActivate()
{
    ChipWindow::FormActivate();
    if (QMdiSubWindow* sub = subWindow())
        maximiseOnActivation(*sub);
}

// ---- grid, preset, write time ------------------------------------------------------

void TfrmPTN3500::stgMemoryClick(int row, int col)
{
    m_gridRow = row;
    m_gridCol = col;
    // Sixteen bytes per row, both values counted from 1: row 3, column 5 gives 2 * 16 + 4 = 36.
    m_wordAddress = (row - 1) * 16 + (col - 1);
    lblWord->setText(wordText(m_wordAddress));
}

void TfrmPTN3500::edtPresetExit() { edtPreset->applyExitRule(); }

void TfrmPTN3500::btnSetClick()
{
    // The exit rule is applied here too, because Set Data can be clicked while the edit still has
    // focus.
    edtPreset->applyExitRule();
    const auto value = edtPreset->checkedByte(host().services());
    // An unreadable preset leaves the image unchanged.
    if (value)
        image().fillAll(*value);
}

void TfrmPTN3500::spnCycleTimeChange(int value)
{
    m_writeTime = value;
    // Below the part's longest write cycle the value shows in red.
    setTextColour(spnCycleTime, value <= 9 ? slate::badText() : QColor());
}

// ---- addresses -----------------------------------------------------------------------

void TfrmPTN3500::edtAddressChange()
{
    // Until two characters are typed nothing happens, so typing one digit neither warns nor
    // changes the stored address.
    if (edtAddress->text().size() != 2)
        return;
    const auto value = core::parseHexByte(edtAddress->text().toStdString());
    if (!value)
        return;
    // An address below 80h gets a warning but is still stored.
    if (*value < 0x80)
        host().services().message(QStringLiteral("Invalid Address Entered for EEPROM"));
    // Bit 0 is cleared: typing B1 stores B0.
    m_eepromAddress = uint8_t(*value & 0xFE);
}

void TfrmPTN3500::edtIOAddressChange()
{
    if (edtIOAddress->text().size() != 2)
        return;
    const auto value = core::parseHexByte(edtIOAddress->text().toStdString());
    if (!value)
        return;
    // Here it is reversed: the I/O expander warns at 80h and above, and the value is still stored.
    if (*value >= 0x80)
        host().services().message(QStringLiteral("Invalid Address Entered for IO Expander"));
    m_ioAddress = uint8_t(*value & 0xFE);
}

std::optional<uint8_t> TfrmPTN3500::twoDigitAddress(HexEdit* edit, const QString& what)
{
    const QString text = edit->text();
    // Any text that is not exactly two characters, or that does not parse, counts as no value.
    const auto value = text.size() == 2 ? core::parseHexByte(text.toStdString()) : std::nullopt;
    if (!value) {
        host().services().message(QStringLiteral("The %1 \"%2\" is not two hex digits.").arg(what, text));
        return std::nullopt;
    }
    // 00 and 01 would be the general call, which reaches every device.
    if (cmd::writeAddress(*value) == 0x00) {
        host().services().message(
            QStringLiteral("The %1 \"%2\" is the general call address, which every device answers.").arg(what, text));
        return std::nullopt;
    }
    // The value is returned as typed, with bit 0 left alone; writeAddress or readAddress sets the
    // direction when the packet is built.
    return value;
}

// ---- EEPROM ------------------------------------------------------------------------------

// The busy guard detaches the four EEPROM buttons: every EEPROM operation
// and the port write hold it while they run.
void TfrmPTN3500::Disable() {}

void TfrmPTN3500::Enable() {}

std::optional<uint8_t> TfrmPTN3500::eepromAddress()
{
    return twoDigitAddress(edtAddress, QStringLiteral("EEPROM address"));
}

void TfrmPTN3500::btnReadOneClick()
{
    wholeMemoryOperation([this] { return eepromAddress(); }, [this](uint8_t a, int) {
        // The word address comes from the last clicked cell and is sent as one byte.
        const uint8_t w = uint8_t(m_wordAddress);
        // Sends the word address, reads one byte back, and gives readOneByte the address so it can
        // put the reply in that cell.
        host().ErrorMessage(readOneByte(cmd::writeRead(cmd::writeAddress(a), {w}, 1), w));
    }, Length::OneTransfer);
}

void TfrmPTN3500::btnWriteOneClick()
{
    wholeMemoryOperation([this] { return eepromAddress(); }, [this](uint8_t a, int) {
        const uint8_t w = uint8_t(m_wordAddress);
        // One write packet: the word address, then the grid's byte at that address.
        host().ErrorMessage(writeOneByte(cmd::write(cmd::writeAddress(a), {w, image().byte(w)})));
    }, Length::OneTransfer);
}

void TfrmPTN3500::btnReadAllClick()
{
    wholeMemoryOperation([this] { return eepromAddress(); }, [this](uint8_t a, int size) {
        // The whole memory is one block: a single write-read from word address 0 that returns 256
        // bytes and stops on the first failure.
        const uint8_t status = readBlocks({1, size}, [&](int) { return cmd::writeRead(cmd::writeAddress(a), {0x00}, 256); },
                                          OnFailure::Stop, nullptr);
        host().ErrorMessage(status);
    });
}

void TfrmPTN3500::btnWriteAllClick()
{
    // Takes the spin box value now, so the write time used is the one currently shown.
    m_writeTime = spnCycleTime->value();
    wholeMemoryOperation([this] { return eepromAddress(); }, [this](uint8_t a, int size) {
        // One spare byte after the data: the array write sends one beyond it.
        std::vector<uint8_t> buffer = image().imageCopy();
        buffer.resize(size_t(size) + 1, 0x00);
        ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); }, 220, 220);
        const auto sendPage = [&](int p) {
            // Each packet carries one byte more than the page, taken from the following page or,
            // for the last page, from the spare byte.
            constexpr uint16_t count = kPageSize + 1;
            // The page counts as sent only when the adapter took the whole packet.
            return m_bus.I2CWriteArray(cmd::writeAddress(a), uint8_t(kPageSize * p), count,
                                       buffer.data() + kPageSize * p) == count + 5;
        };
        // 256 / 4 = 64 pages; writeBlocks waits the write time between pages and reports its
        // outcome through the progress scope.
        progress.setOutcome(writeBlocks(size / kPageSize, sendPage, 2, m_writeTime, progress));
    });
}

std::optional<uint8_t> TfrmPTN3500::Verify()
{
    const auto a = eepromAddress();
    // A refused address returns before the grid is marked busy, so there is nothing to undo.
    if (!a)
        return std::nullopt;
    m_grid->setBusy(true);
    // The guard clears the busy mark on every return from Verify.
    OnExit enable([this] { m_grid->setBusy(false); });
    setMessage(QStringLiteral("<FONT color=\"clBlack\">Verifying ... please wait</FONT>"));
    // Compares one 256-byte read from word address 0 against the grid.
    return verifyBlocks({1, int(ptn::DataSize)},
                        [&](int) { return cmd::writeRead(cmd::writeAddress(*a), {0x00}, 256); }, nullptr);
}

// ---- port ----------------------------------------------------------------------------------

void TfrmPTN3500::showPort(uint8_t value)
{
    for (int n = 7; n >= 0; --n)
        chbP[n]->setLit(value & (1 << n));
}

void TfrmPTN3500::edtIOChange()
{
    // A port read sets the detach flag, so text it writes never reaches Auto Write.
    if (m_ioChangeDetached || edtIO->text().size() != 2)
        return;
    const auto value = core::parseHexByte(edtIO->text().toStdString());
    if (!value)
        return;
    showPort(*value);
    // With Auto Write lit, every complete new port value goes to the device straight away.
    if (chbAuto->isLit())
        btnIOWriteClick();
}

void TfrmPTN3500::chbPortChange(kit::LedSwitch* led)
{
    // The bit is changed in the value the edit holds now, not in the LEDs' state.
    const auto value = core::parseHexByte(edtIO->text().toStdString());
    if (!value) {
        // Nothing to change a bit of: the LED goes back as it was.
        const QSignalBlocker quiet(led);
        led->setLit(!led->isLit());
        host().services().message(QString::fromStdString(core::hexErrorText(edtIO->text().toStdString())));
        return;
    }
    grbIO->setEnabled(false);
    const int tag = led->property("Tag").toInt();
    // Tag is the pin's mask: with "F0" in the edit and P1 turned on, the new value is F2h.
    const uint8_t v = uint8_t(led->isLit() ? (*value | tag) : (*value & ~tag));
    // The new text runs edtIOChange, which relights the LEDs and writes the port if Auto Write is
    // lit.
    edtIO->setText(hexText(v, 2));
    grbIO->setEnabled(true);
}

void TfrmPTN3500::chbAutoChange()
{
    // The caption follows the switch's new state after each click.
    chbAuto->setText(chbAuto->isLit() ? QStringLiteral("Auto Write On") : QStringLiteral("Auto Write Off"));
}

uint8_t TfrmPTN3500::writePort(uint8_t address, uint8_t value)
{
    // One data byte to the port address; no reply bytes are expected.
    return m_bus.transact(cmd::write(cmd::writeAddress(address), {value}), 0, kShortSend, kShortSend).status;
}

void TfrmPTN3500::btnIOWriteClick()
{
    // The flag makes a Write IO that starts during a running one, for example through Auto Write,
    // return at once.
    if (m_ioWriteDetached)
        return;
    m_ioWriteDetached = true;
    // The flag clears on every return, including the early ones below.
    OnExit attach([this] { m_ioWriteDetached = false; });
    const auto p = twoDigitAddress(edtIOAddress, QStringLiteral("I/O address"));
    if (!p)
        return;
    const auto v = edtIO->checkedByte(host().services());
    if (!v)
        return;
    uint8_t status = 0;
    {
        // Disable: no EEPROM operation starts while the port is written.
        const auto held = m_busy.hold();
        status = writePort(*p, *v);
    }
    // The status is reported only after the hold is released.
    host().ErrorMessage(status);
}

void TfrmPTN3500::btnIOReadClick()
{
    m_ioChangeDetached = true;
    OnExit attach([this] { m_ioChangeDetached = false; });
    const auto p = twoDigitAddress(edtIOAddress, QStringLiteral("I/O address"));
    if (!p)
        return;
    // One byte is read from the port at the read form of the address.
    const auto reply = m_bus.transact(cmd::read(cmd::readAddress(*p), 1), 1, kShortSend, kShortSend);
    if (reply.ok()) {
        // The change handler is detached: a read never writes the port.
        edtIO->setText(hexText(reply.data[0], 2));
        showPort(reply.data[0]);
    }
    host().ErrorMessage(reply.status);
}

// ---- files -----------------------------------------------------------------------------------

void TfrmPTN3500::mnuOpenClick()
{
    host().ResetWarning();
    FileDialogRequest request;
    request.title = QStringLiteral("Open PTN350x Data File");
    request.filter = QStringLiteral("Mem Files (*.mem)");
    request.defaultSuffix = QStringLiteral("mem");
    const FileChoice choice = host().services().openFile(host().dialogParent(), request);
    if (choice.isEmpty())
        return;
    // The result is not needed here: OpenMemFile reports its own failures.
    OpenMemFile(choice.path);
}

bool TfrmPTN3500::OpenMemFile(const QString& path)
{
    QFile file(path);
    QString reason;
    if (!core::openForReading(file, &reason)) {
        host().services().message(core::cannotOpenText(path, reason));
        return false;
    }
    // Reads at most one record; bytes beyond it are ignored.
    const QByteArray bytes = file.read(qint64(ptn::RecordSize));
    file.close();
    const ptn::ReadResult result = ptn::read(bytes);
    if (!result.ok()) {
        // A short file gets a message box, and any other refusal a red status line; in both cases
        // the window keeps its contents.
        if (result.refusal == ptn::Refusal::Short)
            host().services().message(QString::fromLatin1(core::memfile_text::ReadBeyondEnd));
        else
            setMessage(QStringLiteral("<FONT color=\"clRed\"> Invalid Data File</FONT>"));
        return false;
    }
    const ptn::Record& r = *result.record;
    setWindowTitle(QFileInfo(path).fileName());
    // The absolute path is stored so that a later Save writes back to this file without asking.
    m_fileName = QFileInfo(path).absoluteFilePath();
    // Setting the edits runs their handlers: the address warnings, the
    // stored addresses, the LEDs and, with Auto Write on, a port write.
    edtAddress->setText(hexText(r.eepromAddress, 2));
    image().setImage(r.data);
    // This runs spnCycleTimeChange, which updates the write time and its colour.
    spnCycleTime->setValue(r.writeTime);
    edtIOAddress->setText(hexText(r.ioAddress, 2));
    edtIO->setText(hexText(r.ioValue, 2));
    // Only a file that was loaded makes the window's edits count as saved.
    m_dataChanged = false;
    return true;
}

std::optional<ptn::Record> TfrmPTN3500::record()
{
    // The port value is checked first; if it is refused, no record is built and nothing is saved.
    const auto port = edtIO->checkedByte(host().services());
    if (!port)
        return std::nullopt;
    ptn::Record r;
    // The stored addresses (bit 0 cleared) are used, not the edit text, so an incomplete edit does
    // not get into the file.
    r.eepromAddress = m_eepromAddress;
    r.writeTime = uint16_t(spnCycleTime->value());
    const auto bytes = image().image();
    // Copies the smaller of the two lengths, so neither buffer is overrun.
    std::copy_n(bytes.begin(), std::min(bytes.size(), r.data.size()), r.data.begin());
    r.ioAddress = m_ioAddress;
    r.ioValue = *port;
    return r;
}

bool TfrmPTN3500::MemFileSave(const QString& path)
{
    const auto r = record();
    if (!r)
        return false;
    // The title is set on every save attempt, so later Save As dialogs show it whether or not this
    // write succeeds.
    m_saveTitle = QStringLiteral("Save PTN350x Data As");
    const QByteArray data = ptn::write(*r);
    // The file is replaced whole: nothing of a longer old file stays behind.
    QString reason;
    if (!core::saveFile(path, data, &reason)) {
        host().services().message(core::cannotWriteText(path, reason));
        return false;
    }
    return true;
}

bool TfrmPTN3500::mnuSaveAsClick(bool saveAs)
{
    // Save with a known file writes to it without asking; otherwise the code falls through to the
    // dialog.
    if (!saveAs && !m_fileName.isEmpty()) {
        if (!MemFileSave(m_fileName))
            return false;
        // The unsaved flag is cleared only after a successful write.
        m_dataChanged = false;
        return true;
    }
    FileDialogRequest request;
    request.title = m_saveTitle;
    request.filter = kMemFilter;
    request.defaultSuffix = QStringLiteral("mem");
    request.initialName = m_fileName;
    request.confirmOverwrite = true;
    const FileChoice choice = host().services().saveFile(host().dialogParent(), request);
    if (choice.isEmpty())
        return false;
    // The path written comes from saveTarget, not directly from the dialog's choice.
    const QString path = saveTarget(choice, request).path;
    if (!MemFileSave(path))
        return false;
    // The file name is updated only after the write succeeds, so a failed Save As keeps the
    // previous target.
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_dataChanged = false;
    return true;
}

} // namespace i2c
