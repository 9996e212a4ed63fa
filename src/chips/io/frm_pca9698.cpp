/*
 * Builds and drives the window for the 40-bit expanders PCA9505, PCA9506 and PCA9698. Five
 * register kinds (input, output, polarity, configuration and mask) each have one register per bank
 * at base(kind) + bank. Each kind keeps five stacked hex edits, one per bank, but only one
 * eight-box view, which shows whichever bank the tab bar has selected. Three configuration
 * registers (OUTCONF, ALLBNK and MODE) are cached in m_config, displayed by setConfigValue and
 * edited bit by bit through combo lists. The tab bar decides what is visible: tab 0 shows
 * configuration, tabs 1 to 5 show banks 0 to 4, tab 6 the device ID and tab 7 the alert response.
 * Most edits are sent at once while Auto Write is checked.
 */
#include "chips/io/frm_pca9698.h"

#include "chips/io/expander_facts.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/device_id.h"
#include "chips/kit/kit_ui.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace i2c {

namespace {

// The object names and texts for one register kind. buildKind combines the prefixes with a bank
// digit.
struct KindText {
    const char* group;
    const char* caption;      // + bank digit
    const char* bank0Edit;    // edtIP0
    const char* editPrefix;   // + bank digit for banks 1..4
    const char* boxPrefix;    // IP7 ... IP0
    const char* legend;
    const char* initial;
    const char* readButton;
    const char* writeButton;  // nullptr: none
};

// Indexed by Kind, so the row order must follow the enumerators' values. Only the input row has no
// write button, which also leaves its boxes without a click handler.
constexpr KindText kKindText[TfrmPCA9698::kKinds] = {
    {"grbInputPort", "Input Port ", "edtIP0", "edtIP", "IP", "Checked=high Uncheck=low", "00", "btnReadIP", nullptr},
    {"grbOutputPort", "Output Port ", "edtOP0", "edtOP", "OP", "Checked=high Uncheck=low", "00", "btnReadOP",
     "btnWriteOP"},
    {"grbPolarityRegister", "Polarity Port ", "edtPOL0", "edtPOL0", "PI", "Checked=inverted Uncheck=normal", "00",
     "btnReadPolarity", "btnWritePolarity"},
    {"grbConfigRegister", "Configuration ", "edtConfig0", "edtConfig0", "IOC", "Checked=input Uncheck=output", "FF",
     "btnReadConfig", "btnWriteConfig"},
    {"grbMaskRegister", "Mask Interrupts ", "edtMSK0", "edtMSK0", "MSK", "Checked=masked Uncheck=unmasked", "FF",
     "btnReadInt", "btnWriteInt"},
};

// Index n names the list for OUTCONF bit n.
const char* const kOutconfNames[8] = {"OUT001", "OUT023", "OUT045", "OUT067", "OUT1", "OUT2", "OUT3", "OUT4"};

// Bits 0 to 3 each cover a pair of bank-0 pins: bit 1, for example, gives "IO0_2 and IO0_3 are …".
// Bits 4 to 7 cover banks 1 to 4: bit 4 gives "BANK1 : …". Item 0 is open-drain and item 1
// totem-pole, so a list's index equals its bit's value.
QStringList outconfItems(int bit)
{
    if (bit < 4) {
        const QString pins = QStringLiteral("IO0_%1 and IO0_%2 are ").arg(2 * bit).arg(2 * bit + 1);
        return {pins + QStringLiteral("open-drain"), pins + QStringLiteral("totem-pole")};
    }
    const QString bank = QStringLiteral("BANK%1 : ").arg(bit - 3);
    return {bank + QStringLiteral("open-drain"), bank + QStringLiteral("totem-pole")};
}

// The texts depend on BSEL, but a list's index is always its ALLBNK bit. With bsel set, 0 keeps
// the actual value and 1 drives 1s; with bsel clear, 0 drives 0s and 1 keeps the actual value.
QStringList bankItems(int bank, bool bsel)
{
    const QString outputs = QStringLiteral(": all IOs configured as output in Bank %1 are programmed with ").arg(bank);
    if (bsel)
        return {QStringLiteral("0") + outputs + QStringLiteral("actual value"), QStringLiteral("1") + outputs + QStringLiteral("1s")};
    return {QStringLiteral("0") + outputs + QStringLiteral("0"), QStringLiteral("1") + outputs + QStringLiteral("actual value")};
}

// One MODE list: its object name, the texts for index 0 and 1, and the MODE bit that the index
// stands for.
struct ModeList {
    const char* name;
    const char* item0;
    const char* item1;
    int bit;
};
// Tags 0..3 map to bits 0, 1, 3 and 4.
const ModeList kModeLists[4] = {
    {"cmbOEPOL", "OE pin is active LOW", "OE pin is active HIGH", 0},
    {"cmbOCH", "Change on STOP command", "Change on ACK", 1},
    {"cmbIOAC", "Does not respond to 'All Call\u2019", "Responds to 'All Call'", 3},
    {"cmbSMBA", "No response to Alert Response", "Response to an Alert Response", 4},
};

// Sets the starting index while the list is being built; the handlers are connected to activated,
// which fires only on a user's choice.
QComboBox* list(QWidget* parent, const QString& name, const QStringList& items, int index)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
}

QString hex(uint8_t v)
{
    return QString::fromStdString(core::hexByte(v));
}

} // namespace

TfrmPCA9698::TfrmPCA9698(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9698"));
    setWindowTitle(QStringLiteral("PCA9505 / PCA9506 / PCA9698 40-bit IO Expander"));

    AdvTabSet = new QTabBar(this);
    AdvTabSet->setObjectName(QStringLiteral("AdvTabSet"));
    AdvTabSet->setExpanding(false);
    // A click on a tab takes the focus, as a desktop's tab control does:
    // a bank edit being typed into is left there and then, while its own
    // bank is still the one shown.
    AdvTabSet->setFocusPolicy(Qt::StrongFocus);
    // The tab order fixes the numbers that AdvTabSetChange and selectedBank rely on: 0 for
    // configuration, 1 to 5 for banks 0 to 4, 6 for the device ID and 7 for the alert response.
    for (const char* t : {"Device Configuration", "Bank 0", "Bank 1", "Bank 2", "Bank 3", "Bank 4", "Device ID",
                          "Alert Response"})
        AdvTabSet->addTab(QString::fromLatin1(t));

    // pnlI2C: address, Auto Write, Write All, Read All.
    pnlI2C = new QFrame(this);
    pnlI2C->setObjectName(QStringLiteral("pnlI2C"));
    cmbAddress = new kit::AddressCombo(pnlI2C, PCA9698AddressList(), 10);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    cmbAddress->setCurrentText(QStringLiteral("0x42"));   // FormCreate: device address 0x42
    btnAutoWrite = new AutoWriteBox(pnlI2C, true);
    btnAutoWrite->setObjectName(QStringLiteral("btnAutoWrite"));
    btnAutoWrite->setCaptionFollowsClick(false);   // no click handler: "Auto Write On" stays
    btnAutoWrite->setToolTip(QStringLiteral("Send any changes immediately to device"));
    btnWriteAll = kit::makeButton(pnlI2C, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = kit::makeButton(pnlI2C, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    auto* i2cLayout = new QHBoxLayout(pnlI2C);
    i2cLayout->addWidget(new QLabel(QStringLiteral("I\u00B2C Address"), pnlI2C));
    i2cLayout->addWidget(cmbAddress);
    i2cLayout->addWidget(btnAutoWrite);
    i2cLayout->addWidget(btnWriteAll);
    i2cLayout->addWidget(btnReadAll);
    i2cLayout->addStretch(1);

    // One group per kind, side by side. AdvTabSetChange shows them only on bank tabs.
    auto* banks = new QHBoxLayout;
    for (int k = 0; k < kKinds; ++k)
        banks->addWidget(buildKind(Kind(k)));
    banks->addStretch(1);

    // OUTCONF above MODE, the wide ALLBNK lists beside them.
    auto* configs = new QGridLayout;
    grbOUTCONF = buildConfigGroup(OUTCONF);
    grbALLBNK = buildConfigGroup(ALLBNK);
    grbMode = buildConfigGroup(MODE);
    configs->addWidget(grbOUTCONF, 0, 0);
    configs->addWidget(grbMode, 1, 0);
    configs->addWidget(grbALLBNK, 0, 1, 2, 1, Qt::AlignTop);
    configs->setColumnStretch(2, 1);

    grbDeviceID = new kit::DeviceIdPanel(this);
    grbAlert = new QGroupBox(QStringLiteral("Alert Response Address"), this);
    grbAlert->setObjectName(QStringLiteral("grbAlert"));
    // This fixed text is the same 0x19 address that btnSMBalertClick reads from.
    auto* ara = new QLabel(QStringLiteral("19"), grbAlert);
    ara->setFrameShape(QFrame::StyledPanel);
    lblAlertResponse = new QLabel(QStringLiteral("??"), grbAlert);
    lblAlertResponse->setObjectName(QStringLiteral("lblAlertResponse"));
    lblAlertResponse->setFrameShape(QFrame::StyledPanel);
    lblAlertResponse->setMinimumWidth(32);
    lblAlertResponse->setAlignment(Qt::AlignCenter);
    btnSMBalert = kit::makeButton(grbAlert, QStringLiteral("btnSMBalert"), QStringLiteral("Send"),
                                  QStringLiteral("Send Alert Response Address"));
    auto* alertLayout = new QHBoxLayout(grbAlert);
    alertLayout->addWidget(ara);
    alertLayout->addWidget(btnSMBalert);
    alertLayout->addWidget(lblAlertResponse);
    alertLayout->addStretch(1);

    auto* pages = new QHBoxLayout;
    pages->addWidget(grbDeviceID);
    pages->addWidget(grbAlert);
    pages->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(AdvTabSet, 0, Qt::AlignLeft);
    outer->addWidget(pnlI2C);
    outer->addLayout(configs);
    outer->addLayout(banks);
    outer->addLayout(pages);
    outer->addStretch(1);

    connect(AdvTabSet, &QTabBar::currentChanged, this, &TfrmPCA9698::AdvTabSetChange);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9698::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9698::btnWriteAllClick);
    connect(grbDeviceID->btnReadDeviceID, &QPushButton::clicked, this, &TfrmPCA9698::btnReadDeviceIDClick);
    connect(btnSMBalert, &QPushButton::clicked, this, &TfrmPCA9698::btnSMBalertClick);
    // The first addTab made tab 0 current before this connection existed, so tab 0's visibility
    // has to be applied here by hand.
    AdvTabSetChange(0);
}

QGroupBox* TfrmPCA9698::buildKind(Kind kind)
{
    const KindText& t = kKindText[kind];
    // The title starts with bank 0; AdvTabSetChange renames it after the selected bank.
    auto* group = new QGroupBox(QString::fromLatin1(t.caption) + QStringLiteral("0"), this);
    group->setObjectName(QString::fromLatin1(t.group));
    auto* layout = new QVBoxLayout(group);
    // The five edits of a kind lie on top of each other; the selected bank's shows.
    auto* stack = new QStackedLayout;
    for (int b = 0; b < kBanks; ++b) {
        const QString name = b == 0 ? QString::fromLatin1(t.bank0Edit)
                                    : QString::fromLatin1(t.editPrefix) + QString::number(b);
        HexEdit* e = kit::makeByteEdit(group, name, QString::fromLatin1(t.initial), HexEdit::ExitRule::Reformat);
        // The read-only input edits still parse in the same way, because readings and bank
        // switches go through checkedByte.
        e->setHexOnly(false);   // no key filter: a bad text is refused when parsed
        e->setReadOnly(kind == IP);
        kit::refuseBadExit(e, host().services());
        stack->addWidget(e);
        m_edits[kind][size_t(b)] = e;
        // Only the user's edits (made while the edit has the focus) reach the
        // change handler; values the window puts in never write. An edit is
        // left after its tab has gone when the user clicks another tab: its
        // value still belongs to its own bank.
        if (kind != IP)
            connect(e, &HexEdit::userChanged, this, [this, kind, b] { kindChange(kind, b); });
    }
    layout->addLayout(stack);
    m_stacks[kind] = stack;
    auto* view = new kit::BitView(8, group);
    view->setObjectName(QString::fromLatin1(t.boxPrefix));
    view->setBoxNamePrefix(QString::fromLatin1(t.boxPrefix));
    QStringList captions;
    for (int bit = 7; bit >= 0; --bit)
        captions << QString::fromLatin1(t.boxPrefix) + QString::number(bit);
    view->setItemCaptions(captions);
    // The starting text is "00" or "FF", so bank 0's edit always holds a byte here and the
    // dereference has a value.
    view->setValue(*m_edits[kind][0]->byteValue());
    view->setReadOnly(kind == IP);
    layout->addWidget(view);
    m_bits[kind] = view;
    auto* legend = new QLabel(QString::fromLatin1(t.legend), group);
    legend->setWordWrap(true);
    layout->addWidget(legend);
    auto* read = kit::makeButton(group, QString::fromLatin1(t.readButton), QStringLiteral("Read"));
    read->setProperty("Tag", base(kind));
    layout->addWidget(read);
    connect(read, &QPushButton::clicked, this, [this, kind] { btnReadRegisterClick(kind); });
    if (t.writeButton) {
        auto* write = kit::makeButton(group, QString::fromLatin1(t.writeButton), QStringLiteral("Write"));
        write->setProperty("Tag", base(kind));
        layout->addWidget(write);
        connect(write, &QPushButton::clicked, this, [this, kind] { btnWriteRegistersClick(kind); });
        // Bit clicks are connected only for kinds with a write button, which means every kind
        // except input.
        connect(view, &kit::BitView::bitClicked, this, [this, kind](int bit) { bitClick(kind, bit); });
    }
    layout->addStretch(1);
    m_groups[kind] = group;
    return group;
}

QGroupBox* TfrmPCA9698::buildConfigGroup(uint8_t reg)
{
    static const char* const names[] = {"OUTCONF", "ALLBNK", "MODE"};
    // OUTCONF, ALLBNK and MODE must be consecutive register numbers, because i indexes three-entry
    // arrays and m_config.
    const int i = reg - OUTCONF;
    auto* group = new QGroupBox(QString::fromLatin1(names[i]), this);
    group->setObjectName(i == 2 ? QStringLiteral("grbMode") : QStringLiteral("grb") + QLatin1String(names[i]));
    auto* grid = new QGridLayout(group);
    auto* label = new QLabel(group);
    label->setObjectName(QStringLiteral("lbl") + QLatin1String(names[i]));
    grid->addWidget(label, 0, 0, 1, 2);
    int row = 1;
    const auto addList = [&](const QString& caption, QComboBox* c) {
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(c, row, 1);
        ++row;
    };
    if (reg == OUTCONF) {
        lblOUTCONF = label;
        for (int bit = 0; bit < 8; ++bit) {
            QComboBox* c = list(group, QString::fromLatin1(kOutconfNames[bit]), outconfItems(bit), 1);
            c->setProperty("Tag", bit);
            m_outconf[size_t(bit)] = c;
            addList(QString::fromLatin1(kOutconfNames[bit]), c);
            connect(c, &QComboBox::activated, this, [this, bit] { OUTConfChange(bit); });
        }
    } else if (reg == ALLBNK) {
        lblALLBNK = label;
        // BSEL starts at 1, which is why the bank lists below are built with the bsel texts.
        cmbBSEL = list(group, QStringLiteral("cmbBSEL"), {QStringLiteral("0"), QStringLiteral("1")}, 1);
        addList(QStringLiteral("BSEL"), cmbBSEL);
        connect(cmbBSEL, &QComboBox::activated, this, &TfrmPCA9698::cmbBSELChange);
        for (int bank = 0; bank < kBanks; ++bank) {
            QComboBox* c = list(group, QStringLiteral("B%1").arg(bank), bankItems(bank, true), 0);
            c->setProperty("Tag", bank);
            m_banks[size_t(bank)] = c;
            addList(QStringLiteral("B%1").arg(bank), c);
            connect(c, &QComboBox::activated, this, [this, bank] { ALLBNKChange(bank); });
        }
    } else {
        lblMODE = label;
        for (int tag = 0; tag < 4; ++tag) {
            const ModeList& m = kModeLists[tag];
            QComboBox* c = list(group, QString::fromLatin1(m.name), {QString::fromUtf8(m.item0), QString::fromUtf8(m.item1)},
                                (m_config[2] >> m.bit) & 1);
            c->setProperty("Tag", tag);
            m_mode[size_t(tag)] = c;
            // mid(3) drops the "cmb" prefix, so "cmbOEPOL" is labelled "OEPOL".
            addList(QString::fromLatin1(m.name).mid(3), c);
            connect(c, &QComboBox::activated, this, [this, tag] { cmbMODEChange(tag); });
        }
    }
    auto* read = kit::makeButton(group, QStringLiteral("btnRead") + QLatin1String(names[i]), QStringLiteral("Read"));
    auto* write = kit::makeButton(group, i == 2 ? QStringLiteral("btnWriteMode") : QStringLiteral("btnWrite") + QLatin1String(names[i]),
                                  QStringLiteral("Write"));
    grid->addWidget(read, row, 0);
    grid->addWidget(write, row, 1);
    grid->setRowStretch(row + 1, 1);
    connect(read, &QPushButton::clicked, this, [this, reg] { btnReadConfigClick(reg); });
    connect(write, &QPushButton::clicked, this, [this, reg] { btnWriteConfigClick(reg); });
    // The label shows the cached register value from the start, before anything has been read.
    setConfigValue(reg, m_config[i]);
    return group;
}

// ---- state -----------------------------------------------------------------------------

int TfrmPCA9698::selectedBank() const
{
    // Tab 3, for example, gives bank 2; any tab that is not a bank tab gives -1.
    const int tab = AdvTabSet->currentIndex();
    return tab >= 1 && tab <= kBanks ? tab - 1 : -1;
}

std::optional<uint8_t> TfrmPCA9698::address()
{
    // The entry shown, whoever selected it (the PCA9505/06 launchers refill the list).
    return cmbAddress->checkedAddress(host().services());
}

uint8_t TfrmPCA9698::configValue(uint8_t reg) const
{
    return m_config[reg - OUTCONF];
}

void TfrmPCA9698::setConfigValue(uint8_t reg, uint8_t value)
{
    static const char* const prefixes[] = {"OUTCONF=0x", "ALLBNK=0x", "MODE=0x"};
    const int i = reg - OUTCONF;
    // The cache is the value that btnWriteConfigClick and btnWriteAllClick send, so every change
    // to a list must come through here.
    m_config[i] = value;
    QLabel* label = i == 0 ? lblOUTCONF : i == 1 ? lblALLBNK : lblMODE;
    label->setText(QString::fromLatin1(prefixes[i]) + hex(value));
    label->setProperty("Tag", value);
}

// ---- tabs and bank controls -----------------------------------------------------------

void TfrmPCA9698::AdvTabSetChange(int NewTab)
{
    // Nothing a tab shows is written to the chip. Auto Write itself stays
    // as it is: a bank edit left by this change (its page hides) writes
    // its own bank.
    const bool config = NewTab == 0;
    const bool bank = NewTab >= 1 && NewTab <= kBanks;
    grbOUTCONF->setVisible(config);
    grbALLBNK->setVisible(config);
    grbMode->setVisible(config);
    // The address bar is hidden on the device ID and alert tabs. The device ID read still uses it,
    // and the alert read ignores it.
    pnlI2C->setVisible(config || bank);
    grbDeviceID->setVisible(NewTab == 6);
    grbAlert->setVisible(NewTab == 7);
    for (int k = 0; k < kKinds; ++k)
        m_groups[size_t(k)]->setVisible(bank);
    if (!bank)
        return;
    const int b = NewTab - 1;
    for (int k = 0; k < kKinds; ++k) {
        m_groups[size_t(k)]->setTitle(QString::fromLatin1(kKindText[k].caption) + QString::number(b));
        m_stacks[size_t(k)]->setCurrentIndex(b);
        // write is false, so switching banks only refreshes each kind's boxes from the newly shown
        // edit and never writes.
        runSelectedChange(Kind(k), false);
    }
}

std::optional<uint8_t> TfrmPCA9698::runChange(Kind kind, int bank, bool write)
{
    HexEdit* e = m_edits[kind][size_t(bank)];
    // Writable kinds wait for two characters, so a half-typed byte is neither shown nor written;
    // input edits are parsed whatever their length.
    if (kind != IP && e->text().size() != 2)
        return std::nullopt;
    const auto v = e->checkedByte(host().services());
    if (!v)
        return std::nullopt;
    // The boxes belong to the selected bank.
    if (bank == selectedBank())
        m_bits[kind]->setValue(*v);
    if (kind == IP || !write || !btnAutoWrite->isChecked())
        return std::nullopt;
    const auto a = address();
    if (!a)
        return std::nullopt;
    // Writes the one register base(kind) + bank and returns its status. nullopt means that nothing
    // was written.
    return m_bus.I2CWriteByte(*a, uint8_t(base(kind) + bank), *v);
}

std::optional<uint8_t> TfrmPCA9698::runSelectedChange(Kind kind, bool write)
{
    const int b = selectedBank();
    if (b < 0)
        return std::nullopt;
    return runChange(kind, b, write);
}

void TfrmPCA9698::kindChange(Kind kind, int bank)
{
    runChange(kind, bank, true);
}

void TfrmPCA9698::bitClick(Kind kind, int bit)
{
    // Boxes are visible only on bank tabs, so the max only keeps the index valid.
    const int b = std::max(selectedBank(), 0);
    HexEdit* e = m_edits[kind][size_t(b)];
    kit::BitView* view = m_bits[kind];
    const auto v = e->checkedByte(host().services());
    if (!v) {
        // The click has already flipped the box; flipping it back leaves the boxes matching the
        // unparsable text.
        view->setValue(view->value() ^ (1u << bit));   // the text stays, nothing is written
        return;
    }
    const uint8_t tag = uint8_t(1u << bit);
    // Only the clicked bit comes from the box, and the other seven come from the edit. For
    // example, edit 0x0F with box 7 checked gives 0x8F.
    const uint8_t now = (view->value() & tag) ? uint8_t(*v | tag) : uint8_t(*v & ~tag);
    // A value set by the window does not reach the change handler, so the write is done here
    // directly and its status is not checked.
    e->setByte(now);
    if (btnAutoWrite->isChecked())
        if (const auto a = address())
            m_bus.I2CWriteByte(*a, uint8_t(base(kind) + b), now);
}

void TfrmPCA9698::btnReadRegisterClick(Kind kind)
{
    const int b = std::max(selectedBank(), 0);
    const auto a = address();
    if (!a)
        return;
    uint8_t buffer[2] = {};
    // buffer[0] gets the status and buffer[1] the register's byte.
    m_bus.I2CReadByte(*a, uint8_t(base(kind) + b), buffer);
    if (buffer[0] != core::status::Success)
        return;
    m_edits[kind][size_t(b)]->setByte(buffer[1]);
    // The change handler runs on purpose: with Auto Write on the value just
    // read goes back to the same register, even when it did not change.
    runSelectedChange(kind);
}

void TfrmPCA9698::btnWriteRegistersClick(Kind kind)
{
    const int b = std::max(selectedBank(), 0);
    const auto a = address();
    if (!a)
        return;
    // Writes only the selected bank's register of this kind, even when Auto Write is off.
    if (const auto v = m_edits[kind][size_t(b)]->checkedByte(host().services()))
        m_bus.I2CWriteByte(*a, uint8_t(base(kind) + b), *v);
}

// ---- configuration registers ------------------------------------------------------------

void TfrmPCA9698::OUTConfChange(int bit)
{
    const uint8_t mask = uint8_t(1u << bit);
    // Index 1 sets the bit and index 0 clears it. For example, OUTCONF 0x00 with list 2 set to
    // totem-pole becomes 0x04.
    const uint8_t v = m_outconf[size_t(bit)]->currentIndex() == 1 ? uint8_t(m_config[0] | mask)
                                                                   : uint8_t(m_config[0] & ~mask);
    setConfigValue(OUTCONF, v);
    if (btnAutoWrite->isChecked())
        btnWriteConfigClick(OUTCONF);
}

void TfrmPCA9698::ALLBNKChange(int bit)
{
    const uint8_t mask = uint8_t(1u << bit);
    // Lists B0 to B4 map to ALLBNK bits 0 to 4.
    const uint8_t v = m_banks[size_t(bit)]->currentIndex() == 1 ? uint8_t(m_config[1] | mask)
                                                                 : uint8_t(m_config[1] & ~mask);
    setConfigValue(ALLBNK, v);
    if (btnAutoWrite->isChecked())
        btnWriteConfigClick(ALLBNK);
}

void TfrmPCA9698::cmbMODEChange(int tag)
{
    const uint8_t mask = uint8_t(1u << kModeLists[tag].bit);
    // The tag is translated through kModeLists: tag 2 is MODE bit 3, mask 0x08.
    const uint8_t v = m_mode[size_t(tag)]->currentIndex() == 1 ? uint8_t(m_config[2] | mask)
                                                                : uint8_t(m_config[2] & ~mask);
    setConfigValue(MODE, v);
    if (btnAutoWrite->isChecked())
        btnWriteConfigClick(MODE);
}

void TfrmPCA9698::setBankTexts(bool bsel)
{
    for (int bank = kBanks - 1; bank >= 0; --bank) {
        QComboBox* c = m_banks[size_t(bank)];
        const QSignalBlocker block(c);
        // clear() loses the index, so it is saved and restored; signals stay blocked while the
        // list is empty and refilled.
        const int index = c->currentIndex();
        c->clear();
        c->addItems(bankItems(bank, bsel));
        c->setCurrentIndex(index);
    }
}

void TfrmPCA9698::cmbBSELChange()
{
    const bool bsel = cmbBSEL->currentIndex() == 1;
    setBankTexts(bsel);
    // BSEL is ALLBNK bit 7; the bank bits and bits 5 and 6 keep their values.
    setConfigValue(ALLBNK, bsel ? uint8_t(m_config[1] | 0x80) : uint8_t(m_config[1] & 0x7F));
    if (btnAutoWrite->isChecked())
        btnWriteConfigClick(ALLBNK);
}

void TfrmPCA9698::UpdateOUTCONF(uint8_t OUTCONFvalue)
{
    setConfigValue(OUTCONF, OUTCONFvalue);
    for (int bit = 0; bit < 8; ++bit) {
        // With signals blocked, showing a read value runs no handler, so reading OUTCONF never
        // writes it back.
        const QSignalBlocker block(m_outconf[size_t(bit)]);
        m_outconf[size_t(bit)]->setCurrentIndex((OUTCONFvalue >> bit) & 1);
    }
}

void TfrmPCA9698::UpdateALLBNK(uint8_t value)
{
    // The bank lists keep their texts until the user changes BSEL.
    setConfigValue(ALLBNK, value);
    const QSignalBlocker block(cmbBSEL);
    // Bits 5 and 6 have no list but still stay in the cached value.
    cmbBSEL->setCurrentIndex((value >> 7) & 1);
    for (int bank = 0; bank < kBanks; ++bank) {
        const QSignalBlocker blockBank(m_banks[size_t(bank)]);
        m_banks[size_t(bank)]->setCurrentIndex((value >> bank) & 1);
    }
}

void TfrmPCA9698::UpdateMODE(uint8_t value)
{
    setConfigValue(MODE, value);
    for (int tag = 0; tag < 4; ++tag) {
        const QSignalBlocker block(m_mode[size_t(tag)]);
        m_mode[size_t(tag)]->setCurrentIndex((value >> kModeLists[tag].bit) & 1);
    }
}

void TfrmPCA9698::btnReadConfigClick(uint8_t reg)
{
    const auto a = address();
    if (!a)
        return;
    uint8_t buffer[2] = {};
    // buffer[0] is the status; on any failure the cache and the lists keep their old values.
    m_bus.I2CReadByte(*a, reg, buffer);
    if (buffer[0] != core::status::Success)
        return;
    if (reg == OUTCONF)
        UpdateOUTCONF(buffer[1]);
    else if (reg == ALLBNK)
        UpdateALLBNK(buffer[1]);
    else
        UpdateMODE(buffer[1]);
}

void TfrmPCA9698::btnWriteConfigClick(uint8_t reg)
{
    if (const auto a = address())
        m_bus.I2CWriteByte(*a, reg, configValue(reg));
}

// ---- all registers ------------------------------------------------------------------------

void TfrmPCA9698::btnReadAllClick()
{
    const auto a = address();
    if (!a)
        return;
    // Each step only while everything before it succeeded; the bus calls
    // show each status.
    for (int k = 0; k < kKinds; ++k) {
        uint8_t buffer[1 + kBanks] = {};
        // The 0x80 flag with the kind's base asks for all five bank registers in one read:
        // buffer[1] to buffer[5] hold banks 0 to 4.
        m_bus.I2CReadArray(*a, uint8_t(0x80 | base(Kind(k))), kBanks, buffer);
        if (buffer[0] != core::status::Success)
            return;
        for (int b = 0; b < kBanks; ++b)
            m_edits[size_t(k)][size_t(b)]->setByte(buffer[b + 1]);
        // With a bank selected, the kind's boxes show it, and with Auto
        // Write on its value goes back before the next block is read.
        if (const auto written = runSelectedChange(Kind(k)); written && *written != core::status::Success)
            return;
    }
    // The configuration registers are read only after all five kinds have succeeded.
    for (uint8_t reg : {OUTCONF, ALLBNK, MODE}) {
        uint8_t buffer[2] = {};
        m_bus.I2CReadByte(*a, reg, buffer);
        if (buffer[0] != core::status::Success)
            return;
        if (reg == OUTCONF)
            UpdateOUTCONF(buffer[1]);
        else if (reg == ALLBNK)
            UpdateALLBNK(buffer[1]);
        else
            UpdateMODE(buffer[1]);
    }
}

void TfrmPCA9698::btnWriteAllClick()
{
    const auto a = address();
    if (!a)
        return;
    uint8_t status = core::status::Success;
    // Input is skipped because it cannot be written. The kinds go in this order, and any failure
    // stops the ones after it.
    for (Kind kind : {OP, PI, IOC, MSK}) {
        uint8_t values[kBanks] = {};
        for (int b = 0; b < kBanks; ++b) {
            const auto v = m_edits[kind][size_t(b)]->checkedByte(host().services());
            // A single edit that does not parse ends Write All with nothing more sent and no final
            // message from here.
            if (!v)
                return;
            values[b] = *v;
        }
        // The block command is the kind's base with the 0x80 flag, followed by banks 0 to 4.
        const uint8_t block = uint8_t(0x80 | base(kind));
        const uint16_t sent = m_bus.I2CWriteArray(*a, block, 1 + kBanks, values);
        // Any byte count other than the one expected for a complete transfer counts as
        // HardwareNotDetected.
        if (sent != 1 + kBanks + 5) {
            status = core::status::HardwareNotDetected;
            break;
        }
        uint8_t reply[1] = {};
        // The chip's status comes from a separate one-byte bulk read; replyStatus turns that reply
        // and its length into a status.
        const int got = host().UsbBulkRead(1, reply);
        status = core::replyStatus(reply, got, 0);
        if (status != core::status::Success)
            break;
    }
    // The configuration registers, each while the one before succeeded;
    // a failure ends with the chip's own status.
    if (status == core::status::Success)
        for (uint8_t reg : {OUTCONF, ALLBNK, MODE}) {
            status = m_bus.I2CWriteByte(*a, reg, configValue(reg));
            if (status != core::status::Success)
                break;
        }
    // A single message at the end covers the whole run: the first failure, or Success.
    host().ErrorMessage(status);
}

void TfrmPCA9698::btnReadDeviceIDClick()
{
    const auto a = address();
    if (!a)
        return;
    uint8_t buffer[1 + kit::kDeviceIdLength] = {};
    // The read goes to the device ID address, with the selected chip address as the command byte;
    // only the first three reply bytes are shown.
    m_bus.I2CReadArray(kit::kDeviceIdAddress, *a, kit::kDeviceIdLength, buffer);
    if (buffer[0] == core::status::Success)
        grbDeviceID->showId(buffer[1], buffer[2], buffer[3]);
}

void TfrmPCA9698::btnSMBalertClick()
{
    // A read of one byte from the Alert Response Address, whatever address is selected.
    constexpr uint8_t kShortSend = core::status::NoHardwareConnected;
    const auto reply = m_bus.transact(core::i2c::read(0x19, 1), 1, kShortSend, kShortSend);
    host().ErrorMessage(reply.status);
    lblAlertResponse->setText(reply.ok() ? hex(reply.data[0]) : QStringLiteral("??"));
}

} // namespace i2c
