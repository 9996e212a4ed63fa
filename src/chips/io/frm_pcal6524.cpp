/*
 * Builds the register window for a 24-bit expander: six tab pages hold groups of hex edits, each
 * with eight check boxes or four two-bit lists per register, plus Device ID and Software Reset
 * panels. Each register's edit is kept in m_edits, its boxes in m_groups and its lists in
 * m_combos, all keyed by register number. RegisterShadow holds the last value that editChange
 * accepted. Box clicks edit bits of that shadow and go back through editChange, which also writes
 * to the chip when Auto Write is on. Reads land in ReplyBuffer (status at index 0, data from index
 * 1) and pass through showRead, which updates the widgets and can re-run editChange. Any failed
 * write clears Auto Write.
 */
#include "chips/io/frm_pcal6524.h"

#include "chips/io/expander_top_bar.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/io/register_help.h"
#include "chips/kit/device_id.h"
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace i2c {

namespace {

// Set on the register byte of every WriteRegisters call and of reads of more than one register, so
// one transfer covers consecutive registers: first register 0x04 is sent as 0x84.
constexpr uint8_t kAutoIncrement = 0x80;

// Facts for one group of three consecutive registers, one per port. ticked makes the boxes start
// all set (0xFF). helpTag indexes kHelp, and a null button name means that button is not built.
struct TripleFacts {
    int page;
    const char* caption;
    uint8_t first;
    const char* initial;
    bool editsReadOnly;
    bool boxesReadOnly;
    bool ticked;
    const char* readButton;    // nullptr: none
    const char* writeButton;   // nullptr: none
    int helpTag;
    const char* helpButton;
};

// Table order sets the column order on each page, because place() appends. No row uses page 1,
// which buildSix fills. Input, Interrupt Status and Input Status get only Read buttons, and
// Interrupt Clear gets only Write.
const TripleFacts kTriples[] = {
    {0, "Input", 0x00, "XX", true, true, false, "btnReadReg0", nullptr, 0, "btnHelpReg0"},
    {0, "Interrupt Clear", 0x68, "00", true, false, false, nullptr, "btnWrite68", 12, "btnHelpReg68"},
    {0, "Interrupt Status", 0x58, "00", true, true, false, "btnReadReg58", nullptr, 9, "btnHelpReg58"},
    {0, "Input Status", 0x6C, "XX", true, true, false, "btnReadReg6C", nullptr, 13, "btnHelpReg6C"},
    {2, "Output", 0x04, "FF", false, false, true, "btnReadRegister04", "btnWriteReg04", 1, "btnHelpReg2"},
    {2, "Polarity", 0x08, "00", false, false, false, "btnReadRegister08", "btnWriteReg08", 2, "btnHelpReg4"},
    {2, "Configuration", 0x0C, "FF", false, false, true, "btnReadRegister0C", "btnWriteReg0C", 3, "btnHelpReg6"},
    {2, "Input Latch", 0x48, "00", false, false, false, "btnReadRegister48", "btnWriteReg48", 5, "btnHelpReg44"},
    {3, "PU/PD Enable", 0x4C, "00", false, false, false, "btnReadRegister4C", "btnWriteReg4C", 6, "btnHelpReg46"},
    {3, "PU/PD Selection", 0x50, "FF", false, false, true, "btnReadRegister50", "btnWriteReg50", 7, "btnHelpReg50"},
    {3, "Interrupt Mask", 0x54, "FF", false, false, true, "btnReadRegister54", "btnWriteReg54", 8, "btnHelpReg54"},
    {4, "Individual Pin Output Config.", 0x70, "00", false, false, false, "btnReadRegister70", "btnWritePinConfig",
     14, "SpeedButton5"},
};

// Indexed by help tag: tag 12 opens the interrupt clear text. btnHelpClick ignores tags outside
// 0..16.
const RegisterHelp kHelp[] = {
    {"Input port registers (00h - 02h)", 120,
     "<p>The Input Port registers reflect the incoming logic levels of the pins, regardless of whether the pin "
     "is defined as an input or an output by the Configuration register. They are read-only; writes to them "
     "have no effect.</p>"},
    {"Output port registers (04h - 06h)", 140,
     "<p>The Output Port registers show the outgoing logic levels of the pins defined as outputs by the "
     "Configuration register. Bit values have no effect on pins defined as inputs. Reads return the value "
     "that was written, not the pin level.</p>"},
    {"Polarity inversion registers (08h - 0Ah)", 150,
     "<p>The Polarity Inversion registers allow polarity inversion of pins defined as inputs. A 1 inverts the "
     "polarity of the pin in the Input Port register; a 0 keeps the original polarity.</p>"},
    {"Configuration registers (0Ch - 0Eh)", 130,
     "<p>The Configuration registers set the direction of the I/O pins. A 1 makes the pin a high-impedance "
     "input; a 0 makes it an output.</p>"},
    {"Output drive strength registers (40h - 45h)", 180,
     "<p>Two bits per pin set the output drive level: 00b = 0.25x, 01b = 0.50x, 10b = 0.75x and 11b = 1x of "
     "the maximum drive capability of the I/O. Registers 40h/41h hold port 0, 42h/43h port 1 and 44h/45h "
     "port 2.</p>"},
    {"Input latch registers (48h - 4Ah)", 190,
     "<p>The Input Latch registers enable the latching of input pins. With the bit at 0 the input is not "
     "latched: if it returns to its former state before the Input Port register is read, the interrupt is "
     "cleared. With the bit at 1 the changed input is latched and the interrupt stays until the Input Port "
     "register is read, which clears it.</p>"},
    {"Pull-up/pull-down enable registers (4Ch - 4Eh)", 180,
     "<p>A 1 connects the pull-up or pull-down resistor selected by the Pull-up/Pull-down Selection register to "
     "the pin; a 0 disconnects it.</p>"},
    {"Pull-up/pull-down selection registers (50h - 52h)", 200,
     "<p>A 1 selects a 100 kOhm pull-up resistor for the pin; a 0 selects a 100 kOhm pull-down resistor. The "
     "selection takes effect while the resistor is enabled.</p>"},
    {"Interrupt mask registers (54h - 56h)", 260,
     "<p>The Interrupt Mask registers are 1 at power-on, so no interrupt is raised during start-up. A 0 enables "
     "the interrupt of that input pin; a 1 masks it, and the interrupt output is not asserted for it.</p>"},
    {"Interrupt status register (58h - 5Ah)", 150,
     "<p>The Interrupt Status registers are read-only and tell which input pin caused an interrupt: a 1 marks "
     "the source. Masked bits read 0.</p>"},
    {"Output port configuration register (5Ch)", 150,
     "<p>A 0 configures the outputs of a port as push-pull, a 1 as open-drain (bit 0 port 0, bit 1 port 1, "
     "bit 2 port 2). Program this register before the Configuration registers make pins outputs.</p>"},
    {"Interrupt edge registers (60h - 65h)", 150,
     "<p>Two bits per pin select what raises the pin's interrupt, together with its mask bit: level-triggered "
     "(a change from the state last read), rising edge, falling edge or any edge.</p>"},
    {"Interrupt clear registers (68h - 6Ah)", 150,
     "<p>The Interrupt Clear registers are write-only. Writing a 1 clears the interrupt of that pin; the bits "
     "read back as 0.</p>"},
    {"Input status registers (6Ch - 6Eh)", 120,
     "<p>The Input Status registers show the input levels like the Input Port registers, but reading them does "
     "not reset the interrupt logic.</p>"},
    {"Individual pin output configuration (70h - 72h)", 180,
     "<p>A 1 reverses the push-pull or open-drain setting of the port (register 5Ch) for that pin; a 0 keeps "
     "the port's setting.</p>"},
    {"Switch debounce enable registers (74h - 75h)", 120,
     "<p>A 1 connects the switch debounce logic to an input pin of port 0 or port 1.</p>"},
    {"Switch debounce count register (76h)", 120,
     "<p>The debounce time count for the port 0 and port 1 switches with debounce enabled.</p>"},
};

// Two-digit text of a byte. showRead compares an edit's text with this form, so it must match how
// the edits hold their values.
QString hex2(uint8_t v)
{
    return QString::fromStdString(core::hexByte(v));
}

// Edits that are completed on leaving.
bool padsOnExit(uint8_t reg)
{
    // Registers outside these ranges, among them 0x48-0x4A, 0x50-0x52 and 0x70-0x75, get
    // ExitRule::None. An edit left there with one digit stays that way, and editChange ignores it
    // because it acts only on two characters.
    return (reg >= 0x04 && reg <= 0x0E) || (reg >= 0x4C && reg <= 0x4E) || (reg >= 0x54 && reg <= 0x56) ||
           reg == 0x5C || reg == 0x76;
}

// A list's index is the two-bit field value: drive index 3 ("1.00") is 11b, and edge index 0 is
// level-triggered.
const QStringList kDriveItems{QStringLiteral("0.25"), QStringLiteral("0.50"), QStringLiteral("0.75"),
                              QStringLiteral("1.00")};
const QStringList kEdgeItems{QStringLiteral("level-triggered"), QStringLiteral("rising edge"),
                             QStringLiteral("falling edge"), QStringLiteral("any edge")};

} // namespace

// Builds every page, then connects the top-bar signals. The group builders also fill m_edits,
// m_groups and m_combos, which all later handlers look up.
TfrmPCAL6524::TfrmPCAL6524(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCAL6524"));
    setWindowTitle(QStringLiteral("PCAL6524 Ultra low-voltage translating 24-bit IO Expander"));
    // Power-on values of the registers with boxes.
    for (uint8_t r : {0x04, 0x05, 0x06, 0x0C, 0x0D, 0x0E, 0x50, 0x51, 0x52, 0x54, 0x55, 0x56})
        RegisterShadow[r] = 0xFF;

    // The top bar goes above the tab pages, and the pages take the remaining height.
    auto* outer = new QVBoxLayout(this);
    // The shared expander bar supplies the address list, Auto Write box and Read All / Write All
    // buttons. They are copied into members so that the handlers can reach them.
    const ExpanderTopBar bar =
        makeExpanderTopBar(this, kit::addressList({{0x40, 0x46}}), QStringLiteral("chbAutoWrite"));
    cmbAddress = bar.cmbAddress;
    chbAutoWrite = bar.autoWrite;
    btnWriteAll = bar.btnWriteAll;
    btnReadAll = bar.btnReadAll;
    outer->addLayout(bar.layout);

    pagRegisters = new QTabWidget(this);
    pagRegisters->setObjectName(QStringLiteral("pagRegisters"));
    const char* pages[] = {"0-02/58-5A/68-6Eh", "  40h-45h/60h-65h",  "04h-0Eh/48h-4Ah",
                           "4Ch-4Eh/50h-56h/5C", "        70h-76h", "         ID/Reset"};
    // Indexed by page number, which is kTriples' page field.
    std::array<QWidget*, 6> page{};
    std::array<QGridLayout*, 6> grid{};
    for (int p = 0; p < 6; ++p) {
        page[size_t(p)] = new QWidget(pagRegisters);
        grid[size_t(p)] = new QGridLayout(page[size_t(p)]);
        pagRegisters->addTab(page[size_t(p)], QString::fromLatin1(pages[p]));
    }
    // used[p] is the next free column in row 0 of page p. It ends as the column that gets the
    // stretch.
    std::array<int, 6> used{};
    // Each call puts one group in the next column of row 0, aligned to the top.
    const auto place = [&](int p, QWidget* w) {
        grid[size_t(p)]->addWidget(w, 0, used[size_t(p)]++, Qt::AlignTop);
    };
    for (int i = 0; i < int(std::size(kTriples)); ++i) {
        place(kTriples[i].page, buildTriple(page[size_t(kTriples[i].page)], i));
        // Output Config comes right after Interrupt Mask, so page 3 reads PU/PD Enable, PU/PD
        // Selection, Interrupt Mask, Output Config.
        if (kTriples[i].first == 0x54)
            place(3, buildOutputConfig(page[3]));
    }
    // Page 1 stacks its two six-register groups in rows 0 and 1 of column 0 without place().
    // used[1] is therefore set by hand so the stretch goes to column 1.
    grid[1]->addWidget(buildSix(page[1], 0x40), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid[1]->addWidget(buildSix(page[1], 0x60), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    used[1] = 1;
    place(4, buildDebounce(page[4]));
    place(4, buildDebounceCount(page[4]));
    place(5, buildIdReset(page[5]));
    // Stretching the column after the last group and row 2 keeps the groups packed at the top
    // left.
    for (int p = 0; p < 6; ++p) {
        grid[size_t(p)]->setColumnStretch(used[size_t(p)], 1);
        grid[size_t(p)]->setRowStretch(2, 1);
    }
    outer->addWidget(pagRegisters, 1);
    pagRegisters->setCurrentIndex(0);

    // Each address choice updates DeviceAddress, which all register transfers use.
    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCAL6524::cmbAddressChange);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &TfrmPCAL6524::chbAutoWriteClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCAL6524::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCAL6524::btnWriteAllClick);
}

// The tag is stored as the "Tag" property and captured by the click handler, which opens
// kHelp[tag].
QWidget* TfrmPCAL6524::helpButton(QWidget* parent, const QString& name, int tag)
{
    auto* help = new QToolButton(parent);
    help->setObjectName(name);
    help->setText(QStringLiteral("?"));
    help->setProperty("Tag", tag);
    connect(help, &QToolButton::clicked, this, [this, tag] { btnHelpClick(tag); });
    return help;
}

// Every register widget starts here. The edit is kept in m_edits under its register, and later
// code uses operator[] on that map, assuming the entry exists. Only registers whose rule is
// Writing are wired to editChange. Display and None registers change only through showRead,
// comboChange or explicit writes.
HexEdit* TfrmPCAL6524::makeEdit(QWidget* parent, uint8_t reg, const QString& initial, bool readOnly)
{
    auto* e = new HexEdit(parent, 2);
    e->setObjectName(QStringLiteral("edtRegister%1").arg(QString::fromStdString(core::hexText(reg, 1))));
    e->setProperty("Tag", reg);
    e->setText(initial);
    e->setReadOnly(readOnly);
    // Whether leaving the edit completes its text depends only on the register (see padsOnExit).
    e->setExitRule(padsOnExit(reg) ? HexEdit::ExitRule::Pad : HexEdit::ExitRule::None);
    e->setMaximumWidth(48);
    m_edits[reg] = e;
    if (ruleOf(reg) == Rule::Writing)
        connect(e, &HexEdit::userChanged, this, [this, reg] { editChange(reg); });
    return e;
}

// Captions run from bit 7 down to 0 as "port.bit", so port 1 gives "1.7" ... "1.0". The view is
// kept in m_groups for editChange to update. Read-only views get no click handler.
kit::BitView* TfrmPCAL6524::makeBoxes(QWidget* parent, uint8_t reg, int port, bool readOnly, bool ticked)
{
    auto* boxes = new kit::BitView(8, parent);
    boxes->setObjectName(QStringLiteral("chb0x%1").arg(hex2(reg)));
    boxes->setProperty("Tag", reg);
    QStringList captions;
    for (int bit = 7; bit >= 0; --bit)
        captions << QStringLiteral("%1.%2").arg(port).arg(bit);
    boxes->setItemCaptions(captions);
    boxes->setBoxNamePrefix(QStringLiteral("chb0x%1_").arg(hex2(reg)));
    // The starting state matches the power-on values the constructor puts in RegisterShadow for
    // the ticked rows (0x04-06, 0x0C-0E, 0x50-52, 0x54-56). The first click therefore changes only
    // one bit of what is shown.
    boxes->setValue(ticked ? 0xFF : 0x00);
    boxes->setReadOnly(readOnly);
    m_groups[reg] = boxes;
    if (!readOnly)
        connect(boxes, &kit::BitView::bitClicked, this, [this, reg](int bit, bool checked) { boxClick(reg, bit, checked); });
    return boxes;
}

// Lays out one kTriples row: help button in row 0, the three edits in row 1, the three box panels
// in row 2, and buttons in row 3. Registers first, first+1 and first+2 are ports 0, 1 and 2.
QWidget* TfrmPCAL6524::buildTriple(QWidget* page, int index)
{
    const TripleFacts& f = kTriples[index];
    auto* g = new QGroupBox(QString::fromLatin1(f.caption), page);
    g->setObjectName(QStringLiteral("grb%1").arg(hex2(f.first)));
    auto* layout = new QGridLayout(g);
    layout->addWidget(helpButton(g, QString::fromLatin1(f.helpButton), f.helpTag), 0, 2, Qt::AlignRight);
    for (int k = 0; k < 3; ++k) {
        const uint8_t reg = uint8_t(f.first + k);
        layout->addWidget(makeEdit(g, reg, QString::fromLatin1(f.initial), f.editsReadOnly), 1, k);
        // Read-only registers show their boxes on a disabled panel.
        auto* panel = new QWidget(g);
        panel->setEnabled(!f.boxesReadOnly);
        auto* pl = new QVBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(makeBoxes(panel, reg, k, f.boxesReadOnly, f.ticked));
        layout->addWidget(panel, 2, k);
    }
    auto* buttons = new QHBoxLayout;
    const uint8_t first = f.first;
    // Buttons are built only when the table names them, and each carries the group's first
    // register as its tag.
    if (f.readButton) {
        auto* read = kit::makeButton(g, QString::fromLatin1(f.readButton), QStringLiteral("Read"));
        read->setProperty("Tag", first);
        buttons->addWidget(read);
        // One transfer reads all three registers of the group.
        connect(read, &QPushButton::clicked, this, [this, first] { Read3Reg(first); });
    }
    if (f.writeButton) {
        auto* write = kit::makeButton(g, QString::fromLatin1(f.writeButton), QStringLiteral("Write"));
        write->setProperty("Tag", first);
        buttons->addWidget(write);
        connect(write, &QPushButton::clicked, this, [this, first] { Write3Reg(first); });
    }
    layout->addLayout(buttons, 3, 0, 1, 3);
    return g;
}

// Lays out the drive-strength (0x40-0x45) or interrupt-edge (0x60-0x65) group, where each register
// holds four pins at two bits each. Register k covers port k/2, pins 0-3 when k is even and pins
// 4-7 when k is odd. For k = 3 that is register 0x43 with pins 1.4 to 1.7.
QWidget* TfrmPCAL6524::buildSix(QWidget* page, uint8_t first)
{
    const bool drive = first == 0x40;
    auto* g = new QGroupBox(drive ? QStringLiteral("Output Drive Strength (0x40 - 0x45)")
                                  : QStringLiteral("Interrupt Edge (0x60 - 0x65)"),
                            page);
    g->setObjectName(QStringLiteral("grb%1").arg(hex2(first)));
    auto* layout = new QGridLayout(g);
    layout->addWidget(helpButton(g, drive ? QStringLiteral("btnHelpReg8") : QStringLiteral("btnHelpReg60"),
                                 drive ? 4 : 11),
                      0, 11, Qt::AlignRight);
    // Per register: its edit, then its four lists, highest pin first, each
    // with the pin's name on its left.
    for (int k = 0; k < 6; ++k) {
        const uint8_t reg = uint8_t(first + k);
        // The edits are read-only, so values change only through the lists or a read. FF and 00
        // match the initial list choices: all "1.00" (11b in every field) and all level-triggered.
        layout->addWidget(makeEdit(g, reg, drive ? QStringLiteral("FF") : QStringLiteral("00"), true), 1, 2 * k, 1, 2);
        std::array<QComboBox*, 4> combos{};
        for (int j = 3; j >= 0; --j) {
            // j is the two-bit field inside the register, and pin is its pin number within the
            // port.
            const int pin = (k % 2) * 4 + j;
            // Row 2 + (3 - j) puts field 3, the highest pin, at the top.
            layout->addWidget(new QLabel(QStringLiteral("%1.%2").arg(k / 2).arg(pin), g), 2 + (3 - j), 2 * k);
            auto* c = new QComboBox(g);
            // Named from the register's last two hex digits and the field, as in cmb433 for
            // register 0x43, field 3.
            c->setObjectName(QStringLiteral("cmb%1%2").arg(QString::fromStdString(core::hexText(reg, 2)).right(2)).arg(j));
            c->setProperty("Tag", reg);
            c->addItems(drive ? kDriveItems : kEdgeItems);
            c->setCurrentIndex(drive ? 3 : 0);
            layout->addWidget(c, 2 + (3 - j), 2 * k + 1);
            combos[size_t(j)] = c;
            // activated fires only on a user's choice. showRead's setCurrentIndex calls therefore
            // never start a write.
            connect(c, &QComboBox::activated, this, [this, reg] { comboChange(reg); });
        }
        // Stored by field, so entry j controls bits 2j and 2j+1.
        m_combos[reg] = combos;
    }
    auto* buttons = new QHBoxLayout;
    auto* read = kit::makeButton(g, drive ? QStringLiteral("btnReadReg40") : QStringLiteral("btnReadReg60"),
                            QStringLiteral("Read"));
    auto* write = kit::makeButton(g, drive ? QStringLiteral("btnWriteReg40") : QStringLiteral("btnWriteReg60"),
                             QStringLiteral("Write"));
    buttons->addWidget(read);
    buttons->addWidget(write);
    layout->addLayout(buttons, 6, 0, 1, 12);
    // Read fills all six registers from one transfer. Write sends the six edit values in one
    // auto-increment transfer.
    connect(read, &QPushButton::clicked, this, [this, first] { readSix(first); });
    connect(write, &QPushButton::clicked, this, [this, first] { WriteRegisters(first, 6); });
    return g;
}

// Register 0x5C alone, with edit and boxes captioned as port 0. Read and Write transfer just that
// byte.
QWidget* TfrmPCAL6524::buildOutputConfig(QWidget* page)
{
    auto* g = new QGroupBox(QStringLiteral("Output Config"), page);
    g->setObjectName(QStringLiteral("grb5C"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(helpButton(g, QStringLiteral("btnHelpReg5C"), 10), 0, 1, Qt::AlignRight);
    layout->addWidget(makeEdit(g, 0x5C, QStringLiteral("00"), false), 1, 0);
    layout->addWidget(makeBoxes(g, 0x5C, 0, false, false), 2, 0);
    auto* read = kit::makeButton(g, QStringLiteral("btnReadRegister5C"), QStringLiteral("Read"));
    auto* write = kit::makeButton(g, QStringLiteral("btnWriteReg5C"), QStringLiteral("Write"));
    layout->addWidget(read, 3, 0);
    layout->addWidget(write, 3, 1);
    connect(read, &QPushButton::clicked, this, [this] { readSingle(0x5C); });
    connect(write, &QPushButton::clicked, this, [this] { writeSingle(0x5C); });
    return g;
}

// Registers 0x74 and 0x75, for ports 0 and 1. Write sends both in one transfer, and Read goes
// through read74.
QWidget* TfrmPCAL6524::buildDebounce(QWidget* page)
{
    auto* g = new QGroupBox(QStringLiteral("Switch Debounce Enable"), page);
    g->setObjectName(QStringLiteral("grb74"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(helpButton(g, QStringLiteral("SpeedButton6"), 15), 0, 1, Qt::AlignRight);
    for (int k = 0; k < 2; ++k) {
        layout->addWidget(makeEdit(g, uint8_t(0x74 + k), QStringLiteral("00"), false), 1, k);
        layout->addWidget(makeBoxes(g, uint8_t(0x74 + k), k, false, false), 2, k);
    }
    auto* read = kit::makeButton(g, QStringLiteral("btnReadRegister74"), QStringLiteral("Read"));
    auto* write = kit::makeButton(g, QStringLiteral("btnWriteReg74"), QStringLiteral("Write"));
    layout->addWidget(read, 3, 0);
    layout->addWidget(write, 3, 1);
    connect(read, &QPushButton::clicked, this, [this] { read74(); });
    connect(write, &QPushButton::clicked, this, [this] { WriteRegisters(0x74, 2); });
    return g;
}

// Register 0x76 has an edit but no boxes. Its rule is None, so typing never writes; only Write or
// Write All sends it.
QWidget* TfrmPCAL6524::buildDebounceCount(QWidget* page)
{
    auto* g = new QGroupBox(QStringLiteral("Debounce Count"), page);
    g->setObjectName(QStringLiteral("grb76"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(helpButton(g, QStringLiteral("btnHelpReg4F"), 16), 0, 1, Qt::AlignRight);
    layout->addWidget(makeEdit(g, 0x76, QStringLiteral("00"), false), 1, 0);
    auto* read = kit::makeButton(g, QStringLiteral("btnReadRegister76"), QStringLiteral("Read"));
    auto* write = kit::makeButton(g, QStringLiteral("btnWriteReg76"), QStringLiteral("Write"));
    layout->addWidget(read, 2, 0);
    layout->addWidget(write, 2, 1);
    connect(read, &QPushButton::clicked, this, [this] { readSingle(0x76); });
    connect(write, &QPushButton::clicked, this, [this] { writeSingle(0x76); });
    return g;
}

// Device ID shows the three raw bytes in sunken labels and the decoded fields below them. Software
// Reset holds one Send button.
QWidget* TfrmPCAL6524::buildIdReset(QWidget* page)
{
    auto* box = new QWidget(page);
    auto* layout = new QVBoxLayout(box);
    auto* id = new QGroupBox(QStringLiteral("Device ID"), box);
    id->setObjectName(QStringLiteral("grbDeviceID"));
    auto* idl = new QGridLayout(id);
    for (int i = 0; i < 3; ++i) {
        DeviceID[size_t(i)] = new QLabel(QStringLiteral("??"), id);
        DeviceID[size_t(i)]->setObjectName(QStringLiteral("DeviceID%1").arg(i));
        DeviceID[size_t(i)]->setFrameShape(QFrame::Panel);
        DeviceID[size_t(i)]->setFrameShadow(QFrame::Sunken);
        DeviceID[size_t(i)]->setMinimumWidth(32);
        DeviceID[size_t(i)]->setAlignment(Qt::AlignCenter);
        idl->addWidget(DeviceID[size_t(i)], 0, i);
    }
    lblManufacturer = new QLabel(QStringLiteral("Manufacturer ID : xxxxxxxxxxxx"), id);
    lblManufacturer->setObjectName(QStringLiteral("lblManufacturer"));
    lblPartID = new QLabel(QStringLiteral("Part ID : xxxxxxxxx"), id);
    lblPartID->setObjectName(QStringLiteral("lblPartID"));
    lblRev = new QLabel(QStringLiteral("Revision : xxx"), id);
    lblRev->setObjectName(QStringLiteral("lblRev"));
    idl->addWidget(lblManufacturer, 1, 0, 1, 4);
    idl->addWidget(lblPartID, 2, 0, 1, 4);
    idl->addWidget(lblRev, 3, 0, 1, 4);
    auto* read = kit::makeButton(id, QStringLiteral("btnReadDeviceID"), QStringLiteral("Read"));
    idl->addWidget(read, 0, 3);
    connect(read, &QPushButton::clicked, this, &TfrmPCAL6524::btnReadDeviceIDClick);
    layout->addWidget(id);

    auto* reset = new QGroupBox(QStringLiteral("Software Reset"), box);
    reset->setObjectName(QStringLiteral("grbSoftwareReset"));
    auto* rl = new QHBoxLayout(reset);
    auto* text = new QLabel(QStringLiteral("The Software Reset Call allows all the devices on the I2C-bus to be "
                                           "reset to the power-up state."),
                            reset);
    text->setWordWrap(true);
    rl->addWidget(text, 1);
    auto* send = kit::makeButton(reset, QStringLiteral("btnReset"), QStringLiteral("Send"));
    rl->addWidget(send);
    connect(send, &QPushButton::clicked, this, &TfrmPCAL6524::btnResetClick);
    layout->addWidget(reset);
    layout->addStretch(1);
    box->setMinimumWidth(420);
    return box;
}

// Returns nullptr when the register has no edit. Unlike operator[], this adds no entry.
HexEdit* TfrmPCAL6524::edit(uint8_t reg) const
{
    const auto it = m_edits.find(reg);
    return it == m_edits.end() ? nullptr : it->second;
}

kit::BitView* TfrmPCAL6524::checkGroup(uint8_t reg) const
{
    const auto it = m_groups.find(reg);
    return it == m_groups.end() ? nullptr : it->second;
}

// Returns nullptr when the register has no lists. k must be 0..3, since it is not checked.
QComboBox* TfrmPCAL6524::combo(uint8_t reg, int k) const
{
    const auto it = m_combos.find(reg);
    return it == m_combos.end() ? nullptr : it->second[size_t(k)];
}

// Display registers are inputs and status registers, shown only. Writing registers are the ones
// the user edits, and typing in them can reach the chip. Everything else, such as 0x40-0x45,
// 0x60-0x65 and 0x76, is None. For example, 0x5A is Display, 0x50 is Writing and 0x76 is None.
TfrmPCAL6524::Rule TfrmPCAL6524::ruleOf(uint8_t reg) const
{
    if (reg <= 0x02 || (reg >= 0x58 && reg <= 0x5A) || (reg >= 0x6C && reg <= 0x6E))
        return Rule::Display;
    if ((reg >= 0x04 && reg <= 0x0E) || (reg >= 0x48 && reg <= 0x56) || reg == 0x5C || (reg >= 0x68 && reg <= 0x6A) ||
        (reg >= 0x70 && reg <= 0x75))
        return Rule::Writing;
    return Rule::None;
}

// ---- transfers -----------------------------------------------------------------------------

uint8_t TfrmPCAL6524::WriteByte(uint8_t subaddress, uint8_t databyte)
{
    // Unlike WriteRegisters, this does not pass the status to the host. A failure only clears Auto
    // Write, so later edits stay local until the user turns it back on.
    const uint8_t status = m_bus.I2CWriteByte(DeviceAddress, subaddress, databyte);
    if (status != core::status::Success)
        chbAutoWrite->setAutoWrite(false);
    return status;
}

// Returns nullopt when an edit refuses its value, and the bus status otherwise. For first 0x04 and
// count 3, the payload is {0x84, value of 0x04, value of 0x05, value of 0x06}.
std::optional<uint8_t> TfrmPCAL6524::WriteRegisters(uint8_t first, int count)
{
    // Every value is checked first; a refused edit sends nothing of this write.
    std::vector<uint8_t> payload{uint8_t(first | kAutoIncrement)};
    for (int k = 0; k < count; ++k) {
        const auto v = m_edits[uint8_t(first + k)]->checkedByte(host().services());
        if (!v)
            return std::nullopt;
        payload.push_back(*v);
    }
    // Exactly the register byte and the values: nothing is sent past them.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(DeviceAddress), payload), 0);
    // The host gets the status whether or not the write succeeded. A failure also clears Auto
    // Write.
    host().ErrorMessage(reply.status);
    if (reply.status != core::status::Success)
        chbAutoWrite->setAutoWrite(false);
    return reply.status;
}

uint8_t TfrmPCAL6524::ReadRegisters(uint8_t first, int count)
{
    // A single register is read without the auto-increment bit. Callers take the data from
    // ReplyBuffer[1] through ReplyBuffer[count].
    const uint8_t sub = count > 1 ? uint8_t(first | kAutoIncrement) : first;
    if (count == 1)
        m_bus.I2CReadByte(DeviceAddress, sub, ReplyBuffer);
    else
        m_bus.I2CReadArray(DeviceAddress, sub, count, ReplyBuffer);
    // The status byte the bus call left at the front of the buffer.
    return ReplyBuffer[0];
}

// ---- change rules ----------------------------------------------------------------------------

void TfrmPCAL6524::editChange(uint8_t reg)
{
    // Acts only when the edit holds exactly two characters that parse. Typing "3" does nothing,
    // while "3C" stores 0x3C in the shadow, writes it when allowed and sets the boxes to
    // 00111100b.
    HexEdit* e = m_edits[reg];
    if (e->text().size() != 2)
        return;
    const auto v = e->byteValue();
    if (!v)
        return;
    RegisterShadow[reg] = *v;
    // showRead also calls this for Display registers, so the rule is checked again here. Those
    // registers update their shadow and boxes but never write.
    if (ruleOf(reg) == Rule::Writing && chbAutoWrite->isChecked())
        WriteByte(reg, *v);
    // Registers without boxes, such as the six-register groups, skip this step.
    if (kit::BitView* b = checkGroup(reg))
        b->setValue(*v);
}

void TfrmPCAL6524::boxClick(uint8_t reg, int bit, bool checked)
{
    // The new value comes from RegisterShadow, not the edit text, so a half-typed edit is
    // overwritten. With shadow 0xFF, clearing bit 2 uses mask 0x04 and gives 0xFB.
    const uint8_t mask = uint8_t(1u << bit);
    const uint8_t v = checked ? uint8_t(RegisterShadow[reg] | mask) : uint8_t(RegisterShadow[reg] & ~mask);
    m_edits[reg]->setByte(v);
    // Called directly so that the shadow, the Auto Write write and the boxes all follow the click.
    editChange(reg);
}

void TfrmPCAL6524::comboChange(uint8_t reg)
{
    const auto& c = m_combos[reg];
    int v = 0;
    // List k fills bits 2k and 2k+1. Indices 2, 1, 0, 3 for fields 0 to 3 give 10b | 01b<<2 |
    // 00b<<4 | 11b<<6 = 0xC6. An index of -1 (nothing chosen) counts as 0.
    for (int k = 0; k < 4; ++k)
        v |= std::max(0, c[size_t(k)]->currentIndex()) << (2 * k);
    // This path neither touches RegisterShadow nor checks ruleOf. With Auto Write on, the packed
    // byte is written straight away.
    m_edits[reg]->setByte(uint8_t(v));
    if (chbAutoWrite->isChecked())
        WriteByte(reg, uint8_t(v));
}

// Shows a value read from the chip. For list registers it also sets the four lists and stops
// there, with no write back.
void TfrmPCAL6524::showRead(uint8_t reg, uint8_t value)
{
    HexEdit* e = m_edits[reg];
    const QString text = hex2(value);
    const bool changed = e->text() != text;
    e->setText(text);
    if (m_combos.count(reg)) {
        for (int k = 0; k < 4; ++k)
            m_combos[reg][size_t(k)]->setCurrentIndex((value >> (2 * k)) & 3);
        return;
    }
    // The edit's change rule runs as for a typed value: with Auto Write on,
    // a writing group's value goes back to the chip.
    if (changed && ruleOf(reg) != Rule::None)
        editChange(reg);
}

uint8_t TfrmPCAL6524::Read3Reg(uint8_t RegNumber)
{
    // One auto-increment read of three registers. On failure the edits keep their old values.
    const uint8_t status = ReadRegisters(RegNumber, 3);
    if (status == core::status::Success) {
        // The three data bytes are copied out before showRead runs, since showRead may start
        // writes.
        const uint8_t data[3] = {ReplyBuffer[1], ReplyBuffer[2], ReplyBuffer[3]};
        for (int k = 0; k < 3; ++k)
            showRead(uint8_t(RegNumber + k), data[k]);
    }
    return status;
}

std::optional<uint8_t> TfrmPCAL6524::Write3Reg(uint8_t RegNumber)
{
    return WriteRegisters(RegNumber, 3);
}

uint8_t TfrmPCAL6524::readSix(uint8_t first)
{
    // Same as Read3Reg for six registers. The data sit at ReplyBuffer[1] to ReplyBuffer[6].
    const uint8_t status = ReadRegisters(first, 6);
    if (status == core::status::Success) {
        uint8_t data[6];
        std::copy(ReplyBuffer + 1, ReplyBuffer + 7, data);
        for (int k = 0; k < 6; ++k)
            showRead(uint8_t(first + k), data[k]);
    }
    return status;
}

uint8_t TfrmPCAL6524::read74()
{
    // Three registers are read; the debounce count (0x76) is not shown.
    const uint8_t status = ReadRegisters(0x74, 3);
    if (status == core::status::Success) {
        const uint8_t d0 = ReplyBuffer[1], d1 = ReplyBuffer[2];
        showRead(0x74, d0);
        showRead(0x75, d1);
    }
    return status;
}

// The single byte lands at ReplyBuffer[1], after the status.
uint8_t TfrmPCAL6524::readSingle(uint8_t reg)
{
    const uint8_t status = ReadRegisters(reg, 1);
    if (status == core::status::Success)
        showRead(reg, ReplyBuffer[1]);
    return status;
}

std::optional<uint8_t> TfrmPCAL6524::writeSingle(uint8_t reg)
{
    // Returns nullopt, sending nothing, when the edit refuses its value.
    const auto v = m_edits[reg]->checkedByte(host().services());
    if (!v)
        return std::nullopt;
    return WriteByte(reg, *v);
}

void TfrmPCAL6524::btnReadAllClick()
{
    // Auto Write stays as it is: writing groups are written back as read.
    const std::vector<std::function<uint8_t()>> steps{
        [this] { return Read3Reg(0x00); }, [this] { return Read3Reg(0x04); }, [this] { return Read3Reg(0x08); },
        [this] { return Read3Reg(0x0C); }, [this] { return readSix(0x40); },  [this] { return Read3Reg(0x48); },
        [this] { return Read3Reg(0x4C); }, [this] { return Read3Reg(0x50); }, [this] { return Read3Reg(0x54); },
        [this] { return Read3Reg(0x58); }, [this] { return readSingle(0x5C); }, [this] { return readSix(0x60); },
        [this] { return Read3Reg(0x6C); }, [this] { return Read3Reg(0x70); }, [this] { return read74(); },
        [this] { return readSingle(0x76); },
    };
    // Stops at the first failing read. Groups later in the list keep their previous values.
    for (const auto& step : steps)
        if (step() != core::status::Success)
            return;
}

void TfrmPCAL6524::btnWriteAllClick()
{
    // The Input, Interrupt Status and Input Status groups are left out. Interrupt Clear is
    // included, so its edits' values are sent as well.
    const std::vector<std::function<std::optional<uint8_t>()>> steps{
        [this] { return Write3Reg(0x04); },          [this] { return Write3Reg(0x08); },
        [this] { return Write3Reg(0x0C); },          [this] { return WriteRegisters(0x40, 6); },
        [this] { return Write3Reg(0x48); },          [this] { return Write3Reg(0x4C); },
        [this] { return Write3Reg(0x50); },          [this] { return Write3Reg(0x54); },
        [this] { return writeSingle(0x5C); },        [this] { return WriteRegisters(0x60, 6); },
        [this] { return Write3Reg(0x68); },          [this] { return Write3Reg(0x70); },
        [this] { return WriteRegisters(0x74, 2); },  [this] { return writeSingle(0x76); },
    };
    for (const auto& step : steps) {
        const auto status = step();
        // Stops at the first refused edit or failed transfer. Registers written before it keep
        // their new values on the chip.
        if (!status || *status != core::status::Success)
            return;
    }
}

void TfrmPCAL6524::btnReadDeviceIDClick()
{
    // Uses the combo text itself rather than DeviceAddress. Text that does not parse reads
    // nothing.
    const auto address = core::parseAddressText(cmbAddress->currentText().toStdString());
    if (!address)
        return;
    // Write 0xF8 and the target's address, repeated START, 3 bytes from 0xF9.
    uint8_t buffer[4] = {};
    m_bus.I2CReadArray(kit::kDeviceIdAddress, uint8_t(*address | 1), kit::kDeviceIdLength, buffer);
    // buffer[0] is the status. On failure every label keeps its earlier text.
    if (buffer[0] != core::status::Success)
        return;
    const kit::DeviceId id = kit::decodeDeviceId(buffer[1], buffer[2], buffer[3]);
    // The raw bytes use hex2, while the decoded fields use 3, 3 and 1 digits.
    for (int i = 0; i < 3; ++i)
        DeviceID[size_t(i)]->setText(hex2(buffer[1 + i]));
    // This window writes its fields with "0x" in front.
    lblManufacturer->setText(
        QStringLiteral("Manufacturer ID : 0x%1").arg(QString::fromStdString(core::hexText(id.manufacturer, 3))));
    lblPartID->setText(QStringLiteral("Part ID : 0x%1").arg(QString::fromStdString(core::hexText(id.part, 3))));
    lblRev->setText(QStringLiteral("Revision : 0x%1").arg(QString::fromStdString(core::hexText(id.revision, 1))));
}

void TfrmPCAL6524::btnResetClick()
{
    // The general call with 0x06: every device that takes it resets.
    const auto reply = m_bus.transact(core::i2c::write(0x00, {0x06}), 0);
    host().ErrorMessage(reply.status);
}

void TfrmPCAL6524::btnHelpClick(int Tag)
{
    // Tags outside the table are ignored.
    if (Tag >= 0 && Tag < int(std::size(kHelp)))
        RegisterHelpDialog::showHelp(host().services(), this, kHelp[Tag]);
}

void TfrmPCAL6524::cmbAddressChange()
{
    // Text that does not parse leaves DeviceAddress as it was.
    if (const auto a = core::parseAddressText(cmbAddress->currentText().toStdString()))
        DeviceAddress = *a;
}

void TfrmPCAL6524::chbAutoWriteClick()
{
    // Only the caption changes here. The other code reads the box's checked state when it decides
    // whether to write.
    chbAutoWrite->setText(AutoWriteBox::captionFor(chbAutoWrite->isChecked()));
}

} // namespace i2c
