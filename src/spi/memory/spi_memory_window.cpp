/*
 * Builds the shared body of the SPI grid windows and the frame their bus operations run in. The
 * constructor sets file and message defaults, then buildForm lays out the three tool-box pages,
 * the menus and their connections from a Form, which decides the copy tool, the Go-To item and the
 * object names of the fill button and save action. The read and write slots are pure virtual. A
 * subclass's click goes through transfer, which holds the busy guard, gathers the address and
 * opcodes, asks the part before a write, and runs the callback, wrapped in Disable and Enable on
 * request. kProgressWidth is shared by the write check and the progress panels.
 */
#include "spi/memory/spi_memory_window.h"

#include "core/hex_text.h"
#include "memory/grid_ops.h"
#include "bus/spi/spi_bus.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/page_tool_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

namespace spi {

namespace {
// Passed both to partWritable in transfer and, twice, to the ProgressScope built by writeProgress.
constexpr int kProgressWidth = 220;

// The tool box keeps its pages whole; on a small desktop the text pane
// beside the hex grid gives it the room.
memory::GridOptions besideToolBox(memory::GridOptions options)
{
    // The options arrive by value, so the Form's own grid options are left as the window gave
    // them.
    options.textGivesRoom = true;
    return options;
}
} // namespace

// besideToolBox runs in the base initializer, so the base builds its grid from the altered options
// before buildForm places it.
SpiMemoryWindow::SpiMemoryWindow(Host& host, SpiBus& bus, const Form& form, QWidget* parent)
    : i2c::MemoryWindow(host, besideToolBox(form.grid), form.addressDigits, parent), m_bus(bus)
{
    // Every dialog starts on "hex"; a name typed bare takes the chosen filter's extension.
    m_files.openSuffix = QStringLiteral("hex");
    m_files.saveSuffix = QStringLiteral("hex");
    m_asksToSave = false;
    m_closeAllClearsMessage = true;
    m_verifyExpectedLabel = QStringLiteral("Expected value=0x");
    // buildForm runs last because it reads members the base has made, such as m_grid and
    // lblWordAddress.
    buildForm(form);
}

void SpiMemoryWindow::buildForm(const Form& f)
{
    setMinimumSize(720, 460);
    NavBar = new PageToolBox(this);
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
    rw->addLayout(transferButtons(btnReadOne, btnWriteOne, btnRead, btnWrite, btnVerify));
    rw->addStretch();
    NavBar->addItem(pnlReadWrite, QStringLiteral("Read and Write"));

    // ---- Edit
    pnlEdit = new QWidget(NavBar);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* ed = new QVBoxLayout(pnlEdit);
    auto* addressRow = new QHBoxLayout;
    // The Edit page's label starts from the current address text; the addressSelected connection
    // below keeps the two labels in step afterwards.
    lblWordAddress2 = new QLabel(lblWordAddress->text(), pnlEdit);
    lblWordAddress2->setObjectName(QStringLiteral("lblWordAddress2"));
    addressRow->addWidget(new QLabel(QStringLiteral("Byte Address=0x"), pnlEdit));
    addressRow->addWidget(lblWordAddress2);
    addressRow->addStretch();
    ed->addLayout(addressRow);
    auto* fill = new QFormLayout;
    // The launcher sets the lengths; until then the form's texts fit whole.
    edtFrom = makeHexEdit(pnlEdit, "edtFrom", QStringLiteral("0"), 4);
    edtTo = makeHexEdit(pnlEdit, "edtTo", QStringLiteral("F"), 4);
    edtPreset = makeHexEdit(pnlEdit, "edtPreset", QStringLiteral("FF"), 2);
    // The fill byte is capped at two digits and has no exit rule, unlike the copy edits; FF is set
    // again once these limits are in place.
    edtPreset->setMaxDigits(2);
    edtPreset->setExitRule(HexEdit::ExitRule::None);
    edtPreset->setText(QStringLiteral("FF"));
    fill->addRow(QStringLiteral(" Fill from"), edtFrom);
    fill->addRow(QStringLiteral(" Fill to"), edtTo);
    fill->addRow(QStringLiteral(" Fill with"), edtPreset);
    ed->addLayout(fill);
    // f.fillButton only names the button, so each window's form finds it under the name it
    // expects; buildForm connects no click handler to it.
    btnFillButton = makeButton(pnlEdit, f.fillButton, QStringLiteral("Fill Buffer"),
                               QStringLiteral("Fill address range with data"));
    ed->addWidget(btnFillButton);
    // Without withCopy the three copy edits and btnCopy stay null, which the check before
    // btnCopy's connect below relies on.
    if (f.withCopy) {
        auto* copy = new QFormLayout;
        edtCopyStart = makeHexEdit(pnlEdit, "edtCopyStart", QStringLiteral("0"), 4);
        edtCopyEnd = makeHexEdit(pnlEdit, "edtCopyEnd", QStringLiteral("7"), 4);
        edtTargetStart = makeHexEdit(pnlEdit, "edtTargetStart", QStringLiteral("8"), 4);
        auto* copyFrom = new QHBoxLayout;
        copyFrom->addWidget(edtCopyStart);
        copyFrom->addWidget(edtCopyEnd);
        copyFrom->addStretch();
        copy->addRow(QStringLiteral("Copy from"), copyFrom);
        copy->addRow(QStringLiteral("Copy to"), edtTargetStart);
        ed->addLayout(copy);
        btnCopy = makeButton(pnlEdit, "btnCopy", QStringLiteral("Copy Block"),
                             QStringLiteral("Copy data from one address range to another"));
        ed->addWidget(btnCopy);
        // Each copy edit is reformatted by edtExit when it is left; digits is copied into the
        // lambda because f is only a reference that will not outlive the form.
        for (HexEdit* e : {edtCopyStart, edtCopyEnd, edtTargetStart}) {
            const int digits = f.copyPadDigits;
            connect(e, &HexEdit::left, this, [this, e, digits] { edtExit(e, digits); });
        }
    }
    ed->addStretch();
    NavBar->addItem(pnlEdit, QStringLiteral("Edit"));

    // ---- Device Setup
    pnlDeviceSetup = new QWidget(NavBar);
    pnlDeviceSetup->setObjectName(QStringLiteral("pnlDeviceSetup"));
    auto* ds = new QVBoxLayout(pnlDeviceSetup);
    auto* device = new QFormLayout;
    device->addRow(QStringLiteral("Device Size:"), lblDeviceSize);
    cmbPageSize = new QComboBox(pnlDeviceSetup);
    cmbPageSize->setObjectName(QStringLiteral("cmbPageSize"));
    // pageSize() and applyRecordSettings treat these items as decimal numbers, so an item that is
    // not a plain number reads as page size 0.
    cmbPageSize->addItems(f.pageSizes);
    device->addRow(QStringLiteral("Page Size"), cmbPageSize);
    spnCycleTime = new QSpinBox(pnlDeviceSetup);
    spnCycleTime->setObjectName(QStringLiteral("spnCycleTime"));
    // Write time in milliseconds, 0 to 100, starting at 10; applyRecordSettings later sets it, and
    // QSpinBox clamps a value outside the range.
    spnCycleTime->setRange(0, 100);
    spnCycleTime->setValue(10);
    device->addRow(QStringLiteral("Write Time (ms)"), spnCycleTime);
    ds->addLayout(device);
    instructions = new InstructionSet(host(), m_bus, f.bulkErase, pnlDeviceSetup);
    instructions->edtWRDI->setToolTip(QStringLiteral("Write Disable"));
    instructions->edtReadOpCode->setToolTip(QStringLiteral("Read Memory Data"));
    instructions->edtWriteOpCode->setToolTip(QStringLiteral("Write Memory Data"));
    ds->addWidget(instructions);
    ds->addStretch();
    NavBar->addItem(pnlDeviceSetup, QStringLiteral("Device Setup"));

    // The tool box sits on the left and the grid on the right with stretch 1, so only the grid
    // grows with the window.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(NavBar);
    layout->addWidget(m_grid, 1);

    // ---- menus
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuMemory"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = makeAction(file, "mnuOpen", QStringLiteral("Open"));
    mnuSaveAs = makeAction(file, f.saveAction, QStringLiteral("Save As..."));
    mnuClose = makeAction(file, "mnuClose", QStringLiteral("Close"));
    mnuCloseAll = makeAction(file, "mnuCloseAll", QStringLiteral("Close All"));
    file->addSeparator();
    mnuExit = makeAction(file, "mnuExit", QStringLiteral("E&xit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    // item walks editMenu: with withGoto the first caption goes to Go-To and the checkerboard
    // items take the next two; QStringList::value gives an empty caption when the list is short.
    int item = 0;
    if (f.withGoto)
        mnuGoto = makeAction(edit, "mnuGoto", f.editMenu.value(item++));
    mnuCheckerboard = makeAction(edit, "mnuCheckerboard", f.editMenu.value(item++));
    mnuInvCheckerboard = makeAction(edit, "mnuInvCheckerboard", f.editMenu.value(item++));
    layout->setMenuBar(menuBar);

    // The address of a clicked cell shows on both pages.
    connect(&grid(), &memory::MemoryGrid::addressSelected, this,
            [this](int) { lblWordAddress2->setText(lblWordAddress->text()); });
    connect(btnReadOne, &QPushButton::clicked, this, &SpiMemoryWindow::btnReadOneClick);
    connect(btnRead, &QPushButton::clicked, this, &SpiMemoryWindow::btnReadClick);
    connect(btnWriteOne, &QPushButton::clicked, this, &SpiMemoryWindow::btnWriteOneClick);
    connect(btnWrite, &QPushButton::clicked, this, &SpiMemoryWindow::btnWriteClick);
    connect(btnVerify, &QPushButton::clicked, this, &SpiMemoryWindow::btnVerifyClick);
    if (btnCopy)
        connect(btnCopy, &QPushButton::clicked, this, &SpiMemoryWindow::btnCopyClick);
    connect(mnuOpen, &QAction::triggered, this, &SpiMemoryWindow::mnuOpenClick);
    connect(mnuSaveAs, &QAction::triggered, this, [this] { mnuSaveAsClick(); });
    connect(mnuClose, &QAction::triggered, this, &SpiMemoryWindow::mnuCloseClick);
    connect(mnuCloseAll, &QAction::triggered, this, &SpiMemoryWindow::mnuCloseAllClick);
    connect(mnuExit, &QAction::triggered, this, &SpiMemoryWindow::mnuExitClick);
    connect(mnuCheckerboard, &QAction::triggered, this, &SpiMemoryWindow::mnuCheckerboardClick);
    connect(mnuInvCheckerboard, &QAction::triggered, this, &SpiMemoryWindow::mnuInvCheckerboardClick);
}

// Reformats a hex edit on leaving: core::parseHex is called with a limit of 8, the value is
// written back padded to digits, and text that does not parse is left as typed. For example, with
// digits 4 and a max length of 4, a value of 0xA is rewritten as its four-digit text.
void SpiMemoryWindow::edtExit(HexEdit* edit, int digits)
{
    // Never more digits than the edit holds: a cut text would change the value.
    const auto value = core::parseHex(edit->text().trimmed().toStdString(), 8);
    if (!value)
        return;
    // A max length of zero or less leaves digits as the caller gave it.
    if (edit->maxLength() > 0)
        digits = std::min(digits, edit->maxLength());
    const QString text = memory::hexText(*value, digits);
    // A value that needs more digits than the edit holds is not written, so no digit is dropped.
    if (text.size() <= edit->maxLength())
        edit->setText(text);
}

std::optional<uint8_t> SpiMemoryWindow::opcode(HexEdit* edit) const
{
    return instructions->opcode(edit);
}

// Every early return below comes before any bus traffic and before Disable, so an abandoned click
// leaves the window as it was.
void SpiMemoryWindow::transfer(Scope scope, std::initializer_list<HexEdit*> edits, bool disable,
                               const std::function<void(const Transfer&)>& run)
{
    // A false guard means another operation is already running; the guard held here lasts until
    // transfer returns, long run included.
    const auto busy = m_busy.enter();
    if (!busy)
        return;
    Transfer t;
    t.size = deviceSize();
    // A device size of zero or less ends the click here.
    if (t.size <= 0)
        return;
    // WriteByte is a one-byte operation too, so it also needs the byte address.
    const bool oneByte = scope == Scope::OneByte || scope == Scope::WriteByte;
    if (oneByte) {
        const auto address = readWordAddress();
        if (!address)
            return;
        t.address = *address;
    }
    // Opcodes are read in the order of edits, and the first refused one ends the whole operation,
    // so run never gets a partial list.
    for (HexEdit* edit : edits) {
        const auto op = opcode(edit);
        if (!op)
            return;
        t.opcodes.push_back(*op);
    }
    const bool writes = scope == Scope::WriteAll || scope == Scope::WriteByte;
    // Only writes ask the part; reads go straight to run.
    if (writes && !instructions->partWritable(t.size, kProgressWidth, this))
        return;
    // A whole memory is a long run; one byte is a single short transfer. A
    // write goes on only when no close came since the part was asked.
    const auto body = [&] {
        if (oneByte) {
            if (!writes || !instructions->closeCameFirst())
                run(t);
            return;
        }
        // A whole-memory read runs inside longRun as it is; a Write All first gets its progress
        // panels.
        longRun([&] {
            if (!writes) {
                run(t);
                return;
            }
            // Shown before the check: painting it takes a while.
            ProgressScope progress = writeProgress([this](uint8_t s) { host().ErrorMessage(s); });
            // t.progress points at a local of this lambda, so run must not keep the pointer beyond
            // its own call.
            t.progress = &progress;
            if (!instructions->closeCameFirst())
                run(t);
        });
    };
    if (!disable) {
        body();
        return;
    }
    Disable();
    // Enable is tied to scope exit, so it follows Disable however body leaves.
    OnExit enable([this] { Enable(); });
    body();
}

int SpiMemoryWindow::pageSize() const
{
    // QString::toInt returns 0 for a text that is not a decimal number, for example an empty
    // combo.
    return cmbPageSize->currentText().toInt();
}

ProgressScope SpiMemoryWindow::writeProgress(std::function<void(uint8_t)> report)
{
    // Returned by value, so the caller's ProgressScope owns the panels until it goes out of scope.
    return ProgressScope(host().pnlStatusBar(), 100, std::move(report), kProgressWidth, kProgressWidth);
}

void SpiMemoryWindow::applyRecordSettings(int page, int writeTime)
{
    // A page size with no matching item leaves the combo as it was, while the write time is still
    // set; for example, page 64 against items 16 and 32 changes only the spin box.
    const int item = cmbPageSize->findText(QString::number(page));
    if (item >= 0)
        cmbPageSize->setCurrentIndex(item);
    spnCycleTime->setValue(writeTime);
}

// ---- grid and files -------------------------------------------------------------

void SpiMemoryWindow::btnCopyClick() { copyRange(edtCopyStart, edtCopyEnd, edtTargetStart); }

void SpiMemoryWindow::mnuCheckerboardClick() { checkerboard(false); }

void SpiMemoryWindow::mnuInvCheckerboardClick() { checkerboard(true); }

void SpiMemoryWindow::mnuOpenClick() { openFile(); }

// Returns saveFileAs's result, and saveAs in the header forwards it.
bool SpiMemoryWindow::mnuSaveAsClick() { return saveFileAs(); }

} // namespace spi
