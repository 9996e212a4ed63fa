#include "i2c/userdev/frm_long_i2c.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "i2c/userdev/frm_define.h"
#include "i2c/userdev/hex_cell_delegate.h"
#include "i2c/userdev/register_editors.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace i2c {

namespace cmd = core::i2c;

namespace {

const QString kUndefined = QStringLiteral("Undefined Register");
const QString kInvalidWrite = QStringLiteral("Invalid register ... no write performed");

QString hex2(int v)
{
    return QString::fromStdString(core::hexByte(uint8_t(v)));
}

bool isHexChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Disables a widget for a transfer and enables it again on every way out.
class DisableScope {
public:
    explicit DisableScope(QWidget& w) : m_w(w) { m_w.setEnabled(false); }
    ~DisableScope() { m_w.setEnabled(true); }
    DisableScope(const DisableScope&) = delete;
    DisableScope& operator=(const DisableScope&) = delete;

private:
    QWidget& m_w;
};

// Byte mode: the progress bar moves, and the window repaints, once per row of 16.
void rowDone(LongRun& run, ProgressScope& progress, int reg, int total)
{
    if (reg % 16 == 15) {
        progress.step(reg + 1, total);
        run.pump();
    }
}

FileDialogRequest definitionFileDialog(const QString& title)
{
    FileDialogRequest options;
    options.title = title;
    options.filter = QStringLiteral("Definition files (*.def);;All files (*)");
    options.defaultSuffix = QStringLiteral("def");
    return options;
}

} // namespace

TfrmLongI2C::TfrmLongI2C(Host& host, I2cBus& bus, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmLongI2C"));
    setWindowTitle(QStringLiteral("User Definable Device"));
    buildControls();
    buildMenus();
    // The save dialog starts in the folder that is current now.
    m_saveFolder = QDir::currentPath();
    resetState();
    LoadMRU();
    DisplayMRU();
}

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
    mnuMain->setNativeMenuBar(false);
    layout->setMenuBar(mnuMain);

    auto* top = new QHBoxLayout;
    auto* grbAddress = new QGroupBox(QStringLiteral("Address (hex)"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    auto* al = new QHBoxLayout(grbAddress);
    edtAddress = new HexEdit(grbAddress, 2);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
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
    layout->addWidget(pnlRegister);

    stgMemory = new QTableWidget(16, 16, this);
    stgMemory->setObjectName(QStringLiteral("stgMemory"));
    stgMemory->setSelectionMode(QAbstractItemView::SingleSelection);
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
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            stgMemory->setItem(r, c, item);
        }
    auto* delegate = new HexCellDelegate(stgMemory);
    delegate->onEditStarted = [this] { DeviceChanged = true; };
    stgMemory->setItemDelegate(delegate);
    stgMemory->installEventFilter(this);
    layout->addWidget(stgMemory, 1);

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

void TfrmLongI2C::resetState()
{
    Address = 0;
    MaxRegister = 255;
    DeviceChanged = false;
    RegisterDescriptions.fill(kUndefined);
    {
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

std::optional<uint8_t> TfrmLongI2C::cellValue(int reg) const
{
    return core::parseHexByte(cellText(reg).trimmed().toStdString());
}

void TfrmLongI2C::selectRegister(int reg)
{
    if (reg < 0 || reg >= kUserDeviceRegisters)
        return;
    stgMemory->setCurrentCell(reg / 16, reg % 16);
    // The same cell again emits nothing; the register line still follows.
    stgMemorySelectCell(reg / 16 + 1, reg % 16 + 1);
}

QString TfrmLongI2C::registerLine(int reg) const
{
    return QStringLiteral("0x") + hex2(reg) + QStringLiteral(": ") + RegisterDescriptions[size_t(reg)];
}

void TfrmLongI2C::stgMemorySelectCell(int row, int col)
{
    if (row < 1 || col < 1)
        return;
    CurrentRow = row;
    CurrentCol = col;
    CurrentRegister = (row - 1) * 16 + (col - 1);
    if (CurrentRegister > MaxRegister)
        pnlRegister->setText(QStringLiteral("Invalid Register selection"));
    else
        pnlRegister->setText(registerLine(CurrentRegister));
}

void TfrmLongI2C::showRegisterRows()
{
    const int rows = MaxRegister / 16 + 1;
    for (int r = 0; r < 16; ++r)
        stgMemory->setRowHidden(r, r >= rows);
}

void TfrmLongI2C::colourCells()
{
    const QColor undefined(0xC0, 0xC0, 0xC0);
    for (int reg = 0; reg < kUserDeviceRegisters; ++reg) {
        QTableWidgetItem* item = stgMemory->item(reg / 16, reg % 16);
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
        if (!text.isEmpty() && text.at(0).isPrint() && !isHexChar(text.at(0)))
            return true;
    }
    return ChipWindow::eventFilter(watched, event);
}

// ---- address ------------------------------------------------------------------

void TfrmLongI2C::edtAddressChange(const QString& text)
{
    if (m_addressRule || text.size() != 2)
        return;
    const auto v = core::parseHexByte(text.toStdString());
    if (!v)
        return;
    Address = uint8_t(*v & 0xFE);
    const QString shown = hex2(Address);
    if (shown != text) {
        m_addressRule = true;
        edtAddress->setText(shown);
        m_addressRule = false;
    }
}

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

bool TfrmLongI2C::CheckAddress()
{
    const auto v = core::parseHexByte(edtAddress->text().toStdString());
    if (edtAddress->text().size() < 2 || !v) {
        redStatus(QStringLiteral("Invalid address"));
        return false;
    }
    Address = uint8_t(*v & 0xFE);
    m_addressRule = true;
    edtAddress->setText(hex2(Address));
    m_addressRule = false;
    return true;
}

void TfrmLongI2C::redStatus(const QString& text)
{
    host().pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, core::panelHtml(text, QStringLiteral("clRed")));
    host().pnlStatusBar().refresh();
}

// ---- transfers -------------------------------------------------------------------

void TfrmLongI2C::refuseInvalidWrite()
{
    redStatus(kInvalidWrite);
    host().services().message(kInvalidWrite);
}

std::optional<uint8_t> TfrmLongI2C::cellValueOrMessage(int reg)
{
    const auto value = cellValue(reg);
    if (!value)
        host().services().message(QString::fromStdString(core::hexErrorText(cellText(reg).toStdString())));
    return value;
}

std::optional<std::vector<uint8_t>> TfrmLongI2C::definedCellValues()
{
    std::vector<uint8_t> values;
    for (int r = 0; r <= MaxRegister; ++r) {
        const auto v = cellValueOrMessage(r);
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

TfrmLongI2C::WriteOutcome TfrmLongI2C::sendRegisterWrite(int reg, uint8_t value, uint8_t failStatus)
{
    const auto packet = cmd::writeBytePacket(Address, uint8_t(reg), value);
    WriteOutcome w{host().UsbBulkWrite(int(packet.size()), packet.data()), 0, failStatus};
    if (w.sent == int(packet.size())) {
        uint8_t reply[cmd::kWriteReplyLength] = {};
        w.got = host().UsbBulkRead(cmd::kWriteReplyLength, reply);
        w.status = core::replyStatus(reply, w.got, 0, failStatus);
    }
    return w;
}

std::optional<uint8_t> TfrmLongI2C::readRegisterCell(int reg)
{
    const auto packet = cmd::writeRead(Address, {uint8_t(reg)}, 1);
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        return std::nullopt;
    uint8_t reply[2] = {};
    const int got = host().UsbBulkRead(2, reply);
    if (got == 2)
        setCellText(reg, hex2(reply[1]));
    return core::replyStatus(reply, got, 1);
}

int TfrmLongI2C::writeRegister(int reg, uint8_t value, uint8_t shortSendStatus, uint8_t* status)
{
    if (reg > MaxRegister) {
        refuseInvalidWrite();
        return -1;
    }
    if (!CheckAddress())
        return -1;
    const DisableScope disabled(*this);
    const WriteOutcome w = sendRegisterWrite(reg, value, shortSendStatus);
    host().ErrorMessage(w.status);
    if (status)
        *status = w.status;
    return w.sent;
}

void TfrmLongI2C::btnWriteOneClick()
{
    if (CurrentRegister > MaxRegister) {
        refuseInvalidWrite();
        return;
    }
    const auto value = cellValueOrMessage(CurrentRegister);
    if (!value)
        return;
    writeRegister(CurrentRegister, *value, core::status::HardwareNotDetected, nullptr);
}

void TfrmLongI2C::btnReadOneClick()
{
    const auto detached = m_readOneGuard.enter();
    if (!detached)
        return;
    if (CurrentRegister > MaxRegister) {
        host().services().message(QStringLiteral("Invalid device register ... no read performed"));
        return;
    }
    if (!CheckAddress())
        return;
    host().ErrorMessage(readRegisterCell(CurrentRegister).value_or(core::status::HardwareNotDetected));
}

void TfrmLongI2C::btnReadClick()
{
    if (!chbOneAtATime->isChecked()) {
        if (!CheckAddress())
            return;
        const DisableScope disabled(*this);
        const int n = MaxRegister + 1;
        auto packet = cmd::writeRead(Address, {0x00}, uint16_t(n));
        // The adapter has always been sent one zero byte after the pointer.
        packet.push_back(0x00);
        uint8_t status = core::status::HardwareNotDetected;
        if (host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
            std::vector<uint8_t> reply(size_t(n) + 1, 0);
            const int got = host().UsbBulkRead(n + 1, reply.data());
            status = core::replyStatus(reply.data(), got, n);
            if (got == n + 1)
                for (int r = 0; r < n; ++r)
                    setCellText(r, hex2(reply[size_t(r) + 1]));
        }
        host().ErrorMessage(status);
        return;
    }

    const auto detached = m_readOneGuard.hold();
    if (!CheckAddress())
        return;
    // One transfer per register: a long run, the user's input dropped.
    LongRun run(host(), this);
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    uint8_t status = core::status::HardwareNotDetected;
    for (int r = 0; r <= MaxRegister; ++r) {
        const auto s = readRegisterCell(r);
        if (!s) {
            status = core::status::HardwareNotDetected;
            break;
        }
        status = *s;
        rowDone(run, progress, r, MaxRegister + 1);
    }
    progress.setOutcome(status);
}

void TfrmLongI2C::btnWriteClick()
{
    if (!chbOneAtATime->isChecked()) {
        const DisableScope disabled(*this);
        if (!CheckAddress())
            return;
        const auto values = definedCellValues();
        if (!values)
            return;
        const uint16_t numBytes = uint16_t(MaxRegister + 2);
        const int expected = numBytes + 5;
        uint8_t status = core::status::HardwareNotDetected;
        if (bus().I2CWriteArray(Address, 0x00, numBytes, values->data()) == expected) {
            uint8_t reply[1] = {};
            const int got = host().UsbBulkRead(1, reply);
            status = core::replyStatus(reply, got, 0);
        }
        host().ErrorMessage(status);
        return;
    }

    if (!CheckAddress())
        return;
    const auto values = definedCellValues();
    if (!values)
        return;
    LongRun run(host(), this);
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    uint8_t status = core::status::HardwareNotDetected;
    for (int r = 0; r <= MaxRegister; ++r) {
        const WriteOutcome w = sendRegisterWrite(r, (*values)[size_t(r)], core::status::HardwareNotDetected);
        status = w.status;
        // The adapter answers a write with its status byte; a short send or
        // no answer ends the run.
        if (w.got < 1)
            break;
        rowDone(run, progress, r, MaxRegister + 1);
    }
    progress.setOutcome(status);
}

// ---- editors and dialogs -------------------------------------------------------------

bool TfrmLongI2C::currentCellDefined()
{
    if (CurrentRegister <= MaxRegister)
        return true;
    host().services().message(QStringLiteral("Cannot edit an undefined cell"));
    return false;
}

template <class Editor>
TfrmRegisterEditor* TfrmLongI2C::openEditor()
{
    if (!currentCellDefined())
        return nullptr;
    auto* e = new Editor(*this, CurrentRegister);
    m_editors.append(e);
    e->show();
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

void TfrmLongI2C::closeRegisterEditors()
{
    const auto editors = m_editors;
    m_editors.clear();
    for (const auto& e : editors)
        delete e.data();
}

void TfrmLongI2C::updateFileEditMenus()
{
    bool dialogOpen = m_define;
    for (const auto& c : std::as_const(m_editCells))
        dialogOpen = dialogOpen || c;
    mnuFile->setEnabled(!dialogOpen);
    mnuEdit->setEnabled(!dialogOpen);
    mnuFile->menuAction()->setEnabled(!dialogOpen);
    mnuEdit->menuAction()->setEnabled(!dialogOpen);
}

// ---- files --------------------------------------------------------------------------

UserDeviceDefinition TfrmLongI2C::currentDefinition() const
{
    UserDeviceDefinition d;
    d.name = windowTitle();
    d.address = Address;
    d.maxRegister = MaxRegister;
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        d.values[size_t(r)] = cellText(r);
        d.descriptions[size_t(r)] = RegisterDescriptions[size_t(r)];
    }
    return d;
}

bool TfrmLongI2C::saveChangesFirst()
{
    if (!DeviceChanged)
        return true;
    if (host().services().question(QStringLiteral("Save changes?"), QStringLiteral("Confirm"), false) !=
        Services::Answer::Yes)
        return true;
    // A save the user cancelled keeps the device here.
    if (!mnuSaveClick())
        return false;
    closeRegisterEditors();
    return true;
}

void TfrmLongI2C::applyDefinition(const UserDeviceDefinition& d)
{
    setAddressText(hex2(d.address));
    MaxRegister = d.maxRegister;
    showRegisterRows();
    setWindowTitle(d.name);
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        setCellText(r, r <= MaxRegister ? d.values[size_t(r)] : QString());
        RegisterDescriptions[size_t(r)] = r <= MaxRegister ? d.descriptions[size_t(r)] : kUndefined;
    }
    colourCells();
    stgMemorySelectCell(CurrentRow, CurrentCol);
}

bool TfrmLongI2C::openDefinition(const QString& path)
{
    QString error;
    const auto d = DefinitionFile::read(path, &error);
    if (!d) {
        host().services().message(error);
        return false;
    }
    applyDefinition(*d);
    UpdateMRU(path);
    CurrentFileName = path;
    DeviceChanged = false;
    return true;
}

void TfrmLongI2C::mnuLoadClick()
{
    if (!saveChangesFirst())
        return;
    host().ResetWarning();
    FileDialogRequest options = definitionFileDialog(QStringLiteral("Open Defined Device"));
    options.confirmOverwrite = false;
    const QString path = host().services().openFileName(this, options);
    // Cancelled: the device, its file name and its changed flag stay.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        host().services().message(QStringLiteral("File does not exist"));
        return;
    }
    openDefinition(path);
}

void TfrmLongI2C::mruClick(int index)
{
    if (index < 0 || index >= MruList.size())
        return;
    const QString path = MruList.at(index);
    if (!QFileInfo::exists(path)) {
        host().services().message(QStringLiteral("File does not exist"));
        MruList.removeAt(index);
        MruChanged = true;
        DisplayMRU();
        return;
    }
    if (!saveChangesFirst())
        return;
    host().ResetWarning();
    openDefinition(path);
}

bool TfrmLongI2C::saveDefinition(const QString& path, bool eraseRegisterData)
{
    QString error;
    if (!DefinitionFile::write(path, currentDefinition(), eraseRegisterData, &error)) {
        host().services().message(error);
        return false;
    }
    UpdateMRU(path);
    DeviceChanged = false;
    return true;
}

bool TfrmLongI2C::mnuSaveClick()
{
    if (CurrentFileName.isEmpty())
        return mnuSaveAsClick();
    return saveDefinition(CurrentFileName, false);
}

bool TfrmLongI2C::mnuSaveAsClick()
{
    FileDialogRequest options = definitionFileDialog(QStringLiteral("Save Device Information"));
    options.directory = m_saveFolder;
    options.confirmOverwrite = true;
    const QString path = host().services().saveFileName(this, options);
    if (path.isEmpty())
        return false;
    return saveDefinition(path, true);
}

void TfrmLongI2C::mnuSaveASCIIClick()
{
    FileDialogRequest options;
    options.title = QStringLiteral("Save Register Data in Text Format");
    options.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    options.defaultSuffix = QStringLiteral("txt");
    options.confirmOverwrite = true;
    const QString path = host().services().saveFileName(this, options);
    if (path.isEmpty())
        return;
    QString error;
    if (!RegisterTextFile::write(path, currentDefinition(), &error))
        host().services().message(error);
}

// ---- recent files -------------------------------------------------------------------------

namespace {
// Windows compares value names without regard to case: find ours in any spelling.
QString findKey(const QStringList& keys, const QString& name)
{
    for (const QString& k : keys)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}
} // namespace

void TfrmLongI2C::LoadMRU()
{
    MruList.clear();
    QSettings settings(mruOrganization(), mruApplication());
    settings.beginGroup(mruGroup());
    const QStringList keys = settings.childKeys();
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        const QString key = findKey(keys, QStringLiteral("MRU%1").arg(i));
        if (key.isEmpty())
            break;
        MruList << settings.value(key).toString();
    }
    MruChanged = false;
}

void TfrmLongI2C::DisplayMRU()
{
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        QAction* a = mru[size_t(i)];
        if (i < MruList.size()) {
            // The path stays whole; only the menu text doubles its "&".
            QString caption = MruList.at(i);
            caption.replace(QLatin1Char('&'), QLatin1String("&&"));
            a->setText(caption);
            a->setData(MruList.at(i));
            a->setVisible(true);
        } else {
            a->setText(QString());
            a->setData(QVariant());
            a->setVisible(false);
        }
    }
    mnuMruSeparator->setVisible(mru[0]->isVisible());
}

void TfrmLongI2C::UpdateMRU(const QString& fileName)
{
    MruList.removeAll(fileName);
    MruList.prepend(fileName);
    while (MruList.size() > kMaxRecentFiles)
        MruList.removeLast();
    MruChanged = true;
    DisplayMRU();
}

void TfrmLongI2C::WriteMRU()
{
    if (!MruChanged)
        return;
    QSettings settings(mruOrganization(), mruApplication());
    settings.beginGroup(mruGroup());
    const QStringList keys = settings.childKeys();
    for (int i = 1; i <= kMaxRecentFiles; ++i)
        for (const QString& k : keys)
            if (k.compare(QStringLiteral("mru%1").arg(i), Qt::CaseInsensitive) == 0)
                settings.remove(k);
    const QString numKey = findKey(keys, QStringLiteral("numMRUs"));
    if (!numKey.isEmpty())
        settings.remove(numKey);
    settings.setValue(QStringLiteral("numMRUs"), int(MruList.size()));
    for (int i = 0; i < MruList.size(); ++i)
        settings.setValue(QStringLiteral("mru%1").arg(i + 1), MruList.at(i));
    settings.sync();
    MruChanged = false;
}

// ---- print and reset ---------------------------------------------------------------------

QStringList TfrmLongI2C::printLines() const
{
    QStringList lines;
    lines << QStringLiteral("Device Name is: ") + windowTitle();
    lines << QStringLiteral("Device Address is: 0x") + hex2(Address);
    lines << QStringLiteral("Register  Value  Register Description");
    for (int r = 0; r <= MaxRegister; ++r)
        lines << QStringLiteral("  0x") + hex2(r) + QStringLiteral("     ") + cellText(r) + QStringLiteral("    ;") +
                     RegisterDescriptions[size_t(r)];
    return lines;
}

bool TfrmLongI2C::printDeviceData(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    int y = metrics.ascent();
    const QRect area(0, 0, page.width(), page.height());
    for (const QString& line : printLines()) {
        if (y + metrics.descent() > area.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    return painter.end();
}

void TfrmLongI2C::mnuPrintClick()
{
    QPrinter printer;  // the default printer
    if (!m_printFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFileName);
    }
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    if (host().services().execDialog(dialog) != QDialog::Accepted)
        return;
    if (!printDeviceData(printer))
        host().services().message(QStringLiteral("The printer could not be started."));
}

void TfrmLongI2C::mnuResetGridClick()
{
    if (host().services().question(QStringLiteral("Are you sure you want to reset the grid?"), QStringLiteral("Confirm"),
                                   false) != Services::Answer::Yes)
        return;
    closeRegisterEditors();
    // The recent-file list stays as it is in memory: reading it again would
    // drop the entries not yet written.
    resetState();
    DisplayMRU();
    setWindowTitle(QStringLiteral("Unknown Device"));
}

// ---- lifecycle ------------------------------------------------------------------------------

void TfrmLongI2C::FormActivate()
{
    if (QMdiSubWindow* sub = subWindow(); sub && !sub->isMaximized())
        sub->showMaximized();
    ChipWindow::FormActivate();
}

void TfrmLongI2C::closeEvent(QCloseEvent* event)
{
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
    const auto cells = m_editCells;
    for (const auto& cell : cells)
        delete cell.data();
    m_editCells.clear();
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
