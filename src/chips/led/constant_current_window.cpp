/*
 * Runs one window for any of the three constant-current LED drivers, its layout and wording taken
 * from a cc::Layout and a Policy. A register image, started from the layout's creation image, is
 * the window's copy of the chip. Builders give each control its starting value from it. Handlers
 * first store a new value in it, then send that byte through writeControl, and Write All sends it
 * in two blocks. Builders keep their widgets in members, so connectShared must run after every
 * builder. Single-byte transfers use transferAddress(); block transfers use DeviceAddress, which
 * the address combo sets.
 */
#include "chips/led/constant_current_window.h"

#include "chips/kit/address_combo.h"
#include "chips/kit/brightness_column.h"
#include "chips/kit/hex_key_filter.h"
#include "chips/kit/window_parts.h"
#include "chips/led/error_flag_list.h"
#include "chips/led/html_check_box.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/led_fields.h"
#include "core/number_text.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace i2c {

namespace {
// A hex spin box the user changes with its arrows only.
HexSpinBox* makeHexSpin(QWidget* parent, const QString& name, int tag)
{
    // The line edit is read-only, so typing cannot change the value; the arrows and step keys
    // still move it through 0-255. Tag carries the register number that spnIREFChange reads back.
    auto* s = new HexSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, 255);
    s->setAlignment(Qt::AlignCenter);
    s->setProperty("Tag", tag);
    s->findChild<QLineEdit*>()->setReadOnly(true);
    s->setMinimumWidth(64);
    return s;
}
} // namespace

// The image is built from the layout before any builder runs, so every control starts at the
// chip's creation values.
ConstantCurrentWindow::ConstantCurrentWindow(Host& host, I2cBus& bus, const cc::Layout& layout, Policy policy,
                                             QWidget* parent)
    : ChipWindow(host, parent), RegisterImage(layout.creationImage()), m_bus(bus), m_layout(layout), m_policy(policy)
{
}

HtmlCheckBox* ConstantCurrentWindow::modeBox(const QString& name) const
{
    // Searches every descendant by object name and gives nullptr when no box has that name.
    return findChild<HtmlCheckBox*>(name);
}

// ---- bus ------------------------------------------------------------------------

std::optional<uint8_t> ConstantCurrentWindow::writeByte(uint8_t reg, uint8_t value)
{
    // With no usable address nothing is sent and no status exists, which callers tell apart from a
    // failed transfer.
    const auto address = transferAddress();
    if (!address)
        return std::nullopt;
    return m_bus.I2CWriteByte(*address, reg, value);
}

void ConstantCurrentWindow::writeControl(uint8_t reg, uint8_t value, bool unticks)
{
    // With auto-write off, the image already holds the new value; it reaches the chip only through
    // a later write of the image.
    if (!chbAutoWrite->isChecked())
        return;
    const auto status = writeByte(reg, value);
    // A failed write unticks auto-write when the caller asks (the sliders and spin boxes do) or
    // when the policy says every control does. A missing address leaves the tick as it is.
    if (status && *status != core::status::Success && (unticks || m_policy.untickEveryWrite))
        chbAutoWrite->setAutoWrite(false);
}

std::optional<ConstantCurrentWindow::Read> ConstantCurrentWindow::readByte(uint8_t reg)
{
    const auto address = transferAddress();
    if (!address)
        return std::nullopt;
    // The status byte is preset to HardwareNotDetected, so a call that fills nothing still reads
    // as a failure.
    uint8_t buffer[2] = {core::status::HardwareNotDetected, 0};
    m_bus.I2CReadByte(*address, reg, buffer);
    return Read{buffer[0], buffer[1]};
}

ConstantCurrentWindow::Block ConstantCurrentWindow::readBlock(uint8_t control, int count)
{
    // A buffer of its own for every block: a failed block can never hand
    // on the bytes of the one before.
    std::vector<uint8_t> buffer(size_t(count) + 1, 0);
    buffer[0] = core::status::HardwareNotDetected;
    m_bus.I2CReadArray(DeviceAddress, control, count, buffer.data());
    Block b{buffer[0], {}};
    // On failure data stays empty, so a caller must check status before using data.
    if (b.status == core::status::Success)
        b.data.assign(buffer.begin() + 1, buffer.end());
    return b;
}

uint8_t ConstantCurrentWindow::writeBlock(uint8_t control, uint8_t first, int count)
{
    // The bytes sent start at image offset first; the caller supplies the matching control byte.
    const auto packet = core::i2c::writeArrayPacket(DeviceAddress, control, uint16_t(count + 1),
                                                    RegisterImage.data() + first);
    return m_bus.transact(packet, 0).status;
}

void ConstantCurrentWindow::writeAllInTwo(int firstCount, uint8_t secondFirst, int secondCount)
{
    // The second block goes out only after the first succeeded. The host gets whichever status
    // came last, so the first failure is the one reported. With secondFirst 0x3F, the second
    // control byte is 0x80 | 0x3F = 0xBF.
    uint8_t status = writeBlock(0x80, 0x00, firstCount);
    if (status == core::status::Success)
        status = writeBlock(uint8_t(0x80 | secondFirst), secondFirst, secondCount);
    host().ErrorMessage(status);
}

void ConstantCurrentWindow::readAllInTwo(int firstCount, uint8_t secondFirst, int secondCount)
{
    // Both blocks are read even when the first fails, and each updates the controls only on
    // success. The error flags are read afterwards in every case.
    const Block first = readBlock(0x80, firstCount);
    if (first.status == core::status::Success)
        UpdateControls1(first.data.data());
    const Block second = readBlock(uint8_t(0x80 | secondFirst), secondCount);
    if (second.status == core::status::Success)
        UpdateControls2(second.data.data());
    readErrorFlags();
}

// Both hooks do nothing in this class, so the block data handed to them is dropped.
void ConstantCurrentWindow::UpdateControls1(const uint8_t*) {}
void ConstantCurrentWindow::UpdateControls2(const uint8_t*) {}

void ConstantCurrentWindow::cmbAddressChange()
{
    // A choice that yields no address leaves the previous DeviceAddress in use.
    if (const auto a = cmbAddress->address())
        DeviceAddress = *a;
}

// With MODE2 0x05 in the image the chip receives 0x15, so later MODE2 writes carry no clear.
// Nothing is sent while auto-write is off.
void ConstantCurrentWindow::btnCLRERRClick()
{
    // CLRERR is a command: the image keeps bit 4 clear. Only the status shows.
    if (chbAutoWrite->isChecked())
        writeByte(0x01, uint8_t(RegisterImage[0x01] | 0x10));
}

void ConstantCurrentWindow::btnReadMode2Click()
{
    // The image keeps its MODE2; only a complete reply changes the boxes.
    const auto r = readByte(0x01);
    // No address, or a reply whose status is not success, leaves the boxes and title as they were.
    if (!r || r->status != core::status::Success)
        return;
    showMode2Read(r->data);
}

void ConstantCurrentWindow::btnErrorFlagsClick()
{
    readErrorFlags();
}

// ---- builders ----------------------------------------------------------------------

std::vector<ConstantCurrentWindow::ModeBox> ConstantCurrentWindow::addressBoxes()
{
    return {
        {"chbSUB1", 3,
         {"Responds to subaddress 1", "Does not respond to subaddress 1", "Responds to subaddress 1",
          "Does not respond to subaddress 1"},
         true},
        {"chbSUB2", 2,
         {"Responds to subaddress 2", "Does not respond to subaddress 2", "Responds to subaddress 2",
          "Does not respond to subaddress 2"},
         false},
        {"chbSUB3", 1,
         {"Responds to subaddress 3", "Does not respond to subaddress 3", "Responds to subaddress 3",
          "Does not respond to subaddress 3"},
         false},
        {"chbAllCall", 0,
         {"Responds to All Call addresses", "Does not respond to All Call addresses", "Responds to All Call addresses",
          "Does not respond to All Call addresses"},
         true},
    };
}

QComboBox* ConstantCurrentWindow::buildAddressCombo(const QStringList& items)
{
    cmbAddress = new kit::AddressCombo(this, items, 16);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    cmbAddress->setToolTip(QStringLiteral("I\u00B2C Address Selection"));
    // activated fires only on the user's choice, so setting the combo from code changes no
    // address.
    connect(cmbAddress, &kit::AddressCombo::activated, this, &ConstantCurrentWindow::cmbAddressChange);
    return cmbAddress;
}

QWidget* ConstantCurrentWindow::buildTopPanel(QWidget* addressControl, const QString& addressLabel)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* l = new QGridLayout(panel);
    chbAutoWrite = new AutoWriteBox(panel, true);
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    chbAutoWrite->setToolTip(QStringLiteral("Send any changes immediately to device"));
    btnWriteAll = new QPushButton(QStringLiteral("Write All"), panel);
    btnWriteAll->setObjectName(QStringLiteral("btnWriteAll"));
    btnReadAll = new QPushButton(QStringLiteral("Read All"), panel);
    btnReadAll->setObjectName(QStringLiteral("btnReadAll"));
    auto* label = new QLabel(addressLabel, panel);
    // Reparented so the panel, and with it the window, owns the control passed in.
    addressControl->setParent(panel);
    l->addWidget(label, 0, 0);
    l->addWidget(addressControl, 0, 1);
    l->addWidget(chbAutoWrite, 1, 0, 1, 2);
    l->addWidget(btnWriteAll, 2, 0);
    l->addWidget(btnReadAll, 2, 1);
    return panel;
}

QGroupBox* ConstantCurrentWindow::buildModeGroup(int mode, const std::vector<ModeBox>& boxes, QWidget* extra)
{
    // Mode 1 shows image register 0 and mode 2 shows register 1, e.g. "Mode 1 = 0x89" at creation.
    auto* g = new QGroupBox(cc::modeCaption(mode, RegisterImage[size_t(mode - 1)]), this);
    g->setObjectName(QStringLiteral("grbMode%1").arg(mode));
    auto* l = new QVBoxLayout(g);
    l->setSpacing(2);
    if (mode == 1) {
        lblAutoIncrement = new QLabel(QStringLiteral("Auto-Increment: All registers"), g);
        lblAutoIncrement->setObjectName(QStringLiteral("lblAutoIncrement"));
        l->addWidget(lblAutoIncrement);
    }
    // Boxes are kept in the order given. setModeBoxes pairs boxes[i] with facts[i], so the facts
    // later passed there must list the boxes in this same order.
    auto& list = mode == 1 ? mode1Boxes : mode2Boxes;
    for (const ModeBox& facts : boxes) {
        // A creation caption, when present, wins; otherwise the caption matches the starting tick.
        const char* caption =
            facts.creation ? facts.creation : facts.checked ? facts.captions.clickedOn : facts.captions.clickedOff;
        auto* box = new HtmlCheckBox(QString::fromUtf8(caption), g);
        box->setObjectName(QString::fromLatin1(facts.name));
        box->setChecked(facts.checked);
        box->setReadOnly(facts.readOnly);
        // modeBoxClick reads this bit back to know which image bit the box drives.
        box->setProperty("bit", facts.bit);
        l->addWidget(box);
        list.push_back(box);
    }
    if (extra)
        l->addWidget(extra);
    (mode == 1 ? grbMode1 : grbMode2) = g;
    return g;
}

QGroupBox* ConstantCurrentWindow::buildSubaddressGroup()
{
    auto* g = new QGroupBox(QStringLiteral("Subaddresses (SUBADRx)"), this);
    g->setObjectName(QStringLiteral("GroupBox4"));
    auto* l = new QGridLayout(g);
    // The four edits cover subadr1 to subadr1 + 3, the last being ALLCALLADR: 0x40 to 0x43 on the
    // PCA9955A.
    const char* names[4] = {"edtSUBADR1", "edtSUBADR2", "edtSUBADR3", "edtAllCall"};
    const char* labels[4] = {"SUBADR1", "SUBADR2", "SUBADR3", "ALLCALLADR"};
    for (int i = 0; i < 4; ++i) {
        auto* e = new HexEdit(g, 2);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setExitRule(HexEdit::ExitRule::None);
        // Tag holds the register that edtSUBADRChange writes.
        e->setProperty("Tag", m_layout.subadr1 + i);
        e->setByte(RegisterImage[size_t(m_layout.subadr1 + i)]);
        e->setMaximumWidth(48);
        e->setAlignment(Qt::AlignCenter);
        l->addWidget(new QLabel(QString::fromLatin1(labels[i]), g), i, 0);
        l->addWidget(e, i, 1);
        edtSUBADR[size_t(i)] = e;
    }
    return g;
}

QWidget* ConstantCurrentWindow::buildPwmTab(int first, int count, int spacing)
{
    auto* tab = new QWidget;
    auto* l = new QHBoxLayout(tab);
    l->setSpacing(spacing);
    // Sized once to the channel count, so several calls can each fill their own range of slots.
    // connectShared dereferences every slot, so the calls together must cover channels 0 to
    // channels - 1.
    if (PWMColumns.size() < size_t(m_layout.channels))
        PWMColumns.resize(size_t(m_layout.channels), nullptr);
    for (int n = first; n < first + count; ++n) {
        auto* col =
            new kit::BrightnessColumn(QStringLiteral("PWM%1").arg(n), tab, 255, 16, kit::StepSlider::Border::Navy);
        col->setObjectName(QStringLiteral("colPWM%1").arg(n));
        col->slider()->setObjectName(QStringLiteral("trbDC%1").arg(n));
        col->slider()->setProperty("Tag", n);
        // Set before connectShared attaches valueChanged, so the starting value writes nothing.
        col->slider()->setValue(RegisterImage[size_t(m_layout.pwm0 + n)]);
        l->addWidget(col);
        PWMColumns[size_t(n)] = col;
    }
    l->addStretch(1);
    return tab;
}

QWidget* ConstantCurrentWindow::buildLedOutTab()
{
    auto* tab = new QWidget;
    auto* l = new QGridLayout(tab);
    const int rows = 8;
    for (int n = 0; n < m_layout.channels; ++n) {
        auto* c = new QComboBox(tab);
        c->setObjectName(QStringLiteral("cmbLED%1").arg(n));
        c->addItems(cc::ledOutItems(n));
        // Each LED's starting item is its field of LEDOUT(n / 4) in the image.
        c->setCurrentIndex(core::led::field(RegisterImage[size_t(m_layout.ledout + n / 4)], n));
        c->setMinimumContentsLength(18);
        // Eight LEDs per column: LED 13 lands in row 5 of column 1.
        l->addWidget(c, n % rows, n / rows);
        cmbLED.push_back(c);
    }
    // A stretch column beyond the used ones and a stretch row below them keep the combos packed at
    // the top left.
    l->setColumnStretch(m_layout.channels / rows + 1, 1);
    l->setRowStretch(rows, 1);
    return tab;
}

QWidget* ConstantCurrentWindow::buildIrefTab(int columns)
{
    auto* tab = new QWidget;
    auto* l = new QGridLayout(tab);
    l->setHorizontalSpacing(16);
    for (int n = 0; n < m_layout.channels; ++n) {
        auto* s = makeHexSpin(tab, QStringLiteral("spnIREF%1").arg(n), m_layout.iref0 + n);
        s->setValue(RegisterImage[size_t(m_layout.iref0 + n)]);
        // Eight per column, wrapping after columns columns. With 2 columns, IREF11 goes to row 3
        // of column 1, its label in grid column 2 and the spin box in column 3.
        const int col = (n / 8) % columns;
        l->addWidget(new QLabel(QStringLiteral("IREF%1").arg(n), tab), n % 8, 2 * col, Qt::AlignRight);
        l->addWidget(s, n % 8, 2 * col + 1);
        IREFEdits.push_back(s);
    }
    l->setColumnStretch(2 * columns, 1);
    l->setRowStretch(8, 1);
    return tab;
}

QWidget* ConstantCurrentWindow::buildGroupControls()
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    auto column = [&](const QString& name, const char* object, uint8_t reg) {
        auto* col = new kit::BrightnessColumn(name, w);
        col->setObjectName(QString::fromLatin1(object));
        // The slider and hex text start from the image byte, before any handler is connected.
        col->slider()->setValue(RegisterImage[reg]);
        col->hexText()->setText(cc::hexText(RegisterImage[reg]));
        l->addWidget(col);
        return col;
    };
    colGRPPWM = column(QStringLiteral("GRPPWM"), "colGRPPWM", m_layout.grppwm);
    colGRPPWM->slider()->setObjectName(QStringLiteral("trbGRPPWM"));
    // Shows the duty for 255, matching the creation image's GRPPWM byte of 0xFF.
    colGRPPWM->valueText()->setText(cc::dutyText(255) + QStringLiteral("%"));
    colGRPFREQ = column(QStringLiteral("GRPFREQ"), "colGRPFREQ", m_layout.grpfreq);
    colGRPFREQ->slider()->setObjectName(QStringLiteral("trbGRPFREQ"));
    // The creation GRPFREQ byte is 0, and (0 + 1) / divisor is what trbGRPFREQChange shows for
    // position 0.
    colGRPFREQ->valueText()->setText(core::numberText(1 / m_policy.blinkDivisor, 5, 2) + QStringLiteral(" sec"));
    colPWMALL = column(QStringLiteral("PWMALL"), "colPWMALL", m_layout.pwmall);
    colPWMALL->slider()->setObjectName(QStringLiteral("trbPWM_All"));

    auto* right = new QGridLayout;
    spnOffset = new QSpinBox(w);
    spnOffset->setObjectName(QStringLiteral("spnOffset"));
    spnOffset->setRange(0, m_layout.offsetMax);
    spnOffset->findChild<QLineEdit*>()->setReadOnly(true);
    // 8 matches the creation image's OFFSET byte; the label shows 8 x 0.125 = 1 µs.
    spnOffset->setValue(8);
    lblOffset = new QLabel(cc::offsetText(8), w);
    lblOffset->setObjectName(QStringLiteral("lblOffset"));
    right->addWidget(new QLabel(QStringLiteral("OFFSET"), w), 0, 0);
    right->addWidget(spnOffset, 0, 1);
    right->addWidget(lblOffset, 0, 2);
    spnIREFALL = makeHexSpin(w, QStringLiteral("spnIREFALL"), m_layout.irefall);
    right->addWidget(new QLabel(QStringLiteral("IREFALL"), w), 1, 0);
    right->addWidget(spnIREFALL, 1, 1);
    right->setRowStretch(2, 1);
    l->addLayout(right);
    l->addStretch(1);
    return w;
}

QWidget* ConstantCurrentWindow::buildErrorFlags(int listCount)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* lists = new QHBoxLayout;
    // Channels are split evenly: 24 over 2 lists gives 12 each, starting at LEDs 0 and 12.
    // showErrorFlags finds a LED's list by the same division.
    const int perList = m_layout.channels / listCount;
    for (int i = 0; i < listCount; ++i) {
        auto* list = new ErrorFlagList(i * perList, perList, w);
        list->setObjectName(listCount == 1 ? QStringLiteral("lstLEDerrors") : QStringLiteral("lstLEDerrors%1").arg(i));
        list->setMinimumWidth(330);
        lists->addWidget(list);
        errorLists.push_back(list);
    }
    l->addLayout(lists, 1);
    btnErrorFlags = new QPushButton(QStringLiteral("Read Error Flags"), w);
    btnErrorFlags->setObjectName(QStringLiteral("btnErrorFlags"));
    l->addWidget(btnErrorFlags, 0, Qt::AlignLeft);
    return w;
}

void ConstantCurrentWindow::buildFileMenu(const std::vector<QAction*>& extraFirst)
{
    const kit::FileMenu m = kit::makeFileMenu(this, extraFirst);
    mnuMain = m.bar;
    mnuFile = m.file;
    mnuClose = m.close;
    mnuCloseAll = m.closeAll;
    mnuExit = m.exit;
}

void ConstantCurrentWindow::connectShared()
{
    connect(chbAutoWrite, &QCheckBox::clicked, this, &ConstantCurrentWindow::chbAutoWriteClick);
    // valueChanged also fires on setValue from code, which is why every builder sets its starting
    // value before this point.
    for (int n = 0; n < m_layout.channels; ++n)
        connect(PWMColumns[size_t(n)]->slider(), &QSlider::valueChanged, this, [this, n] { trbDCChange(n); });
    for (int n = 0; n < m_layout.channels; ++n)
        connect(IREFEdits[size_t(n)], &QSpinBox::valueChanged, this, [this, n] { spnIREFChange(n); });
    connect(colGRPPWM->slider(), &QSlider::valueChanged, this, &ConstantCurrentWindow::trbGRPPWMChange);
    connect(colGRPFREQ->slider(), &QSlider::valueChanged, this, &ConstantCurrentWindow::trbGRPFREQChange);
    connect(colPWMALL->slider(), &QSlider::valueChanged, this, &ConstantCurrentWindow::trbPWM_AllChange);
    // Attached only now: setting OFFSET to 8 at creation wrote nothing.
    connect(spnOffset, &QSpinBox::valueChanged, this, &ConstantCurrentWindow::spnOffsetChange);
    connect(spnIREFALL, &QSpinBox::valueChanged, this, &ConstantCurrentWindow::spnIREFALLChange);
    for (int n = 0; n < m_layout.channels; ++n)
        connect(cmbLED[size_t(n)], &QComboBox::activated, this, [this, n] { cmbLEDOUTChange(n / 4); });
    for (int i = 0; i < 4; ++i)
        connect(edtSUBADR[size_t(i)], &HexEdit::userChanged, this, [this, i] { edtSUBADRChange(i); });
    for (auto* list : {&mode1Boxes, &mode2Boxes})
        for (HtmlCheckBox* box : *list)
            connect(box, &HtmlCheckBox::clicked, this, [this, box] { modeBoxClick(box); });
    installKeyFilter();
}

// ---- key filter --------------------------------------------------------------------

void ConstantCurrentWindow::installKeyFilter()
{
    // Only characters are filtered: hex digits, Backspace, Tab and Enter
    // get through. Arrows, Delete and shortcuts are no characters.
    new kit::HexKeyFilter(this);
}

// ---- shared handlers ----------------------------------------------------------------

void ConstantCurrentWindow::chbAutoWriteClick()
{
    // AutoWriteBox has set the caption from the state.
}

QString ConstantCurrentWindow::dutyText(int position, bool fullAt255, const char* unit) const
{
    // Only when the policy asks does full scale read "100 %" instead of cc::dutyText's 99.61.
    if (fullAt255 && position == 255)
        return QStringLiteral("100 %");
    return cc::dutyText(position) + QString::fromLatin1(unit);
}

void ConstantCurrentWindow::trbDCChange(int n)
{
    kit::BrightnessColumn* col = PWMColumns[size_t(n)];
    const int position = col->slider()->value();
    col->hexText()->setText(cc::hexText(position));
    col->valueText()->setText(dutyText(position, m_policy.full255Text, "%"));
    // On the PCA9955A, PWM5 is register 0x08 + 5 = 0x0D.
    const uint8_t reg = uint8_t(m_layout.pwm0 + n);
    // The image takes the value before the write, so it holds it whether the write is skipped,
    // fails or succeeds.
    RegisterImage[reg] = uint8_t(position);
    writeControl(reg, uint8_t(position), true);
}

void ConstantCurrentWindow::trbGRPPWMChange()
{
    const int position = colGRPPWM->slider()->value();
    colGRPPWM->hexText()->setText(cc::hexText(position));
    colGRPPWM->valueText()->setText(dutyText(position, false, " %"));
    RegisterImage[m_layout.grppwm] = uint8_t(position);
    writeControl(m_layout.grppwm, uint8_t(position), true);
}

void ConstantCurrentWindow::trbGRPFREQChange()
{
    const int position = colGRPFREQ->slider()->value();
    colGRPFREQ->hexText()->setText(cc::hexText(position));
    // With a divisor of 15.26, position 255 shows 256 / 15.26, about 16.78 sec.
    colGRPFREQ->valueText()->setText(core::numberText((position + 1) / m_policy.blinkDivisor, 5, 2) +
                                     QStringLiteral(" sec"));
    RegisterImage[m_layout.grpfreq] = uint8_t(position);
    writeControl(m_layout.grpfreq, uint8_t(position), true);
}

void ConstantCurrentWindow::trbPWM_AllChange()
{
    const int position = colPWMALL->slider()->value();
    colPWMALL->hexText()->setText(cc::hexText(position));
    colPWMALL->valueText()->setText(dutyText(position, false, "%"));
    RegisterImage[m_layout.pwmall] = uint8_t(position);
    writeControl(m_layout.pwmall, uint8_t(position), true);
}

void ConstantCurrentWindow::spnIREFChange(int n)
{
    // The register comes from the Tag set in buildIrefTab, which is iref0 + n.
    const uint8_t reg = uint8_t(IREFEdits[size_t(n)]->property("Tag").toInt());
    const uint8_t value = uint8_t(IREFEdits[size_t(n)]->value());
    RegisterImage[reg] = value;
    writeControl(reg, value, true);
}

void ConstantCurrentWindow::spnIREFALLChange()
{
    const uint8_t value = uint8_t(spnIREFALL->value());
    RegisterImage[m_layout.irefall] = value;
    writeControl(m_layout.irefall, value, true);
}

void ConstantCurrentWindow::spnOffsetChange()
{
    const int value = spnOffset->value();
    RegisterImage[m_layout.offset] = uint8_t(value);
    lblOffset->setText(cc::offsetText(value));
    writeControl(m_layout.offset, uint8_t(value), true);
}

void ConstantCurrentWindow::cmbLEDOUTChange(int k)
{
    uint8_t value = 0;
    // The whole byte is rebuilt from combos 4k to 4k + 3, so one change sends all four LEDs'
    // current fields. Channel counts of 16 and 24 keep every group of four complete.
    for (int j = 0; j < 4; ++j)
        value = core::led::withField(value, j, cmbLED[size_t(4 * k + j)]->currentIndex());
    const uint8_t reg = uint8_t(m_layout.ledout + k);
    RegisterImage[reg] = value;
    writeControl(reg, value, false);
}

void ConstantCurrentWindow::edtSUBADRChange(int i)
{
    HexEdit* e = edtSUBADR[size_t(i)];
    // A half-typed byte, or text that does not parse, writes nothing. Only a full two-digit value
    // reaches the image.
    if (e->text().size() != 2)
        return;
    const auto value = e->byteValue();
    if (!value)
        return;
    const uint8_t reg = uint8_t(e->property("Tag").toInt());
    RegisterImage[reg] = *value;
    writeControl(reg, *value, false);
}

void ConstantCurrentWindow::modeBoxClick(HtmlCheckBox* box)
{
    // A box not found in mode1Boxes is treated as a MODE2 box.
    const bool mode1 = std::find(mode1Boxes.begin(), mode1Boxes.end(), box) != mode1Boxes.end();
    const auto& facts = mode1 ? m_mode1 : m_mode2;
    const int bit = box->property("bit").toInt();
    // The new caption comes from the fact whose bit matches the box's bit.
    for (const ModeBox& facts : facts)
        if (facts.bit == bit)
            box->setCaption(QString::fromUtf8(box->isChecked() ? facts.captions.clickedOn : facts.captions.clickedOff));
    const size_t reg = mode1 ? 0 : 1;
    // For example, MODE1 0x89 with the bit-3 box cleared becomes 0x81, which the title shows and
    // writeControl sends as one byte.
    RegisterImage[reg] = box->isChecked() ? uint8_t(RegisterImage[reg] | (1 << bit))
                                          : uint8_t(RegisterImage[reg] & ~(1 << bit));
    (mode1 ? grbMode1 : grbMode2)->setTitle(cc::modeCaption(int(reg) + 1, RegisterImage[reg]));
    writeControl(uint8_t(reg), RegisterImage[reg], false);
}

// ---- showing values read ----------------------------------------------------------------

void ConstantCurrentWindow::setModeBoxes(const std::vector<HtmlCheckBox*>& boxes, const std::vector<ModeBox>& facts,
                                         uint8_t value, bool readMode2)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Each box reads its own bit: 0x89 ticks the boxes for bits 7, 3 and 0.
        const bool on = (value >> facts[i].bit) & 1;
        // Read MODE2 and Read All each have their own pair of captions.
        const char* caption = readMode2 ? (on ? facts[i].captions.readMode2On : facts[i].captions.readMode2Off)
                                        : (on ? facts[i].captions.readAllOn : facts[i].captions.readAllOff);
        if (readMode2 && !caption)
            continue;   // a box this read does not set
        boxes[i]->setCaption(QString::fromUtf8(caption));
        boxes[i]->setChecked(on);
    }
}

void ConstantCurrentWindow::showMode1(uint8_t value)
{
    setModeBoxes(mode1Boxes, m_mode1, value, false);
    // The label shows bits 7-5 in the wording the policy selects.
    lblAutoIncrement->setText(cc::autoIncrementText(value, m_policy.pca9956aTexts));
    grbMode1->setTitle(cc::modeCaption(1, value));
}

void ConstantCurrentWindow::showMode2Read(uint8_t value)
{
    grbMode2->setTitle(QStringLiteral("Mode2 = 0x%1").arg(QString::fromStdString(core::hexByte(value))));
    setModeBoxes(mode2Boxes, m_mode2, value, true);
}

void ConstantCurrentWindow::showErrorFlags(int k, uint8_t value)
{
    // EFLAG k holds LEDs 4k to 4k + 3, two bits each. With 24 channels in 2 lists, EFLAG5 covers
    // LEDs 20-23, all in list 20 / 12 = 1.
    const int perList = m_layout.channels / int(errorLists.size());
    for (int j = 0; j < 4; ++j) {
        const int led = 4 * k + j;
        errorLists[size_t(led / perList)]->setValue(led, cc::errorFlagText(core::led::field(value, j)));
    }
}

void ConstantCurrentWindow::readErrorFlags()
{
    // A layout with eflagCount 0, as the PCA9955's is, reads nothing.
    for (int k = 0; k < m_layout.eflagCount; ++k) {
        const auto r = readByte(uint8_t(m_layout.eflag0 + k));
        // No address stops the whole read, since no register could be read. A failed status only
        // skips that register's four LEDs.
        if (!r)
            return;
        if (r->status == core::status::Success)
            showErrorFlags(k, r->data);
    }
}

void ConstantCurrentWindow::showLedOut(const uint8_t* ledout)
{
    for (int n = 0; n < m_layout.channels; ++n)
        cmbLED[size_t(n)]->setCurrentIndex(core::led::field(ledout[n / 4], n));
}

void ConstantCurrentWindow::setSubaddressTexts(const uint8_t* values, bool runHandlers)
{
    for (int i = 0; i < 4; ++i) {
        HexEdit* e = edtSUBADR[size_t(i)];
        // A value that differs, or text that is not exactly two digits, counts as changed, so the
        // edit ends with a full two-digit byte.
        const bool changed = e->byteValue() != std::optional<uint8_t>(values[i]) || e->text().size() != 2;
        e->setByte(values[i]);
        // A new text runs the edit's change handler, as the edit would.
        if (changed && runHandlers)
            edtSUBADRChange(i);
    }
}

// ---- File menu ------------------------------------------------------------------------

void ConstantCurrentWindow::mnuCloseClick()
{
    // The three menu handlers forward to ChipWindow's own members, the same ones the File menu
    // actions call.
    closeOwnWindow();
}

void ConstantCurrentWindow::mnuCloseAllClick()
{
    closeAllWindows();
}

void ConstantCurrentWindow::mnuExitClick()
{
    exitProgram();
}

} // namespace i2c
