/*
 * Builds the PCA9955A window on the shared constant-current base: the MODE1 and MODE2 box tables,
 * the address list, the mode and subaddress panels on the left and six register tabs, then
 * connects the buttons. Write All and Read All move registers 0x00-0x43 in two blocks split at
 * 0x28. UpdateControls1 takes the first block of a read into RegisterImage and onto the controls,
 * and UpdateControls2 takes the second. Auto Write keeps its state while read values are shown, so
 * a control whose value changes can write the read value back.
 */
#include "chips/led/frm_pca9955a.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/brightness_column.h"
#include "chips/kit/window_parts.h"
#include "chips/led/html_check_box.h"
#include "core/hex_text.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"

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
// Index of MODE2 both in a read block and in RegisterImage; MODE1 is index 0x00.
constexpr uint8_t kMode2 = 0x01;

// The lambda runs once, on first call: the sleep box on bit 4 comes first and the base class's
// address boxes are appended after it. As a function-local static, the vector behind the returned
// reference lives for the whole program.
const std::vector<ConstantCurrentWindow::ModeBox>& mode1Boxes9955A()
{
    static const std::vector<ConstantCurrentWindow::ModeBox> boxes = [] {
        std::vector<ConstantCurrentWindow::ModeBox> b{{"chbSleep", 4,
         {"Low power mode. Oscillator off.", "Normal mode",
          "<FONT color=\"#FF0000\">Low power mode (oscillator off)</FONT>", "<FONT color=\"#008000\">Normal mode</FONT>"},
         false}};
        const auto more = ConstantCurrentWindow::addressBoxes();
        b.insert(b.end(), more.begin(), more.end());
        return b;
    }();
    return boxes;
}

// MODE2 boxes in the order shown, on bits 7, 6, 5, 3 and 2. The vector is made once, and the
// reference handed to setModeFacts stays valid.
const std::vector<ConstantCurrentWindow::ModeBox>& mode2Boxes9955A()
{
    static const std::vector<ConstantCurrentWindow::ModeBox> boxes{
        {"chbOverTemp", 7,
         {"", "", "Over temperature condition", "Temperature O.K.", "Over Temperature", "Temperature O.K."},
         false, true, "Temperature O.K."},
        {"chbError", 6,
         {"", "", "Open/short detected", "No error", "<FONT color=\"#FF0000\">Error at LED outputs</FONT>",
          "<FONT color=\"#008040\">No error at LED outputs</FONT>"},
         false, true, "<FONT color=\"#008040\">No error at LED outputs</FONT>"},
        {"chbGroupControl", 5,
         {"Group control = blinking", "Group control = dimming", "Group control = blinking", "Group control = dimming",
          "Group control = blinking", "Group control = dimming"},
         false},
        {"chbOCH", 3,
         {"Outputs change on ACK", "Outputs change on STOP", "Outputs changed on ACK", "Outputs change on STOP",
          "Outputs change on ACK", "Outputs change on STOP"},
         false, false, "Outputs changed on STOP"},
        {"chbEXP_EN", 2,
         {"Exponential gradation adjustment", "Linear gradation adjustment", "Exponential gradation adjustment",
          "Linear gradation adjustment"},
         false},
    };
    return boxes;
}

} // namespace

// With two ranges, no address between 0xCE and 0xE0 is offered in cmbAddress.
QStringList TfrmPCA9955A::addressItems()
{
    return kit::addressList({{0x02, 0xCE}, {0xE0, 0xFA}});
}

// untickEveryWrite is off here. The PCA9956A window turns it on, and that window also suspends
// Auto Write while it shows a read.
TfrmPCA9955A::TfrmPCA9955A(Host& host, I2cBus& bus, QWidget* parent)
    : ConstantCurrentWindow(host, bus, cc::pca9955a(),
                            Policy{.untickEveryWrite = false, .full255Text = true},
                            parent)
{
    setObjectName(QStringLiteral("frmPCA9955A"));
    setWindowTitle(QStringLiteral("PCA9955A  16-channel Fm+ I2C-bus 57 mA/20 V constant current LED driver"));
    // The facts must be set before buildModeGroup, which reads them back through mode1Facts() and
    // mode2Facts().
    setModeFacts(mode1Boxes9955A(), mode2Boxes9955A());


    auto* outer = new QHBoxLayout(this);
    // buildFileMenu runs before setMenuBar, which takes mnuMain.
    buildFileMenu();
    outer->setMenuBar(mnuMain);

    auto* left = new QVBoxLayout;
    left->addWidget(buildTopPanel(buildAddressCombo(addressItems()), QStringLiteral("I\u00B2C Address")));
    // btnWriteAll and btnReadAll are touched only after buildTopPanel has run.
    btnWriteAll->setToolTip(QStringLiteral("Write registers 0x00 through 0x43 (not PWMALL and IREFALL)"));
    btnReadAll->setToolTip(QStringLiteral("Read registers 0x00 through 0x43, and 0x46-0x49"));
    left->addWidget(buildModeGroup(1, mode1Facts(), nullptr));

    auto* clrerr = new QWidget(this);
    auto* cl = new QHBoxLayout(clrerr);
    cl->setContentsMargins(0, 0, 0, 0);
    btnCLRERR = new QToolButton(clrerr);
    btnCLRERR->setObjectName(QStringLiteral("btnCLRERR"));
    btnCLRERR->setText(QStringLiteral("CLRERR"));
    cl->addWidget(btnCLRERR);
    cl->addWidget(new QLabel(QStringLiteral("CLRERR - push to clear error flags"), clrerr), 1);
    btnReadMode2 = new QPushButton(QStringLiteral("Read"), this);
    btnReadMode2->setObjectName(QStringLiteral("btnReadMode2"));
    auto* extra = new QWidget(this);
    auto* el = new QVBoxLayout(extra);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(clrerr);
    el->addWidget(btnReadMode2, 0, Qt::AlignLeft);
    // The CLRERR row and the MODE2 Read button go in as the extra widget of the MODE2 group.
    left->addWidget(buildModeGroup(2, mode2Facts(), extra));
    // CLRERR sits among the MODE2 boxes, after the group control box.
    left->addWidget(buildSubaddressGroup());
    left->addStretch(1);
    outer->addLayout(left);

    pagRegisters = new QTabWidget(this);
    pagRegisters->setObjectName(QStringLiteral("pagRegisters"));
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(0, 8, 20)), QStringLiteral(" PWM 0 to 7 "));
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(8, 8, 20)), QStringLiteral("PWM 8 to 15"));
    pagRegisters->addTab(kit::scrolledPage(buildLedOutTab()), QStringLiteral("LEDOUT"));
    pagRegisters->addTab(kit::scrolledPage(buildIrefTab(2)), QStringLiteral("Output Gain"));
    // The gradation page is kept in tabGradControl as well as being added as a tab.
    tabGradControl = buildGradationTab();
    pagRegisters->addTab(kit::scrolledPage(tabGradControl), QStringLiteral("Gradation Control"));
    auto* other = new QWidget;
    auto* ol = new QVBoxLayout(other);
    ol->addWidget(buildGroupControls());
    ol->addWidget(buildErrorFlags(1), 1);
    pagRegisters->addTab(kit::scrolledPage(other), QStringLiteral("Other"));
    pagRegisters->setCurrentIndex(0);
    outer->addWidget(pagRegisters, 1);

    // connectGradation must follow buildGradationTab, because it connects the controls that
    // buildGradationTab creates.
    connectShared();
    connectGradation();
    connect(btnCLRERR, &QToolButton::clicked, this, &ConstantCurrentWindow::btnCLRERRClick);
    connect(btnReadMode2, &QPushButton::clicked, this, &ConstantCurrentWindow::btnReadMode2Click);
    connect(btnErrorFlags, &QPushButton::clicked, this, &ConstantCurrentWindow::btnErrorFlagsClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9955A::btnWriteAllClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9955A::btnReadAllClick);
}

// 0x28 + 0x1C = 0x44, so the second block holds the 28 registers 0x28-0x43.
void TfrmPCA9955A::btnWriteAllClick()
{
    // Registers 0x00-0x27, then 0x28-0x43 (not PWMALL, IREFALL, EFLAGs).
    writeAllInTwo(0x28, 0x28, 0x1C);
}

// The block sizes match the copies in UpdateControls1 (0x28 bytes) and UpdateControls2 (0x1C
// bytes).
void TfrmPCA9955A::btnReadAllClick()
{
    // Registers 0x00-0x27 and 0x28-0x43, then EFLAG0-3.
    readAllInTwo(0x28, 0x28, 0x1C);
}

// ReadData is indexed by register number, from 0x00 to 0x27. The image is filled before any
// control is set, so handlers fired by the sliders see the read values.
void TfrmPCA9955A::UpdateControls1(const uint8_t* ReadData)
{
    // Auto Write keeps its state: the sliders and gain edits whose value
    // changes write the value just read back, as their handlers do.
    std::copy(ReadData, ReadData + 0x28, RegisterImage.begin());
    showMode1(ReadData[0x00]);
    setModeBoxes(mode2Boxes, mode2Facts(), ReadData[kMode2], false);
    // The title shows the MODE2 byte as read, not a value rebuilt from the boxes.
    grbMode2->setTitle(cc::modeCaption(2, ReadData[kMode2]));
    showLedOut(ReadData + layout().ledout);
    colGRPPWM->slider()->setValue(ReadData[layout().grppwm]);
    colGRPFREQ->slider()->setValue(ReadData[layout().grpfreq]);
    for (int n = 0; n < layout().channels; ++n)
        PWMColumns[size_t(n)]->slider()->setValue(ReadData[layout().pwm0 + n]);
    // On this chip the IREF registers lie in the first block, because they are read from ReadData
    // here. The PCA9956A window gets its IREF values from the second block.
    for (int n = 0; n < layout().channels; ++n)
        IREFEdits[size_t(n)]->setValue(ReadData[layout().iref0 + n]);
}

} // namespace i2c
