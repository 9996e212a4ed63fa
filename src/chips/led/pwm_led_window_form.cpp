// Building the PWM LED driver windows' form: the mode boxes and their captions,
// the slider columns, lists and edits, and the wiring of the handlers.

#include "chips/led/pwm_led_window.h"

#include "chips/kit/brightness_column.h"
#include "chips/kit/kit_ui.h"
#include "chips/kit/led_output_list.h"
#include "chips/kit/window_parts.h"
#include "chips/led/constant_current_facts.h"
#include "chips/led/html_check_box.h"
#include "chips/led/pwm_led_registers.h"
#include "core/hex_text.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace i2c {

using namespace pwm_led;

namespace {
// Rich-text captions for HtmlCheckBox. The red ones mark the states where the oscillator is off,
// and green marks normal mode.
const char* const kSleepOn = "<FONT color=\"#FF0000\">Sleep enabled (oscillator off)</FONT>";
const char* const kLowPowerOn = "<FONT color=\"#FF0000\">Low power mode (oscillator off)</FONT>";
const char* const kNormal = "<FONT color=\"#008000\">Normal mode</FONT>";

// Hides and shows a label with the control it names.
class FollowsVisibility : public QObject {
public:
    // The filter is a child of the control, so it is deleted together with it.
    FollowsVisibility(QWidget* control, QWidget* label) : QObject(control), m_label(label)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // These events follow explicit hide and show calls on the control, so the label appears
        // and disappears with it.
        if (event->type() == QEvent::HideToParent)
            m_label->hide();
        else if (event->type() == QEvent::ShowToParent)
            m_label->show();
        // The event is never consumed; the control still receives it.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_label;
};

// Both tables are static, so the pointers that makeBox stores in m_boxes stay valid for the life
// of the program. Entries 0-4 are the MODE1 boxes and entries 5-8 are the MODE2 boxes, in the
// order buildMode1 and buildMode2 read them.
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
    // The low-power copy differs only in Sleep's set-on caption and OUTDRV's two clicked captions.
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
    // Records the box with its facts so that factsOf can find them later. The facts must outlive
    // the window.
    auto* box = new HtmlCheckBox(QString(), parent);
    box->setObjectName(QString::fromLatin1(facts.name));
    m_boxes.emplace_back(box, &facts);
    return box;
}

// A linear search. A box that makeBox did not create gets the first entry (Sleep), so m_boxes must
// not be empty.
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
    // Clicked captions are used after a user click, and set captions after the program sets the
    // box.
    box->setCaption(QString::fromUtf8(clicked ? (on ? f.clickedOn : f.clickedOff) : (on ? f.setOn : f.setOff)));
}

std::vector<HtmlCheckBox*> PwmLedWindow::mode1Boxes() const
{
    // MODE1 boxes in bit order, from bit 4 down to bit 0.
    return {chbSleep, chbSUB1, chbSUB2, chbSUB3, chbAllCall};
}

std::vector<HtmlCheckBox*> PwmLedWindow::mode2Boxes() const
{
    std::vector<HtmlCheckBox*> boxes{chbGroupControl, chbINVRT, chbOCH};
    // chbOUTDRV exists only when the profile has OUTNE.
    if (chbOUTDRV)
        boxes.push_back(chbOUTDRV);
    return boxes;
}

void PwmLedWindow::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    // The File menu is built only for profiles with an export header.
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

    // Without tabs, every group sits side by side and the reset button gets its own group. With
    // tabs, the subaddresses go under the mode boxes and the registers move into tabs.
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
        // There is one PWM tab per eight channels, then the group tab and the LED tab. With 16
        // channels that is two PWM tabs, and profile.tabs needs four names.
        const int pwmTabs = (m_profile.channels + 7) / 8;
        for (int t = 0; t < pwmTabs; ++t)
            pagRegisters->addTab(kit::scrolledPage(buildPwmColumns(8 * t, 8)), QString::fromLatin1(m_profile.tabs[size_t(t)]));
        auto* groupTab = new QWidget;
        auto* gl = new QHBoxLayout(groupTab);
        gl->addWidget(buildGroupColumns());
        // spnChase is left null when the profile has no chase register, and every user checks for
        // that.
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
        pagRegisters->addTab(kit::scrolledPage(groupTab), QString::fromLatin1(m_profile.tabs[size_t(pwmTabs)]));
        auto* ledTab = new QWidget;
        (new QVBoxLayout(ledTab))->addWidget(buildLedOutputs());
        pagRegisters->addTab(kit::scrolledPage(ledTab), QString::fromLatin1(m_profile.tabs[size_t(pwmTabs + 1)]));
        body->addWidget(pagRegisters, 1);
    }
    outer->addLayout(body, 1);
}

QWidget* PwmLedWindow::buildTopPanel()
{
    auto* panel = new QWidget(this);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    // Only address-byte windows pad the text when the edit loses focus.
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
    // Windows without tabs place this button in their Software Reset group instead.
    if (!m_profile.tabs.empty())
        l->addWidget(btnSoftwareReset);
    l->addStretch(1);
    return panel;
}

QGroupBox* PwmLedWindow::buildMode1()
{
    const auto& facts = *boxFactsFor(m_profile.lowPowerCaptions);
    // The boxes start from the bits of 0x91: Sleep (bit 4) and All Call (bit 0) ticked, SUB1-3
    // unticked.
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
    // Three boxes, or four with OUTDRV; box i uses facts entry 5 + i.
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
        // In both wordings, the index equals the OUTNE value from 0 to 2.
        if (m_profile.outne == PwmProfile::Outne::Bits)
            cmbOUTNE->addItems({QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("10")});
        else
            cmbOUTNE->addItems({QStringLiteral("When OE=1, LEDn=0"), QStringLiteral("When OE=1, LEDn=1 when OUTDRV=1"),
                                QStringLiteral("When OE=1, LEDn=high-impedance")});
        // Index 1 is OUTNE 01, the power-on value.
        cmbOUTNE->setCurrentIndex(1);
        // Parented to the list, so the label hides and shows with it.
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
    // Columns are appended in channel order, so trbDC(n) is ChannelSliders[n]. The Tag property
    // holds the channel number.
    for (int n = first; n < first + count; ++n) {
        auto* col =
            new kit::BrightnessColumn(QStringLiteral("PWM%1").arg(n), w, 255, 16, m_profile.stepBorder);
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
    // The values are set before connectHandlers runs, so nothing is sent.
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
    // Position 0 gives (0 + 1) / 24 = 0.04 sec, the same text trbGRPFREQChange would show.
    colGRPFREQ = column(QStringLiteral("GRPFREQ"), 0, QStringLiteral("0.04 sec"));
    // 255 / 256 is 99.61%.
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
    // Up to eight lists per grid column. With 16 channels, LED0 is at row 7 of column 0, LED7 at
    // row 0, and LED8 at row 7 of column 1.
    const int rows = std::min(m_profile.channels, 8);
    for (int n = 0; n < m_profile.channels; ++n) {
        auto* list = new kit::LedOutputList(n, m_profile.wording, grbLEDOUT);
        list->setCurrentIndex(0);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The highest LED of a column at its top.
        l->addWidget(list, rows - 1 - n % rows, n / rows);
        cmbLED.push_back(list);
    }
    // The stretch row below the lists keeps them at the top.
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
        // Each edit starts at its power-on subaddress, and its Tag holds its register number.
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
    // channel must be less than the number of columns built.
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

} // namespace i2c
