/*
 * Builds a window of check boxes for the adapter's GPIO lines. Their state is kept as two hex
 * bytes in labels: lblConfig for the direction of IO0..IO3, and lblOutput for the levels of
 * IO0..IO5. Each box click sets or clears its Tag bit in the matching label, and with chbAuto
 * checked it sends that byte at once. The Write buttons send a label's byte as it stands. Read
 * puts the port byte into lblOutput and then sets the level boxes from it; each button has its own
 * ReentryGuard.
 */
#include "i2c/dialogs/frm_gpio.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

namespace cmd = core::i2c;

namespace {
// Name of the dynamic property that holds each box's bit mask.
const char kTag[] = "Tag";

// Text that does not parse counts as 0, so every bit then reads as clear.
uint8_t labelByte(const QLabel* label)
{
    // The labels only ever hold two hex digits written by this window.
    return core::parseHexByte(label->text().toStdString()).value_or(0);
}

void showByte(QLabel* label, uint8_t value)
{
    label->setText(QString::fromStdString(core::hexByte(value)));
}
} // namespace

TfrmGPIO::TfrmGPIO(Host& host, QWidget* parent) : ChipWindow(host, parent)
{
    setObjectName(QStringLiteral("frmGPIO"));
    setWindowTitle(QStringLiteral("GPIO Control"));

    auto* grid = new QGridLayout;
    // Columns 0..5 hold IO5..IO0: the bit headings "IO5" ... "IO0", one over
    // each column of boxes, so each stands over its own pin.
    for (int io = 5; io >= 0; --io) {
        auto* heading = new QLabel(QStringLiteral("IO%1").arg(io), this);
        heading->setObjectName(QStringLiteral("lblIO%1").arg(io));
        // Column 5 - io puts IO5 in column 0 and IO0 in column 5, matching the boxes placed below
        // the headings.
        grid->addWidget(heading, 0, 5 - io, Qt::AlignLeft);
    }

    // Only IO0..IO3 have a direction box, in columns 5..2. IO0..IO2 start as outputs and IO3 as
    // input, which is the 07 shown in lblConfig: 1 + 2 + 4 = 7.
    for (int io = 0; io < 4; ++io) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chbConfig%1").arg(io));
        box->setProperty(kTag, 1 << io);
        const bool output = io < 3;
        box->setChecked(output);
        box->setText(output ? QStringLiteral("Output") : QStringLiteral("Input"));
        connect(box, &QCheckBox::clicked, this, [this, box] { chbRegConfigClick(box); });
        chbConfig[size_t(io)] = box;
        grid->addWidget(box, 1, 5 - io);
    }
    // Columns 0 and 1, under IO5 and IO4, get a label instead of a direction box.
    for (int col = 0; col < 2; ++col)
        grid->addWidget(new QLabel(QStringLiteral("Output only"), this), 1, col);
    lblConfig = new QLabel(QStringLiteral("07"), this);
    lblConfig->setObjectName(QStringLiteral("lblConfig"));
    grid->addWidget(lblConfig, 1, 6);
    btnConfigWrite = new QPushButton(QStringLiteral("Write"), this);
    btnConfigWrite->setObjectName(QStringLiteral("btnConfigWrite"));
    connect(btnConfigWrite, &QPushButton::clicked, this, &TfrmGPIO::btnConfigWriteClick);
    grid->addWidget(btnConfigWrite, 1, 7);

    // All six level boxes start checked, giving bits 0..5 set, the 3F shown in lblOutput.
    for (int io = 0; io < 6; ++io) {
        auto* box = new QCheckBox(QStringLiteral("High"), this);
        box->setObjectName(QStringLiteral("chbRegOutput%1").arg(io));
        box->setProperty(kTag, 1 << io);
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, [this, box] { chbRegOutputClick(box); });
        chbRegOutput[size_t(io)] = box;
        grid->addWidget(box, 2, 5 - io);
    }
    lblOutput = new QLabel(QStringLiteral("3F"), this);
    lblOutput->setObjectName(QStringLiteral("lblOutput"));
    grid->addWidget(lblOutput, 2, 6);
    btnGPIOWrite = new QPushButton(QStringLiteral("Write"), this);
    btnGPIOWrite->setObjectName(QStringLiteral("btnGPIOWrite"));
    connect(btnGPIOWrite, &QPushButton::clicked, this, &TfrmGPIO::btnGPIOWriteClick);
    grid->addWidget(btnGPIOWrite, 2, 7);
    btnRegReadGPIO = new QPushButton(QStringLiteral("Read"), this);
    btnRegReadGPIO->setObjectName(QStringLiteral("btnRegReadGPIO"));
    connect(btnRegReadGPIO, &QPushButton::clicked, this, &TfrmGPIO::btnRegReadGPIOClick);
    grid->addWidget(btnRegReadGPIO, 2, 8);

    // Its caption stays as it is whatever its state.
    chbAuto = new QCheckBox(QStringLiteral("Auto Write Off"), this);
    chbAuto->setObjectName(QStringLiteral("chbAuto"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmGPIO::btnCloseClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Note: IO2 is an open-drain IO pin"), this));
    bottom->addSpacing(24);
    bottom->addWidget(chbAuto);
    bottom->addWidget(btnClose);

    // A maximized frame gives its room to the empty column and row at the
    // end, not to the controls.
    grid->setColumnStretch(9, 1);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addStretch(1);
}

// Reads the label's byte, sets or clears the box's Tag bit from its checked state and writes the
// byte back as hex, keeping the other bits. For example, 07 with chbConfig1 (Tag 2) unchecked
// becomes 05.
void TfrmGPIO::applyTag(QCheckBox* box, QLabel* label, const QString& onCaption, const QString& offCaption)
{
    const uint8_t tag = uint8_t(box->property(kTag).toInt());
    uint8_t value = labelByte(label);
    if (box->isChecked()) {
        box->setText(onCaption);
        value |= tag;
    } else {
        box->setText(offCaption);
        value &= uint8_t(~tag);
    }
    showByte(label, value);
}

void TfrmGPIO::chbRegConfigClick(QCheckBox* box)
{
    applyTag(box, lblConfig, QStringLiteral("Output"), QStringLiteral("Input"));
    if (chbAuto->isChecked())
        btnConfigWriteClick();
}

void TfrmGPIO::chbRegOutputClick(QCheckBox* box)
{
    applyTag(box, lblOutput, QStringLiteral("High"), QStringLiteral("Low"));
    if (chbAuto->isChecked())
        btnGPIOWriteClick();
}

// The status is NoHardwareConnected unless the whole packet was written; ErrorMessage is called
// with the status in both cases.
void TfrmGPIO::sendPortByte(uint8_t command, const QLabel* label, uint8_t sentStatus)
{
    const auto packet = cmd::withByte(cmd::Command(command), labelByte(label));
    uint8_t status = core::status::NoHardwareConnected;
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        uint8_t reply[cmd::kGpioReplyLength];
        host().UsbBulkRead(cmd::kGpioReplyLength, reply);
        status = sentStatus;
    }
    host().ErrorMessage(status);
}

void TfrmGPIO::btnConfigWriteClick()
{
    // When enter() gives nothing, the click returns without sending.
    const auto detached = m_configGuard.enter();
    if (!detached)
        return;
    sendPortByte(cmd::cmdGpioConfig, lblConfig, core::status::GpioConfigured);
}

void TfrmGPIO::btnGPIOWriteClick()
{
    const auto detached = m_writeGuard.enter();
    if (!detached)
        return;
    sendPortByte(cmd::cmdGpioWrite, lblOutput, core::status::GpioDataSent);
}

void TfrmGPIO::btnRegReadGPIOClick()
{
    const auto detached = m_readGuard.enter();
    if (!detached)
        return;
    // A read sends a command with no data byte.
    const auto packet = cmd::simple(cmd::cmdGpioRead);
    uint8_t status = core::status::NoHardwareConnected;
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        uint8_t port = 0;
        // The reply is the port byte alone; without it nothing is shown.
        if (host().UsbBulkRead(1, &port) >= 1) {
            // The byte goes to lblOutput first because UpdatePortStatus takes the levels from that
            // label.
            showByte(lblOutput, port);
            UpdatePortStatus();
            status = core::status::GpioDataReceived;
        }
    }
    host().ErrorMessage(status);
}

void TfrmGPIO::UpdatePortStatus()
{
    // Set from code: clicked() stays quiet, so nothing is written back.
    const uint8_t value = labelByte(lblOutput);
    // Bits 6 and 7 of the byte stay in the label but have no box.
    for (int io = 5; io >= 0; --io) {
        const bool high = value & (1 << io);
        chbRegOutput[size_t(io)]->setChecked(high);
        chbRegOutput[size_t(io)]->setText(high ? QStringLiteral("High") : QStringLiteral("Low"));
    }
}

// Inside an MDI frame the frame is closed; a window of its own is marked for deletion before it
// closes.
void TfrmGPIO::btnCloseClick()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    }
}

} // namespace i2c
