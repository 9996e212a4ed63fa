/*
 * Drives a temperature sensor's 16-bit registers over I2C from a three-column window: capability
 * 0x00, configuration 0x01, the three alarm limits 0x02 to 0x04, temperature 0x05, the two IDs
 * 0x06 and 0x07, and the SMBus register 0x22. Each window class (TfrmSE98, TfrmSE97) owns one
 * static SharedState, so all its open windows share the address, configuration word, reply buffer,
 * error flag and limit shadows. Handlers go through ReadRegisterWord or WriteRegisterWord, which
 * leave the status in ReplyBuffer[0] and the data in ReplyBuffer[1..2]. Read handlers set
 * ErrorFlag to 1 or 0 and decode the word, while write handlers store the raw status. That flag
 * then stops Read All, Write All and the cyclic read at the first failure. With Auto Write ticked,
 * every edit is written at once.
 */
#include "chips/sensor/jc42_window.h"

#include "chips/kit/arrow_pair.h"
#include "chips/kit/grey_start_check_box.h"
#include "chips/kit/indicator_led.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/kit_ui.h"
#include "chips/sensor/sensor_kit.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "core/temperature.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace i2c {

using core::status::Success;
using namespace core::temp;
using sensor::FlagColour;
using kit::makeButton;
using sensor::makeGroup;
using sensor::showFlag;

namespace {

// Handed to every bus transaction as its final argument, after the expected reply length.
constexpr uint8_t kShortSend = core::status::HardwareNotDetected;
// Tick period of the cyclic read, which is why the button on Kind::SE97B reads "Read Every
// Second".
constexpr int kCyclicIntervalMs = 1000;
const QString kDegrees = QStringLiteral("\u00B0C");

using sensor::FlagText;

// The configuration register; a box's Tag is its bit's value.
constexpr FlagText kConfigBits[] = {
    {8, "chbSHMD", "Temp sensor off", "Temp sensor on"},
    {7, "chbCTLB", "Crit. trip register locked", "Crit. trip register not locked"},
    {6, "chbAWLB", "Alarm Window locked", "Alarm Window not locked"},
    {5, "chbCEVNT", "Event cleared", "Event not cleared"},
    {4, "chbESTAT", "EVENT asserted", "EVENT not asserted"},
    {3, "chbEOCTL", "EVENT output enabled", "EVENT output disabled"},
    {2, "chbCVO", "Critical Event Only", "Alarm or Critical Event"},
    {1, "chEP", "EVENT output active high", "EVENT output active low"},
    {0, "chbEMD", "Interrupt Mode", "Comparator Mode"},
};

// The SE97B's SMBus register.
constexpr FlagText kSe97bSmbus[] = {
    {7, "chbSTMOUT", "SMBus time-out disabled", "SMBus time-out enabled"},
    {5, "chbSDTO", "SMBus time-out during Shutdown enabled", "SMBus time-out during Shutdown disabled"},
    {4, "chbEvntSleep", "EVENT pin de-asserted", "EVENT pin state is frozen"},
    {3, "chbIntClear", "Interrupt clearing not allowed", "Interrupt clearing allowed"},
    {2, "chbFlagUpdate", "Update flags with new conversion", "Update flags continuously"},
    {0, "chbDisableARA", "SMBus ARA is disabled", "SMBus ARA is enabled"},
};

// Indexed by the limit number `which`: 0 is register 0x02 with UBATValue, 1 is 0x03 with
// LBATValue, and 2 is 0x04 with CATValue.
const char* const kLimitNames[3] = {"UBAT", "LBAT", "CAT"};

// Register words are shown as four hex digits after a "0x" the caller writes, e.g. a word of 0x31
// as "0031".
QString hex4(uint32_t v)
{
    return sensor::hexDigits(v, 4);
}

} // namespace

// Passes this class's own SharedState, so TfrmSE98 windows share their state only with each other.
TfrmSE98::TfrmSE98(Host& host, I2cBus& bus, QWidget* parent) : Jc42Window(host, bus, Kind::SE98, shared(), parent)
{
    setObjectName(QStringLiteral("frmSE98"));
    setWindowTitle(QStringLiteral("SE98(A) Temperature Sensor"));
}

// A function-local static, built on the first call and kept until the program ends, so it outlives
// every window that refers to it.
Jc42Window::SharedState& TfrmSE98::shared()
{
    static SharedState state;
    return state;
}

TfrmSE97::TfrmSE97(Host& host, I2cBus& bus, QWidget* parent) : Jc42Window(host, bus, Kind::SE97B, shared(), parent)
{
    setObjectName(QStringLiteral("frmSE97"));
    setWindowTitle(QStringLiteral("SE97B Temperature Sensor"));
}

// A separate static from TfrmSE98::shared, so the two classes never see each other's address or
// configuration.
Jc42Window::SharedState& TfrmSE97::shared()
{
    static SharedState state;
    return state;
}

Jc42Window::Jc42Window(Host& host, I2cBus& bus, Kind kind, SharedState& state, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus), m_kind(kind), m_state(state)
{
    // FormCreate: the limit shadows start again at 0; the address and the
    // configuration are the class's and stay.
    m_state.UBATValue = 0;
    // Because the shadows are shared, opening another window of the same class also sets the limit
    // arrows of the windows already open back to 0.
    m_state.LBATValue = 0;
    m_state.CATValue = 0;
    // The registry lets cmbAddressChange move the address lists of the other open windows. The
    // destructor takes this window out again.
    m_state.windows.push_back(this);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kCyclicIntervalMs);
    connect(Timer, &QTimer::timeout, this, &Jc42Window::TimerTimer);
    // Built last because buildUi reads m_state.DeviceAddress to preselect the address and calls
    // showAutoWrite, which needs the fully built widgets.
    buildUi();
}

Jc42Window::~Jc42Window()
{
    auto& w = m_state.windows;
    // Erase-remove takes out every entry for this window, so no stale pointer is left for
    // cmbAddressChange to use.
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

// ---- layout ------------------------------------------------------------------------------------

void Jc42Window::buildUi()
{
    const bool se97b = m_kind == Kind::SE97B;

    // Column 1: address and configuration.
    auto* col1 = new QVBoxLayout;
    auto* grbAddress = makeGroup(this, QStringLiteral("grbAddress"), QStringLiteral("Device Address"));
    // Offers the addresses 0x30 to 0x3E. The same list appears in every window, which lets the
    // windows be kept in step by index alone.
    const QStringList addresses = kit::addressList({{0x30, 0x3E}});
    cmbAddress = sensor::addressCombo(grbAddress, addresses);
    // The list shows the address the class talks to.
    cmbAddress->setCurrentIndex(std::max(0, int(addresses.indexOf(hexText(m_state.DeviceAddress, 2)))));
    (new QHBoxLayout(grbAddress))->addWidget(cmbAddress);
    col1->addWidget(grbAddress);

    grbConfig = makeGroup(this, QStringLiteral("grbConfig"), QStringLiteral("Configuration=0x0000"));
    auto* conLayout = new QVBoxLayout(grbConfig);
    kit::GreyStartCheckBox** boxes[] = {&chbSHMD, &chbCTLB, &chbAWLB, &chbCEVNT, &chbESTAT,
                                        &chbEOCTL, &chbCVO, &chEP, &chbEMD};
    for (size_t i = 0; i < std::size(kConfigBits); ++i) {
        const FlagText& c = kConfigBits[i];
        auto* box = new kit::GreyStartCheckBox(QString::fromLatin1(c.clear), grbConfig);
        box->setObjectName(QString::fromLatin1(c.name));
        // The Tag is the bit's mask, e.g. bit 8 gives 0x100. chbConClick ORs it in or masks it out
        // of the configuration word.
        box->setProperty("Tag", 1 << c.bit);
        conLayout->addWidget(box);
        *boxes[i] = box;
        m_configBoxes.push_back(box);
        // Bit 4 mirrors a state the chip reports, so it gets no click handler and takes no mouse
        // or focus input.
        if (c.bit == 4) {
            // The event status only shows.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
        } else {
            connect(box, &QCheckBox::clicked, this, [this, box] { chbConClick(box); });
        }
    }
    // The four entries are the values 0 to 3 of configuration bits 9 to 10 (see cmbHENChange and
    // UpdateCON).
    cmbHEN = sensor::makeCombo(grbConfig, QStringLiteral("cmbHEN"),
                               {QStringLiteral("Disable hysteresis"), QStringLiteral("Enable hysteresis at 1.5\u00B0C"),
                                QStringLiteral("Enable hysteresis at 3\u00B0C"),
                                QStringLiteral("Enable hysteresis at 6\u00B0C")});
    conLayout->addWidget(cmbHEN);
    auto* conButtons = new QHBoxLayout;
    btnReadCON = makeButton(grbConfig, QStringLiteral("btnReadCON"), QStringLiteral("Read"));
    btnWriteCON = makeButton(grbConfig, QStringLiteral("btnWriteCON"), QStringLiteral("Write"));
    conButtons->addWidget(btnWriteCON);
    conButtons->addWidget(btnReadCON);
    conLayout->addLayout(conButtons);
    col1->addWidget(grbConfig);
    col1->addStretch(1);

    // Column 2: temperature and the three limits.
    auto* col2 = new QVBoxLayout;
    auto* grbTemp = makeGroup(this, QStringLiteral("grbTemperature"), QStringLiteral("Temperature Register"));
    auto* tempLayout = new QGridLayout(grbTemp);
    lblTemp = new QLabel(QStringLiteral("Temperature Register=0x0000"), grbTemp);
    lblTemp->setObjectName(QStringLiteral("lblTemp"));
    lblTempLocal = new QLabel(QStringLiteral("Temperature=20.00\u00B0C"), grbTemp);
    lblTempLocal->setObjectName(QStringLiteral("lblTempLocal"));
    tempLayout->addWidget(lblTemp, 0, 0, 1, 4);
    tempLayout->addWidget(lblTempLocal, 1, 0, 1, 4);
    auto* flags = new QWidget(grbTemp);
    auto* flagLayout = new QHBoxLayout(flags);
    flagLayout->setContentsMargins(0, 0, 0, 0);
    chbACT = new QCheckBox(QStringLiteral("ACT"), flags);
    chbAAW = new QCheckBox(QStringLiteral("AAW"), flags);
    chbBAW = new QCheckBox(QStringLiteral("BAW"), flags);
    chbACT->setObjectName(QStringLiteral("chbACT"));
    chbAAW->setObjectName(QStringLiteral("chbAAW"));
    chbBAW->setObjectName(QStringLiteral("chbBAW"));
    chbACT->setToolTip(QStringLiteral("Above Critical Temp\n"
                                      "0 - temperature is below the Critical Alarm Trip Register setting\n"
                                      "1 - temperature is equal to or above the Critical Alarm Trip Register setting"));
    chbAAW->setToolTip(QStringLiteral("Above Alarm Window"));
    chbBAW->setToolTip(QStringLiteral("Below Alarm Window"));
    // The three alarm flags only show bits 15, 14 and 13 of the temperature word, so clicks pass
    // through them.
    for (QCheckBox* b : {chbACT, chbAAW, chbBAW}) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
        flagLayout->addWidget(b);
    }
    LED = new kit::IndicatorLed(flags);
    LED->setObjectName(QStringLiteral("LED"));
    flagLayout->addWidget(LED);
    flagLayout->addStretch(1);
    tempLayout->addWidget(flags, 2, 0, 1, 4);
    btnLocalTemp = makeButton(grbTemp, QStringLiteral("btnLocalTemp"), QStringLiteral("Read"));
    btnCyclicRead = makeButton(grbTemp, QStringLiteral("btnCyclicRead"),
                               se97b ? QStringLiteral("Read Every Second") : QStringLiteral("Cyclic Read"));
    tempLayout->addWidget(btnLocalTemp, 3, 0, 1, 2);
    tempLayout->addWidget(btnCyclicRead, 3, 2, 1, 2);
    col2->addWidget(grbTemp);
    for (int i = 0; i < 3; ++i)
        col2->addWidget(buildLimitGroup(i));
    col2->addStretch(1);

    // Column 3: SMBus, capability, identification, all registers, Auto Write.
    auto* col3 = new QVBoxLayout;
    col3->addWidget(buildSmbusGroup());

    grbCapability = makeGroup(this, QStringLiteral("grbCapability"), QStringLiteral("Capability = 0xXXXX"));
    auto* capLayout = new QGridLayout(grbCapability);
    // Pairs each capability caption with the bit it shows in register 0x00.
    const std::pair<const char*, int> caps[] = {{"BCAP", 0}, {"HACC", 1}, {"WRNG", 2}, {"TRES", 4},
                                                {"VHV", 5},  {"TMOUT", 6}, {"EVSD", 7}};
    // Only the first four entries (BCAP, HACC, WRNG, TRES) are used unless the kind is
    // Kind::SE97B, which shows all seven.
    const int capCount = se97b ? 7 : 4;
    for (int i = 0; i < capCount; ++i) {
        auto* box = new kit::GreyStartCheckBox(QString::fromLatin1(caps[i].first), grbCapability);
        box->setObjectName(QStringLiteral("chb%1").arg(QString::fromLatin1(caps[i].first)));
        box->setProperty("bit", caps[i].second);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        // Four boxes per row, so seven boxes take rows 0 and 1 and leave row 2 for the Read
        // button.
        capLayout->addWidget(box, i / 4, i % 4);
        capabilityBoxes.push_back(box);
    }
    btnCapability = makeButton(grbCapability, QStringLiteral("btnCapability"), QStringLiteral("Read"));
    capLayout->addWidget(btnCapability, 2, 0, 1, 2);
    col3->addWidget(grbCapability);

    auto* idPanel = new QFrame(this);
    idPanel->setObjectName(QStringLiteral("pnlID"));
    idPanel->setFrameShape(QFrame::StyledPanel);
    auto* idLayout = new QGridLayout(idPanel);
    lblID = new QLabel(QStringLiteral("Manufacturer ID=0xXXXX"), idPanel);
    lblID->setObjectName(QStringLiteral("lblID"));
    btnReadID = makeButton(idPanel, QStringLiteral("btnReadID"), QStringLiteral("Read"));
    lblDeviceID = new QLabel(QStringLiteral("Device ID=0xXXXX"), idPanel);
    lblDeviceID->setObjectName(QStringLiteral("lblDeviceID"));
    btnDeviceID = makeButton(idPanel, QStringLiteral("btnDeviceID"), QStringLiteral("Read"));
    idLayout->addWidget(lblID, 0, 0);
    idLayout->addWidget(btnReadID, 0, 1);
    idLayout->addWidget(lblDeviceID, 1, 0);
    idLayout->addWidget(btnDeviceID, 1, 1);
    col3->addWidget(idPanel);

    auto* allPanel = new QFrame(this);
    allPanel->setObjectName(QStringLiteral("pnlAll"));
    allPanel->setFrameShape(QFrame::StyledPanel);
    auto* allLayout = new QHBoxLayout(allPanel);
    btnWriteAll = makeButton(allPanel, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = makeButton(allPanel, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    allLayout->addWidget(btnWriteAll);
    allLayout->addWidget(btnReadAll);
    chbAutoWrite = new QCheckBox(allPanel);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    // Auto Write starts on, with its caption and, for Kind::SE97B, its colour set to match.
    showAutoWrite(true);
    if (se97b) {
        // Beside the buttons, no group of its own.
        allLayout->addWidget(chbAutoWrite);
        col3->addWidget(allPanel);
    } else {
        col3->addWidget(allPanel);
        auto* grbAuto = makeGroup(this, QStringLiteral("grbAutoWrite"), QStringLiteral("Automatic Write"));
        // For the other kind, the box moves out of the button panel into a group of its own.
        chbAutoWrite->setParent(grbAuto);
        (new QHBoxLayout(grbAuto))->addWidget(chbAutoWrite);
        col3->addWidget(grbAuto);
    }
    col3->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(col1);
    outer->addLayout(col2);
    outer->addLayout(col3);
    outer->addStretch(1);

    connect(cmbAddress, &QComboBox::activated, this, &Jc42Window::cmbAddressChange);
    connect(cmbHEN, &QComboBox::activated, this, &Jc42Window::cmbHENChange);
    connect(btnReadCON, &QPushButton::clicked, this, &Jc42Window::btnReadCONClick);
    connect(btnWriteCON, &QPushButton::clicked, this, &Jc42Window::btnWriteCONClick);
    connect(btnLocalTemp, &QPushButton::clicked, this, &Jc42Window::btnReadLocalTempClick);
    connect(btnCyclicRead, &QPushButton::clicked, this, &Jc42Window::btnCyclicReadClick);
    connect(btnCapability, &QPushButton::clicked, this, &Jc42Window::btnCapabilityClick);
    connect(btnReadID, &QPushButton::clicked, this, &Jc42Window::btnReadIDClick);
    connect(btnDeviceID, &QPushButton::clicked, this, &Jc42Window::btnDeviceIDClick);
    connect(btnReadAll, &QPushButton::clicked, this, &Jc42Window::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &Jc42Window::btnWriteAllClick);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &Jc42Window::chbAutoWriteClick);
}

QGroupBox* Jc42Window::buildLimitGroup(int which)
{
    static const char* const captions[3] = {"Upper Boundary Alarm Trip (\u00B0C)", "Lower Boundary Alarm Trip (\u00B0C)",
                                            "Critical Alarm Trip (\u00B0C)"};
    static const char* const hexNames[3] = {"lblUBAT", "lblLBAT", "lblCATH"};
    static const char* const textNames[3] = {"lblUBT", "lblLBT", "lblCAT"};
    static const char* const writeNames[3] = {"btnWriteUBT", "btnWriteLBT", "btnWriteCT"};
    static const char* const readNames[3] = {"btnReadUBT", "btnReadLBT", "btnReadCAT"};
    const QString name = QString::fromLatin1(kLimitNames[which]);
    // Object names are made from the limit name, e.g. "grbUBAT", "spnUBATcourse" and
    // "spnUBATfine".
    auto* g = makeGroup(this, QStringLiteral("grb%1").arg(name), QString::fromUtf8(captions[which]));
    auto* layout = new QHBoxLayout(g);
    auto* c = new kit::ArrowPair(g);
    c->setObjectName(QStringLiteral("spn%1course").arg(name));
    c->setToolTip(QStringLiteral("Course adjustment"));
    auto* f = new kit::ArrowPair(g);
    f->setObjectName(QStringLiteral("spn%1fine").arg(name));
    f->setToolTip(QStringLiteral("Fine adjustment"));
    layout->addWidget(c);
    layout->addWidget(f);
    auto* texts = new QVBoxLayout;
    auto* hex = new QLabel(QStringLiteral("%1 = 0x0000").arg(name), g);
    hex->setObjectName(QString::fromLatin1(hexNames[which]));
    auto* text = new QLabel(QStringLiteral("0.00 \u00B0C"), g);
    text->setObjectName(QString::fromLatin1(textNames[which]));
    texts->addWidget(hex);
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    auto* write = makeButton(g, QString::fromLatin1(writeNames[which]), QStringLiteral("Write"));
    auto* read = makeButton(g, QString::fromLatin1(readNames[which]), QStringLiteral("Read"));
    layout->addWidget(write);
    layout->addWidget(read);
    course[size_t(which)] = c;
    fine[size_t(which)] = f;
    limitHex[size_t(which)] = hex;
    limitText[size_t(which)] = text;
    // A course step is four times a fine step (16 against 4 shadow units). The lambdas capture
    // `which` by value, so each group's buttons act on its own limit.
    connect(c, &kit::ArrowPair::upClicked, this, [this, which] { stepLimit(which, +16); });
    connect(c, &kit::ArrowPair::downClicked, this, [this, which] { stepLimit(which, -16); });
    connect(f, &kit::ArrowPair::upClicked, this, [this, which] { stepLimit(which, +4); });
    connect(f, &kit::ArrowPair::downClicked, this, [this, which] { stepLimit(which, -4); });
    connect(write, &QPushButton::clicked, this, [this, which] { writeLimit(which); });
    connect(read, &QPushButton::clicked, this, [this, which] { readLimit(which); });
    return g;
}

QGroupBox* Jc42Window::buildSmbusGroup()
{
    const bool se97b = m_kind == Kind::SE97B;
    grbSMBus = makeGroup(this, QStringLiteral("grbSMBus"),
                         se97b ? QStringLiteral("SMBus Register = 0x0031") : QStringLiteral("SMBus Register"));
    auto* layout = new QVBoxLayout(grbSMBus);
    if (se97b) {
        QCheckBox** boxes[] = {&chbSTMOUT, &chbSDTO, &chbEvntSleep, &chbIntClear, &chbFlagUpdate, &chbDisableARA};
        // With STMOUT, SDTO, EvntSleep, IntClear, FlagUpdate and DisableARA at bits 7, 5, 4, 3, 2
        // and 0, the ticked defaults set bits 5, 4 and 0. That gives 0x20|0x10|0x01 = 0x0031,
        // which is the starting title.
        const bool ticked[] = {false, true, true, false, false, true};
        for (size_t i = 0; i < std::size(kSe97bSmbus); ++i) {
            const FlagText& b = kSe97bSmbus[i];
            auto* box = new QCheckBox(QString::fromLatin1(ticked[i] ? b.set : b.clear), grbSMBus);
            box->setObjectName(QString::fromLatin1(b.name));
            box->setChecked(ticked[i]);
            *boxes[i] = box;
        }
        // The EVENT box starts ticked under its unticked caption; the first
        // click or read puts that right.
        chbEvntSleep->setText(QStringLiteral("EVENT pin state is frozen"));
    } else {
        chbSTMOUT = new kit::GreyStartCheckBox(QStringLiteral("SMBus time-out enabled"), grbSMBus);
        chbSTMOUT->setObjectName(QStringLiteral("chbSTMOUT"));
        chbSALRT = new kit::GreyStartCheckBox(QStringLiteral("SMBus alert enabled"), grbSMBus);
        chbSALRT->setObjectName(QStringLiteral("chbSALRT"));
    }
    // Runs before the Write and Read buttons exist, so it picks up only the check boxes created
    // above and connects each of them to chbSMBUSClick.
    for (QCheckBox* box : grbSMBus->findChildren<QCheckBox*>()) {
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &Jc42Window::chbSMBUSClick);
    }
    auto* buttons = new QHBoxLayout;
    btnWriteSMBus = makeButton(grbSMBus, QStringLiteral("btnWriteSMBus"), QStringLiteral("Write"));
    btnReadSMBus = makeButton(grbSMBus, QStringLiteral("btnReadSMBus"), QStringLiteral("Read"));
    buttons->addWidget(btnWriteSMBus);
    buttons->addWidget(btnReadSMBus);
    layout->addLayout(buttons);
    connect(btnWriteSMBus, &QPushButton::clicked, this, &Jc42Window::btnWriteSMBusClick);
    connect(btnReadSMBus, &QPushButton::clicked, this, &Jc42Window::btnReadSMBusClick);
    return grbSMBus;
}

void Jc42Window::closeEvent(QCloseEvent* event)
{
    // Stops the timer before the window goes, so no tick runs against a closed window.
    if (m_cyclic)
        setCyclic(false);
    ChipWindow::closeEvent(event);
}

// ---- transfers -----------------------------------------------------------------------------------

uint8_t Jc42Window::ReadRegisterWord(uint8_t reg)
{
    // The transaction writes the register number, then reads two bytes back, high byte first.
    const auto reply = m_bus.transact(core::i2c::writeRead(m_state.DeviceAddress, {reg}, 2), 2, kShortSend);
    auto& buffer = m_state.ReplyBuffer;
    buffer[0] = reply.status;
    // On failure, or on a reply shorter than two bytes, ReplyBuffer[1..2] keep the previous
    // transfer's bytes. Only ReplyBuffer[0] tells the caller what happened.
    if (reply.status == Success && reply.data.size() >= 2) {
        buffer[1] = reply.data[0];
        buffer[2] = reply.data[1];
    }
    // Every status, success included, goes to the host's ErrorMessage before it is returned.
    host().ErrorMessage(reply.status);
    return reply.status;
}

uint8_t Jc42Window::WriteRegisterWord(uint8_t reg, uint16_t value)
{
    // Sends the register and then the word high byte first, e.g. 0x22 with 0x0031 goes out as
    // 0x22, 0x00, 0x31. No reply bytes are expected.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(m_state.DeviceAddress),
                                                       {reg, uint8_t(value >> 8), uint8_t(value)}),
                                      0, kShortSend);
    m_state.ReplyBuffer[0] = reply.status;
    host().ErrorMessage(reply.status);
    return reply.status;
}

// ---- configuration and temperature ---------------------------------------------------------------

void Jc42Window::cmbAddressChange()
{
    // If the combo yields no address, the shared one stays as it was.
    m_state.DeviceAddress = cmbAddress->address().value_or(m_state.DeviceAddress);
    // Every window of the class talks to the new address; their lists say so.
    for (Jc42Window* w : m_state.windows)
        if (w != this) {
            // The blocker keeps the other window from running its own cmbAddressChange while its
            // list is moved.
            const QSignalBlocker block(w->cmbAddress);
            w->cmbAddress->setCurrentIndex(cmbAddress->currentIndex());
        }
}

void Jc42Window::btnReadLocalTempClick()
{
    // Register 0x05 holds the temperature. On failure, ErrorFlag is set to 1 and the labels keep
    // their last values.
    if (ReadRegisterWord(0x05) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    // The two reply bytes are rebuilt into the register word, e.g. 0xC1 and 0x90 give 0xC190,
    // which has ACT and AAW set and BAW clear.
    const uint16_t w = uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2]);
    lblTemp->setText(QStringLiteral("Temperature Register = 0x") + hex4(w));
    lblTempLocal->setText(QStringLiteral("Temperature = ") + signedText(jc42Temperature(w), 0.125, 2) + kDegrees);
    // Each alarm flag uses the same caption set or clear, so only the box's state and colour
    // change.
    showFlag(chbACT, w & 0x8000, QStringLiteral("ACT"), QStringLiteral("ACT"));
    showFlag(chbAAW, w & 0x4000, QStringLiteral("AAW"), QStringLiteral("AAW"));
    showFlag(chbBAW, w & 0x2000, QStringLiteral("BAW"), QStringLiteral("BAW"));
}

void Jc42Window::UpdateCON(uint16_t value)
{
    // Also refreshes the shared word that chbConClick, cmbHENChange and btnWriteCONClick build on.
    m_state.ConfigurationWord = value;
    grbConfig->setTitle(QStringLiteral("Configuration=0x") + hex4(value));
    {
        const QSignalBlocker block(cmbHEN);
        // Bits 9 to 10 pick the hysteresis entry, e.g. 0x0621 gives index 3. The blocker stops the
        // combo's signal from re-entering a handler.
        cmbHEN->setCurrentIndex((value >> 9) & 3);
    }
    sensor::showFlags(m_configBoxes, kConfigBits, value, FlagColour::RedWhenSet);
}

void Jc42Window::btnReadCONClick()
{
    if (ReadRegisterWord(0x01) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    UpdateCON(uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2]));
}

void Jc42Window::chbConClick(QCheckBox* Sender)
{
    // The click has already toggled the box, so its new check state decides whether the Tag bit is
    // set or cleared.
    const uint16_t tag = uint16_t(Sender->property("Tag").toUInt());
    uint16_t& cw = m_state.ConfigurationWord;
    cw = Sender->checkState() == Qt::Checked ? uint16_t(cw | tag) : uint16_t(cw & ~tag);
    UpdateCON(cw);
    if (chbAutoWrite->isChecked())
        WriteRegisterWord(0x01, cw);   // outcome kept nowhere
}

void Jc42Window::cmbHENChange()
{
    uint16_t& cw = m_state.ConfigurationWord;
    // The index is placed in bits 9 to 10 and bits 0 to 8 are kept, e.g. index 3 on 0x0021 gives
    // 0x0600 + 0x21 = 0x0621. std::max keeps an index of -1 from going negative.
    cw = uint16_t(std::max(0, cmbHEN->currentIndex()) * 512 + (cw & 0x01FF));
    // The chip sees it with the next configuration write.
    grbConfig->setTitle(QStringLiteral("Configuration=0x") + hex4(cw));
}

void Jc42Window::btnWriteCONClick()
{
    // Keeps the raw write status, so later checks against Success see this write's outcome.
    m_state.ErrorFlag = WriteRegisterWord(0x01, m_state.ConfigurationWord);
}

// ---- limits --------------------------------------------------------------------------------------

int& Jc42Window::shadow(int which)
{
    // Any `which` other than 0 or 1 selects the critical-limit shadow.
    return which == 0 ? m_state.UBATValue : which == 1 ? m_state.LBATValue : m_state.CATValue;
}

void Jc42Window::stepLimit(int which, int delta)
{
    int& v = shadow(which);
    // Kept to what the register holds: -256.00 .. +255.75 °C.
    const int next = std::clamp(v + delta, kJc42LimitMin, kJc42LimitMax);
    // At a bound the step changes nothing, so nothing is shown or auto-written.
    if (next == v)
        return;
    v = next;
    displayLimit(which);
}

void Jc42Window::displayLimit(int which)
{
    const int v = shadow(which);
    limitHex[size_t(which)]->setText(QStringLiteral("%1 = 0x").arg(QString::fromLatin1(kLimitNames[which])) +
                                     hex4(jc42LimitWord(v)));
    limitText[size_t(which)]->setText(signedText(jc42LimitShadow(v), 0.25, 2) + kDegrees);
    if (chbAutoWrite->isChecked())
        WriteRegisterWord(uint8_t(0x02 + which), jc42LimitWord(v));
}

void Jc42Window::writeLimit(int which)
{
    // Sends the shadow to register 0x02 + which, e.g. the lower limit goes to 0x03.
    m_state.ErrorFlag = WriteRegisterWord(uint8_t(0x02 + which), jc42LimitWord(shadow(which)));
}

void Jc42Window::readLimit(int which)
{
    if (ReadRegisterWord(uint8_t(0x02 + which)) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    // Hex and °C texts both show the limit's own bits.
    const uint16_t w = jc42LimitField(uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2]));
    // The shadow stays: the arrows go on from where they were.
    limitHex[size_t(which)]->setText(QStringLiteral("%1 = 0x").arg(QString::fromLatin1(kLimitNames[which])) + hex4(w));
    limitText[size_t(which)]->setText(signedText(jc42LimitRegister(w), 0.25, 2) + kDegrees);
}

// ---- SMBus, capability, identification -----------------------------------------------------------

uint16_t Jc42Window::smbusValue() const
{
    // Sets each ticked box's bit from the table, e.g. ticked SDTO and DisableARA give 0x20|0x01 =
    // 0x0021.
    if (m_kind == Kind::SE97B) {
        const QCheckBox* boxes[] = {chbSTMOUT, chbSDTO, chbEvntSleep, chbIntClear, chbFlagUpdate, chbDisableARA};
        uint16_t v = 0;
        for (size_t i = 0; i < std::size(kSe97bSmbus); ++i)
            if (boxes[i]->checkState() == Qt::Checked)
                v = uint16_t(v | (1u << kSe97bSmbus[i].bit));
        return v;
    }
    // The other kind has only time-out at bit 7 (0x80) and alert at bit 0 (0x01).
    return uint16_t((chbSTMOUT->checkState() == Qt::Checked ? 0x80 : 0) |
                    (chbSALRT->checkState() == Qt::Checked ? 0x01 : 0));
}

void Jc42Window::showSmbus(uint16_t value)
{
    if (m_kind == Kind::SE97B) {
        // The table's captions and bits drive the boxes, with no colour change.
        sensor::showFlags({chbSTMOUT, chbSDTO, chbEvntSleep, chbIntClear, chbFlagUpdate, chbDisableARA}, kSe97bSmbus,
                          value, FlagColour::None);
        return;
    }
    showFlag(chbSTMOUT, value & 0x80, QStringLiteral("SMBus time-out disabled"), QStringLiteral("SMBus time-out enabled"));
    showFlag(chbSALRT, value & 0x01, QStringLiteral("SMBus alert disabled"), QStringLiteral("SMBus alert enabled"));
}

void Jc42Window::chbSMBUSClick()
{
    const uint16_t value = smbusValue();
    // Re-running showSmbus makes each caption follow the box's new state.
    showSmbus(value);
    grbSMBus->setTitle(QStringLiteral("SMBus Register=0x") + hex4(value));
    if (chbAutoWrite->isChecked())
        WriteRegisterWord(0x22, value);
}

void Jc42Window::btnReadSMBusClick()
{
    if (ReadRegisterWord(0x22) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    const uint16_t w = uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2]);
    // Unlike a click, a read also moves the boxes to the chip's actual bits.
    grbSMBus->setTitle(QStringLiteral("SMBus Register=0x") + hex4(w));
    showSmbus(w);
}

void Jc42Window::btnWriteSMBusClick()
{
    m_state.ErrorFlag = WriteRegisterWord(0x22, smbusValue());
}

void Jc42Window::btnCapabilityClick()
{
    if (ReadRegisterWord(0x00) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    const uint16_t w = uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2]);
    grbCapability->setTitle(QStringLiteral("Capability = 0x") + hex4(w));
    for (QCheckBox* box : capabilityBoxes) {
        // Each box shows the bit in its "bit" property, e.g. TRES shows bit 4 of the word. The
        // blocker keeps the update from emitting the box's signals.
        const QSignalBlocker block(box);
        box->setCheckState((w >> box->property("bit").toInt()) & 1 ? Qt::Checked : Qt::Unchecked);
    }
}

void Jc42Window::btnReadIDClick()
{
    if (ReadRegisterWord(0x06) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    // Shows register 0x06 as a four-digit hex word.
    lblID->setText(QStringLiteral("Manufacturer ID=0x") + hex4(uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2])));
}

void Jc42Window::btnDeviceIDClick()
{
    if (ReadRegisterWord(0x07) != Success) {
        m_state.ErrorFlag = 1;
        return;
    }
    m_state.ErrorFlag = 0;
    // Shows register 0x07 as a four-digit hex word.
    lblDeviceID->setText(QStringLiteral("Device ID=0x") + hex4(uint16_t(m_state.ReplyBuffer[1] << 8 | m_state.ReplyBuffer[2])));
}

// ---- all registers -----------------------------------------------------------------------------------

void Jc42Window::btnReadAllClick()
{
    // Nothing read is written back: Auto Write is off for the run and
    // comes back whatever happens (its caption stays).
    const bool wasOn = chbAutoWrite->isChecked();
    // setChecked emits no clicked signal, so chbAutoWriteClick does not run and the caption and
    // colour keep saying the old state.
    chbAutoWrite->setChecked(false);
    // Runs in order: configuration, temperature, the three limits, SMBus, capability, manufacturer
    // ID and device ID.
    void (Jc42Window::*reads[])() = {&Jc42Window::btnReadCONClick,   &Jc42Window::btnReadLocalTempClick,
                                     &Jc42Window::btnReadUBTClick,   &Jc42Window::btnReadLBTClick,
                                     &Jc42Window::btnReadCATClick,   &Jc42Window::btnReadSMBusClick,
                                     &Jc42Window::btnCapabilityClick, &Jc42Window::btnReadIDClick,
                                     &Jc42Window::btnDeviceIDClick};
    for (auto read : reads) {
        (this->*read)();
        // Stops at the first read that sets ErrorFlag, leaving the later groups showing their old
        // values.
        if (m_state.ErrorFlag != Success)
            break;
    }
    chbAutoWrite->setChecked(wasOn);
}

void Jc42Window::btnWriteAllClick()
{
    // Writes the configuration, the three limits from their shadows, then the SMBus register built
    // from the boxes.
    void (Jc42Window::*writes[])() = {&Jc42Window::btnWriteCONClick, &Jc42Window::btnWriteUBTClick,
                                      &Jc42Window::btnWriteLBTClick, &Jc42Window::btnWriteCTClick,
                                      &Jc42Window::btnWriteSMBusClick};
    for (auto write : writes) {
        // The check comes before each write, so a failure left over from any earlier operation
        // stops Write All before its first write.
        if (m_state.ErrorFlag != Success)
            return;
        (this->*write)();
    }
}

// ---- Auto Write and the cyclic read -------------------------------------------------------------------

QString Jc42Window::autoWriteCaption(bool on) const
{
    // Kind::SE97B puts the words "Automatic Write" in the caption because its box has no titled
    // group around it.
    if (m_kind == Kind::SE97B)
        return on ? QStringLiteral("Automatic Write On") : QStringLiteral("Automatic Write Off");
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

void Jc42Window::showAutoWrite(bool on)
{
    chbAutoWrite->setChecked(on);
    chbAutoWrite->setText(autoWriteCaption(on));
    if (m_kind == Kind::SE97B)
        sensor::setCaptionColour(chbAutoWrite, QString::fromLatin1(on ? sensor::kGreen : sensor::kRed));
}

void Jc42Window::chbAutoWriteClick()
{
    // The click has already toggled the box, so this only brings the caption and colour in line
    // with it.
    showAutoWrite(chbAutoWrite->isChecked());
}

void Jc42Window::setCyclic(bool running)
{
    // The flag is set before the timer changes, so TimerTimer can tell whether it should restart.
    m_cyclic = running;
    if (running)
        Timer->start();
    else
        Timer->stop();
    // The LED and the button caption always follow the running state, including when a failed tick
    // turns the read off.
    LED->setLit(running);
    btnCyclicRead->setText(running ? QStringLiteral("Turn Off")
                           : m_kind == Kind::SE97B ? QStringLiteral("Read Every Second")
                                                   : QStringLiteral("Cyclic Read"));
}

void Jc42Window::btnCyclicReadClick()
{
    setCyclic(!m_cyclic);
}

void Jc42Window::TimerTimer()
{
    // Stopped while the read runs, so that a failing adapter (and its
    // message box) cannot start the next tick meanwhile.
    Timer->stop();
    // ErrorFlag now holds this read's outcome: 1 on failure, 0 on success.
    btnReadLocalTempClick();
    if (m_state.ErrorFlag != Success) {
        // A failed read ends the cyclic read, which turns off the LED and restores the button
        // caption.
        setCyclic(false);
        return;
    }
    // The read can turn the cyclic read off meanwhile (e.g. the window closing), so the timer
    // restarts only if it is still on.
    if (m_cyclic)
        Timer->start();
}

} // namespace i2c
