/*
 * Builds and drives one Qt window for an LM75-type temperature sensor. The part chosen at
 * construction decides which controls exist. The chip's registers are kept as shadow fields: the
 * controls edit them, and the Read buttons refill them from the chip. A click or a typed value
 * changes a shadow, redraws its hex and degree text and, when Automatic Write is checked, sends
 * that register at once. Every register access goes through transfer, which puts the status in
 * ReplyBuffer[0] and the reply data after it, reports the status to the host and returns it. On
 * the PCT parts a zero-interval single-shot timer reads the temperature again and again, and the
 * window will not close while that loop runs.
 */
#include "chips/sensor/lm75_family_window.h"

#include "chips/kit/arrow_pair.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/kit_ui.h"
#include "chips/sensor/sensor_kit.h"
#include "core/i2c_packets.h"
#include "core/number_text.h"
#include "core/status.h"
#include "core/temperature.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/field_exit.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace i2c {

using core::status::Success;
using namespace core::temp;
using kit::makeButton;
using sensor::makeCombo;
using sensor::makeGroup;
using sensor::makeLamp;

namespace {

// Statuses handed to the bus for a short send: ReadByte and WriteByte pass the first, ReadWord and
// WriteWord the second, which also covers the PCT2202's word-wide configuration.
constexpr uint8_t kByteShortSend = core::status::HardwareNotDetected;  // 255
constexpr uint8_t kWordShortSend = core::status::NoHardwareConnected;  // 170

// Appended straight after every degree value with no space, so a reading shows as "25.000°C".
const QString kDegrees = QStringLiteral("\u00B0C");

// Text shown when an edit's text will not parse. The Tidle edit passes integer as true, and the
// two limit edits pass false.
QString conversionErrorText(const QString& text, bool integer)
{
    return QStringLiteral("'%1' is not a valid %2 value").arg(text, integer ? QStringLiteral("integer")
                                                                            : QStringLiteral("floating point"));
}

} // namespace

Lm75FamilyWindow::Lm75FamilyWindow(Host& host, I2cBus& bus, Part part, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus), m_part(part)
{
    // FormCreate: the unit's state at its power-on values; nothing is sent.
    switch (m_part) {
    // Each part starts at the address and configuration its controls show before any read; the
    // constructor sends nothing to the chip.
    case Part::LM75A:
        DeviceAddress = 0x90;
        ConfigShadow = 0x00;
        break;
    case Part::PCT2075:
        DeviceAddress = 0x50;
        ConfigShadow = 0x00;
        break;
    case Part::PCT2202:
        DeviceAddress = 0x90;
        // The lists built in buildConfigGroup agree with this value. For example, (0x60A0 >> 6) &
        // 3 = 2 matches the preset 4.00 Hz rate, and bit 0x0020 is set, which matches the checked
        // ALERT box.
        ConfigShadow = 0x60A0;
        break;
    }
    // A single-shot timer that pollTick rearms after each good pass. A failed or stopped pass
    // simply does not rearm it, which ends the loop.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(0);
    connect(m_pollTimer, &QTimer::timeout, this, &Lm75FamilyWindow::pollTick);
    // Built last because the initial texts read m_part, ConfigShadow and the limit shadows set
    // above.
    buildUi();
}

// The three subclasses only set an object name and a title; all of their behaviour comes from the
// Part passed down.
TfrmLM75A::TfrmLM75A(Host& host, I2cBus& bus, QWidget* parent) : Lm75FamilyWindow(host, bus, Part::LM75A, parent)
{
    setObjectName(QStringLiteral("frmLM75A"));
    setWindowTitle(QStringLiteral("LM75A/LM75B Digital Temperature and Thermal Watchdog"));
}

TfrmPCT2075::TfrmPCT2075(Host& host, I2cBus& bus, QWidget* parent)
    : Lm75FamilyWindow(host, bus, Part::PCT2075, parent)
{
    setObjectName(QStringLiteral("frmPCT2075"));
    setWindowTitle(QStringLiteral("PCT2075 Fm+ Temperature Sensor with 1\u00B0C accuracy "));
}

TfrmPCT2022::TfrmPCT2022(Host& host, I2cBus& bus, QWidget* parent)
    : Lm75FamilyWindow(host, bus, Part::PCT2202, parent)
{
    setObjectName(QStringLiteral("frmPCT2022"));
    setWindowTitle(QStringLiteral("PCT2202 Fm+ Temperature Sensor with 1\u00B0C accuracy "));
}

// ---- layout -------------------------------------------------------------------------

void Lm75FamilyWindow::buildUi()
{
    auto* top = new QHBoxLayout;
    auto* grbAddress = makeGroup(this, QStringLiteral("grbAddress"), QStringLiteral("Device Address"));
    // The address choices offered for each part. The DeviceAddress set in the constructor lies
    // within its part's list.
    const QStringList addresses =
        m_part == Part::LM75A     ? kit::addressList({{0x90, 0x9E}})
        : m_part == Part::PCT2075 ? kit::addressList({{0x50, 0x5E}, {0x6A, 0x6E}, {0x90, 0x9E}, {0xE0, 0xEE}})
                                  : kit::addressList({{0x90, 0x96}});
    cmbAddress = sensor::addressCombo(grbAddress, addresses);
    (new QHBoxLayout(grbAddress))->addWidget(cmbAddress);
    top->addWidget(grbAddress);

    auto* grbAuto = makeGroup(this, QStringLiteral("grbAutoWrite"), QStringLiteral("Automatic Write"));
    // Built with a flag that is true for the PCT parts and false for the LM75A.
    chbAutoWrite = new AutoWriteBox(grbAuto, m_part != Part::LM75A);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    (new QHBoxLayout(grbAuto))->addWidget(chbAutoWrite);
    top->addWidget(grbAuto);

    auto* grbAll = makeGroup(this, QStringLiteral("grbAll"), QStringLiteral("Read and Write All Registers"));
    auto* allLayout = new QHBoxLayout(grbAll);
    btnReadAll = makeButton(grbAll, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    btnWriteAll = makeButton(grbAll, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    allLayout->addWidget(btnReadAll);
    allLayout->addWidget(btnWriteAll);
    top->addWidget(grbAll);
    top->addStretch(1);

    // Temperature.
    grbTemperature = makeGroup(this, QStringLiteral("grbTemperature"), QStringLiteral("Temperature"));
    auto* tempLayout = new QHBoxLayout(grbTemperature);
    auto* tempButtons = new QVBoxLayout;
    // On the PCT parts the read button sits beside a checkable Poll button. The LM75A gets no Poll
    // button, so btnPoll stays null there, and each use of it tests for that.
    btnReadTemp = makeButton(grbTemperature, QStringLiteral("btnReadTemp"),
                             typedLimits() ? QStringLiteral("Read Once") : QStringLiteral("Read"));
    tempButtons->addWidget(btnReadTemp);
    if (typedLimits()) {
        btnPoll = makeButton(grbTemperature, QStringLiteral("btnPoll"), QStringLiteral("Poll"));
        btnPoll->setCheckable(true);
        tempButtons->addWidget(btnPoll);
    }
    tempLayout->addLayout(tempButtons);
    txtTempHex = makeLamp(grbTemperature, QStringLiteral("txtTempHex"), QStringLiteral("0xXXXX"));
    txtTemp = makeLamp(grbTemperature, QStringLiteral("txtTemp"), QStringLiteral("XX \u00B0C"));
    txtTemp->setMinimumWidth(110);
    tempLayout->addWidget(sensor::labelled(grbTemperature, QStringLiteral("Temp Register"), txtTempHex));
    tempLayout->addWidget(sensor::labelled(grbTemperature, QStringLiteral("Temperature"), txtTemp));
    tempLayout->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(grbTemperature);
    left->addWidget(buildLimitGroup(false));
    left->addWidget(buildLimitGroup(true));
    if (m_part == Part::PCT2075)
        left->addWidget(buildTidleGroup());
    QGroupBox* config = buildConfigGroup();
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    // The PCT2075's Tidle group makes the column taller than the start
    // size's work area: its configuration stands beside the column, as the
    // PCT2202's does.
    if (m_part == Part::PCT2202 || m_part == Part::PCT2075) {
        body->addWidget(config, 0, Qt::AlignTop);
    } else {
        // On the LM75A the configuration group stacks under the limit groups in the single column.
        left->addWidget(config);
    }
    // The stretches keep the groups packed at the top left when the window grows.
    left->addStretch(1);
    body->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(body, 1);

    // activated fires only on a user's choice, so setting an index in code never calls these
    // handlers.
    connect(cmbAddress, &QComboBox::activated, this, &Lm75FamilyWindow::cmbAddressChange);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &Lm75FamilyWindow::chbAutoWriteClick);
    connect(btnReadAll, &QPushButton::clicked, this, &Lm75FamilyWindow::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &Lm75FamilyWindow::btnWriteAllClick);
    connect(btnReadTemp, &QPushButton::clicked, this, &Lm75FamilyWindow::btnReadTempClick);
    if (btnPoll)
        connect(btnPoll, &QPushButton::clicked, this, &Lm75FamilyWindow::btnPollClick);
}

// Builds the Thyst group (tos false) or the TOS group. Every object name is made from name, for
// example "btnReadTOS", and the shared widgets are stored into the matching members and connected
// at the end.
QGroupBox* Lm75FamilyWindow::buildLimitGroup(bool tos)
{
    const QString name = tos ? QStringLiteral("TOS") : QStringLiteral("Thyst");
    auto* g = makeGroup(this, QStringLiteral("grb%1").arg(name),
                        tos ? QStringLiteral("Overtemp shut-down threshold (TOS)")
                            : QStringLiteral("Hysteresis register (Thyst)"));
    auto* layout = new QHBoxLayout(g);
    auto* buttons = new QVBoxLayout;
    auto* read = makeButton(g, QStringLiteral("btnRead%1").arg(name), QStringLiteral("Read"));
    auto* write = makeButton(g, QStringLiteral("btnWrite%1").arg(name), QStringLiteral("Write"));
    buttons->addWidget(read);
    buttons->addWidget(write);
    layout->addLayout(buttons);
    auto* arrows = new kit::ArrowPair(g);
    arrows->setObjectName(QStringLiteral("spn%1").arg(name));
    layout->addWidget(arrows);
    // The placeholder hex agrees with the default shadows: 0x4B00 is 75.0 degrees for Thyst's 150
    // half degrees, and 0x5000 is 80.0 degrees for TOS's 160.
    auto* hex = makeLamp(g, QStringLiteral("txt%1Hex").arg(name), tos ? QStringLiteral("0x5000") : QStringLiteral("0x4B00"));
    layout->addWidget(sensor::labelled(g, QStringLiteral("%1 Register").arg(name), hex));
    if (typedLimits()) {
        // The starting value in the user's notation, as a value read from
        // the chip is shown, so that the typing rule below can edit it.
        auto* edit = new QLineEdit(fixedText((tos ? TOSShadow : ThystShadow) * 0.5, 1), g);
        edit->setObjectName(QStringLiteral("edt%1").arg(name));
        edit->setMaxLength(7);
        // A signed number with one decimal, in the user's notation: typing
        // keeps to what such a number can be.
        const QString point = QRegularExpression::escape(QLocale().decimalPoint());
        // While typing, the validator accepts input such as "-12.5", "-" or "12.", but not a
        // second decimal digit. With the length cap, the longest accepted text is "-1234.5".
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]*(%1[0-9]?)?").arg(point)), edit));
        edit->setMaximumWidth(90);
        // The window's eventFilter sends Return, Enter and focus-out on this edit to
        // calculateLimit.
        edit->installEventFilter(this);
        // Typing is a change of the text alone: Ctrl+A, Ctrl+C or Escape
        // give a key text and change nothing.
        connect(edit, &QLineEdit::textEdited, this, [this, tos] { (tos ? TOSEdited : ThystEdited) = true; });
        layout->addWidget(sensor::labelled(g, QStringLiteral("%1 (\u00B0C)").arg(name), edit));
        (tos ? edtTOS : edtThyst) = edit;
    } else {
        auto* text = makeLamp(g, QStringLiteral("txt%1").arg(name), tos ? QStringLiteral("80.0\u00B0C") : QStringLiteral("75.0\u00B0C"));
        layout->addWidget(sensor::labelled(g, QStringLiteral("%1 Temperature").arg(name), text));
        (tos ? txtTOS : txtThyst) = text;
    }
    layout->addStretch(1);
    if (tos) {
        btnReadTOS = read;
        btnWriteTOS = write;
        spnTOS = arrows;
        txtTOSHex = hex;
        connect(read, &QPushButton::clicked, this, &Lm75FamilyWindow::btnReadTOSClick);
        connect(write, &QPushButton::clicked, this, &Lm75FamilyWindow::btnWriteTOSClick);
        connect(arrows, &kit::ArrowPair::upClicked, this, &Lm75FamilyWindow::spnTOSTempUpClick);
        connect(arrows, &kit::ArrowPair::downClicked, this, &Lm75FamilyWindow::spnTOSTempDownClick);
    } else {
        btnReadThyst = read;
        btnWriteThyst = write;
        spnThyst = arrows;
        txtThystHex = hex;
        connect(read, &QPushButton::clicked, this, &Lm75FamilyWindow::btnReadThystClick);
        connect(write, &QPushButton::clicked, this, &Lm75FamilyWindow::btnWriteThystClick);
        connect(arrows, &kit::ArrowPair::upClicked, this, &Lm75FamilyWindow::spnThystTempUpClick);
        connect(arrows, &kit::ArrowPair::downClicked, this, &Lm75FamilyWindow::spnThystTempDownClick);
    }
    return g;
}

QGroupBox* Lm75FamilyWindow::buildTidleGroup()
{
    grbTidle = makeGroup(this, QStringLiteral("grbTidle"), QStringLiteral("Idle Time Register (Tidle)"));
    auto* layout = new QHBoxLayout(grbTidle);
    auto* buttons = new QVBoxLayout;
    AdvGlowButton2 = makeButton(grbTidle, QStringLiteral("AdvGlowButton2"), QStringLiteral("Read"));
    AdvGlowButton1 = makeButton(grbTidle, QStringLiteral("AdvGlowButton1"), QStringLiteral("Write"));
    buttons->addWidget(AdvGlowButton2);
    buttons->addWidget(AdvGlowButton1);
    layout->addLayout(buttons);
    spnTidle = new kit::ArrowPair(grbTidle);
    spnTidle->setObjectName(QStringLiteral("spnTidle"));
    layout->addWidget(spnTidle);
    txtTidleHex = makeLamp(grbTidle, QStringLiteral("txtTidleHex"), QStringLiteral("0x01"));
    layout->addWidget(sensor::labelled(grbTidle, QStringLiteral("Tidle Register"), txtTidleHex));
    // "100" is the initial TidleShadow of 1, shown as showTidle would show it in milliseconds.
    edtTidle = new QLineEdit(QStringLiteral("100"), grbTidle);
    edtTidle->setObjectName(QStringLiteral("edtTidle"));
    edtTidle->setMaxLength(4);
    // A signed whole number.
    edtTidle->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edtTidle));
    edtTidle->setMaximumWidth(90);
    edtTidle->installEventFilter(this);
    connect(edtTidle, &QLineEdit::textEdited, this, [this] { TidleEdited = true; });
    layout->addWidget(sensor::labelled(grbTidle, QStringLiteral("Idle Time (ms)"), edtTidle));
    layout->addStretch(1);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &Lm75FamilyWindow::btnWriteTIDLEClick);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &Lm75FamilyWindow::btnReadIDLEClick);
    connect(spnTidle, &kit::ArrowPair::upClicked, this, &Lm75FamilyWindow::spnTidleUpClick);
    connect(spnTidle, &kit::ArrowPair::downClicked, this, &Lm75FamilyWindow::spnTidleDownClick);
    return grbTidle;
}

QGroupBox* Lm75FamilyWindow::buildConfigGroup()
{
    grbConfig = makeGroup(this, QStringLiteral("grbConfig"), QStringLiteral("Configuration Register"));
    auto* grid = new QGridLayout(grbConfig);
    int row = 0;
    // Places each combo in the next grid row with its label in column 0, stores it through the
    // reference, and advances row, which it captures by reference. activated is connected only
    // when a handler is given.
    auto add = [&](QComboBox*& combo, const char* name, const char* label, const QStringList& items,
                   void (Lm75FamilyWindow::*handler)()) {
        combo = makeCombo(grbConfig, QString::fromLatin1(name), items);
        grid->addWidget(new QLabel(QString::fromLatin1(label), grbConfig), row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
        if (handler)
            connect(combo, &QComboBox::activated, this, handler);
    };
    if (m_part == Part::PCT2202) {
        add(cmbOS, "cmbOS", "One-Shot/Conversion (OS)", {QStringLiteral("-"), QStringLiteral("Start Conversion")},
            &Lm75FamilyWindow::cmbOSChange);
        // This list has one item and no handler, so nothing ever changes it, and ReadConfig leaves
        // it alone.
        add(cmbResolution, "cmbResolution", "Converter Resolution (R1/R0)", {QStringLiteral("12 bits")}, nullptr);
        add(cmbOSFault, "cmbOSFault", "OS Fault (F1/F0)",
            {QStringLiteral("1 Fault"), QStringLiteral("2 Faults"), QStringLiteral("4 Faults"), QStringLiteral("6 Faults")},
            &Lm75FamilyWindow::cmbOSFaultChange);
        add(cmbPolarity, "cmbPolarity", "Polarity (POL)",
            {QStringLiteral("Alert Active Low"), QStringLiteral("Alert Active High")}, &Lm75FamilyWindow::cmbPolarityChange);
        add(cmbTMMode, "cmbTMMode", "Thermostat Mode (TM)", {QStringLiteral("Comparator"), QStringLiteral("Interrupt")},
            &Lm75FamilyWindow::cmbTMModeChange);
        add(cmbShutdown, "cmbShutdown", "Shut-down mode (SD)", {QStringLiteral("Normal"), QStringLiteral("Shut-down")},
            &Lm75FamilyWindow::cmbShutdownChange);
        add(cmbConversion, "cmbConversion", "Conversion Rate (CR1/CR0)",
            {QStringLiteral("0.25 Hz"), QStringLiteral("1.00 Hz"), QStringLiteral("4.00 Hz"), QStringLiteral("8.00 Hz")},
            &Lm75FamilyWindow::cmbConversionChange);
        // Index 2 matches the rate bits of the PCT2202's starting ConfigShadow.
        cmbConversion->setCurrentIndex(2);
        chbAL = new QCheckBox(QStringLiteral("ALERT (AL)"), grbConfig);
        chbAL->setObjectName(QStringLiteral("chbAL"));
        chbAL->setChecked(true);
        // The box only shows bit 0x0020. With mouse input and focus off, the user cannot toggle
        // it; only ReadConfig sets it.
        chbAL->setAttribute(Qt::WA_TransparentForMouseEvents);
        chbAL->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(chbAL, row++, 1);
    } else {
        add(cmbShutdown, "cmbShutdown", "Shut-down", {QStringLiteral("Normal"), QStringLiteral("Shut-down")},
            &Lm75FamilyWindow::cmbShutdownChange);
        add(cmbOSMode, "cmbOSMode", "OS Mode", {QStringLiteral("Comparator"), QStringLiteral("Interrupt")},
            &Lm75FamilyWindow::cmbOSModeChange);
        add(cmbPolarity, "cmbPolarity", "OS Polarity", {QStringLiteral("Low"), QStringLiteral("High")},
            &Lm75FamilyWindow::cmbPolarityChange);
        add(cmbOSFault, "cmbOSFault", "OS Fault Queue",
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")},
            &Lm75FamilyWindow::cmbOSFaultChange);
    }
    // Shown with four hex digits for the PCT2202's word and two for the other parts' byte.
    txtConfig = makeLamp(grbConfig, QStringLiteral("txtConfig"), hexText(ConfigShadow, m_part == Part::PCT2202 ? 4 : 2));
    // The configuration text spans rows 0 and 1 of column 2, and the Read and Write buttons sit
    // below it in rows 2 and 3.
    grid->addWidget(sensor::labelled(grbConfig, QStringLiteral("Configuration"), txtConfig), 0, 2, 2, 1);
    btnReadConfig = makeButton(grbConfig, QStringLiteral("btnReadConfig"), QStringLiteral("Read"));
    btnWriteConfig = makeButton(grbConfig, QStringLiteral("btnWriteConfig"), QStringLiteral("Write"));
    grid->addWidget(btnReadConfig, 2, 2);
    grid->addWidget(btnWriteConfig, 3, 2);
    grid->setColumnStretch(3, 1);
    connect(btnReadConfig, &QPushButton::clicked, this, &Lm75FamilyWindow::btnReadConfigClick);
    connect(btnWriteConfig, &QPushButton::clicked, this, &Lm75FamilyWindow::btnWriteConfigClick);
    return grbConfig;
}

// ---- transfers ------------------------------------------------------------------------

uint8_t Lm75FamilyWindow::transfer(const std::vector<uint8_t>& packet, int dataBytes, uint8_t shortSendStatus)
{
    // The bus receives the packet, the number of data bytes expected back, and the status to use
    // if the packet does not go out in full.
    const auto reply = m_bus.transact(packet, dataBytes, shortSendStatus);
    ReplyBuffer[0] = reply.status;
    // Data is copied only on success and at most two bytes, since ReplyBuffer has three slots. A
    // failed transfer leaves the previous bytes in slots 1 and 2, so each caller checks the status
    // before using them.
    if (reply.status == Success)
        for (size_t i = 0; i < reply.data.size() && i + 1 < ReplyBuffer.size(); ++i)
            ReplyBuffer[i + 1] = reply.data[i];
    // Every status goes to the host, Success included.
    host().ErrorMessage(ReplyBuffer[0]);
    return ReplyBuffer[0];
}

uint8_t Lm75FamilyWindow::WriteByte(uint8_t subaddress, uint8_t DataByte)
{
    // Sends the address byte, the subaddress and the data byte, and expects no data back.
    return transfer(core::i2c::write(core::i2c::writeAddress(DeviceAddress), {subaddress, DataByte}), 0,
                    kByteShortSend);
}

uint8_t Lm75FamilyWindow::ReadByte(uint8_t subaddress)
{
    // Sends the subaddress, then reads one byte, which lands in ReplyBuffer[1].
    return transfer(core::i2c::writeRead(DeviceAddress, {subaddress}, 1), 1, kByteShortSend);
}

uint8_t Lm75FamilyWindow::ReadWord(uint8_t subaddress)
{
    return transfer(core::i2c::writeRead(DeviceAddress, {subaddress}, 2), 2, kWordShortSend);
}

uint8_t Lm75FamilyWindow::WriteWord(uint8_t subaddress, uint16_t WriteData)
{
    // The word goes out high byte first: 0x4B00 to subaddress 2 sends 2, 0x4B, 0x00.
    return transfer(core::i2c::write(core::i2c::writeAddress(DeviceAddress),
                                     {subaddress, uint8_t(WriteData >> 8), uint8_t(WriteData)}),
                    0, kWordShortSend);
}

// ---- registers ------------------------------------------------------------------------------

uint8_t Lm75FamilyWindow::ReadTemp()
{
    // Register 0 holds the temperature.
    const uint8_t status = ReadWord(0);
    if (status != Success)
        return status;
    // The reply is big-endian: bytes 0x19 and 0x80 make 0x1980.
    const uint16_t word = uint16_t(ReplyBuffer[1] << 8 | ReplyBuffer[2]);
    txtTempHex->setText(hexText(word, 4));
    // On the PCT2202 the count is taken in sixteenths of a degree, shown to four decimals, and the
    // helper also gets config bit 0x0010. Other parts count in eighths shown to three decimals, so
    // a count of 200 shows "25.000°C".
    if (m_part == Part::PCT2202)
        txtTemp->setText(fixedText(pct2202TempCount(word, ConfigShadow & 0x0010) * 0.0625, 4) + kDegrees);
    else
        txtTemp->setText(fixedText(lm75TempCount(word) * 0.125, 3) + kDegrees);
    return status;
}

uint8_t Lm75FamilyWindow::readLimit(bool tos)
{
    // Register 2 holds Thyst and register 3 holds TOS.
    const uint8_t status = ReadWord(tos ? 3 : 2);
    if (status != Success)
        return status;
    const uint16_t word = uint16_t(ReplyBuffer[1] << 8 | ReplyBuffer[2]);
    (tos ? txtTOSHex : txtThystHex)->setText(hexText(word, 4));
    int& shadow = tos ? TOSShadow : ThystShadow;
    // The shadow is in half degrees, so a count of 151 shows as 75.5.
    shadow = halfDegreeCount(word);
    if (typedLimits())
        (tos ? edtTOS : edtThyst)->setText(fixedText(shadow * 0.5, 1));
    else
        (tos ? txtTOS : txtThyst)->setText(fixedText(shadow * 0.5, 1) + kDegrees);
    return status;
}

uint8_t Lm75FamilyWindow::ReadThyst() { return readLimit(false); }
uint8_t Lm75FamilyWindow::ReadTOS() { return readLimit(true); }

uint8_t Lm75FamilyWindow::writeLimit(bool tos)
{
    // Sends the shadow through halfDegreeWord, the same conversion showLimit uses for the hex
    // text, so the hex shown is what gets written.
    return WriteWord(tos ? 3 : 2, halfDegreeWord(tos ? TOSShadow : ThystShadow));
}

uint8_t Lm75FamilyWindow::WriteThyst() { return writeLimit(false); }
uint8_t Lm75FamilyWindow::WriteTOS() { return writeLimit(true); }

uint8_t Lm75FamilyWindow::ReadConfig()
{
    // The PCT2202's configuration is a word: bit 15 is OS, bits 12-11 the fault queue, 10
    // polarity, 9 TM, 8 shutdown, 7-6 the rate and 5 ALERT, as unpacked below.
    if (m_part == Part::PCT2202) {
        const uint8_t status = ReadWord(1);
        if (status != Success)
            return status;
        ConfigShadow = uint16_t(ReplyBuffer[1] << 8 | ReplyBuffer[2]);
        txtConfig->setText(hexText(ConfigShadow, 4));
        // From code: no change handler runs, nothing is written back.
        cmbOS->setCurrentIndex((ConfigShadow >> 15) & 1);
        cmbOSFault->setCurrentIndex((ConfigShadow >> 11) & 3);
        cmbPolarity->setCurrentIndex((ConfigShadow >> 10) & 1);
        cmbTMMode->setCurrentIndex((ConfigShadow >> 9) & 1);
        cmbShutdown->setCurrentIndex((ConfigShadow >> 8) & 1);
        cmbConversion->setCurrentIndex((ConfigShadow >> 6) & 3);
        chbAL->setChecked(ConfigShadow & 0x0020);
        return status;
    }
    // The other parts use one byte: bit 0 is shutdown, bit 1 the OS mode, bit 2 polarity and bits
    // 4-3 the fault queue.
    const uint8_t status = ReadByte(1);
    if (status != Success)
        return status;
    // Only the byte is stored, so the high byte of the shadow becomes zero.
    ConfigShadow = ReplyBuffer[1];
    txtConfig->setText(hexText(ConfigShadow, 2));
    cmbShutdown->setCurrentIndex(ConfigShadow & 1);
    cmbOSMode->setCurrentIndex((ConfigShadow >> 1) & 1);
    cmbPolarity->setCurrentIndex((ConfigShadow >> 2) & 1);
    cmbOSFault->setCurrentIndex((ConfigShadow >> 3) & 3);
    return status;
}

uint8_t Lm75FamilyWindow::WriteConfig()
{
    if (m_part == Part::PCT2202)
        return WriteWord(1, ConfigShadow);
    // The cast is exact here: on these parts the keep masks used by changeConfig and the values
    // ReadConfig stores never set the high byte.
    return WriteByte(1, uint8_t(ConfigShadow));
}

uint8_t Lm75FamilyWindow::ReadTIDLE()
{
    // Register 4 holds the idle time. Only the PCT2075's Tidle group reaches this method.
    const uint8_t status = ReadByte(4);
    if (status != Success)
        return status;
    TidleShadow = ReplyBuffer[1];
    showTidle();
    return status;
}

uint8_t Lm75FamilyWindow::WriteTIDLE()
{
    return WriteByte(4, TidleShadow);
}

// ---- limits: arrows and typed values -------------------------------------------------------

void Lm75FamilyWindow::showLimit(bool tos, bool shortest)
{
    // Redraws both the degree text and the hex text from the shadow alone.
    const int shadow = tos ? TOSShadow : ThystShadow;
    if (typedLimits())
        (tos ? edtTOS : edtThyst)->setText(shortest ? shortestText(shadow * 0.5) : fixedText(shadow * 0.5, 1));
    else
        (tos ? txtTOS : txtThyst)->setText(fixedText(shadow * 0.5, 1) + kDegrees);
    (tos ? txtTOSHex : txtThystHex)->setText(hexText(halfDegreeWord(shadow), 4));
}

void Lm75FamilyWindow::stepLimit(bool tos, int delta)
{
    int& shadow = tos ? TOSShadow : ThystShadow;
    // At a bound the click does nothing at all.
    if ((delta > 0 && shadow >= kHalfDegreeMax) || (delta < 0 && shadow <= kHalfDegreeMin))
        return;
    // One step is half a degree: Thyst moves from 150 to 151 and shows 75.5.
    shadow += delta;
    // The PCT windows show the Thyst Up step in the shortest form, the
    // other steps with one decimal.
    showLimit(tos, !tos && delta > 0);
    if (chbAutoWrite->isChecked())
        writeLimit(tos);
}

void Lm75FamilyWindow::spnThystTempUpClick() { stepLimit(false, +1); }
void Lm75FamilyWindow::spnThystTempDownClick() { stepLimit(false, -1); }
void Lm75FamilyWindow::spnTOSTempUpClick() { stepLimit(true, +1); }
void Lm75FamilyWindow::spnTOSTempDownClick() { stepLimit(true, -1); }

// Runs on Return, Enter or focus-out in a limit edit, through eventFilter.
void Lm75FamilyWindow::calculateLimit(bool tos)
{
    bool& edited = tos ? TOSEdited : ThystEdited;
    if (!edited)
        return;
    QLineEdit* edit = tos ? edtTOS : edtThyst;
    const std::optional<double> celsius = core::typedDecimal(edit->text());
    if (!celsius) {
        // Nothing changes and the edit stays marked, so leaving it retries.
        host().services().message(conversionErrorText(edit->text(), false));
        return;
    }
    int& shadow = tos ? TOSShadow : ThystShadow;
    // The edit is then rewritten in the shortest form of the stored value, so it shows what will
    // be written rather than what was typed.
    shadow = typedHalfDegreeCount(*celsius);
    (tos ? txtTOSHex : txtThystHex)->setText(hexText(halfDegreeWord(shadow), 4));
    edit->setText(shortestText(shadow * 0.5));
    if (chbAutoWrite->isChecked())
        writeLimit(tos);
    // The flag clears after the write attempt whatever its status, so a failed write is not
    // repeated on the next leave.
    edited = false;
}

void Lm75FamilyWindow::edtThystCalculate() { calculateLimit(false); }
void Lm75FamilyWindow::edtTOSCalculate() { calculateLimit(true); }

// ---- idle time ----------------------------------------------------------------------------------

void Lm75FamilyWindow::showTidle()
{
    // The code is in 100 ms units: a code of 5 shows "500" and hex with two digits.
    edtTidle->setText(QString::number(TidleShadow * 100));
    txtTidleHex->setText(hexText(TidleShadow, 2));
}

void Lm75FamilyWindow::edtTidleExit()
{
    if (!TidleEdited)
        return;
    bool ok = false;
    // Parses in the user's locale. Both an empty text and a lone "-" fail here and bring up the
    // message.
    const int ms = QLocale().toInt(edtTidle->text(), &ok);
    if (!ok) {
        host().services().message(conversionErrorText(edtTidle->text(), true));
        return;
    }
    // A negative time is taken as 0.
    TidleShadow = idleTimeCode(ms);
    showTidle();
    if (chbAutoWrite->isChecked())
        WriteTIDLE();
    TidleEdited = false;
}

void Lm75FamilyWindow::stepTidle(int delta)
{
    // Up stops only once the code is above 30, so the arrows reach 31 (3100 ms) at most, and down
    // stops at 0. Typed values go through idleTimeCode and are not held to this bound.
    if ((delta > 0 && TidleShadow > 30) || (delta < 0 && TidleShadow == 0))
        return;
    TidleShadow = uint8_t(TidleShadow + delta);
    showTidle();
    if (chbAutoWrite->isChecked())
        WriteTIDLE();
}

void Lm75FamilyWindow::spnTidleUpClick() { stepTidle(+1); }
void Lm75FamilyWindow::spnTidleDownClick() { stepTidle(-1); }

bool Lm75FamilyWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // On parts without a typed edit that member is null and compares unequal to any real edit, so
    // only live edits match.
    if (edit && (edit == edtThyst || edit == edtTOS || edit == edtTidle)) {
        auto evaluate = [this, edit] {
            if (edit == edtThyst)
                edtThystCalculate();
            else if (edit == edtTOS)
                edtTOSCalculate();
            else
                edtTidleExit();
        };
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                evaluate();
                // Returning true consumes the key, so Return does not go on to the edit or the
                // window.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A menu or another program borrowing the focus is not leaving:
            // a half-typed limit must not be written to the chip.
            exitOnLeave(*edit, *static_cast<QFocusEvent*>(event), evaluate);
        }
    }
    // Focus-out and every other event still reach ChipWindow.
    return ChipWindow::eventFilter(watched, event);
}

// ---- configuration -----------------------------------------------------------------------------------

void Lm75FamilyWindow::changeConfig(uint16_t keep, uint16_t set)
{
    // Keeps the bits in keep, then ORs in set. For example, byte 0x1A with the fault queue at
    // index 1 gives (0x1A & 0xE7) | 0x08 = 0x0A.
    ConfigShadow = uint16_t((ConfigShadow & keep) | set);
    showConfig();
    if (chbAutoWrite->isChecked())
        WriteConfig();
}

void Lm75FamilyWindow::showConfig()
{
    txtConfig->setText(hexText(ConfigShadow, m_part == Part::PCT2202 ? 4 : 2));
}

void Lm75FamilyWindow::cmbShutdownChange()
{
    // Index 1 is "Shut-down", which sets the shutdown bit; index 0 leaves it clear.
    const int i = cmbShutdown->currentIndex();
    if (m_part == Part::PCT2202)
        changeConfig(0xFEF0, i == 1 ? 0x0100 : 0);
    else
        changeConfig(0xFE, i == 1 ? 0x01 : 0);
}

void Lm75FamilyWindow::cmbOSModeChange()
{
    // Only the LM75A and PCT2075 have this list; index 1 sets bit 1.
    changeConfig(0xFD, cmbOSMode->currentIndex() == 1 ? 0x02 : 0);
}

void Lm75FamilyWindow::cmbPolarityChange()
{
    const int i = cmbPolarity->currentIndex();
    if (m_part == Part::PCT2202)
        changeConfig(0xFBF0, i == 1 ? 0x0400 : 0);
    else
        changeConfig(0xFB, i == 1 ? 0x04 : 0);
}

void Lm75FamilyWindow::cmbOSFaultChange()
{
    // std::max turns a -1 index (no current item) into 0. Index 3 becomes 0x18 on the byte parts
    // and 0x1800 on the PCT2202.
    const int i = std::max(0, cmbOSFault->currentIndex());
    if (m_part == Part::PCT2202)
        changeConfig(0xE7F0, uint16_t(i << 11));
    else
        changeConfig(0xE7, uint16_t(i << 3));
}

void Lm75FamilyWindow::cmbOSChange()
{
    // Index 1, "Start Conversion", sets bit 15.
    changeConfig(0x7FF0, cmbOS->currentIndex() == 1 ? 0x8000 : 0);
}

void Lm75FamilyWindow::cmbTMModeChange()
{
    changeConfig(0xFDF0, cmbTMMode->currentIndex() == 1 ? 0x0200 : 0);
}

void Lm75FamilyWindow::cmbConversionChange()
{
    // Every item clears the rate bits but not bits 3-0.
    changeConfig(0xFF30, uint16_t(std::max(0, cmbConversion->currentIndex()) << 6));
}

// ---- the rest ---------------------------------------------------------------------------------------------

void Lm75FamilyWindow::cmbAddressChange()
{
    // If the combo gives no address, the previous DeviceAddress is kept.
    DeviceAddress = cmbAddress->address().value_or(DeviceAddress);
}

void Lm75FamilyWindow::chbAutoWriteClick()
{
    // The caption follows the new checked state.
    chbAutoWrite->setText(AutoWriteBox::captionFor(chbAutoWrite->isChecked()));
}

void Lm75FamilyWindow::btnReadAllClick()
{
    // The || chain stops at the first failed read, so the later registers keep their old displays.
    if (ReadTemp() != Success || ReadConfig() != Success || ReadThyst() != Success || ReadTOS() != Success)
        return;
    // The PCT2202 ends with the configuration once more.
    if (m_part == Part::PCT2202)
        ReadConfig();
}

void Lm75FamilyWindow::btnWriteAllClick()
{
    // The PCT windows detach this button while it runs.
    const auto detached = typedLimits() ? m_writeAllGuard.enter() : m_writeAllGuard.hold();
    if (!detached)
        return;
    // Writes the configuration first, then Thyst, then TOS, stopping at the first failure.
    if (WriteConfig() != Success || WriteThyst() != Success || WriteTOS() != Success)
        return;
    if (m_part == Part::PCT2202)
        WriteConfig();
}

void Lm75FamilyWindow::btnPollClick()
{
    if (!btnPoll->isChecked()) {
        // A second click: the running loop ends at its next test.
        endPoll();
        return;
    }
    btnPoll->setText(QStringLiteral("Stop Poll"));
    PollActive = true;
    // The first pass runs once the click handler returns to the event loop.
    m_pollTimer->start();
}

void Lm75FamilyWindow::pollTick()
{
    // Stops when the Poll button is missing or has been unchecked since the last pass.
    if (!btnPoll || !btnPoll->isChecked()) {
        endPoll();
        return;
    }
    if (ReadTemp() != Success) {
        // The button is unchecked so its state matches the stopped loop. setChecked does not emit
        // clicked, so btnPollClick does not run again.
        btnPoll->setChecked(false);
        endPoll();
        return;
    }
    // The next pass after pending events have run.
    m_pollTimer->start();
}

void Lm75FamilyWindow::endPoll()
{
    // Stopping the timer drops a pass that is already queued.
    m_pollTimer->stop();
    if (btnPoll)
        btnPoll->setText(QStringLiteral("Poll"));
    PollActive = false;
}

void Lm75FamilyWindow::closeEvent(QCloseEvent* event)
{
    // PollActive is true only from the start in btnPollClick until endPoll runs.
    if (PollActive) {
        host().services().message(QStringLiteral("Please stop PCT20xx temperature polling, then try closing again."));
        event->ignore();
        return;
    }
    ChipWindow::closeEvent(event);
}

} // namespace i2c
