// The PCA9955A window's "Gradation Control" page: registers 0x28-0x3E of
// the chip's gradation engine.

#include "chips/led/frm_pca9955a.h"

#include "core/gradation.h"
#include "core/led_fields.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace i2c {

namespace {
namespace gr = core::gradation;

// Group g's four registers start at 0x28 + 4g, in the order ramp, step, hold, IREF. For example,
// group 2 uses 0x30, 0x31, 0x32 and 0x33, so groups 0-3 fill 0x28-0x37.
constexpr uint8_t kGroupBase = 0x28;
// GRAD_MODE_SEL0 and GRAD_MODE_SEL1 are kModeSel0 + i: 0x38 and 0x39.
constexpr uint8_t kModeSel0 = 0x38;
// Four GRAD_GRP_SEL registers, 0x3A-0x3D, each hold the group field of four LEDs. LED n sits in
// 0x3A + n / 4.
constexpr uint8_t kGroupSel0 = 0x3A;
// Bit 2g is the single-shot/continuous choice of group g, and bit 2g+1 is its start/stop, as
// gradCntlCaption labels them.
constexpr uint8_t kGradCntl = 0x3E;

uint8_t rampReg(int g) { return uint8_t(kGroupBase + 4 * g); }
uint8_t stepReg(int g) { return uint8_t(kGroupBase + 4 * g + 1); }
uint8_t holdReg(int g) { return uint8_t(kGroupBase + 4 * g + 2); }
uint8_t irefReg(int g) { return uint8_t(kGroupBase + 4 * g + 3); }

// Upper-case hex with an h suffix and no zero padding. For example, 0x2C gives "2Ch" and 0x05
// gives "5h".
QString regName(uint8_t reg)
{
    return QString::number(reg, 16).toUpper() + u'h';
}

QString boxCaption(const char* on, const char* off, bool ticked)
{
    return QString::fromLatin1(ticked ? on : off);
}

// group is bit / 2. Even bits get the continuous/single-shot wording and odd bits the start/stop
// wording. Bit 5 is odd and in group 2, so ticked it reads "Gradation start for group 2".
QString gradCntlCaption(int bit, bool ticked)
{
    const int group = bit / 2;
    if (bit % 2 == 0)
        return (ticked ? QStringLiteral("Continuous operation for group %1") : QStringLiteral("Single shot operation for group %1"))
            .arg(group);
    return (ticked ? QStringLiteral("Gradation start for group %1") : QStringLiteral("Gradation stop or done for group %1"))
        .arg(group);
}

// The range always starts at 0. The callers pass 63 for the ramp rate and the step factor.
QSpinBox* decimalSpin(QWidget* parent, const QString& name, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, max);
    return s;
}

// Full byte range, for registers that are written whole.
HexSpinBox* hexSpin(QWidget* parent, const QString& name)
{
    auto* s = new HexSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, 255);
    s->setMinimumWidth(64);
    return s;
}
} // namespace

QWidget* TfrmPCA9955A::buildGradationTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabGradControl"));
    auto* outer = new QVBoxLayout(tab);
    auto* l = new QGridLayout;
    l->setSpacing(6);
    for (int g = 0; g < 4; ++g) {
        GradationGroup& gg = grad[size_t(g)];
        // The object-name stem comes from the ramp register. Group 1 gives "Reg2C", so its
        // controls are spnReg2C_RampRate, chbReg2C_bit7 and chbReg2C_bit6.
        const QString ramp = QStringLiteral("Reg") + QString::number(rampReg(g), 16).toUpper();

        auto* rampBox = new QGroupBox(QStringLiteral("RAMP_RATE_GRP%1 (%2)").arg(g).arg(regName(rampReg(g))), tab);
        auto* rl = new QGridLayout(rampBox);
        gg.spnRampRate = decimalSpin(rampBox, QStringLiteral("spn%1_RampRate").arg(ramp), 63);
        gg.chbRampUp = new QCheckBox(QStringLiteral("Ramp-up disabled"), rampBox);
        gg.chbRampUp->setObjectName(QStringLiteral("chb%1_bit7").arg(ramp));
        gg.chbRampDown = new QCheckBox(QStringLiteral("Ramp-down disabled"), rampBox);
        gg.chbRampDown->setObjectName(QStringLiteral("chb%1_bit6").arg(ramp));
        rl->addWidget(new QLabel(QStringLiteral("Ramp Rate"), rampBox), 0, 0);
        rl->addWidget(gg.spnRampRate, 0, 1);
        rl->addWidget(gg.chbRampUp, 1, 0, 1, 2);
        rl->addWidget(gg.chbRampDown, 2, 0, 1, 2);
        // Each group takes one grid row: the ramp box in column 0, the step box in column 1 and
        // the hold box in column 2.
        l->addWidget(rampBox, g, 0);

        auto* stepBox = new QGroupBox(QStringLiteral("STEP_TIME_GRP%1 (%2)").arg(g).arg(regName(stepReg(g))), tab);
        auto* sl = new QGridLayout(stepBox);
        gg.spnStepTime = decimalSpin(stepBox, QStringLiteral("spnSTEP_TIME_GRP%1").arg(g), 63);
        gg.cmbStepTime = new QComboBox(stepBox);
        gg.cmbStepTime->setObjectName(QStringLiteral("cmbSTEP_TIME_GRP%1").arg(g));
        // Item order matters: cycleTimeChange sets cycle8ms only when index 1 is chosen.
        for (const char* t : gr::kCycleTimeTexts)
            gg.cmbStepTime->addItem(QString::fromLatin1(t));
        sl->addWidget(new QLabel(QStringLiteral("Factor per step"), stepBox), 0, 0);
        sl->addWidget(gg.spnStepTime, 0, 1);
        sl->addWidget(new QLabel(QStringLiteral("Cycle Time"), stepBox), 1, 0);
        sl->addWidget(gg.cmbStepTime, 1, 1);
        l->addWidget(stepBox, g, 1);

        auto* holdBox = new QGroupBox(QStringLiteral("HOLD_CNTL_GRP%1 (%2)").arg(g).arg(regName(holdReg(g))), tab);
        auto* hl = new QGridLayout(holdBox);
        gg.cmbHoldOn = new QComboBox(holdBox);
        gg.cmbHoldOn->setObjectName(QStringLiteral("cmbHOLD_CNTL_GRP%1_HOLD_ON").arg(g));
        gg.cmbHoldOff = new QComboBox(holdBox);
        gg.cmbHoldOff->setObjectName(QStringLiteral("cmbHOLD_CNTL_GRP%1_HOLD_OFF").arg(g));
        // Both hold lists get the same items, so a list index is the hold code that holdOnChange
        // and holdOffChange put into the field.
        for (const char* t : gr::kHoldTimeTexts) {
            gg.cmbHoldOn->addItem(QString::fromLatin1(t));
            gg.cmbHoldOff->addItem(QString::fromLatin1(t));
        }
        gg.chbHoldOn = new QCheckBox(QStringLiteral("Hold ON disable"), holdBox);
        gg.chbHoldOn->setObjectName(QStringLiteral("chbHOLD_CNTL_GRP%1_bit7").arg(g));
        gg.chbHoldOff = new QCheckBox(QStringLiteral("Hold OFF disable"), holdBox);
        gg.chbHoldOff->setObjectName(QStringLiteral("chbHOLD_CNTL_GRP%1_bit6").arg(g));
        hl->addWidget(new QLabel(QStringLiteral("Hold ON (sec)"), holdBox), 0, 0);
        hl->addWidget(gg.cmbHoldOn, 0, 1);
        hl->addWidget(new QLabel(QStringLiteral("Hold OFF (sec)"), holdBox), 1, 0);
        hl->addWidget(gg.cmbHoldOff, 1, 1);
        hl->addWidget(gg.chbHoldOn, 0, 2);
        hl->addWidget(gg.chbHoldOff, 1, 2);
        l->addWidget(holdBox, g, 2);
    }

    auto* irefBox = new QGroupBox(QStringLiteral("IREF_GRP"), tab);
    auto* il = new QGridLayout(irefBox);
    for (int g = 0; g < 4; ++g) {
        grad[size_t(g)].spnIrefGrp = hexSpin(irefBox, QStringLiteral("spnIREF_GRP%1").arg(g));
        il->addWidget(new QLabel(QStringLiteral("IREF_GRP%1 (%2)").arg(g).arg(regName(irefReg(g))), irefBox), g, 0);
        il->addWidget(grad[size_t(g)].spnIrefGrp, g, 1);
    }

    auto* modeBox = new QGroupBox(QStringLiteral("GRAD_MODE_SEL (x038/0x39)"), tab);
    auto* ml = new QGridLayout(modeBox);
    for (int i = 0; i < 2; ++i) {
        spnGRAD_MODE_SEL[size_t(i)] = hexSpin(modeBox, QStringLiteral("spnGRAD_MODE_SEL%1").arg(i));
        ml->addWidget(new QLabel(QStringLiteral("GRAD_MODE_SEL%1").arg(i), modeBox), i, 0);
        ml->addWidget(spnGRAD_MODE_SEL[size_t(i)], i, 1);
    }

    auto* selGrid = new QGridLayout;
    for (int k = 0; k < 4; ++k) {
        auto* box = new QGroupBox(QStringLiteral("GRAD_GRP_SEL%1 (%2)").arg(k).arg(regName(uint8_t(kGroupSel0 + k))), tab);
        auto* bl = new QGridLayout(box);
        for (int j = 0; j < 4; ++j) {
            // LEDs are numbered across the four registers: k = 2, j = 3 gives LED 11, in 0x3C. The
            // Tag is j, the LED's place inside its register, which gradGroupSelChange passes to
            // withField.
            const int led = 4 * k + j;
            auto* c = new QComboBox(box);
            c->setObjectName(QStringLiteral("cmbGRAD_GRP_SEL%1_LED%2").arg(k).arg(led));
            c->setProperty("Tag", j);
            c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            // Item i is group i, so the combo index is the field value.
            for (int grp = 0; grp < 4; ++grp)
                c->addItem(QStringLiteral("Group %1").arg(grp));
            bl->addWidget(new QLabel(QStringLiteral("LED%1").arg(led), box), j, 0);
            bl->addWidget(c, j, 1);
            cmbGRAD_GRP_SEL[size_t(led)] = c;
        }
        // The four register boxes form a 2 x 2 grid: k / 2 picks the row and k % 2 the column.
        selGrid->addWidget(box, k / 2, k % 2);
    }
    auto* middle = new QHBoxLayout;
    middle->addLayout(selGrid);
    auto* side = new QVBoxLayout;
    side->addWidget(irefBox);
    side->addWidget(modeBox);
    side->addStretch(1);
    middle->addLayout(side);
    middle->addStretch(1);

    auto* cntlBox = new QGroupBox(QStringLiteral("GRAD_CNTL (3Eh)"), tab);
    auto* cl = new QGridLayout(cntlBox);
    for (int bit = 0; bit < 8; ++bit) {
        const int group = bit / 2;
        // Every caption starts in its unticked wording. The row is the group and the column is bit
        // % 2, so bit 5 sits at row 2, column 1.
        auto* box = new QCheckBox(gradCntlCaption(bit, false), cntlBox);
        box->setObjectName(bit % 2 == 0 ? QStringLiteral("chbGRAD_CNTL_SS%1").arg(group)
                                        : QStringLiteral("chbGRAD_CNTL_GS%1").arg(group));
        box->setProperty("Tag", bit);
        cl->addWidget(box, group, bit % 2);
        chbGRAD_CNTL[size_t(bit)] = box;
    }
    auto* last = new QHBoxLayout;
    last->addWidget(cntlBox);
    last->addStretch(1);
    // Column 3 holds nothing and takes the spare width, which keeps the group boxes packed to the
    // left.
    l->setColumnStretch(3, 1);
    outer->addLayout(l);
    outer->addLayout(middle);
    outer->addLayout(last);
    outer->addStretch(1);

    // Every control from its register's creation value.
    for (int led = 0; led < 16; ++led)
        cmbGRAD_GRP_SEL[size_t(led)]->setCurrentIndex(core::led::field(RegisterImage[size_t(kGroupSel0 + led / 4)], led));
    return tab;
}

void TfrmPCA9955A::connectGradation()
{
    // Each lambda captures its group, index or bit by value, so one handler serves all copies.
    for (int g = 0; g < 4; ++g) {
        const GradationGroup& gg = grad[size_t(g)];
        // Spin boxes use valueChanged, which Qt also emits on setValue. Lists use activated and
        // check boxes use clicked, which fire only on user action, and UpdateControls2 depends on
        // this difference.
        connect(gg.spnRampRate, &QSpinBox::valueChanged, this, [this, g] { rampRateChange(g); });
        connect(gg.chbRampUp, &QCheckBox::clicked, this, [this, g] { rampBoxClick(g, 7); });
        connect(gg.chbRampDown, &QCheckBox::clicked, this, [this, g] { rampBoxClick(g, 6); });
        connect(gg.spnStepTime, &QSpinBox::valueChanged, this, [this, g] { stepFactorChange(g); });
        connect(gg.cmbStepTime, &QComboBox::activated, this, [this, g] { cycleTimeChange(g); });
        connect(gg.cmbHoldOn, &QComboBox::activated, this, [this, g] { holdOnChange(g); });
        connect(gg.cmbHoldOff, &QComboBox::activated, this, [this, g] { holdOffChange(g); });
        connect(gg.chbHoldOn, &QCheckBox::clicked, this, [this, g] { holdBoxClick(g, 7); });
        connect(gg.chbHoldOff, &QCheckBox::clicked, this, [this, g] { holdBoxClick(g, 6); });
        connect(gg.spnIrefGrp, &QSpinBox::valueChanged, this, [this, g] { irefGroupChange(g); });
    }
    for (int i = 0; i < 2; ++i)
        connect(spnGRAD_MODE_SEL[size_t(i)], &QSpinBox::valueChanged, this, [this, i] { gradModeSelChange(i); });
    for (int led = 0; led < 16; ++led)
        connect(cmbGRAD_GRP_SEL[size_t(led)], &QComboBox::activated, this, [this, led] { gradGroupSelChange(led); });
    for (int bit = 0; bit < 8; ++bit)
        connect(chbGRAD_CNTL[size_t(bit)], &QCheckBox::clicked, this, [this, bit] { chbGRAD_CNTL_Click(bit); });
}

// The value is stored in RegisterImage before the write, so the next read-modify-write handler for
// the same register starts from it.
void TfrmPCA9955A::writeGradation(uint8_t reg, uint8_t value)
{
    // The gradation writes only show their status.
    RegisterImage[reg] = value;
    writeControl(reg, value, false);
}

// Read-modify-write: the handler unpacks the image byte, replaces only the rate and repacks, so
// both enable bits keep their image values.
void TfrmPCA9955A::rampRateChange(int g)
{
    auto f = gr::unpackRampRate(RegisterImage[rampReg(g)]);
    f.rate = grad[size_t(g)].spnRampRate->value();
    writeGradation(rampReg(g), gr::pack(f));
}

// bit picks the box: 7 is the ramp-up box, and any other value the ramp-down box. This matches the
// 7 and 6 that connectGradation passes.
void TfrmPCA9955A::rampBoxClick(int g, int bit)
{
    const GradationGroup& gg = grad[size_t(g)];
    auto f = gr::unpackRampRate(RegisterImage[rampReg(g)]);
    if (bit == 7) {
        f.upEnable = gg.chbRampUp->isChecked();
        gg.chbRampUp->setText(boxCaption("Ramp-up enable", "Ramp-up disable", f.upEnable));
    } else {
        f.downEnable = gg.chbRampDown->isChecked();
        gg.chbRampDown->setText(boxCaption("Ramp-down enable", "Ramp-down disable", f.downEnable));
    }
    writeGradation(rampReg(g), gr::pack(f));
}

// The same read-modify-write on the step register: only the factor changes, and the cycle choice
// is kept.
void TfrmPCA9955A::stepFactorChange(int g)
{
    auto f = gr::unpackStepTime(RegisterImage[stepReg(g)]);
    f.factor = grad[size_t(g)].spnStepTime->value();
    writeGradation(stepReg(g), gr::pack(f));
}

// Any index other than 1 clears cycle8ms.
void TfrmPCA9955A::cycleTimeChange(int g)
{
    auto f = gr::unpackStepTime(RegisterImage[stepReg(g)]);
    f.cycle8ms = grad[size_t(g)].cmbStepTime->currentIndex() == 1;
    writeGradation(stepReg(g), gr::pack(f));
}

// Only the on code is replaced; the off code and both enable flags come from the image.
void TfrmPCA9955A::holdOnChange(int g)
{
    auto f = gr::unpackHoldControl(RegisterImage[holdReg(g)]);
    f.onCode = grad[size_t(g)].cmbHoldOn->currentIndex();
    writeGradation(holdReg(g), gr::pack(f));
}

// Mirror of holdOnChange, for the off code.
void TfrmPCA9955A::holdOffChange(int g)
{
    auto f = gr::unpackHoldControl(RegisterImage[holdReg(g)]);
    f.offCode = grad[size_t(g)].cmbHoldOff->currentIndex();
    writeGradation(holdReg(g), gr::pack(f));
}

// Works like rampBoxClick, on the hold register: 7 is the Hold ON box, and other values the Hold
// OFF box.
void TfrmPCA9955A::holdBoxClick(int g, int bit)
{
    const GradationGroup& gg = grad[size_t(g)];
    auto f = gr::unpackHoldControl(RegisterImage[holdReg(g)]);
    if (bit == 7) {
        f.onEnable = gg.chbHoldOn->isChecked();
        gg.chbHoldOn->setText(boxCaption("Hold ON enable", "Hold ON disable", f.onEnable));
    } else {
        f.offEnable = gg.chbHoldOff->isChecked();
        gg.chbHoldOff->setText(boxCaption("Hold OFF enable", "Hold OFF disable", f.offEnable));
    }
    writeGradation(holdReg(g), gr::pack(f));
}

// IREF_GRP is a whole byte, so nothing is unpacked.
void TfrmPCA9955A::irefGroupChange(int g)
{
    writeGradation(irefReg(g), uint8_t(grad[size_t(g)].spnIrefGrp->value()));
}

// i = 0 or 1 picks 0x38 or 0x39.
void TfrmPCA9955A::gradModeSelChange(int i)
{
    writeGradation(uint8_t(kModeSel0 + i), uint8_t(spnGRAD_MODE_SEL[size_t(i)]->value()));
}

// For LED 9 the register is 0x3A + 9 / 4 = 0x3C and the Tag is 1. Field 1 of 0x3C becomes the
// chosen group, and the other three LEDs keep their image fields.
void TfrmPCA9955A::gradGroupSelChange(int led)
{
    const uint8_t reg = uint8_t(kGroupSel0 + led / 4);
    QComboBox* c = cmbGRAD_GRP_SEL[size_t(led)];
    writeGradation(reg, core::led::withField(RegisterImage[reg], c->property("Tag").toInt(), c->currentIndex()));
}

// Sets or clears one bit of the GRAD_CNTL image byte. Ticking bit 3 with the image at 0x01 writes
// 0x09, and unticking bit 0 of 0x09 writes 0x08.
void TfrmPCA9955A::chbGRAD_CNTL_Click(int bit)
{
    QCheckBox* box = chbGRAD_CNTL[size_t(bit)];
    box->setText(gradCntlCaption(bit, box->isChecked()));
    const uint8_t v = box->isChecked() ? uint8_t(RegisterImage[kGradCntl] | (1 << bit))
                                       : uint8_t(RegisterImage[kGradCntl] & ~(1 << bit));
    writeGradation(kGradCntl, v);
}

void TfrmPCA9955A::UpdateControls2(const uint8_t* ReadData)
{
    // Registers 0x28-0x43. Spin boxes whose value changes run their
    // handlers (with Auto Write, the value read goes back); boxes and lists
    // set from here write nothing and keep their captions.
    std::copy(ReadData, ReadData + 0x1C, RegisterImage.begin() + kGroupBase);
    // The image is filled before this loop, so every unpack here and in the fired handlers works
    // on the bytes just read.
    for (int g = 0; g < 4; ++g) {
        GradationGroup& gg = grad[size_t(g)];
        const auto ramp = gr::unpackRampRate(RegisterImage[rampReg(g)]);
        const auto step = gr::unpackStepTime(RegisterImage[stepReg(g)]);
        const auto hold = gr::unpackHoldControl(RegisterImage[holdReg(g)]);
        // setValue fires rampRateChange when the value differs. That handler packs the enable bits
        // from the image just filled, so the byte it writes equals the one read.
        gg.spnRampRate->setValue(ramp.rate);
        gg.chbRampDown->setChecked(ramp.downEnable);
        gg.chbRampUp->setChecked(ramp.upEnable);
        gg.spnStepTime->setValue(step.factor);
        // setCurrentIndex does not emit activated, and setChecked does not emit clicked, so these
        // lists and boxes send no write.
        gg.cmbStepTime->setCurrentIndex(step.cycle8ms ? 1 : 0);
        gg.cmbHoldOff->setCurrentIndex(hold.offCode);
        gg.cmbHoldOn->setCurrentIndex(hold.onCode);
        gg.chbHoldOff->setChecked(hold.offEnable);
        gg.chbHoldOn->setChecked(hold.onEnable);
        gg.spnIrefGrp->setValue(RegisterImage[irefReg(g)]);
    }
    for (int i = 0; i < 2; ++i)
        spnGRAD_MODE_SEL[size_t(i)]->setValue(RegisterImage[size_t(kModeSel0 + i)]);
    for (int led = 0; led < 16; ++led)
        cmbGRAD_GRP_SEL[size_t(led)]->setCurrentIndex(core::led::field(RegisterImage[size_t(kGroupSel0 + led / 4)], led));
    // Box n takes bit n of GRAD_CNTL; for example, image 0x0A ticks boxes 1 and 3.
    for (int bit = 0; bit < 8; ++bit) {
        const QSignalBlocker block(chbGRAD_CNTL[size_t(bit)]);
        chbGRAD_CNTL[size_t(bit)]->setChecked((RegisterImage[kGradCntl] >> bit) & 1);
    }
    // The offset and subaddress values come from the image just filled, at their layout positions.
    spnOffset->setValue(RegisterImage[layout().offset]);
    setSubaddressTexts(RegisterImage.data() + layout().subadr1, true);
}

} // namespace i2c
