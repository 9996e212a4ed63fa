/*
 * Builds and drives the window for the 8-bit quasi-bidirectional expanders: a write group whose
 * hex edit and eight check boxes both mirror one port byte, and a read group that only displays
 * the byte last read. Typing in the edit and clicking a box both end in edtWriteChange, which
 * first makes the boxes match the edit and then, with the inherited chbAuto checked, sends the
 * byte through btnWriteClick. Reading, the device address and the one-byte write come from
 * QuasiExpanderWindow through readPorts, deviceAddress and WriteByte.
 */
#include "chips/io/frm_pca9670.h"

#include "chips/io/expander_facts.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/kit_ui.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

namespace {
// Captions run from P7 down to P0, so the first box stands for the byte's top bit and the boxes
// read left to right like the hex text.
const QStringList kPortItems{"P7", "P6", "P5", "P4", "P3", "P2", "P1", "P0"};
}

TfrmPCA9670::TfrmPCA9670(Host& host, I2cBus& bus, QWidget* parent)
    : QuasiExpanderWindow(host, bus, PCA9670AddressList(), parent)
{
    setObjectName(QStringLiteral("frmPCA9670"));
    setWindowTitle(QStringLiteral("PCA9670 8-bit IO Expander"));

    auto* ports = new QWidget(this);
    auto* grbWrite = new QGroupBox(QStringLiteral("Write to Output"), ports);
    grbWrite->setObjectName(QStringLiteral("grbWrite"));
    // The edit starts at FF, which is the same value as the all-checked boxes set a few lines
    // below, so the two agree before the first change.
    edtWrite = kit::makeByteEdit(grbWrite, QStringLiteral("edtWrite"), QStringLiteral("FF"), HexEdit::ExitRule::Reformat);
    kit::refuseBadExit(edtWrite, host.services());
    chbWriteRegister = new kit::BitView(8, grbWrite);
    chbWriteRegister->setObjectName(QStringLiteral("chbWriteRegister"));
    chbWriteRegister->setItemCaptions(kPortItems);
    chbWriteRegister->setValue(0xFF);   // FormCreate: every write item checked
    btnWrite = kit::makeButton(grbWrite, QStringLiteral("btnWrite"), QStringLiteral("Write"));
    auto* writeLayout = new QVBoxLayout(grbWrite);
    writeLayout->addWidget(edtWrite, 0, Qt::AlignHCenter);
    writeLayout->addWidget(chbWriteRegister);
    writeLayout->addWidget(btnWrite);

    auto* grbRead = new QGroupBox(QStringLiteral("Read Input"), ports);
    grbRead->setObjectName(QStringLiteral("grbRead"));
    // The read controls only show the port: a disabled panel.
    pnlRead = new QWidget(grbRead);
    pnlRead->setObjectName(QStringLiteral("pnlRead"));
    pnlRead->setEnabled(false);
    edtRead = kit::makeByteEdit(pnlRead, QStringLiteral("edtRead"), QStringLiteral("??"), HexEdit::ExitRule::None,
                                QStringLiteral("Press read button to update"));
    edtRead->setReadOnly(true);
    chbReadRegister = new kit::BitView(8, pnlRead);
    chbReadRegister->setObjectName(QStringLiteral("chbReadRegister"));
    chbReadRegister->setItemCaptions(kPortItems);
    chbReadRegister->setReadOnly(true);
    auto* panelLayout = new QVBoxLayout(pnlRead);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(edtRead, 0, Qt::AlignHCenter);
    panelLayout->addWidget(chbReadRegister);
    btnRead = kit::makeButton(grbRead, QStringLiteral("btnRead"), QStringLiteral("Read"),
                              QStringLiteral("Read input register"));
    auto* readLayout = new QVBoxLayout(grbRead);
    readLayout->addWidget(pnlRead);
    readLayout->addWidget(btnRead);

    auto* portLayout = new QHBoxLayout(ports);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->addWidget(grbWrite);
    portLayout->addWidget(grbRead);
    portLayout->addStretch(1);
    buildUi(ports);

    // Only the write side has change handlers; the read edit and boxes are filled by btnReadClick
    // alone.
    connect(btnRead, &QPushButton::clicked, this, &TfrmPCA9670::btnReadClick);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmPCA9670::btnWriteClick);
    connect(chbWriteRegister, &kit::BitView::bitClicked, this, &TfrmPCA9670::chbRegisterClick);
    connect(edtWrite, &HexEdit::userChanged, this, &TfrmPCA9670::edtWriteChange);
}

void TfrmPCA9670::btnReadClick()
{
    const auto read = readPorts(1);
    if (read && read->status == core::status::Success) {
        edtRead->setByte(read->ports[0]);
        ReadRegisterUpdate(read->ports[0]);
    }
}

void TfrmPCA9670::btnWriteClick()
{
    // Without a valid address nothing is sent. The byte is parsed again from the edit, so the
    // value written is always the edit's text and not the boxes.
    const auto a = deviceAddress();
    if (!a)
        return;
    if (const auto v = edtWrite->checkedByte(host().services()))
        WriteByte(*a, *v);
}

void TfrmPCA9670::chbRegisterClick()
{
    // The new text runs the edit's change handler, which writes with Auto Write on.
    if (edtWrite->setByte(uint8_t(chbWriteRegister->value())))
        edtWriteChange();
}

void TfrmPCA9670::edtWriteChange()
{
    // A single typed digit does nothing yet, so typing "F" on the way to "F0" never writes 0x0F;
    // the second digit triggers both the update and the write.
    if (edtWrite->text().size() != 2)
        return;
    const auto v = edtWrite->checkedByte(host().services());
    if (!v)
        return;
    // The boxes follow the edit before any write, so they show the typed value even when Auto
    // Write is off or the write then fails.
    WriteRegisterUpdate(*v);
    if (chbAuto->isChecked())
        btnWriteClick();
}

void TfrmPCA9670::ReadRegisterUpdate(uint8_t RegValue)
{
    chbReadRegister->setValue(RegValue);
}

void TfrmPCA9670::WriteRegisterUpdate(uint8_t RegValue)
{
    chbWriteRegister->setValue(RegValue);
}

} // namespace i2c
