/*
 * Drives the NE1617(A) temperature monitor window. It lays out four columns of register groups,
 * reads single registers over the I²C bus into group captions and labels, and writes the
 * configuration, the conversion rate and four limits. Every transfer goes through transfer(),
 * which stores the status (and, for a read, the data byte) in a two-byte reply and reports the
 * status to the host. Reads fill ReplyBuffer and LastStatus, which the read handlers and Read All
 * check in turn; writes made while Auto Write is ticked also set LastStatus, and a failure left in
 * it unticks Auto Write. Write All ticks Auto Write for its run, replays the write handlers in a
 * fixed order and then puts the box back as it was.
 */
#include "chips/sensor/frm_ne1617.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/kit_ui.h"
#include "chips/sensor/sensor_kit.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "core/temperature.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"
#include "widgets/window_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace i2c {

using core::status::Success;
using sensor::FlagColour;
using kit::makeButton;
using sensor::makeGroup;
using sensor::showFlag;

namespace {

// Every transact call in this window passes this status as its third argument.
constexpr uint8_t kShortSend = core::status::HardwareNotDetected;

// v as two hex digits with no prefix, appended to captions that already end in "0x"; 5 gives "05".
QString hex2(uint8_t v)
{
    return sensor::hexDigits(v, 2);
}

// The byte is read as a signed degree value, as the start-up captions pair 0xC9 with -55 °C and
// 0x7F with 127 °C.
QString degrees(uint8_t v)
{
    return QString::number(core::temp::signedByte(v)) + QStringLiteral("\u00B0C");
}

// The configuration as register 0x03 reads back.
constexpr sensor::FlagText kConfigFlags[] = {
    {7, "chbMask", "Alert interrupt disabled", "Alert interrupt enabled"},
    {6, "chbRunStop", "Standby mode", "Running mode"},
};

// Indexed by the RCR code 0-7, and each step doubles the rate, so code 2 reads "0.25 Hz", matching
// the RCR caption's start value of 0x02.
constexpr const char* kRateTexts[] = {"0.0625 Hz", "0.125 Hz", "0.25 Hz", "0.5 Hz",
                                      "1 Hz",      "2 Hz",     "4 Hz",    "8 Hz"};

} // namespace

// Only names the window and builds the widgets; nothing is read from the chip until a button is
// pressed.
TfrmNE1617::TfrmNE1617(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmNE1617"));
    setWindowTitle(QStringLiteral("NE1617(A) Temperature Monitor"));
    buildUi();
}

// ---- layout -------------------------------------------------------------------------------

void TfrmNE1617::buildUi()
{
    // Builds one read-only register group: a stretching label beside a Read button wired to the
    // given handler. The widget pointers go back through the out-parameters, and the group is
    // returned so the call can be nested in addWidget.
    auto readGroup = [this](QGroupBox*& group, const char* name, const char* caption, QLabel*& label,
                            const char* labelName, const char* text, QPushButton*& button, const char* buttonName,
                            void (TfrmNE1617::*handler)()) {
        group = makeGroup(this, QString::fromLatin1(name), QString::fromUtf8(caption));
        auto* layout = new QHBoxLayout(group);
        label = new QLabel(QString::fromUtf8(text), group);
        label->setObjectName(QString::fromLatin1(labelName));
        button = makeButton(group, QString::fromLatin1(buttonName), QStringLiteral("Read"));
        layout->addWidget(label, 1);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
        return group;
    };
    // A plain named check box for the write-configuration group; unlike makeFlagPanel it carries
    // no bit table.
    auto box = [](QWidget* parent, const char* name, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), parent);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };

    // Column 1: address, status, configuration read-back, WC.
    auto* col1 = new QVBoxLayout;
    auto* grbAddress = makeGroup(this, QStringLiteral("grbAddress"), QStringLiteral("Device Address"));
    // The combo is filled from the three ranges given to addressList; DeviceAddress keeps its
    // declared start value until cmbAddressChange runs.
    cmbAddress = sensor::addressCombo(grbAddress, kit::addressList({{0x30, 0x34}, {0x52, 0x56}, {0x98, 0x9C}}));
    (new QHBoxLayout(grbAddress))->addWidget(cmbAddress);
    col1->addWidget(grbAddress);

    grbStatus = makeGroup(this, QStringLiteral("grbStatus"), QStringLiteral("Status Byte (0x02) = 0x00"));
    auto* statusLayout = new QVBoxLayout(grbStatus);
    // makeFlagPanel fills m_statusBoxes in the order of kMonitorStatusFlags, and the six index
    // picks below assume that order; the vector is kept for showFlags in btnReadStatusClick.
    statusLayout->addWidget(sensor::makeFlagPanel(grbStatus, sensor::kMonitorStatusFlags, m_statusBoxes));
    chbBUSY = m_statusBoxes[0];
    chbIHLF = m_statusBoxes[1];
    chbILLF = m_statusBoxes[2];
    chbEHLF = m_statusBoxes[3];
    chbELLF = m_statusBoxes[4];
    chbOPEN = m_statusBoxes[5];
    btnReadStatus = makeButton(grbStatus, QStringLiteral("btnReadStatus"), QStringLiteral("Read"));
    statusLayout->addWidget(btnReadStatus);
    col1->addWidget(grbStatus);

    grbRC = makeGroup(this, QStringLiteral("grbRC"), QStringLiteral("RC Register (0x03)=0x00"));
    auto* rcLayout = new QVBoxLayout(grbRC);
    std::vector<QCheckBox*> rcBoxes;
    // rcBoxes follow kConfigFlags order: the bit-7 box first, then the bit-6 box.
    rcLayout->addWidget(sensor::makeFlagPanel(grbRC, kConfigFlags, rcBoxes));
    chbMask = rcBoxes[0];
    chbRunStop = rcBoxes[1];
    btnReadRC = makeButton(grbRC, QStringLiteral("btnReadRC"), QStringLiteral("Read"));
    rcLayout->addWidget(btnReadRC);
    col1->addWidget(grbRC);

    grbWC = makeGroup(this, QStringLiteral("grbWC"), QStringLiteral(" WC Register (0x09)=0x00"));
    auto* wcLayout = new QVBoxLayout(grbWC);
    // These write-side boxes start with the unticked wording; writeConfiguration rewrites both
    // captions on each click.
    chbWCM = box(grbWC, "chbWCM", "Alert interrupt enabled");
    chbWCRS = box(grbWC, "chbWCRS", "Running mode enabled");
    wcLayout->addWidget(chbWCM);
    wcLayout->addWidget(chbWCRS);
    col1->addWidget(grbWC);
    col1->addStretch(1);

    // Two limits in whole degrees, high (127) above low (-55).
    auto limitGroup = [this](const char* name, const char* caption, QSpinBox*& high, const char* highName,
                             const char* highLabel, QSpinBox*& low, const char* lowName, const char* lowLabel) {
        auto* g = makeGroup(this, QString::fromLatin1(name), QString::fromUtf8(caption));
        auto* grid = new QGridLayout(g);
        int row = 0;
        // The -128..127 range covers every signed byte, so the handlers' uint8_t cast yields the
        // register's two's-complement value: 127 stays 0x7F and -55 becomes 0xC9.
        for (auto [spin, spinName, label, value] : {std::tuple{&high, highName, highLabel, 127},
                                                    std::tuple{&low, lowName, lowLabel, -55}}) {
            *spin = new QSpinBox(g);
            (*spin)->setObjectName(QString::fromLatin1(spinName));
            (*spin)->setRange(-128, 127);
            (*spin)->setValue(value);
            grid->addWidget(new QLabel(QString::fromLatin1(label), g), row, 0);
            grid->addWidget(*spin, row, 1);
            ++row;
        }
        return g;
    };

    // Column 2: internal temperature and limits.
    auto* col2 = new QVBoxLayout;
    // The caption and label texts here hold only until the first read: the read handlers replace
    // them with their own caption plus the register byte.
    col2->addWidget(readGroup(grbRIT, "grbRIT", "RIT Register (0x00)=0x00", lblTempRIT, "lblTempRIT",
                              "Internal Temp = 127°C", btnReadReg0, "btnReadReg0", &TfrmNE1617::btnReadReg0Click));
    col2->addWidget(readGroup(grbRIHL, "grbRIHL", "RIHL Register (0x05)=0x7F", lblRIHL, "lblRIHL",
                              "Int High Temp Limit=127°C", btnRIHL, "btnRIHL", &TfrmNE1617::btnRIHLClick));
    col2->addWidget(readGroup(grbRILL, "grbRILL", "RILL Register (0x06)=0xC9", lblRILL, "lblRILL",
                              "Int Low Temp Limit=-55°C", btnRILL, "btnRILL", &TfrmNE1617::btnRILLClick));
    // The spins send WIHL to 0x0B and WILL to 0x0C, while the values shown above are read from
    // RIHL 0x05 and RILL 0x06.
    auto* intLimits = limitGroup("grbIntLimits", "Set Int Temp Limits (°C)", spnWIHL, "spnWIHL", " WIHL (0x0B)",
                                 spnWILL, "spnWILL", " WILL (0x0C)");
    col2->addWidget(intLimits);
    col2->addStretch(1);

    // Column 3: external temperature and limits.
    auto* col3 = new QVBoxLayout;
    col3->addWidget(readGroup(grbRET, "grbRET", "RET Register (0x01)=0x00", lblTempRET, "lblTempRET",
                              "External Temp = 0°C", btnRET, "btnRET", &TfrmNE1617::btnRETClick));
    col3->addWidget(readGroup(grbREHL, "grbREHL", "REHL Register (0x07)=0x7F", lblREHL, "lblREHL",
                              "Ext High Temp Limit=127°C", btnREHL, "btnREHL", &TfrmNE1617::btnREHLClick));
    col3->addWidget(readGroup(grbRELL, "grbRELL", "RELL Register (0x08)=0xC9", lblRELL, "lblRELL",
                              "Ext Low Temp Limit = -55°C", btnRELL, "btnRELL", &TfrmNE1617::btnRELLClick));
    auto* extLimits = limitGroup("grbExtLimits", "Set Ext Temp Limits (°C)", spnWEHL, "spnWEHL", " WEHL (0x0D)",
                                 spnWELL, "spnWELL", " WELL (0x0E)");
    col3->addWidget(extLimits);
    col3->addStretch(1);

    // Column 4: conversion rate, buttons, Auto Write.
    auto* col4 = new QVBoxLayout;
    // RCR is read from 0x04; cmbWCR below writes to 0x0A, with its item index as the code.
    col4->addWidget(readGroup(grbRCR, "grbRCR", "RCR Register (0x04)=0x02", lblRCR, "lblRCR",
                              "Conversion rate = 0.25 Hz", btnRCR, "btnRCR", &TfrmNE1617::btnRCRClick));
    grbWCR = makeGroup(this, QStringLiteral("grbWCR"), QStringLiteral(" WCR Register (0x0A)"));
    cmbWCR = sensor::makeCombo(grbWCR, QStringLiteral("cmbWCR"),
                               {QStringLiteral("0.0625 Hz"), QStringLiteral("0.1250 Hz"), QStringLiteral("0.2500 Hz"),
                                QStringLiteral("0.5000 Hz"), QStringLiteral("1.0000 Hz"), QStringLiteral("2.0000 Hz"),
                                QStringLiteral("4.0000 Hz"), QStringLiteral("8.0000 Hz")});
    // Index 2 matches the 0x02 that the RCR caption starts with (0.25 Hz). Setting it from code
    // emits no activated signal, so nothing is written.
    cmbWCR->setCurrentIndex(2);
    (new QHBoxLayout(grbWCR))->addWidget(cmbWCR);
    col4->addWidget(grbWCR);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    btnOneShot = makeButton(panel, QStringLiteral("btnOneShot"), QStringLiteral("One Shot"));
    btnReadAll = makeButton(panel, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    btnWriteAll = makeButton(panel, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    panelLayout->addWidget(btnOneShot);
    panelLayout->addWidget(btnReadAll);
    panelLayout->addWidget(btnWriteAll);
    col4->addWidget(panel);
    auto* grbAuto = makeGroup(this, QStringLiteral("grbAutoWrite"), QStringLiteral("Automatic Write"));
    // autoWrite reads this box on each change, and Write All ticks it for the length of its run.
    chbAutoWrite = new AutoWriteBox(grbAuto, false);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    (new QHBoxLayout(grbAuto))->addWidget(chbAutoWrite);
    col4->addWidget(grbAuto);
    col4->addStretch(1);

    // The four columns sit side by side, and the trailing stretch keeps them packed to the left.
    auto* outer = new QHBoxLayout(this);
    for (QVBoxLayout* col : {col1, col2, col3, col4})
        outer->addLayout(col);
    outer->addStretch(1);

    // Only activated is used, which Qt emits for user picks, so index changes made from code leave
    // DeviceAddress alone.
    connect(cmbAddress, &QComboBox::activated, this, &TfrmNE1617::cmbAddressChange);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &TfrmNE1617::chbAutoWriteClick);
    connect(btnReadStatus, &QPushButton::clicked, this, &TfrmNE1617::btnReadStatusClick);
    connect(btnReadRC, &QPushButton::clicked, this, &TfrmNE1617::btnReadRCClick);
    connect(chbWCM, &QCheckBox::clicked, this, &TfrmNE1617::chbWCClick);
    connect(chbWCRS, &QCheckBox::clicked, this, &TfrmNE1617::chbWCClick);
    // This combo is also on activated, so only a user pick triggers a rate write.
    connect(cmbWCR, &QComboBox::activated, this, &TfrmNE1617::cmbWCRChange);
    // valueChanged fires for every change, typed ones included, so with Auto Write on each
    // keystroke that alters a limit sends a write.
    connect(spnWIHL, &QSpinBox::valueChanged, this, &TfrmNE1617::spnWIHLChange);
    connect(spnWILL, &QSpinBox::valueChanged, this, &TfrmNE1617::spnWILLChange);
    connect(spnWEHL, &QSpinBox::valueChanged, this, &TfrmNE1617::spnWEHLChange);
    connect(spnWELL, &QSpinBox::valueChanged, this, &TfrmNE1617::spnWELLChange);
    connect(btnOneShot, &QPushButton::clicked, this, &TfrmNE1617::btnOneShotClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmNE1617::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmNE1617::btnWriteAllClick);
}

void TfrmNE1617::FormActivate()
{
    // Maximised again on every activation.
    if (QMdiSubWindow* sub = subWindow())
        maximiseOnActivation(*sub);
    // The base activation handling runs after the maximise.
    ChipWindow::FormActivate();
}

// ---- transfers -------------------------------------------------------------------------------

uint8_t TfrmNE1617::transfer(const std::vector<uint8_t>& packet, int dataBytes, uint8_t* reply)
{
    // dataBytes of 0 means a write with nothing to read back.
    const auto r = m_bus.transact(packet, dataBytes, kShortSend);
    // reply[0] always receives the status. reply[1] keeps its old byte on failure or when no data
    // came back, so callers must test the status before using reply[1].
    reply[0] = r.status;
    if (r.status == Success && dataBytes > 0 && !r.data.empty())
        reply[1] = r.data[0];
    // The host receives every status, success included.
    host().ErrorMessage(r.status);
    return r.status;
}

// Writes land in a throw-away buffer, so ReplyBuffer keeps the byte from the last read.
uint8_t TfrmNE1617::WriteByte(uint8_t subaddress, uint8_t DataByte)
{
    uint8_t own[2] = {};
    // The packet is the write address built from DeviceAddress, then the register, then the value;
    // for example, a -55 °C WILL limit is register 0x0C followed by 0xC9.
    return transfer(core::i2c::write(core::i2c::writeAddress(DeviceAddress), {subaddress, DataByte}), 0, own);
}

// Results go to ReplyBuffer, with [0] the status and [1] the byte read; readInto and its callers
// read them from there.
uint8_t TfrmNE1617::ReadByte(uint8_t subaddress)
{
    // The register number is sent first, then one byte is read back.
    return transfer(core::i2c::writeRead(DeviceAddress, {subaddress}, 1), 1, ReplyBuffer.data());
}

// Writes register 0x0F with no data byte. The status is reported to the host, but it is not kept
// in LastStatus.
void TfrmNE1617::btnOneShotClick()
{
    uint8_t own[2] = {};
    transfer(core::i2c::write(core::i2c::writeAddress(DeviceAddress), {0x0F}), 0, own);
}

// ---- reads ---------------------------------------------------------------------------------------

bool TfrmNE1617::readInto(uint8_t r, QGroupBox* group, const QString& caption)
{
    // LastStatus is set on every read, so Read All can stop at the first failure.
    LastStatus = ReadByte(r);
    if (LastStatus != Success)
        return false;
    // The caption ends in "0x" and receives the byte: "RC Register (0x03)=0x" plus 0x40 gives "RC
    // Register (0x03)=0x40".
    group->setTitle(caption + hex2(ReplyBuffer[1]));
    return true;
}

// After a failed read, both the caption and the label keep their old text.
void TfrmNE1617::showLimit(uint8_t r, QGroupBox* group, const QString& caption, QLabel* label, const QString& text)
{
    if (readInto(r, group, caption))
        label->setText(text + degrees(ReplyBuffer[1]));
}

void TfrmNE1617::btnReadReg0Click()
{
    // The register at 0x00 is shown both as hex in the caption and in degrees in the label.
    showLimit(0x00, grbRIT, QStringLiteral("RIT Register(0x00)=0x"), lblTempRIT, QStringLiteral("Internal Temp="));
}

void TfrmNE1617::btnRETClick()
{
    showLimit(0x01, grbRET, QStringLiteral("RET Register(0x01) = 0x"), lblTempRET,
              QStringLiteral("External Tempe = "));
}

void TfrmNE1617::btnReadStatusClick()
{
    if (!readInto(0x02, grbStatus, QStringLiteral("Status Byte (0x02) = 0x")))
        return;
    // FlagColour::None: the status bits only tick or untick the six boxes.
    sensor::showFlags(m_statusBoxes, sensor::kMonitorStatusFlags, ReplyBuffer[1], FlagColour::None);
}

void TfrmNE1617::btnReadRCClick()
{
    if (!readInto(0x03, grbRC, QStringLiteral("RC Register (0x03)=0x")))
        return;
    // The braced list must match kConfigFlags order: the bit-7 box first, then the bit-6 box.
    sensor::showFlags({chbMask, chbRunStop}, kConfigFlags, ReplyBuffer[1], FlagColour::None);
}

void TfrmNE1617::btnRCRClick()
{
    // On a failed read, the rate label is left untouched as well.
    if (!readInto(0x04, grbRCR, QStringLiteral("RCR Register (0x04)=0x")))
        return;
    // A code the chip does not define leaves the label as it was.
    if (ReplyBuffer[1] < std::size(kRateTexts))
        lblRCR->setText(QStringLiteral("Conversion rate=") + QString::fromLatin1(kRateTexts[ReplyBuffer[1]]));
}

void TfrmNE1617::btnRIHLClick()
{
    // The limit read from 0x05 is the one written through 0x0B by spnWIHL.
    showLimit(0x05, grbRIHL, QStringLiteral("RIHL Register(0x05)=0x"), lblRIHL, QStringLiteral("Int High Temp Limit="));
}

void TfrmNE1617::btnRILLClick()
{
    showLimit(0x06, grbRILL, QStringLiteral("RILL Register(0x06)=0x"), lblRILL, QStringLiteral("Int Low Temp Limit="));
}

void TfrmNE1617::btnREHLClick()
{
    showLimit(0x07, grbREHL, QStringLiteral("REHL Register(0x07)=0x"), lblREHL, QStringLiteral("Ext High Temp Limit="));
}

void TfrmNE1617::btnRELLClick()
{
    showLimit(0x08, grbRELL, QStringLiteral("RELL Register(0x08)=0x"), lblRELL, QStringLiteral("Ext Low Temp Limit="));
}

// Reads the nine registers in this fixed order and stops at the first failure, leaving the later
// groups unchanged. Each handler sets LastStatus through readInto, which is what the loop tests.
void TfrmNE1617::btnReadAllClick()
{
    void (TfrmNE1617::*reads[])() = {&TfrmNE1617::btnReadReg0Click, &TfrmNE1617::btnRETClick,
                                     &TfrmNE1617::btnReadStatusClick, &TfrmNE1617::btnReadRCClick,
                                     &TfrmNE1617::btnRCRClick, &TfrmNE1617::btnRIHLClick,
                                     &TfrmNE1617::btnRILLClick, &TfrmNE1617::btnREHLClick,
                                     &TfrmNE1617::btnRELLClick};
    for (auto read : reads) {
        (this->*read)();
        if (LastStatus != Success)
            return;
    }
}

// ---- writes -------------------------------------------------------------------------------------------

void TfrmNE1617::autoWrite(uint8_t r, uint8_t value)
{
    // While the box is unticked, nothing is sent and LastStatus stays as it was.
    if (chbAutoWrite->isChecked())
        LastStatus = WriteByte(r, value);
    // Tested whether or not a write was made: a failure left from before
    // also switches Auto Write off.
    if (LastStatus != Success)
        chbAutoWrite->setAutoWrite(false);
}

void TfrmNE1617::writeConfiguration()
{
    // The byte is built from the two boxes: the mask box sets bit 7 (0x80) and the run/stop box
    // sets bit 6 (0x40). Both ticked gives 0xC0, and only run/stop gives 0x40; every other bit is
    // 0.
    uint8_t value = 0;
    if (chbWCM->isChecked())
        value |= 0x80;
    if (chbWCRS->isChecked())
        value |= 0x40;
    // Once ticked, each caption switches to the wording for its bit being set.
    chbWCM->setText(chbWCM->isChecked() ? QStringLiteral("Alert interrupt disabled")
                                        : QStringLiteral("Alert interrupt enabled"));
    chbWCRS->setText(chbWCRS->isChecked() ? QStringLiteral("Standby mode enabled")
                                          : QStringLiteral("Running mode enabled"));
    grbWC->setTitle(QStringLiteral(" WC Register (0x09)=0x") + hex2(value));
    // The caption above shows the byte even when Auto Write is off and nothing is sent.
    autoWrite(0x09, value);
}

void TfrmNE1617::chbWCClick()
{
    writeConfiguration();
}

void TfrmNE1617::cmbWCRChange()
{
    // With no selection (index -1), the value is clamped to 0, the slowest rate code.
    const uint8_t value = uint8_t(std::max(0, cmbWCR->currentIndex()));
    grbWCR->setTitle(QStringLiteral(" WCR Register (0x0A)=0x") + hex2(value));
    autoWrite(0x0A, value);
}

// The spin's -128..127 value is cast to a byte: 127 goes out as 0x7F and -55 as 0xC9.
void TfrmNE1617::spnWIHLChange() { autoWrite(0x0B, uint8_t(spnWIHL->value())); }
void TfrmNE1617::spnWILLChange() { autoWrite(0x0C, uint8_t(spnWILL->value())); }
void TfrmNE1617::spnWEHLChange() { autoWrite(0x0D, uint8_t(spnWEHL->value())); }
void TfrmNE1617::spnWELLChange() { autoWrite(0x0E, uint8_t(spnWELL->value())); }

// Forces Auto Write on, so that each handler's autoWrite really writes. The previous state is
// restored at the end, even when a write failed and switched the box off.
void TfrmNE1617::btnWriteAllClick()
{
    const bool wasOn = chbAutoWrite->isChecked();
    chbAutoWrite->setAutoWrite(true);
    // The configuration goes first and refreshes LastStatus, so a failure left from earlier does
    // not stop the run before it starts.
    writeConfiguration();
    void (TfrmNE1617::*writes[])() = {&TfrmNE1617::cmbWCRChange, &TfrmNE1617::spnWIHLChange,
                                      &TfrmNE1617::spnWILLChange, &TfrmNE1617::spnWEHLChange,
                                      &TfrmNE1617::spnWELLChange};
    for (auto write : writes) {
        // Checked before each step, so the first failing write ends the run and the later
        // registers stay unwritten.
        if (LastStatus != Success)
            break;
        (this->*write)();
    }
    chbAutoWrite->setAutoWrite(wasOn);
}

// value_or keeps the previous address when the combo yields none.
void TfrmNE1617::cmbAddressChange()
{
    DeviceAddress = cmbAddress->address().value_or(DeviceAddress);
}

void TfrmNE1617::chbAutoWriteClick()
{
    // Only the caption follows the tick; the state itself is read where the writes happen.
    chbAutoWrite->setText(AutoWriteBox::captionFor(chbAutoWrite->isChecked()));
}

} // namespace i2c
