/*
 * Builds and drives one Qt window shared by eight LED chip classes; everything that differs
 * between chips comes from the LedBlinkerRow passed in, such as register and LED counts, address
 * range, label style, code order and transfer settings. Construction lays out two rate groups, a
 * column of register displays, a grid of per-LED mode switches and the address box and buttons,
 * and connects handlers only after every control holds its start value. Slider and switch handlers
 * update the matching register display and texts, and with Auto Write ticked send one byte through
 * WriteByte. Write All sends every rate and selector byte in one transfer, while Read All and Read
 * Input read registers back into the controls. LEDSelector holds the selector bytes that switch
 * changes edit, Write All sends and Read All replaces.
 */
#include "chips/led/led_blinker_window.h"

#include "chips/kit/matrix_display.h"
#include "chips/kit/mode_switch.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/led_rates.h"
#include "core/number_text.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Formats only the low byte of value, so a value above 255 wraps before it is shown; every
// register display is filled through it.
QString hex2(int value)
{
    return QString::fromStdString(core::hexByte(uint8_t(value)));
}

// Each valid colour adds one rule and an invalid QColor adds none; with both invalid the result is
// an empty string, which clears any earlier sheet when passed to setStyleSheet.
QString colourRule(const QColor& text, const QColor& back)
{
    QString rule;
    if (text.isValid())
        rule += QStringLiteral("color: %1;").arg(text.name());
    if (back.isValid())
        rule += QStringLiteral("background-color: %1;").arg(back.name());
    return rule.isEmpty() ? QString() : QStringLiteral("QLabel { %1 padding: 1px 4px; }").arg(rule);
}

QString ledName(int led)
{
    // "LED 0" ... "LED 9", then "LED10" ... "LED15".
    return led < 10 ? QStringLiteral("LED %1").arg(led) : QStringLiteral("LED%1").arg(led);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Every rate slider spans one register byte, 0 to 255, with a tick and a page step every 16
// positions; the start position is set before any handler is connected, so it writes nothing.
QSlider* makeRateSlider(QWidget* parent, const QString& name, int position, const QString& hint)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, 255);
    slider->setSingleStep(1);
    slider->setPageStep(16);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(16);
    slider->setMinimumWidth(220);
    slider->setValue(position);
    slider->setToolTip(hint);
    return slider;
}

} // namespace

// The row is held by reference and must outlive the window. LEDSelector starts with every byte
// equal to selectorStart, matching the switch positions buildLedCell derives from the same value;
// a negative createItem leaves the address box empty and DeviceAddress at its default.
LedBlinkerWindow::LedBlinkerWindow(const LedBlinkerRow& row, Host& host, I2cBus& bus, QWidget* parent)
    : ChipWindow(host, parent), m_row(row), m_bus(bus)
{
    setObjectName(QString::fromLatin1(row.formName));
    setWindowTitle(QString::fromUtf8(row.caption));
    LEDSelector.fill(row.selectorStart);
    buildUi();
    if (row.createItem >= 0)
        FormCreate();
}

// ---- the form -----------------------------------------------------------------

void LedBlinkerWindow::buildUi()
{
    // Rows from top to bottom: the two rate groups, the registers beside the LED switches, then
    // the address box and buttons.
    auto* top = new QHBoxLayout;
    grbPWM0 = buildRateGroup(0);
    grbPWM1 = buildRateGroup(1);
    top->addWidget(grbPWM0);
    top->addWidget(grbPWM1);
    top->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(buildRegisters(), 0, Qt::AlignTop);
    middle->addWidget(buildLedSelect(), 0, Qt::AlignTop);
    middle->addStretch(1);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("I\u00B2C Address"), this));
    cmbAddress = new QComboBox(this);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    // One entry per address, two apart: with a first address of 0xC0, items 0, 1 and 2 are 0xC0,
    // 0xC2 and 0xC4. The index stays -1 until FormCreate or the user picks one.
    for (int i = 0; i < m_row.addressCount; ++i)
        cmbAddress->addItem(QString::fromStdString(core::addressText(uint8_t(m_row.firstAddress + 2 * i))));
    cmbAddress->setCurrentIndex(-1);
    cmbAddress->setToolTip(QString::fromUtf8(m_row.addressHint));
    controls->addWidget(cmbAddress);
    controls->addSpacing(16);
    btnAutoWrite = new AutoWriteBox(this, true);
    btnAutoWrite->setObjectName(QStringLiteral("btnAutoWrite"));
    btnAutoWrite->setToolTip(QString::fromUtf8(m_row.autoWriteHint));
    controls->addWidget(btnAutoWrite);
    controls->addSpacing(16);
    btnWriteAll = new QPushButton(QStringLiteral("Write All"), this);
    btnWriteAll->setObjectName(QStringLiteral("btnWriteAll"));
    btnReadInput = new QPushButton(QStringLiteral("Read Input"), this);
    btnReadInput->setObjectName(QStringLiteral("btnReadInput"));
    btnReadAll = new QPushButton(QStringLiteral("Read All"), this);
    btnReadAll->setObjectName(QStringLiteral("btnReadAll"));
    controls->addWidget(btnWriteAll);
    controls->addWidget(btnReadInput);
    controls->addWidget(btnReadAll);
    controls->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(controls);
    layout->addStretch(1);

    // Handlers last: the form's own values above write nothing.
    connect(cmbAddress, &QComboBox::activated, this, &LedBlinkerWindow::cmbAddressChange);
    // Each lambda copies its rate or LED index, so one handler serves both rate groups and every
    // switch.
    for (int rate = 0; rate < 2; ++rate) {
        connect(periodSlider(rate), &QSlider::valueChanged, this, [this, rate] { trbPeriodChange(rate); });
        connect(dutySlider(rate), &QSlider::valueChanged, this, [this, rate] { trbDCChange(rate); });
    }
    for (int led = 0; led < m_row.leds; ++led)
        connect(vswLED[size_t(led)], &QSlider::valueChanged, this, [this, led] { vswLEDChange(led); });
    connect(btnWriteAll, &QPushButton::clicked, this, &LedBlinkerWindow::btnWriteClick);
    connect(btnReadAll, &QPushButton::clicked, this, &LedBlinkerWindow::btnReadClick);
    connect(btnReadInput, &QPushButton::clicked, this, &LedBlinkerWindow::btnReadInputClick);
}

// Builds the group for rate 0 or 1; object names carry the rate digit, and the new widgets are
// stored in the matching 0 or 1 members at the end, which periodSlider, dutySlider and the
// handlers read.
QGroupBox* LedBlinkerWindow::buildRateGroup(int rate)
{
    const QString n = QString::number(rate);
    auto* group = new QGroupBox(QStringLiteral("PWM %1").arg(rate), this);
    group->setObjectName(QStringLiteral("grbPWM") + n);
    auto* grid = new QGridLayout(group);

    // The period slider starts at periodStart and the duty slider at 128, the same values
    // buildRegisters shows in the prescaler and PWM displays; the texts beside them come from the
    // row, not from these positions.
    auto* period = makeRateSlider(group, QStringLiteral("trbPeriod") + n, m_row.periodStart,
                                  QStringLiteral("Change the period (frequency) of PWM") + n);
    auto* duty = makeRateSlider(group, QStringLiteral("trbDC") + n, 128, QStringLiteral("Change the Duty Cyle of PWM") + n);
    auto* stcPeriod = makeLabel(group, QStringLiteral("stcPeriod") + n, QString::fromLatin1(m_row.periodText));
    auto* stcFreq = makeLabel(group, QStringLiteral("stcFreq") + n, QString::fromLatin1(m_row.freqText));
    // The form's two duty texts differ by a blank.
    auto* stcDC = makeLabel(group, QStringLiteral("stcDC") + n, rate == 0 ? QStringLiteral("50.00 %") : QStringLiteral("50.00%"));
    // All three value texts get a minimum width so the layout keeps its size as their text
    // changes; navyRateTexts also colours them.
    for (QLabel* text : {stcPeriod, stcFreq, stcDC}) {
        text->setMinimumWidth(96);
        if (m_row.navyRateTexts)
            text->setStyleSheet(colourRule(QColor(0x00, 0x00, 0x80), QColor(0xF0, 0xF0, 0xF0)));
    }

    grid->addWidget(new QLabel(QStringLiteral("Period"), group), 0, 0);
    grid->addWidget(period, 0, 1);
    grid->addWidget(stcPeriod, 0, 2);
    grid->addWidget(stcFreq, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Duty Cycle"), group), 1, 0);
    grid->addWidget(duty, 1, 1);
    grid->addWidget(stcDC, 1, 2);

    (rate == 0 ? trbPeriod0 : trbPeriod1) = period;
    (rate == 0 ? trbDC0 : trbDC1) = duty;
    (rate == 0 ? stcPeriod0 : stcPeriod1) = stcPeriod;
    (rate == 0 ? stcFreq0 : stcFreq1) = stcFreq;
    (rate == 0 ? stcDC0 : stcDC1) = stcDC;
    return group;
}

// One label and one two-digit display per register, the index r matching the register number that
// showRegister and the handlers use.
QWidget* LedBlinkerWindow::buildRegisters()
{
    grbRegisters = new QGroupBox(QString::fromLatin1(m_row.registersCaption), this);
    grbRegisters->setObjectName(QStringLiteral("grbRegisters"));
    auto* grid = new QGridLayout(grbRegisters);
    grid->setVerticalSpacing(3);

    // Names in register order: the input registers, the four rate registers, then one per
    // selector. The selector range is clipped to the last LED, so with 2 LEDs selector 0 reads 0-1
    // and with 16 LEDs selector 3 reads 12-15.
    QStringList names;
    for (int i = 0; i < m_row.inputRegisters; ++i)
        names << QStringLiteral("Input Register");
    names << QStringLiteral("Frequency Prescaler 0") << QStringLiteral("PWM Register 0")
          << QStringLiteral("Frequency Prescaler 1") << QStringLiteral("PWM Register 1");
    for (int s = 0; s < m_row.selectorCount(); ++s)
        names << QStringLiteral("LED Selector %1-%2").arg(4 * s).arg(std::min(4 * s + 3, m_row.leds - 1));

    // Between psc0 and ls0, even offsets are prescalers showing periodStart and odd offsets are
    // PWM registers showing 128: with psc0 = 1, register 1 shows periodStart, register 2 shows 128
    // and register 3 periodStart again.
    const int psc0 = m_row.psc0();
    for (int r = 0; r < m_row.registerCount(); ++r) {
        auto* label = new QLabel(QString::fromLatin1(m_row.labelPrefix) + names[r], grbRegisters);
        auto* display = new kit::MatrixDisplay(2, grbRegisters);
        display->setObjectName(QStringLiteral("edtReg%1").arg(r));
        // The form's texts: the inputs empty, the rest the creation values.
        if (r >= psc0 && r < m_row.ls0())
            display->setText(hex2((r - psc0) % 2 == 0 ? m_row.periodStart : 128));
        else if (r >= m_row.ls0())
            display->setText(hex2(m_row.selectorStart));
        grid->addWidget(label, r, 0);
        grid->addWidget(display, r, 1);
        registerLabels.push_back(label);
        edtReg.push_back(display);
    }
    return grbRegisters;
}

// The four per-LED vectors are sized first because the cells store their widgets by LED index.
QWidget* LedBlinkerWindow::buildLedSelect()
{
    grbLEDSelect = new QGroupBox(QStringLiteral("LED Mode Select"), this);
    grbLEDSelect->setObjectName(QStringLiteral("grbLEDSelect"));
    if (m_row.ledSelectHint)
        grbLEDSelect->setToolTip(QString::fromLatin1(m_row.ledSelectHint));
    auto* grid = new QGridLayout(grbLEDSelect);
    grid->setHorizontalSpacing(10);
    vswLED.resize(size_t(m_row.leds));
    lblLED.resize(size_t(m_row.leds));
    ledNames.resize(size_t(m_row.leds));
    m_modeLabels.resize(size_t(m_row.leds));
    // Highest LED on the left, eight to a row.
    for (int led = m_row.leds - 1; led >= 0; --led) {
        // With 16 LEDs, LED 15 lands at row 0 column 0, LED 8 at row 0 column 7 and LED 7 at row 1
        // column 0.
        const int row = (m_row.leds - 1 - led) / 8;
        const int column = (m_row.leds - 1 - led) % 8;
        grid->addWidget(buildLedCell(led), row, column, Qt::AlignTop | Qt::AlignHCenter);
    }
    return grbLEDSelect;
}

// The switch starts at this LED's field of selectorStart and is kept in vswLED, where vswLEDChange
// and Read All reach it.
QWidget* LedBlinkerWindow::buildLedCell(int led)
{
    auto* cell = new QWidget(grbLEDSelect);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);

    // Object names count up from the left: with 8 LEDs, LED 7 gets StaticText1 and LED 0
    // StaticText8.
    auto* name = makeLabel(cell, QStringLiteral("StaticText%1").arg(m_row.leds - led), ledName(led));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(colourRule(m_row.nameText, m_row.nameBack));
    ledNames[size_t(led)] = name;
    column->addWidget(name);

    auto* sw = new kit::ModeSwitch(cell);
    sw->setObjectName(QStringLiteral("vswLED%1").arg(led));
    const int start = core::ledField(m_row.selectorStart, led);
    sw->setValue(start);
    vswLED[size_t(led)] = sw;

    // Text style puts one label under the switch whose text showMode replaces with codeText; the
    // other style builds a panel of four fixed labels and marks the current one.
    if (m_row.labelStyle == LedLabelStyle::Text) {
        column->addWidget(sw, 0, Qt::AlignHCenter);
        auto* label = makeLabel(cell, QStringLiteral("lblLED%1").arg(led), QStringLiteral("OFF"));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(52);
        label->setStyleSheet(colourRule(m_row.labelText, m_row.labelBack));
        lblLED[size_t(led)] = label;
        column->addWidget(label);
    } else {
        // One label per code beside the switch, in the switch's order.
        auto* beside = new QHBoxLayout;
        beside->addWidget(sw);
        auto* panel = new QWidget(cell);
        panel->setAutoFillBackground(true);
        panel->setStyleSheet(QStringLiteral("QWidget { background-color: %1; }").arg(m_row.labelBack.name()));
        auto* labels = new QVBoxLayout(panel);
        labels->setContentsMargins(4, 2, 4, 2);
        // Blinker rows list On before Off and dimmer rows Off before On, the same order codeText
        // uses, so a label's index equals its switch code.
        const bool blinker = m_row.codes == LedCodes::Blinker;
        const QString on = QStringLiteral("On"), off = QStringLiteral("Off");
        const std::array<QString, 4> texts{blinker ? on : off, blinker ? off : on, QStringLiteral("PWM0 Rate"),
                                           QStringLiteral("PWM1 Rate")};
        // For LED 0 of rows with firstLedPlainNames the names drop the LED number, e.g. lblOn and
        // lblPWM0Rate instead of lblLED0On and lblLED0PWM0.
        const bool plain = m_row.firstLedPlainNames && led == 0;
        const std::array<QString, 4> suffix{blinker ? QStringLiteral("On") : QStringLiteral("Off"),
                                            blinker ? QStringLiteral("Off") : QStringLiteral("On"),
                                            plain ? QStringLiteral("PWM0Rate") : QStringLiteral("PWM0"),
                                            plain ? QStringLiteral("PWM1Rate") : QStringLiteral("PWM1")};
        for (int code = 0; code < 4; ++code) {
            const QString objectName = plain ? QStringLiteral("lbl") + suffix[size_t(code)]
                                             : QStringLiteral("lblLED%1").arg(led) + suffix[size_t(code)];
            auto* label = makeLabel(panel, objectName, texts[size_t(code)]);
            labels->addWidget(label);
            m_modeLabels[size_t(led)][size_t(code)] = label;
        }
        beside->addWidget(panel);
        column->addLayout(beside);
        // Highlights the start code; it needs m_modeLabels filled by the loop above.
        showMode(led, start);
    }
    return cell;
}

// ---- handlers -----------------------------------------------------------------

void LedBlinkerWindow::FormCreate()
{
    // The blocker keeps setCurrentIndex from reaching any handler; DeviceAddress is then set from
    // createItem by the same two-apart rule cmbAddressChange uses.
    const QSignalBlocker quiet(cmbAddress);
    cmbAddress->setCurrentIndex(m_row.createItem);
    DeviceAddress = uint8_t(m_row.firstAddress + 2 * m_row.createItem);
}

void LedBlinkerWindow::cmbAddressChange(int index)
{
    // Indexes outside the list, such as -1, leave DeviceAddress unchanged.
    if (index >= 0 && index < m_row.addressCount)
        DeviceAddress = uint8_t(m_row.firstAddress + 2 * index);
}

QString LedBlinkerWindow::codeText(int code) const
{
    // Code 0 is ON for blinkers and OFF for dimmers; code & 3 keeps any int inside the four
    // entries.
    static const char* const blinker[] = {"ON", "OFF", "PWM0", "PWM1"};
    static const char* const dimmer[] = {"OFF", "ON", "PWM0", "PWM1"};
    return QString::fromLatin1((m_row.codes == LedCodes::Blinker ? blinker : dimmer)[code & 3]);
}

QLabel* LedBlinkerWindow::modeLabel(int led, int code) const
{
    // Returns nullptr in Text style or for an LED outside 0..leds-1, so callers must check; code
    // is masked to 0..3.
    if (m_row.labelStyle != LedLabelStyle::FourLabels || led < 0 || led >= m_row.leds)
        return nullptr;
    return m_modeLabels[size_t(led)][size_t(code & 3)];
}

bool LedBlinkerWindow::isHighlighted(QLabel* label) const
{
    // Reads the dynamic property showMode sets; a null label counts as not highlighted.
    return label && label->property("highlighted").toBool();
}

void LedBlinkerWindow::showRegister(int r, uint8_t value)
{
    // r must lie in 0..registerCount()-1, the range buildRegisters created.
    edtReg[size_t(r)]->setText(hex2(value));
}

void LedBlinkerWindow::showMode(int led, int code)
{
    if (m_row.labelStyle == LedLabelStyle::Text) {
        lblLED[size_t(led)]->setText(codeText(code));
        return;
    }
    // Every label of the LED plain, then the code's label highlighted.
    for (QLabel* label : m_modeLabels[size_t(led)]) {
        label->setProperty("highlighted", false);
        label->setStyleSheet(colourRule(m_row.labelText, QColor()));
    }
    // code & 3 keeps the index in range, as in modeLabel.
    QLabel* current = m_modeLabels[size_t(led)][size_t(code & 3)];
    current->setProperty("highlighted", true);
    current->setStyleSheet(colourRule(m_row.highlight, QColor()));
}

// Sends register then value to DeviceAddress, passing the row's writeByte short-send value on to
// transact. Every status is handed to ErrorMessage, and any nonzero one unticks Auto Write.
void LedBlinkerWindow::WriteByte(uint8_t subaddress, uint8_t databyte)
{
    // [01 00 00 02 DeviceAddress subaddress databyte]
    const auto reply = m_bus.transact(core::i2c::write(DeviceAddress, {subaddress, databyte}), 0,
                                      m_row.shortSend.writeByte);
    host().ErrorMessage(reply.status);
    // Later changes only update the window until the user ticks the box again.
    if (reply.status != 0)
        btnAutoWrite->setAutoWrite(false);
}

void LedBlinkerWindow::trbPeriodChange(int rate)
{
    // Prescaler register of the rate: psc0 for rate 0, psc0 + 2 for rate 1. The slider position is
    // the register value; the period and frequency texts derive from it with the row's rateBase,
    // decimals chosen per rate.
    const int r = m_row.psc0() + 2 * rate;
    const int position = periodSlider(rate)->value();
    showRegister(r, uint8_t(position));
    (rate == 0 ? stcPeriod0 : stcPeriod1)
        ->setText(core::numberText(core::ledPeriodSeconds(position, m_row.rateBase), 5, 3) + QStringLiteral(" sec"));
    (rate == 0 ? stcFreq0 : stcFreq1)
        ->setText(core::numberText(core::ledFrequencyHz(position, m_row.rateBase), 6, m_row.freqDecimals[rate]) +
                  QStringLiteral(" Hz"));
    // Comes after the display and texts change, so they update even when Auto Write is off or the
    // write fails.
    if (btnAutoWrite->isChecked())
        WriteByte(uint8_t(r), uint8_t(position));
}

void LedBlinkerWindow::trbDCChange(int rate)
{
    // PWM register of the rate, one above its prescaler: psc0 + 1 or psc0 + 3. dutyRises chooses
    // which conversion turns the position into a percentage.
    const int r = m_row.psc0() + 2 * rate + 1;
    const int position = dutySlider(rate)->value();
    showRegister(r, uint8_t(position));
    const double duty = m_row.dutyRises ? core::ledDutyRising(position) : core::ledDutyFalling(position);
    (rate == 0 ? stcDC0 : stcDC1)->setText(core::numberText(duty, 5, 2) + QStringLiteral(" %"));
    if (btnAutoWrite->isChecked())
        WriteByte(uint8_t(r), uint8_t(position));
}

void LedBlinkerWindow::vswLEDChange(int led)
{
    // The new byte is derived from the stored one, so LEDSelector must already hold the codes of
    // the other switches sharing it; Read All stores the read bytes before moving the switches for
    // this reason.
    const int selector = core::ledFieldRegister(led);
    const int position = vswLED[size_t(led)]->value();
    uint8_t& s = LEDSelector[size_t(selector)];
    s = core::withLedField(s, led, position);
    // The selector's register is ls0 plus its index; the value shown and written is the whole
    // selector byte, not the 0..3 code.
    const int r = m_row.ls0() + selector;
    showRegister(r, s);
    showMode(led, position);
    if (btnAutoWrite->isChecked())
        WriteByte(uint8_t(r), s);
}

// shortSendStatus comes from the row's shortSend entries and reaches transact unchanged.
I2cBus::Reply LedBlinkerWindow::readRegisters(uint8_t control, int length, uint8_t shortSendStatus)
{
    // [01 40 00 01 00 length DeviceAddress DeviceAddress|1 control]: write the
    // control byte, repeated START, read `length` registers.
    return m_bus.transact(core::i2c::writeRead(DeviceAddress, {control}, uint16_t(length)), length, shortSendStatus);
}

void LedBlinkerWindow::btnWriteClick()
{
    // From the first prescaler to the last selector in one transfer: the
    // control byte with auto-increment, PSC0, PWM0, PSC1, PWM1, the selectors.
    std::vector<uint8_t> data{m_row.writeAllControl, uint8_t(trbPeriod0->value()), uint8_t(trbDC0->value()),
                              uint8_t(trbPeriod1->value()), uint8_t(trbDC1->value())};
    // One byte per selector in selector order, taken from LEDSelector rather than from the
    // switches.
    for (int s = 0; s < m_row.selectorCount(); ++s)
        data.push_back(LEDSelector[size_t(s)]);
    // No data bytes are read back; the row's writeAll entry is passed as the short-send value.
    const auto reply = m_bus.transact(core::i2c::write(DeviceAddress, data), 0, m_row.shortSend.writeAll);
    // Auto Write keeps its state.
    host().ErrorMessage(reply.status);
}

void LedBlinkerWindow::btnReadClick()
{
    // The row sets both the control byte, which picks the first register, and the byte count.
    const int length = m_row.readAllLength;
    const auto reply = readRegisters(m_row.readAllControl, length, m_row.shortSend.readAll);
    if (reply.ok()) {
        // The reply runs from the first register read over the last one and
        // wraps to register 0.
        std::vector<uint8_t> regs(size_t(m_row.registerCount()));
        // The low four bits of the control byte give the first register: with 7 registers, first
        // register 5 and length 7, bytes land in 5, 6, 0, 1, 2, 3, 4. Registers not reached stay
        // 0.
        for (int i = 0; i < length; ++i)
            regs[size_t(((m_row.readAllControl & 0x0F) + i) % m_row.registerCount())] = reply.data[size_t(i)];

        // Setting the controls must write nothing back.
        const AutoWriteBox::Suspend suspend(*btnAutoWrite);
        // Input registers have no control, so only their displays are set.
        for (int r = 0; r < m_row.inputRegisters; ++r)
            showRegister(r, regs[size_t(r)]);
        // A slider or switch whose position changes runs its change handler.
        const int psc0 = m_row.psc0();
        // A value equal to the slider's position emits no valueChanged, so that display and its
        // texts are not redrawn, though they already match.
        trbPeriod0->setValue(regs[size_t(psc0)]);
        trbDC0->setValue(regs[size_t(psc0 + 1)]);
        trbPeriod1->setValue(regs[size_t(psc0 + 2)]);
        trbDC1->setValue(regs[size_t(psc0 + 3)]);
        for (int s = 0; s < m_row.selectorCount(); ++s) {
            // Stored and shown before the switches move, so each vswLEDChange those moves trigger
            // starts from the byte just read.
            LEDSelector[size_t(s)] = regs[size_t(m_row.ls0() + s)];
            showRegister(m_row.ls0() + s, LEDSelector[size_t(s)]);
            // Selector s covers LEDs 4s to 4s+3, clipped to the LED count.
            for (int led = 4 * s; led < std::min(4 * s + 4, m_row.leds); ++led)
                vswLED[size_t(led)]->setValue(core::ledField(LEDSelector[size_t(s)], led));
        }
    }
    // The status is reported whether or not the read succeeded.
    host().ErrorMessage(reply.status);
}

void LedBlinkerWindow::btnReadInputClick()
{
    // Reply byte i goes to display i, the input registers being first in the register list.
    const int length = m_row.readInputLength;
    const auto reply = readRegisters(m_row.readInputControl, length, m_row.shortSend.readInput);
    if (reply.ok())
        for (int r = 0; r < length; ++r)
            showRegister(r, reply.data[size_t(r)]);
    host().ErrorMessage(reply.status);
}

// ---- the eight windows ----------------------------------------------------------

#define PRESTAN_ROW_WINDOW(Class)                                                                    \
    Class::Class(Host& host, I2cBus& bus, QWidget* parent)                                           \
        : LedBlinkerWindow(*findLedBlinkerRow(#Class), host, bus, parent)                            \
    {                                                                                                \
    }
// Each constructor looks up its row by its class name as a string, e.g. "TfrmPCA9531", and
// dereferences the result, so every class listed needs a row of that name.
PRESTAN_ROW_WINDOW(TfrmPCA9530)
PRESTAN_ROW_WINDOW(TfrmPCA9531)
PRESTAN_ROW_WINDOW(TfrmPCA9532)
PRESTAN_ROW_WINDOW(TfrmPCA9533)
PRESTAN_ROW_WINDOW(TfrmPCA9550)
PRESTAN_ROW_WINDOW(TfrmPCA9551)
PRESTAN_ROW_WINDOW(TfrmPCA9552)
PRESTAN_ROW_WINDOW(TfrmPCA9553)
#undef PRESTAN_ROW_WINDOW

} // namespace i2c
