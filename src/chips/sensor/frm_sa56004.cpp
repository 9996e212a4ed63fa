/*
 * Drives the SA56004A temperature sensor window: four columns of groups read and write the chip's
 * registers over the I²C bus, often with different register numbers for reading and for writing
 * the same setting. Reads go through readRegister into ReplyBuffer and are loaded into spins under
 * a signal blocker, so loading never triggers a write. User edits run change handlers that show
 * the value and, while Auto Write is ticked, write it at once; in most of them a failure recorded
 * in ErrorFlag unticks Auto Write in red. ConfigurationByte shadows the configuration and is
 * updated both by reads and by the tagged boxes. A timer drives cyclic reads of both temperatures
 * and shares ErrorFlag with the write paths; it stops on a failure, on deactivation and on close.
 */
#include "chips/sensor/frm_sa56004.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/kit_ui.h"
#include "chips/sensor/sensor_kit.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "core/temperature.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/hex_spin_box.h"
#include "widgets/html_status_bar.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace i2c {

using core::status::Success;
using sensor::FlagColour;
using kit::makeButton;
using sensor::makeGroup;
using sensor::showFlag;

namespace {

// Every transact call in this window passes this status as its third argument.
constexpr uint8_t kShortSend = core::status::HardwareNotDetected;
// This is the gap between the end of one cyclic read and the next tick, because TimerTimer
// restarts the timer only after its reads.
constexpr int kCyclicIntervalMs = 1250;

QString hex2(uint8_t v)
{
    // The byte as two hex digits with no prefix; the captions already end in "0x".
    return sensor::hexDigits(v, 2);
}

// "70.000": an 11-bit pair in 0.125 °C.
QString pairText(int high, int low)
{
    // Both arguments are cast to bytes first, and the count in eighths of a degree is printed with
    // three decimals.
    return core::temp::fixedText(core::temp::elevenBitCount(uint8_t(high), uint8_t(low)) * 0.125, 3);
}

QString signedText(int v)
{
    // The spin holds a raw 0..255 byte, which is shown signed: 200 appears as -56.
    return QString::number(core::temp::signedByte(uint8_t(v)));
}

const QString kDegrees = QStringLiteral("\u00B0C");

using sensor::FlagText;

// Status bits 1 and 0, after the ones the NE1617 has too.
constexpr FlagText kCriticalFlags[] = {
    {1, "chbRCRIT", "Remote Critical Temp", "Remote Not Critical Temp"},
    {0, "chbLCRIT", "Local Critical Temp", "Local Not Critical Temp"},
};
// The configuration; a box's Tag is its bit's value.
constexpr FlagText kConfigFlags[] = {
    {7, "chbWCM", "Alert interrupt disabled", "Alert interrupt enabled"},
    {6, "chbWCRS", "Standby mode", "Running mode"},
    {4, "chbRTCRIT", "Remote T(crit) Disabled", "Remote T(crit) Enabled"},
    {2, "chbLTCRIT", "Local T(crit) Disabled", "Local T(crit) Enabled"},
    {0, "chbFault", "Fault Queue: three", "Fault Queue: one"},
};

} // namespace

// Timer is created before buildUi, so the cyclic read exists before any control can start it.
TfrmSA56004::TfrmSA56004(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmSA56004"));
    setWindowTitle(QStringLiteral("SA56004A Temperature Sensor"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kCyclicIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TfrmSA56004::TimerTimer);
    buildUi();
    // FormDeactivate is hooked up last; leaving the window stops cyclic reading through it.
    sensor::callWhenDeactivated(this, [this] { FormDeactivate(); });
}

// ---- layout -------------------------------------------------------------------------------------

void TfrmSA56004::buildUi()
{
    auto label = [](QWidget* parent, const char* name, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto box = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QCheckBox(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // Puts a Read and a Write button side by side in the given grid row; the callers wire their
    // clicks in the connect list below.
    auto readWrite = [this](QGroupBox* group, QGridLayout* grid, int row, QPushButton*& read, const char* readName,
                            QPushButton*& write, const char* writeName) {
        read = makeButton(group, QString::fromLatin1(readName), QStringLiteral("Read"));
        write = makeButton(group, QString::fromLatin1(writeName), QStringLiteral("Write"));
        grid->addWidget(read, row, 0);
        grid->addWidget(write, row, 1);
    };

    // Column 1: address, status, conversion rate, configuration.
    auto* col1 = new QVBoxLayout;
    auto* grbAddress = makeGroup(this, QStringLiteral("grbAddress"), QStringLiteral("Device Address"));
    cmbAddress = sensor::addressCombo(grbAddress, kit::addressList({{0x90, 0x9E}}));
    // Setting the index from code emits no activated signal, so DeviceAddress is not updated from
    // this pick.
    cmbAddress->setCurrentIndex(4);
    (new QHBoxLayout(grbAddress))->addWidget(cmbAddress);
    col1->addWidget(grbAddress);

    grbStatus = makeGroup(this, QStringLiteral("grbStatus"), QStringLiteral("Status Register=0x00"));
    auto* statusLayout = new QVBoxLayout(grbStatus);
    std::vector<QCheckBox*> critical;
    // Both panels show the same status byte: the six flags from kMonitorStatusFlags and bits 1 and
    // 0 from kCriticalFlags. The index picks below assume the order of each table.
    statusLayout->addWidget(sensor::makeFlagPanel(grbStatus, sensor::kMonitorStatusFlags, m_statusBoxes));
    statusLayout->addWidget(sensor::makeFlagPanel(grbStatus, kCriticalFlags, critical));
    chbBUSY = m_statusBoxes[0];
    chbIHLF = m_statusBoxes[1];
    chbILLF = m_statusBoxes[2];
    chbEHLF = m_statusBoxes[3];
    chbELLF = m_statusBoxes[4];
    chbOPEN = m_statusBoxes[5];
    chbRCRIT = critical[0];
    chbLCRIT = critical[1];
    // Kept so that btnReadStatusClick can refresh the two critical boxes through showFlags.
    m_criticalBoxes = critical;
    btnReadStatus = makeButton(grbStatus, QStringLiteral("btnReadStatus"), QStringLiteral("Read"));
    statusLayout->addWidget(btnReadStatus);
    col1->addWidget(grbStatus);

    auto* grbCR = makeGroup(this, QStringLiteral("grbCR"), QStringLiteral("Conversion Rate (CR)"));
    auto* crLayout = new QGridLayout(grbCR);
    cmbCR = sensor::makeCombo(grbCR, QStringLiteral("cmbCR"),
                              {QStringLiteral("0.06 Hz"), QStringLiteral("0.12 Hz"), QStringLiteral("0.25 Hz"),
                               QStringLiteral("0.50 Hz"), QStringLiteral("1.0 Hz"), QStringLiteral("2 Hz"),
                               QStringLiteral("4 Hz"), QStringLiteral("8 Hz"), QStringLiteral("16 Hz"),
                               QStringLiteral("32 Hz")});
    // Index 8 is "16 Hz"; an item's index is also the code written to 0x0A.
    cmbCR->setCurrentIndex(8);
    crLayout->addWidget(cmbCR, 0, 0, 1, 2);
    readWrite(grbCR, crLayout, 1, btnReadCR, "btnReadCR", btnWriteCR, "btnWriteCR");
    col1->addWidget(grbCR);

    grbConfig = makeGroup(this, QStringLiteral("grbConfig"), QStringLiteral("Configuration = 0x00"));
    auto* conLayout = new QGridLayout(grbConfig);
    chbWCM = box(grbConfig, "chbWCM", "Alert interrupt enabled");
    chbWCRS = box(grbConfig, "chbWCRS", "Running mode");
    chbRTCRIT = box(grbConfig, "chbRTCRIT", "Remote T(crit) Enabled");
    chbLTCRIT = box(grbConfig, "chbLTCRIT", "Local T(crit) Enabled");
    chbFault = box(grbConfig, "chbFault", "Fault Queue: single");
    // The tags equal the bit values of the kConfigFlags entries (bits 7, 6, 4, 2 and 0);
    // chbConClick ORs them into ConfigurationByte or clears them from it.
    const std::pair<QCheckBox*, int> tags[] = {{chbWCM, 128}, {chbWCRS, 64}, {chbRTCRIT, 16}, {chbLTCRIT, 4}, {chbFault, 1}};
    int row = 0;
    for (const auto& [b, tag] : tags) {
        b->setProperty("Tag", tag);
        conLayout->addWidget(b, row++, 0, 1, 2);
        // Capturing the box lets one slot serve all five boxes and still know which bit changed.
        connect(b, &QCheckBox::clicked, this, [this, b = b] { chbConClick(b); });
    }
    readWrite(grbConfig, conLayout, row, btnReadCON, "btnReadCON", btnWriteCON, "btnWriteCON");
    col1->addWidget(grbConfig);
    col1->addStretch(1);

    // Column 2: temperatures and limits.
    auto* col2 = new QVBoxLayout;
    auto* grbLocal = makeGroup(this, QStringLiteral("grbLocalTemp"), QStringLiteral("Local Temperature (\u00B0C)"));
    auto* localLayout = new QGridLayout(grbLocal);
    lblLTHB = label(grbLocal, "lblLTHB", QStringLiteral("LTHB=0x00"));
    lblLTLB = label(grbLocal, "lblLTLB", QStringLiteral("LTLB=0x00"));
    // The start-up texts stand until the first read.
    lblTempLocal = label(grbLocal, "lblTempLocal", QStringLiteral("Local Temperature=70\u00B0C"));
    btnLocalTemp = makeButton(grbLocal, QStringLiteral("btnLocalTemp"), QStringLiteral("Read"));
    localLayout->addWidget(lblLTHB, 0, 0);
    localLayout->addWidget(lblLTLB, 0, 1);
    localLayout->addWidget(lblTempLocal, 1, 0, 1, 2);
    localLayout->addWidget(btnLocalTemp, 2, 0);
    col2->addWidget(grbLocal);

    auto* grbRemote = makeGroup(this, QStringLiteral("grbRemoteTemp"), QStringLiteral("Remote Temperature (\u00B0C)"));
    auto* remoteLayout = new QGridLayout(grbRemote);
    lblRTHB = label(grbRemote, "lblRTHB", QStringLiteral("RTHB=0x00"));
    lblRTLB = label(grbRemote, "lblRTLB", QStringLiteral("RTLB=0x00"));
    lblTempRET = label(grbRemote, "lblTempRET", QStringLiteral("Remote Temperature=0\u00B0C"));
    btnReadRemoteTemp = makeButton(grbRemote, QStringLiteral("btnReadRemoteTemp"), QStringLiteral("Read"));
    remoteLayout->addWidget(lblRTHB, 0, 0);
    remoteLayout->addWidget(lblRTLB, 0, 1);
    remoteLayout->addWidget(lblTempRET, 1, 0, 1, 2);
    remoteLayout->addWidget(btnReadRemoteTemp, 2, 0);
    col2->addWidget(grbRemote);

    auto* grbLocalLimits = makeGroup(this, QStringLiteral("grbLocalLimits"), QStringLiteral("Local Temp Limits (\u00B0C)"));
    auto* llLayout = new QGridLayout(grbLocalLimits);
    spnLHS = steppedHexSpin(grbLocalLimits, "spnLHS", 255, 1, 70);
    spnLLS = steppedHexSpin(grbLocalLimits, "spnLLS", 255, 1, 0);
    lblLHS = label(grbLocalLimits, "lblLHS", QStringLiteral("Local HIGH Setpoint = 70\u00B0C"));
    lblLLS = label(grbLocalLimits, "lblLLS", QStringLiteral("Local LOW Setpoint = 0\u00B0C"));
    llLayout->addWidget(new QLabel(QStringLiteral("LHS"), grbLocalLimits), 0, 0);
    llLayout->addWidget(spnLHS, 0, 1);
    llLayout->addWidget(lblLHS, 0, 2);
    llLayout->addWidget(new QLabel(QStringLiteral("LLS"), grbLocalLimits), 1, 0);
    llLayout->addWidget(spnLLS, 1, 1);
    llLayout->addWidget(lblLLS, 1, 2);
    auto* llButtons = new QGridLayout;
    readWrite(grbLocalLimits, llButtons, 0, btnReadLocalLimits, "btnReadLocalLimits", btnWriteLocalLimits,
              "btnWriteLocalLimits");
    llLayout->addLayout(llButtons, 2, 0, 1, 3);
    col2->addWidget(grbLocalLimits);

    auto* grbRemoteLimits = makeGroup(this, QStringLiteral("grbRemoteLimits"), QStringLiteral("Remote Temp Limits (\u00B0C)"));
    auto* rlLayout = new QGridLayout(grbRemoteLimits);
    spnRHSHB = steppedHexSpin(grbRemoteLimits, "spnRHSHB", 255, 1, 70);
    // The low bytes are built with 224 and 32 where whole bytes use 255 and 1, in line with the
    // 0xE0 mask applied when these bytes are read back.
    spnRHSLB = steppedHexSpin(grbRemoteLimits, "spnRHSLB", 224, 32, 0);
    spnRLSHB = steppedHexSpin(grbRemoteLimits, "spnRLSHB", 255, 1, 0);
    spnRLSLB = steppedHexSpin(grbRemoteLimits, "spnRLSLB", 224, 32, 0);
    lblRHS = label(grbRemoteLimits, "lblRHS", QStringLiteral("Remote HIGH Setpoint = 70\u00B0C"));
    lblRLS = label(grbRemoteLimits, "lblRLS", QStringLiteral("Remote LOW Setpoint = 0\u00B0C"));
    rlLayout->addWidget(new QLabel(QStringLiteral("RHSHB"), grbRemoteLimits), 0, 0);
    rlLayout->addWidget(spnRHSHB, 0, 1);
    rlLayout->addWidget(new QLabel(QStringLiteral("RHSLB"), grbRemoteLimits), 0, 2);
    rlLayout->addWidget(spnRHSLB, 0, 3);
    rlLayout->addWidget(lblRHS, 1, 0, 1, 4);
    rlLayout->addWidget(new QLabel(QStringLiteral("RLSHB"), grbRemoteLimits), 2, 0);
    rlLayout->addWidget(spnRLSHB, 2, 1);
    rlLayout->addWidget(new QLabel(QStringLiteral("RLSLB"), grbRemoteLimits), 2, 2);
    rlLayout->addWidget(spnRLSLB, 2, 3);
    rlLayout->addWidget(lblRLS, 3, 0, 1, 4);
    auto* rlButtons = new QGridLayout;
    readWrite(grbRemoteLimits, rlButtons, 0, btnReadRemoteTempLimits, "btnReadRemoteTempLimits",
              btnWriteRemoteTempLimits, "btnWriteRemoteTempLimits");
    rlLayout->addLayout(rlButtons, 4, 0, 1, 4);
    col2->addWidget(grbRemoteLimits);
    col2->addStretch(1);

    // Column 3: offset, critical temperatures, hysteresis, the panels.
    auto* col3 = new QVBoxLayout;
    // Builds one single-register group (spin, label, Read and Write buttons) and adds it straight
    // to column 3 through the captured col3.
    auto singleGroup = [&](const char* name, const QString& caption, QSpinBox*& spin, const char* spinName,
                           int value, QLabel*& lbl, const char* lblName, const QString& text, QPushButton*& read,
                           const char* readName, QPushButton*& write, const char* writeName) {
        auto* g = makeGroup(this, QString::fromLatin1(name), caption);
        auto* grid = new QGridLayout(g);
        spin = steppedHexSpin(g, spinName, 255, 1, value);
        lbl = label(g, lblName, text);
        grid->addWidget(spin, 0, 0);
        grid->addWidget(lbl, 0, 1);
        auto* buttons = new QGridLayout;
        readWrite(g, buttons, 0, read, readName, write, writeName);
        grid->addLayout(buttons, 1, 0, 1, 2);
        col3->addWidget(g);
    };
    auto* grbRTO = makeGroup(this, QStringLiteral("grbRTO"), QStringLiteral("Remote Temperature Offset (\u00B0C)"));
    auto* rtoLayout = new QGridLayout(grbRTO);
    spnRTOHB = steppedHexSpin(grbRTO, "spnRTOHB", 255, 1, 0);
    spnRTOLB = steppedHexSpin(grbRTO, "spnRTOLB", 224, 32, 0);
    lblRTO = label(grbRTO, "lblRTO", QStringLiteral("Remote Temp Offset=0\u00B0C"));
    rtoLayout->addWidget(spnRTOHB, 0, 0);
    rtoLayout->addWidget(spnRTOLB, 0, 1);
    rtoLayout->addWidget(lblRTO, 1, 0, 1, 2);
    auto* rtoButtons = new QGridLayout;
    readWrite(grbRTO, rtoButtons, 0, btnReadRTO, "btnReadRTO", btnWriteRTO, "btnWriteRTO");
    rtoLayout->addLayout(rtoButtons, 2, 0, 1, 2);
    col3->addWidget(grbRTO);
    // Remote and local T_CRIT both start at 85 and the hysteresis at 10; the spins hold raw bytes,
    // which their labels show in degrees.
    singleGroup("grbRCS", QStringLiteral("Remote T_CRIT (\u00B0C)"), spnRCS, "spnRCS", 85, lblRCS, "lblRCS",
                QStringLiteral("T_CRIT=85\u00B0C"), btnReadRemoteT_CRIT, "btnReadRemoteT_CRIT", btnWriteRemoteTCRIT,
                "btnWriteRemoteTCRIT");
    singleGroup("grbLCS", QStringLiteral("Local T_CRIT (\u00B0C)"), spnLCS, "spnLCS", 85, lblLCS, "lblLCS",
                QStringLiteral("T_CRIT=85\u00B0C"), btnReadT_CRIT, "btnReadT_CRIT", btnWriteLocalTCRIT,
                "btnWriteLocalTCRIT");
    singleGroup("grbTH", QStringLiteral("T_CRIT Hysteresis"), spnTH, "spnTH", 10, lblTH, "lblTH",
                QStringLiteral("Hysteresis=10\u00B0C"), btnReadTH, "btnReadTH", btnWriteTH, "btnWriteTH");
    col3->addStretch(1);

    // Column 4: Auto Write, identification, alert mode, one-shot, Write All, cyclic read.
    auto* col4 = new QVBoxLayout;
    auto* grbAuto = makeGroup(this, QStringLiteral("grbAutoWrite"), QStringLiteral("Automatic Write"));
    chbAutoWrite = new QCheckBox(QStringLiteral("On"), grbAuto);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    // Auto Write starts ticked, so edits are written as soon as they are made.
    chbAutoWrite->setChecked(true);
    (new QHBoxLayout(grbAuto))->addWidget(chbAutoWrite);
    col4->addWidget(grbAuto);
    auto* idPanel = new QFrame(this);
    idPanel->setObjectName(QStringLiteral("pnlID"));
    idPanel->setFrameShape(QFrame::StyledPanel);
    auto* idLayout = new QVBoxLayout(idPanel);
    lblID = label(idPanel, "lblID", QStringLiteral("RMID = 0xXX"));
    lblRDR = label(idPanel, "lblRDR", QStringLiteral("RDR = 0xXX"));
    chbAlertMode = box(idPanel, "chbAlertMode", "Interrupt Mode");
    btnReadID = makeButton(idPanel, QStringLiteral("btnReadID"), QStringLiteral("Read ID"));
    btnOneShot = makeButton(idPanel, QStringLiteral("btnOneShot"), QStringLiteral("One Shot"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblID, lblRDR, chbAlertMode, btnReadID, btnOneShot})
        idLayout->addWidget(w);
    col4->addWidget(idPanel);
    auto* allPanel = new QFrame(this);
    allPanel->setObjectName(QStringLiteral("pnlAll"));
    allPanel->setFrameShape(QFrame::StyledPanel);
    auto* allLayout = new QVBoxLayout(allPanel);
    btnWriteAll = makeButton(allPanel, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnCyclicRead = makeButton(allPanel, QStringLiteral("btnCyclicRead"), QStringLiteral("Cyclic Read"));
    allLayout->addWidget(btnWriteAll);
    allLayout->addWidget(btnCyclicRead);
    col4->addWidget(allPanel);
    col4->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    for (QVBoxLayout* col : {col1, col2, col3, col4})
        outer->addLayout(col);
    outer->addStretch(1);

    // activated fires only on a user pick.
    connect(cmbAddress, &QComboBox::activated, this, &TfrmSA56004::cmbAddressChange);
    connect(btnReadStatus, &QPushButton::clicked, this, &TfrmSA56004::btnReadStatusClick);
    connect(btnLocalTemp, &QPushButton::clicked, this, &TfrmSA56004::btnReadLocalTempClick);
    connect(btnReadRemoteTemp, &QPushButton::clicked, this, &TfrmSA56004::btnRemoteTempClick);
    connect(btnReadCON, &QPushButton::clicked, this, &TfrmSA56004::btnReadCONClick);
    connect(btnWriteCON, &QPushButton::clicked, this, &TfrmSA56004::btnWriteCONClick);
    connect(cmbCR, &QComboBox::activated, this, &TfrmSA56004::cmbCRChange);
    connect(btnWriteCR, &QPushButton::clicked, this, &TfrmSA56004::btnWriteCRClick);
    connect(btnReadCR, &QPushButton::clicked, this, &TfrmSA56004::btnReadCRClick);
    // valueChanged fires for any change not made under a signal blocker, which is why the reads
    // load spins through setSpin.
    connect(spnLHS, &QSpinBox::valueChanged, this, &TfrmSA56004::spnLHSChange);
    connect(spnLLS, &QSpinBox::valueChanged, this, &TfrmSA56004::spnLLSChange);
    connect(btnReadLocalLimits, &QPushButton::clicked, this, &TfrmSA56004::btnReadLocalLimitsClick);
    connect(btnWriteLocalLimits, &QPushButton::clicked, this, &TfrmSA56004::btnWriteLocalLimitsClick);
    // Both bytes of a remote limit share one handler, and that handler writes the pair.
    connect(spnRHSHB, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRHSChange);
    connect(spnRHSLB, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRHSChange);
    connect(spnRLSHB, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRLSChange);
    connect(spnRLSLB, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRLSChange);
    connect(btnReadRemoteTempLimits, &QPushButton::clicked, this, &TfrmSA56004::btnReadRemoteTempLimitsClick);
    connect(btnWriteRemoteTempLimits, &QPushButton::clicked, this, &TfrmSA56004::btnWriteRemoteTempLimitsClick);
    connect(spnRTOHB, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRTOChange);
    connect(spnRTOLB, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRTOChange);
    connect(btnReadRTO, &QPushButton::clicked, this, &TfrmSA56004::btnReadRTOClick);
    connect(btnWriteRTO, &QPushButton::clicked, this, &TfrmSA56004::btnWriteRTOClick);
    connect(spnRCS, &QSpinBox::valueChanged, this, &TfrmSA56004::spnRCSChange);
    connect(spnLCS, &QSpinBox::valueChanged, this, &TfrmSA56004::spnLCSChange);
    connect(btnReadRemoteT_CRIT, &QPushButton::clicked, this, &TfrmSA56004::btnReadRemoteT_CRITClick);
    connect(btnReadT_CRIT, &QPushButton::clicked, this, &TfrmSA56004::btnReadT_CRITClick);
    connect(btnWriteRemoteTCRIT, &QPushButton::clicked, this, &TfrmSA56004::btnWriteRemoteTCRITClick);
    connect(btnWriteLocalTCRIT, &QPushButton::clicked, this, &TfrmSA56004::btnWriteLocalTCRITClick);
    connect(spnTH, &QSpinBox::valueChanged, this, &TfrmSA56004::spnTHChange);
    connect(btnReadTH, &QPushButton::clicked, this, &TfrmSA56004::btnReadTHClick);
    connect(btnWriteTH, &QPushButton::clicked, this, &TfrmSA56004::btnWriteTHClick);
    connect(chbAlertMode, &QCheckBox::clicked, this, &TfrmSA56004::chbAlertModeClick);
    connect(btnReadID, &QPushButton::clicked, this, &TfrmSA56004::btnReadIDClick);
    connect(btnOneShot, &QPushButton::clicked, this, &TfrmSA56004::btnOneShotClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmSA56004::btnWriteAllClick);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &TfrmSA56004::chbAutoWriteClick);
    connect(btnCyclicRead, &QPushButton::clicked, this, &TfrmSA56004::btnCyclicReadClick);
}

void TfrmSA56004::closeEvent(QCloseEvent* event)
{
    // Stopping first means no tick can reach the bus once the window is closing.
    Timer->stop();
    ChipWindow::closeEvent(event);
}

// ---- transfers ----------------------------------------------------------------------------------------

uint8_t TfrmSA56004::WriteRegisterByte(uint8_t reg, uint8_t value)
{
    // The packet is the write address, the register and the value; dataBytes is 0, as nothing is
    // read back.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(DeviceAddress), {reg, value}), 0,
                                      kShortSend);
    // Only the status goes to ReplyBuffer, so ReplyBuffer[1] keeps the byte from the last read.
    ReplyBuffer[0] = reply.status;
    // The host receives every status, success included.
    host().ErrorMessage(reply.status);
    return reply.status;
}

uint8_t TfrmSA56004::readRegister(uint8_t r)
{
    // ReplyBuffer[1] changes only on a successful read, so callers must test the returned status
    // before using it.
    uint8_t buffer[2] = {ReplyBuffer[0], ReplyBuffer[1]};
    m_bus.I2CReadByte(DeviceAddress, r, buffer);
    ReplyBuffer[0] = buffer[0];
    if (buffer[0] == Success)
        ReplyBuffer[1] = buffer[1];
    return buffer[0];
}

void TfrmSA56004::setSpin(QSpinBox* spin, int value)
{
    // From a read: the change handler (and its write) does not run.
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

void TfrmSA56004::autoWriteFlag(uint8_t reg, uint8_t value)
{
    // ErrorFlag changes only when a write is made. The test below runs either way, so a failure
    // left by an earlier read or write also calls ResetAutoWrite.
    if (chbAutoWrite->isChecked())
        ErrorFlag = WriteRegisterByte(reg, value);
    if (ErrorFlag != Success)
        ResetAutoWrite();
}

// The low byte is written only after the high byte succeeded, and ErrorFlag holds the first
// failure.
void TfrmSA56004::autoWritePair(uint8_t highReg, uint8_t high, uint8_t lowReg, uint8_t low)
{
    if (chbAutoWrite->isChecked()) {
        ErrorFlag = WriteRegisterByte(highReg, high);
        if (ErrorFlag == Success)
            ErrorFlag = WriteRegisterByte(lowReg, low);
    }
    if (ErrorFlag != Success)
        ResetAutoWrite();
}

// ---- status, temperatures, configuration -----------------------------------------------------------------

void TfrmSA56004::cmbAddressChange()
{
    // value_or keeps the previous address when the combo yields none.
    DeviceAddress = cmbAddress->address().value_or(DeviceAddress);
}

void TfrmSA56004::btnReadStatusClick()
{
    if (readRegister(0x02) != Success)
        return;
    grbStatus->setTitle(QStringLiteral("Status Byte (0x02) = 0x") + hex2(ReplyBuffer[1]));
    // Set bits show in red in both panels.
    sensor::showFlags(m_statusBoxes, sensor::kMonitorStatusFlags, ReplyBuffer[1], FlagColour::RedWhenSet);
    sensor::showFlags(m_criticalBoxes, kCriticalFlags, ReplyBuffer[1], FlagColour::RedWhenSet);
}

void TfrmSA56004::btnReadLocalTempClick()
{
    // ErrorFlag becomes 1 on either failure; TimerTimer checks it to decide whether cyclic reading
    // goes on.
    ErrorFlag = 0;
    if (readRegister(0x00) != Success) {
        ErrorFlag = 1;
        return;
    }
    // Copied out before the second read overwrites ReplyBuffer[1].
    const uint8_t high = ReplyBuffer[1];
    if (readRegister(0x22) != Success) {
        ErrorFlag = 1;
        return;
    }
    const uint8_t low = ReplyBuffer[1];
    // Both raw bytes are shown, followed by their combined value in eighths of a degree.
    lblLTHB->setText(QStringLiteral("LTHB=0x") + hex2(high));
    lblLTLB->setText(QStringLiteral("LTLB=0x") + hex2(low));
    lblTempLocal->setText(QStringLiteral("Local Temperature =") + pairText(high, low) + kDegrees);
    ErrorFlag = 0;
}

void TfrmSA56004::btnRemoteTempClick()
{
    // Same pattern on 0x01 and 0x10; on success, ErrorFlag is left as it was found.
    if (readRegister(0x01) != Success) {
        ErrorFlag = 1;
        return;
    }
    const uint8_t high = ReplyBuffer[1];
    if (readRegister(0x10) != Success) {
        ErrorFlag = 1;
        return;
    }
    const uint8_t low = ReplyBuffer[1];
    lblRTHB->setText(QStringLiteral("RTHB=0x") + hex2(high));
    lblRTLB->setText(QStringLiteral("RTLB=0x") + hex2(low));
    lblTempRET->setText(QStringLiteral("Remote Temperature=") + pairText(high, low) + kDegrees);
}

void TfrmSA56004::UpdateCON(uint8_t value)
{
    grbConfig->setTitle(QStringLiteral("Configuration = 0x") + hex2(value));
    // The shadow is replaced by the shown byte, so a later click edits the value that was read or
    // displayed.
    ConfigurationByte = value;
    sensor::showFlags({chbWCM, chbWCRS, chbRTCRIT, chbLTCRIT, chbFault}, kConfigFlags, value, FlagColour::RedWhenSet);
}

void TfrmSA56004::chbConClick(QCheckBox* Sender)
{
    // Example: ticking chbRTCRIT (tag 16) with ConfigurationByte at 0x40 gives 0x50, and unticking
    // it clears bit 4 back to 0x40.
    const uint8_t tag = uint8_t(Sender->property("Tag").toUInt());
    ConfigurationByte = Sender->isChecked() ? uint8_t(ConfigurationByte | tag) : uint8_t(ConfigurationByte & ~tag);
    UpdateCON(ConfigurationByte);
    // Its outcome changes neither the flag nor Auto Write.
    if (chbAutoWrite->isChecked())
        WriteRegisterByte(0x09, ConfigurationByte);
}

void TfrmSA56004::btnReadCONClick()
{
    // Bits without a box stay in the shadow and go back with it.
    if (readRegister(0x03) == Success)
        UpdateCON(ReplyBuffer[1]);
}

void TfrmSA56004::btnWriteCONClick()
{
    // Sends the shadow byte to write register 0x09 whatever Auto Write says; the status is not
    // kept in ErrorFlag.
    WriteRegisterByte(0x09, ConfigurationByte);
}

void TfrmSA56004::cmbCRChange()
{
    // With no selection (index -1), nothing is sent, yet ErrorFlag still decides below whether
    // Auto Write is reset.
    if (chbAutoWrite->isChecked() && cmbCR->currentIndex() >= 0)
        ErrorFlag = WriteRegisterByte(0x0A, uint8_t(cmbCR->currentIndex()));
    if (ErrorFlag != Success)
        ResetAutoWrite();
}

void TfrmSA56004::btnWriteCRClick()
{
    // A rate the list does not hold (read from the chip) is not written.
    if (cmbCR->currentIndex() >= 0)
        WriteRegisterByte(0x0A, uint8_t(cmbCR->currentIndex()));
}

void TfrmSA56004::btnReadCRClick()
{
    if (readRegister(0x04) != Success)
        return;
    // Only the low four bits pick the rate: 0x08 shows "16 Hz", and 12 is past the ten items, so
    // the selection is cleared to -1.
    const int rate = ReplyBuffer[1] & 0x0F;
    // Rates 10-15 name no item: the list then shows none.
    const QSignalBlocker block(cmbCR);
    cmbCR->setCurrentIndex(rate < cmbCR->count() ? rate : -1);
}

// ---- local limits ----------------------------------------------------------------------------------------------

void TfrmSA56004::spnLHSChange()
{
    lblLHS->setText(QStringLiteral("Local HIGH Setpoint=") + signedText(spnLHS->value()) + kDegrees);
    // The spin's 0..255 byte goes out unchanged; LHS is written to 0x0B and read from 0x05.
    autoWriteFlag(0x0B, uint8_t(spnLHS->value()));
}

void TfrmSA56004::spnLLSChange()
{
    lblLLS->setText(QStringLiteral("Local LOW Setpoint=") + signedText(spnLLS->value()) + kDegrees);
    autoWriteFlag(0x0C, uint8_t(spnLLS->value()));
}

void TfrmSA56004::btnReadLocalLimitsClick()
{
    // If the high limit read fails, the low limit at 0x06 is not read either.
    if (readRegister(0x05) != Success)
        return;
    setSpin(spnLHS, ReplyBuffer[1]);
    lblLHS->setText(QStringLiteral("Local HIGH Setpoint=") + signedText(ReplyBuffer[1]) + kDegrees);
    if (readRegister(0x06) != Success)
        return;
    setSpin(spnLLS, ReplyBuffer[1]);
    lblLLS->setText(QStringLiteral("Local LOW Setpoint=") + signedText(ReplyBuffer[1]) + kDegrees);
}

void TfrmSA56004::btnWriteLocalLimitsClick()
{
    // The low limit is sent only after the high one succeeded; ErrorFlag and Auto Write are left
    // alone.
    if (WriteRegisterByte(0x0B, uint8_t(spnLHS->value())) == Success)
        WriteRegisterByte(0x0C, uint8_t(spnLLS->value()));
}

// ---- remote limits and offset -------------------------------------------------------------------------------------

void TfrmSA56004::showRemoteLimit(QLabel* label, const QString& caption, const QSpinBox* high, const QSpinBox* low)
{
    // Both spins' values are combined and shown in degrees, e.g. a high byte of 70 with a low byte
    // of 0 gives the "70.000" form.
    label->setText(caption + pairText(high->value(), low->value()) + kDegrees);
}

void TfrmSA56004::spnRHSChange()
{
    showRemoteLimit(lblRHS, QStringLiteral("Remote HIGH Setpoint="), spnRHSHB, spnRHSLB);
    // The high byte goes to 0x0D and the low byte to 0x13; the label is updated even when Auto
    // Write is off.
    autoWritePair(0x0D, uint8_t(spnRHSHB->value()), 0x13, uint8_t(spnRHSLB->value()));
}

void TfrmSA56004::spnRLSChange()
{
    showRemoteLimit(lblRLS, QStringLiteral("Remote LOW Setpoint="), spnRLSHB, spnRLSLB);
    autoWritePair(0x0E, uint8_t(spnRLSHB->value()), 0x14, uint8_t(spnRLSLB->value()));
}

void TfrmSA56004::btnReadRemoteTempLimitsClick()
{
    // The high setpoints are read from 0x07 and 0x08 but written to 0x0D and 0x0E, while the low
    // bytes use 0x13 and 0x14 both ways.
    const struct {
        uint8_t high, low;
        QSpinBox *highSpin, *lowSpin;
        QLabel* label;
        QString caption;
    } pairs[] = {{0x07, 0x13, spnRHSHB, spnRHSLB, lblRHS, QStringLiteral("Remote HIGH Setpoint=")},
                 {0x08, 0x14, spnRLSHB, spnRLSLB, lblRLS, QStringLiteral("Remote LOW Setpoint=")}};
    // A failed read stops both pairs, and a pair is loaded only once both of its bytes have
    // arrived.
    for (const auto& p : pairs) {
        if (readRegister(p.high) != Success)
            break;
        const uint8_t high = ReplyBuffer[1];
        if (readRegister(p.low) != Success)
            break;
        // Bits below the top three are dropped to match the low spins' steps of 32: 0xE5 becomes
        // 0xE0.
        const uint8_t low = uint8_t(ReplyBuffer[1] & 0xE0);
        setSpin(p.highSpin, high);
        setSpin(p.lowSpin, low);
        p.label->setText(p.caption + pairText(high, low) + kDegrees);
    }
    // The status bar is refreshed once, whatever the outcome.
    host().pnlStatusBar().update();
}

void TfrmSA56004::btnWriteRemoteTempLimitsClick()
{
    // High bytes are sent first, then low bytes; the first failure ends the run with the later
    // registers unwritten.
    const std::pair<uint8_t, QSpinBox*> writes[] = {
        {0x0D, spnRHSHB}, {0x0E, spnRLSHB}, {0x13, spnRHSLB}, {0x14, spnRLSLB}};
    for (const auto& [reg, spin] : writes)
        if (WriteRegisterByte(reg, uint8_t(spin->value())) != Success)
            return;
}

void TfrmSA56004::spnRTOChange()
{
    ErrorFlag = 0;
    // The label is updated before the write, whether Auto Write is ticked or not.
    showRemoteLimit(lblRTO, QStringLiteral("Remote Temp Offset="), spnRTOHB, spnRTOLB);
    autoWritePair(0x11, uint8_t(spnRTOHB->value()), 0x12, uint8_t(spnRTOLB->value()));
}

void TfrmSA56004::btnReadRTOClick()
{
    if (readRegister(0x11) != Success)
        return;
    setSpin(spnRTOHB, ReplyBuffer[1]);
    if (readRegister(0x12) != Success)
        return;
    // The low byte is masked to its top three bits before loading, as for the remote limits.
    setSpin(spnRTOLB, ReplyBuffer[1] & 0xE0);
    showRemoteLimit(lblRTO, QStringLiteral("Remote Temp Offset="), spnRTOHB, spnRTOLB);
}

void TfrmSA56004::btnWriteRTOClick()
{
    // The status is kept in ErrorFlag, unlike the other Write buttons, but Auto Write is never
    // touched here.
    ErrorFlag = WriteRegisterByte(0x11, uint8_t(spnRTOHB->value()));
    if (ErrorFlag == Success)
        ErrorFlag = WriteRegisterByte(0x12, uint8_t(spnRTOLB->value()));
}

// ---- critical temperatures and hysteresis ------------------------------------------------------------------------

void TfrmSA56004::spnRCSChange()
{
    lblRCS->setText(QStringLiteral("T_CRIT=") + signedText(spnRCS->value()) + kDegrees);
    // Remote T_CRIT uses 0x19 for both reading and writing.
    autoWriteFlag(0x19, uint8_t(spnRCS->value()));
}

void TfrmSA56004::spnLCSChange()
{
    lblLCS->setText(QStringLiteral("T_CRIT=") + signedText(spnLCS->value()) + kDegrees);
    // Local T_CRIT uses 0x20 for both reading and writing.
    autoWriteFlag(0x20, uint8_t(spnLCS->value()));
}

void TfrmSA56004::btnReadRemoteT_CRITClick()
{
    if (readRegister(0x19) != Success)
        return;
    setSpin(spnRCS, ReplyBuffer[1]);
    lblRCS->setText(QStringLiteral("T_CRIT=") + signedText(ReplyBuffer[1]) + kDegrees);
}

void TfrmSA56004::btnReadT_CRITClick()
{
    if (readRegister(0x20) != Success)
        return;
    setSpin(spnLCS, ReplyBuffer[1]);
    lblLCS->setText(QStringLiteral("T_CRIT=") + signedText(ReplyBuffer[1]) + kDegrees);
}

void TfrmSA56004::btnWriteRemoteTCRITClick() { WriteRegisterByte(0x19, uint8_t(spnRCS->value())); }
void TfrmSA56004::btnWriteLocalTCRITClick() { WriteRegisterByte(0x20, uint8_t(spnLCS->value())); }

void TfrmSA56004::spnTHChange()
{
    // The label shows only the low five bits: a byte of 0x2A displays 10, while the whole byte is
    // written.
    lblTH->setText(QStringLiteral("Hysteresis=") + QString::number(spnTH->value() & 0x1F) + kDegrees);
    autoWriteFlag(0x21, uint8_t(spnTH->value()));
}

void TfrmSA56004::btnReadTHClick()
{
    if (readRegister(0x21) != Success)
        return;
    setSpin(spnTH, ReplyBuffer[1]);
    lblTH->setText(QStringLiteral("Hysteresis=") + QString::number(ReplyBuffer[1] & 0x1F) + kDegrees);
}

void TfrmSA56004::btnWriteTHClick() { WriteRegisterByte(0x21, uint8_t(spnTH->value())); }

// ---- alert mode, identification, one-shot --------------------------------------------------------------------------

void TfrmSA56004::chbAlertModeClick()
{
    // Ticked means comparator mode, written as 1 to 0xBF only while Auto Write is on; the status
    // goes unchecked.
    chbAlertMode->setText(chbAlertMode->isChecked() ? QStringLiteral("Comparator Mode") : QStringLiteral("Interrupt Mode"));
    if (chbAutoWrite->isChecked())
        WriteRegisterByte(0xBF, chbAlertMode->isChecked() ? 1 : 0);
}

void TfrmSA56004::btnReadIDClick()
{
    // RDR is read only after RMID succeeded.
    if (readRegister(0xFE) != Success)
        return;
    lblID->setText(QStringLiteral("RMID=0x") + hex2(ReplyBuffer[1]));
    if (readRegister(0xFF) != Success)
        return;
    lblRDR->setText(QStringLiteral("RDR=0x") + hex2(ReplyBuffer[1]));
}

void TfrmSA56004::btnOneShotClick()
{
    // A write of 0x00 to 0x0F; only the status is reported.
    WriteRegisterByte(0x0F, 0x00);
}

// ---- Write All, Auto Write ---------------------------------------------------------------------------------------------

void TfrmSA56004::btnWriteAllClick()
{
    const bool wasOn = chbAutoWrite->isChecked();
    // Unticked for the run, caption unchanged.
    chbAutoWrite->setChecked(false);
    // Values are taken before the loop runs. cmbCR gives -1 when nothing is selected, and that
    // entry is skipped below.
    const std::pair<uint8_t, int> writes[] = {
        {0x09, ConfigurationByte},   {0x0A, cmbCR->currentIndex()}, {0x0B, spnLHS->value()},
        {0x0C, spnLLS->value()},     {0x0D, spnRHSHB->value()},     {0x0E, spnRLSHB->value()},
        {0x11, spnRTOHB->value()},   {0x12, spnRTOLB->value()},     {0x13, spnRHSLB->value()},
        {0x14, spnRLSLB->value()},   {0x19, spnRCS->value()},       {0x20, spnLCS->value()},
        {0x21, spnTH->value()}};
    // Goes in order: configuration first, then the rate, the local limits, the remote high bytes,
    // the offset, the remote low bytes and the critical values, each to its write register.
    for (const auto& [reg, value] : writes) {
        if (value < 0)
            continue;   // no rate selected: nothing to write
        ErrorFlag = WriteRegisterByte(reg, uint8_t(value));
        if (ErrorFlag != Success) {
            // Auto Write stays off and says so.
            ResetAutoWrite();
            return;
        }
    }
    chbAlertModeClick();   // the caption only: Auto Write is off here
    // Restored only after every write succeeded; setChecked emits no clicked signal, so the
    // caption stays as it was before the run.
    chbAutoWrite->setChecked(wasOn);
}

void TfrmSA56004::chbAutoWriteClick()
{
    // Runs on user clicks only, so setChecked calls elsewhere leave the caption as it is.
    chbAutoWrite->setText(chbAutoWrite->isChecked() ? QStringLiteral("On") : QStringLiteral("Off"));
}

void TfrmSA56004::ResetAutoWrite()
{
    chbAutoWrite->setChecked(false);
    chbAutoWrite->setText(QStringLiteral("Off"));
    // The red caption marks that a write failure switched Auto Write off.
    sensor::setCaptionColour(chbAutoWrite, QString::fromLatin1(sensor::kRed));
}

// ---- cyclic read --------------------------------------------------------------------------------------------------------

void TfrmSA56004::setCyclic(bool running)
{
    // Keeps the flag, the timer and the button caption in step.
    CyclicRunning = running;
    if (running)
        Timer->start();
    else
        Timer->stop();
    sensor::showCyclicButton(btnCyclicRead, running);
}

void TfrmSA56004::btnCyclicReadClick()
{
    setCyclic(!CyclicRunning);
}

void TfrmSA56004::TimerTimer()
{
    // Stopped while the reads run, so that a failing adapter (and its
    // message box) cannot start the next tick meanwhile; it starts again
    // only after both reads succeeded.
    Timer->stop();
    // A failure left by an earlier transfer ends cyclic reading at the very first tick.
    if (ErrorFlag != Success) {
        setCyclic(false);
        return;
    }
    btnReadLocalTempClick();
    if (ErrorFlag == Success)
        btnRemoteTempClick();
    if (ErrorFlag != Success) {
        setCyclic(false);
        return;
    }
    // Restarted only if cyclic reading was not switched off during the reads, so the next tick
    // comes one interval after these reads end.
    if (CyclicRunning)
        Timer->start();
}

void TfrmSA56004::FormDeactivate()
{
    // Only stops; returning to the window does not restart cyclic reading.
    if (CyclicRunning)
        setCyclic(false);
}

} // namespace i2c
