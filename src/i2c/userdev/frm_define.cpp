/*
 * Builds and runs the non-modal definition dialog of a TfrmLongI2C window. The constructor lays
 * out the name, address, register count with its arrows, a fill field and a 256-row table, then
 * connects each to its handler. prepareNewDevice or prepareCurrentDevice loads the fields before
 * the window shows the dialog. setRows keeps the register count in m_rows by hiding rows instead
 * of removing them. OK copies name, address, count, descriptions and values into the device window
 * and marks it changed. The destructor clears the device's m_define and lets it re-enable its File
 * and Edit menus.
 */
#include "i2c/userdev/frm_define.h"

#include "chips/kit/arrow_pair.h"
#include "core/hex_text.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "i2c/userdev/hex_cell_delegate.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace i2c {

namespace {
// The text an empty description row is filled with and the one rows above the count are given on
// OK.
const QString kUndefined = QStringLiteral("Undefined Register");

// Takes an int so table row numbers 0..255 can be passed directly; the value is cut to a byte
// first.
QString hex2(int v)
{
    return QString::fromStdString(core::hexByte(uint8_t(v)));
}

// A length limit for typing only: a name set from code (the device's own
// title) stays whole, and typing can shorten it but not lengthen it beyond
// the limit. QLineEdit's own limit would cut the text set.
class TypingLimit : public QValidator {
public:
    // m_room is how long the text may grow. Each change sets it to max(limit, min(room, length)).
    // Example with limit 20: allow(30) and a 30-character title give room 30; deleting to 25 gives
    // room 25, so typing cannot grow it back past 25; deleting to 15 gives room 20 again.
    TypingLimit(QLineEdit& edit, int limit) : QValidator(&edit), m_limit(limit), m_room(limit)
    {
        connect(&edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_room = std::max(m_limit, std::min(m_room, int(text.size()))); });
    }
    // The next text set may be this long.
    void allow(int length) { m_room = std::max(m_limit, length); }
    // Only the length is checked; any text no longer than the current room is accepted.
    State validate(QString& input, int&) const override { return input.size() <= m_room ? Acceptable : Invalid; }

private:
    int m_limit;
    int m_room;
};
} // namespace

// The device window is the parent and the dialog stays on top of it. m_device is a QPointer and
// reads null once that window is gone.
TfrmDefine::TfrmDefine(TfrmLongI2C& device)
    : QDialog(&device, Qt::Dialog | Qt::WindowStaysOnTopHint), m_device(&device)
{
    setObjectName(QStringLiteral("frmDefine"));
    // close() in OK and Cancel therefore destroys the dialog, and its destructor unhooks it from
    // the device window.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    // A grid rather than a form: each label keeps to the middle of its row,
    // on the line of its edit, also in the row the arrows make taller.
    auto* form = new QGridLayout;
    form->setColumnStretch(1, 1);
    int row = 0;
    // A field spans columns 1 and 2 unless a widget sits beside it in column 2. The label's buddy
    // lets its mnemonic move focus to the field.
    auto addRow = [&](const QString& text, QWidget* field, QWidget* beside = nullptr) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        form->addWidget(label, row, 0);
        form->addWidget(field, row, 1, 1, beside ? 1 : 2);
        if (beside)
            form->addWidget(beside, row, 2);
        ++row;
    };
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // Typing may make the name at most 20 characters long; showName lets a longer title from code
    // stay whole.
    m_nameLimit = new TypingLimit(*edtName, 20);
    edtName->setValidator(m_nameLimit);
    addRow(QStringLiteral("Device Name:"), edtName);
    edtAddress = new HexEdit(this, 2);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setExitRule(HexEdit::ExitRule::Pad);
    edtAddress->setExitDefault(QStringLiteral("AE"));
    addRow(QStringLiteral("Device Address:"), edtAddress);

    // Starts at "256", matching the initial m_rows, so the first setRows call and the text agree.
    edtSpin = new QLineEdit(QStringLiteral("256"), this);
    edtSpin->setObjectName(QStringLiteral("edtSpin"));
    edtSpin->setMaxLength(3);
    // The validator only allows up to three digits; "0" or "999" still get through and
    // edtSpinChange answers them with a message.
    edtSpin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edtSpin));
    auto* arrows = new kit::ArrowPair(this);
    spnRegisters = arrows;
    spnRegisters->setObjectName(QStringLiteral("spnRegisters"));
    spnRegistersUp = arrows->upButton();
    spnRegistersUp->setObjectName(QStringLiteral("spnRegistersUp"));
    spnRegistersDown = arrows->downButton();
    spnRegistersDown->setObjectName(QStringLiteral("spnRegistersDown"));
    // The dialog's arrows keep their Tab stops.
    for (QToolButton* b : {spnRegistersUp, spnRegistersDown})
        b->setFocusPolicy(Qt::TabFocus);
    addRow(QStringLiteral("Number of Registers"), edtSpin, spnRegisters);

    edtFill = new HexEdit(this, 2);
    edtFill->setObjectName(QStringLiteral("edtFill"));
    edtFill->setExitRule(HexEdit::ExitRule::Pad);
    edtFill->setExitDefault(QStringLiteral("00"));
    edtFill->setText(QStringLiteral("00"));
    addRow(QStringLiteral("Fill:"), edtFill);
    layout->addLayout(form);

    // All 256 registers always have a row: column 0 is the hex number, column 1 the description
    // and column 2 the value.
    stgDefinition = new QTableWidget(kUserDeviceRegisters, 3, this);
    stgDefinition->setObjectName(QStringLiteral("stgDefinition"));
    stgDefinition->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Register Description"), QStringLiteral("Value\n(Hex)")});
    stgDefinition->horizontalHeader()->setFixedHeight(36);
    stgDefinition->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    stgDefinition->verticalHeader()->hide();
    // Only the value column is edited through HexCellDelegate; descriptions use the default
    // editor.
    stgDefinition->setItemDelegateForColumn(2, new HexCellDelegate(stgDefinition));
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        auto* number = new QTableWidgetItem(hex2(r));
        // The register number is selectable but has no ItemIsEditable flag, so it cannot be
        // changed.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        stgDefinition->setItem(r, 0, number);
        // Descriptions are seeded from the device when the dialog is built; values stay empty
        // until a prepare call or fillEmpty sets them.
        stgDefinition->setItem(r, 1, new QTableWidgetItem(device.RegisterDescriptions[size_t(r)]));
        auto* value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        stgDefinition->setItem(r, 2, value);
    }
    layout->addWidget(stgDefinition, 1);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // The OK button carries the object name btnReadCAT, the same name as its click handler.
    ok->setObjectName(QStringLiteral("btnReadCAT"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(480, 560);

    connect(edtAddress, &QLineEdit::textChanged, this, &TfrmDefine::edtAddressChange);
    connect(edtSpin, &QLineEdit::textChanged, this, &TfrmDefine::edtSpinChange);
    connect(arrows, &kit::ArrowPair::upClicked, this, &TfrmDefine::spnRegistersUpClick);
    connect(arrows, &kit::ArrowPair::downClicked, this, &TfrmDefine::spnRegistersDownClick);
    // The fill is connected to HexEdit's userChanged signal rather than textChanged.
    connect(edtFill, &HexEdit::userChanged, this, &TfrmDefine::edtFillChange);
    connect(ok, &QPushButton::clicked, this, &TfrmDefine::btnReadCATClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmDefine::btnCancelClick);
}

// m_device is read once and nulled. The device's m_define is cleared only if it still points at
// this dialog. updateFileEditMenus then re-enables File and Edit, unless an edit-cell dialog is
// still open.
TfrmDefine::~TfrmDefine()
{
    if (TfrmLongI2C* device = m_device) {
        m_device = nullptr;
        if (device->m_define == this)
            device->m_define = nullptr;
        device->updateFileEditMenus();
    }
}

// These accessors assume reg is 0..255; the constructor created an item in every cell, so item()
// is never null inside that range.
QString TfrmDefine::description(int reg) const { return stgDefinition->item(reg, 1)->text(); }
QString TfrmDefine::value(int reg) const { return stgDefinition->item(reg, 2)->text(); }
void TfrmDefine::setDescription(int reg, const QString& text) { stgDefinition->item(reg, 1)->setText(text); }
void TfrmDefine::setValue(int reg, const QString& text) { stgDefinition->item(reg, 2)->setText(text); }

// A value of only spaces counts as empty and becomes "FF"; an empty description becomes the
// undefined text.
void TfrmDefine::fillEmpty(int row)
{
    if (description(row).isEmpty())
        setDescription(row, kUndefined);
    if (value(row).trimmed().isEmpty())
        setValue(row, QStringLiteral("FF"));
}

void TfrmDefine::setRows(int rows)
{
    // All 256 rows stay; the ones beyond the count are hidden, so that
    // typing "180" (passing through 1 and 18) loses no description.
    m_rows = rows;
    // Rows from the count upward are hidden; with 180 rows, rows 0 to 179 show.
    for (int r = 0; r < kUserDeviceRegisters; ++r)
        stgDefinition->setRowHidden(r, r >= rows);
    // Only the visible rows are filled, so hidden rows keep whatever text they had.
    for (int r = 0; r < rows; ++r)
        fillEmpty(r);
    // Moves to the description of the last defined row, row 179 for a count of 180; callers keep
    // rows at 1 or more, so the row is never -1.
    stgDefinition->setCurrentCell(rows - 1, 1);
}

// Keeps the address even. "AF" parses to 0xAF, masks to 0xAE and is replaced by "AE". The setText
// re-enters this handler, but the text then matches and the loop ends. One-character or non-hex
// text is left alone.
void TfrmDefine::edtAddressChange(const QString& text)
{
    if (text.size() != 2)
        return;
    const auto v = core::parseHexByte(text.toStdString());
    if (!v)
        return;
    const QString shown = hex2(*v & 0xFE);
    if (shown != text)
        edtAddress->setText(shown);
}

// Empty or non-numeric text, or a dialog whose device is gone, changes nothing. 0 and anything
// above 256 only show a message and leave m_rows and the rows as they were.
void TfrmDefine::edtSpinChange(const QString& text)
{
    if (text.isEmpty() || !m_device)
        return;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        return;
    Services& services = m_device->host().services();
    if (n == 0)
        services.message(QStringLiteral("Please enter a number between 1 and 256"));
    else if (n > kUserDeviceRegisters)
        services.message(QStringLiteral("Please enter an integer between 1 and 256"));
    else
        setRows(n);
}

// The arrows only rewrite the count text. edtSpinChange does the real work, so arrows and typing
// follow one path, bounded here to 1..256.
void TfrmDefine::spnRegistersUpClick()
{
    if (m_rows >= kUserDeviceRegisters)
        return;
    edtSpin->setText(QString::number(m_rows + 1));  // the change handler shows the row
}

void TfrmDefine::spnRegistersDownClick()
{
    if (m_rows <= 1)
        return;
    // At 1 the down arrow does nothing, so the count never reaches the 0 that edtSpinChange would
    // reject.
    edtSpin->setText(QString::number(m_rows - 1));
}

// Acts only on a complete two-digit entry and only after a Yes. All 256 rows are filled, hidden
// ones included, so rows shown later already hold the fill value.
void TfrmDefine::edtFillChange(const QString& text)
{
    if (text.size() != 2 || !m_device)
        return;
    if (m_device->host().services().question(
            QStringLiteral("Are you sure you want to set all the values to ") + text + QStringLiteral("?"),
            QStringLiteral("Confirm"), false) != Services::Answer::Yes)
        return;
    for (int r = 0; r < kUserDeviceRegisters; ++r)
        setValue(r, text);
}

// A new device starts at address AE, the name "New Device", every description undefined and every
// value FF.
void TfrmDefine::prepareNewDevice()
{
    edtAddress->setText(QStringLiteral("AE"));
    // Goes through showName so the typing limit is widened to the name's length before it is set.
    showName(QStringLiteral("New Device"));
    setWindowTitle(QStringLiteral("Define New Device"));
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        setDescription(r, kUndefined);
        setValue(r, QStringLiteral("FF"));
    }
    // The number of registers keeps its text.
    setRows(m_rows);
}

// The count is MaxRegister + 1, so MaxRegister 127 gives "128". When the field already shows that
// text, setText would emit no change, so setRows is called directly to refresh the rows.
void TfrmDefine::prepareCurrentDevice()
{
    if (!m_device)
        return;
    edtAddress->setText(m_device->edtAddress->text());
    const QString count = QString::number(m_device->MaxRegister + 1);
    if (edtSpin->text() == count)
        setRows(m_device->MaxRegister + 1);
    else
        edtSpin->setText(count);
    showName(m_device->windowTitle());
    // Only the device's defined registers are copied; rows above keep the text the dialog held
    // before.
    for (int r = 0; r <= m_device->MaxRegister; ++r) {
        setDescription(r, m_device->RegisterDescriptions[size_t(r)]);
        setValue(r, m_device->cellText(r));
    }
    setWindowTitle(QStringLiteral("Edit Current Device"));
}

// QLineEdit's setText does not validate, but later edits do. Without allow, a 30-character title
// would leave the room at 20, and even deleting one character to 29 would be refused.
void TfrmDefine::showName(const QString& name)
{
    static_cast<TypingLimit*>(m_nameLimit)->allow(int(name.size()));
    edtName->setText(name);
}

// The address exit rule runs first, so a half-typed address is completed before it is copied.
// MaxRegister is set before showRegisterRows and the loop, because both depend on it. Rows up to
// MaxRegister pass their description and normalised value; rows above get the undefined text and
// an empty cell. colourCells and stgMemorySelectCell then refresh the greying and the register
// line for the new count. DeviceChanged makes closing the window ask about saving.
void TfrmDefine::btnReadCATClick()
{
    TfrmLongI2C* device = m_device;
    // If the device window is already gone there is nothing to apply; the dialog just closes and
    // deletes itself.
    if (!device) {
        close();
        return;
    }
    edtAddress->applyExitRule();
    device->setWindowTitle(edtName->text());
    device->setAddressText(edtAddress->text());
    device->MaxRegister = m_rows - 1;
    device->showRegisterRows();
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        if (r <= device->MaxRegister) {
            if (description(r).isEmpty())
                setDescription(r, kUndefined);
            device->RegisterDescriptions[size_t(r)] = description(r);
            device->setCellText(r, HexCellDelegate::normalized(value(r)));
        } else {
            device->RegisterDescriptions[size_t(r)] = kUndefined;
            device->setCellText(r, QString());
        }
    }
    device->colourCells();
    device->stgMemorySelectCell(device->CurrentRow, device->CurrentCol);
    device->DeviceChanged = true;
    close();
}

// Cancel closes without touching the device window; fields already edited are lost with the
// dialog.
void TfrmDefine::btnCancelClick() { close(); }

} // namespace i2c
