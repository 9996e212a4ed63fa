/*
 * Builds the per-register live editors and the Edit Register dialog around a TfrmLongI2C. A live
 * editor is a tool window of the main window that puts each change of its control into the device
 * window's grid cell. With Auto Write on, it also sends the change through the device's
 * writeRegister. Each subclass builds its control, calls finishLayout and shows the cell's value
 * through signal-blocked showValue, and only then connects the change signal, so opening or
 * activating an editor never writes. The dialog edits only the cell text and description on OK,
 * and it removes itself from the device's dialog list when it is destroyed.
 */
#include "i2c/userdev/register_editors.h"

#include "core/hex_text.h"
#include "core/status.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"
#include "widgets/style.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace i2c {

namespace {
// Two upper-case hex digits; the caption "0x" plus these two digits is what registerNumber parses
// back.
QString hex2(int v)
{
    return QString::fromStdString(core::hexByte(uint8_t(v)));
}
} // namespace

// ---- live editors -------------------------------------------------------------

TfrmRegisterEditor::TfrmRegisterEditor(TfrmLongI2C& device, int reg, const QString& formName)
    // A window of the main window beside the device window, not inside it:
    // the device window is disabled while it writes, and the editor whose
    // change it writes must stay as it is (a spin box disabled during its
    // mouse press keeps a repeat timer that stops its arrow keys). The
    // device window still closes its editors when it goes.
    : QWidget(device.window(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), m_device(&device)
{
    // Closing deletes the editor. m_device is a QPointer, so every method returns early once the
    // device window has been destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(formName);
    // The caption carries the register number; for example, reg 26 gives "0x1A", and
    // registerNumber reads "1A" back as 26.
    setWindowTitle(QStringLiteral("0x") + hex2(reg));
    // RegisterDescriptions is indexed by reg, so reg must already be within the window's register
    // range.
    lblRegName = new QLabel(device.RegisterDescriptions[size_t(reg)], this);
    lblRegName->setObjectName(QStringLiteral("lblRegName"));
    m_auto = new AutoWriteBox(this, true);
    m_auto->setObjectName(QStringLiteral("chbAuto"));
    // "Black" at start: the style's own text colour.
    setTextColour(m_auto, QColor());
    // clicked passes the new checked state: ticked paints the box text in the good colour,
    // unticked in the bad one.
    connect(m_auto, &QCheckBox::clicked, this, &TfrmRegisterEditor::chbAutoClick);
}

void TfrmRegisterEditor::finishLayout(QWidget* control, QWidget* first, QWidget* last)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRegName);
    // Stretch 1 gives the control any extra height or width when the window grows.
    layout->addWidget(control, 1);
    // As wide as its box and text: a click beside them misses it.
    layout->addWidget(m_auto, 0, Qt::AlignLeft);
    // The value control comes first and has the keyboard when the editor
    // opens; Auto Write follows it.
    setTabOrder(last, m_auto);
    first->setFocus(Qt::OtherFocusReason);
}

void TfrmRegisterEditor::chbAutoClick(bool on)
{
    setTextColour(m_auto, on ? slate::goodText() : slate::badText());
}

int TfrmRegisterEditor::registerNumber() const
{
    // Characters 2 and 3 (zero-based) follow "0x"; a caption that does not parse gives register 0.
    return core::parseHexByte(windowTitle().mid(2, 2).toStdString()).value_or(0);
}

bool TfrmRegisterEditor::event(QEvent* event)
{
    // Each time the editor becomes the active window, the grid selection and the control are
    // brought back in line with the cell before normal handling.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TfrmRegisterEditor::FormActivate()
{
    if (!m_device)
        return;
    const int reg = registerNumber();
    m_device->selectRegister(reg);
    if (const auto v = m_device->cellValue(reg))
        showValue(*v);  // showValue never fires the change handler
}

void TfrmRegisterEditor::valueChange(uint8_t value)
{
    if (!m_device)
        return;
    const int reg = registerNumber();
    // The grid selection follows the editor before the cell is written. DeviceChanged is set even
    // when the write is not sent or fails.
    m_device->selectRegister(reg);
    m_device->setCellText(reg, hex2(value));
    if (m_auto->isOn())
        I2CWrite(m_device->CurrentRegister, value);
    m_device->DeviceChanged = true;
}

void TfrmRegisterEditor::I2CWrite(int reg, uint8_t value)
{
    if (!m_device)
        return;
    uint8_t status = 0;
    // Unlike the Write One button, a short send here is reported as NoHardwareConnected.
    const int sent = m_device->writeRegister(reg, value, core::status::NoHardwareConnected, &status);
    // A send that did not go out whole switches Auto Write off, so further
    // changes only update the grid.
    if (sent >= 0 && sent < 7) {
        m_auto->setAutoWrite(false);
        setTextColour(m_auto, slate::badText());
    }
}

TfrmSlider::TfrmSlider(TfrmLongI2C& device, int reg)
    : TfrmRegisterEditor(device, reg, QStringLiteral("frmSlider"))
{
    Slider = new QSlider(Qt::Vertical, this);
    Slider->setObjectName(QStringLiteral("Slider"));
    // The full byte range; Page Up and Page Down move by 16.
    Slider->setRange(0, 255);
    Slider->setSingleStep(1);
    Slider->setPageStep(16);
    Slider->setMinimumHeight(160);
    m_auto->setToolTip(QStringLiteral("Send I\u00B2C message when slider changed"));
    lblRegName->hide();
    finishLayout(Slider, Slider, Slider);
    // A cell that does not parse starts the slider at 0; the signal is connected only afterwards,
    // so this shows without writing.
    showValue(device.cellValue(reg).value_or(0));
    connect(Slider, &QSlider::valueChanged, this, [this](int v) { valueChange(uint8_t(v)); });
}

uint8_t TfrmSlider::controlValue() const { return uint8_t(Slider->value()); }

void TfrmSlider::showValue(uint8_t value)
{
    // The blocker keeps valueChanged from reaching valueChange, so showing a value neither writes
    // the cell nor the chip.
    const QSignalBlocker block(Slider);
    Slider->setValue(value);
    Slider->update();
}

TfrmSpin::TfrmSpin(TfrmLongI2C& device, int reg) : TfrmRegisterEditor(device, reg, QStringLiteral("frmSpin"))
{
    spnRegister = new HexSpinBox(this);
    spnRegister->setObjectName(QStringLiteral("spnRegister"));
    spnRegister->setRange(0, 0xFF);
    m_auto->setObjectName(QStringLiteral("chbUpdate"));
    m_auto->setToolTip(QStringLiteral("Send I\u00B2C message when value changed"));
    // The spin box is both the first and the last focus widget, so Tab goes from it straight to
    // Auto Write.
    finishLayout(spnRegister, spnRegister, spnRegister);
    adjustSize();
    showValue(device.cellValue(reg).value_or(0));
    connect(spnRegister, &QSpinBox::valueChanged, this, [this](int v) { valueChange(uint8_t(v)); });
}

uint8_t TfrmSpin::controlValue() const { return uint8_t(spnRegister->value()); }

void TfrmSpin::showValue(uint8_t value)
{
    const QSignalBlocker block(spnRegister);
    spnRegister->setValue(value);
}

TfrmBits::TfrmBits(TfrmLongI2C& device, int reg) : TfrmRegisterEditor(device, reg, QStringLiteral("frmBits"))
{
    setToolTip(QStringLiteral("Click on bits to toggle value"));
    m_auto->setObjectName(QStringLiteral("chbBitsUpdate"));
    m_auto->setToolTip(QStringLiteral("Send I\u00B2C message when value changed"));
    auto* row = new QWidget(this);
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    // Built from bit 7 down to 0, so bit 7 is leftmost and each edit is named after its bit,
    // edtDigit7 to edtDigit0.
    for (int bit = 7; bit >= 0; --bit) {
        auto* digit = new QLineEdit(QStringLiteral("0"), row);
        digit->setObjectName(QStringLiteral("edtDigit%1").arg(bit));
        digit->setReadOnly(true);
        digit->setMaxLength(1);
        digit->setAlignment(Qt::AlignCenter);
        // As narrow as an edit can be and still show its digit whole.
        digit->setFixedWidth(digit->minimumSizeHint().width());
        // The edits are read-only; a press on one reaches eventFilter, which toggles its bit.
        digit->installEventFilter(this);
        edtDigit[size_t(bit)] = digit;
        hl->addWidget(digit);
    }
    // The leftmost digit, bit 7, takes the focus, and Tab from the rightmost, bit 0, goes on to
    // Auto Write.
    finishLayout(row, edtDigit[7], edtDigit[0]);
    showValue(device.cellValue(reg).value_or(0));
}

uint8_t TfrmBits::controlValue() const
{
    // A digit that reads "1" adds its bit's weight; for example, "1" at bits 0 and 3 gives 1 + 8 =
    // 9.
    int v = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (edtDigit[size_t(bit)]->text() == QLatin1String("1"))
            v += 1 << bit;
    return uint8_t(v);
}

void TfrmBits::showValue(uint8_t value)
{
    for (int bit = 0; bit < 8; ++bit)
        edtDigit[size_t(bit)]->setText((value >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmBits::edtDigitClick(int bit)
{
    if (bit < 0 || bit > 7)
        return;
    QLineEdit* d = edtDigit[size_t(bit)];
    // After the toggle, the whole byte read back from all eight digits goes through valueChange.
    d->setText(d->text() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
    valueChange(controlValue());
}

bool TfrmBits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int bit = 0; bit < 8; ++bit)
            if (watched == edtDigit[size_t(bit)]) {
                edtDigitClick(bit);
                // The press is consumed, so the read-only edit never takes it as a click of its
                // own.
                return true;
            }
    }
    return TfrmRegisterEditor::eventFilter(watched, event);
}

// ---- register dialog ------------------------------------------------------------

TfrmEditCell::TfrmEditCell(TfrmLongI2C& device)
    : QDialog(&device, Qt::Dialog | Qt::WindowStaysOnTopHint), m_device(&device), m_register(device.CurrentRegister)
{
    // m_register is taken from CurrentRegister once, so the dialog keeps editing that register
    // even if the grid selection moves while it is open.
    setObjectName(QStringLiteral("frmEditCell"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: the device window stays usable, and several of these dialogs can be open at once.
    setModal(false);
    setWindowTitle(QStringLiteral("Edit Register"));
    auto* layout = new QVBoxLayout(this);
    lblRegister = new QLabel(QStringLiteral("Register 0x") + hex2(m_register), this);
    lblRegister->setObjectName(QStringLiteral("lblRegister"));
    layout->addWidget(lblRegister);
    layout->addWidget(new QLabel(QStringLiteral("Initial Value (hex):"), this));
    edtDefault = new HexEdit(this, 2);
    edtDefault->setObjectName(QStringLiteral("edtDefault"));
    // btnOKClick applies this exit rule, with "00" as its default, before the text goes into the
    // cell.
    edtDefault->setExitRule(HexEdit::ExitRule::Pad);
    edtDefault->setExitDefault(QStringLiteral("00"));
    edtDefault->setText(device.cellText(m_register));
    layout->addWidget(edtDefault);
    layout->addWidget(new QLabel(QStringLiteral("Description"), this));
    edtDescription = new QLineEdit(device.RegisterDescriptions[size_t(m_register)], this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setMaxLength(kDescriptionMaxLength);
    layout->addWidget(edtDescription);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Made larger, the dialog keeps its rows together and gives the room
    // below them.
    layout->addStretch(1);
    connect(ok, &QPushButton::clicked, this, &TfrmEditCell::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmEditCell::btnCancelClick);
    adjustSize();
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmEditCell::~TfrmEditCell()
{
    // The File and Edit menus come back once no dialog is left.
    if (TfrmLongI2C* device = m_device) {
        // With no device window left, the QPointer is null and nothing is done. Otherwise the
        // pointer is cleared before the device is touched, and the menus are updated only after
        // this dialog has left m_editCells.
        m_device = nullptr;
        device->m_editCells.removeAll(this);
        device->updateFileEditMenus();
    }
}

void TfrmEditCell::btnOKClick()
{
    if (TfrmLongI2C* device = m_device) {
        // The exit rule runs first, so the cell gets the finished text rather than what was typed.
        edtDefault->applyExitRule();
        device->setCellText(m_register, edtDefault->text());
        device->RegisterDescriptions[size_t(m_register)] = edtDescription->text();
        device->selectRegister(m_register);
        // Only OK marks the device changed; Cancel just closes without touching the cell or the
        // description.
        device->DeviceChanged = true;
    }
    close();
}

void TfrmEditCell::btnCancelClick() { close(); }

} // namespace i2c
