/*
 * Builds and runs the SAA1064 window: a File menu, an address list, a control register edited
 * through four check boxes and a three-step current slider, and four digit registers edited bit by
 * bit. Each edit updates ControlByte or one of DigitBytes and the matching hex display, and sets
 * LastRegister to the register it touched. The hex displays are what goes to the chip: with Auto
 * Write on, SAAI2CDigit sends the single register LastRegister names, and Write All sends all five
 * in one transfer. Saving snapshots the state into SAA1064Record; opening reads a record back,
 * fills every control through takeRecord while Auto Write is held off, then writes everything once
 * if Auto Write had been on.
 */
#include "chips/led/frm_saa1064.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/hex_lamp_display.h"
#include "chips/led/status_lamp.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/safe_file.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace i2c {

namespace {
namespace saa = core::saa1064;

// Indexed by control bit: box n gets caption n and Tag n, and chbControlClick turns the Tag into
// the mask 1 << n.
const char* const kControlCaptions[4] = {"Dynamic mode", "Digits 1 and 3 on", "Digits 2 and 4 on",
                                         "All segments on"};

// Shared by the control display and the four digit displays, at the same minimum size as the
// current display.
kit::HexLampDisplay* makeHexDisplay(QWidget* parent, const QString& name)
{
    auto* d = new kit::HexLampDisplay(parent);
    d->setObjectName(name);
    d->setMinimumSize(56, 34);
    return d;
}
} // namespace

TfrmSAA1064::TfrmSAA1064(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmSAA1064"));
    setWindowTitle(QStringLiteral("SAA1064 LED Driver"));

    auto* outer = new QVBoxLayout(this);
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuMain->setNativeMenuBar(false);
    outer->setMenuBar(mnuMain);
    mnuFile = mnuMain->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Each File item calls its member handler through the pointer, and the action is returned so
    // it can be kept in the matching field.
    auto add = [this](const QString& name, const QString& caption, void (TfrmSAA1064::*handler)()) {
        QAction* a = mnuFile->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    mnuOpen = add(QStringLiteral("mnuOpen"), QStringLiteral("Open"), &TfrmSAA1064::mnuOpenExecute);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnuSaveAs = add(QStringLiteral("mnuSaveAs"), QStringLiteral("Save As.."), &TfrmSAA1064::mnuSaveAsClick);
    mnuClose = add(QStringLiteral("mnuClose"), QStringLiteral("Close"), &TfrmSAA1064::mnuCloseClick);
    mnuCloseAll = add(QStringLiteral("mnuCloseAll"), QStringLiteral("Close All"), &TfrmSAA1064::mnuCloseAllClick);
    mnuExit = add(QStringLiteral("mnuExit"), QStringLiteral("Exit"), &TfrmSAA1064::ExitClick);

    // ---- top row: address, read and write, Auto Write ------------------------
    auto* top = new QHBoxLayout;
    auto* grbAddress = new QGroupBox(QStringLiteral("Device Address"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    auto* al = new QHBoxLayout(grbAddress);
    // cmbAddressChange and takeRecord both turn item i into 0x70 + 2i, so the list must run upward
    // from 0x70 in steps of 2 for the two to agree.
    cmbAddress = new kit::AddressCombo(grbAddress, kit::addressList({{0x70, 0x76}}));
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    al->addWidget(cmbAddress);
    top->addWidget(grbAddress);

    auto* grbReadWrite = new QGroupBox(QStringLiteral("Read and Write"), this);
    grbReadWrite->setObjectName(QStringLiteral("grbReadWrite"));
    auto* rl = new QHBoxLayout(grbReadWrite);
    btnWrite = new QPushButton(QStringLiteral("Write All"), grbReadWrite);
    btnWrite->setObjectName(QStringLiteral("btnWrite"));
    btnRead = new QPushButton(QStringLiteral("Read Status"), grbReadWrite);
    btnRead->setObjectName(QStringLiteral("btnRead"));
    ledStatus = new StatusLamp(grbReadWrite);
    ledStatus->setObjectName(QStringLiteral("ledStatus"));
    rl->addWidget(btnWrite);
    rl->addWidget(btnRead);
    rl->addWidget(ledStatus);
    top->addWidget(grbReadWrite);

    auto* grbAuto = new QGroupBox(QStringLiteral("Automatic Write"), this);
    grbAuto->setObjectName(QStringLiteral("grbAuto"));
    auto* wl = new QHBoxLayout(grbAuto);
    chbEnabled = new AutoWriteBox(grbAuto, true);
    chbEnabled->setObjectName(QStringLiteral("chbEnabled"));
    wl->addWidget(chbEnabled);
    top->addWidget(grbAuto);
    top->addStretch(1);
    outer->addLayout(top);

    // ---- control register -------------------------------------------------------
    auto* grbControl = new QGroupBox(QStringLiteral("Control Register"), this);
    grbControl->setObjectName(QStringLiteral("grbControl"));
    auto* cl = new QGridLayout(grbControl);
    // Bits 0-3 of the control byte; the current slider owns bits 4-6.
    for (int bit = 0; bit < 4; ++bit) {
        auto* box = new QCheckBox(QString::fromLatin1(kControlCaptions[bit]), grbControl);
        box->setObjectName(QStringLiteral("chbControl%1").arg(bit));
        box->setProperty("Tag", bit);
        cl->addWidget(box, bit, 0);
        chbControl[size_t(bit)] = box;
        connect(box, &QCheckBox::clicked, this, [this, box] { chbControlClick(box); });
    }
    // Positions 0-7 fill bits 4-6 of the control byte; the current display shows three times the
    // position, so position 5 reads 15.
    trbBright = new QSlider(Qt::Horizontal, grbControl);
    trbBright->setObjectName(QStringLiteral("trbBright"));
    trbBright->setRange(0, 7);
    trbBright->setSingleStep(1);
    trbBright->setPageStep(1);
    trbBright->setTickPosition(QSlider::TicksBelow);
    trbBright->setTickInterval(1);
    trbBright->setMinimumWidth(160);
    cl->addWidget(trbBright, 0, 1, 1, 2);
    lblCurrent = new QLabel(QStringLiteral("Current (mA)"), grbControl);
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    lblCurrent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cl->addWidget(lblCurrent, 1, 1);
    ledCurrent = new QLCDNumber(2, grbControl);
    ledCurrent->setObjectName(QStringLiteral("ledCurrent"));
    ledCurrent->setSegmentStyle(QLCDNumber::Flat);
    ledCurrent->setMinimumSize(56, 34);
    ledCurrent->display(0);
    cl->addWidget(ledCurrent, 1, 2);
    edtControl = makeHexDisplay(grbControl, QStringLiteral("edtControl"));
    // The control byte's display spans four grid rows beside the boxes and slider.
    cl->addWidget(edtControl, 0, 3, 4, 1, Qt::AlignCenter);
    cl->setColumnMinimumWidth(0, 200);
    cl->setColumnStretch(4, 1);
    connect(trbBright, &QSlider::valueChanged, this, &TfrmSAA1064::trbBrightChange);
    outer->addWidget(grbControl);

    // ---- digits ---------------------------------------------------------------------
    auto* digits = new QHBoxLayout;
    // The lambda passes the digit 1-based, so it doubles as the register number: digit 1 is
    // register 1.
    for (int d = 0; d < 4; ++d) {
        auto* g = new QGroupBox(QStringLiteral("Digit &%1").arg(d + 1), this);
        g->setObjectName(QStringLiteral("grbDigit%1").arg(d + 1));
        auto* gl = new QVBoxLayout(g);
        for (int bit = 0; bit < 8; ++bit) {
            auto* box = new QCheckBox(QStringLiteral("Bit %1").arg(bit), g);
            box->setObjectName(QStringLiteral("chbDigit%1%2").arg(d + 1).arg(bit));
            box->setProperty("Tag", bit);
            gl->addWidget(box);
            chbDigit[size_t(d)][size_t(bit)] = box;
            connect(box, &QCheckBox::clicked, this, [this, d, box] { chbDigitClick(d + 1, box); });
        }
        edtDigit[size_t(d)] = makeHexDisplay(g, QStringLiteral("edtDigit%1").arg(d + 1));
        gl->addWidget(edtDigit[size_t(d)], 0, Qt::AlignHCenter);
        grbDigit[size_t(d)] = g;
        digits->addWidget(g);
    }
    digits->addStretch(1);
    outer->addLayout(digits);
    outer->addStretch(1);
    // Digits 3 and 4 start hidden; showDigitGroups shows them only while the dynamic-mode box (bit
    // 0) is checked.
    grbDigit[2]->hide();
    grbDigit[3]->hide();

    connect(cmbAddress, &kit::AddressCombo::activated, this, &TfrmSAA1064::cmbAddressChange);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmSAA1064::btnWriteClick);
    connect(btnRead, &QPushButton::clicked, this, &TfrmSAA1064::btnReadClick);
}

void TfrmSAA1064::FormActivate()
{
    // The base activation runs first, then the host enables its window menu items.
    ChipWindow::FormActivate();
    host().EnableMenus();
}

// ---- handlers -------------------------------------------------------------------

void TfrmSAA1064::cmbAddressChange()
{
    // Item i gives address 0x70 + 2i, for example item 2 gives 0x74. Nothing is sent; the next
    // write uses the new address.
    DeviceAddress = uint8_t(0x70 + 2 * cmbAddress->currentIndex());
}

void TfrmSAA1064::showByte(int reg, uint8_t value)
{
    // display(0) is the control display and display(1)-display(4) the digit displays, so reg is a
    // register number.
    display(reg)->setValue(value);
}

void TfrmSAA1064::showDigitGroups()
{
    // Hiding only affects the boxes: Write All still sends digits 3 and 4 from their displays.
    const bool dynamic = chbControl[0]->isChecked();
    grbDigit[2]->setVisible(dynamic);
    grbDigit[3]->setVisible(dynamic);
}

void TfrmSAA1064::chbControlClick(QCheckBox* Sender)
{
    // Register 0 is the control byte, so an auto write after this sends the control display.
    LastRegister = 0;
    const uint8_t bit = uint8_t(1u << Sender->property("Tag").toInt());
    // Sets or clears the box's bit alone; for example, checking Tag 2 with ControlByte 0x01 gives
    // 0x05.
    ControlByte = Sender->isChecked() ? uint8_t(ControlByte | bit) : uint8_t(ControlByte & ~bit);
    showByte(0, ControlByte);
    showDigitGroups();
    if (chbEnabled->isChecked())
        SAAI2CDigit();
}

void TfrmSAA1064::trbBrightChange()
{
    LastRegister = 0;
    const int position = trbBright->value();
    ledCurrent->display(position * 3);
    // The mask keeps the four box bits and clears bits 4-7 before the position goes in: 0x05 with
    // position 3 gives 0x35, and a set bit 7 is lost.
    ControlByte = uint8_t((ControlByte & 0x0F) | (position << 4));
    showByte(0, ControlByte);
    if (chbEnabled->isChecked())
        SAAI2CDigit();
}

void TfrmSAA1064::chbDigitClick(int digit, QCheckBox* Sender)
{
    // Digit n is register n, so a following auto write sends this digit's display.
    LastRegister = digit;
    // A reference, so the change lands straight in DigitBytes.
    uint8_t& b = DigitBytes[size_t(digit - 1)];
    const uint8_t bit = uint8_t(1u << Sender->property("Tag").toInt());
    b = Sender->isChecked() ? uint8_t(b | bit) : uint8_t(b & ~bit);
    showByte(digit, b);
    if (chbEnabled->isChecked())
        SAAI2CDigit();
}

void TfrmSAA1064::SAAI2CDigit()
{
    // The display holds the byte it shows.
    const uint8_t status = m_bus.I2CWriteByte(DeviceAddress, uint8_t(LastRegister), display(LastRegister)->value());
    // A failed write turns Auto Write off rather than reporting here, so later edits stop going to
    // the chip until it is turned back on.
    if (status != core::status::Success)
        chbEnabled->setAutoWrite(false);
}

uint8_t TfrmSAA1064::btnWriteClick()
{
    // Control byte and digits 1-4 in one transfer from instruction byte 0.
    uint8_t data[5];
    // Registers 0-4 in order: the control byte, then digits 1-4, all read back from the displays.
    for (int reg = 0; reg < 5; ++reg)
        data[reg] = display(reg)->value();
    const auto packet = core::i2c::writeArrayPacket(DeviceAddress, 0x00, 6, data);
    constexpr uint8_t shortSend = core::status::NoHardwareConnected;
    const uint8_t status = m_bus.transact(packet, 0, shortSend, shortSend).status;
    // The status is both reported and returned, so mnuOpenExecute can tell whether its write after
    // loading worked.
    host().ErrorMessage(status);
    return status;
}

void TfrmSAA1064::btnReadClick()
{
    // One byte from the chip's read address.
    const auto packet = core::i2c::read(core::i2c::readAddress(DeviceAddress), 1);
    constexpr uint8_t shortSend = core::status::NoHardwareConnected;
    const I2cBus::Reply reply = m_bus.transact(packet, 1, shortSend, shortSend);
    if (reply.ok())
        ledStatus->setLit(reply.data[0] == 0x80);
    host().ErrorMessage(reply.status);
}

// ---- data file ------------------------------------------------------------------------

void TfrmSAA1064::mnuSaveAsClick()
{
    // Taken before the dialog, so the record reflects the window even when the user cancels.
    SAA1064Record = {DeviceAddress, ControlByte, DigitBytes};
    FileDialogRequest& dialog = host().SavMemory();
    dialog.title = QStringLiteral("Save SAA1064 Data As");
    const QString name = host().services().savePath(host().dialogParent(), dialog);
    if (name.isEmpty())
        return;
    // The file is replaced whole: the user confirmed replacing it, so no
    // bytes of an older, longer file stay behind the record.
    const auto bytes = saa::toBytes(SAA1064Record);
    QString reason;
    // A failed save is only reported, with the reason core::saveFile gives.
    if (!core::saveFile(name, QByteArrayView(bytes.data(), qsizetype(bytes.size())), &reason))
        host().services().message(core::cannotWriteText(name, reason));
}

namespace {
// Shared by the BadAddress outcome and the write that follows loading, which may overwrite the
// status panel.
QString invalidAddressHtml()
{
    return QStringLiteral("<FONT color=\"clBlack\"> Invalid address in datafile</FONT>");
}
} // namespace

void TfrmSAA1064::mnuOpenExecute()
{
    // Auto Write is held off while the file is read and comes back on every
    // way out; a loaded file is then written in one go.
    bool wasOn = false;
    bool addressRefused = false;
    {
        // Suspend holds Auto Write off for this whole scope, so none of the control changes below
        // send anything; wasOn keeps the state it found for the write after the scope.
        AutoWriteBox::Suspend held(*chbEnabled);
        wasOn = held.wasOn();
        host().ResetWarning();

        FileDialogRequest& dialog = host().opnDialog();
        dialog.filter = QStringLiteral("Mem files (*.mem);;All files (*)");
        dialog.defaultSuffix = QStringLiteral("mem");
        dialog.title = QStringLiteral("Open SAA1064 Data File");
        const QString name = host().services().openFileName(host().dialogParent(), dialog);
        // The shared request's initial name is cleared, so the next open dialog starts without it.
        dialog.initialName.clear();
        if (name.isEmpty())
            return;

        QFile file(name);
        QString reason;
        if (!core::openForReading(file, &reason)) {
            host().services().message(core::cannotOpenText(name, reason));
            return;
        }
        // At most one record's worth is read; extra bytes in a longer file are ignored, and fewer
        // give TooShort.
        const QByteArray raw = file.read(qint64(saa::kRecordSize));
        const auto result = saa::fromBytes(std::vector<uint8_t>(raw.begin(), raw.end()));
        switch (result.outcome) {
        // TooShort gets a message box and BadSignature only a status-bar text; either way the
        // window keeps its values and title.
        case saa::ReadOutcome::TooShort:
            host().services().message(
                QStringLiteral("Cannot read file \"%1\". It is shorter than an SAA1064 data file.").arg(name));
            return;
        case saa::ReadOutcome::BadSignature:
            host().pnlStatusBar().setPanelText(0, QStringLiteral("<FONT color=\"clBlack\"> Invalid Data File</FONT>"));
            return;
        // A refused address still loads the control and digit bytes; only the address is skipped.
        case saa::ReadOutcome::BadAddress:
        case saa::ReadOutcome::Ok:
            break;
        }
        // The title switches to the file name only for files that are loaded.
        setWindowTitle(QFileInfo(name).fileName());
        const bool addressOk = result.outcome == saa::ReadOutcome::Ok;
        addressRefused = !addressOk;
        if (!addressOk)
            host().pnlStatusBar().setPanelText(0, invalidAddressHtml());
        // Keeps the file's record whole, including an address the window did not take.
        SAA1064Record = result.record;
        btnWrite->setFocus();
        // takeRecord's programmatic changes emit no clicked(), and the slider is blocked inside
        // it, so no handler rewrites state here.
        takeRecord(result.record, addressOk);
    }
    // The scope has closed and Auto Write is back as it was; only a window that had it on writes
    // the loaded values.
    if (!wasOn)
        return;
    // The values go to the window's own address; after a write that worked
    // the refused address is what the user still needs to read. A failure
    // stays shown.
    if (btnWriteClick() == core::status::Success && addressRefused)
        host().pnlStatusBar().setPanelText(0, invalidAddressHtml());
}

void TfrmSAA1064::takeRecord(const core::saa1064::Record& record, bool withAddress)
{
    if (withAddress) {
        // Item index from the address, for example 0x74 gives (0x74 - 0x70) / 2 = 2.
        cmbAddress->setCurrentIndex((record.address - 0x70) / 2);
        DeviceAddress = record.address;
    }
    ControlByte = record.control;
    DigitBytes = record.digits;
    showByte(0, ControlByte);
    for (int d = 0; d < 4; ++d)
        showByte(d + 1, DigitBytes[size_t(d)]);
    {
        // Blocked so trbBrightChange does not run: it would clear bit 7 of the file's control byte
        // and set LastRegister.
        const QSignalBlocker block(trbBright);
        trbBright->setValue((ControlByte >> 4) & 7);
    }
    // The current display follows the slider, as moving it would show.
    ledCurrent->display(trbBright->value() * 3);
    // QCheckBox::setChecked emits no clicked(), so chbControlClick and chbDigitClick stay out of
    // this.
    for (int bit = 0; bit < 4; ++bit)
        chbControl[size_t(bit)]->setChecked((ControlByte >> bit) & 1);
    for (int d = 0; d < 4; ++d)
        for (int bit = 0; bit < 8; ++bit)
            chbDigit[size_t(d)][size_t(bit)]->setChecked((DigitBytes[size_t(d)] >> bit) & 1);
    // Shows or hides digits 3 and 4 according to the loaded bit 0.
    showDigitGroups();
}

// ---- window menu ------------------------------------------------------------------------

void TfrmSAA1064::mnuCloseClick()
{
    closeOwnWindow();
}

void TfrmSAA1064::mnuCloseAllClick()
{
    closeAllWindows();
}

void TfrmSAA1064::ExitClick()
{
    // Leaves the whole program, not just this window.
    exitProgram();
}

} // namespace i2c
