/*
 * Builds and drives the window for the 16-bit quasi-bidirectional expanders, where port 0 and port
 * 1 travel as one byte pair straight after the address. Two write edits and a 16-box view mirror
 * the pair, with port 1 in the view's high byte. Typing in either edit or clicking a box refreshes
 * the view through WriteRegisterUpdate and, with Auto Write on, writes: the port 0 edit sends one
 * byte, while the port 1 edit and box clicks send both. Reads ask QuasiExpanderWindow::readPorts
 * for one byte (port 0) or two bytes (both ports), and the read edits and boxes only display the
 * result.
 */
#include "chips/io/frm_pca9671.h"

#include "chips/io/expander_facts.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/kit_ui.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

QStringList portItems()
{
    QStringList items;
    // Counts down, so the first caption is P15 and the last is P0.
    for (int p = 15; p >= 0; --p)
        items << QStringLiteral("P%1").arg(p);
    return items;
}

// Items 0..7 are port 1 (bits 15..8 of the view), items 8..15 port 0.
uint16_t viewValue(uint8_t port0, uint8_t port1)
{
    // Port 1 becomes the high byte. For example, port0 0x12 and port1 0xAB give 0xAB12, so the
    // first item shows bit 15 (P15 = 1) and the last shows bit 0 (P0 = 0).
    return uint16_t(port1 << 8 | port0);
}

} // namespace

TfrmPCA9671::TfrmPCA9671(Host& host, I2cBus& bus, QWidget* parent)
    : QuasiExpanderWindow(host, bus, PCA9671AddressList(), parent)
{
    setObjectName(QStringLiteral("frmPCA9671"));
    setWindowTitle(QStringLiteral("PCA9671 16-bit I/O Expander"));

    auto* ports = new QWidget(this);
    auto* grbWrite = new QGroupBox(QStringLiteral("Write to Output"), ports);
    grbWrite->setObjectName(QStringLiteral("grbWrite"));
    grbWrite->setToolTip(QStringLiteral("Checked = logic 1;  Unchecked = logic 0"));
    edtWritePort0 = kit::makeByteEdit(grbWrite, QStringLiteral("edtWritePort0"), QStringLiteral("FF"),
                                      HexEdit::ExitRule::Reformat);
    edtWritePort1 = kit::makeByteEdit(grbWrite, QStringLiteral("edtWritePort1"), QStringLiteral("FF"),
                                      HexEdit::ExitRule::Reformat);
    kit::refuseBadExit(edtWritePort0, host.services());
    kit::refuseBadExit(edtWritePort1, host.services());
    chbWriteRegister = new kit::BitView(16, grbWrite);
    chbWriteRegister->setObjectName(QStringLiteral("chbWriteRegister"));
    chbWriteRegister->setItemCaptions(portItems());
    chbWriteRegister->setColumns(2);
    chbWriteRegister->setValue(0xFFFF);   // FormCreate: every write item checked
    btnWritePort0 = kit::makeButton(grbWrite, QStringLiteral("btnWritePort0"), QStringLiteral("Write Port 0"));
    btnWritePorts =
        kit::makeButton(grbWrite, QStringLiteral("btnWritePorts"), QStringLiteral("Write Ports 0 and 1"));
    // Port 1's edit sits left of port 0's, in the same high-byte-first order as the boxes.
    auto* writeEdits = new QHBoxLayout;
    writeEdits->addWidget(edtWritePort1);
    writeEdits->addWidget(edtWritePort0);
    auto* writeLayout = new QVBoxLayout(grbWrite);
    writeLayout->addLayout(writeEdits);
    writeLayout->addWidget(chbWriteRegister);
    writeLayout->addWidget(btnWritePort0);
    writeLayout->addWidget(btnWritePorts);

    auto* grbRead = new QGroupBox(QStringLiteral("Read Input"), ports);
    grbRead->setObjectName(QStringLiteral("grbRead"));
    pnlRead = new QWidget(grbRead);
    pnlRead->setObjectName(QStringLiteral("pnlRead"));
    pnlRead->setEnabled(false);
    edtReadPort0 = kit::makeByteEdit(pnlRead, QStringLiteral("edtReadPort0"), QStringLiteral("??"),
                                     HexEdit::ExitRule::None, QStringLiteral("Press read button to update"));
    edtReadPort1 = kit::makeByteEdit(pnlRead, QStringLiteral("edtReadPort1"), QStringLiteral("??"),
                                     HexEdit::ExitRule::None, QStringLiteral("Press read button to update"));
    edtReadPort0->setReadOnly(true);
    edtReadPort1->setReadOnly(true);
    chbReadRegister = new kit::BitView(16, pnlRead);
    chbReadRegister->setObjectName(QStringLiteral("chbReadRegister"));
    chbReadRegister->setItemCaptions(portItems());
    chbReadRegister->setColumns(2);
    chbReadRegister->setReadOnly(true);
    auto* readEdits = new QHBoxLayout;
    readEdits->addWidget(edtReadPort1);
    readEdits->addWidget(edtReadPort0);
    auto* panelLayout = new QVBoxLayout(pnlRead);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(readEdits);
    panelLayout->addWidget(chbReadRegister);
    btnReadPort0 = kit::makeButton(grbRead, QStringLiteral("btnReadPort0"), QStringLiteral("Read Port 0"),
                                   QStringLiteral("Read input register"));
    btnReadPorts = kit::makeButton(grbRead, QStringLiteral("btnReadPorts"), QStringLiteral("Read Ports 0 and 1"),
                                   QStringLiteral("Read input register"));
    auto* readLayout = new QVBoxLayout(grbRead);
    readLayout->addWidget(pnlRead);
    readLayout->addWidget(btnReadPort0);
    readLayout->addWidget(btnReadPorts);

    auto* portLayout = new QHBoxLayout(ports);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->addWidget(grbWrite);
    portLayout->addWidget(grbRead);
    portLayout->addStretch(1);
    buildUi(ports);

    connect(btnReadPort0, &QPushButton::clicked, this, &TfrmPCA9671::btnReadPort0Click);
    connect(btnReadPorts, &QPushButton::clicked, this, &TfrmPCA9671::btnReadPortsClick);
    connect(btnWritePort0, &QPushButton::clicked, this, &TfrmPCA9671::btnWritePort0Click);
    connect(btnWritePorts, &QPushButton::clicked, this, &TfrmPCA9671::btnWritePortsClick);
    connect(chbWriteRegister, &kit::BitView::bitClicked, this, &TfrmPCA9671::chbRegisterClick);
    connect(edtWritePort0, &HexEdit::userChanged, this, &TfrmPCA9671::edtWritePort0Change);
    connect(edtWritePort1, &HexEdit::userChanged, this, &TfrmPCA9671::edtWritePort1Change);
}

uint8_t TfrmPCA9671::WritePorts(uint8_t DeviceAddress, uint8_t Port0, uint8_t Port1)
{
    // The base class's writePorts sends Port0 then Port1 in one transfer. The status is shown
    // through ErrorMessage and also returned.
    const uint8_t status = writePorts(DeviceAddress, {Port0, Port1});
    host().ErrorMessage(status);
    return status;
}

std::optional<std::pair<uint8_t, uint8_t>> TfrmPCA9671::writeValues()
{
    // Stops at the first edit that fails to parse, so port 1 is not checked when port 0 is already
    // bad and only one failure is reported.
    const auto p0 = edtWritePort0->checkedByte(host().services());
    if (!p0)
        return std::nullopt;
    const auto p1 = edtWritePort1->checkedByte(host().services());
    if (!p1)
        return std::nullopt;
    return std::pair{*p0, *p1};
}

void TfrmPCA9671::btnReadPort0Click()
{
    // A one-byte read returns port 0 only; on any failure nothing on screen changes.
    const auto read = readPorts(1);
    if (!read || read->status != core::status::Success)
        return;
    edtReadPort0->setByte(read->ports[0]);
    // P15..P8 keep what they showed.
    chbReadRegister->setValue((chbReadRegister->value() & 0xFF00u) | read->ports[0]);
}

void TfrmPCA9671::btnReadPortsClick()
{
    // ports[0] is port 0 and ports[1] is port 1, the order in which the chip sends them.
    const auto read = readPorts(2);
    if (!read || read->status != core::status::Success)
        return;
    edtReadPort0->setByte(read->ports[0]);
    edtReadPort1->setByte(read->ports[1]);
    ReadRegisterUpdate(read->ports[0], read->ports[1]);
}

void TfrmPCA9671::btnWritePort0Click()
{
    const auto a = deviceAddress();
    if (!a)
        return;
    // WriteByte sends the port 0 byte alone; port 1 keeps whatever it last received.
    if (const auto v = edtWritePort0->checkedByte(host().services()))
        WriteByte(*a, *v);
}

void TfrmPCA9671::btnWritePortsClick()
{
    const auto a = deviceAddress();
    if (!a)
        return;
    if (const auto v = writeValues())
        WritePorts(*a, v->first, v->second);
}

void TfrmPCA9671::chbRegisterClick()
{
    // Both edits silently, then one run of the port 1 handler: one
    // two-byte write with Auto Write on.
    const uint32_t w = chbWriteRegister->value();
    // The casts split the view value: the low byte goes to port 0 and bits 15..8 go to port 1. The
    // port 1 handler then parses both edits again, refreshes the view and, with Auto Write on,
    // sends both bytes.
    edtWritePort0->setByte(uint8_t(w & 0xFF));
    edtWritePort1->setByte(uint8_t(w >> 8));
    edtWritePort1Change();
}

void TfrmPCA9671::edtWritePort0Change()
{
    // The || stops early, so WriteRegisterUpdate runs only once two characters are present.
    // Because it parses both edits, an unparsable port 1 edit also blocks the port-0-only write.
    if (edtWritePort0->text().size() != 2 || !WriteRegisterUpdate())
        return;
    // A one-byte write: port 0 only.
    if (chbAuto->isChecked())
        btnWritePort0Click();
}

void TfrmPCA9671::edtWritePort1Change()
{
    // Port 1 cannot be written alone here, so a port 1 change always sends both ports.
    if (edtWritePort1->text().size() != 2 || !WriteRegisterUpdate())
        return;
    if (chbAuto->isChecked())
        btnWritePortsClick();
}

void TfrmPCA9671::ReadRegisterUpdate(uint8_t Port0, uint8_t Port1)
{
    chbReadRegister->setValue(viewValue(Port0, Port1));
}

bool TfrmPCA9671::WriteRegisterUpdate()
{
    // When either edit fails to parse, the boxes keep their previous value.
    const auto v = writeValues();
    if (v)
        chbWriteRegister->setValue(viewValue(v->first, v->second));
    return v.has_value();
}

} // namespace i2c
