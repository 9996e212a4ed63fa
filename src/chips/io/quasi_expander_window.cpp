/*
 * Provides the base window for quasi-bidirectional expanders. The constructor creates the shared
 * controls (address combo, Auto Write panel, Software Reset group, Device ID panel) but lays
 * nothing out. A subclass must then call buildUi with its own port widget, which places
 * everything. Transfers go through m_bus.transact without a register pointer: writePorts sends
 * bytes straight after the address, and readPorts reads a count of bytes from the selected
 * address. WriteByte and readPorts report every status, success included, through
 * host().ErrorMessage, while writePorts reports nothing itself.
 */
#include "chips/io/quasi_expander_window.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/device_id.h"
#include "chips/kit/kit_ui.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

QuasiExpanderWindow::QuasiExpanderWindow(Host& host, I2cBus& bus, const QStringList& addresses, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus)
{
    cmbAddress = new kit::AddressCombo(this, addresses, 10);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));

    auto* autoFrame = new QFrame(this);
    autoFrame->setFrameShape(QFrame::StyledPanel);
    pnlAuto = autoFrame;
    pnlAuto->setObjectName(QStringLiteral("pnlAuto"));
    pnlAuto->setToolTip(QStringLiteral("Enable/disable Auto Write function"));
    chbAuto = new AutoWriteBox(pnlAuto, true);
    chbAuto->setObjectName(QStringLiteral("chbAuto"));
    (new QHBoxLayout(pnlAuto))->addWidget(chbAuto);   // its caption follows the user's click

    grbSoftwareReset = new QGroupBox(QStringLiteral("Software Reset"), this);
    grbSoftwareReset->setObjectName(QStringLiteral("grbSoftwareReset"));
    auto* resetText = new QLabel(QStringLiteral("The Software Reset Call allows all the devices on the I2C-bus to be "
                                                "reset to the power-up state."),
                                 grbSoftwareReset);
    resetText->setWordWrap(true);
    btnReset = kit::makeButton(grbSoftwareReset, QStringLiteral("btnReset"), QStringLiteral("Send"));
    auto* resetLayout = new QVBoxLayout(grbSoftwareReset);
    resetLayout->addWidget(resetText);
    resetLayout->addWidget(btnReset, 0, Qt::AlignLeft);
    resetLayout->addStretch(1);
    connect(btnReset, &QPushButton::clicked, this, &QuasiExpanderWindow::btnResetClick);

    grbDeviceID = new kit::DeviceIdPanel(this);
    connect(grbDeviceID->btnReadDeviceID, &QPushButton::clicked, this, &QuasiExpanderWindow::btnReadDeviceIDClick);
}

void QuasiExpanderWindow::buildUi(QWidget* ports)
{
    auto* grbAddress = new QGroupBox(QStringLiteral("Device Address"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    grbAddress->setToolTip(QStringLiteral("Device I\u00B2C Address"));
    // The combo was created with this window as parent; it is moved into the group before the
    // group's layout takes it.
    cmbAddress->setParent(grbAddress);
    (new QHBoxLayout(grbAddress))->addWidget(cmbAddress);

    auto* top = new QHBoxLayout;
    top->addWidget(grbAddress);
    top->addWidget(pnlAuto);
    top->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(grbSoftwareReset, 1);
    bottom->addWidget(grbDeviceID, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    // The subclass's port widget sits between the address row and the reset and ID row.
    outer->addWidget(ports);
    outer->addLayout(bottom);
    outer->addStretch(1);
}

std::optional<uint8_t> QuasiExpanderWindow::deviceAddress()
{
    // Services are passed so that checkedAddress can show its message when no address can be had.
    return cmbAddress->checkedAddress(host().services());
}

uint8_t QuasiExpanderWindow::writePorts(uint8_t address, const std::vector<uint8_t>& bytes)
{
    constexpr uint8_t shortSend = core::status::NoHardwareConnected;
    // The second argument is the number of reply bytes expected: none for a write, `count` for a
    // read. On a short send a write records NoHardwareConnected, while readPorts uses
    // HardwareNotDetected.
    return m_bus.transact(core::i2c::write(address, bytes), 0, shortSend, shortSend).status;
}

uint8_t QuasiExpanderWindow::WriteByte(uint8_t DeviceAddress, uint8_t DataByte)
{
    const uint8_t status = writePorts(DeviceAddress, {DataByte});
    // The status is reported whatever it is, success included, and is also returned to the caller.
    host().ErrorMessage(status);
    return status;
}

std::optional<QuasiExpanderWindow::PortRead> QuasiExpanderWindow::readPorts(int count)
{
    const auto a = deviceAddress();
    // No address means nothing is sent and no PortRead is returned. The message was already shown
    // by checkedAddress.
    if (!a)
        return std::nullopt;
    constexpr uint8_t shortSend = core::status::HardwareNotDetected;
    // readAddress turns the selected address into its read form before the read packet is built.
    const auto reply =
        m_bus.transact(core::i2c::read(core::i2c::readAddress(*a), uint16_t(count)), count, shortSend, shortSend);
    host().ErrorMessage(reply.status);
    PortRead out;
    out.status = reply.status;
    // On failure `ports` stays empty, so callers must check `status` before using the bytes.
    if (reply.ok())
        out.ports = reply.data;
    return out;
}

// WriteByte never consults the address combo, so the reset goes out even when the address list is
// empty, and its status reaches the status bar.
void QuasiExpanderWindow::btnResetClick()
{
    // The general call reaches every device on the bus, whatever address is selected.
    WriteByte(0x00, 0x06);
}

void QuasiExpanderWindow::btnReadDeviceIDClick()
{
    const auto a = deviceAddress();
    if (!a)
        return;
    // Slot 0 receives the status byte and the ID bytes follow it, which is why the buffer is one
    // longer than kDeviceIdLength. It is zeroed first.
    uint8_t buffer[1 + kit::kDeviceIdLength] = {};
    // The bus call shows its status; a failure changes nothing here.
    m_bus.I2CReadArray(kit::kDeviceIdAddress, *a, kit::kDeviceIdLength, buffer);
    // Only a Success status in buffer[0] updates the panel, which takes the bytes at buffer[1],
    // buffer[2] and buffer[3].
    if (buffer[0] == core::status::Success)
        grbDeviceID->showId(buffer[1], buffer[2], buffer[3]);
}

} // namespace i2c
