/*
 * Builds two expander windows, one for the PCA9574 and one for the PCA9502. Each window is a set
 * of register groups holding a hex edit, a bit view and Read/Write buttons, whose lambdas pass the
 * register number or sub-address to shared handlers. Reads fill a small reply buffer (status
 * first, then data); the handlers mask the data, set the edit and the boxes, and report the status
 * through the host. Typing in an edit or clicking a box keeps the two in step and, with Auto Write
 * checked, writes the byte at once. Read All suspends Auto Write so that refreshed values are not
 * sent back to the chip.
 */
#include "chips/io/frm_pca9574.h"

#include "chips/io/expander_facts.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/kit_ui.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Handed to transact as both of its trailing statuses in every transact call in this file.
constexpr uint8_t kShortSend = core::status::NoHardwareConnected;
// Set in the command byte when more than one register moves in one transfer, so the chip steps on
// to the next register; register 1 with the flag is 0x81.
constexpr uint8_t kAutoIncrement = 0x80;

// Box captions from the highest bit down: letter 'P', port 0 and 2 bits give "P0.1", "P0.0".
QStringList items(char letter, int port, int bits)
{
    QStringList out;
    for (int b = bits - 1; b >= 0; --b)
        out << QStringLiteral("%1%2.%3").arg(QLatin1Char(letter)).arg(port).arg(b);
    return out;
}

// Address, Auto Write, and the Write All / Read All panel in one row.
QHBoxLayout* topRow(QWidget* w, kit::AddressCombo* combo, QWidget* autoPanel, QPushButton* writeAll,
                    QPushButton* readAll)
{
    // The two buttons are reparented into a framed panel so they sit together. The row ends in a
    // stretch, and callers may insert further widgets before it.
    auto* pnlAll = new QFrame(w);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    pnlAll->setFrameShape(QFrame::StyledPanel);
    writeAll->setParent(pnlAll);
    readAll->setParent(pnlAll);
    auto* all = new QHBoxLayout(pnlAll);
    all->addWidget(writeAll);
    all->addWidget(readAll);
    auto* top = new QHBoxLayout;
    top->addWidget(kit::makeAddressGroup(w, combo));
    top->addWidget(autoPanel);
    top->addWidget(pnlAll);
    top->addStretch(1);
    return top;
}

} // namespace

// ================================================================ PCA9574

TfrmPCA9574::TfrmPCA9574(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9574"));
    setWindowTitle(QStringLiteral("PCA9574  8-bit I/O Expander"));

    cmbAddress = new kit::AddressCombo(this, PCA9574AddressList(), 10);   // FormCreate: item 0
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    const kit::AutoPanel autoPanel = kit::makeAutoPanel(this, QStringLiteral("chbAuto"));
    chbAuto = autoPanel.box;
    btnWriteAll = kit::makeButton(this, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = kit::makeButton(this, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));

    auto* grid = new QGridLayout;
    // Registers are laid out four to a row: n / 4 picks the grid row and n % 4 the column, so
    // register 5 lands at row 1, column 1.
    for (int n = 0; n < kRegisters; ++n) {
        const ArrayRegister& r = kPCA9574Registers[size_t(n)];
        auto* group = new QGroupBox(QStringLiteral("Register %1").arg(n), this);
        group->setObjectName(QStringLiteral("grbRegister%1").arg(n));
        auto* layout = new QVBoxLayout(group);
        // Close set: two rows of groups fit the start size's work area.
        layout->setSpacing(3);
        auto* title = new QLabel(QString::fromLatin1(r.title), group);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        // The input register only shows values: its edit and group sit on a disabled panel.
        QWidget* holder = group;
        if (n == 0) {
            holder = new QWidget(group);
            holder->setObjectName(QStringLiteral("pnlReg0"));
            holder->setEnabled(false);
            (new QVBoxLayout(holder))->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(holder);
        }
        // For register 0 the edit and boxes go into the holder's zero-margin layout, so disabling
        // the holder greys them but not the Read button, which stays in the group's layout.
        QLayout* target = n == 0 ? holder->layout() : layout;
        // Register 0 uses ExitRule::None and is made read-only below; the other registers pad
        // their text on exit.
        HexEdit* edit = kit::makeByteEdit(holder, QStringLiteral("edtReg%1").arg(n), QString::fromLatin1(r.initial),
                                          n == 0 ? HexEdit::ExitRule::None : HexEdit::ExitRule::Pad);
        edit->setProperty("Tag", n);
        edit->setReadOnly(n == 0);
        target->addWidget(edit);
        target->setAlignment(edit, Qt::AlignHCenter);
        // A mask of 0x03 marks a two-bit register, which gets two boxes; every other mask gets
        // eight.
        const int bits = r.mask == 0x03 ? 2 : 8;
        auto* view = new kit::BitView(bits, holder);
        view->setObjectName(QStringLiteral("chbRegister%1").arg(n));
        view->setProperty("Tag", n);
        view->setItemCaptions(items(r.letter, 0, bits));
        if (r.hint)
            view->setToolTip(QString::fromLatin1(r.hint));
        // FormCreate: the boxes of the "FF" registers match their text.
        if (const auto v = edit->byteValue())
            view->setValue(*v);
        target->addWidget(view);
        m_edits[size_t(n)] = edit;
        m_groups[size_t(n)] = view;

        // Every register gets a Read button. Only registers 1 and up get a Write button and the
        // edit and box handlers, so register 0 can only be refreshed from the chip.
        m_read[size_t(n)] = kit::makeButton(group, QStringLiteral("btnReg%1Read").arg(n), QStringLiteral("Read"));
        m_read[size_t(n)]->setProperty("Tag", n);
        layout->addWidget(m_read[size_t(n)]);
        connect(m_read[size_t(n)], &QPushButton::clicked, this, [this, n] { btnRegReadClick(n); });
        if (n > 0) {
            m_write[size_t(n)] =
                kit::makeButton(group, QStringLiteral("btnReg%1Write").arg(n), QStringLiteral("Write"));
            m_write[size_t(n)]->setProperty("Tag", n);
            layout->addWidget(m_write[size_t(n)]);
            connect(m_write[size_t(n)], &QPushButton::clicked, this, [this, n] { btnRegWriteClick(n); });
            connect(edit, &HexEdit::userChanged, this, [this, n] { edtRegChange(n); });
            connect(view, &kit::BitView::bitClicked, this, [this, n] { chbRegisterClick(n); });
        }
        layout->addStretch(1);
        grid->addWidget(group, n / 4, n % 4);
    }

    auto* grbSoftwareReset = new QGroupBox(QStringLiteral("Software Reset"), this);
    grbSoftwareReset->setObjectName(QStringLiteral("grbSoftwareReset"));
    btnSoftwareReset = kit::makeButton(grbSoftwareReset, QStringLiteral("btnSoftwareReset"), QStringLiteral("Send"));
    (new QHBoxLayout(grbSoftwareReset))->addWidget(btnSoftwareReset);

    auto* top = topRow(this, cmbAddress, autoPanel.panel, btnWriteAll, btnReadAll);
    // The reset group goes just before the row's trailing stretch, at position count() - 1.
    top->insertWidget(top->count() - 1, grbSoftwareReset);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    // Maximised, the window's extra room goes to its right and bottom: the
    // groups keep their size, each edit over its boxes.
    auto* groups = new QHBoxLayout;
    groups->addLayout(grid);
    groups->addStretch(1);
    outer->addLayout(groups);
    outer->addStretch(1);

    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9574::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9574::btnWriteAllClick);
    connect(btnSoftwareReset, &QPushButton::clicked, this, &TfrmPCA9574::btnSoftwareResetClick);
}

// Zeroes m_reply first, so after a failed read only the status is non-zero. A missing address
// falls back to 0.
uint8_t TfrmPCA9574::ReadPCA9574Register(uint8_t RegisterNumber, uint8_t Count)
{
    m_reply.fill(0);
    const auto a = cmbAddress->address();
    // A single register is addressed by its plain number; a block read of 8 from register 0 sends
    // command 0x80.
    const uint8_t command = Count >= 2 ? uint8_t(RegisterNumber | kAutoIncrement) : RegisterNumber;
    const auto reply = m_bus.transact(core::i2c::writeRead(a.value_or(0), {command}, Count), Count, kShortSend,
                                      kShortSend);
    m_reply[0] = reply.status;
    if (reply.ok())
        std::copy(reply.data.begin(), reply.data.end(), m_reply.begin() + 1);
    return m_reply[0];
}

// Sends one byte in a single packet, stores the status in m_reply[0] and hands it to the host to
// show.
uint8_t TfrmPCA9574::WritePCA9574Register(uint8_t RegisterNumber, uint8_t DataByte)
{
    const auto a = cmbAddress->address();
    const auto reply =
        m_bus.transact(core::i2c::writeBytePacket(a.value_or(0), RegisterNumber, DataByte), 0, kShortSend, kShortSend);
    m_reply[0] = reply.status;
    host().ErrorMessage(reply.status);
    return reply.status;
}

void TfrmPCA9574::RegisterUpdate(int RegisterNumber, uint8_t RegValue)
{
    m_groups[size_t(RegisterNumber)]->setValue(RegValue);
}

void TfrmPCA9574::btnRegReadClick(int n)
{
    // Each register has its own guard; a click that arrives while this handler is still running
    // for the same register returns at once.
    const auto detached = m_readGuard[size_t(n)].enter();
    if (!detached)
        return;
    const uint8_t status = ReadPCA9574Register(uint8_t(n), 1);
    if (status == core::status::Success) {
        // The table mask cuts bits the register does not have, so a two-bit register read as 0xFF
        // shows 0x03.
        const uint8_t v = uint8_t(m_reply[1] & kPCA9574Registers[size_t(n)].mask);
        RegisterUpdate(n, v);
        // Change handler detached: a value read is never written back.
        m_edits[size_t(n)]->setByte(v);
    }
    // The status is shown for success and failure alike.
    host().ErrorMessage(status);
}

void TfrmPCA9574::btnRegWriteClick(int n)
{
    const auto detached = m_writeGuard[size_t(n)].enter();
    if (!detached)
        return;
    // Nothing is sent when the edit holds no valid byte.
    if (const auto v = m_edits[size_t(n)]->checkedByte(host().services()))
        WritePCA9574Register(uint8_t(n), *v);
}

// Moves the boxes' value into the edit. The edit handler runs only when setByte returns true, and
// it then masks the value, updates the boxes and, with Auto Write, writes.
void TfrmPCA9574::chbRegisterClick(int n)
{
    // The edit's change handler stays attached and does the writing.
    if (m_edits[size_t(n)]->setByte(uint8_t(m_groups[size_t(n)]->value())))
        edtRegChange(n);
}

// Acts only on two-character text, so typing the first digit of a byte does nothing yet.
void TfrmPCA9574::edtRegChange(int n)
{
    HexEdit* edit = m_edits[size_t(n)];
    if (edit->text().size() != 2)
        return;
    auto v = edit->checkedByte(host().services());
    if (!v)
        return;
    const uint8_t mask = kPCA9574Registers[size_t(n)].mask;
    // Bits outside the mask are cut and the edit is rewritten: on a 0x03 register, "0F" becomes
    // "03".
    if ((*v & mask) != *v) {
        v = uint8_t(*v & mask);
        edit->setByte(*v);
    }
    RegisterUpdate(n, *v);
    // Sends only with Auto Write checked; otherwise the value waits for the Write button.
    if (chbAuto->isChecked())
        WritePCA9574Register(uint8_t(n), *v);
}

void TfrmPCA9574::btnReadAllClick()
{
    uint8_t status = 0;
    {
        // Auto Write is suspended for this scope, so the change handlers below update the views
        // without writing; the status is shown only after the suspension ends.
        const AutoWriteBox::Suspend suspend(*chbAuto);
        // One block read of all eight registers from register 0 with auto-increment, after which
        // m_reply[n + 1] holds register n.
        status = ReadPCA9574Register(0, kRegisters);
        if (status == core::status::Success)
            for (int n = 0; n < kRegisters; ++n) {
                const uint8_t v = m_reply[size_t(n) + 1];
                // The change handlers run (register 2 cuts its text); Auto Write is off.
                if (m_edits[size_t(n)]->setByte(v) && n > 0)
                    edtRegChange(n);
                // The boxes are set last, from the byte as read.
                RegisterUpdate(n, v);
            }
    }
    host().ErrorMessage(status);
}

void TfrmPCA9574::btnWriteAllClick()
{
    // One packet: command 0x81 (register 1 with auto-increment) followed by the bytes of registers
    // 1 to 7; register 0 is never written.
    std::vector<uint8_t> bytes{uint8_t(1 | kAutoIncrement)};
    for (int n = 1; n < kRegisters; ++n) {
        const auto v = m_edits[size_t(n)]->checkedByte(host().services());
        // An edit without a valid byte cancels the whole write before anything goes on the bus.
        if (!v)
            return;
        bytes.push_back(*v);
    }
    const auto a = cmbAddress->address();
    // Unlike the single-register write, the address is first passed through writeAddress.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(a.value_or(0)), bytes), 0,
                                      kShortSend, kShortSend);
    m_reply[0] = reply.status;
    host().ErrorMessage(reply.status);
}

// The result of the reset write is neither checked nor shown here.
void TfrmPCA9574::btnSoftwareResetClick()
{
    // The software reset address with its two data bytes, whatever address is selected.
    m_bus.I2CWriteByte(0x06, 0xA5, 0x5A);
}

// ================================================================ PCA9502

TfrmPCA9502::TfrmPCA9502(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9502"));
    setWindowTitle(QStringLiteral("PCA9502  8-bit I/O Expander"));

    cmbAddress = new kit::AddressCombo(this, PCA9502AddressList(), 10);   // form and FormCreate: item 0
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    const kit::AutoPanel autoPanel = kit::makeAutoPanel(this, QStringLiteral("chbAuto"));
    chbAuto = autoPanel.box;
    btnWriteAll = kit::makeButton(this, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    Button2 = kit::makeButton(this, QStringLiteral("Button2"), QStringLiteral("Read All"));

    auto* row = new QHBoxLayout;
    // One group per table entry. The sub-address in upper-case hex names the controls and is their
    // Tag and lambda argument: sub-address 0x50 gives "grbReg50" and "edtReg50".
    for (size_t i = 0; i < kPCA9502Registers.size(); ++i) {
        const PCA9502Register& r = kPCA9502Registers[i];
        const uint8_t s = r.subaddress;
        const QString suffix = QString::number(s, 16).toUpper();
        auto* group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("grbReg") + suffix);
        auto* layout = new QVBoxLayout(group);
        auto* title = new QLabel(QString::fromLatin1(r.title), group);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        HexEdit* edit = kit::makeByteEdit(group, QStringLiteral("edtReg") + suffix, QStringLiteral("00"),
                                          HexEdit::ExitRule::Reformat);
        edit->setProperty("Tag", s);
        kit::refuseBadExit(edit, host.services());
        layout->addWidget(edit, 0, Qt::AlignHCenter);
        auto* view = new kit::BitView(8, group);
        view->setObjectName(QStringLiteral("chbRegister") + suffix);
        view->setProperty("Tag", s);
        // With a prefix, the captions run from prefix + "0.7" down to prefix + "0.0"; without one,
        // the fixed I/O Control captions are used.
        if (r.itemPrefix) {
            QStringList captions;
            for (int b = 7; b >= 0; --b)
                captions << QStringLiteral("%1%2").arg(QLatin1String(r.itemPrefix), QStringLiteral("0.%1").arg(b));
            view->setItemCaptions(captions);
        } else {
            QStringList captions;
            for (const char* c : kIOControlItems)
                captions << QString::fromLatin1(c);
            view->setItemCaptions(captions);
        }
        if (r.hint)
            view->setToolTip(QString::fromLatin1(r.hint));
        layout->addWidget(view);
        auto* read = kit::makeButton(group, QStringLiteral("btnReg%1Read").arg(suffix), QStringLiteral("Read"));
        auto* write = kit::makeButton(group, QStringLiteral("btnReg%1Write").arg(suffix), QStringLiteral("Write"));
        read->setProperty("Tag", s);
        write->setProperty("Tag", s);
        layout->addWidget(read);
        layout->addWidget(write);
        layout->addStretch(1);
        row->addWidget(group);
        m_edits[i] = edit;
        m_groups[i] = view;
        // Here every group gets Read, Write and the edit and box handlers; no register is
        // display-only.
        connect(read, &QPushButton::clicked, this, [this, s] { btnRegReadClick(s); });
        connect(write, &QPushButton::clicked, this, [this, s] { btnRegWriteClick(s); });
        connect(edit, &HexEdit::userChanged, this, [this, s] { edtRegChange(s); });
        connect(view, &kit::BitView::bitClicked, this, [this, s] { chbRegisterClick(s); });
    }
    row->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(topRow(this, cmbAddress, autoPanel.panel, btnWriteAll, Button2));
    outer->addLayout(row);
    outer->addStretch(1);

    connect(Button2, &QPushButton::clicked, this, &TfrmPCA9502::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9502::btnWriteAllClick);
}

// Maps a sub-address to its table position by linear search. An unknown sub-address yields 0, the
// first register.
int TfrmPCA9502::index(uint8_t s) const
{
    for (size_t i = 0; i < kPCA9502Registers.size(); ++i)
        if (kPCA9502Registers[i].subaddress == s)
            return int(i);
    return 0;
}

HexEdit* TfrmPCA9502::edtReg(uint8_t s) const
{
    return m_edits[size_t(index(s))];
}

kit::BitView* TfrmPCA9502::chbRegister(uint8_t s) const
{
    return m_groups[size_t(index(s))];
}

// Reads one byte at sub-address RegisterNumber. The two-byte buffer is taken as the status
// followed by the data and is copied into m_reply.
uint8_t TfrmPCA9502::ReadPCA9574Register(uint8_t RegisterNumber)
{
    uint8_t buffer[2] = {};
    m_bus.I2CReadArray(cmbAddress->address().value_or(0), RegisterNumber, 1, buffer);
    m_reply = {buffer[0], buffer[1]};
    return m_reply[0];
}

uint8_t TfrmPCA9502::WritePCA9574Register(uint8_t RegisterNumber, uint8_t DataByte)
{
    const auto reply = m_bus.transact(
        core::i2c::writeBytePacket(cmbAddress->address().value_or(0), RegisterNumber, DataByte), 0, kShortSend,
        kShortSend);
    m_reply[0] = reply.status;
    host().ErrorMessage(reply.status);
    return reply.status;
}

void TfrmPCA9502::RegisterUpdate(uint8_t RegisterNumber, uint8_t RegValue)
{
    chbRegister(RegisterNumber)->setValue(RegValue);
}

void TfrmPCA9502::btnRegReadClick(uint8_t s)
{
    const auto detached = m_readGuard[size_t(index(s))].enter();
    if (!detached)
        return;
    // FirstFailure keeps the first failing status noted, so the read's failure, or else a failed
    // Auto Write-back, reaches the status bar ahead of a later success.
    kit::FirstFailure outcome;
    outcome.note(ReadPCA9574Register(s));
    if (m_reply[0] == core::status::Success) {
        // The keep mask removes reserved bits before the value reaches the views.
        const uint8_t v = uint8_t(m_reply[1] & kPCA9502Registers[size_t(index(s))].keep);
        RegisterUpdate(s, v);
        // Change handler attached: with Auto Write on a new value goes back.
        if (edtReg(s)->setByte(v))
            if (const auto written = edtRegChange(s))
                outcome.note(*written);
    }
    host().ErrorMessage(outcome.status());
}

void TfrmPCA9502::btnRegWriteClick(uint8_t s)
{
    const auto detached = m_writeGuard[size_t(index(s))].enter();
    if (!detached)
        return;
    if (const auto v = edtReg(s)->checkedByte(host().services()))
        WritePCA9574Register(s, *v);
}

// Returns nullopt when the text is not two characters, the byte is invalid or Auto Write is off.
// Otherwise it cuts the bits outside keep, updates the boxes and returns the write's status.
std::optional<uint8_t> TfrmPCA9502::edtRegChange(uint8_t s)
{
    HexEdit* edit = edtReg(s);
    if (edit->text().size() != 2)
        return std::nullopt;
    auto v = edit->checkedByte(host().services());
    if (!v)
        return std::nullopt;
    const uint8_t keep = kPCA9502Registers[size_t(index(s))].keep;
    if ((*v & keep) != *v) {
        v = uint8_t(*v & keep);
        edit->setByte(*v);
    }
    RegisterUpdate(s, *v);
    if (!chbAuto->isChecked())
        return std::nullopt;
    return WritePCA9574Register(s, *v);
}

void TfrmPCA9502::chbRegisterClick(uint8_t s)
{
    // The reserved items of I/O Control keep their check mark; their bits
    // are cut from the value.
    const uint8_t v = uint8_t(chbRegister(s)->value() & kPCA9502Registers[size_t(index(s))].keep);
    // The result of setByte is ignored here, so with Auto Write on the value is sent even when the
    // edit already held it.
    edtReg(s)->setByte(v);
    if (chbAuto->isChecked())
        WritePCA9574Register(s, v);
}

void TfrmPCA9502::btnReadAllClick()
{
    // Every read runs; a failure of 0x50 ends it. The status bar keeps the
    // first failure, not the last read's success.
    kit::FirstFailure outcome;
    {
        // With Auto Write suspended, edtRegChange below updates the views but returns without
        // writing.
        const AutoWriteBox::Suspend suspend(*chbAuto);
        for (const PCA9502Register& r : kPCA9502Registers) {
            const uint8_t status = ReadPCA9574Register(r.subaddress);
            outcome.note(status);
            if (status != core::status::Success) {
                if (r.subaddress == 0x50)
                    break;
                continue;
            }
            // Only bits in the register's keep mask reach the edit and the boxes.
            const uint8_t v = uint8_t(m_reply[1] & r.keep);
            if (edtReg(r.subaddress)->setByte(v))
                edtRegChange(r.subaddress);
            RegisterUpdate(r.subaddress, v);
        }
    }
    host().ErrorMessage(outcome.status());
}

void TfrmPCA9502::btnWriteAllClick()
{
    // Each write shows its own outcome; the next only follows a success.
    // 0x70 goes out as its edit holds it.
    const uint8_t a = cmbAddress->address().value_or(0);
    // Registers are written in table order, each with its own I2CWriteByte. The first invalid edit
    // or failed write stops the rest, and later registers keep whatever the chip holds.
    for (const PCA9502Register& r : kPCA9502Registers) {
        const auto v = edtReg(r.subaddress)->checkedByte(host().services());
        if (!v)
            return;
        if (m_bus.I2CWriteByte(a, r.subaddress, *v) != core::status::Success)
            return;
    }
}

} // namespace i2c
