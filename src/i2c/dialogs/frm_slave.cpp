/*
 * Drives the adapter's slave mode: address, idle, resume, buffer size, fill value and a read of
 * the buffer. Each is sent as one command packet through the host's bulk USB calls, with the
 * result shown through ErrorMessage. The 17 by 17 grid shows the 256 buffer bytes in rows and
 * columns 1..16 under hex headings, with cells past the defined size turned gray. Every button
 * goes through the same ReentryGuard, and the hex and size fields are tidied by their exit rules
 * before their values are sent.
 */
#include "i2c/dialogs/frm_slave.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "widgets/field_exit.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace i2c {

namespace cmd = core::i2c;

namespace {
// Cell backgrounds for bytes inside and outside the size set by Define Slave Size.
const QColor kUsedCell(0xFF, 0xFF, 0xFF);    // clWhite
const QColor kUnusedCell(0x80, 0x80, 0x80);  // clGray

// Heading cells can't be selected or edited, since enabled is their only flag.
QTableWidgetItem* fixedCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    // The fixed cells look like the headers of the other grids.
    item->setBackground(slate::headerFace());
    item->setForeground(slate::headerText());
    return item;
}
} // namespace

TfrmSlave::TfrmSlave(Host& host, QWidget* parent) : ChipWindow(host, parent)
{
    setObjectName(QStringLiteral("frmSlave"));
    setWindowTitle(QStringLiteral("I\u00B2C Slave Control"));

    // Two-digit hex edits that pad a short entry and put FF into an empty one when left.
    auto makeHex = [this](const char* name, const char* start) {
        auto* edit = new HexEdit(this, 2);
        edit->setObjectName(QLatin1String(name));
        edit->setExitRule(HexEdit::ExitRule::Pad);
        edit->setExitDefault(QStringLiteral("FF"));
        edit->setText(QLatin1String(start));
        return edit;
    };
    edtSlaveAddress = makeHex("edtSlaveAddress", "A0");
    edtSlaveBuffer = makeHex("edtSlaveBuffer", "FF");

    edtSlaveSize = new QLineEdit(QStringLiteral("256"), this);
    edtSlaveSize->setObjectName(QStringLiteral("edtSlaveSize"));
    edtSlaveSize->setMaxLength(3);
    // At most three decimal digits can be typed, so values 0..999 reach the range checks in
    // edtSlaveSizeExit and btnSlaveSizeClick.
    edtSlaveSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edtSlaveSize));
    // Focus-out on the size field goes to eventFilter, which runs edtSlaveSizeExit.
    edtSlaveSize->installEventFilter(this);

    auto makeButton = [this](const char* name, const char* caption, void (TfrmSlave::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    btnSlaveMode = makeButton("btnSlaveMode", "Enable Slave", &TfrmSlave::btnSlaveModeClick);
    btnMaster = makeButton("btnMaster", "Enable Master", &TfrmSlave::btnMasterClick);
    btnSlaveIdle = makeButton("btnSlaveIdle", "Idle Slave", &TfrmSlave::btnSlaveIdleClick);
    btnResume = makeButton("btnResume", "Resume Slave", &TfrmSlave::btnResumeClick);
    btnSlaveSize = makeButton("btnSlaveSize", "Define Slave Size", &TfrmSlave::btnSlaveSizeClick);
    btnSetSlaveBuffer = makeButton("btnSetSlaveBuffer", "Fill Slave Buffer", &TfrmSlave::btnSetSlaveBufferClick);
    btnReadAll = makeButton("btnReadAll", "Read Slave Buffer", &TfrmSlave::btnReadAllClick);
    btnClose = makeButton("btnClose", "Close", &TfrmSlave::btnCloseClick);

    // Row 0 and column 0 are headings. Byte i sits at row i / 16 + 1, column i % 16 + 1, so byte
    // 0x2A (42) is at row 3, column 11.
    stgMemory = new QTableWidget(17, 17, this);
    stgMemory->setObjectName(QStringLiteral("stgMemory"));
    stgMemory->horizontalHeader()->hide();
    stgMemory->verticalHeader()->hide();
    stgMemory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Seventeen columns of one width, each wide enough for two hex digits.
    stgMemory->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stgMemory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The callback gives every column and row a fixed size from hexCellWidth and cellRowHeight.
    keepCellsFitted(*stgMemory, [this] {
        stgMemory->horizontalHeader()->setDefaultSectionSize(hexCellWidth(*stgMemory));
        stgMemory->verticalHeader()->setDefaultSectionSize(cellRowHeight(*stgMemory));
    });

    lblHint = new QLabel(QStringLiteral("Firmware version 2.3 or later is required for Slave Control"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));

    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(QStringLiteral("Slave Address"), this), 0, 0);
    controls->addWidget(edtSlaveAddress, 0, 1);
    controls->addWidget(btnSlaveMode, 0, 2);
    controls->addWidget(btnMaster, 0, 3);
    controls->addWidget(btnSlaveIdle, 1, 2);
    controls->addWidget(btnResume, 1, 3);
    controls->addWidget(new QLabel(QStringLiteral("Slave Size"), this), 2, 0);
    controls->addWidget(edtSlaveSize, 2, 1);
    controls->addWidget(btnSlaveSize, 2, 2);
    controls->addWidget(new QLabel(QStringLiteral("Fill Value"), this), 3, 0);
    controls->addWidget(edtSlaveBuffer, 3, 1);
    controls->addWidget(btnSetSlaveBuffer, 3, 2);
    controls->addWidget(btnReadAll, 4, 2);
    controls->addWidget(btnClose, 4, 3);
    controls->setRowStretch(5, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(controls);
    top->addWidget(stgMemory, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(lblHint);

    FormCreate();
}

void TfrmSlave::FormCreate()
{
    // Headings 00..0F go down column 0 and across row 0, and the corner cell is blank.
    for (int i = 0; i < 16; ++i) {
        const QString label = QString::fromStdString(core::hexByte(uint8_t(i)));
        stgMemory->setItem(i + 1, 0, fixedCell(label));
        stgMemory->setItem(0, i + 1, fixedCell(label));
    }
    stgMemory->setItem(0, 0, fixedCell(QString()));
    // Every byte cell starts as FF on white; the size, read and display handlers use these items
    // without checking for null.
    for (int i = 0; i < kBufferSize; ++i) {
        auto* item = new QTableWidgetItem(QStringLiteral("FF"));
        item->setTextAlignment(Qt::AlignCenter);
        item->setBackground(kUsedCell);
        item->setForeground(QColor(0, 0, 0));
        stgMemory->setItem(byteRow(i), byteColumn(i), item);
    }
}

void TfrmSlave::FormActivate() { ChipWindow::FormActivate(); }

uint8_t TfrmSlave::sendCommand(const std::vector<uint8_t>& packet, uint8_t sentStatus)
{
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        return core::status::HardwareNotDetected;
    uint8_t reply[1];
    host().UsbBulkRead(1, reply);
    return sentStatus;
}

std::optional<uint8_t> TfrmSlave::hexValue(HexEdit* edit)
{
    // What leaving the edit would have done ("7" -> "07", empty -> "FF")
    // happens before the value goes out.
    edit->applyExitRule();
    return edit->checkedByte(host().services());
}

// A text that toInt cannot read is passed once through edtSlaveSizeExit and read again. A number
// is returned as typed, without clamping, so 0 or 300 reaches the callers.
std::optional<int> TfrmSlave::sizeValue()
{
    bool ok = false;
    int n = edtSlaveSize->text().toInt(&ok);
    if (!ok) {
        edtSlaveSizeExit();
        n = edtSlaveSize->text().toInt(&ok);
    }
    if (!ok) {
        host().services().message(QStringLiteral("Enter the slave size as a decimal number from 1 to 256."));
        return std::nullopt;
    }
    return n;
}

void TfrmSlave::btnSlaveModeClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    // The slave address goes out through writeAddress in a byte command; an address that gives no
    // value sends nothing.
    const auto address = hexValue(edtSlaveAddress);
    if (!address)
        return;
    host().ErrorMessage(sendCommand(cmd::withByte(cmd::cmdSlaveEnable, cmd::writeAddress(*address)),
                                    core::status::SlaveMode));
}

// Returns the status rather than showing it, so btnCloseClick can switch back to master mode
// without a message.
uint8_t TfrmSlave::EnableI2CMaster()
{
    return sendCommand(cmd::simple(cmd::cmdMasterEnable), core::status::MasterMode);
}

void TfrmSlave::btnMasterClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    host().ErrorMessage(EnableI2CMaster());
}

void TfrmSlave::btnSlaveIdleClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    host().ErrorMessage(sendCommand(cmd::simple(cmd::cmdSlaveIdle), core::status::SlaveIdle));
}

void TfrmSlave::btnResumeClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    host().ErrorMessage(sendCommand(cmd::simple(cmd::cmdSlaveResume), core::status::SlaveMode));
}

void TfrmSlave::btnSlaveSizeClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    const auto size = sizeValue();
    if (!size)
        return;
    // The size is sent as a word exactly as typed, before it is clamped. For 300, the adapter gets
    // 300 while the field shows 256 and every cell turns white.
    int n = *size;
    const uint8_t status =
        sendCommand(cmd::withWord(cmd::cmdSlaveSize, uint16_t(n)), core::status::SlaveSizeSet);
    if (n > kBufferSize) {
        edtSlaveSize->setText(QStringLiteral("256"));
        n = kBufferSize;
    }
    // Bytes below n are white and the rest gray; for n = 100, cells 0..99 are white and 100..255
    // gray.
    for (int i = 0; i < kBufferSize; ++i)
        stgMemory->item(byteRow(i), byteColumn(i))->setBackground(i < n ? kUsedCell : kUnusedCell);
    host().ErrorMessage(status);
}

void TfrmSlave::btnSetSlaveBufferClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    const auto fill = hexValue(edtSlaveBuffer);
    if (!fill)
        return;
    host().ErrorMessage(sendCommand(cmd::withByte(cmd::cmdSlaveFill, *fill), core::status::SlaveBufferInit));
}

void TfrmSlave::btnReadAllClick()
{
    const auto detached = m_guard.enter();
    if (!detached)
        return;
    const auto size = sizeValue();
    if (!size)
        return;
    // At most 256 bytes are asked for, which is the size of data.
    const int n = std::min(*size, kBufferSize);
    const auto packet = cmd::withWord(cmd::cmdSlaveRead, uint16_t(n));
    uint8_t status = core::status::HardwareNotDetected;
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        // The reply is the buffer alone, no status byte: all of it or nothing is shown.
        uint8_t data[kBufferSize];
        // A short read keeps the status at HardwareNotDetected.
        if (host().UsbBulkRead(n, data) >= n) {
            DisplayData(data, n);
            status = core::status::SlaveReadComplete;
        }
    }
    host().ErrorMessage(status);
}

// Only the first count cells are rewritten; the others keep their earlier text.
void TfrmSlave::DisplayData(const uint8_t* data, int count)
{
    for (int i = 0; i < std::min(count, kBufferSize); ++i)
        stgMemory->item(byteRow(i), byteColumn(i))->setText(QString::fromStdString(core::hexByte(data[i])));
}

// Leaves a non-number as it is; 0 becomes 1 and anything above 256 becomes 256, e.g. 300 -> 256.
void TfrmSlave::edtSlaveSizeExit()
{
    bool ok = false;
    const int n = edtSlaveSize->text().toInt(&ok);
    if (!ok)
        return;
    if (n == 0)
        edtSlaveSize->setText(QStringLiteral("1"));
    else if (n > kBufferSize)
        edtSlaveSize->setText(QStringLiteral("256"));
}

void TfrmSlave::btnCloseClick()
{
    {
        // The guard lasts only for this block, so it is left before the window is closed.
        const auto detached = m_guard.enter();
        if (!detached)
            return;
        // Back to master mode; the status is not shown.
        EnableI2CMaster();
    }
    // Inside an MDI frame the frame is closed; a window of its own is deleted once it closes.
    if (QMdiSubWindow* sub = subWindow()) {
        sub->close();
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    }
}

// exitOnLeave gets the focus event and the exit handler, and the event is passed on to ChipWindow
// in every case.
bool TfrmSlave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSlaveSize && event->type() == QEvent::FocusOut)
        exitOnLeave(*edtSlaveSize, *static_cast<QFocusEvent*>(event), [this] { edtSlaveSizeExit(); });
    return ChipWindow::eventFilter(watched, event);
}

} // namespace i2c
