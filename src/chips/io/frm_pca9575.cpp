/*
 * Builds the PCA9575 window, where each register is a pair of bytes shown as two hex edits (high
 * port on the left) over one bit view of the combined value, four groups per row. Reads and writes
 * address a register's low byte at byte address 2n with the auto-increment flag, so a register
 * always moves as a pair. groupValue packs the two bytes into the view's value, and
 * chbRegisterClick unpacks it again. Register 2 keeps only two bits per byte, so its view has four
 * boxes and its edits are cut to 0x03. Read All suspends Auto Write while it refreshes the edits.
 */
#include "chips/io/frm_pca9575.h"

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
constexpr int kBusHold = 2;   // the register whose bytes keep two bits each

// Captions for register n: port 1 before port 0, each from its top bit down. That gives 16
// captions, or for register 2 four: "X1.1", "X1.0", "X0.1", "X0.0" for letter X.
QStringList items(int n, char letter)
{
    QStringList out;
    const int bits = n == kBusHold ? 2 : 8;
    for (int port = 1; port >= 0; --port)
        for (int b = bits - 1; b >= 0; --b)
            out << QStringLiteral("%1%2.%3").arg(QLatin1Char(letter)).arg(port).arg(b);
    return out;
}

} // namespace

TfrmPCA9575::TfrmPCA9575(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9575"));
    setWindowTitle(QStringLiteral("PCA9575  16-bit Level Translating I/O Expander"));

    cmbAddress = new kit::AddressCombo(this, PCA9575AddressList(), 10);   // FormCreate: item 0
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    const kit::AutoPanel autoPanel = kit::makeAutoPanel(this, QStringLiteral("chbAuto"));
    chbAuto = autoPanel.box;
    auto* pnlAll = new QFrame(this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    pnlAll->setFrameShape(QFrame::StyledPanel);
    btnWriteAll = kit::makeButton(pnlAll, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = kit::makeButton(pnlAll, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    auto* all = new QHBoxLayout(pnlAll);
    all->addWidget(btnWriteAll);
    all->addWidget(btnReadAll);

    auto* grid = new QGridLayout;
    for (int n = 0; n < kRegisters; ++n) {
        // Titles, initial texts, letters and hints come from the PCA9574 register table, taken at
        // the same index n.
        const ArrayRegister& r = kPCA9574Registers[size_t(n)];
        auto* group = new QGroupBox(this);   // groups without captions
        group->setObjectName(QStringLiteral("grbRegister%1").arg(n));
        auto* layout = new QVBoxLayout(group);
        auto* title = new QLabel(QString::fromLatin1(r.title), group);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        QWidget* holder = group;
        if (n == 0) {
            // The input port only shows values: a disabled panel.
            holder = new QWidget(group);
            holder->setObjectName(QStringLiteral("pnlReg0"));
            holder->setEnabled(false);
            layout->addWidget(holder);
        }
        // Register 0's widgets go into a new layout on the disabled holder; the other registers
        // use the group's own layout. Either layout has its margins zeroed.
        auto* holderLayout = n == 0 ? new QVBoxLayout(holder) : layout;
        holderLayout->setContentsMargins(0, 0, 0, 0);
        // The input register always starts at "00"; the other registers take their table text.
        const QString initial = n == 0 ? QStringLiteral("00") : QString::fromLatin1(r.initial);
        auto* edits = new QHBoxLayout;
        // Port 1 is created first so the high byte sits on the left. m_edits[n][0] is the low byte
        // and m_edits[n][1] the high byte.
        for (int port = 1; port >= 0; --port) {
            HexEdit* e = kit::makeByteEdit(holder, QStringLiteral("edtReg%1_%2").arg(n).arg(port), initial,
                                           HexEdit::ExitRule::Reformat);
            e->setProperty("Tag", n);
            e->setReadOnly(n == 0);
            kit::refuseBadExit(e, host.services());
            edits->addWidget(e);
            m_edits[size_t(n)][size_t(port)] = e;
            // Every edit, register 0's read-only ones included, reports to edtRegChange together
            // with the edit that fired.
            connect(e, &HexEdit::userChanged, this, [this, n, e] { edtRegChange(n, e); });
        }
        holderLayout->addLayout(edits);
        // Register 2 gets four boxes (two bits per byte) and every other register sixteen, shown
        // in two columns.
        auto* view = new kit::BitView(n == kBusHold ? 4 : 16, holder);
        view->setObjectName(QStringLiteral("chbRegister%1").arg(n));
        view->setProperty("Tag", n);
        view->setItemCaptions(items(n, r.letter));
        view->setColumns(2);
        if (n > 0 && r.hint)
            view->setToolTip(QString::fromLatin1(r.hint));
        if (initial == QLatin1String("FF"))
            view->setValue(view->mask());   // FormCreate: registers 3, 4 and 6 all checked
        holderLayout->addWidget(view);
        m_groups[size_t(n)] = view;

        auto* read = kit::makeButton(group, QStringLiteral("btnReg%1Read").arg(n), QStringLiteral("Read"));
        read->setProperty("Tag", n);
        layout->addWidget(read);
        connect(read, &QPushButton::clicked, this, [this, n] { btnRegReadClick(n); });
        if (n > 0) {
            auto* write = kit::makeButton(group, QStringLiteral("btnReg%1Write").arg(n), QStringLiteral("Write"));
            write->setProperty("Tag", n);
            layout->addWidget(write);
            connect(write, &QPushButton::clicked, this, [this, n] { btnRegWriteClick(n); });
            connect(view, &kit::BitView::bitClicked, this, [this, n] { chbRegisterClick(n); });
        }
        layout->addStretch(1);
        grid->addWidget(group, n / 4, n % 4);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(kit::makeAddressGroup(this, cmbAddress));
    top->addWidget(autoPanel.panel);
    top->addWidget(pnlAll);
    top->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    // Maximised, the window's extra room goes to its right and bottom: the
    // groups keep their size, each edit and box beside its caption.
    auto* groups = new QHBoxLayout;
    groups->addLayout(grid);
    groups->addStretch(1);
    outer->addLayout(groups);
    outer->addStretch(1);

    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9575::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9575::btnWriteAllClick);
}

// Normally returns high << 8 | low, so low 0x12 and high 0x34 give 0x3412. For register 2 only
// bits 1..0 of each byte are kept, with the high byte's bits placed at 3..2, so low 0x02 and high
// 0x01 give 0x6.
uint16_t TfrmPCA9575::groupValue(int n, uint8_t low, uint8_t high)
{
    if (n == kBusHold)
        return uint16_t((high & 0x03) << 2 | (low & 0x03));
    return uint16_t(high << 8 | low);
}

// RegisterNumber is a byte address here. The buffer receives the status in m_reply[0] and the
// bytes after it, so a Count of 1 fills m_reply[1] and m_reply[2].
uint8_t TfrmPCA9575::ReadPCA9575Register(uint8_t RegisterNumber, uint8_t Count)
{
    m_reply.fill(0);
    // With the flag the chip moves on to the next byte register.
    m_bus.I2CReadArray(cmbAddress->address().value_or(0), uint8_t(RegisterNumber | kAutoIncrement), Count + 1,
                       m_reply.data());
    return m_reply[0];
}

uint8_t TfrmPCA9575::WritePCA9575Registers(uint8_t RegisterNumber, uint8_t Low, uint8_t High)
{
    // Here RegisterNumber is a register index: the command is its low byte's address with
    // auto-increment, so register 3 gives 0x86. The low byte is sent before the high byte.
    const uint8_t command = uint8_t((2 * RegisterNumber) | kAutoIncrement);
    const auto reply = m_bus.transact(core::i2c::write(cmbAddress->address().value_or(0), {command, Low, High}), 0,
                                      kShortSend, kShortSend);
    m_reply[0] = reply.status;
    host().ErrorMessage(reply.status);
    return reply.status;
}

void TfrmPCA9575::RegisterUpdate(int RegisterNumber, uint16_t RegValue)
{
    m_groups[size_t(RegisterNumber)]->setValue(RegValue);
}

// The low byte is checked first; if it is invalid, the function returns nullopt and the high edit
// is not checked.
std::optional<std::pair<uint8_t, uint8_t>> TfrmPCA9575::pair(int n)
{
    const auto low = edtReg(n, 0)->checkedByte(host().services());
    if (!low)
        return std::nullopt;
    const auto high = edtReg(n, 1)->checkedByte(host().services());
    if (!high)
        return std::nullopt;
    return std::pair{*low, *high};
}

void TfrmPCA9575::btnRegReadClick(int n)
{
    const auto detached = m_readGuard[size_t(n)].enter();
    if (!detached)
        return;
    // A register's low byte sits at byte address 2n: register 3 reads from byte 6.
    const uint8_t status = ReadPCA9575Register(uint8_t(2 * n), 1);
    if (status == core::status::Success) {
        // The edits show the whole bytes (register 2 too), with their
        // change handlers detached: a read never writes.
        edtReg(n, 0)->setByte(m_reply[1]);
        edtReg(n, 1)->setByte(m_reply[2]);
        RegisterUpdate(n, groupValue(n, m_reply[1], m_reply[2]));
    }
    host().ErrorMessage(status);
}

void TfrmPCA9575::btnRegWriteClick(int n)
{
    const auto detached = m_writeGuard[size_t(n)].enter();
    if (!detached)
        return;
    if (const auto p = pair(n))
        WritePCA9575Registers(uint8_t(n), p->first, p->second);
}

void TfrmPCA9575::chbRegisterClick(int n)
{
    // For register 2 the four-box value is spread back over the bytes: view bits 3..2 go to the
    // high byte's bits 1..0, so 0b1001 becomes low 0x01 and high 0x02.
    uint32_t w = m_groups[size_t(n)]->value();
    if (n == kBusHold)
        w = ((w >> 2) & 0x03) << 8 | (w & 0x03);
    // The edits are set without running edtRegChange, and with Auto Write the write below goes out
    // whether or not the text changed.
    edtReg(n, 0)->setByte(uint8_t(w & 0xFF));
    edtReg(n, 1)->setByte(uint8_t(w >> 8));
    if (chbAuto->isChecked())
        WritePCA9575Registers(uint8_t(n), uint8_t(w & 0xFF), uint8_t(w >> 8));
}

void TfrmPCA9575::edtRegChange(int n, HexEdit* changed)
{
    // Only the edit that fired must hold two characters; pair() validates both.
    if (changed->text().size() != 2)
        return;
    // For register 2 both edits are cut to their low two bits, so "FF" becomes "03".
    if (n == kBusHold)
        for (int port = 0; port < 2; ++port)
            if (const auto v = edtReg(n, port)->byteValue())
                edtReg(n, port)->setByte(uint8_t(*v & 0x03));
    // If either edit is invalid, the handler stops here and the boxes are left as they were.
    const auto p = pair(n);
    if (!p)
        return;
    RegisterUpdate(n, groupValue(n, p->first, p->second));
    // The pair always goes whole, from both edits.
    if (chbAuto->isChecked() && n > 0)
        WritePCA9575Registers(uint8_t(n), p->first, p->second);
}

void TfrmPCA9575::btnReadAllClick()
{
    uint8_t status = 0;
    {
        // Auto Write is suspended, so edtRegChange below updates the groups without writing.
        const AutoWriteBox::Suspend suspend(*chbAuto);
        // 17 bytes from byte address 0; the last one is not used.
        status = ReadPCA9575Register(0, 2 * kRegisters);
        if (status == core::status::Success)
            for (int i = 0; i < 2 * kRegisters; ++i) {
                // Byte i belongs to register i / 2, port i % 2: i = 5 is register 2's high byte.
                HexEdit* e = edtReg(i / 2, i % 2);
                // edtRegChange runs only when setByte returns true; otherwise the boxes keep their
                // earlier value.
                if (e->setByte(m_reply[size_t(i) + 1]))
                    edtRegChange(i / 2, e);   // Auto Write is off: the groups follow, register 2 is cut
            }
    }
    host().ErrorMessage(status);
}

void TfrmPCA9575::btnWriteAllClick()
{
    // One packet: command 0x82 (register 1's low byte with auto-increment), then the low and high
    // byte of each register from 1 on. Register 0 is skipped, and any invalid edit cancels the
    // whole write.
    std::vector<uint8_t> bytes{uint8_t(2 | kAutoIncrement)};
    for (int n = 1; n < kRegisters; ++n) {
        const auto p = pair(n);
        if (!p)
            return;
        bytes.push_back(p->first);
        bytes.push_back(p->second);
    }
    const auto reply =
        m_bus.transact(core::i2c::write(cmbAddress->address().value_or(0), bytes), 0, kShortSend, kShortSend);
    m_reply[0] = reply.status;
    host().ErrorMessage(reply.status);
}

} // namespace i2c
