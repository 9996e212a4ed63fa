/*
 * Builds the PCA9955 window on the shared constant-current window base: its MODE1 and MODE2 box
 * tables, the device address edit, the left-hand mode and subaddress panel, and the register tabs.
 * The mode tables are function statics passed to setModeFacts, and the mode groups are built from
 * them. The device address is read from a hex edit with its low bit cleared, and that masked byte
 * is written back when the edit is left.
 */
#include "chips/led/frm_pca9955.h"

#include "chips/kit/window_parts.h"
#include "chips/led/html_check_box.h"
#include "core/status.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace i2c {

namespace {
// MODE1 table: the sleep box on bit 4, followed by the base class's address boxes. The lambda runs
// only on the first call, so every window shares one vector.
const std::vector<ConstantCurrentWindow::ModeBox>& mode1Boxes9955()
{
    static const std::vector<ConstantCurrentWindow::ModeBox> boxes = [] {
        std::vector<ConstantCurrentWindow::ModeBox> b{{"chbSleep", 4, {"Low power mode. Oscillator off.", "Normal mode", "", ""}, false}};
        const auto more = ConstantCurrentWindow::addressBoxes();
        b.insert(b.end(), more.begin(), more.end());
        return b;
    }();
    return boxes;
}

// MODE2 table with one entry each for bits 7, 6, 5 and 3. Only the bit 7 entry sets the two
// trailing fields.
const std::vector<ConstantCurrentWindow::ModeBox>& mode2Boxes9955()
{
    static const std::vector<ConstantCurrentWindow::ModeBox> boxes{
        {"chbOverTemp", 7, {"", "", "", "", "Over Temperature", "Temperature O.K."}, false, true, "Temperature O.K."},
        {"chbFault", 6,
         {"Start fault test", "Fault test complete", "", "", "Start fault test", "Fault test complete."},
         false},
        {"chbGroupControl", 5,
         {"Group control = blinking", "Group control = dimming", "", "", "Group control = blinking",
          "Group control = dimming"},
         false},
        {"chbOCH", 3,
         {"Outputs change on ACK", "Outputs changed on STOP", "", "", "Outputs changed on ACK",
          "Outputs changed on STOP"},
         false},
    };
    return boxes;
}

} // namespace

TfrmPCA9955::TfrmPCA9955(Host& host, I2cBus& bus, QWidget* parent)
    : ConstantCurrentWindow(host, bus, cc::pca9955(),
                            Policy{.untickEveryWrite = false, .full255Text = false,
                                   .pca9956aTexts = false, .blinkDivisor = 24.0},
                            parent)
{
    setObjectName(QStringLiteral("frmPCA9955"));
    setWindowTitle(QStringLiteral("PCA9955 Sixteen-bit Constant Current LED drivers"));
    // Must come before buildModeGroup below, which reads mode1Facts() and mode2Facts().
    setModeFacts(mode1Boxes9955(), mode2Boxes9955());

    edtAddress = new HexEdit(this, 2);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setExitRule(HexEdit::ExitRule::None);
    edtAddress->setText(QStringLiteral("C0"));
    edtAddress->setMaximumWidth(48);
    edtAddress->setAlignment(Qt::AlignCenter);

    auto* outer = new QHBoxLayout(this);
    // Runs before setMenuBar, which needs the mnuMain this call creates.
    buildFileMenu();
    outer->setMenuBar(mnuMain);
    auto* left = new QVBoxLayout;
    left->addWidget(buildTopPanel(edtAddress, QStringLiteral("Device Address")));
    // This window writes register by register only.
    btnWriteAll->hide();
    btnReadAll->hide();
    left->addWidget(buildModeGroup(1, mode1Facts(), nullptr));
    btnReadMode2 = new QPushButton(QStringLiteral("Read"), this);
    btnReadMode2->setObjectName(QStringLiteral("btnReadMode2"));
    // Only the MODE2 group gets a Read button; MODE1 is built with null.
    left->addWidget(buildModeGroup(2, mode2Facts(), btnReadMode2));
    left->addWidget(buildSubaddressGroup());
    left->addStretch(1);
    outer->addLayout(left);

    pagRegisters = new QTabWidget(this);
    pagRegisters->setObjectName(QStringLiteral("pagRegisters"));
    // Two PWM tabs of eight channels each, starting at channels 0 and 8.
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(0, 8, 20)), QStringLiteral(" PWM 0 to 7 "));
    pagRegisters->addTab(kit::scrolledPage(buildPwmTab(8, 8, 20)), QStringLiteral("PWM 8 to 15"));
    pagRegisters->addTab(kit::scrolledPage(buildLedOutTab()), QStringLiteral("LEDOUT"));
    pagRegisters->addTab(kit::scrolledPage(buildIrefTab(2)), QStringLiteral("Output Gain"));
    pagRegisters->addTab(kit::scrolledPage(buildGroupControls()), QStringLiteral("Other"));
    pagRegisters->setCurrentIndex(0);
    outer->addWidget(pagRegisters, 1);

    // Called after every widget above exists, so the shared connections have their targets.
    connectShared();
    connect(edtAddress, &HexEdit::left, this, &TfrmPCA9955::edtAddressExit);
    connect(btnReadMode2, &QPushButton::clicked, this, &ConstantCurrentWindow::btnReadMode2Click);
}

std::optional<uint8_t> TfrmPCA9955::transferAddress()
{
    // An empty edit is refused with the conversion message; nothing is sent.
    const auto value = edtAddress->checkedByte(host().services());
    if (!value)
        return std::nullopt;
    // Clears bit 0, the I2C read/write bit, so an entry of C1 is sent as C0.
    return uint8_t(*value & 0xFE);
}

void TfrmPCA9955::edtAddressExit()
{
    // Shows the masked byte in the edit. A refused entry leaves the text as typed.
    if (const auto a = transferAddress())
        edtAddress->setByte(*a);
}

} // namespace i2c
