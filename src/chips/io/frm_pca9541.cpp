/*
 * Builds the PCA9541 window and moves its three registers between lamps, hex displays and the bus.
 * kLamps places each checkbox by bit. A clickable lamp folds its Tag mask into its register's
 * display value, which the Write buttons send, and which the lamp click also sends while Auto
 * Write is checked. Reads keep the status and data byte in m_status and m_data, then copy the byte
 * to the display and lamps. Register 2 gets no lamp handlers and no Write button, so it only
 * changes through a read.
 */
#include "chips/io/frm_pca9541.h"

#include "chips/kit/hex_lamp_display.h"
#include "core/hex_text.h"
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
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace i2c {

namespace {

struct LampFacts {
    const char* name;
    const char* caption;
    int bit;
};

// One list per register, giving each lamp's object name, caption and bit. Bits missing from a list
// get no lamp, so their m_lamps slot stays nullptr: register 0 has only bits 3..0, register 1
// lacks bit 5, register 2 lacks bits 5 and 4.
const std::vector<LampFacts> kLamps[TfrmPCA9541::kRegisters] = {
    {{"chbBusLostMsk", "BUSLOSTMSK", 3}, {"chbBusOKMsk", "BUSOKMSK", 2}, {"chbBusInitMsk", "BUSINITMSK", 1},
     {"chbIntMsk", "INTINMSK", 0}},
    {{"chbNMyTestOn", "NTESTON", 7}, {"chbMyTestOn", "TESTON", 6}, {"chbBusInit", "BUSINIT", 4},
     {"chbNMyOnOff", "NBUSON", 3}, {"chbMyOnOff", "BUSON", 2}, {"chbNMyGrab", "NMYBUS", 1}, {"chbMyGrab", "MYBUS", 0}},
    {{"chbNMyTest", "NMYTEST", 7}, {"chbMyTest", "MYTEST", 6}, {"chbBusLost", "BUSLOST", 3}, {"chbBusOK", "BUSOK", 2},
     {"chbBusInitReg2", "BUSINIT", 1}, {"chbIntIn", "INTIN", 0}},
};

const char* const kGroupCaption[TfrmPCA9541::kRegisters] = {"Register 0: IE", "Register 1:  Control",
                                                            "Register 2:  Interrupt Status"};

// Passed as both of the last two transact arguments in every transfer of this window.
constexpr uint8_t kShortSend = core::status::NoHardwareConnected;

// Makes a push button with object name, caption and tool tip, all taken as Latin-1 text.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

// The picture along the bottom edge: two masters sharing one bus through
// the selector.
QPixmap selectorPicture()
{
    QPixmap pm(738, 105);
    pm.fill(QColor(0xF4, 0xF4, 0xEC));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x30, 0x30, 0x30));
    pen.setWidth(2);
    p.setPen(pen);
    const QRect master0(20, 10, 150, 35), master1(20, 60, 150, 35), chip(300, 20, 140, 65), bus(570, 35, 150, 35);
    for (const QRect& r : {master0, master1, bus})
        p.drawRoundedRect(r, 6, 6);
    p.setBrush(QColor(0xB4, 0xF0, 0x50));
    p.drawRect(chip);
    p.setBrush(Qt::NoBrush);
    // Each master line ends 20 pixels inside the chip's top or bottom edge, so the inputs meet the
    // box apart: the chip spans y 20 to 84, so master 0 ends at y 40 and master 1 at y 64.
    p.drawLine(master0.right(), master0.center().y(), chip.left(), chip.top() + 20);
    p.drawLine(master1.right(), master1.center().y(), chip.left(), chip.bottom() - 20);
    p.drawLine(chip.right(), chip.center().y(), bus.left(), bus.center().y());
    p.drawText(master0, Qt::AlignCenter, QStringLiteral("Master 0"));
    p.drawText(master1, Qt::AlignCenter, QStringLiteral("Master 1"));
    p.drawText(chip, Qt::AlignCenter, QStringLiteral("PCA9541"));
    p.drawText(bus, Qt::AlignCenter, QStringLiteral("Shared bus"));
    return pm;
}

} // namespace

TfrmPCA9541::TfrmPCA9541(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9541"));
    setWindowTitle(QStringLiteral("PCA9541 2-to-1 Master Selector"));
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* device = new QGroupBox(QStringLiteral("Device"), this);
    auto* deviceLayout = new QHBoxLayout(device);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Address"), device));
    cmbAddress = new QComboBox(device);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    cmbAddress->setToolTip(QStringLiteral("I\u00B2C Address Selection"));
    // Sixteen items, 0xE0 to 0xFE in steps of 2; deviceAddress relies on item i being 0xE0 + 2 i.
    for (int i = 0; i < 16; ++i)
        cmbAddress->addItem(QString::fromStdString(core::addressText(uint8_t(0xE0 + 2 * i))));
    cmbAddress->setCurrentIndex(0);
    deviceLayout->addWidget(cmbAddress);
    top->addWidget(device);
    chbAutoWrite = new AutoWriteBox(this, true);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    chbAutoWrite->setToolTip(QStringLiteral("Send any changes immediately to device"));
    top->addWidget(chbAutoWrite);
    top->addStretch(1);
    outer->addLayout(top);

    auto* registers = new QHBoxLayout;
    for (int r = 0; r < kRegisters; ++r) {
        auto* group = new QGroupBox(QString::fromLatin1(kGroupCaption[r]), this);
        group->setObjectName(QStringLiteral("grbReg%1").arg(r));
        if (r == 2)
            group->setToolTip(QStringLiteral("Read-only register"));
        auto* layout = new QVBoxLayout(group);
        auto* displayRow = new QHBoxLayout;
        // Displays and lamps are stored by register index so the handlers can find them from r
        // alone.
        m_displays[size_t(r)] = new kit::HexLampDisplay(group);
        m_displays[size_t(r)]->setObjectName(QStringLiteral("edtReg%1").arg(r));
        displayRow->addWidget(m_displays[size_t(r)]);
        displayRow->addStretch(1);
        layout->addLayout(displayRow);

        // Register 2's lamps only show the flags: a disabled panel.
        auto* lamps = new QWidget(group);
        lamps->setEnabled(r != 2);
        if (r == 2)
            lamps->setToolTip(QStringLiteral("Read only register"));
        auto* lampLayout = new QVBoxLayout(lamps);
        lampLayout->setContentsMargins(0, 0, 0, 0);
        for (const LampFacts& f : kLamps[r]) {
            auto* lamp = new QCheckBox(QString::fromLatin1(f.caption), lamps);
            lamp->setObjectName(QString::fromLatin1(f.name));
            // Tag holds the lamp's bit mask, e.g. bit 3 gives 8, which chbRegChange ORs in or
            // masks out of the display value.
            lamp->setProperty("Tag", 1 << f.bit);
            lampLayout->addWidget(lamp);
            m_lamps[size_t(r)][size_t(f.bit)] = lamp;
            // Only registers 0 and 1 get click handlers; register 2's lamps are set only by
            // btnReadRegClick.
            if (r < 2)
                connect(lamp, &QCheckBox::clicked, this, [this, r, lamp] { chbRegChange(r, lamp); });
        }
        layout->addWidget(lamps);

        auto* buttons = new QHBoxLayout;
        if (r == 0) {
            btnWriteReg0 = button(group, "btnWriteReg0", "Write", "Write register 0");
            btnReadReg0 = button(group, "btnReadReg0", "Read", "Read Register 0");
            buttons->addWidget(btnWriteReg0);
            buttons->addWidget(btnReadReg0);
        } else if (r == 1) {
            btnWriteReg1 = button(group, "btnWriteReg1", "Write", "Write register 1");
            btnReadReg1 = button(group, "btnReadReg1", "Read", "Read Register 1");
            buttons->addWidget(btnWriteReg1);
            buttons->addWidget(btnReadReg1);
        } else {
            btnReadReg2 = button(group, "btnReadReg2", "Read", "Read Register 2");
            buttons->addWidget(btnReadReg2);
        }
        layout->addLayout(buttons);
        layout->addStretch(1);
        registers->addWidget(group, 0, Qt::AlignTop);
    }
    registers->addStretch(1);
    outer->addLayout(registers);
    outer->addStretch(1);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgPicture"));
    picture->setPixmap(selectorPicture());
    outer->addWidget(picture, 0, Qt::AlignLeft);

    // Each button passes its register number; register 2 is wired only to the read handler.
    connect(chbAutoWrite, &QCheckBox::clicked, this, &TfrmPCA9541::chbAutoWriteClick);
    connect(btnWriteReg0, &QPushButton::clicked, this, [this] { btnWriteRegClick(0); });
    connect(btnWriteReg1, &QPushButton::clicked, this, [this] { btnWriteRegClick(1); });
    connect(btnReadReg0, &QPushButton::clicked, this, [this] { btnReadRegClick(0); });
    connect(btnReadReg1, &QPushButton::clicked, this, [this] { btnReadRegClick(1); });
    connect(btnReadReg2, &QPushButton::clicked, this, [this] { btnReadRegClick(2); });
}

QCheckBox* TfrmPCA9541::lamp(int r, int bit) const
{
    return m_lamps[size_t(r)][size_t(bit)];
}

uint8_t TfrmPCA9541::deviceAddress() const
{
    // A negative index, as on an empty combo, falls back to item 0, giving 0xE0; item 3 gives
    // 0xE6.
    const int item = cmbAddress->currentIndex();
    return uint8_t(0xE0 + 2 * (item < 0 ? 0 : item));
}

uint8_t TfrmPCA9541::WriteByte(uint8_t subaddress, uint8_t databyte)
{
    const auto reply =
        m_bus.transact(core::i2c::writeBytePacket(deviceAddress(), subaddress, databyte), 0, kShortSend, kShortSend);
    // The status goes to the reply record and the data byte is cleared, so after a write the
    // record holds no byte from an earlier read.
    m_status = reply.status;
    m_data = 0;
    // A failed write turns Auto Write off: later clicks only change the display.
    if (m_status != core::status::Success)
        chbAutoWrite->setAutoWrite(false);
    // Every status, success included, is handed to the host's ErrorMessage.
    host().ErrorMessage(m_status);
    return m_status;
}

uint8_t TfrmPCA9541::ReadByte(uint8_t subaddress)
{
    // Sends the subaddress, then asks for one byte back.
    const auto reply =
        m_bus.transact(core::i2c::writeRead(deviceAddress(), {subaddress}, 1), 1, kShortSend, kShortSend);
    m_status = reply.status;
    // m_data changes only on an ok reply; a failed read leaves the previous byte in the record.
    if (reply.ok())
        m_data = reply.data[0];
    host().ErrorMessage(m_status);
    return m_status;
}

void TfrmPCA9541::chbRegChange(int r, QCheckBox* Sender)
{
    // The display, not the device, is the base. Example: display 0x05 and the bit-3 lamp (Tag 8)
    // checked gives 0x0D; unchecking it from 0x0D gives 0x05 again.
    const uint8_t tag = uint8_t(Sender->property("Tag").toUInt());
    kit::HexLampDisplay* d = m_displays[size_t(r)];
    const uint8_t v = Sender->isChecked() ? uint8_t(d->value() | tag) : uint8_t(d->value() & ~tag);
    d->setValue(v);
    // With Auto Write the new value goes to subaddress r at once; otherwise only the display
    // changes until Write is clicked.
    if (chbAutoWrite->isChecked())
        WriteByte(uint8_t(r), v);
}

void TfrmPCA9541::btnWriteRegClick(int r)
{
    // Sends whatever the display holds, including bits that have no lamp.
    WriteByte(uint8_t(r), m_displays[size_t(r)]->value());
}

void TfrmPCA9541::btnReadRegClick(int r)
{
    // On a failed read the display and lamps keep their old state.
    if (ReadByte(uint8_t(r)) != core::status::Success)
        return;
    // The display takes the whole byte, including bits with no lamp, which the loop below skips by
    // the null check.
    m_displays[size_t(r)]->setValue(m_data);
    // Set from code: no click, so nothing read is written back.
    for (int bit = 0; bit < 8; ++bit)
        if (QCheckBox* l = m_lamps[size_t(r)][size_t(bit)])
            l->setChecked((m_data >> bit) & 1);
}

void TfrmPCA9541::chbAutoWriteClick()
{
    // Only the caption follows the checked state; a click on the box sends nothing.
    chbAutoWrite->setText(AutoWriteBox::captionFor(chbAutoWrite->isChecked()));
}

} // namespace i2c
