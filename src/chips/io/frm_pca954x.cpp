/*
 * Builds the multiplexer window, one panel per kPanel entry, where a radio group picks one channel
 * or none. controlFor turns a radio item into a control byte of enable bit plus channel number,
 * and itemFor maps a read byte back to an item. A user click puts the byte in the display and,
 * with Auto Write, sends it; a read sets the display, radio and interrupt lamps with the radio
 * signals blocked. The panel without a combo uses the fixed address 0xE0.
 */
#include "chips/io/frm_pca954x.h"

#include "chips/io/control_panel.h"
#include "chips/kit/hex_lamp_display.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace i2c {

namespace {

struct PanelFacts {
    const char* caption;
    const char* part;          // control names: edtPCA9540Control, chbPCA9540Auto
    const char* combo;         // nullptr: fixed address 0xE0
    const char* comboHint;
    const char* radioGroup;
    const char* buttons;       // btnPCA9540Write / btnPCA9540Read
    int channels;
    int interrupts;
    uint8_t enableBit;
    const char* hintPart;      // "PCA9540B" in the button hints
};

// The PCA9540B row has no combo, so its address is fixed. The PCA9547 row uses enable bit 0x08
// with a three-bit channel field; the others use 0x04 with two bits.
constexpr PanelFacts kPanel[TfrmPCA954x::kPanels] = {
    {"PCA9540B", "PCA9540", nullptr, nullptr, "rdg9540ChannelSelect", "PCA9540", 2, 0, 0x04, "PCA9540B"},
    {"PCA9542A", "PCA9542", "cmbPCA9542Address", " Select the PCA9542 address", "rdg9542ChannelSelect", "PCA9542", 2,
     2, 0x04, "PCA9542A"},
    {"PCA9544A", "PCA9544", "cmbPCA9544Address", " Choose the PCA9544 address", "rdg9544ChannelSelect", "PCA9544", 4,
     4, 0x04, "PCA9544A"},
    {"PCA9547", "PCA9547", "cmbPCA9547ddress", " Select the PCA9548 address", "rdgPCA9547", "PCA9548", 8, 0, 0x08,
     "PCA9547"},
};

constexpr uint8_t kShortSend = core::status::NoHardwareConnected;

} // namespace

uint8_t TfrmPCA954x::controlFor(int k, int item)
{
    // Item 0 means no channel (0x00); item i selects channel i - 1. E.g. item 3 on the PCA9544A
    // panel gives 0x04 | 2 = 0x06, and item 8 on the PCA9547 panel gives 0x08 | 7 = 0x0F.
    return item <= 0 ? 0x00 : uint8_t(kPanel[k].enableBit | (item - 1));
}

// Reverse of controlFor: without the enable bit the result is item 0, otherwise the bits below it
// give the channel, and bits above it, such as interrupt flags, are ignored. E.g. 0x16 on the
// PCA9544A panel gives channel 2, item 3.
int TfrmPCA954x::itemFor(int k, uint8_t c)
{
    const PanelFacts& f = kPanel[k];
    if (!(c & f.enableBit))
        return 0;
    const int channel = c & (f.enableBit - 1);
    // PCA9540B and PCA9542A: 6 and 7 name channels they do not have.
    return channel < f.channels ? channel + 1 : 0;
}

TfrmPCA954x::TfrmPCA954x(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA954x"));
    setWindowTitle(QStringLiteral(" PCA9540B / PCA9542A / PCA9544A / PCA9547 I\u00B2C Multiplexers"));
    auto* row = new QHBoxLayout(this);
    for (int k = 0; k < kPanels; ++k) {
        buildPanel(k);
        row->addWidget(m_panels[size_t(k)].group, 0, Qt::AlignTop);
    }
    row->addStretch(1);
}

void TfrmPCA954x::buildPanel(int k)
{
    const PanelFacts& f = kPanel[k];
    const QString part = QString::fromLatin1(f.part);
    Panel& p = m_panels[size_t(k)];

    p.group = new QGroupBox(QString::fromLatin1(f.caption), this);
    p.group->setObjectName(QStringLiteral("grb%1").arg(QString::fromLatin1(f.caption)));
    auto* layout = new QVBoxLayout(p.group);

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Device Address"), p.group));
    if (f.combo) {
        // Every combo panel lists eight addresses.
        p.address = makePanelAddressList(p.group, QString::fromLatin1(f.combo), QString::fromLatin1(f.comboHint), 8);
        addressRow->addWidget(p.address);
    } else {
        // With no combo, p.address stays nullptr, which panelAddress reads as 0xE0.
        p.txtAddress = new QLabel(QStringLiteral("0xE0"), p.group);
        p.txtAddress->setObjectName(QStringLiteral("txtAddress"));
        p.txtAddress->setToolTip(QStringLiteral(" Device address"));
        addressRow->addWidget(p.txtAddress);
    }
    addressRow->addStretch(1);
    layout->addLayout(addressRow);

    const QString buttons = QString::fromLatin1(f.buttons);
    const QString hintPart = QString::fromLatin1(f.hintPart);
    const ControlRegisterGroup control = makeControlRegisterGroup(
        p.group, QStringLiteral("edt%1Control").arg(part), QStringLiteral("btn%1Write").arg(buttons),
        QStringLiteral("Write %1 Control Register").arg(hintPart), QStringLiteral("btn%1Read").arg(buttons),
        QStringLiteral("Read %1 Control Register").arg(hintPart), k);
    p.control = control.display;
    p.write = control.write;
    p.read = control.read;
    layout->addWidget(control.group);

    p.radioGroup = new QGroupBox(QStringLiteral("Channel"), p.group);
    p.radioGroup->setObjectName(QString::fromLatin1(f.radioGroup));
    p.radioGroup->setToolTip(QStringLiteral(" Select the desired channel"));
    p.radioGroup->setProperty("Tag", k);
    auto* radioGrid = new QGridLayout(p.radioGroup);
    p.radios = new QButtonGroup(p.radioGroup);
    // Items run 0 to channels, so a 4-channel panel has 5 radios; each button's id equals its
    // item, which controlFor and itemFor depend on.
    for (int item = 0; item <= f.channels; ++item) {
        auto* r = new QRadioButton(item == 0 ? QStringLiteral("No channel") : QStringLiteral("Channel %1").arg(item - 1),
                                   p.radioGroup);
        r->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(f.radioGroup)).arg(item));
        p.radios->addButton(r, item);
        // Five radios per column: item 5 starts the second column.
        radioGrid->addWidget(r, item % 5, item / 5);
    }
    // A new window starts at No channel, whatever the device holds.
    p.radios->button(0)->setChecked(true);
    layout->addWidget(p.radioGroup);

    if (f.interrupts > 0)
        layout->addWidget(makeInterruptLamps(p.group, f.interrupts, QStringLiteral("chb%1Int").arg(part), p.interrupts));
    p.autoWrite = makePanelAutoWrite(p.group, QStringLiteral("chb%1Auto").arg(part));
    layout->addWidget(p.autoWrite);
    layout->addStretch(1);

    connect(p.read, &QPushButton::clicked, this, [this, k] { btnPCA954xReadClick(k); });
    connect(p.write, &QPushButton::clicked, this, [this, k] { btnWriteClick(k); });
    // idClicked comes from the user only; a selection made from a read is silent.
    connect(p.radios, &QButtonGroup::idClicked, this, [this, k](int item) { rdgChannelSelectClick(k, item); });
    AutoWriteBox* box = p.autoWrite;
    connect(box, &QCheckBox::clicked, this, [this, box] { chbPCA9544AutoClick(box); });
}

QRadioButton* TfrmPCA954x::radio(int k, int item) const
{
    // Item must be 0 to the panel's channel count; outside that button() has no radio to cast.
    return qobject_cast<QRadioButton*>(m_panels[size_t(k)].radios->button(item));
}

uint8_t TfrmPCA954x::panelAddress(int k) const
{
    const QComboBox* combo = m_panels[size_t(k)].address;
    if (!combo)
        return 0xE0;
    const int item = combo->currentIndex();
    return uint8_t(0xE0 + 2 * (item < 0 ? 0 : item));
}

uint8_t TfrmPCA954x::WriteByte(uint8_t Address, uint8_t Control)
{
    // One control byte to the write address with no subaddress; the status is shown and returned,
    // nothing is stored.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(Address), {Control}), 0, kShortSend,
                                kShortSend);
    host().ErrorMessage(reply.status);
    return reply.status;
}

void TfrmPCA954x::btnPCA954xReadClick(int Tag)
{
    const int k = Tag;
    const auto reply = m_bus.transact(core::i2c::read(core::i2c::readAddress(panelAddress(k)), 1), 1, kShortSend,
                                kShortSend);
    // A failed read shows nothing: the byte after the status never came.
    if (reply.ok()) {
        const uint8_t c = reply.data[0];
        Panel& p = m_panels[size_t(k)];
        p.control->setValue(c);
        {
            const QSignalBlocker block(p.radios);
            // itemFor only returns 0 to channels, so button() finds a radio even for a byte naming
            // a channel the panel lacks.
            p.radios->button(itemFor(k, c))->setChecked(true);
        }
        // Interrupt n shows bit 4 + n; panels without interrupts have an empty list, so nothing is
        // set.
        for (size_t n = 0; n < p.interrupts.size(); ++n)
            p.interrupts[n]->setChecked((c >> (4 + n)) & 1);
    }
    host().ErrorMessage(reply.status);
}

void TfrmPCA954x::rdgChannelSelectClick(int k, int item)
{
    Panel& p = m_panels[size_t(k)];
    // The byte is rebuilt from the item alone, so interrupt bits shown by an earlier read are not
    // carried into it.
    const uint8_t c = controlFor(k, item);
    p.control->setValue(c);
    if (p.autoWrite->isChecked())
        WriteByte(panelAddress(k), c);
}

void TfrmPCA954x::btnWriteClick(int Tag)
{
    // Sends the display's value, not one rebuilt from the selected radio.
    WriteByte(panelAddress(Tag), m_panels[size_t(Tag)].control->value());
}

void TfrmPCA954x::chbPCA9544AutoClick(AutoWriteBox* Sender)
{
    // Only the caption follows the checked state; a click on the box sends nothing.
    Sender->setText(AutoWriteBox::captionFor(Sender->isChecked()));
}

} // namespace i2c
