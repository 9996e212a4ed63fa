// The PWM LED driver windows' register logic: the address, Auto Write writes,
// the control handlers, Write All, Read All and the software reset; the four
// windows and their registration. The form is built in pwm_led_window_form.cpp,
// the File menu in pwm_led_window_file.cpp.

#include "chips/led/pwm_led_window.h"

#include "chips/kit/brightness_column.h"
#include "chips/kit/hex_key_filter.h"
#include "chips/led/constant_current_facts.h"
#include "chips/led/html_check_box.h"
#include "chips/led/pwm_led_registers.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/led_fields.h"
#include "core/number_text.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

namespace i2c {

using namespace pwm_led;

// Order matters: the shadows and the image are set up before any control exists, and the handlers
// are connected only after buildControls, so the values the builders put into sliders and edits
// (GRPPWM at 255, the subaddress texts) reach no handler and send nothing.
PwmLedWindow::PwmLedWindow(Host& host, I2cBus& bus, const PwmProfile& profile, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus), m_profile(profile)
{
    setObjectName(QString::fromLatin1(profile.formName));
    setWindowTitle(QString::fromLatin1(profile.formCaption));
    // One LEDOUT byte holds four channel fields, so the channel count rounds up to whole
    // registers: 4 channels give 1 register, 8 give 2, 16 give 4.
    LEDOUTShadow.assign(size_t((profile.channels + 3) / 4), 0);
    // Only image windows keep a copy of every register. It starts from the same power-on values
    // that btnSoftwareResetClick restores, with everything else at 0.
    if (profile.state == PwmProfile::State::Image) {
        RegisterImage.assign(size_t(profile.registers), 0);
        RegisterImage[kMode1] = kMode1PowerOn;
        RegisterImage[kMode2] = kMode2PowerOn;
        // GRPPWM powers on at 0xFF, which matches the GRPPWM slider that buildGroupColumns sets to
        // 255.
        RegisterImage[profile.grppwm] = 0xFF;
        for (size_t i = 0; i < 4; ++i)
            RegisterImage[profile.subadr1 + i] = kSubaddressPowerOn[i];
    }
    buildControls();
    connectHandlers();
    new kit::HexKeyFilter(this);
}

// ---- bus -------------------------------------------------------------------------------

std::optional<uint8_t> PwmLedWindow::address()
{
    // Windows that keep the address byte answer from DeviceAddress and never parse the edit here,
    // so they show no message; their edit is read only when it loses focus.
    if (m_profile.address == PwmProfile::Address::DeviceAddressByte)
        return DeviceAddress;
    // In the other windows the edit is parsed at every operation. On a bad text checkedByte
    // reports it, and every caller then stops without touching the bus.
    const auto value = edtAddress->checkedByte(host().services());
    if (!value)
        return std::nullopt;
    return core::i2c::writeAddress(*value);
}

// Every handler's single-register write goes through here. Slider handlers pass unticks=true, so a
// failed slider write always clears Auto Write. Box, list, edit and chase handlers pass false, so
// a failure clears it only under the EveryAutoWrite policy.
void PwmLedWindow::writeControl(uint8_t reg, uint8_t value, bool unticks)
{
    if (!chbAutoWrite->isChecked())
        return;
    const auto a = address();
    if (!a)
        return;
    const uint8_t status = m_bus.I2CWriteByte(*a, reg, value);
    if (status != core::status::Success && (unticks || untickEveryWrite()))
        ResetAutoWrite();
}

// Goes through setAutoWrite so the box updates its own caption. No handler runs and nothing is
// sent.
void PwmLedWindow::ResetAutoWrite()
{
    chbAutoWrite->setAutoWrite(false);
}

// ---- handlers ----------------------------------------------------------------------------

void PwmLedWindow::edtAddressExit()
{
    // In address-byte windows only DeviceAddress takes the write form. In the other windows the
    // edit's text itself is rewritten, so a typed C1 shows as C0.
    if (m_profile.address == PwmProfile::Address::DeviceAddressByte) {
        // The exit rule has padded the text ("" -> "C0", "7" -> "07"); the
        // text stays as it is, the address loses its read bit.
        if (const auto value = edtAddress->byteValue())
            DeviceAddress = core::i2c::writeAddress(*value);
        return;
    }
    // When the text cannot be parsed, checkedByte has shown its message and the edit keeps what
    // was typed.
    if (const auto value = edtAddress->checkedByte(host().services()))
        edtAddress->setByte(core::i2c::writeAddress(*value));
}

void PwmLedWindow::chbAutoWriteClick()
{
    // AutoWriteBox has set its caption from the state; nothing is sent.
}

// Fills the column's hex label and value label from the slider's current position, and puts the
// unit after the duty text.
void PwmLedWindow::showSlider(kit::BrightnessColumn* column, const char* unit)
{
    const int position = column->slider()->value();
    column->hexText()->setText(cc::hexText(position));
    column->valueText()->setText(cc::dutyText(position) + QString::fromLatin1(unit));
}

// Channel n is register kPwm0 + n, so channel 3 is 0x05. The handler also runs when Read All or
// the reset moves the slider, because valueChanged fires for program changes too.
void PwmLedWindow::trbDCChange(int channel)
{
    showSlider(ChannelSliders[size_t(channel)], m_profile.channelUnit);
    const uint8_t reg = uint8_t(kPwm0 + channel);
    const uint8_t position = uint8_t(trbDC(channel)->value());
    if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[reg] = position;
    writeControl(reg, position, true);
}

void PwmLedWindow::trbGRPPWMChange()
{
    // GRPPWM always shows " %", whatever unit the profile gives the channels.
    showSlider(colGRPPWM, " %");
    const uint8_t position = uint8_t(trbGRPPWM()->value());
    if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[m_profile.grppwm] = position;
    writeControl(m_profile.grppwm, position, true);
}

void PwmLedWindow::trbGRPFREQChange()
{
    const int position = trbGRPFREQ()->value();
    colGRPFREQ->hexText()->setText(cc::hexText(position));
    // The period is (position + 1) / 24 seconds: 0 gives 0.04 sec, 23 gives 1.00 sec and 255 gives
    // 10.67 sec.
    colGRPFREQ->valueText()->setText(core::numberText((position + 1) / 24.0, 5, 2) + QStringLiteral(" sec"));
    if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[m_profile.grpfreq] = uint8_t(position);
    writeControl(m_profile.grpfreq, uint8_t(position), true);
}

// Example: with Sleep (bit 4) and All Call (bit 0) ticked, the result is 0x80 | 0x10 | 0x01 =
// 0x91, the power-on MODE1.
uint8_t PwmLedWindow::mode1FromBoxes() const
{
    // Bits 7-5 always 100: every transfer of the window sets its own
    // auto-increment in the control byte.
    uint8_t value = 0x80;
    for (HtmlCheckBox* box : mode1Boxes())
        if (box->isChecked())
            value = uint8_t(value | (1 << factsOf(box).bit));
    return value;
}

// Example: with every box unticked the result is 0x05; with OCH and INVRT ticked it is 0x05 | 0x08
// | 0x10 = 0x1D. The OUTNE list is never read here.
uint8_t PwmLedWindow::mode2FromBoxes() const
{
    // OUTDRV and OUTNE always 1 and 01, whatever their controls show.
    return uint8_t(kMode2PowerOn | (chbOCH->isChecked() ? 0x08 : 0) | (chbINVRT->isChecked() ? 0x10 : 0) |
                   (chbGroupControl->isChecked() ? 0x20 : 0));
}

void PwmLedWindow::showMode1Caption(uint8_t value)
{
    grbMode1->setTitle(cc::modeCaption(1, value));
}

void PwmLedWindow::showMode2Caption(uint8_t value)
{
    grbMode2->setTitle(cc::modeCaption(2, value));
}

// In control-only windows just the MODE1 boxes are connected (see connectHandlers), so that branch
// always handles a MODE1 box and always sends MODE1. All its boxes take their clicked captions.
void PwmLedWindow::modeBoxClick(HtmlCheckBox* box)
{
    const BoxFacts& facts = factsOf(box);
    if (m_profile.state == PwmProfile::State::Controls) {
        // MODE1 built anew from the five boxes.
        const uint8_t value = mode1FromBoxes();
        for (HtmlCheckBox* b : mode1Boxes())
            setBoxCaption(b, true);
        showMode1Caption(value);
        writeControl(kMode1, value, false);
        return;
    }
    setBoxCaption(box, true);
    const bool image = m_profile.state == PwmProfile::State::Image;
    // A reference, so the edit below persists: in image windows it is the register in the image,
    // otherwise the shadow that matches the box's register.
    uint8_t& mode = image ? RegisterImage[facts.reg] : (facts.reg == kMode1 ? Mode1Shadow : Mode2Shadow);
    // Sets or clears only the box's bit. For example, ticking OCH (bit 3) turns 0x05 into 0x0D.
    mode = box->isChecked() ? uint8_t(mode | (1 << facts.bit)) : uint8_t(mode & ~(1 << facts.bit));
    // In image windows, unticking OUTDRV also drops bits 7 and 6 and keeps bits 5-0.
    if (image && box == chbOUTDRV && !box->isChecked())
        mode &= 0x3F;
    if (facts.reg == kMode1)
        showMode1Caption(mode);
    else
        showMode2Caption(mode);
    // The whole register byte is sent, not just the bit. Because unticks is false, only the
    // profile policy can clear Auto Write.
    writeControl(facts.reg, mode, false);
}

// The list index becomes bits 1-0, and an unselected list counts as 0. Image windows also clear
// bits 7-6 (mask 0x3C), while shadow windows keep them (mask 0xFC). Example: a shadow of 0x05 with
// index 2 becomes 0x06.
void PwmLedWindow::cmbOUTNEChange()
{
    const bool image = m_profile.state == PwmProfile::State::Image;
    uint8_t& mode = image ? RegisterImage[kMode2] : Mode2Shadow;
    const int index = std::max(cmbOUTNE->currentIndex(), 0);
    mode = uint8_t((mode & (image ? 0x3C : 0xFC)) | index);
    showMode2Caption(mode);
    writeControl(kMode2, mode, false);
}

// Register k packs lists 4k to 4k+3 into fields 0-3. Lists beyond the channel count are skipped,
// so the unused fields of a partial last register stay 0. An unselected list counts as 0.
uint8_t PwmLedWindow::ledoutFromLists(int k) const
{
    uint8_t value = 0;
    for (int j = 0; j < 4 && 4 * k + j < m_profile.channels; ++j)
        value = core::led::withField(value, j, std::max(cmbLED[size_t(4 * k + j)]->currentIndex(), 0));
    return value;
}

void PwmLedWindow::showLedoutCaption(uint8_t value)
{
    grbLEDOUT->setTitle(QStringLiteral("LED Driver Outputs (LEDOUT) = 0x%1")
                            .arg(QString::fromStdString(core::hexByte(value))));
}

void PwmLedWindow::cmbLEDOUTChange(int k)
{
    const uint8_t value = ledoutFromLists(k);
    const uint8_t reg = uint8_t(m_profile.ledout + k);
    // Shadow windows keep the value in LEDOUTShadow and image windows keep it in the image.
    // Control-only windows keep nothing and rebuild the value from the lists at Write All.
    if (m_profile.state == PwmProfile::State::Shadows)
        LEDOUTShadow[size_t(k)] = value;
    else if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[reg] = value;
    if (m_profile.ledoutCaption)
        showLedoutCaption(value);
    writeControl(reg, value, false);
}

// textChanged fires on every keystroke and on program setText. Requiring exactly two characters
// means a half-typed "E" sends nothing. A two-character text that cannot be parsed is dropped
// silently, because byteValue shows no message.
void PwmLedWindow::edtSUBADRChange(int i)
{
    HexEdit* e = edtSUBADR[size_t(i)];
    if (e->text().size() != 2)
        return;
    const auto value = e->byteValue();
    if (!value)
        return;
    const uint8_t reg = uint8_t(m_profile.subadr1 + i);
    if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[reg] = *value;
    writeControl(reg, *value, false);
}

void PwmLedWindow::spnChaseChange()
{
    // No copy of the chase register is kept. It goes out only through Auto Write, or through Send
    // Chase.
    writeControl(uint8_t(m_profile.chase), uint8_t(spnChase->value()), false);
}

void PwmLedWindow::btnSendChaseClick()
{
    // Sent whether or not Auto Write is on; the status shows, Auto Write stays.
    if (const auto a = address())
        m_bus.I2CWriteByte(*a, uint8_t(m_profile.chase), uint8_t(spnChase->value()));
}

// Builds a vector of profile.registers bytes in which index i is register i. Registers no control
// covers stay 0. The OUTNE list is not used, because MODE2 comes from mode2FromBoxes. The first
// subaddress edit that cannot be parsed makes the whole result nullopt.
std::optional<std::vector<uint8_t>> PwmLedWindow::GetRegisterData()
{
    std::vector<uint8_t> image(size_t(m_profile.registers), 0);
    image[kMode1] = mode1FromBoxes();
    image[kMode2] = mode2FromBoxes();
    for (int n = 0; n < m_profile.channels; ++n)
        image[size_t(kPwm0 + n)] = uint8_t(trbDC(n)->value());
    image[m_profile.grppwm] = uint8_t(trbGRPPWM()->value());
    image[m_profile.grpfreq] = uint8_t(trbGRPFREQ()->value());
    if (spnChase)
        image[size_t(m_profile.chase)] = uint8_t(spnChase->value());
    // The number of LEDOUT registers comes from LEDOUTShadow's size, which the constructor set
    // from the channel count.
    for (size_t k = 0; k < LEDOUTShadow.size(); ++k)
        image[m_profile.ledout + k] = ledoutFromLists(int(k));
    for (size_t i = 0; i < 4; ++i) {
        const auto value = edtSUBADR[i]->checkedByte(host().services());
        if (!value)
            return std::nullopt;
        image[m_profile.subadr1 + i] = *value;
    }
    return image;
}

// The data sent depends on the profile's state. Image windows send their copy, control-only
// windows send GetRegisterData, and shadow windows assemble the bytes below. A subaddress that
// cannot be parsed ends the click before the address is even read.
void PwmLedWindow::btnWriteAllClick()
{
    std::vector<uint8_t> image;
    switch (m_profile.state) {
    case PwmProfile::State::Image:
        image = RegisterImage;
        break;
    case PwmProfile::State::Controls:
        if (auto data = GetRegisterData())
            image = std::move(*data);
        else
            return;
        break;
    case PwmProfile::State::Shadows: {
        // Bytes are appended in register order from 0x00, so byte i lands in register i. With 8
        // channels that is 2 + 8 + 2 + 2 + 4 = 18 bytes. No chase byte is added.
        image = {Mode1Shadow, Mode2Shadow};
        for (int n = 0; n < m_profile.channels; ++n)
            image.push_back(uint8_t(trbDC(n)->value()));
        image.push_back(uint8_t(trbGRPPWM()->value()));
        image.push_back(uint8_t(trbGRPFREQ()->value()));
        image.insert(image.end(), LEDOUTShadow.begin(), LEDOUTShadow.end());
        for (HexEdit* e : edtSUBADR) {
            const auto value = e->checkedByte(host().services());
            if (!value)
                return;
            image.push_back(*value);
        }
        break;
    }
    }
    const auto a = address();
    if (!a)
        return;
    // One auto-increment transfer: the control byte 0x80, then every
    // register from 0x00; the status comes from the adapter's reply.
    const auto packet = core::i2c::writeArrayPacket(*a, kAllRegisters, uint16_t(image.size() + 1), image.data());
    uint8_t status = core::status::HardwareNotDetected;
    if (!packet.empty() && host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        // The reply size comes from the profile, and replyStatus is given only the bytes actually
        // received.
        std::vector<uint8_t> reply(size_t(m_profile.writeAllReply), 0);
        const int got = host().UsbBulkRead(m_profile.writeAllReply, reply.data());
        status = core::replyStatus(reply.data(), got, 0);
    }
    // The status is shown on every path that reaches here, success included.
    host().ErrorMessage(status);
}

void PwmLedWindow::btnReadAllClick()
{
    // One combined transfer: the control byte 0x80, then every register.
    // Nothing is written to the chip first, so reading never changes it.
    const auto a = address();
    if (!a)
        return;
    const int count = m_profile.registers;
    // Writes the single control byte 0x80, then reads count bytes back.
    const I2cBus::Reply r = m_bus.transact(core::i2c::writeRead(*a, {kAllRegisters}, uint16_t(count)), count);
    // The controls change only when exactly count bytes came back. A short reply leaves the window
    // as it was, but its status is still shown.
    if (int(r.data.size()) == count)
        UpdateControls(r.data.data());
    host().ErrorMessage(r.status);
}

void PwmLedWindow::setSubaddressText(int i, uint8_t value)
{
    // A new text runs the edit's change handler, as the edit would.
    edtSUBADR[size_t(i)]->setText(QString::fromStdString(core::hexByte(value)));
}

// ReadData must hold profile.registers bytes in register order. The image and the shadows are set
// before the controls, so the slider handlers that run below store the same values again rather
// than stale ones.
void PwmLedWindow::UpdateControls(const uint8_t* ReadData)
{
    // Auto Write keeps its state: sliders and edits whose value changes
    // write it back, boxes and lists set from here write nothing.
    const uint8_t mode1 = ReadData[kMode1];
    const uint8_t mode2 = ReadData[kMode2];
    if (m_profile.state == PwmProfile::State::Image)
        RegisterImage.assign(ReadData, ReadData + m_profile.registers);
    Mode1Shadow = mode1;
    Mode2Shadow = mode2;
    showMode1Caption(mode1);
    for (HtmlCheckBox* box : mode1Boxes()) {
        // setChecked does not emit clicked, so modeBoxClick does not run and nothing is written.
        box->setChecked((mode1 >> factsOf(box).bit) & 1);
        setBoxCaption(box, false);
    }
    lblAutoIncrement->setText(cc::autoIncrementText(mode1));
    showMode2Caption(mode2);
    if (cmbOUTNE)
        cmbOUTNE->setCurrentIndex((mode2 & 3) == 3 ? -1 : mode2 & 3);
    for (HtmlCheckBox* box : mode2Boxes()) {
        box->setChecked((mode2 >> factsOf(box).bit) & 1);
        setBoxCaption(box, false);
    }
    for (int n = 0; n < m_profile.channels; ++n)
        trbDC(n)->setValue(ReadData[kPwm0 + n]);
    trbGRPPWM()->setValue(ReadData[m_profile.grppwm]);
    trbGRPFREQ()->setValue(ReadData[m_profile.grpfreq]);
    if (spnChase)
        spnChase->setValue(ReadData[m_profile.chase]);
    for (int n = 0; n < m_profile.channels; ++n)
        cmbLED[size_t(n)]->setCurrentIndex(core::led::field(ReadData[m_profile.ledout + n / 4], n));
    for (size_t k = 0; k < LEDOUTShadow.size(); ++k)
        LEDOUTShadow[k] = ReadData[m_profile.ledout + k];
    // The caption shows LEDOUT0 only.
    if (m_profile.ledoutCaption)
        showLedoutCaption(LEDOUTShadow[0]);
    for (int i = 0; i < 4; ++i)
        setSubaddressText(i, ReadData[m_profile.subadr1 + i]);
}

// Auto Write is saved first and restored at the end. The slider and edit updates below still write
// under Auto Write, and a failed slider write would clear it.
void PwmLedWindow::btnSoftwareResetClick()
{
    const bool autoWrite = chbAutoWrite->isChecked();
    // Every chip on the bus that answers the software-reset call goes back
    // to its power-on state.
    const uint8_t status = m_bus.I2CWriteByte(kSoftwareResetAddress, kSoftwareReset1, kSoftwareReset2);
    if (status == core::status::Success) {
        lblAutoIncrement->setText(QStringLiteral("Auto-Increment: All registers"));
        Mode1Shadow = kMode1PowerOn;
        Mode2Shadow = kMode2PowerOn;
        if (m_profile.state == PwmProfile::State::Image) {
            std::fill(RegisterImage.begin(), RegisterImage.end(), 0);
            RegisterImage[kMode1] = kMode1PowerOn;
            RegisterImage[kMode2] = kMode2PowerOn;
            RegisterImage[m_profile.grppwm] = 0xFF;
            for (size_t i = 0; i < 4; ++i)
                RegisterImage[m_profile.subadr1 + i] = kSubaddressPowerOn[i];
        }
        for (HtmlCheckBox* box : mode1Boxes()) {
            box->setChecked((kMode1PowerOn >> factsOf(box).bit) & 1);
            setBoxCaption(box, false);
        }
        for (HtmlCheckBox* box : mode2Boxes()) {
            box->setChecked((kMode2PowerOn >> factsOf(box).bit) & 1);
            setBoxCaption(box, false);
        }
        if (cmbOUTNE)
            cmbOUTNE->setCurrentIndex(1);
        showMode1Caption(kMode1PowerOn);
        showMode2Caption(kMode2PowerOn);
        // Only channels not already at 0 fire their handler.
        for (int n = 0; n < m_profile.channels; ++n)
            trbDC(n)->setValue(0);
        // The GRPPWM handler runs even when the slider already stood at 255.
        if (trbGRPPWM()->value() == 255)
            trbGRPPWMChange();
        else
            trbGRPPWM()->setValue(255);
        trbGRPFREQ()->setValue(0);
        // setCurrentIndex does not emit activated, so cmbLEDOUTChange does not run. That is why
        // the shadows and the caption are cleared separately below.
        for (QComboBox* list : cmbLED)
            list->setCurrentIndex(0);
        std::fill(LEDOUTShadow.begin(), LEDOUTShadow.end(), 0);
        if (m_profile.ledoutCaption)
            showLedoutCaption(0);
        for (int i = 0; i < 4; ++i)
            setSubaddressText(i, kSubaddressPowerOn[size_t(i)]);
    }
    chbAutoWrite->setAutoWrite(autoWrite);
}

// ---- the four windows -------------------------------------------------------------------

TfrmPCA9634::TfrmPCA9634(Host& host, I2cBus& bus, QWidget* parent) : PwmLedWindow(host, bus, pca9634Profile(), parent)
{
}

TfrmPCA9633::TfrmPCA9633(Host& host, I2cBus& bus, QWidget* parent) : PwmLedWindow(host, bus, pca9633Profile(), parent)
{
}

TfrmPCA9635::TfrmPCA9635(Host& host, I2cBus& bus, QWidget* parent) : PwmLedWindow(host, bus, pca9635Profile(), parent)
{
}

TfrmPCA9626::TfrmPCA9626(Host& host, I2cBus& bus, QWidget* parent) : PwmLedWindow(host, bus, pca9626Profile(), parent)
{
}

// The factories capture the bus by pointer, so the bus must outlive every window they create. Each
// call builds a new window.
void registerPwmLedWindows(WindowRegistry& registry, I2cBus& bus)
{
    auto* b = &bus;
    registry.add(QStringLiteral("TfrmPCA9634"), [b](Host& h) { return new TfrmPCA9634(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9633"), [b](Host& h) { return new TfrmPCA9633(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9635"), [b](Host& h) { return new TfrmPCA9635(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9626"), [b](Host& h) { return new TfrmPCA9626(h, *b); });
}

} // namespace i2c
