/*
 * Builds and drives a window for an eight-bit I/O expander with four registers: input (0, read
 * only), output (1), polarity (2) and configuration (3). buildGroup gives each register a
 * two-digit hex edit, eight check boxes and Read and Write buttons, with Write only where the
 * facts table has a write hint. The edit's text holds the register's value: box clicks change it,
 * editChange copies it to the boxes and, with Auto Write on, writes it, and readButton fills it
 * with bytes read from the chip. Every transfer uses DeviceAddress, which is derived from the
 * address combo's item.
 */
#include "chips/io/frm_pca9556.h"

#include "chips/io/expander_top_bar.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/kit_ui.h"
#include "core/hex_text.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Names, captions and hints for one register, indexed by register number; initial must be hex for
// every register but the read-only register 0.
struct RegisterFacts {
    const char* group;
    const char* title;
    const char* bits;
    const char* edit;
    const char* initial;
    const char* on;
    const char* off;
    const char* editHint;
    const char* readHint;
    const char* writeHint;   // nullptr: read only
};

constexpr RegisterFacts kRegister[TfrmPCA9556::kRegisters] = {
    {"grbReadRegister", "Input", "I7 I6 I5 I4 I3 I2 I1 I0", "edtRead", "XX", "High", "Low",
     "Press read button to update", "Read input register", nullptr},
    {"grbOutputPort", "Output", "O7 O6 O5 O4 O3 O2 O1 O0", "edtOutput", "00", "High", "Low",
     "Enter Output Port data here", "Read output register", "Write output register"},
    {"grbPolarity", "Polarity", "N7 N6 N5 N4 N3 N2 N1 N0", "edtPolarity", "F0", "Inverted", "Not Inverted",
     "Enter Polarity Register data here", "Read Polarity register", "Write Polarity register"},
    {"grbIOConfiguration", "Configuration", "C7 C6 C5 C4 C3 C2 C1 C0", "edtConfig", "FF", "Input", "Output",
     "Enter I/O Configuration Register data here", "Read Configuration register", "Write Configuration register"},
};

} // namespace

TfrmPCA9556::TfrmPCA9556(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9556"));
    setWindowTitle(QStringLiteral("PCA9556 / PCA9557 I/O Expanders"));
    auto* outer = new QVBoxLayout(this);

    // The list spans 0x30 to 0x3E; cmbAddressChange turns the chosen item back into an address.
    const ExpanderTopBar bar = makeExpanderTopBar(this, kit::addressList({{0x30, 0x3E}}), QStringLiteral("chbAuto"),
                                                  QStringLiteral("Read registers 0 through 3"));
    cmbAddress = bar.cmbAddress;
    chbAuto = bar.autoWrite;
    chbAuto->setToolTip(QStringLiteral("Enable/disable auto write feature"));
    btnWriteAll = bar.btnWriteAll;
    btnReadAll = bar.btnReadAll;
    outer->addLayout(bar.layout);

    auto* groups = new QHBoxLayout;
    // Groups are added from register 3 down, so register 0 ends up on the right.
    for (int r = kRegisters - 1; r >= 0; --r)
        groups->addWidget(buildGroup(r), 0, Qt::AlignTop);
    groups->addStretch(1);
    outer->addLayout(groups);
    outer->addStretch(1);

    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCA9556::cmbAddressChange);
    connect(chbAuto, &QCheckBox::clicked, this, &TfrmPCA9556::chbAutoClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9556::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9556::btnWriteAllClick);
}

QWidget* TfrmPCA9556::buildGroup(int r)
{
    const RegisterFacts& f = kRegister[r];
    auto* group = new QGroupBox(QStringLiteral("Register %1").arg(r), this);
    group->setObjectName(QString::fromLatin1(f.group));
    auto* layout = new QVBoxLayout(group);
    auto* title = new QLabel(QString::fromLatin1(f.title), group);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto* edit = new HexEdit(group, 2);
    edit->setObjectName(QString::fromLatin1(f.edit));
    edit->setToolTip(QString::fromLatin1(f.editHint));
    // The input edit is read only and gets no pad rule; the writable edits are padded.
    edit->setExitRule(r == 0 ? HexEdit::ExitRule::None : HexEdit::ExitRule::Pad);
    // The initial text is set before any handler is connected: "XX" is no value.
    edit->setText(QString::fromLatin1(f.initial));
    edit->setReadOnly(r == 0);
    edit->setMaximumWidth(48);
    edit->setAlignment(Qt::AlignHCenter);
    layout->addWidget(edit, 0, Qt::AlignHCenter);
    m_edits[size_t(r)] = edit;

    // Register 0 only shows the input port: its boxes sit on a disabled
    // panel and start grey ("Undefined") until the first read.
    auto* panel = new QWidget(group);
    panel->setObjectName(r == 0 ? QStringLiteral("Panel1") : QStringLiteral("pnlReg%1").arg(r));
    panel->setEnabled(r != 0);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList letters = QString::fromLatin1(f.bits).split(u' ');
    // Register 0's XX text is never parsed, because its boxes start grey instead. For the polarity
    // register, F0 checks bits 7 to 4 and clears bits 3 to 0.
    const uint8_t initial = r == 0 ? 0 : uint8_t(QString::fromLatin1(f.initial).toUInt(nullptr, 16));
    for (int bit = 7; bit >= 0; --bit) {
        const int row = 7 - bit;
        grid->addWidget(new QLabel(letters.value(row), panel), row, 0);
        auto* box = new QCheckBox(panel);
        box->setObjectName(QStringLiteral("chbReg%1%2").arg(r).arg(bit));
        // Tag is the bit's mask, which boxClick uses to change that bit: bit 5 gives 0x20. Boxes
        // are stored by bit number, while the rows run from bit 7 at the top.
        box->setProperty("Tag", 1 << bit);
        if (r == 0) {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
            box->setText(QStringLiteral("Undefined"));
        } else {
            const bool on = (initial >> bit) & 1;
            box->setChecked(on);
            box->setText(QString::fromLatin1(on ? f.on : f.off));
            connect(box, &QCheckBox::clicked, this, [this, r, box] { boxClick(r, box); });
        }
        grid->addWidget(box, row, 1);
        m_boxes[size_t(r)][size_t(bit)] = box;
    }
    layout->addWidget(panel);

    // Only writable registers get a Write button and a change handler; register 0's edit and boxes
    // are updated by readButton directly.
    if (f.writeHint) {
        auto* write = kit::makeButton(group, QStringLiteral("btnReg%1Write").arg(r), QStringLiteral("Write"),
                                      QString::fromLatin1(f.writeHint));
        layout->addWidget(write);
        connect(write, &QPushButton::clicked, this, [this, r] { writeButton(r); });
        connect(edit, &HexEdit::userChanged, this, [this, r] { editChange(r); });
    }
    auto* read = kit::makeButton(group, QStringLiteral("btnReg%1Read").arg(r), QStringLiteral("Read"),
                                 QString::fromLatin1(f.readHint));
    layout->addWidget(read);
    connect(read, &QPushButton::clicked, this, [this, r] { readButton(r); });
    layout->addStretch(1);
    return group;
}

// Signals are blocked so that setting the boxes from a value runs no handler; clearing tristate
// ends register 0's Undefined state on its first read.
void TfrmPCA9556::setBoxes(int r, uint8_t value)
{
    const RegisterFacts& f = kRegister[r];
    for (int bit = 0; bit < 8; ++bit) {
        QCheckBox* b = m_boxes[size_t(r)][size_t(bit)];
        const bool on = (value >> bit) & 1;
        const QSignalBlocker block(b);
        b->setTristate(false);
        b->setChecked(on);
        b->setText(QString::fromLatin1(on ? f.on : f.off));
    }
}

// Item i gives 0x30 + 2i, so item 3 gives 0x36; with no item selected the address falls back to
// 0x30.
void TfrmPCA9556::cmbAddressChange()
{
    const int item = cmbAddress->currentIndex();
    DeviceAddress = uint8_t(0x30 + 2 * (item < 0 ? 0 : item));
}

void TfrmPCA9556::chbAutoClick()
{
    chbAuto->setText(AutoWriteBox::captionFor(chbAuto->isChecked()));
}

// Reads register r into reply, where byte 0 is the status and byte 1 the data. On failure the edit
// and boxes keep their old contents and the status is returned. changed is taken before setText,
// so editChange runs only when the text really differs.
uint8_t TfrmPCA9556::readButton(int r)
{
    uint8_t reply[2] = {};
    m_bus.I2CReadByte(DeviceAddress, uint8_t(r), reply);
    if (reply[0] != core::status::Success)
        return reply[0];
    HexEdit* e = m_edits[size_t(r)];
    const QString text = QString::fromStdString(core::hexByte(reply[1]));
    const bool changed = e->text() != text;
    e->setText(text);
    if (r == 0) {
        setBoxes(0, reply[1]);
    } else if (changed) {
        // The new text runs the edit's change rule, as typing would: with
        // Auto Write on, the value read goes back to the chip.
        editChange(r);
    }
    return reply[0];
}

// Returns nullopt without writing when register r's guard refuses entry or the edit has no valid
// byte; otherwise it returns the status from the bus.
std::optional<uint8_t> TfrmPCA9556::writeButton(int r)
{
    const auto detached = m_writeGuard[size_t(r)].enter();
    if (!detached)
        return std::nullopt;
    const auto value = m_edits[size_t(r)]->checkedByte(host().services());
    if (!value)
        return std::nullopt;
    return m_bus.I2CWriteByte(DeviceAddress, uint8_t(r), *value);
}

// Ignores text that is not exactly two characters or not valid hex, with no message. The boxes
// follow first, and then Auto Write sends the value.
void TfrmPCA9556::editChange(int r)
{
    HexEdit* e = m_edits[size_t(r)];
    if (e->text().size() != 2)
        return;
    const auto value = e->byteValue();
    if (!value)
        return;
    setBoxes(r, *value);
    if (chbAuto->isChecked())
        writeButton(r);
}

// The click has already changed the box, so on is the bit's new value. That bit is set or cleared
// in the edit's byte to give the register's new value: edit 0F with bit 4 checked gives 1F.
void TfrmPCA9556::boxClick(int r, QCheckBox* box)
{
    const bool on = box->isChecked();
    const auto value = m_edits[size_t(r)]->checkedByte(host().services());
    if (!value) {
        // Nothing to change a bit of: the box goes back.
        const QSignalBlocker block(box);
        box->setChecked(!on);
        return;
    }
    const uint8_t tag = uint8_t(box->property("Tag").toUInt());
    const uint8_t v = on ? uint8_t(*value | tag) : uint8_t(*value & ~tag);
    m_edits[size_t(r)]->setByte(v);
    editChange(r);
}

void TfrmPCA9556::btnReadAllClick()
{
    // Nothing read may be written back.
    const AutoWriteBox::Suspend suspend(*chbAuto);
    // Registers 0 to 3 are read in order, stopping at the first failed read.
    for (int r = 0; r < kRegisters; ++r)
        if (readButton(r) != core::status::Success)
            break;
}

// Writes registers 1 to 3 in order and stops at the first one that fails or is never sent.
void TfrmPCA9556::btnWriteAllClick()
{
    for (int r = 1; r < kRegisters; ++r) {
        const auto status = writeButton(r);
        if (!status || *status != core::status::Success)
            break;
    }
}

} // namespace i2c
