// The User Definable Device window: building the form and its menus, the
// grid and its selection, the address field, the editors and dialogs it
// opens, Reset Grid and its lifecycle. Transfers are in
// frm_long_i2c_transfers.cpp, files and printing in frm_long_i2c_files.cpp.

#include "i2c/userdev/frm_long_i2c.h"

#include "core/hex_text.h"
#include "core/status.h"
#include "i2c/userdev/frm_define.h"
#include "i2c/userdev/frm_long_i2c_texts.h"
#include "i2c/userdev/hex_cell_delegate.h"
#include "i2c/userdev/register_editors.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/window_commands.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace i2c {

using longi2c::hex2;

namespace {

// The undefined-register text is shared with the other User Definable Device files through
// longi2c::undefinedRegister().
const QString& kUndefined = longi2c::undefinedRegister();

// Accepts both letter cases; eventFilter uses it to decide which typed characters reach the grid.
bool isHexChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

// Controls come before menus, because buildMenus attaches items to mnuMain and connects the grid's
// context menu. resetState then fills the grid. The recent-file list is loaded before it is
// displayed.
TfrmLongI2C::TfrmLongI2C(Host& host, I2cBus& bus, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmLongI2C"));
    setWindowTitle(QStringLiteral("User Definable Device"));
    buildControls();
    buildMenus();
    // With the field's starting text "A0" this stores 0xA0.
    m_lastAddressShown = fieldAddress().value_or(0);  // the field's first text
    // The save dialog starts in the folder that is current now.
    m_saveFolder = QDir::currentPath();
    resetState();
    LoadMRU();
    DisplayMRU();
}

// The editors and dialogs are deleted through copies of the pointer lists, so changes to those
// lists while each one is destroyed do not disturb the loops. The recent-file list is written
// last.
TfrmLongI2C::~TfrmLongI2C()
{
    // The editors and dialogs go first, while the window is still whole.
    closeRegisterEditors();
    const auto cells = m_editCells;
    for (const auto& cell : cells)
        delete cell.data();
    delete m_define.data();
    WriteMRU();
}

// ---- construction -----------------------------------------------------------

void TfrmLongI2C::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // A non-native menu bar keeps the File and Edit menus inside this MDI child instead of sharing
    // a platform menu bar.
    mnuMain->setNativeMenuBar(false);
    layout->setMenuBar(mnuMain);

    auto* top = new QHBoxLayout;
    auto* grbAddress = new QGroupBox(QStringLiteral("Address (hex)"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    auto* al = new QHBoxLayout(grbAddress);
    edtAddress = new HexEdit(grbAddress, 2);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    // No exit rule from HexEdit; leaving the field runs edtAddressExit instead.
    edtAddress->setExitRule(HexEdit::ExitRule::None);
    edtAddress->setToolTip(QStringLiteral("Enter the device write address (even number)"));
    edtAddress->setText(QStringLiteral("A0"));
    edtAddress->setMaximumWidth(50);
    al->addWidget(edtAddress);
    top->addWidget(grbAddress);

    auto makeButton = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        return b;
    };
    btnWriteOne = makeButton(QStringLiteral("btnWriteOne"), QStringLiteral("Write"),
                             QStringLiteral("Write to one register"));
    btnReadOne = makeButton(QStringLiteral("btnReadOne"), QStringLiteral("Read Byte"),
                            QStringLiteral("Read one register"));
    chbOneAtATime = new QCheckBox(QStringLiteral("Byte Mode"), this);
    chbOneAtATime->setObjectName(QStringLiteral("chbOneAtATime"));
    chbOneAtATime->setToolTip(QStringLiteral("Send one byte per Start/Stop"));
    btnWrite = makeButton(QStringLiteral("btnWrite"), QStringLiteral("Write All"),
                          QStringLiteral("Write to all registers"));
    btnRead = makeButton(QStringLiteral("btnRead"), QStringLiteral("Read All"),
                         QStringLiteral("Read entire device"));
    top->addWidget(btnWriteOne);
    top->addWidget(btnReadOne);
    top->addWidget(chbOneAtATime);
    top->addWidget(btnWrite);
    top->addWidget(btnRead);

    auto* grbCreate = new QGroupBox(QStringLiteral("Create Control"), this);
    grbCreate->setObjectName(QStringLiteral("grbCreateControl"));
    auto* cl = new QHBoxLayout(grbCreate);
    btnSlider = makeButton(QStringLiteral("btnSlider"), QStringLiteral("Slider"), QString());
    btnSpin = makeButton(QStringLiteral("btnSpin"), QStringLiteral("Spin"), QString());
    btnBits = makeButton(QStringLiteral("btnBits"), QStringLiteral("Bits"), QString());
    cl->addWidget(btnSlider);
    cl->addWidget(btnSpin);
    cl->addWidget(btnBits);
    top->addWidget(grbCreate);
    top->addStretch(1);
    layout->addLayout(top);

    pnlRegister = new QLabel(this);
    pnlRegister->setObjectName(QStringLiteral("pnlRegister"));
    pnlRegister->setFrameShape(QFrame::Panel);
    pnlRegister->setFrameShadow(QFrame::Sunken);
    // The line holds a description from the user or a file: its length must
    // never widen the window (and the grid with it).
    pnlRegister->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(pnlRegister);

    // Register reg lives at row reg / 16, column reg % 16; register 0x5C is row 5, column 12.
    stgMemory = new QTableWidget(16, 16, this);
    stgMemory->setObjectName(QStringLiteral("stgMemory"));
    stgMemory->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed starts an edit on any key; eventFilter has already dropped printable non-hex
    // keys by then.
    stgMemory->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    stgMemory->setContextMenuPolicy(Qt::CustomContextMenu);
    stgMemory->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Stretched, but never so narrow that a byte is cut.
    keepCellsFitted(*stgMemory, [this] {
        stgMemory->horizontalHeader()->setMinimumSectionSize(hexCellWidth(*stgMemory));
        stgMemory->verticalHeader()->setDefaultSectionSize(cellRowHeight(*stgMemory));
    });
    QStringList headers;
    for (int i = 0; i < 16; ++i)
        headers << QString::number(i, 16).toUpper();
    stgMemory->setHorizontalHeaderLabels(headers);
    stgMemory->setVerticalHeaderLabels(headers);
    // Every cell gets an item up front, so cellText, setCellText and colourCells never meet a null
    // item.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            stgMemory->setItem(r, c, item);
        }
    auto* delegate = new HexCellDelegate(stgMemory);
    // DeviceChanged is set as soon as an edit starts, even when the value ends up unchanged.
    delegate->onEditStarted = [this] { DeviceChanged = true; };
    stgMemory->setItemDelegate(delegate);
    stgMemory->installEventFilter(this);
    layout->addWidget(stgMemory, 1);

    // The grid reports 0-based cells while stgMemorySelectCell takes 1-based ones. A cleared
    // selection reports -1, which becomes 0 and is ignored there.
    connect(stgMemory, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { stgMemorySelectCell(row + 1, col + 1); });
    connect(edtAddress, &QLineEdit::textChanged, this, &TfrmLongI2C::edtAddressChange);
    connect(edtAddress, &HexEdit::left, this, &TfrmLongI2C::edtAddressExit);
    connect(btnWriteOne, &QPushButton::clicked, this, &TfrmLongI2C::btnWriteOneClick);
    connect(btnReadOne, &QPushButton::clicked, this, &TfrmLongI2C::btnReadOneClick);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmLongI2C::btnWriteClick);
    connect(btnRead, &QPushButton::clicked, this, &TfrmLongI2C::btnReadClick);
    connect(btnSlider, &QPushButton::clicked, this, &TfrmLongI2C::btnSliderClick);
    connect(btnSpin, &QPushButton::clicked, this, &TfrmLongI2C::btnSpinClick);
    connect(btnBits, &QPushButton::clicked, this, &TfrmLongI2C::btnBitsClick);
}

void TfrmLongI2C::buildMenus()
{
    // Each item triggers a member function of this window. WidgetWithChildrenShortcut limits a
    // shortcut to the window that has focus. Any return value, such as the editor pointer from
    // btnSliderClick, is dropped.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    mnuFile = mnuMain->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuDefine = add(mnuFile, QStringLiteral("mnuDefine"), QStringLiteral("Define New Device"),
                    &TfrmLongI2C::mnuDefineClick);
    mnuLoad = add(mnuFile, QStringLiteral("mnuLoad"), QStringLiteral("Open Device Definition File"),
                  &TfrmLongI2C::mnuLoadClick);
    mnuSave = add(mnuFile, QStringLiteral("mnuSave"), QStringLiteral("Save"), &TfrmLongI2C::mnuSaveClick);
    mnuSaveAs = add(mnuFile, QStringLiteral("mnuSaveAs"), QStringLiteral("Save As..."), &TfrmLongI2C::mnuSaveAsClick);
    mnuSaveASCII = add(mnuFile, QStringLiteral("mnuSaveASCII"), QStringLiteral("Save Registers in text format"),
                       &TfrmLongI2C::mnuSaveASCIIClick);
    mnuPrint = add(mnuFile, QStringLiteral("mnuPrint"), QStringLiteral("Print Device Data"),
                   &TfrmLongI2C::mnuPrintClick);
    mnuFile->addSeparator();
    mnuClose = add(mnuFile, QStringLiteral("mnuClose"), QStringLiteral("Close"), &TfrmLongI2C::mnuCloseClick);
    mnuCloseAll = add(mnuFile, QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"),
                      &TfrmLongI2C::mnuCloseAllClick);
    mnuExit = add(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("Exit"), &TfrmLongI2C::mnuExitClick);
    mnuMruSeparator = mnuFile->addSeparator();
    mnuMruSeparator->setObjectName(QStringLiteral("mnuMruSeparator"));
    // kMaxRecentFiles empty actions follow the separator; DisplayMRU gives them their text, and
    // each passes its own index to mruClick.
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        QAction* a = mnuFile->addAction(QString());
        a->setObjectName(QStringLiteral("mru%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { mruClick(i); });
        mru[size_t(i)] = a;
    }

    mnuEdit = mnuMain->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuCurrentDevice = add(mnuEdit, QStringLiteral("mnuCurrentDevice"), QStringLiteral("Current Device"),
                           &TfrmLongI2C::mnuCurrentDeviceClick);
    mnuCurrentRegister = add(mnuEdit, QStringLiteral("mnuCurrentRegister"), QStringLiteral("Current Register"),
                             &TfrmLongI2C::mnuCurrentRegisterClick);
    mnuResetGrid = add(mnuEdit, QStringLiteral("mnuResetGrid"), QStringLiteral("Reset Grid"),
                       &TfrmLongI2C::mnuResetGridClick);

    // The grid's context menu offers the same actions as the Create Control buttons and the Edit
    // menu.
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    popSlider = add(mnuPopup, QStringLiteral("popSlider"), QStringLiteral("Use Slider to Change Active Register"),
                    &TfrmLongI2C::btnSliderClick);
    popBits = add(mnuPopup, QStringLiteral("popBits"), QStringLiteral("Use Bit Control to Change Active Register"),
                  &TfrmLongI2C::btnBitsClick);
    popSpin = add(mnuPopup, QStringLiteral("popSpin"),
                  QStringLiteral("Increment/Decrement Active Register Spin Control"), &TfrmLongI2C::btnSpinClick);
    popDevice = add(mnuPopup, QStringLiteral("popDevice"), QStringLiteral("Edit Current Device Data"),
                    &TfrmLongI2C::mnuCurrentDeviceClick);
    popRegister = add(mnuPopup, QStringLiteral("popRegister"), QStringLiteral("Edit Current Register"),
                      &TfrmLongI2C::mnuCurrentRegisterClick);
    connect(stgMemory, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnuPopup->popup(stgMemory->viewport()->mapToGlobal(pos)); });
}

// Returns the window to an empty 256-register device: address 0, every description undefined,
// every cell FF, no file name and register 0 selected.
void TfrmLongI2C::resetState()
{
    Address = 0;
    MaxRegister = 255;
    DeviceChanged = false;
    RegisterDescriptions.fill(kUndefined);
    {
        // The grid's signals are blocked while all 256 cells are rewritten.
        const QSignalBlocker block(stgMemory);
        for (int r = 0; r < kUserDeviceRegisters; ++r)
            setCellText(r, QStringLiteral("FF"));
    }
    CurrentFileName.clear();
    showRegisterRows();
    colourCells();
    selectRegister(0);
    stgMemorySelectCell(1, 1);
}

// ---- grid -------------------------------------------------------------------

QString TfrmLongI2C::cellText(int reg) const
{
    // Out-of-range registers give an empty text instead of touching the grid; setCellText ignores
    // them the same way.
    if (reg < 0 || reg >= kUserDeviceRegisters)
        return QString();
    return stgMemory->item(reg / 16, reg % 16)->text();
}

void TfrmLongI2C::setCellText(int reg, const QString& text)
{
    if (reg < 0 || reg >= kUserDeviceRegisters)
        return;
    stgMemory->item(reg / 16, reg % 16)->setText(text);
}

// The cell text is trimmed first; an empty or non-hex cell gives std::nullopt.
std::optional<uint8_t> TfrmLongI2C::cellValue(int reg) const
{
    return core::parseHexByte(cellText(reg).trimmed().toStdString());
}

void TfrmLongI2C::selectRegister(int reg)
{
    if (reg < 0 || reg >= kUserDeviceRegisters)
        return;
    // setCurrentCell emits currentCellChanged only when the cell really changes, so the direct
    // call below keeps the register line in step.
    stgMemory->setCurrentCell(reg / 16, reg % 16);
    // The same cell again emits nothing; the register line still follows.
    stgMemorySelectCell(reg / 16 + 1, reg % 16 + 1);
}

// Register 26 with the description "Gain" gives "0x1A: Gain".
QString TfrmLongI2C::registerLine(int reg) const
{
    return QStringLiteral("0x") + hex2(reg) + QStringLiteral(": ") + RegisterDescriptions[size_t(reg)];
}

// Takes 1-based row and column. Row 2, column 3 gives register (2-1)*16 + (3-1) = 18. Row or
// column 0 comes from a cleared selection and changes nothing.
void TfrmLongI2C::stgMemorySelectCell(int row, int col)
{
    if (row < 1 || col < 1)
        return;
    CurrentRow = row;
    CurrentCol = col;
    CurrentRegister = (row - 1) * 16 + (col - 1);
    // A cell past MaxRegister can still be selected in the last visible row, so it shows a warning
    // line instead of a description.
    if (CurrentRegister > MaxRegister)
        pnlRegister->setText(QStringLiteral("Invalid Register selection"));
    else
        pnlRegister->setText(registerLine(CurrentRegister));
}

void TfrmLongI2C::showRegisterRows()
{
    // Whole rows are shown up to the one holding MaxRegister. MaxRegister 40 gives 3 rows,
    // registers 0 to 47, and colourCells greys 41 to 47.
    const int rows = MaxRegister / 16 + 1;
    for (int r = 0; r < 16; ++r)
        stgMemory->setRowHidden(r, r >= rows);
}

void TfrmLongI2C::colourCells()
{
    const QColor undefined(0xC0, 0xC0, 0xC0);
    for (int reg = 0; reg < kUserDeviceRegisters; ++reg) {
        QTableWidgetItem* item = stgMemory->item(reg / 16, reg % 16);
        // Cells above MaxRegister get a grey background; the others go back to the default brush.
        item->setBackground(reg > MaxRegister ? QBrush(undefined) : QBrush());
    }
}

bool TfrmLongI2C::eventFilter(QObject* watched, QEvent* event)
{
    // Only hex digits, Backspace, Tab and Enter reach the grid; keys that
    // type nothing (arrows, Home) still move the selection.
    if (watched == stgMemory && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only the first character of the key's text is checked. Backspace, Tab and Enter carry
        // non-printable text, and arrow keys carry none, so they pass.
        if (!text.isEmpty() && text.at(0).isPrint() && !isHexChar(text.at(0)))
            return true;
    }
    return ChipWindow::eventFilter(watched, event);
}

// ---- address ------------------------------------------------------------------

void TfrmLongI2C::edtAddressChange(const QString& text)
{
    // Whenever the field holds a whole address, it is remembered for addressShown, even while the
    // rule below is suppressed.
    if (const auto whole = fieldAddress())
        m_lastAddressShown = *whole;
    // m_addressRule stops this handler from applying the rule again while code rewrites the field.
    if (m_addressRule || text.size() != 2)
        return;
    const auto v = core::parseHexByte(text.toStdString());
    if (!v)
        return;
    // The address is kept even: "A1" sets Address to 0xA0 and rewrites the field to "A0".
    Address = uint8_t(*v & 0xFE);
    const QString shown = hex2(Address);
    if (shown != text) {
        m_addressRule = true;
        edtAddress->setText(shown);
        m_addressRule = false;
    }
}

// Here Address takes the raw value, but the setText below re-enters edtAddressChange, which masks
// it. "5" becomes "05", and "A1" becomes Address 0xA0 and "A0".
void TfrmLongI2C::edtAddressExit()
{
    const auto v = core::parseHexByte(edtAddress->text().toStdString());
    if (!v)
        return;  // an empty field stays empty; every transfer refuses it
    Address = *v;
    edtAddress->setText(hex2(Address));
}

void TfrmLongI2C::setAddressText(const QString& text)
{
    edtAddress->setText(text);
}

// Needs two characters, so "A" gives std::nullopt even though it parses. The result is masked to
// an even value.
std::optional<uint8_t> TfrmLongI2C::fieldAddress() const
{
    const QString text = edtAddress->text();
    const auto v = core::parseHexByte(text.toStdString());
    if (text.size() < 2 || !v)
        return std::nullopt;
    return uint8_t(*v & 0xFE);
}

// Run before a transfer: a partial or invalid field fails with a red status message. A valid one
// sets Address and rewrites the field with the rule suppressed.
bool TfrmLongI2C::CheckAddress()
{
    const auto address = fieldAddress();
    if (!address) {
        redStatus(QStringLiteral("Invalid address"));
        return false;
    }
    Address = *address;
    m_addressRule = true;
    edtAddress->setText(hex2(Address));
    m_addressRule = false;
    return true;
}

// While the field is half-typed, the last whole address it held is reported instead.
uint8_t TfrmLongI2C::addressShown() const { return fieldAddress().value_or(m_lastAddressShown); }

void TfrmLongI2C::redStatus(const QString& text)
{
    // The message panel gets the text in the colour named clRed, and the bar is refreshed so it
    // shows at once.
    host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, core::panelHtml(text, QStringLiteral("clRed")));
    host().pnlStatusBar().refresh();
}

// ---- editors and dialogs -------------------------------------------------------------

bool TfrmLongI2C::currentCellDefined()
{
    // Editors and the edit-cell dialog are refused for a cell past MaxRegister, with a message.
    if (CurrentRegister <= MaxRegister)
        return true;
    host().services().message(QStringLiteral("Cannot edit an undefined cell"));
    return false;
}

// Each call opens a new editor for the current register; nothing stops several editors on one
// register. m_editors keeps them, and entries whose editor is gone read null and are skipped by
// registerEditors.
template <class Editor>
TfrmRegisterEditor* TfrmLongI2C::openEditor()
{
    if (!currentCellDefined())
        return nullptr;
    auto* e = new Editor(*this, CurrentRegister);
    m_editors.append(e);
    // The user asked for it: it comes up active, the keyboard on its control.
    e->show();
    e->raise();
    e->activateWindow();
    return e;
}

TfrmRegisterEditor* TfrmLongI2C::btnSliderClick() { return openEditor<TfrmSlider>(); }

TfrmRegisterEditor* TfrmLongI2C::btnSpinClick()
{
    TfrmRegisterEditor* e = openEditor<TfrmSpin>();
    // Centred on the main window.
    if (QWidget* main = host().dialogParent(); e && main) {
        const QRect g = main->frameGeometry();
        e->move(g.center() - QPoint(e->width() / 2, e->height() / 2));
    }
    return e;
}

TfrmRegisterEditor* TfrmLongI2C::btnBitsClick() { return openEditor<TfrmBits>(); }

// The edit-cell dialog is tracked before updateFileEditMenus runs, so File and Edit are disabled
// while it is open.
TfrmEditCell* TfrmLongI2C::mnuCurrentRegisterClick()
{
    if (!currentCellDefined())
        return nullptr;
    auto* dialog = new TfrmEditCell(*this);
    m_editCells.append(dialog);
    updateFileEditMenus();
    dialog->show();
    return dialog;
}

// One definition dialog is reused: it is created only when none exists, and it is prepared again
// on every call, so earlier edits in it are replaced.
TfrmDefine* TfrmLongI2C::showDefine(bool newDevice)
{
    if (!m_define)
        m_define = new TfrmDefine(*this);
    if (newDevice)
        m_define->prepareNewDevice();
    else
        m_define->prepareCurrentDevice();
    updateFileEditMenus();
    m_define->show();
    m_define->raise();
    return m_define;
}

TfrmDefine* TfrmLongI2C::mnuDefineClick() { return showDefine(true); }

TfrmDefine* TfrmLongI2C::mnuCurrentDeviceClick() { return showDefine(false); }

QList<TfrmRegisterEditor*> TfrmLongI2C::registerEditors() const
{
    QList<TfrmRegisterEditor*> out;
    for (const auto& e : m_editors)
        if (e)
            out << e.data();
    return out;
}

// The list is copied and cleared before the deletes, so it is already empty while each editor is
// destroyed.
void TfrmLongI2C::closeRegisterEditors()
{
    const auto editors = m_editors;
    m_editors.clear();
    for (const auto& e : editors)
        delete e.data();
}

void TfrmLongI2C::updateFileEditMenus()
{
    // A dialog counts as open if the definition dialog or any edit-cell dialog still exists.
    bool dialogOpen = m_define;
    for (const auto& c : std::as_const(m_editCells))
        dialogOpen = dialogOpen || c;
    // Both the menus and their actions in the menu bar are switched, so neither the items nor the
    // titles react while a dialog is open.
    mnuFile->setEnabled(!dialogOpen);
    mnuEdit->setEnabled(!dialogOpen);
    mnuFile->menuAction()->setEnabled(!dialogOpen);
    mnuEdit->menuAction()->setEnabled(!dialogOpen);
}

// ---- reset -----------------------------------------------------------------------------------

void TfrmLongI2C::mnuResetGridClick()
{
    if (host().services().question(QStringLiteral("Are you sure you want to reset the grid?"), QStringLiteral("Confirm"),
                                   false) != Services::Answer::Yes)
        return;
    // Open editors belong to the old registers, so they are closed before the grid is reset.
    closeRegisterEditors();
    // The recent-file list stays as it is in memory: reading it again would
    // drop the entries not yet written.
    resetState();
    // The recent-file entries are shown again after the reset.
    DisplayMRU();
    // The title is set after resetState, so the window no longer shows the old device's name.
    setWindowTitle(QStringLiteral("Unknown Device"));
}

// ---- lifecycle ------------------------------------------------------------------------------

void TfrmLongI2C::FormActivate()
{
    // The window is maximised whenever it is activated, before the base activation runs.
    if (QMdiSubWindow* sub = subWindow())
        maximiseOnActivation(*sub);
    ChipWindow::FormActivate();
}

void TfrmLongI2C::closeEvent(QCloseEvent* event)
{
    // An unsaved device brings its window forward and asks. Yes with a cancelled or failed save
    // keeps the window open. No closes without saving, and DeviceChanged is cleared either way.
    if (DeviceChanged) {
        if (QMdiSubWindow* sub = subWindow(); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        raise();
        if (host().services().question(QStringLiteral("Would you like to save this device?"), QStringLiteral("Confirm"),
                                       false) == Services::Answer::Yes &&
            !mnuSaveClick()) {
            // The save was cancelled or failed: the device stays open.
            event->ignore();
            return;
        }
        DeviceChanged = false;
    }
    // Dialogs and editors go without applying anything.
    closeRegisterEditors();
    // The edit-cell dialogs are deleted through a copy, then the list is cleared so it holds no
    // stale entries.
    const auto cells = m_editCells;
    for (const auto& cell : cells)
        delete cell.data();
    m_editCells.clear();
    // The definition dialog is deleted without applying its fields; deleting an already-null
    // pointer does nothing.
    delete m_define.data();
    event->accept();
}

void TfrmLongI2C::mnuCloseClick()
{
    closeOwnWindow();
}

void TfrmLongI2C::mnuCloseAllClick()
{
    closeAllWindows();
}

void TfrmLongI2C::mnuExitClick()
{
    exitProgram();
}

} // namespace i2c
