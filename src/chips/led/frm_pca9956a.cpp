/*
 * Builds the PCA9956A window on the shared constant-current base and adds a register export. Its
 * MODE1 and MODE2 boxes do not write single bits: modeBoxClick hands a click to chbMode1 or
 * chbMode2. Those rebuild the whole register from the boxes and fixed bits, store it in
 * RegisterImage and write it. Write All and Read All move 0x00-0x3E in two blocks split at 0x22.
 * UpdateControls1 and UpdateControls2 show each read block with Auto Write suspended, and Export
 * lists image bytes as register lines.
 */
#include "chips/led/frm_pca9956a.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/brightness_column.h"
#include "chips/kit/window_parts.h"
#include "chips/led/html_check_box.h"
#include "core/hex_text.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_spin_box.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace i2c {

namespace {
constexpr uint8_t kMode2 = 0x01;
// Export covers registers 0x00 through 0x26, since 39 = 0x27 lines.
constexpr int kExportLines = 39;

const std::vector<ConstantCurrentWindow::ModeBox>& mode1Boxes9956A()
{
    static const std::vector<ConstantCurrentWindow::ModeBox> boxes = [] {
        std::vector<ConstantCurrentWindow::ModeBox> b{{"chbSleep", 4,
         {"<FONT color=\"#FF0000\">Sleep enabled (oscillator off).</FONT>",
          "<FONT color=\"#008000\">Normal mode. Oscillator on.</FONT>",
          "<FONT color=\"#FF0000\">Low power mode (oscillator off).</FONT>",
          "<FONT color=\"#008000\">Normal mode. Oscillator on.</FONT>"},
         false}};
        const auto more = ConstantCurrentWindow::addressBoxes();
        b.insert(b.end(), more.begin(), more.end());
        return b;
    }();
    return boxes;
}

// Unlike the PCA9955A table, this one has no EXP_EN box. Only the OCH and group-control boxes feed
// the value that chbMode2 builds.
const std::vector<ConstantCurrentWindow::ModeBox>& mode2Boxes9956A()
{
    static const std::vector<ConstantCurrentWindow::ModeBox> boxes{
        {"chbOverTemp", 7,
         {"", "", "Over temperature condition", "Temperature O.K.", "Over Temperature", "Temperature O.K."},
         false, true, "Temperature O.K."},
        {"chbError", 6,
         {"", "", "<FONT color=\"#FF0000\">Error at LED outputs</FONT>",
          "<FONT color=\"#008040\">No error at LED outputs</FONT>", "<FONT color=\"#FF0000\">Error at LED outputs</FONT>",
          "<FONT color=\"#008040\">No error at LED outputs</FONT>"},
         false, true, "<FONT color=\"#008040\">No error at LED outputs</FONT>"},
        {"chbGroupControl", 5,
         {"Group control = blinking", "Group control = dimming", "Group control = blinking", "Group control = dimming",
          "Group control = blinking", "Group control = dimming"},
         false},
        {"chbOCH", 3,
         {"Outputs change on ACK", "Outputs changed on STOP", "Outputs changed on ACK", "Outputs change on STOP",
          "Outputs change on ACK", "Outputs change on STOP"},
         false},
    };
    return boxes;
}

} // namespace

QStringList TfrmPCA9956A::addressItems()
{
    return kit::addressList({{0x02, 0xFA}});
}

// untickEveryWrite is on here, and ResetAutoWrite is overridden to untick the Auto Write box.
TfrmPCA9956A::TfrmPCA9956A(Host& host, I2cBus& bus, QWidget* parent)
    : ConstantCurrentWindow(host, bus, cc::pca9956a(),
                            Policy{.untickEveryWrite = true, .full255Text = false,
                                   .pca9956aTexts = true},
                            parent)
{
    setObjectName(QStringLiteral("frmPCA9956A"));
    setWindowTitle(QStringLiteral("PCA9956A  24-bit 57 mA/20 V constant current LED driver"));
    setModeFacts(mode1Boxes9956A(), mode2Boxes9956A());


    // mnuExport is made first so that it can be passed to buildFileMenu.
    mnuExport = new QAction(QStringLiteral("Export Register Data"), this);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    connect(mnuExport, &QAction::triggered, this, &TfrmPCA9956A::mnuExportClick);
    auto* outer = new QHBoxLayout(this);
    buildFileMenu({mnuExport});
    outer->setMenuBar(mnuMain);

    auto* left = new QVBoxLayout;
    left->addWidget(buildTopPanel(buildAddressCombo(addressItems()), QStringLiteral("I\u00B2C Address")));
    btnWriteAll->setToolTip(QStringLiteral("Write registers 0x00 through 0x3E (not PWMALL and IREFALL)"));
    btnReadAll->setToolTip(QStringLiteral("Read registers 0x00 through 0x3E, and 0x41-0x46"));
    left->addWidget(buildModeGroup(1, mode1Facts(), nullptr));
    auto* extra = new QWidget(this);
    auto* el = new QVBoxLayout(extra);
    el->setContentsMargins(0, 0, 0, 0);
    auto* clrerr = new QHBoxLayout;
    btnCLRERR = new QToolButton(extra);
    btnCLRERR->setObjectName(QStringLiteral("btnCLRERR"));
    btnCLRERR->setText(QStringLiteral("CLRERR"));
    clrerr->addWidget(btnCLRERR);
    clrerr->addWidget(new QLabel(QStringLiteral("CLRERR - push to clear error flags"), extra), 1);
    el->addLayout(clrerr);
    btnReadMode2 = new QPushButton(QStringLiteral("Read"), extra);
    btnReadMode2->setObjectName(QStringLiteral("btnReadMode2"));
    el->addWidget(btnReadMode2, 0, Qt::AlignLeft);
    // The CLRERR row and the Read button go in as the MODE2 group's extra widget.
    left->addWidget(buildModeGroup(2, mode2Facts(), extra));
    left->addWidget(buildSubaddressGroup());
    left->addStretch(1);
    outer->addLayout(left);

    pagRegisters = new QTabWidget(this);
    pagRegisters->setObjectName(QStringLiteral("pagRegisters"));
    // LEDOUT comes first here, Error Flags has a tab of its own, and there is no gradation page.
    pagRegisters->addTab(kit::scrolledPage(buildLedOutTab()), QStringLiteral("LEDOUT"));
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(0, 8, 28)), QStringLiteral("PWM 0 to 7"));
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(8, 8, 28)), QStringLiteral("PWM 8 to 15"));
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(16, 8, 28)), QStringLiteral("PWM 16 to 23"));
    pagRegisters->addTab(kit::scrolledPage(buildErrorFlags(2)), QStringLiteral("Error Flags"));
    pagRegisters->addTab(kit::scrolledPage(buildIrefTab(3)), QStringLiteral("Gain Control"));
    pagRegisters->addTab(kit::scrolledPage(buildGroupControls()), QStringLiteral("Other"));
    pagRegisters->setCurrentIndex(0);
    outer->addWidget(pagRegisters, 1);

    connectShared();
    connect(btnCLRERR, &QToolButton::clicked, this, &ConstantCurrentWindow::btnCLRERRClick);
    connect(btnReadMode2, &QPushButton::clicked, this, &ConstantCurrentWindow::btnReadMode2Click);
    connect(btnErrorFlags, &QPushButton::clicked, this, &ConstantCurrentWindow::btnErrorFlagsClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9956A::btnWriteAllClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9956A::btnReadAllClick);
}

// Any box not found in mode1Boxes is treated as a MODE2 box.
void TfrmPCA9956A::modeBoxClick(HtmlCheckBox* box)
{
    if (std::find(mode1Boxes.begin(), mode1Boxes.end(), box) != mode1Boxes.end())
        chbMode1();
    else
        chbMode2();
}

// mode1Facts()[i] must describe mode1Boxes[i], because one index picks both caption and bit. Each
// ticked box ORs its bit into 0x80; with only the bit-4 sleep box ticked, MODE1 is written as
// 0x90.
void TfrmPCA9956A::chbMode1()
{
    // Built from the boxes, so the auto-increment bits always go out as 100.
    uint8_t value = 0x80;
    for (size_t i = 0; i < mode1Boxes.size(); ++i) {
        const ModeBox& facts = mode1Facts()[i];
        const bool on = mode1Boxes[i]->isChecked();
        mode1Boxes[i]->setCaption(QString::fromUtf8(on ? facts.captions.clickedOn : facts.captions.clickedOff));
        if (on)
            value = uint8_t(value | (1 << facts.bit));
    }
    RegisterImage[0x00] = value;
    grbMode1->setTitle(cc::modeCaption(1, value));
    writeControl(0x00, value, true);
}

// Only OCH (0x08) and group control (0x20) come from boxes; 0x05 is fixed, and bits 7 and 6 are
// always written as 0. Both boxes ticked give 0x2D, and neither gives 0x05.
void TfrmPCA9956A::chbMode2()
{
    HtmlCheckBox* och = modeBox(QStringLiteral("chbOCH"));
    HtmlCheckBox* group = modeBox(QStringLiteral("chbGroupControl"));
    const uint8_t value = uint8_t(0x05 | (och->isChecked() ? 0x08 : 0) | (group->isChecked() ? 0x20 : 0));
    // Captions are refreshed only for the two boxes that feed the value.
    for (size_t i = 0; i < mode2Boxes.size(); ++i)
        if (mode2Boxes[i] == och || mode2Boxes[i] == group) {
            const ModeBox& facts = mode2Facts()[i];
            mode2Boxes[i]->setCaption(
                QString::fromUtf8(mode2Boxes[i]->isChecked() ? facts.captions.clickedOn : facts.captions.clickedOff));
        }
    RegisterImage[kMode2] = value;
    grbMode2->setTitle(cc::modeCaption(2, value));
    writeControl(kMode2, value, true);
}

void TfrmPCA9956A::ResetAutoWrite()
{
    chbAutoWrite->setAutoWrite(false);
}

// 0x22 + 0x1D = 0x3F, so the second block holds the 29 registers 0x22-0x3E.
void TfrmPCA9956A::btnWriteAllClick()
{
    // Registers 0x00-0x21, then 0x22-0x3E (not PWMALL, IREFALL, EFLAGs).
    writeAllInTwo(0x22, 0x22, 0x1D);
}

// The block sizes match the copies in UpdateControls1 (0x22 bytes) and UpdateControls2 (0x1D
// bytes).
void TfrmPCA9956A::btnReadAllClick()
{
    // Registers 0x00-0x21 and 0x22-0x3E, then EFLAG0-5.
    readAllInTwo(0x22, 0x22, 0x1D);
}

void TfrmPCA9956A::UpdateControls1(const uint8_t* ReadData)
{
    // Auto Write is held off: showing what was read writes nothing back.
    AutoWriteBox::Suspend held(*chbAutoWrite);
    // Registers 0x00-0x21. The IREF values are not in this block, so no gain edit is set here.
    std::copy(ReadData, ReadData + 0x22, RegisterImage.begin());
    showMode1(ReadData[0x00]);
    setModeBoxes(mode2Boxes, mode2Facts(), ReadData[kMode2], false);
    grbMode2->setTitle(cc::modeCaption(2, ReadData[kMode2]));
    showLedOut(ReadData + layout().ledout);
    colGRPPWM->slider()->setValue(ReadData[layout().grppwm]);
    colGRPFREQ->slider()->setValue(ReadData[layout().grpfreq]);
    for (int n = 0; n < layout().channels; ++n)
        PWMColumns[size_t(n)]->slider()->setValue(ReadData[layout().pwm0 + n]);
}

void TfrmPCA9956A::UpdateControls2(const uint8_t* ReadData)
{
    // The Suspend object keeps Auto Write off until it goes out of scope at the end of the
    // function.
    AutoWriteBox::Suspend held(*chbAutoWrite);
    // The second block is stored from layout().iref0. The gain edits, offset and subaddresses are
    // then read from the image, not from ReadData.
    std::copy(ReadData, ReadData + 0x1D, RegisterImage.begin() + layout().iref0);
    for (int n = 0; n < layout().channels; ++n)
        IREFEdits[size_t(n)]->setValue(RegisterImage[size_t(layout().iref0 + n)]);
    spnOffset->setValue(RegisterImage[layout().offset]);
    setSubaddressTexts(RegisterImage.data() + layout().subadr1, true);
}

// Copies image bytes 0 to 38, so RegisterImage must hold at least kExportLines bytes.
std::vector<uint8_t> TfrmPCA9956A::GetRegisterData() const
{
    // Every control stores its value in the image, so line i is register i.
    return {RegisterImage.begin(), RegisterImage.begin() + kExportLines};
}

void TfrmPCA9956A::mnuExportClick()
{
    kit::exportRegisters(host(), "PCA9926 Data File", [this] {
        const auto values = GetRegisterData();
        kit::RegisterValues lines;
        for (size_t i = 0; i < values.size(); ++i)
            lines.emplace_back(uint8_t(i), values[i]);
        return std::optional(lines);
    });
}

} // namespace i2c
