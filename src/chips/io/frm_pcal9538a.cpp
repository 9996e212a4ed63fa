/*
 * Builds and runs the window for an 8-bit I/O expander. Each register gets a group with a hex
 * edit, check boxes or drive-strength lists, and Read/Write buttons, all kept in heap-held Group
 * records that the signal lambdas refer to. An edit's change rule copies its byte into the boxes
 * or lists and, with Auto Write ticked, writes the register. Box clicks set the edit's byte first
 * and then run that rule; list choices set the edit and write directly. Reads put the chip's byte
 * into the edit and run the rule only when the text changed, so with Auto Write on a read can
 * write back. The 40h group holds two edits, for 40h and 41h, which are read and written as a
 * pair.
 */
#include "chips/io/frm_pcal9538a.h"

#include "chips/io/expander_top_bar.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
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
#include <QSpacerItem>
#include <QVBoxLayout>

namespace i2c {

namespace {

// The item index equals the two-bit field value of one pin, so index 3, "1.00", stands for bits
// 11.
const QStringList kDriveItems{QStringLiteral("0.25"), QStringLiteral("0.50"), QStringLiteral("0.75"),
                              QStringLiteral("1.00")};

QString regName(uint8_t reg)
{
    return QString::fromStdString(core::hexText(reg, 1));
}

} // namespace

TfrmPCAL9538A::TfrmPCAL9538A(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCAL9538A"));
    setWindowTitle(QStringLiteral("PCAL6408A/PCAL9538/PCAL9554 8-bit Low Voltage I/O Expander"));
    auto* outer = new QVBoxLayout(this);
    // Narrow margins: the window fits the start size maximised.
    outer->setContentsMargins(4, 4, 4, 4);

    const ExpanderTopBar bar = makeExpanderTopBar(this, kit::addressList({{0xE0, 0xE6}}), QStringLiteral("chbAuto"));
    cmbAddress = bar.cmbAddress;
    chbAuto = bar.autoWrite;
    btnWriteAll = bar.btnWriteAll;
    btnReadAll = bar.btnReadAll;
    outer->addLayout(bar.layout);

    // One row per group in display order. The 0x40 row carries only its register number, because
    // buildDriveGroup lays out its own texts.
    struct Facts {
        uint8_t reg;
        const char* caption;
        const char* title;
        const char* bits;
        const char* edit;
        const char* initial;
        const char* prefix;
        const char* on;
        const char* off;
        bool readOnly;
    };
    static const Facts facts[] = {
        {0x00, "Register 0h", "Input", "I7 I6 I5 I4 I3 I2 I1 I0", "edtRead", "", "chbReg0", "High", "Low", true},
        {0x01, "Register 1h", "Output", "O7 O6 O5 O4 O3 O2 O1 O0", "edtOutput", "FF", "chbReg1", "High", "Low", false},
        {0x02, "Register 2h", "Polarity", "N7 N6 N5 N4 N3 N2 N1 N0", "edtPolarity", "00", "chbReg2", "Inverted",
         "Not Inverted", false},
        {0x03, "Register 3h", "Configuration", "C7 C6 C5 C4 C3 C2 C1 C0", "edtConfig", "FF", "chbReg3", "Input",
         "Output", false},
        {0x40, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false},
        {0x42, "Register 42h", "Input Latch", "L7 L6 L5 L4 L3 L2 L1 L0", "edt42", "00", "chbL", "Latched",
         "Not Latched", false},
        {0x43, "Register 43h", "PU/PD Enable", "PE7 PE6 PE5 PE4 PE3 PE2 PE1 PE0", "edt43", "00", "chbPE", "Enabled",
         "Disabled", false},
        {0x44, "Register 44h", "PU/PD Select", "PUD7 PUD6 PUD5 PUD4 PUD3 PUD2 PUD1 PUD0", "edt44", "FF", "chbPUD",
         "Pull-up", "Pull-down", false},
        {0x45, "Register 45h", "Int. Mask", "M7 M6 M5 M4 M3 M2 M1 M0", "edt45", "FF", "chbM", "Masked", "Unmasked",
         false},
        {0x46, "Register 46", "Int. Status", "S7 S6 S5 S4 S3 S2 S1 S0", "edt46", "00", "chbS", "Int.", "No Int.", true},
        {0x4F, "Register 4Fh", "Output Configuration", "ODEN0", "edt4F", "00", "chbODEN", "Open-Drain", "Push-pull",
         false},
    };
    auto* grid = new QGridLayout;
    int i = 0;
    for (const Facts& f : facts) {
        // Each Group lives on the heap because the lambdas connected in buildGroup and
        // buildDriveGroup keep a reference to it. When m_groups grows, only the unique_ptr moves
        // and the Group's address stays the same.
        auto g = std::make_unique<Group>();
        g->reg = f.reg;
        g->on = QString::fromLatin1(f.on);
        g->off = QString::fromLatin1(f.off);
        QWidget* w = f.reg == 0x40 ? buildDriveGroup(*g)
                                   : buildGroup(*g, f.caption, f.title, f.bits, f.edit, f.initial, f.prefix, f.readOnly);
        // Six groups per row: the eleven groups fill row 0 with six and row 1 with five. The
        // stretch on column 6 keeps them packed to the left.
        grid->addWidget(w, i / 6, i % 6, Qt::AlignTop);
        ++i;
        m_groups.push_back(std::move(g));
    }
    grid->setColumnStretch(6, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCAL9538A::cmbAddressChange);
    connect(chbAuto, &QCheckBox::clicked, this, &TfrmPCAL9538A::chbAutoClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCAL9538A::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCAL9538A::btnWriteAllClick);
}

QWidget* TfrmPCAL9538A::buildGroup(Group& g, const char* caption, const char* title, const char* bits,
                                   const char* editName, const char* initial, const char* prefix, bool readOnly)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption), this);
    box->setObjectName(QStringLiteral("grbReg%1").arg(regName(g.reg)));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(QString::fromLatin1(title), box));
    g.edit = new HexEdit(box, 2);
    g.edit->setObjectName(QString::fromLatin1(editName));
    g.edit->setText(QString::fromLatin1(initial));
    g.edit->setReadOnly(readOnly);
    g.edit->setExitRule(readOnly ? HexEdit::ExitRule::None : HexEdit::ExitRule::Pad);
    g.edit->setMaximumWidth(48);
    layout->addWidget(g.edit);
    // Start value for the boxes. Register 0 shows no value until it is read, so it does not use
    // this.
    const uint8_t start = uint8_t(QString::fromLatin1(initial).toUInt(nullptr, 16));
    const QStringList labels = QString::fromLatin1(bits).split(u' ');
    // Read-only registers only show: their boxes sit on a disabled panel.
    auto* panel = new QWidget(box);
    panel->setEnabled(!readOnly);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // Register 4Fh has a single labelled bit, ODEN0, so one box for bit 0 takes the place of the
    // eight.
    if (g.reg == 0x4F) {
        g.single = new QCheckBox(g.off, panel);
        g.single->setObjectName(QStringLiteral("chbODEN0"));
        g.single->setProperty("Tag", 1);
        panelLayout->addWidget(new QLabel(labels.value(0), panel));
        panelLayout->addWidget(g.single);
        connect(g.single, &QCheckBox::clicked, this, [this, &g](bool checked) { boxClick(g, 0, checked); });
    } else {
        g.boxes = new kit::BitView(8, panel);
        g.boxes->setBoxNamePrefix(QString::fromLatin1(prefix));
        g.boxes->setRowLabels(labels);
        // Register 0 starts grey: all eight boxes are partially checked. Reg0Update clears this on
        // the first read.
        if (g.reg == 0x00) {
            // Grey and without caption until the first read.
            for (int bit = 0; bit < 8; ++bit) {
                g.boxes->box(bit)->setTristate(true);
                g.boxes->box(bit)->setCheckState(Qt::PartiallyChecked);
            }
        } else {
            g.boxes->setValue(start);
            g.boxes->setStateCaptions(g.on, g.off);
        }
        panelLayout->addWidget(g.boxes);
        connect(g.boxes, &kit::BitView::bitClicked, this, [this, &g](int bit, bool checked) { boxClick(g, bit, checked); });
    }
    layout->addWidget(panel);
    g.writable = !readOnly;
    const QString r = regName(g.reg);
    auto* buttons = new QHBoxLayout;
    // Only writable groups get a Write button and react to typing. Read-only edits change only
    // through reads.
    if (g.writable) {
        g.write = kit::makeButton(box, QStringLiteral("btnReg%1Write").arg(r), QStringLiteral("Write"));
        buttons->addWidget(g.write);
        connect(g.write, &QPushButton::clicked, this, [this, &g] { writeButton(g.reg); });
        connect(g.edit, &HexEdit::userChanged, this, [this, &g] { editChange(g, g.edit); });
    }
    g.read = kit::makeButton(box, QStringLiteral("btnReg%1Read").arg(r), QStringLiteral("Read"));
    buttons->addWidget(g.read);
    layout->addLayout(buttons);
    connect(g.read, &QPushButton::clicked, this, [this, &g] { readButton(g.reg); });
    layout->addStretch(1);
    return box;
}

QWidget* TfrmPCAL9538A::buildDriveGroup(Group& g)
{
    auto* box = new QGroupBox(QStringLiteral("Register 40h"), this);
    box->setObjectName(QStringLiteral("grbReg40"));
    auto* layout = new QGridLayout(box);
    // Its eight lists close set, as the other groups' boxes, set off from the
    // edits and the buttons: the window fits the start size's work area.
    layout->setVerticalSpacing(2);
    // Row plan: 0 title, 1 gap, 2 the two edits, 3 gap, 4 to 11 the lists CC0 to CC7, 12 gap, 13
    // the buttons.
    constexpr int firstList = 4;
    const auto gap = [layout](int row, int height) {
        layout->addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed), row, 0);
    };
    layout->addWidget(new QLabel(QStringLiteral("Output Drive Strength"), box), 0, 0, 1, 2);
    g.edit = new HexEdit(box, 2);
    g.edit->setObjectName(QStringLiteral("edtCC0"));
    g.edit2 = new HexEdit(box, 2);
    g.edit2->setObjectName(QStringLiteral("edtCC1"));
    for (HexEdit* e : {g.edit, g.edit2}) {
        e->setText(QStringLiteral("FF"));
        e->setExitRule(HexEdit::ExitRule::Pad);
        e->setMaximumWidth(48);
    }
    gap(1, 2);
    layout->addWidget(g.edit, 2, 0);
    layout->addWidget(g.edit2, 2, 1);
    gap(3, 2);
    for (int pin = 0; pin < 8; ++pin) {
        layout->addWidget(new QLabel(QStringLiteral("CC%1").arg(pin), box), firstList + pin, 0);
        auto* c = new QComboBox(box);
        c->setObjectName(QStringLiteral("cmbCC%1").arg(pin));
        c->addItems(kDriveItems);
        // Index 3 matches the edits' start value FF, in which every two-bit field is 11.
        c->setCurrentIndex(3);
        layout->addWidget(c, firstList + pin, 1);
        m_cmbCC[size_t(pin)] = c;
        // activated: the user's choice only, never a value shown from the chip.
        connect(c, &QComboBox::activated, this, [this, pin] { comboChange(pin); });
    }
    g.writable = true;
    g.write = kit::makeButton(box, QStringLiteral("btnReg40Write"), QStringLiteral("Write"));
    g.read = kit::makeButton(box, QStringLiteral("btnReg40Read"), QStringLiteral("Read"));
    gap(firstList + 8, 4);
    layout->addWidget(g.write, firstList + 9, 0);
    layout->addWidget(g.read, firstList + 9, 1);
    connect(g.write, &QPushButton::clicked, this, [this] { writeButton(0x40); });
    connect(g.read, &QPushButton::clicked, this, [this] { readButton(0x40); });
    connect(g.edit, &HexEdit::userChanged, this, [this, &g] { editChange(g, g.edit); });
    connect(g.edit2, &HexEdit::userChanged, this, [this, &g] { editChange(g, g.edit2); });
    return box;
}

TfrmPCAL9538A::Group* TfrmPCAL9538A::group(uint8_t reg)
{
    // Register 41h has no group of its own. It maps to the drive group, whose second edit holds
    // it.
    for (auto& g : m_groups)
        if (g->reg == reg || (g->reg == 0x40 && reg == 0x41))
            return g.get();
    return nullptr;
}

HexEdit* TfrmPCAL9538A::edit(uint8_t reg) const
{
    for (const auto& g : m_groups) {
        if (g->reg == reg)
            return g->edit;
        if (g->reg == 0x40 && reg == 0x41)
            return g->edit2;
    }
    return nullptr;
}

QCheckBox* TfrmPCAL9538A::box(uint8_t reg, int bit) const
{
    // For 4Fh only bit 0 has a box, and any other bit gives nullptr. Other groups hand the bit to
    // their BitView.
    for (const auto& g : m_groups)
        if (g->reg == reg)
            return g->single ? (bit == 0 ? g->single : nullptr) : g->boxes ? g->boxes->box(bit) : nullptr;
    return nullptr;
}

// ---- transfers -----------------------------------------------------------------------

uint8_t TfrmPCAL9538A::WriteByte(uint8_t subaddress, uint8_t databyte)
{
    const uint8_t status = m_bus.I2CWriteByte(DeviceAddress, subaddress, databyte);
    // A failed write turns Auto Write off; later edits only change the window.
    if (status != core::status::Success)
        chbAuto->setAutoWrite(false);
    return status;
}

uint8_t TfrmPCAL9538A::ReadPCAL9538ARegister(uint8_t Subaddress)
{
    // Returns the first reply byte, which readInto takes as the status. The byte read is the
    // second one, m_reply[1]. The bus call's own return value is not used.
    m_bus.I2CReadByte(DeviceAddress, Subaddress, m_reply);
    return m_reply[0];
}

void TfrmPCAL9538A::Reg0Update()
{
    // Runs after every successful read of register 0. The first value clears the tristate state
    // and adds the captions. An edit without a value leaves the boxes as they were.
    Group* g = group(0x00);
    const auto v = g->edit->byteValue();
    if (!v)
        return;
    for (int bit = 0; bit < 8; ++bit)
        g->boxes->box(bit)->setTristate(false);
    g->boxes->setValue(*v);
    g->boxes->setStateCaptions(g->on, g->off);
}

// ---- rules -----------------------------------------------------------------------------

void TfrmPCAL9538A::showDrive(HexEdit* e, int firstPin)
{
    const auto v = e->byteValue();
    if (!v)
        return;
    // Pin firstPin+k takes bits 2k and 2k+1. Example: E4 = 11 10 01 00 sets the four lists to
    // 0.25, 0.50, 0.75 and 1.00.
    for (int k = 0; k < 4; ++k)
        m_cmbCC[size_t(firstPin + k)]->setCurrentIndex((*v >> (2 * k)) & 3);
}

void TfrmPCAL9538A::editChange(Group& g, HexEdit* changed)
{
    // This is the shared change rule: typing, box clicks and reads that change the text all end
    // here.
    if (g.reg == 0x46) {
        // The read-only status acts on every change and writes nothing.
        if (const auto v = changed->byteValue())
            g.boxes->setValue(*v);
        return;
    }
    // A half-typed value such as "F" neither updates the controls nor writes.
    if (changed->text().size() != 2)
        return;
    const auto v = changed->byteValue();
    if (!v)
        return;
    if (g.reg == 0x40)
        showDrive(changed, changed == g.edit ? 0 : 4);
    else if (g.single) {
        g.single->setChecked(*v & 1);
        g.single->setText((*v & 1) ? g.on : g.off);
    } else
        g.boxes->setValue(*v);
    // For the drive group the write covers both 40h and 41h, whichever edit changed.
    if (chbAuto->isChecked())
        writeButton(g.reg);
}

void TfrmPCAL9538A::boxClick(Group& g, int bit, bool checked)
{
    // Sets or clears one bit of the edit's byte, e.g. ticking bit 3 on 10 gives 18. It then runs
    // the change rule itself, because setByte does not.
    QCheckBox* b = g.single ? g.single : g.boxes->box(bit);
    const auto value = g.edit->checkedByte(host().services());
    if (!value) {
        // The edit holds no value to change a bit of: the box goes back.
        const QSignalBlocker block(b);
        b->setChecked(!checked);
        if (g.boxes)
            g.boxes->setValue(g.boxes->value());
        return;
    }
    const uint8_t mask = uint8_t(1u << bit);
    const uint8_t v = checked ? uint8_t(*value | mask) : uint8_t(*value & ~mask);
    if (g.single)
        g.single->setText(checked ? g.on : g.off);
    g.edit->setByte(v);
    editChange(g, g.edit);
}

void TfrmPCAL9538A::comboChange(int pin)
{
    Group* g = group(0x40);
    // Pins 0-3 make up 40h and pins 4-7 make up 41h. Example: lists 4 to 7 at indices 3, 0, 1, 2
    // give 3 + 0 + 16 + 128 = 93 hex, placed in the second edit.
    const int first = pin < 4 ? 0 : 4;
    int v = 0;
    for (int k = 0; k < 4; ++k)
        v |= std::max(0, m_cmbCC[size_t(first + k)]->currentIndex()) << (2 * k);
    // Into the edit without its change rule; then the Write of both registers.
    (pin < 4 ? g->edit : g->edit2)->setByte(uint8_t(v));
    if (chbAuto->isChecked())
        writeButton(0x40);
}

std::optional<uint8_t> TfrmPCAL9538A::writeGroup(Group& g)
{
    // Both edits are checked before anything is sent, so a bad 41h value sends neither register.
    // The status of the 40h write is ignored, and the 41h status is returned.
    if (g.reg == 0x40) {
        // Both drive registers, the second whatever the first gave.
        const auto low = g.edit->checkedByte(host().services());
        if (!low)
            return std::nullopt;
        const auto high = g.edit2->checkedByte(host().services());
        if (!high)
            return std::nullopt;
        WriteByte(0x40, *low);
        return WriteByte(0x41, *high);
    }
    const auto value = g.edit->checkedByte(host().services());
    if (!value)
        return std::nullopt;
    return WriteByte(g.reg, *value);
}

void TfrmPCAL9538A::writeButton(uint8_t reg)
{
    Group* g = group(reg);
    // Whether the write goes ahead depends on the group's write guard. The guard's result is held
    // until the call ends.
    const auto detached = g->writeGuard.enter();
    if (detached)
        writeGroup(*g);
}

uint8_t TfrmPCAL9538A::readInto(Group& g, HexEdit* e, uint8_t reg)
{
    // On a failed read the edit keeps its text and no rule runs.
    const uint8_t status = ReadPCAL9538ARegister(reg);
    if (status != core::status::Success)
        return status;
    const QString text = QString::fromStdString(core::hexByte(m_reply[1]));
    // The text is compared before setText, so the rule, and with it any Auto Write, runs only for
    // a new value. Register 0 is redrawn on every read.
    const bool changed = e->text() != text;
    e->setText(text);
    if (reg == 0x00)
        Reg0Update();
    else if (changed)
        editChange(g, e);   // with Auto Write on, the value read goes back
    return status;
}

void TfrmPCAL9538A::readButton(uint8_t reg)
{
    Group* g = group(reg);
    const auto detached = g->readGuard.enter();
    if (!detached)
        return;
    if (reg == 0x40) {
        // Both drive registers, with Auto Write held off for the two reads.
        const AutoWriteBox::Suspend suspend(*chbAuto);
        readInto(*g, g->edit, 0x40);
        readInto(*g, g->edit2, 0x41);
        return;
    }
    readInto(*g, g->edit, reg);
}

void TfrmPCAL9538A::btnReadAllClick()
{
    const AutoWriteBox::Suspend suspend(*chbAuto);
    // Reads the twelve registers in order and stops at the first failed read. 41h goes into the
    // drive group's second edit. With Auto Write held off, no value read is written back.
    for (uint8_t reg : {0x00, 0x01, 0x02, 0x03, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x4F}) {
        Group* g = group(reg);
        if (readInto(*g, reg == 0x41 ? g->edit2 : g->edit, reg) != core::status::Success)
            break;
    }
}

void TfrmPCAL9538A::btnWriteAllClick()
{
    // Covers the ten writable registers; 00h and 46h are left out as read-only. It writes straight
    // through WriteByte, bypassing the groups' guards and change rules, and stops at the first
    // edit without a value or the first failed write.
    for (uint8_t reg : {0x01, 0x02, 0x03, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x4F}) {
        HexEdit* e = edit(reg);
        const auto value = e->checkedByte(host().services());
        if (!value)
            return;
        if (WriteByte(reg, *value) != core::status::Success)
            return;
    }
}

void TfrmPCAL9538A::cmbAddressChange()
{
    // Text that does not parse leaves the address as it was.
    if (const auto a = core::parseAddressText(cmbAddress->currentText().toStdString()))
        DeviceAddress = *a;
}

void TfrmPCAL9538A::chbAutoClick()
{
    // The caption follows the tick, whether the user clicked it or WriteByte cleared it.
    chbAuto->setText(AutoWriteBox::captionFor(chbAuto->isChecked()));
}

} // namespace i2c
