#include "chips/led/pwm_led_window.h"

#include "chips/kit/brightness_column.h"
#include "chips/kit/hex_key_filter.h"
#include "chips/kit/kit_ui.h"
#include "chips/kit/led_output_list.h"
#include "chips/kit/window_parts.h"
#include "chips/led/constant_current_facts.h"
#include "chips/led/html_check_box.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/led_fields.h"
#include "core/number_text.h"
#include "core/status.h"
#include "i2c/bus/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"
#include "widgets/services.h"
#include "widgets/window_registry.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace i2c {

namespace {
constexpr uint8_t kMode1 = 0x00;
constexpr uint8_t kMode2 = 0x01;
constexpr uint8_t kPwm0 = 0x02;
constexpr uint8_t kAllRegisters = 0x80;   // control byte: auto-increment over every register
constexpr uint8_t kMode1PowerOn = 0x91;
constexpr uint8_t kMode2PowerOn = 0x05;
constexpr std::array<uint8_t, 4> kSubaddressPowerOn{0xE2, 0xE4, 0xE8, 0xE0};
// The software-reset call every chip of the family answers.
constexpr uint8_t kSoftwareResetAddress = 0x06;
constexpr uint8_t kSoftwareReset1 = 0xA5;
constexpr uint8_t kSoftwareReset2 = 0x5A;

const char* const kSleepOn = "<FONT color=\"#FF0000\">Sleep enabled (oscillator off)</FONT>";
const char* const kLowPowerOn = "<FONT color=\"#FF0000\">Low power mode (oscillator off)</FONT>";
const char* const kNormal = "<FONT color=\"#008000\">Normal mode</FONT>";

// Hides and shows a label with the control it names.
class FollowsVisibility : public QObject {
public:
    FollowsVisibility(QWidget* control, QWidget* label) : QObject(control), m_label(label)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::HideToParent)
            m_label->hide();
        else if (event->type() == QEvent::ShowToParent)
            m_label->show();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_label;
};

QWidget* scrolled(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}
} // namespace


namespace {
const std::vector<PwmLedWindow::BoxFacts>* boxFactsFor(bool lowPower);
}

PwmLedWindow::PwmLedWindow(Host& host, I2cBus& bus, const PwmProfile& profile, QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus), m_profile(profile)
{
    setObjectName(QString::fromLatin1(profile.formName));
    setWindowTitle(QString::fromLatin1(profile.formCaption));
    LEDOUTShadow.assign(size_t((profile.channels + 3) / 4), 0);
    if (profile.state == PwmProfile::State::Image) {
        RegisterImage.assign(size_t(profile.registers), 0);
        RegisterImage[kMode1] = kMode1PowerOn;
        RegisterImage[kMode2] = kMode2PowerOn;
        RegisterImage[profile.grppwm] = 0xFF;
        for (size_t i = 0; i < 4; ++i)
            RegisterImage[profile.subadr1 + i] = kSubaddressPowerOn[i];
    }
    buildControls();
    connectHandlers();
    new kit::HexKeyFilter(this);
}

// ---- facts ---------------------------------------------------------------------------

namespace {
const std::vector<PwmLedWindow::BoxFacts>* boxFactsFor(bool lowPower)
{
    using F = PwmLedWindow::BoxFacts;
    static const std::vector<F> family{
        {"chbSleep", kMode1, 4, kSleepOn, kNormal, kSleepOn, kNormal},
        {"chbSUB1", kMode1, 3, "Responds to subaddress 1", "Does not respond to subaddress 1",
         "Responds to subaddress 1", "Does not respond to subaddress 1"},
        {"chbSUB2", kMode1, 2, "Responds to subaddress 2", "Does not respond to subaddress 2",
         "Responds to subaddress 2", "Does not respond to subaddress 2"},
        {"chbSUB3", kMode1, 1, "Responds to subaddress 3", "Does not respond to subaddress 3",
         "Responds to subaddress 3", "Does not respond to subaddress 3"},
        {"chbAllCall", kMode1, 0, "Responds to All Call addresses", "Does not respond to All Call addresses",
         "Responds to All Call addresses", "Does not respond to All Call addresses"},
        {"chbGroupControl", kMode2, 5, "Group control = blinking", "Group control = dimming",
         "Group control = blinking", "Group control = dimming"},
        {"chbINVRT", kMode2, 4, "Outputs inverted", "Outputs not inverted", "Outputs inverted",
         "Outputs not inverted"},
        {"chbOCH", kMode2, 3, "Outputs change on ACK", "Outputs changed on STOP", "Outputs changed on ACK",
         "Outputs change on STOP"},
        {"chbOUTDRV", kMode2, 2, "Totem pole outputs", "Open-drain outputs", "Totem pole outputs",
         "Open-drain outputs"},
    };
    static const std::vector<F> lowPowerTexts = [] {
        std::vector<F> f = family;
        f[0].setOn = kLowPowerOn;
        f[8].clickedOn = "Outputs are totem-pole";
        f[8].clickedOff = "Outputs are open-drain";
        return f;
    }();
    return lowPower ? &lowPowerTexts : &family;
}
} // namespace

// ---- building ---------------------------------------------------------------------------

HtmlCheckBox* PwmLedWindow::makeBox(const BoxFacts& facts, QWidget* parent)
{
    auto* box = new HtmlCheckBox(QString(), parent);
    box->setObjectName(QString::fromLatin1(facts.name));
    m_boxes.emplace_back(box, &facts);
    return box;
}

const PwmLedWindow::BoxFacts& PwmLedWindow::factsOf(HtmlCheckBox* box) const
{
    for (const auto& [b, facts] : m_boxes)
        if (b == box)
            return *facts;
    return *m_boxes.front().second;
}

void PwmLedWindow::setBoxCaption(HtmlCheckBox* box, bool clicked)
{
    const BoxFacts& f = factsOf(box);
    const bool on = box->isChecked();
    box->setCaption(QString::fromUtf8(clicked ? (on ? f.clickedOn : f.clickedOff) : (on ? f.setOn : f.setOff)));
}

std::vector<HtmlCheckBox*> PwmLedWindow::mode1Boxes() const
{
    return {chbSleep, chbSUB1, chbSUB2, chbSUB3, chbAllCall};
}

std::vector<HtmlCheckBox*> PwmLedWindow::mode2Boxes() const
{
    std::vector<HtmlCheckBox*> boxes{chbGroupControl, chbINVRT, chbOCH};
    if (chbOUTDRV)
        boxes.push_back(chbOUTDRV);
    return boxes;
}

void PwmLedWindow::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    if (m_profile.exportHeader) {
        buildFileMenu();
        outer->setMenuBar(mnuMain);
    }
    outer->addWidget(buildTopPanel());

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildMode1());
    left->addWidget(buildMode2());
    body->addLayout(left);

    if (m_profile.tabs.empty()) {
        auto* right = new QVBoxLayout;
        auto* pwmRow = new QHBoxLayout;
        auto* pwm = new QGroupBox(QStringLiteral("PWM Registers"), this);
        pwm->setObjectName(QStringLiteral("grbPWM1"));
        (new QHBoxLayout(pwm))->addWidget(buildPwmColumns(0, m_profile.channels));
        pwmRow->addWidget(pwm);
        pwmRow->addStretch(1);
        right->addLayout(pwmRow, 1);
        auto* lower = new QHBoxLayout;
        auto* group = new QGroupBox(QStringLiteral("Group Registers"), this);
        group->setObjectName(QStringLiteral("GroupBox2"));
        (new QHBoxLayout(group))->addWidget(buildGroupColumns());
        lower->addWidget(group);
        lower->addWidget(buildLedOutputs(), 0, Qt::AlignTop);
        auto* subs = new QVBoxLayout;
        subs->addWidget(buildSubaddresses());
        auto* reset = new QGroupBox(QStringLiteral("Software Reset"), this);
        reset->setObjectName(QStringLiteral("GroupBox1"));
        (new QHBoxLayout(reset))->addWidget(btnSoftwareReset);
        subs->addWidget(reset);
        subs->addStretch(1);
        lower->addLayout(subs);
        lower->addStretch(1);
        right->addLayout(lower);
        body->addLayout(right, 1);
        left->addStretch(1);
    } else {
        left->addWidget(buildSubaddresses());
        left->addStretch(1);
        pagRegisters = new QTabWidget(this);
        pagRegisters->setObjectName(QStringLiteral("pagRegisters"));
        pagRegisters->setUsesScrollButtons(true);
        const int pwmTabs = (m_profile.channels + 7) / 8;
        for (int t = 0; t < pwmTabs; ++t)
            pagRegisters->addTab(scrolled(buildPwmColumns(8 * t, 8)), QString::fromLatin1(m_profile.tabs[size_t(t)]));
        auto* groupTab = new QWidget;
        auto* gl = new QHBoxLayout(groupTab);
        gl->addWidget(buildGroupColumns());
        if (m_profile.chase >= 0) {
            auto* chase = new QVBoxLayout;
            chase->addWidget(new QLabel(QStringLiteral("Chase Sequence"), groupTab));
            spnChase = new QSpinBox(groupTab);
            spnChase->setObjectName(QStringLiteral("spnChase"));
            spnChase->setRange(0, 96);
            spnChase->setValue(0);
            chase->addWidget(spnChase);
            btnSendChase = kit::makeButton(groupTab, QStringLiteral("btnSendChase"), QStringLiteral("Send Chase"));
            chase->addWidget(btnSendChase);
            chase->addStretch(1);
            gl->addLayout(chase);
        }
        gl->addStretch(1);
        pagRegisters->addTab(scrolled(groupTab), QString::fromLatin1(m_profile.tabs[size_t(pwmTabs)]));
        auto* ledTab = new QWidget;
        (new QVBoxLayout(ledTab))->addWidget(buildLedOutputs());
        pagRegisters->addTab(scrolled(ledTab), QString::fromLatin1(m_profile.tabs[size_t(pwmTabs + 1)]));
        body->addWidget(pagRegisters, 1);
    }
    outer->addLayout(body, 1);
}

QWidget* PwmLedWindow::buildTopPanel()
{
    auto* panel = new QWidget(this);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    edtAddress = kit::makeByteEdit(panel, QStringLiteral("edtAddress"), QStringLiteral("C0"),
                                   m_profile.address == PwmProfile::Address::DeviceAddressByte ? HexEdit::ExitRule::Pad
                                                                                               : HexEdit::ExitRule::None);
    edtAddress->setExitDefault(QStringLiteral("C0"));
    l->addWidget(kit::makeAddressGroup(panel, edtAddress));
    const kit::AutoPanel autoPanel = kit::makeAutoPanel(panel, QStringLiteral("chbAutoWrite"));
    chbAutoWrite = autoPanel.box;
    chbAutoWrite->setToolTip(QStringLiteral("Send any changes immediately to device"));
    l->addWidget(autoPanel.panel);
    btnWriteAll = kit::makeButton(panel, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = kit::makeButton(panel, QStringLiteral("btnReadAll"), QStringLiteral("Read All"));
    l->addWidget(btnWriteAll);
    l->addWidget(btnReadAll);
    btnSoftwareReset = kit::makeButton(panel, QString::fromLatin1(m_profile.resetButton),
                                       QString::fromLatin1(m_profile.resetCaption), QStringLiteral("Send Reset"));
    if (!m_profile.tabs.empty())
        l->addWidget(btnSoftwareReset);
    l->addStretch(1);
    return panel;
}

QGroupBox* PwmLedWindow::buildMode1()
{
    const auto& facts = *boxFactsFor(m_profile.lowPowerCaptions);
    grbMode1 = new QGroupBox(cc::modeCaption(1, kMode1PowerOn), this);
    grbMode1->setObjectName(QStringLiteral("grbMode1"));
    auto* l = new QVBoxLayout(grbMode1);
    lblAutoIncrement = new QLabel(QStringLiteral("Auto-Increment: All registers"), grbMode1);
    lblAutoIncrement->setObjectName(QStringLiteral("lblAutoIncrement"));
    l->addWidget(lblAutoIncrement);
    HtmlCheckBox** boxes[] = {&chbSleep, &chbSUB1, &chbSUB2, &chbSUB3, &chbAllCall};
    for (size_t i = 0; i < 5; ++i) {
        *boxes[i] = makeBox(facts[i], grbMode1);
        (*boxes[i])->setChecked((kMode1PowerOn >> facts[i].bit) & 1);
        setBoxCaption(*boxes[i], false);
        l->addWidget(*boxes[i]);
    }
    return grbMode1;
}

QGroupBox* PwmLedWindow::buildMode2()
{
    const auto& facts = *boxFactsFor(m_profile.lowPowerCaptions);
    grbMode2 = new QGroupBox(cc::modeCaption(2, kMode2PowerOn), this);
    grbMode2->setObjectName(QStringLiteral("grbMode2"));
    auto* l = new QVBoxLayout(grbMode2);
    const bool outputEnable = m_profile.outne != PwmProfile::Outne::None;
    HtmlCheckBox** boxes[] = {&chbGroupControl, &chbINVRT, &chbOCH, &chbOUTDRV};
    for (size_t i = 0; i < (outputEnable ? 4u : 3u); ++i) {
        *boxes[i] = makeBox(facts[5 + i], grbMode2);
        (*boxes[i])->setChecked((kMode2PowerOn >> facts[5 + i].bit) & 1);
        setBoxCaption(*boxes[i], false);
        l->addWidget(*boxes[i]);
    }
    if (outputEnable) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("OUTNE"), grbMode2);
        label->setObjectName(QStringLiteral("lblOUTNE"));
        cmbOUTNE = new QComboBox(grbMode2);
        cmbOUTNE->setObjectName(QStringLiteral("cmbOUTNE"));
        if (m_profile.outne == PwmProfile::Outne::Bits)
            cmbOUTNE->addItems({QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("10")});
        else
            cmbOUTNE->addItems({QStringLiteral("When OE=1, LEDn=0"), QStringLiteral("When OE=1, LEDn=1 when OUTDRV=1"),
                                QStringLiteral("When OE=1, LEDn=high-impedance")});
        cmbOUTNE->setCurrentIndex(1);
        new FollowsVisibility(cmbOUTNE, label);
        row->addWidget(label);
        row->addWidget(cmbOUTNE, 1);
        l->addLayout(row);
    }
    return grbMode2;
}

QWidget* PwmLedWindow::buildPwmColumns(int first, int count)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    for (int n = first; n < first + count; ++n) {
        auto* col = new kit::BrightnessColumn(QStringLiteral("PWM%1").arg(n), w);
        col->setObjectName(QStringLiteral("colPWM%1").arg(n));
        col->nameText()->setObjectName(QStringLiteral("stPWM%1").arg(n));
        col->hexText()->setObjectName(QStringLiteral("lblPWM%1").arg(n));
        col->slider()->setObjectName(QStringLiteral("trbDC%1").arg(n));
        col->valueText()->setObjectName(QStringLiteral("stcDC%1").arg(n));
        col->slider()->setProperty("Tag", n);
        l->addWidget(col);
        ChannelSliders.push_back(col);
    }
    l->addStretch(1);
    return w;
}

QWidget* PwmLedWindow::buildGroupColumns()
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    auto column = [&](const QString& name, int position, const QString& value) {
        auto* col = new kit::BrightnessColumn(name, w);
        col->setObjectName(QStringLiteral("col") + name);
        col->slider()->setObjectName(QStringLiteral("trb") + name);
        col->hexText()->setObjectName(QStringLiteral("lbl") + name);
        col->valueText()->setObjectName(QStringLiteral("edt") + name);
        col->slider()->setValue(position);
        col->hexText()->setText(cc::hexText(position));
        col->valueText()->setText(value);
        l->addWidget(col);
        return col;
    };
    colGRPFREQ = column(QStringLiteral("GRPFREQ"), 0, QStringLiteral("0.04 sec"));
    colGRPPWM = column(QStringLiteral("GRPPWM"), 255, QStringLiteral("99.61%"));
    return w;
}

QGroupBox* PwmLedWindow::buildLedOutputs()
{
    grbLEDOUT = new QGroupBox(QStringLiteral("LED Driver Outputs"), this);
    grbLEDOUT->setObjectName(QStringLiteral("grbLEDOUT"));
    if (m_profile.ledoutCaption)
        showLedoutCaption(0);
    auto* l = new QGridLayout(grbLEDOUT);
    const int rows = std::min(m_profile.channels, 8);
    for (int n = 0; n < m_profile.channels; ++n) {
        auto* list = new kit::LedOutputList(n, m_profile.wording, grbLEDOUT);
        list->setCurrentIndex(0);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The highest LED of a column at its top.
        l->addWidget(list, rows - 1 - n % rows, n / rows);
        cmbLED.push_back(list);
    }
    l->setRowStretch(rows, 1);
    return grbLEDOUT;
}

QGroupBox* PwmLedWindow::buildSubaddresses()
{
    auto* group = new QGroupBox(QStringLiteral("Subaddresses (SUBADRx)"), this);
    group->setObjectName(QStringLiteral("GroupBox4"));
    auto* l = new QGridLayout(group);
    const char* labels[] = {"SUBADR1", "SUBADR2", "SUBADR3", "ALLCALLADR"};
    const char* names[] = {"edtSUBADR1", "edtSUBADR2", "edtSUBADR3", "edtAllCall"};
    for (int i = 0; i < 4; ++i) {
        HexEdit* e = kit::makeByteEdit(group, QString::fromLatin1(names[i]),
                                       QString::fromStdString(core::hexByte(kSubaddressPowerOn[size_t(i)])),
                                       HexEdit::ExitRule::None);
        e->setProperty("Tag", m_profile.subadr1 + i);
        l->addWidget(new QLabel(QString::fromLatin1(labels[i]), group), i, 0);
        l->addWidget(e, i, 1);
        edtSUBADR[size_t(i)] = e;
    }
    return group;
}

void PwmLedWindow::buildFileMenu()
{
    mnuExport = new QAction(QStringLiteral("Export Register Data"), this);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    connect(mnuExport, &QAction::triggered, this, &PwmLedWindow::mnuExportClick);
    const kit::FileMenu m = kit::makeFileMenu(this, {mnuExport});
    mnuMain = m.bar;
    mnuFile = m.file;
    mnuClose = m.close;
    mnuCloseAll = m.closeAll;
    mnuExit = m.exit;
}

void PwmLedWindow::connectHandlers()
{
    // User signals only: values the program sets (Read All, reset) run
    // the slider and edit handlers, never the box and list ones.
    connect(edtAddress, &HexEdit::left, this, &PwmLedWindow::edtAddressExit);
    connect(chbAutoWrite, &QCheckBox::clicked, this, &PwmLedWindow::chbAutoWriteClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &PwmLedWindow::btnWriteAllClick);
    connect(btnReadAll, &QPushButton::clicked, this, &PwmLedWindow::btnReadAllClick);
    connect(btnSoftwareReset, &QPushButton::clicked, this, &PwmLedWindow::btnSoftwareResetClick);
    for (int n = 0; n < m_profile.channels; ++n)
        connect(trbDC(n), &QSlider::valueChanged, this, [this, n] { trbDCChange(n); });
    connect(trbGRPPWM(), &QSlider::valueChanged, this, &PwmLedWindow::trbGRPPWMChange);
    connect(trbGRPFREQ(), &QSlider::valueChanged, this, &PwmLedWindow::trbGRPFREQChange);
    std::vector<HtmlCheckBox*> boxes = mode1Boxes();
    // The PCA9626's MODE2 boxes have no handler: their state goes out with Write All.
    if (m_profile.state != PwmProfile::State::Controls)
        for (HtmlCheckBox* b : mode2Boxes())
            boxes.push_back(b);
    for (HtmlCheckBox* box : boxes)
        connect(box, &HtmlCheckBox::clicked, this, [this, box] { modeBoxClick(box); });
    if (cmbOUTNE)
        connect(cmbOUTNE, &QComboBox::activated, this, &PwmLedWindow::cmbOUTNEChange);
    for (int n = 0; n < m_profile.channels; ++n)
        connect(cmbLED[size_t(n)], &QComboBox::activated, this, [this, n] { cmbLEDOUTChange(n / 4); });
    for (int i = 0; i < 4; ++i)
        connect(edtSUBADR[size_t(i)], &QLineEdit::textChanged, this, [this, i] { edtSUBADRChange(i); });
    if (spnChase) {
        connect(spnChase, &QSpinBox::valueChanged, this, &PwmLedWindow::spnChaseChange);
        connect(btnSendChase, &QPushButton::clicked, this, &PwmLedWindow::btnSendChaseClick);
    }
}

QSlider* PwmLedWindow::trbDC(int channel) const
{
    return ChannelSliders[size_t(channel)]->slider();
}

QSlider* PwmLedWindow::trbGRPPWM() const
{
    return colGRPPWM->slider();
}

QSlider* PwmLedWindow::trbGRPFREQ() const
{
    return colGRPFREQ->slider();
}

// ---- bus -------------------------------------------------------------------------------

std::optional<uint8_t> PwmLedWindow::address()
{
    if (m_profile.address == PwmProfile::Address::DeviceAddressByte)
        return DeviceAddress;
    const auto value = edtAddress->checkedByte(host().services());
    if (!value)
        return std::nullopt;
    return core::i2c::writeAddress(*value);
}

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

void PwmLedWindow::ResetAutoWrite()
{
    chbAutoWrite->setAutoWrite(false);
}

// ---- handlers ----------------------------------------------------------------------------

void PwmLedWindow::edtAddressExit()
{
    if (m_profile.address == PwmProfile::Address::DeviceAddressByte) {
        // The exit rule has padded the text ("" -> "C0", "7" -> "07"); the
        // text stays as it is, the address loses its read bit.
        if (const auto value = edtAddress->byteValue())
            DeviceAddress = core::i2c::writeAddress(*value);
        return;
    }
    if (const auto value = edtAddress->checkedByte(host().services()))
        edtAddress->setByte(core::i2c::writeAddress(*value));
}

void PwmLedWindow::chbAutoWriteClick()
{
    // AutoWriteBox has set its caption from the state; nothing is sent.
}

void PwmLedWindow::showSlider(kit::BrightnessColumn* column, const char* unit)
{
    const int position = column->slider()->value();
    column->hexText()->setText(cc::hexText(position));
    column->valueText()->setText(cc::dutyText(position) + QString::fromLatin1(unit));
}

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
    colGRPFREQ->valueText()->setText(core::numberText((position + 1) / 24.0, 5, 2) + QStringLiteral(" sec"));
    if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[m_profile.grpfreq] = uint8_t(position);
    writeControl(m_profile.grpfreq, uint8_t(position), true);
}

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
    uint8_t& mode = image ? RegisterImage[facts.reg] : (facts.reg == kMode1 ? Mode1Shadow : Mode2Shadow);
    mode = box->isChecked() ? uint8_t(mode | (1 << facts.bit)) : uint8_t(mode & ~(1 << facts.bit));
    if (image && box == chbOUTDRV && !box->isChecked())
        mode &= 0x3F;
    if (facts.reg == kMode1)
        showMode1Caption(mode);
    else
        showMode2Caption(mode);
    writeControl(facts.reg, mode, false);
}

void PwmLedWindow::cmbOUTNEChange()
{
    const bool image = m_profile.state == PwmProfile::State::Image;
    uint8_t& mode = image ? RegisterImage[kMode2] : Mode2Shadow;
    const int index = std::max(cmbOUTNE->currentIndex(), 0);
    mode = uint8_t((mode & (image ? 0x3C : 0xFC)) | index);
    showMode2Caption(mode);
    writeControl(kMode2, mode, false);
}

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
    if (m_profile.state == PwmProfile::State::Shadows)
        LEDOUTShadow[size_t(k)] = value;
    else if (m_profile.state == PwmProfile::State::Image)
        RegisterImage[reg] = value;
    if (m_profile.ledoutCaption)
        showLedoutCaption(value);
    writeControl(reg, value, false);
}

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
    writeControl(uint8_t(m_profile.chase), uint8_t(spnChase->value()), false);
}

void PwmLedWindow::btnSendChaseClick()
{
    // Sent whether or not Auto Write is on; the status shows, Auto Write stays.
    if (const auto a = address())
        m_bus.I2CWriteByte(*a, uint8_t(m_profile.chase), uint8_t(spnChase->value()));
}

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
        std::vector<uint8_t> reply(size_t(m_profile.writeAllReply), 0);
        const int got = host().UsbBulkRead(m_profile.writeAllReply, reply.data());
        status = core::replyStatus(reply.data(), got, 0);
    }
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
    const I2cBus::Reply r = m_bus.transact(core::i2c::writeRead(*a, {kAllRegisters}, uint16_t(count)), count);
    if (int(r.data.size()) == count)
        UpdateControls(r.data.data());
    host().ErrorMessage(r.status);
}

void PwmLedWindow::setSubaddressText(int i, uint8_t value)
{
    // A new text runs the edit's change handler, as the edit would.
    edtSUBADR[size_t(i)]->setText(QString::fromStdString(core::hexByte(value)));
}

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
    if (m_profile.ledoutCaption)
        showLedoutCaption(LEDOUTShadow[0]);
    for (int i = 0; i < 4; ++i)
        setSubaddressText(i, ReadData[m_profile.subadr1 + i]);
}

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
        for (int n = 0; n < m_profile.channels; ++n)
            trbDC(n)->setValue(0);
        // The GRPPWM handler runs even when the slider already stood at 255.
        if (trbGRPPWM()->value() == 255)
            trbGRPPWMChange();
        else
            trbGRPPWM()->setValue(255);
        trbGRPFREQ()->setValue(0);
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

void PwmLedWindow::mnuExportClick()
{
    kit::exportRegisters(host(), m_profile.exportHeader, [this]() -> std::optional<kit::RegisterValues> {
        const auto data = GetRegisterData();
        if (!data)
            return std::nullopt;
        kit::RegisterValues lines;
        for (size_t i = 0; i < data->size(); ++i)
            lines.emplace_back(uint8_t(i), (*data)[i]);
        return lines;
    });
}

void PwmLedWindow::mnuCloseClick()
{
    closeOwnWindow();
}

void PwmLedWindow::mnuCloseAllClick()
{
    closeAllWindows();
}

void PwmLedWindow::mnuExitClick()
{
    exitProgram();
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

void registerPwmLedWindows(WindowRegistry& registry, I2cBus& bus)
{
    auto* b = &bus;
    registry.add(QStringLiteral("TfrmPCA9634"), [b](Host& h) { return new TfrmPCA9634(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9633"), [b](Host& h) { return new TfrmPCA9633(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9635"), [b](Host& h) { return new TfrmPCA9635(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9626"), [b](Host& h) { return new TfrmPCA9626(h, *b); });
}

} // namespace i2c
