/*
 * Runs the PCA9685 window. RegisterImage mirrors registers 0x00-0x45: each control edits it and,
 * with Auto Write ticked, writes its register at once, while Write All sends the whole block and
 * Read All reads it back into the controls. Each LED has an ON and an OFF slot, a two-byte
 * register pair whose high byte carries the full flag. Slot and ALL_LED writes go through
 * pairWrite, which first makes sure MODE1 has auto-increment set; m_checkAutoIncrement asks for
 * that check again after the address text changes or after a software reset. PRE_SCALE and the
 * ALL_LED pairs are written only from their own controls and are kept out of the image, and Export
 * builds its list from the controls.
 */
#include "chips/led/frm_pca9685.h"

#include "chips/kit/brightness_column.h"
#include "chips/kit/hex_key_filter.h"
#include "chips/kit/kit_ui.h"
#include "chips/kit/window_parts.h"
#include "chips/led/html_check_box.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/number_text.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace i2c {

namespace {
constexpr uint8_t kMode1 = 0x00;
constexpr uint8_t kMode2 = 0x01;
constexpr uint8_t kSubadr1 = 0x02;
// Slot s is the pair at 0x06 + 2s, low byte first; slot 0 is LED0 ON and slot 1 is LED0 OFF.
constexpr uint8_t kFirstSlotRegister = 0x06;
constexpr uint8_t kAllLedOn = 0xFA;
constexpr uint8_t kAllLedOff = 0xFC;
constexpr uint8_t kPreScale = 0xFE;
constexpr uint8_t kAutoIncrement = 0x20;
constexpr uint8_t kRestart = 0x80;
// Bit 12 of a slot's 16-bit value, which is 0x10 in its high byte; the count itself takes bits
// 0-11.
constexpr uint16_t kFullFlag = 0x1000;
// Ends at slotRegister(31) + 1 = 0x45, the high byte of LED15 OFF, so MODE1, MODE2, the
// sub-addresses and every slot arrive in a single transfer.
constexpr int kBlockLength = 70;   // registers 0x00-0x45
constexpr int kSlotsPerTab = 8;

// Four hex digits of a slot or ALL_LED value; for example, 0x1000 (full flag, count 0) shows as
// "1000".
QString hex4(int value)
{
    return QString::fromStdString(core::hexText(uint32_t(value), 4));
}

// The group box title; for example, mode 1 with 0x31 gives "Mode 1 = 0x31".
QString modeCaption(int mode, uint8_t value)
{
    return QStringLiteral("Mode %1 = 0x%2").arg(mode).arg(QString::fromStdString(core::hexByte(value)));
}

uint8_t slotRegister(int slot)
{
    return uint8_t(kFirstSlotRegister + 2 * slot);
}

QLabel* sunkenText(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}
} // namespace

// ---- chip facts ----------------------------------------------------------------------

const std::vector<TfrmPCA9685::ModeBox>& TfrmPCA9685::mode1Boxes()
{
    // Each entry holds the member box, its MODE1 bit, the captions for a click on and off, and
    // optional captions for Read All. Bit 5, auto-increment, is left out because its box is
    // disabled and handled on its own.
    static const std::vector<ModeBox> boxes{
        {&TfrmPCA9685::chbRestart, 7, "Restart enabled", "Restart disabled", nullptr, nullptr},
        {&TfrmPCA9685::chbEXTCLK, 6, "Use EXTCLK pin clock", "Use internal clock", "Use EXTCLK pin", nullptr},
        {&TfrmPCA9685::chbSleep, 4, "<FONT color=\"#FF0000\">Sleep enabled (oscillator off)</FONT>",
         "<FONT color=\"#008000\">Normal mode</FONT>",
         "<FONT color=\"#FF0000\">Low-power mode (oscillator off)</FONT>", nullptr},
        {&TfrmPCA9685::chbSUB1, 3, "Responds to subaddress 1", "Does not respond to subaddress 1", nullptr, nullptr},
        {&TfrmPCA9685::chbSUB2, 2, "Responds to subaddress 2", "Does not respond to subaddress 2", nullptr, nullptr},
        {&TfrmPCA9685::chbSUB3, 1, "Responds to subaddress 3", "Does not respond to subaddress 3", nullptr, nullptr},
        {&TfrmPCA9685::chbAllCall, 0, "Responds to All Call addresses", "Does not respond to All Call addresses",
         nullptr, nullptr},
    };
    return boxes;
}

const std::vector<TfrmPCA9685::ModeBox>& TfrmPCA9685::mode2Boxes()
{
    // MODE2 bits 4-2 only; OUTNE in bits 1-0 belongs to cmbOUTNE.
    static const std::vector<ModeBox> boxes{
        {&TfrmPCA9685::chbINVRT, 4, "Outputs inverted", "Outputs not inverted", nullptr, nullptr},
        {&TfrmPCA9685::chbOCH, 3, "Outputs change on ACK", "Outputs changed on STOP", "Outputs changed on ACK",
         "Outputs change on STOP"},
        {&TfrmPCA9685::chbOUTDRV, 2, "Totem pole outputs", "Open-drain outputs", nullptr, nullptr},
    };
    return boxes;
}

// Even slots are ON, odd slots are OFF; for example, slot 5 gives "LED2 OFF".
QString TfrmPCA9685::slotName(int slot)
{
    return QStringLiteral("LED%1 %2").arg(slot / 2).arg(slot % 2 ? QStringLiteral("OFF") : QStringLiteral("ON"));
}

// The full flag is masked off, so only the 12-bit count counts; for example, 2048 gives 2048 * 100
// / 4096 = "50.00%".
QString TfrmPCA9685::percentText(int count)
{
    return core::numberText((count & 0xFFF) * 100.0 / 4096, 5, 2) + QStringLiteral("%");
}

// The constant is 25 000 000 / 4096; for example, prescale 30 gives 6103.5 / 31 = 196.9, shown as
// "197 Hz", and the slider's ends, 3 and 255, give 1526 Hz and 24 Hz.
QString TfrmPCA9685::frequencyText(int prescale)
{
    // 25 MHz internal oscillator, 4096 steps per period.
    return QStringLiteral("%1 Hz").arg(std::lround(6103.515625 / (prescale + 1)));
}

// ---- creation -------------------------------------------------------------------------

TfrmPCA9685::TfrmPCA9685(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9685"));
    setWindowTitle(QStringLiteral("PCA9685 16-channel 12-bit LED driver"));

    // Power-on values, except that AI is always set.
    RegisterImage[kMode1] = 0x31;
    // 0x04 is OUTDRV (bit 2), matching the ticked totem-pole box and OUTNE index 0.
    RegisterImage[kMode2] = 0x04;
    RegisterImage[kSubadr1] = 0xE2;
    RegisterImage[kSubadr1 + 1] = 0xE4;
    RegisterImage[kSubadr1 + 2] = 0xE8;
    RegisterImage[kSubadr1 + 3] = 0xE0;
    // Odd slots are the OFF pairs; setting 0x10 in their high byte starts every LED fully off,
    // which the ticked "Full Off" boxes and their "1000" texts match.
    for (int slot = 1; slot < kSlots; slot += 2)
        RegisterImage[size_t(slotRegister(slot) + 1)] = 0x10;

    // The menu must exist before the layout takes mnuMain, and buildMode1 and buildMode2 read the
    // image for their titles, so the image values come first.
    buildFileMenu();
    auto* outer = new QHBoxLayout(this);
    outer->setMenuBar(mnuMain);
    auto* left = new QVBoxLayout;
    left->addWidget(buildPanel());
    left->addWidget(buildMode1());
    left->addWidget(buildMode2());
    left->addStretch(1);
    outer->addLayout(left);

    pagRegisters = new QTabWidget(this);
    pagRegisters->setObjectName(QStringLiteral("pagRegisters"));
    pagRegisters->addTab(buildSlotTab(0), QStringLiteral(" PWM 0 to 3 "));
    pagRegisters->addTab(buildSlotTab(8), QStringLiteral(" PWM 4 to 7 "));
    pagRegisters->addTab(buildSlotTab(16), QStringLiteral("PWM 8 to 11 "));
    pagRegisters->addTab(buildSlotTab(24), QStringLiteral("PWM 12 to 15 "));
    pagRegisters->addTab(buildControlTab(), QStringLiteral("Control Registers"));
    pagRegisters->widget(0)->setObjectName(QStringLiteral("tabPWM0"));
    pagRegisters->widget(1)->setObjectName(QStringLiteral("tabPWM8"));
    pagRegisters->widget(2)->setObjectName(QStringLiteral("tabPWM9"));
    pagRegisters->widget(3)->setObjectName(QStringLiteral("tabPWM13"));
    pagRegisters->widget(4)->setObjectName(QStringLiteral("tabGroup"));
    outer->addWidget(pagRegisters, 1);

    // Handlers are attached after the controls hold their creation values.
    connect(edtAddress, &HexEdit::left, this, &TfrmPCA9685::edtAddressExit);
    // Another address may be another chip, whose MODE1 the window has not seen.
    connect(edtAddress, &QLineEdit::textChanged, this, [this] { m_checkAutoIncrement = true; });
    for (int s = 0; s < kSlots; ++s) {
        // valueChanged also fires for values set by code; UpdateControls blocks these sliders
        // while it sets them, so a read does not write the slots back.
        connect(trbDC(s), &QSlider::valueChanged, this, [this, s] { trbDCChange(s); });
        connect(chbFull[size_t(s)], &HtmlCheckBox::clicked, this, [this, s] { chbLEDClick(s); });
    }
    for (const ModeBox& m : mode1Boxes())
        connect(this->*m.box, &HtmlCheckBox::clicked, this, [this, box = this->*m.box] { mode1BoxClick(box); });
    for (const ModeBox& m : mode2Boxes())
        connect(this->*m.box, &HtmlCheckBox::clicked, this, [this, box = this->*m.box] { mode2BoxClick(box); });
    // activated fires only on a user choice, so showMode's setCurrentIndex after a read does not
    // write MODE2.
    connect(cmbOUTNE, &QComboBox::activated, this, &TfrmPCA9685::cmbOUTNEChange);
    for (int i = 0; i < 4; ++i)
        connect(edtSUBADR[size_t(i)], &QLineEdit::textChanged, this, [this, i] { edtSUBADRChange(i); });
    connect(trbPrescale, &QSlider::valueChanged, this, &TfrmPCA9685::trbPrescaleChange);
    connect(colAllOn->slider(), &QSlider::valueChanged, this, &TfrmPCA9685::trbAllOnChange);
    connect(colAllOff->slider(), &QSlider::valueChanged, this, &TfrmPCA9685::trbAllOffChange);
    connect(chbAll_LED_On, &HtmlCheckBox::clicked, this, &TfrmPCA9685::chbAll_LED_OnClick);
    connect(chbAll_LED_Off, &HtmlCheckBox::clicked, this, &TfrmPCA9685::chbAll_LED_OffClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9685::btnWriteAllClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9685::btnReadAllClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmPCA9685::btnSoftwareResetClick);

    // Typed keys: hex digits, Backspace, Tab and Enter only.
    new kit::HexKeyFilter(this);
}

void TfrmPCA9685::buildFileMenu()
{
    mnuExport = new QAction(QStringLiteral("Export Register Data"), this);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    connect(mnuExport, &QAction::triggered, this, &TfrmPCA9685::mnuExportClick);
    // Export is handed in alongside the standard Close, Close All and Exit actions; the returned
    // pointers are kept for the layout and for those handlers.
    const kit::FileMenu m = kit::makeFileMenu(this, {mnuExport});
    mnuMain = m.bar;
    mnuFile = m.file;
    mnuClose = m.close;
    mnuCloseAll = m.closeAll;
    mnuExit = m.exit;
}

QWidget* TfrmPCA9685::buildPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* l = new QGridLayout(panel);
    // The Pad exit rule and the "C0" default fill in the text when focus leaves it; edtAddressExit
    // then clears the read bit.
    edtAddress = kit::makeByteEdit(panel, QStringLiteral("edtAddress"), QStringLiteral("C0"), HexEdit::ExitRule::Pad);
    edtAddress->setExitDefault(QStringLiteral("C0"));
    chbAutoWrite = new AutoWriteBox(panel, true);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    chbAutoWrite->setToolTip(QStringLiteral("Send any changes immediately to device"));
    btnWriteAll = kit::makeButton(panel, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = kit::makeButton(panel, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    btnReset = kit::makeButton(panel, QStringLiteral("AdvGlowButton2"), QStringLiteral("Reset"),
                               QStringLiteral("Send Reset"));
    l->addWidget(new QLabel(QStringLiteral("Device Address"), panel), 0, 0);
    l->addWidget(edtAddress, 0, 1);
    l->addWidget(chbAutoWrite, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnWriteAll);
    buttons->addWidget(btnReadAll);
    buttons->addWidget(btnReset);
    l->addLayout(buttons, 2, 0, 1, 2);
    return panel;
}

QGroupBox* TfrmPCA9685::buildMode1()
{
    grbMode1 = new QGroupBox(modeCaption(1, RegisterImage[kMode1]), this);
    grbMode1->setObjectName(QStringLiteral("grbMode1"));
    auto* l = new QVBoxLayout(grbMode1);
    l->setSpacing(2);
    auto add = [&](HtmlCheckBox*& box, const char* name, const QString& caption, bool checked) {
        box = new HtmlCheckBox(caption, grbMode1);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(checked);
        l->addWidget(box);
    };
    // The creation captions and ticks describe MODE1 = 0x31: Restart off, internal clock, AI on,
    // Sleep on (shown with its read caption) and All Call on.
    add(chbRestart, "chbRestart", QStringLiteral("Restart disabled"), false);
    add(chbEXTCLK, "chbEXTCLK", QStringLiteral("Use internal clock"), false);
    add(chbAutoIncrement, "chbAutoIncrement", QStringLiteral("Auto-Increment: All registers"), true);
    // Disabled so that the user cannot clear AI, on which pairWrite, Write All and Read All rely.
    chbAutoIncrement->setEnabled(false);
    add(chbSleep, "chbSleep", QStringLiteral("<FONT color=\"#FF0000\">Low-power mode (oscillator off)</FONT>"), true);
    add(chbSUB1, "chbSUB1", QStringLiteral("Does not respond to subaddress 1"), false);
    add(chbSUB2, "chbSUB2", QStringLiteral("Does not respond to subaddress 2"), false);
    add(chbSUB3, "chbSUB3", QStringLiteral("Does not respond to subaddress 3"), false);
    add(chbAllCall, "chbAllCall", QStringLiteral("Responds to All Call addresses"), true);
    return grbMode1;
}

QGroupBox* TfrmPCA9685::buildMode2()
{
    grbMode2 = new QGroupBox(modeCaption(2, RegisterImage[kMode2]), this);
    grbMode2->setObjectName(QStringLiteral("grbMode2"));
    auto* l = new QVBoxLayout(grbMode2);
    l->setSpacing(2);
    auto add = [&](HtmlCheckBox*& box, const char* name, const QString& caption, bool checked) {
        box = new HtmlCheckBox(caption, grbMode2);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(checked);
        l->addWidget(box);
    };
    add(chbINVRT, "chbINVRT", QStringLiteral("Outputs not inverted"), false);
    add(chbOCH, "chbOCH", QStringLiteral("Outputs changed on STOP"), false);
    add(chbOUTDRV, "chbOUTDRV", QStringLiteral("Totem pole outputs"), true);
    auto* outne = new QHBoxLayout;
    outne->addWidget(new QLabel(QStringLiteral("OUTNE"), grbMode2));
    cmbOUTNE = new QComboBox(grbMode2);
    cmbOUTNE->setObjectName(QStringLiteral("cmbOUTNE"));
    // Item indices 0-2 are the OUTNE values 00-10 that cmbOUTNEChange puts into MODE2 bits 1-0.
    cmbOUTNE->addItems({QStringLiteral("When OE=1, LEDn=0"), QStringLiteral("When OE=1, LEDn=1 when OUTDRV=1"),
                        QStringLiteral("When OE=1, LEDn=high-impedance")});
    cmbOUTNE->setCurrentIndex(0);
    outne->addWidget(cmbOUTNE, 1);
    l->addLayout(outne);
    return grbMode2;
}

QWidget* TfrmPCA9685::buildSlotTab(int first)
{
    auto* tab = new QWidget;
    auto* l = new QGridLayout(tab);
    l->setHorizontalSpacing(6);
    for (int s = first; s < first + kSlotsPerTab; ++s) {
        // The column within the tab; the tab that starts at slot 8 places slot 13 in column 5.
        const int column = s % kSlotsPerTab;
        const bool off = s % 2;
        auto* col = new kit::BrightnessColumn(slotName(s), tab, 4095, 128);
        col->setObjectName(QStringLiteral("colPWM%1").arg(s));
        col->nameText()->setObjectName(QStringLiteral("stPWM%1").arg(s));
        col->hexText()->setObjectName(QStringLiteral("lblPWM%1").arg(s));
        // OFF slots start with the full flag, as in the image, so their text is "1000".
        col->hexText()->setText(off ? QStringLiteral("1000") : QStringLiteral("0000"));
        col->slider()->setObjectName(QStringLiteral("trbDC%1").arg(s));
        // Tag holds the slot number.
        col->slider()->setProperty("Tag", s);
        col->slider()->setMinimumHeight(260);
        col->valueText()->setObjectName(QStringLiteral("stcDC%1").arg(s));
        col->valueText()->setText(QStringLiteral("0.00%"));
        slotColumns[size_t(s)] = col;
        l->addWidget(col, 0, column);
        // An LED's two boxes share its two columns, ON above OFF.
        const int led = s / 2;
        auto* box = new HtmlCheckBox(QStringLiteral("LED%1 Full %2").arg(led).arg(off ? "Off" : "On"), tab);
        box->setObjectName(QStringLiteral("chbLED%1%2").arg(off ? "Off" : "On").arg(led));
        box->setProperty("Tag", s);
        box->setChecked(off);
        chbFull[size_t(s)] = box;
        // Each box spans its LED's two columns, starting at the even column; for example, slot
        // 13's OFF box goes to row 2, columns 4-5.
        l->addWidget(box, off ? 2 : 1, column - column % 2, 1, 2);
    }
    l->setRowStretch(0, 1);
    l->setColumnStretch(kSlotsPerTab, 1);
    return tab;
}

QWidget* TfrmPCA9685::buildControlTab()
{
    auto* tab = new QWidget;
    auto* l = new QHBoxLayout(tab);

    auto* pre = new QGroupBox(QStringLiteral("PRESCALE"), tab);
    pre->setObjectName(QStringLiteral("grbPrescale"));
    auto* pl = new QVBoxLayout(pre);
    lblPrescale = sunkenText(QStringLiteral("0x1E"), pre, QStringLiteral("lblPrescale"));
    trbPrescale = new QSlider(Qt::Vertical, pre);
    trbPrescale->setObjectName(QStringLiteral("trbPrescale"));
    // The handler is not yet connected, so the texts below are set by hand to match position 30:
    // "0x1E" and 197 Hz.
    trbPrescale->setRange(3, 255);
    trbPrescale->setTickPosition(QSlider::TicksBothSides);
    trbPrescale->setTickInterval(16);
    trbPrescale->setPageStep(16);
    trbPrescale->setMinimumHeight(260);
    trbPrescale->setValue(30);
    lblFrequency = sunkenText(QStringLiteral("197 Hz"), pre, QStringLiteral("lblFrequency"));
    pl->addWidget(lblPrescale);
    pl->addWidget(trbPrescale, 1, Qt::AlignHCenter);
    pl->addWidget(lblFrequency);
    l->addWidget(pre);

    auto all = [&](const QString& title, const char* name, kit::BrightnessColumn*& col, HtmlCheckBox*& box,
                   const QString& boxCaption, const char* boxName) {
        auto* g = new QGroupBox(title, tab);
        g->setObjectName(QString::fromLatin1(name));
        auto* gl = new QVBoxLayout(g);
        col = new kit::BrightnessColumn(QString(), g, 4095, 128);
        col->nameText()->hide();
        col->hexText()->setText(QStringLiteral("1000"));
        col->slider()->setMinimumHeight(260);
        box = new HtmlCheckBox(boxCaption, g);
        box->setObjectName(QString::fromLatin1(boxName));
        // Both ALL_LED boxes start ticked, which is why their hex texts read "1000".
        box->setChecked(true);
        gl->addWidget(col, 1);
        gl->addWidget(box);
        l->addWidget(g);
    };
    all(QStringLiteral("ALL LED ON"), "grbAllOn", colAllOn, chbAll_LED_On, QStringLiteral("All LEDs Full On"),
        "chbAll_LED_On");
    colAllOn->slider()->setObjectName(QStringLiteral("trbAllOn"));
    colAllOn->hexText()->setObjectName(QStringLiteral("lblAllOnValue"));
    colAllOn->valueText()->setObjectName(QStringLiteral("lblAllOnPercent"));
    all(QStringLiteral("ALL LED OFF"), "grbAllOff", colAllOff, chbAll_LED_Off, QStringLiteral("All LED Full Off"),
        "chbAll_LED_Off");
    colAllOff->slider()->setObjectName(QStringLiteral("trbAllOff"));
    colAllOff->hexText()->setObjectName(QStringLiteral("lblAllOffValue"));
    colAllOff->valueText()->setObjectName(QStringLiteral("lblAllOffPercent"));

    auto* sub = new QGroupBox(QStringLiteral("Subaddresses"), tab);
    sub->setObjectName(QStringLiteral("grbSubaddresses"));
    auto* sl = new QGridLayout(sub);
    const char* names[4] = {"edtSUBADR1", "edtSUBADR2", "edtSUBADR3", "edtAllCall"};
    const char* labels[4] = {"SUBADR1", "SUBADR2", "SUBADR3", "ALLCALLADR"};
    for (int i = 0; i < 4; ++i) {
        const uint8_t reg = uint8_t(kSubadr1 + i);
        HexEdit* e = kit::makeByteEdit(sub, QString::fromLatin1(names[i]),
                                       QString::fromStdString(core::hexByte(RegisterImage[reg])),
                                       HexEdit::ExitRule::None);
        // Tag holds the register (0x02-0x05), which edtSUBADRChange writes to.
        e->setProperty("Tag", int(reg));
        edtSUBADR[size_t(i)] = e;
        sl->addWidget(new QLabel(QString::fromLatin1(labels[i]), sub), i, 0);
        sl->addWidget(e, i, 1);
    }
    sl->setRowStretch(4, 1);
    l->addWidget(sub, 0, Qt::AlignTop);
    l->addStretch(1);
    return tab;
}

QSlider* TfrmPCA9685::trbDC(int slot) const
{
    // Valid only for slots whose tab has been built; buildSlotTab fills slotColumns.
    return slotColumns[size_t(slot)]->slider();
}

QLabel* TfrmPCA9685::lblPWM(int slot) const
{
    return slotColumns[size_t(slot)]->hexText();
}

QLabel* TfrmPCA9685::stcDC(int slot) const
{
    return slotColumns[size_t(slot)]->valueText();
}

// ---- bus ----------------------------------------------------------------------------------

std::optional<uint8_t> TfrmPCA9685::address() const
{
    // nullopt when the text is not a byte; the callers then either report it or skip the write.
    return edtAddress->byteValue();
}

uint8_t TfrmPCA9685::writeRegisters(uint8_t reg, std::span<const uint8_t> data)
{
    const auto a = address();
    // With no address, nothing is sent, the typed text's error is shown, and LastStatus becomes
    // HardwareNotDetected.
    if (!a) {
        host().services().message(QString::fromStdString(core::hexErrorText(edtAddress->text().toStdString())));
        return LastStatus = core::status::HardwareNotDetected;
    }
    // Exactly the register pointer and the caller's bytes go out.
    const auto packet =
        core::i2c::writeArrayPacket(*a, reg, uint16_t(data.size() + 1), data.empty() ? nullptr : data.data());
    LastStatus = m_bus.transact(packet, 0).status;
    host().ErrorMessage(LastStatus);
    return LastStatus;
}

uint8_t TfrmPCA9685::makeSureOfAutoIncrement(uint8_t a)
{
    // buffer[0] receives the read's status and buffer[1] the MODE1 value; any status other than
    // Success is returned as it stands.
    uint8_t buffer[2] = {core::status::HardwareNotDetected, 0};
    m_bus.I2CReadByte(a, kMode1, buffer);
    if (buffer[0] != core::status::Success)
        return buffer[0];
    if (buffer[1] & kAutoIncrement)
        return core::status::Success;
    // A 1 written to RESTART would restart the PWM: leave it as it is.
    return m_bus.I2CWriteByte(a, kMode1, uint8_t((buffer[1] | kAutoIncrement) & ~kRestart));
}

uint8_t TfrmPCA9685::pairWrite(uint8_t reg, uint16_t value)
{
    // The check runs once per address: the flag is cleared only after a successful check, and with
    // no valid address it is skipped so that writeRegisters reports the bad text.
    if (m_checkAutoIncrement) {
        const auto a = address();
        if (a) {
            const uint8_t status = makeSureOfAutoIncrement(*a);
            if (status != core::status::Success)
                return LastStatus = status;
            m_checkAutoIncrement = false;
        }
    }
    // Low byte first, as the pair is laid out; 0x1234 goes out as 0x34, 0x12 into reg and reg + 1.
    const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
    return writeRegisters(reg, bytes);
}

// ---- slots ----------------------------------------------------------------------------------

uint16_t TfrmPCA9685::slotValue(int slot) const
{
    // For example, count 2048 with the Full box ticked gives 0x0800 | 0x1000 = 0x1800.
    return uint16_t(trbDC(slot)->value() | (chbFull[size_t(slot)]->isChecked() ? kFullFlag : 0));
}

void TfrmPCA9685::showSlot(int slot)
{
    lblPWM(slot)->setText(hex4(slotValue(slot)));
    stcDC(slot)->setText(percentText(trbDC(slot)->value()));
}

void TfrmPCA9685::storeSlot(int slot)
{
    const uint16_t value = slotValue(slot);
    RegisterImage[slotRegister(slot)] = uint8_t(value & 0xFF);
    RegisterImage[size_t(slotRegister(slot) + 1)] = uint8_t(value >> 8);
}

void TfrmPCA9685::trbDCChange(int slot)
{
    showSlot(slot);
    storeSlot(slot);
    if (!chbAutoWrite->isChecked())
        return;
    if (pairWrite(slotRegister(slot), slotValue(slot)) != core::status::Success)
        chbAutoWrite->setAutoWrite(false);
}

void TfrmPCA9685::chbLEDClick(int slot)
{
    // The count does not change on a box click, so only the hex text is redrawn and the percentage
    // stays.
    lblPWM(slot)->setText(hex4(slotValue(slot)));
    storeSlot(slot);
    // A failed write leaves Auto Write on: only the sliders turn it off.
    if (chbAutoWrite->isChecked())
        pairWrite(slotRegister(slot), slotValue(slot));
}

// ---- mode registers ---------------------------------------------------------------------------

void TfrmPCA9685::writeModeRegister(uint8_t reg)
{
    (reg == kMode1 ? grbMode1 : grbMode2)->setTitle(modeCaption(reg + 1, RegisterImage[reg]));
    // Its status shows; a failure leaves Auto Write on.
    if (const auto a = address(); a && chbAutoWrite->isChecked())
        m_bus.I2CWriteByte(*a, reg, RegisterImage[reg]);
}

void TfrmPCA9685::modeBoxClick(HtmlCheckBox* box, uint8_t reg)
{
    // Only boxes listed in the tables come here; for example, ticking SUB1 (bit 3) turns 0x31 into
    // 0x39.
    for (const ModeBox& m : reg == kMode1 ? mode1Boxes() : mode2Boxes())
        if (this->*m.box == box) {
            const bool on = box->isChecked();
            box->setCaption(QString::fromUtf8(on ? m.on : m.off));
            RegisterImage[reg] = on ? uint8_t(RegisterImage[reg] | (1 << m.bit))
                                    : uint8_t(RegisterImage[reg] & ~(1 << m.bit));
        }
    writeModeRegister(reg);
}

void TfrmPCA9685::mode1BoxClick(HtmlCheckBox* box)
{
    modeBoxClick(box, kMode1);
}

void TfrmPCA9685::mode2BoxClick(HtmlCheckBox* box)
{
    modeBoxClick(box, kMode2);
}

void TfrmPCA9685::cmbOUTNEChange()
{
    // 0xFC keeps bits 7-2; choosing index 2 sets bits 1-0 to 10.
    RegisterImage[kMode2] = uint8_t((RegisterImage[kMode2] & 0xFC) | cmbOUTNE->currentIndex());
    writeModeRegister(kMode2);
}

void TfrmPCA9685::edtSUBADRChange(int index)
{
    HexEdit* e = edtSUBADR[size_t(index)];
    // Partial typing is ignored: "E" does nothing, while "E2" is stored and, with Auto Write on,
    // written.
    if (e->text().size() != 2)
        return;
    const auto value = e->byteValue();
    if (!value)
        return;
    // The register comes from the edit's Tag, set when the Subaddresses group is built.
    const uint8_t reg = uint8_t(e->property("Tag").toInt());
    RegisterImage[reg] = *value;
    if (const auto a = address(); a && chbAutoWrite->isChecked())
        m_bus.I2CWriteByte(*a, reg, *value);
}

void TfrmPCA9685::edtAddressExit()
{
    // The exit rule has padded the text; the array writes and reads send the
    // address as it stands, so it must be a write address.
    if (const auto a = address())
        edtAddress->setByte(uint8_t(*a & 0xFE));
}

// ---- prescaler and ALL_LED --------------------------------------------------------------------

void TfrmPCA9685::trbPrescaleChange()
{
    const int position = trbPrescale->value();
    // PRE_SCALE is not part of the image or of Write All; only this handler writes it, and a
    // failure leaves Auto Write on.
    lblPrescale->setText(QString::fromStdString(core::addressText(uint8_t(position))));
    lblFrequency->setText(frequencyText(position));
    if (chbAutoWrite->isChecked()) {
        const uint8_t byte = uint8_t(position);
        writeRegisters(kPreScale, std::span<const uint8_t>(&byte, 1));
    }
}

void TfrmPCA9685::allLedChange(kit::BrightnessColumn* col, HtmlCheckBox* box, uint8_t reg, bool slider)
{
    const int position = col->slider()->value();
    // Only the slider changes the count, so a box click redraws the hex text alone.
    if (slider)
        col->valueText()->setText(percentText(position));
    // Unticked, the value is masked to 12 bits; ticked, the full flag is added, so 100 with the
    // box ticked gives 0x1064.
    const uint16_t value = uint16_t(box->isChecked() ? (position | kFullFlag) : (position & 0xFFF));
    col->hexText()->setText(hex4(value));
    // Not kept in the image; a failed write leaves Auto Write on.
    if (chbAutoWrite->isChecked())
        pairWrite(reg, value);
}

void TfrmPCA9685::trbAllOnChange()
{
    allLedChange(colAllOn, chbAll_LED_On, kAllLedOn, true);
}

void TfrmPCA9685::chbAll_LED_OnClick()
{
    allLedChange(colAllOn, chbAll_LED_On, kAllLedOn, false);
}

void TfrmPCA9685::trbAllOffChange()
{
    allLedChange(colAllOff, chbAll_LED_Off, kAllLedOff, true);
}

void TfrmPCA9685::chbAll_LED_OffClick()
{
    allLedChange(colAllOff, chbAll_LED_Off, kAllLedOff, false);
}

// ---- whole chip ------------------------------------------------------------------------------

void TfrmPCA9685::btnWriteAllClick()
{
    // Registers 0x00-0x45 in one transfer; MODE1 goes first with AI set, so
    // the chip moves on from there. PRE_SCALE and ALL_LED are not part of it.
    writeRegisters(kMode1, std::span<const uint8_t>(RegisterImage.data(), kBlockLength));
}

void TfrmPCA9685::btnReadAllClick()
{
    const auto a = address();
    if (!a) {
        host().services().message(QString::fromStdString(core::hexErrorText(edtAddress->text().toStdString())));
        return;
    }
    // The chip's mode stays as it is: only a missing AI is set.
    if (makeSureOfAutoIncrement(*a) != core::status::Success)
        return;
    // Sends the pointer 0x00 and then reads 70 bytes; the controls change only when the reply is
    // good, but its status is always shown.
    const I2cBus::Reply block = m_bus.transact(core::i2c::writeRead(*a, {kMode1}, kBlockLength), kBlockLength);
    if (block.ok())
        UpdateControls(std::span<const uint8_t, kBlockLength>(block.data.data(), kBlockLength));
    host().ErrorMessage(block.status);

    // A separate read of PRE_SCALE; a failure here leaves the slider as it was and shows no
    // message.
    const I2cBus::Reply prescale = m_bus.transact(core::i2c::writeRead(*a, {kPreScale}, 1), 1);
    if (prescale.ok()) {
        AutoWriteBox::Suspend held(*chbAutoWrite);
        // valueChanged runs trbPrescaleChange, which redraws the prescale and frequency texts
        // while the Suspend guard is held.
        trbPrescale->setValue(prescale.data[0]);
    }
}

void TfrmPCA9685::UpdateControls(std::span<const uint8_t, 70> ReadData)
{
    AutoWriteBox::Suspend held(*chbAutoWrite);
    // AI is shown as set whatever the chip returned, since makeSureOfAutoIncrement has just set
    // it.
    showMode(kMode1, uint8_t(ReadData[kMode1] | kAutoIncrement));
    showMode(kMode2, ReadData[kMode2]);
    for (int i = 0; i < 4; ++i)
        edtSUBADR[size_t(i)]->setByte(ReadData[size_t(kSubadr1 + i)]);
    for (int s = 0; s < kSlots; ++s) {
        const uint8_t low = ReadData[slotRegister(s)];
        const uint8_t high = ReadData[size_t(slotRegister(s) + 1)];
        chbFull[size_t(s)]->setChecked(high & 0x10);
        {
            const QSignalBlocker quiet(trbDC(s));
            // For example, low 0x34 and high 0x1A give a count of 0x34 + 0x0A * 256 = 2612, with
            // the full flag ticked from 0x10.
            trbDC(s)->setValue(low + (high & 0x0F) * 256);
        }
        // The slider's signals were blocked, so the texts are drawn here.
        showSlot(s);
    }
    // The image is what the chip holds, whatever the controls made of it.
    std::copy(ReadData.begin(), ReadData.end(), RegisterImage.begin());
    // The copy overwrote the forced AI that showMode stored, so it is set again.
    RegisterImage[kMode1] |= kAutoIncrement;
}

void TfrmPCA9685::showMode(uint8_t reg, uint8_t value)
{
    // Read captions take priority over the click captions when they exist; a read EXTCLK bit, for
    // example, shows "Use EXTCLK pin".
    RegisterImage[reg] = value;
    for (const ModeBox& m : reg == kMode1 ? mode1Boxes() : mode2Boxes()) {
        const bool on = (value >> m.bit) & 1;
        const char* caption = on ? (m.readOn ? m.readOn : m.on) : (m.readOff ? m.readOff : m.off);
        (this->*m.box)->setChecked(on);
        (this->*m.box)->setCaption(QString::fromUtf8(caption));
    }
    if (reg == kMode2) {
        // OUTNE 11 drives the outputs as 10 does, but no item says so: none is shown.
        const int outne = value & 0x03;
        cmbOUTNE->setCurrentIndex(outne < cmbOUTNE->count() ? outne : -1);
    }
    (reg == kMode1 ? grbMode1 : grbMode2)->setTitle(modeCaption(reg + 1, value));
}

void TfrmPCA9685::btnSoftwareResetClick()
{
    // SWRST: the general call with 0x06. Every chip on the bus that knows it
    // goes back to its power-on values; the window keeps what it shows.
    const uint8_t status = m_bus.transact(core::i2c::write(0x00, {0x06}), 0).status;
    host().ErrorMessage(status);
    if (status == core::status::Success)
        m_checkAutoIncrement = true;
}

// ---- export ------------------------------------------------------------------------------------

std::vector<std::pair<uint8_t, uint8_t>> TfrmPCA9685::GetRegisterData() const
{
    std::vector<std::pair<uint8_t, uint8_t>> out;
    // MODE1 and MODE2 are rebuilt from the boxes, not taken from the image; bits that no box
    // covers stay 0 in MODE1.
    uint8_t mode1 = 0;
    for (const ModeBox& m : mode1Boxes())
        if ((this->*m.box)->isChecked())
            mode1 = uint8_t(mode1 | (1 << m.bit));
    if (chbAutoIncrement->isChecked())
        mode1 |= kAutoIncrement;
    uint8_t mode2 = 0;
    for (const ModeBox& m : mode2Boxes())
        if ((this->*m.box)->isChecked())
            mode2 = uint8_t(mode2 | (1 << m.bit));
    const int outne = cmbOUTNE->currentIndex();
    // A blank OUTNE box (after reading OUTNE 11) keeps the image's bits 1-0, so 3 is exported.
    mode2 = uint8_t(mode2 | (outne >= 0 ? outne : RegisterImage[kMode2] & 0x03));
    out.emplace_back(kMode1, mode1);
    out.emplace_back(kMode2, mode2);
    for (int i = 0; i < 4; ++i)
        out.emplace_back(uint8_t(kSubadr1 + i), edtSUBADR[size_t(i)]->byteValue().value_or(0));
    // The counts without their full flags.
    for (int s = 0; s < kSlots; ++s) {
        const int position = trbDC(s)->value();
        out.emplace_back(slotRegister(s), uint8_t(position & 0xFF));
        out.emplace_back(uint8_t(slotRegister(s) + 1), uint8_t(position >> 8));
    }
    // The ALL_LED pairs (0xFA-0xFD) are exported without their full flags too.
    for (const auto& [reg, col] : {std::pair{kAllLedOn, colAllOn}, std::pair{kAllLedOff, colAllOff}}) {
        const int position = col->slider()->value();
        out.emplace_back(reg, uint8_t(position & 0xFF));
        out.emplace_back(uint8_t(reg + 1), uint8_t(position >> 8));
    }
    out.emplace_back(kPreScale, uint8_t(trbPrescale->value()));
    return out;
}

void TfrmPCA9685::mnuExportClick()
{
    kit::exportRegisters(host(), "PCA9685 Data File", [this]() -> std::optional<kit::RegisterValues> {
        for (HexEdit* e : edtSUBADR)
            if (!e->checkedByte(host().services()))
                return std::nullopt;   // a text that is no byte: nothing is written
        return GetRegisterData();
    });
}

void registerPca9685Window(WindowRegistry& registry, I2cBus& bus)
{
    auto* b = &bus;
    // The factory holds a pointer to the bus, so the bus must outlive every window the registry
    // creates.
    registry.add(QStringLiteral("TfrmPCA9685"), [b](Host& h) { return new TfrmPCA9685(h, *b); });
}

} // namespace i2c
