/*
 * Runs the window for a PCAL6416A-family 16-bit I/O expander. Each register pair gets two hex
 * edits and two rows of eight bit boxes, and the output drive strength gets two four-digit edits
 * and sixteen lists. m_last and m_lastDrive hold the value last accepted or read for each
 * register, and a box or list click rebuilds its value from them. The click writes the edit, then
 * runs the same change rule a typed edit runs, which writes to the chip at once when auto write is
 * ticked. Values read from the chip go through showByte and showDrive, which set edits, boxes and
 * lists without running any change rule. Read All and Write All walk the groups in a fixed order
 * and stop at the first failing step.
 */
#include "chips/io/frm_pcal9555a.h"

#include "chips/io/expander_top_bar.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/io/register_help.h"
#include "chips/kit/kit_ui.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Describes one register group built by buildPairGroup; the drive strength group has its own
// builder and is not listed here.
struct PairFacts {
    const char* caption;
    const char* object;
    // First register of the group; the second edit, when registers is 2, is first + 1.
    uint8_t first;
    int registers;         // 2, or 1 for 0x4F
    // Hex text put in each edit at creation; it is also parsed to seed m_last, so a box click made
    // before any read starts from this value.
    const char* initial;
    bool readOnly;
    bool ticked;           // all boxes ticked at creation
    const char* help;      // help button name
    // Index into kHelp, passed to btnHelpClick by the group's help button.
    int helpTag;
};

// In the order of Read All; the drive strength group (help tag 4) stands
// between Configuration and Input Latch.
const PairFacts kPairs[] = {
    {"Input", "GroupBox4", 0x00, 2, "FF", true, false, "btnHelpReg0", 0},
    {"Output", "grbOutput", 0x02, 2, "FF", false, true, "btnHelpReg2", 1},
    {"Polarity", "GroupBox1", 0x04, 2, "00", false, false, "btnHelpReg4", 2},
    {"Configuration", "GroupBox2", 0x06, 2, "FF", false, true, "btnHelpReg6", 3},
    {"Input Latch", "GroupBox3", 0x44, 2, "00", false, false, "btnHelpReg44", 5},
    {"PU/PD Enable", "GroupBox5", 0x46, 2, "00", false, false, "btnHelpReg46", 6},
    {"PU/PD Selection", "GroupBox11", 0x48, 2, "FF", false, true, "btnHelpReg48", 7},
    {"Interrupt Mask", "GroupBox10", 0x4A, 2, "FF", false, true, "btnHelpReg4A", 8},
    {"Interrupt Status", "GroupBox9", 0x4C, 2, "00", true, false, "btnHelpReg4C", 9},
    {"Output Configuration", "GroupBox6", 0x4F, 1, "00", false, false, "btnHelpReg4F", 10},
};

// Indexed by help tag, so the order of the entries must match the tags 0 to 10 used in kPairs and
// by the drive group's tag 4.
const RegisterHelp kHelp[] = {
    {"Input port registers (00h, 01h)", 120,
     "<p>The Input Port registers (00h, 01h) reflect the incoming logic levels of the pins, whether the pin is "
     "defined as an input or an output by the Configuration register.</p><p>They are read-only; writes to "
     "these registers have no effect.</p>"},
    {"Output port registers (02h, 03h)", 140,
     "<p>The Output Port registers (02h, 03h) show the outgoing logic levels of the pins defined as outputs by "
     "the Configuration register. Bit values in these registers have no effect on pins defined as inputs.</p>"
     "<p>Reads from these registers return the value that is in the flip-flop controlling the output, not the "
     "actual pin value.</p>"},
    {"Polarity inversion registers (04h, 05h)", 150,
     "<p>The Polarity Inversion registers (04h, 05h) allow polarity inversion of pins defined as inputs by the "
     "Configuration register.</p><p>If a bit is set (written with 1), the polarity of the corresponding port "
     "pin is inverted in the Input register. If a bit is cleared (written with 0), the original polarity is "
     "kept.</p>"},
    {"Configuration registers (06h, 07h)", 130,
     "<p>The Configuration registers (06h, 07h) set the directions of the I/O pins.</p><p>If a bit is set to 1, "
     "the corresponding port pin is enabled as a high-impedance input. If a bit is cleared to 0, the "
     "corresponding port pin is enabled as an output.</p>"},
    {"Output drive strength registers (40h, 41h, 42h, 43h)", 180,
     "<p>The Output Drive Strength registers control the output drive level of the GPIO. Each GPIO can be "
     "configured independently to a certain output current level by two register control bits. For example, "
     "Port 0.7 is controlled by register 41 bits [7:6], Port 0.6 by register 41 bits [5:4].</p>"
     "<p>00b = 0.25x, 01b = 0.50x, 10b = 0.75x and 11b = 1x of the maximum drive capability of the I/O.</p>"},
    {"Input latch registers (44h, 45h)", 190,
     "<p>The Input Latch registers enable and disable the input latch of the I/O pins. These registers are "
     "effective only when the pin is configured as an input port.</p><p>When an input latch register bit is "
     "0, the corresponding input pin state is not latched: a state change generates an interrupt, and if the "
     "input goes back to its initial logic state before the Input Port register is read, the interrupt is "
     "cleared.</p><p>When the bit is 1, the corresponding input pin state is latched: a change of state "
     "generates an interrupt and the input logic value is loaded into the Input Port register. A read of the "
     "Input Port register clears the interrupt; if the input pin returns to its initial state before that "
     "read, the interrupt is not cleared and the Input Port register keeps the latched value.</p>"},
    {"Pull-up/pull-down enable registers (46h, 47h)", 180,
     "<p>The Pull-up/Pull-down Enable registers allow the user to enable or disable the pull-up/pull-down "
     "resistors on the I/O pins.</p><p>Setting a bit to 1 enables the selection of the pull-up/pull-down "
     "resistor; setting it to 0 disconnects the resistor from the pin. The resistors are disconnected when "
     "the outputs are configured as open-drain outputs.</p>"},
    {"Pull-up/pull-down selection registers (48h, 49h)", 200,
     "<p>The Pull-up/Pull-down Selection registers select a pull-up or pull-down resistor for each I/O pin.</p>"
     "<p>Setting a bit to 1 selects a 100 kOhm pull-up resistor for that pin; setting it to 0 selects a 100 "
     "kOhm pull-down resistor (typical 100 kOhm, 50 kOhm to 150 kOhm). The selection takes effect only "
     "while the pin's pull resistor is enabled.</p>"},
    {"Interrupt mask register pair (4Ah, 4Bh)", 260,
     "<p>The Interrupt Mask registers are set to logic 1 upon power-on, disabling interrupts during system "
     "start-up.</p><p>Interrupts may be enabled by setting the corresponding mask bits to logic 0.</p><p>If "
     "an input changes state and the corresponding bit in the Interrupt Mask register is set to 1, the "
     "interrupt is masked and the interrupt pin is not asserted. If the corresponding bit is set to 0, the "
     "interrupt pin is asserted.</p><p>When an input changes state and the resulting interrupt is masked, "
     "setting the mask bit to 0 asserts the interrupt pin. If the mask bit is set to 1 while the interrupt "
     "pin is asserted, the interrupt pin is deasserted.</p>"},
    {"Interrupt status register pair (4Ch, 4Dh)", 150,
     "<p>The Interrupt Status registers are read-only. They are used to identify the source of an "
     "interrupt.</p><p>When read, a logic 1 indicates that the corresponding input pin was the source of the "
     "interrupt; a logic 0 indicates that the input pin is not the source. When a bit is masked in the "
     "Interrupt Mask register, the corresponding bit of the status register reads 0.</p>"},
    {"Output port configuration register (4Fh)", 180,
     "<p>The Output Port Configuration register selects port-wise push-pull or open-drain I/O stage.</p><p>A "
     "logic 0 configures the I/O as push-pull (Q1 and Q2 are active, see the data sheet). A logic 1 "
     "configures the I/O as open-drain (Q1 is disabled, Q2 is active) and the recommended command sequence is "
     "to program this register before the Configuration register sets the port pins as outputs.</p><p>ODEN0 "
     "configures the output mode of port 0; ODEN1 configures the output mode of port 1.</p>"},
};

// List index i is the two-bit drive code i, so a list's current index goes straight into the drive
// word and back.
const QStringList kDriveItems{QStringLiteral("0.25"), QStringLiteral("0.50"), QStringLiteral("0.75"),
                              QStringLiteral("1.00")};

// Hex text of a register number, used to build the object names of edits and buttons.
QString regHex(uint8_t reg)
{
    return QString::fromStdString(core::hexText(reg, 1));
}

// The edits of 0x44, 0x45, 0x48, 0x49 and the read-only ones keep their text on leaving.
bool padsOnExit(uint8_t reg)
{
    // Returns false for 0x00, 0x01, 0x4C and 0x4D (read-only), 0x44, 0x45, 0x48 and 0x49, and for
    // 0x40 to 0x43, whose four-digit edits set their own rule.
    return (reg >= 0x02 && reg <= 0x07) || reg == 0x46 || reg == 0x47 || reg == 0x4A || reg == 0x4B ||
           reg == 0x4F;
}

} // namespace

TfrmPCAL9555A::TfrmPCAL9555A(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCAL9555A"));
    setWindowTitle(QStringLiteral("PCAL6416A/PCAL9535A/PCAL9555A/PCAL9539A 16-bit Low Voltage I/O Expanders"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    // The top bar supplies the address list, auto write box and the two all-register buttons; the
    // window keeps pointers to them for its slots.
    const ExpanderTopBar bar = makeExpanderTopBar(this, kit::addressList({{0x40, 0x4E}, {0xE8, 0xEE}}),
                                                  QStringLiteral("chbAutoWrite"));
    cmbAddress = bar.cmbAddress;
    chbAutoWrite = bar.autoWrite;
    btnWriteAll = bar.btnWriteAll;
    btnReadAll = bar.btnReadAll;
    outer->addLayout(bar.layout);

    // Eleven groups in two rows of six: all of them fit the work area of the
    // main window's start size, maximised, without scrolling.
    constexpr int kColumns = 6;
    auto* grid = new QGridLayout;
    int cell = 0;
    // Ten pairs plus the drive group make eleven cells: cells 0 to 5 fill row 0 and cells 6 to 10
    // fill row 1. For example, Input Latch (index 4) follows the drive group and lands in cell 5.
    for (int i = 0; i < int(std::size(kPairs)); ++i) {
        if (i == 4) {
            grid->addWidget(buildDriveGroup(), cell / kColumns, cell % kColumns, Qt::AlignTop);
            ++cell;
        }
        grid->addWidget(buildPairGroup(i), cell / kColumns, cell % kColumns, Qt::AlignTop);
        ++cell;
    }
    grid->setSpacing(4);
    // The empty seventh column takes the spare width, so the six group columns keep their natural
    // size.
    grid->setColumnStretch(kColumns, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCAL9555A::cmbAddressChange);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &TfrmPCAL9555A::chbAutoWriteClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCAL9555A::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCAL9555A::btnWriteAllClick);
}

QWidget* TfrmPCAL9555A::buildPairGroup(int index)
{
    const PairFacts& f = kPairs[index];
    // Creates one group box with an edit and a box row per register, then a Write button (writable
    // groups only) and a Read button that act on the group's first register.
    auto* g = new QGroupBox(QString::fromLatin1(f.caption), this);
    g->setObjectName(QString::fromLatin1(f.object));
    auto* layout = new QGridLayout(g);
    // Tight margins: two rows of six groups fit the start size maximised.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* help = new QToolButton(g);
    help->setObjectName(QString::fromLatin1(f.help));
    help->setText(QStringLiteral("?"));
    help->setProperty("Tag", f.helpTag);
    const int tag = f.helpTag;
    connect(help, &QToolButton::clicked, this, [this, tag] { btnHelpClick(tag); });
    // Parses the initial text as hex; for example "FF" gives 255, and that becomes m_last for
    // every register of the group.
    const uint8_t start = uint8_t(QString::fromLatin1(f.initial).toUInt(nullptr, 16));
    for (int k = 0; k < f.registers; ++k) {
        const uint8_t reg = uint8_t(f.first + k);
        auto* e = new HexEdit(g, 2);
        e->setObjectName(QStringLiteral("edtRegister%1").arg(regHex(reg)));
        e->setText(QString::fromLatin1(f.initial));
        e->setReadOnly(f.readOnly);
        // The edit's exit rule comes from padsOnExit, so the same table decides this for every
        // pair edit.
        e->setExitRule(padsOnExit(reg) ? HexEdit::ExitRule::Pad : HexEdit::ExitRule::None);
        e->setMaximumWidth(40);
        // The help button stands beside the last edit of the group.
        auto* editRow = new QHBoxLayout;
        editRow->setSpacing(2);
        editRow->addWidget(e);
        editRow->addStretch();
        if (k == f.registers - 1)
            editRow->addWidget(help);
        layout->addLayout(editRow, 1, k);
        m_edits[reg] = e;
        // Keeps m_last in step with the text just set, since boxClick builds on m_last rather than
        // on the edit.
        m_last[reg] = start;

        auto* frame = new QGroupBox(QStringLiteral("0x%1").arg(QString::fromStdString(core::hexByte(reg))), g);
        frame->setObjectName(QStringLiteral("chb0x%1").arg(QString::fromStdString(core::hexByte(reg))));
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto* boxes = new kit::BitView(8, frame);
        // Port number for the captions: even registers are port 0 and odd ones port 1, e.g. 0x45
        // gives O1.7 down to O1.0; 0x4F, a single register, is labelled as port 0.
        const int port = reg == 0x4F ? 0 : reg & 1;
        QStringList captions;
        for (int bit = 7; bit >= 0; --bit)
            captions << QStringLiteral("O%1.%2").arg(port).arg(bit);
        boxes->setItemCaptions(captions);
        boxes->setBoxNamePrefix(QStringLiteral("chb0x%1_").arg(QString::fromStdString(core::hexByte(reg))));
        // Starts the boxes all ticked or all clear from the ticked flag, independent of the
        // initial edit text.
        boxes->setValue(f.ticked ? 0xFF : 0x00);
        // Input and interrupt status only show what was read: no click changes them.
        boxes->setReadOnly(f.readOnly);
        if (f.readOnly)
            frame->setEnabled(false);
        frameLayout->addWidget(boxes);
        layout->addWidget(frame, 2, k);
        m_groups[reg] = boxes;
        // Read-only groups get no box or edit handlers, so nothing the user does there can reach a
        // write.
        if (!f.readOnly) {
            connect(boxes, &kit::BitView::bitClicked, this,
                    [this, reg](int bit, bool checked) { boxClick(reg, bit, checked); });
            connect(e, &HexEdit::userChanged, this, [this, reg] { editChange(reg); });
        }
    }
    auto* buttons = new QHBoxLayout;
    const QString r = regHex(f.first);
    if (!f.readOnly) {
        auto* write = kit::makeButton(g, QStringLiteral("btnWriteReg%1").arg(r), QStringLiteral("Write"));
        buttons->addWidget(write);
        const uint8_t first = f.first;
        // The Write button passes the group's first register; WriteRegister then writes the pair,
        // or the single 0x4F byte.
        connect(write, &QPushButton::clicked, this, [this, first] { WriteRegister(first); });
    }
    auto* read = kit::makeButton(g, QStringLiteral("btnReadReg%1").arg(r), QStringLiteral("Read"));
    buttons->addWidget(read);
    const uint8_t first = f.first;
    connect(read, &QPushButton::clicked, this, [this, first] { ReadRegister(first); });
    // The button row spans all of the group's edit columns: two for a pair, one for 0x4F.
    layout->addLayout(buttons, 3, 0, 1, f.registers);
    return g;
}

QWidget* TfrmPCAL9555A::buildDriveGroup()
{
    // Builds the drive strength group: one four-digit edit per port, holding the two registers
    // starting at 0x40 or 0x42, and eight lists per port, one per pin.
    auto* g = new QGroupBox(QStringLiteral("Output Drive Strength"), this);
    g->setObjectName(QStringLiteral("GroupBox7"));
    auto* layout = new QGridLayout(g);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* help = new QToolButton(g);
    help->setObjectName(QStringLiteral("btnHelpReg8"));
    help->setText(QStringLiteral("?"));
    help->setProperty("Tag", 4);
    connect(help, &QToolButton::clicked, this, [this] { btnHelpClick(4); });
    // Port 0 covers registers 0x40 and 0x41; port 1 covers 0x42 and 0x43.
    for (int port = 0; port < 2; ++port) {
        auto* e = new HexEdit(g, 4);
        e->setObjectName(port == 0 ? QStringLiteral("edtRegister40") : QStringLiteral("edtRegister42"));
        e->setText(QStringLiteral("FFFF"));
        // Padded to four digits on leaving, so a short text becomes a whole word.
        e->setExitRule(HexEdit::ExitRule::Pad);
        e->setMaximumWidth(56);
        auto* editRow = new QHBoxLayout;
        editRow->setSpacing(2);
        editRow->addWidget(e);
        editRow->addStretch();
        if (port == 1)
            editRow->addWidget(help);
        layout->addLayout(editRow, 1, port * 2, 1, 2);
        m_driveEdits[size_t(port)] = e;
        connect(e, &HexEdit::userChanged, this, [this, port] { driveEditChange(port); });
        for (int pin = 0; pin < 8; ++pin) {
            layout->addWidget(new QLabel(QStringLiteral("CC%1.%2").arg(port).arg(pin), g), 2 + pin, port * 2);
            auto* c = new QComboBox(g);
            c->setObjectName(QStringLiteral("cmb%1%2").arg(port).arg(pin));
            // The Tag is the pin's bit shift in the 16-bit drive word: pin p uses bits 2p and
            // 2p+1, so pin 3 has shift 6.
            c->setProperty("Tag", 2 * pin);
            c->addItems(kDriveItems);
            // Index 3 is code 11b, matching the initial FFFF text of the edit.
            c->setCurrentIndex(3);
            layout->addWidget(c, 2 + pin, port * 2 + 1);
            m_drive[size_t(port)][size_t(pin)] = c;
            // activated fires only on a user choice, so setting the index from showDrive or
            // driveEditChange does not re-enter driveComboChange.
            connect(c, &QComboBox::activated, this, [this, port, pin] { driveComboChange(port, pin); });
        }
    }
    auto* buttons = new QHBoxLayout;
    auto* write = kit::makeButton(g, QStringLiteral("btnWriteReg40"), QStringLiteral("Write"));
    auto* read = kit::makeButton(g, QStringLiteral("btnReadReg40"), QStringLiteral("Read"));
    buttons->addWidget(write);
    buttons->addWidget(read);
    layout->addLayout(buttons, 10, 0, 1, 4);
    connect(write, &QPushButton::clicked, this, [this] { WriteRegister(0x40); });
    // Read goes to ReadRegister40 directly, which reads both ports; Write passes 0x40, which
    // WriteRegister also treats as both ports.
    connect(read, &QPushButton::clicked, this, [this] { ReadRegister40(); });
    return g;
}

HexEdit* TfrmPCAL9555A::edit(uint8_t reg) const
{
    // The drive registers have four-digit edits stored apart from the pair edits; 0x41 and 0x43
    // have no edit of their own and fall through to the lookup below, which gives nullptr.
    if (reg == 0x40 || reg == 0x42)
        return m_driveEdits[reg == 0x40 ? 0 : 1];
    const auto it = m_edits.find(reg);
    return it == m_edits.end() ? nullptr : it->second;
}

kit::BitView* TfrmPCAL9555A::checkGroup(uint8_t reg) const
{
    // Gives the bit boxes of a pair register, or nullptr for any register without boxes, such as
    // the drive registers.
    const auto it = m_groups.find(reg);
    return it == m_groups.end() ? nullptr : it->second;
}

// ---- bus primitives -----------------------------------------------------------------

uint8_t TfrmPCAL9555A::WriteByte(uint8_t subaddress, uint8_t databyte)
{
    // A failed write clears auto write, so later edits stop writing to the chip until the user
    // ticks it again.
    const uint8_t status = m_bus.I2CWriteByte(DeviceAddress, subaddress, databyte);
    if (status != core::status::Success)
        chbAutoWrite->setAutoWrite(false);
    return status;
}

// Sends the subaddress and two data bytes in one write transaction; databyte0 goes to subaddress
// and databyte1 to the next register.
uint8_t TfrmPCAL9555A::WriteWord(uint8_t subaddress, uint8_t databyte0, uint8_t databyte1)
{
    // The chip moves on from subaddress to the other register of the pair.
    const auto reply = m_bus.transact(
        core::i2c::write(core::i2c::writeAddress(DeviceAddress), {subaddress, databyte0, databyte1}), 0);
    // Passes every status to the host's error message call, successful or not, then clears auto
    // write on failure as WriteByte does.
    host().ErrorMessage(reply.status);
    if (reply.status != core::status::Success)
        chbAutoWrite->setAutoWrite(false);
    return reply.status;
}

uint8_t TfrmPCAL9555A::ReadByte(uint8_t subaddress)
{
    // Fills ReplyBuffer; callers read byte 0 as the status and the register data from byte 1 on.
    m_bus.I2CReadByte(DeviceAddress, subaddress, ReplyBuffer);
    return ReplyBuffer[0];
}

uint8_t TfrmPCAL9555A::ReadWord(uint8_t subaddress)
{
    // Reads two bytes starting at subaddress; the status comes back in ReplyBuffer[0], the data in
    // ReplyBuffer[1] and ReplyBuffer[2].
    m_bus.I2CReadArray(DeviceAddress, subaddress, 2, ReplyBuffer);
    return ReplyBuffer[0];
}

// ---- display and change rules ---------------------------------------------------------

void TfrmPCAL9555A::showByte(uint8_t reg, uint8_t value)
{
    // Shown from the chip: the change rule does not run, nothing is written.
    m_edits[reg]->setByte(value);
    // Records the chip's value as the base for later box clicks.
    m_last[reg] = value;
    // reg must be a register built by buildPairGroup, since both lookups use it as a key.
    m_groups[reg]->setValue(value);
}

void TfrmPCAL9555A::showDrive(int port, uint16_t word)
{
    // Shows a word read from the chip and sets each list from its pin's two bits. For example,
    // word 0x1B00 sets pin 4 to index 3, pin 5 to 2, pin 6 to 1 and pin 7 to 0.
    m_driveEdits[size_t(port)]->setValue(word);
    m_lastDrive[size_t(port)] = word;
    for (int pin = 0; pin < 8; ++pin)
        m_drive[size_t(port)][size_t(pin)]->setCurrentIndex((word >> (2 * pin)) & 3);
}

void TfrmPCAL9555A::editChange(uint8_t reg)
{
    // Change rule for a pair edit, run on user edits and after a box click; it accepts a value
    // only when the edit holds enough digits, then updates m_last, writes when auto write is on,
    // and sets the boxes.
    HexEdit* e = m_edits[reg];
    // The pull selection edits act on every digit; the others on two.
    const bool acts = (reg == 0x48 || reg == 0x49) ? !e->text().isEmpty() : e->text().size() == 2;
    if (!acts)
        return;
    const auto v = e->byteValue();
    // Text that does not parse as a byte leaves m_last, the boxes and the chip as they were.
    if (!v)
        return;
    m_last[reg] = *v;
    if (chbAutoWrite->isChecked())
        WriteByte(reg, *v);
    m_groups[reg]->setValue(*v);
}

void TfrmPCAL9555A::boxClick(uint8_t reg, int bit, bool checked)
{
    const uint8_t mask = uint8_t(1u << bit);
    // Sets or clears one bit of the last accepted value. For example, m_last 0x0F with bit 7
    // ticked gives 0x8F; with bit 0 cleared it gives 0x0E.
    const uint8_t v = checked ? uint8_t(m_last[reg] | mask) : uint8_t(m_last[reg] & ~mask);
    m_edits[reg]->setByte(v);
    // Re-running the edit's change rule keeps a click on the same path as typing: m_last, the auto
    // write and the boxes all follow from it.
    editChange(reg);
}

void TfrmPCAL9555A::driveEditChange(int port)
{
    HexEdit* e = m_driveEdits[size_t(port)];
    // A drive word is acted on only once all four digits are present.
    if (e->text().size() != 4)
        return;
    const auto word = e->value();
    if (!word)
        return;
    m_lastDrive[size_t(port)] = uint16_t(*word);
    if (chbAutoWrite->isChecked())
        WriteWord(uint8_t(0x40 + 2 * port), uint8_t(*word & 0xFF), uint8_t(*word >> 8));
    for (int pin = 0; pin < 8; ++pin)
        m_drive[size_t(port)][size_t(pin)]->setCurrentIndex((*word >> (2 * pin)) & 3);
}

void TfrmPCAL9555A::driveComboChange(int port, int pin)
{
    QComboBox* c = m_drive[size_t(port)][size_t(pin)];
    // The shift is the Tag set in buildDriveGroup, 2 × pin.
    const int shift = c->property("Tag").toInt();
    uint16_t word = m_lastDrive[size_t(port)];
    // Replaces the pin's two bits in the last accepted word. For example, pin 3 (shift 6) set to
    // index 1 in 0xFFFF gives 0xFF7F. std::max turns an index of -1 into code 0.
    word = uint16_t((word & ~(3u << shift)) | (unsigned(std::max(0, c->currentIndex())) << shift));
    m_driveEdits[size_t(port)]->setValue(word);
    // The edit was just set, so the edit's change rule stores the word, writes it under auto write
    // and sets the lists.
    driveEditChange(port);
}

// ---- group reads and writes -------------------------------------------------------------

uint8_t TfrmPCAL9555A::ReadRegister(uint8_t first)
{
    // Routes the drive group to its two-word read, 0x4F to a single byte read, and every other
    // first register to a two-byte read shown across the pair.
    if (first == 0x40)
        return ReadRegister40();
    if (first == 0x4F) {
        const uint8_t status = ReadByte(0x4F);
        if (status == core::status::Success)
            showByte(0x4F, ReplyBuffer[1]);
        return status;
    }
    const uint8_t status = ReadWord(first);
    if (status == core::status::Success) {
        showByte(first, ReplyBuffer[1]);
        showByte(uint8_t(first + 1), ReplyBuffer[2]);
    }
    return status;
}

uint8_t TfrmPCAL9555A::ReadRegister40()
{
    // Both ports are read whatever the first gives; the first failure is
    // what the group reports, so Read All stops at it.
    uint8_t reported = core::status::Success;
    for (int port = 0; port < 2; ++port) {
        const uint8_t status = ReadWord(uint8_t(0x40 + 2 * port));
        if (status == core::status::Success)
            showDrive(port, uint16_t(ReplyBuffer[2] << 8 | ReplyBuffer[1]));
        else if (reported == core::status::Success)
            reported = status;
    }
    if (reported != core::status::Success)
        host().ErrorMessage(reported);
    return reported;
}

std::optional<uint8_t> TfrmPCAL9555A::writeDrive(int port)
{
    // A drive edit that is not a whole word is refused, never sent as a
    // mangled word.
    HexEdit* e = m_driveEdits[size_t(port)];
    // Only exactly four digits are parsed; a shorter or longer text counts as refused.
    const auto word = e->text().size() == 4 ? e->value() : std::nullopt;
    if (!word) {
        // Shows the hex error text for the edit's content and returns no status, which callers
        // treat as a stop.
        host().services().message(QString::fromStdString(core::hexErrorText(e->text().toStdString())));
        return std::nullopt;
    }
    // Sends the word as low byte then high byte to the port's first register.
    return WriteWord(uint8_t(0x40 + 2 * port), uint8_t(*word & 0xFF), uint8_t(*word >> 8));
}

std::optional<uint8_t> TfrmPCAL9555A::WriteRegister(uint8_t first)
{
    Services& services = host().services();
    if (first == 0x40) {
        // Both ports, the second whatever the first gave; a refused edit
        // stops there.
        const auto port0 = writeDrive(0);
        if (!port0)
            return std::nullopt;
        const auto port1 = writeDrive(1);
        if (!port1)
            return std::nullopt;
        // Reports port 0's status if it failed, otherwise port 1's.
        return *port0 != core::status::Success ? port0 : port1;
    }
    if (first == 0x4F) {
        // checkedByte yields no value for a bad edit (given the Services it may report that);
        // nothing is written then.
        const auto v = m_edits[0x4F]->checkedByte(services);
        if (!v)
            return std::nullopt;
        return WriteByte(0x4F, *v);
    }
    // Both edits of the pair are checked before either is written, so a bad second edit sends
    // nothing.
    const auto v0 = m_edits[first]->checkedByte(services);
    if (!v0)
        return std::nullopt;
    const auto v1 = m_edits[uint8_t(first + 1)]->checkedByte(services);
    if (!v1)
        return std::nullopt;
    return WriteWord(first, *v0, *v1);
}

void TfrmPCAL9555A::btnReadAllClick()
{
    // 0x40 reads both drive ports in one step; a failed status ends the sweep and the later groups
    // keep their shown values.
    for (uint8_t first : {0x00, 0x02, 0x04, 0x06, 0x40, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4F})
        if (ReadRegister(first) != core::status::Success)
            return;
}

void TfrmPCAL9555A::btnWriteAllClick()
{
    // The drive strength goes as two words, one step each.
    for (uint8_t first : {0x02, 0x04, 0x06, 0x40, 0x42, 0x44, 0x46, 0x48, 0x4A, 0x4F}) {
        const auto status = first == 0x40 || first == 0x42 ? writeDrive(first == 0x40 ? 0 : 1) : WriteRegister(first);
        if (!status || *status != core::status::Success)
            return;
    }
}

void TfrmPCAL9555A::btnHelpClick(int Tag)
{
    // Tags outside the kHelp range show nothing.
    if (Tag >= 0 && Tag < int(std::size(kHelp)))
        RegisterHelpDialog::showHelp(host().services(), this, kHelp[Tag]);
}

void TfrmPCAL9555A::cmbAddressChange()
{
    // Text that does not parse as an address leaves DeviceAddress unchanged.
    if (const auto a = core::parseAddressText(cmbAddress->currentText().toStdString()))
        DeviceAddress = *a;
}

void TfrmPCAL9555A::chbAutoWriteClick()
{
    // Only the caption follows the tick; whether edits write is read from isChecked at each
    // change.
    chbAutoWrite->setText(AutoWriteBox::captionFor(chbAutoWrite->isChecked()));
}

} // namespace i2c
