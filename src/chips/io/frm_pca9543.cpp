/*
 * Builds the switch window, one panel per kPanel entry, and keeps each panel's control byte in the
 * file-scope g_control array. Channel boxes edit that stored byte by their Tag mask, update the
 * panel's display and, with Auto Write checked, send it as a single-byte write; the Write button
 * sends the display's value instead. A read stores the returned byte in g_control, the display and
 * the boxes. Address combos map item i to 0xE0 + 2 i.
 */
#include "chips/io/frm_pca9543.h"

#include "chips/io/control_panel.h"
#include "chips/kit/hex_lamp_display.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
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

// One row of the panel table: names, address count, channel count and how many interrupt lamps the
// panel shows.
struct PanelFacts {
    const char* caption;
    const char* key;          // "9543": control names
    const char* part;         // "PCA9543": combo and button names
    int addresses;            // items 0xE0, 0xE2, ...
    int channels;
    int interrupts;           // lamps for control bits 4..
    const char* writeHint;
    const char* readHint;
    const char* comboHint;
};

// The PCA9543A and PCA9545A panels list 4 addresses, the others 8; only the first two panels have
// interrupt lamps.
constexpr PanelFacts kPanel[TfrmPCA9543::kPanels] = {
    {"PCA9543A", "9543", "PCA9543", 4, 2, 2, "Write PCA9543A Control Register", "Read PCA9543A Control Register",
     " Select the PCA9543 address"},
    {"PCA9545A", "9545", "PCA9545", 4, 4, 4, "Write PCA9545A Control Register", "Read PCA9545A Control Register",
     " Select the PCA9545 address"},
    {"PCA9546A", "9546", "PCA9546", 8, 4, 0, "Write PCA9546A Control Register", "Read PCA9546A Control Register",
     " Select the PCA9546 address"},
    {"PCA9548A/PCA9549", "9548", "PCA9548", 8, 8, 0, "Write PCA9548A/PCA9549 Control Register",
     "Read PCA9548A/9549 Control Register", " Select the PCA9548 address"},
};

// The unit's control values: one per panel, 0 at program start, kept
// while the window is closed.
std::array<uint8_t, TfrmPCA9543::kPanels> g_control{};

// Passed as both of the last two transact arguments in every transfer of this window.
constexpr uint8_t kShortSend = core::status::NoHardwareConnected;

} // namespace

// No range check: k must be 0 to kPanels - 1.
uint8_t TfrmPCA9543::controlValue(int k)
{
    return g_control[size_t(k)];
}

void TfrmPCA9543::resetControlValues()
{
    g_control.fill(0);
}

TfrmPCA9543::TfrmPCA9543(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9543"));
    setWindowTitle(QStringLiteral("PCA9543 / PCA9545 / PCA9546 / PCA9548 / PCA9549 Switches"));
    auto* row = new QHBoxLayout(this);
    for (int k = 0; k < kPanels; ++k) {
        buildPanel(k);
        row->addWidget(m_panels[size_t(k)].group, 0, Qt::AlignTop);
    }
    row->addStretch(1);
}

void TfrmPCA9543::buildPanel(int k)
{
    const PanelFacts& f = kPanel[k];
    const QString key = QString::fromLatin1(f.key);
    const QString part = QString::fromLatin1(f.part);
    Panel& p = m_panels[size_t(k)];

    p.group = new QGroupBox(QString::fromLatin1(f.caption), this);
    p.group->setObjectName(QStringLiteral("grb%1").arg(part));
    auto* layout = new QVBoxLayout(p.group);

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Device Address"), p.group));
    p.address = makePanelAddressList(p.group, QStringLiteral("cmb%1Address").arg(part), QString::fromLatin1(f.comboHint),
                                     f.addresses);
    // Panel 0 starts on item 1 (0xE2), the others on item 0 (0xE0).
    p.address->setCurrentIndex(k == 0 ? 1 : 0);
    addressRow->addWidget(p.address);
    addressRow->addStretch(1);
    layout->addLayout(addressRow);

    const ControlRegisterGroup control = makeControlRegisterGroup(
        p.group, QStringLiteral("edt%1Control").arg(part), QStringLiteral("btn%1Write").arg(part),
        QString::fromLatin1(f.writeHint), QStringLiteral("btn%1Read").arg(part), QString::fromLatin1(f.readHint), k);
    p.control = control.display;
    p.write = control.write;
    p.read = control.read;
    layout->addWidget(control.group);

    auto* channels = new QGroupBox(QStringLiteral("Channel Select"), p.group);
    channels->setToolTip(QStringLiteral("Checked = channel active"));
    auto* channelGrid = new QGridLayout(channels);
    for (int n = 0; n < f.channels; ++n) {
        auto* box = new QCheckBox(QStringLiteral("Channel %1").arg(n), channels);
        box->setObjectName(QStringLiteral("chb%1ch%2").arg(key).arg(n));
        // Tag is channel n's bit, e.g. channel 2 gives 4. Boxes fill columns of four, so channel 5
        // sits at row 1, column 1.
        box->setProperty("Tag", 1 << n);
        channelGrid->addWidget(box, n % 4, n / 4);
        p.channels.push_back(box);
        connect(box, &QCheckBox::clicked, this, [this, k, box] { chbChannelClick(k, box); });
    }
    layout->addWidget(channels);

    // Panels without interrupts get no lamps, so their p.interrupts stays empty and SetCheckBoxes
    // skips it.
    if (f.interrupts > 0)
        layout->addWidget(makeInterruptLamps(p.group, f.interrupts, QStringLiteral("chb%1Int").arg(key), p.interrupts));
    p.autoWrite = makePanelAutoWrite(p.group, QStringLiteral("chb%1Auto").arg(part));
    layout->addWidget(p.autoWrite);
    layout->addStretch(1);

    connect(p.read, &QPushButton::clicked, this, [this, k] { btnPCA954xReadClick(k); });
    connect(p.write, &QPushButton::clicked, this, [this, k] { btnPCA9543WriteClick(k); });
    AutoWriteBox* box = p.autoWrite;
    connect(box, &QCheckBox::clicked, this, [this, box] { chbAutoClick(box); });
}

uint8_t TfrmPCA9543::panelAddress(int k) const
{
    // Item i is 0xE0 + 2 i, which is also the item's text.
    const int item = m_panels[size_t(k)].address->currentIndex();
    return uint8_t(0xE0 + 2 * (item < 0 ? 0 : item));
}

uint8_t TfrmPCA9543::WriteOneByte(uint8_t Address, uint8_t Control)
{
    // One control byte to the write address with no subaddress; the status is shown and returned,
    // nothing is stored.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(Address), {Control}), 0, kShortSend,
                                kShortSend);
    host().ErrorMessage(reply.status);
    return reply.status;
}

void TfrmPCA9543::btnPCA954xReadClick(int Tag)
{
    const int k = Tag;
    const auto reply = m_bus.transact(core::i2c::read(core::i2c::readAddress(panelAddress(k)), 1), 1, kShortSend,
                                kShortSend);
    // Only a byte that arrived with status 0 is shown and remembered: a
    // failed read must not leave stale bits for the next channel click.
    if (reply.ok()) {
        const uint8_t c = reply.data[0];
        g_control[size_t(k)] = c;
        m_panels[size_t(k)].control->setValue(c);
        // SetCheckBoxes is fed the same byte stored above, so boxes, display and g_control agree
        // after a good read.
        SetCheckBoxes(k, c);
    }
    host().ErrorMessage(reply.status);
}

// Channel n shows bit n and interrupt n shows bit 4 + n; e.g. 0x31 on the PCA9545A panel checks
// channel 0 and interrupts 0 and 1.
void TfrmPCA9543::SetCheckBoxes(int DeviceType, uint8_t Control)
{
    Panel& p = m_panels[size_t(DeviceType)];
    for (size_t n = 0; n < p.channels.size(); ++n) {
        // The blocker keeps the box's signals quiet while it follows the read byte.
        const QSignalBlocker block(p.channels[n]);
        p.channels[n]->setChecked((Control >> n) & 1);
    }
    for (size_t n = 0; n < p.interrupts.size(); ++n)
        p.interrupts[n]->setChecked((Control >> (4 + n)) & 1);
}

void TfrmPCA9543::chbChannelClick(int k, QCheckBox* Sender)
{
    // The remembered value, not the display, is the base.
    const uint8_t tag = uint8_t(Sender->property("Tag").toUInt());
    // Edits g_control in place, so the change outlives the window. Example: stored 0x01 and
    // channel 1 checked (Tag 2) gives 0x03. Interrupt bits left from a read stay in the byte and
    // go out with it.
    uint8_t& value = g_control[size_t(k)];
    value = Sender->isChecked() ? uint8_t(value | tag) : uint8_t(value & ~tag);
    Panel& p = m_panels[size_t(k)];
    p.control->setValue(value);
    if (p.autoWrite->isChecked())
        WriteOneByte(panelAddress(k), value);
}

void TfrmPCA9543::btnPCA9543WriteClick(int Tag)
{
    // Sends what the display shows and leaves g_control untouched.
    WriteOneByte(panelAddress(Tag), m_panels[size_t(Tag)].control->value());
}

void TfrmPCA9543::chbAutoClick(AutoWriteBox* Sender)
{
    // Only the caption follows the checked state; a click on the box sends nothing.
    Sender->setText(AutoWriteBox::captionFor(Sender->isChecked()));
}

} // namespace i2c
