#include "chips/io/register_expander_window.h"

#include "core/i2c_packets.h"
#include "core/status.h"
#include "widgets/auto_write_box.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace i2c {

namespace {

struct RegisterText {
    const char* group;       // objectName of the group
    const char* title;       // text above the edit
    const char* edit;        // objectName of the edit
    const char* initial;     // the edit's text at start
    char bitLetter;          // I3 I2 I1 I0, O.., N.., C..
    const char* groupHint;
    const char* editHint;
    const char* readHint;
    const char* writeHint;   // nullptr: no Write button
};

constexpr RegisterText kRegisterText[RegisterExpanderWindow::kRegisters] = {
    {"grbReadRegister", "Input", "edtRead", "FF", 'I',
     "Checked=high, unchecked=low.  Checkboxes are read only.", "Press read button to update",
     "Read input register", nullptr},
    {"grbOutputPort", "Output", "edtOutput", "FF", 'O', "Checked=high. Unchecked=low.",
     "Enter Output Port data here", "Read output register", "Write output register"},
    {"grbPolarity", "Polarity", "edtPolarity", "00", 'N', "Checked=high. Unchecked=low.",
     "Enter Polarity Register data here", "Read Polarity register", "Write Polarity register"},
    {"grbIOConfiguration", "Configuration", "edtConfig", "FF", 'C', "Checked=high. Unchecked=low.",
     "Enter I/O Configuration Register data here", "Read Configuration register",
     "Write Configuration register"},
};

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, const char* hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    return b;
}

} // namespace

RegisterExpanderWindow::RegisterExpanderWindow(Host& host, int bits, uint8_t shortSendStatus,
                                               QWidget* parent)
    : ChipWindow(host, parent), m_bits(bits), m_shortSendStatus(shortSendStatus)
{
}

QString RegisterExpanderWindow::boxCaption(int r, bool checked)
{
    switch (r) {
    case 2:
        return checked ? QStringLiteral("Inverted") : QStringLiteral("Not Inverted");
    case 3:
        return checked ? QStringLiteral("Input") : QStringLiteral("Output");
    default:
        return checked ? QStringLiteral("High") : QStringLiteral("Low");
    }
}

void RegisterExpanderWindow::buildUi(QWidget* addressControl)
{
    auto* top = new QHBoxLayout;

    grbAddress = new QGroupBox(QStringLiteral("Device Address"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    grbAddress->setToolTip(QStringLiteral("Device I\u00B2C Address"));
    auto* addressLayout = new QHBoxLayout(grbAddress);
    addressControl->setParent(grbAddress);
    addressLayout->addWidget(addressControl);
    top->addWidget(grbAddress);

    auto* autoFrame = new QFrame(this);
    autoFrame->setFrameShape(QFrame::StyledPanel);
    pnlAuto = autoFrame;
    pnlAuto->setObjectName(QStringLiteral("pnlAuto"));
    pnlAuto->setToolTip(QStringLiteral("Enable/disable Auto Write function"));
    auto* autoLayout = new QHBoxLayout(pnlAuto);
    chbAuto = new AutoWriteBox(pnlAuto, true);
    chbAuto->setObjectName(QStringLiteral("chbAuto"));
    autoLayout->addWidget(chbAuto);
    top->addWidget(pnlAuto);

    auto* allFrame = new QFrame(this);
    allFrame->setFrameShape(QFrame::StyledPanel);
    pnlAll = allFrame;
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    auto* allLayout = new QHBoxLayout(pnlAll);
    btnWriteAll = makeButton(pnlAll, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"), nullptr);
    btnReadAll = makeButton(pnlAll, QStringLiteral("btnReadAll"), QStringLiteral("Read All"),
                            "Read registers 0 through 3");
    allLayout->addWidget(btnWriteAll);
    allLayout->addWidget(btnReadAll);
    top->addWidget(pnlAll);
    top->addStretch(1);

    // Register 3 on the left, register 0 on the right.
    auto* registers = new QHBoxLayout;
    QGroupBox* groups[kRegisters];
    for (int r = 0; r < kRegisters; ++r)
        groups[r] = buildRegisterGroup(r);
    for (int r = kRegisters - 1; r >= 0; --r)
        registers->addWidget(groups[r]);
    registers->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(registers);
    outer->addStretch(1);

    grbReadRegister = groups[0];
    grbOutputPort = groups[1];
    grbPolarity = groups[2];
    grbIOConfiguration = groups[3];
    edtRead = m_edits[0];
    edtOutput = m_edits[1];
    edtPolarity = m_edits[2];
    edtConfig = m_edits[3];
    btnReg0Read = findChild<QPushButton*>(QStringLiteral("btnReg0Read"));
    btnReg1Read = findChild<QPushButton*>(QStringLiteral("btnReg1Read"));
    btnReg2Read = findChild<QPushButton*>(QStringLiteral("btnReg2Read"));
    btnReg3Read = findChild<QPushButton*>(QStringLiteral("btnReg3Read"));
    btnReg1Write = findChild<QPushButton*>(QStringLiteral("btnReg1Write"));
    btnReg2Write = findChild<QPushButton*>(QStringLiteral("btnReg2Write"));
    btnReg3Write = findChild<QPushButton*>(QStringLiteral("btnReg3Write"));

    // A Read or Write button is detached while its own transfer runs; the
    // edits' change handlers still call the write directly, as specified.
    QPushButton* readButtons[] = {btnReg0Read, btnReg1Read, btnReg2Read, btnReg3Read};
    void (RegisterExpanderWindow::*readClicks[])() = {
        &RegisterExpanderWindow::btnReg0ReadClick, &RegisterExpanderWindow::btnReg1ReadClick,
        &RegisterExpanderWindow::btnReg2ReadClick, &RegisterExpanderWindow::btnReg3ReadClick};
    for (int r = 0; r < kRegisters; ++r) {
        const auto click = readClicks[r];
        connect(readButtons[r], &QPushButton::clicked, this, [this, r, click] {
            if (!m_readGuard[size_t(r)].busy())
                (this->*click)();
        });
    }
    QPushButton* writeButtons[] = {btnReg1Write, btnReg2Write, btnReg3Write};
    void (RegisterExpanderWindow::*writeClicks[])() = {&RegisterExpanderWindow::btnReg1WriteClick,
                                                       &RegisterExpanderWindow::btnReg2WriteClick,
                                                       &RegisterExpanderWindow::btnReg3WriteClick};
    for (int r = 1; r < kRegisters; ++r) {
        const auto click = writeClicks[r - 1];
        connect(writeButtons[r - 1], &QPushButton::clicked, this, [this, r, click] {
            if (!m_writeGuard[size_t(r)].busy())
                (this->*click)();
        });
    }

    // The boxes follow every complete text, whoever set it; only the user's
    // changes (typing, paste, the padding on leaving) reach the change
    // handlers that write, so values shown from the chip are not written back.
    for (int r = 1; r < kRegisters; ++r)
        connect(m_edits[size_t(r)], &QLineEdit::textChanged, this, [this, r](const QString& text) {
            if (text.size() == 2)
                if (const auto v = m_edits[size_t(r)]->byteValue())
                    setBoxes(r, *v);
        });
    connect(edtOutput, &HexEdit::userChanged, this, &RegisterExpanderWindow::edtOutputChange);
    connect(edtPolarity, &HexEdit::userChanged, this, &RegisterExpanderWindow::edtPolarityChange);
    connect(edtConfig, &HexEdit::userChanged, this, &RegisterExpanderWindow::edtConfigChange);
    void (RegisterExpanderWindow::*boxClicks[])(QCheckBox*) = {&RegisterExpanderWindow::chbReg1Click,
                                                              &RegisterExpanderWindow::chbReg2Click,
                                                              &RegisterExpanderWindow::chbReg3Click};
    for (int r = 1; r < kRegisters; ++r)
        for (QCheckBox* box : m_boxes[size_t(r)]) {
            const auto click = boxClicks[r - 1];
            connect(box, &QCheckBox::clicked, this, [this, box, click] { (this->*click)(box); });
        }

    connect(chbAuto, &QCheckBox::clicked, this, &RegisterExpanderWindow::chbAutoClick);
    connect(btnReadAll, &QPushButton::clicked, this, &RegisterExpanderWindow::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &RegisterExpanderWindow::btnWriteAllClick);
}

QGroupBox* RegisterExpanderWindow::buildRegisterGroup(int r)
{
    const RegisterText& t = kRegisterText[r];
    auto* group = new QGroupBox(QStringLiteral("Register %1").arg(r), this);
    group->setObjectName(QString::fromLatin1(t.group));
    group->setToolTip(QString::fromUtf8(t.groupHint));
    auto* layout = new QVBoxLayout(group);

    auto* title = new QLabel(QString::fromLatin1(t.title), group);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto* edit = new HexEdit(group, 2);
    edit->setObjectName(QString::fromLatin1(t.edit));
    edit->setToolTip(QString::fromUtf8(t.editHint));
    edit->setExitRule(HexEdit::ExitRule::Pad);
    edit->setText(QString::fromLatin1(t.initial));
    edit->setReadOnly(r == 0);
    edit->setMaximumWidth(48);
    edit->setAlignment(Qt::AlignHCenter);
    layout->addWidget(edit, 0, Qt::AlignHCenter);
    m_edits[size_t(r)] = edit;

    // Register 0's boxes only show the input port: they sit on a disabled panel.
    QWidget* boxPanel = new QWidget(group);
    boxPanel->setObjectName(QStringLiteral("pnlReg%1").arg(r));
    boxPanel->setEnabled(r != 0);
    auto* grid = new QGridLayout(boxPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto& boxes = m_boxes[size_t(r)];
    boxes.assign(size_t(m_bits), nullptr);
    const bool checked = r != 2;
    for (int bit = m_bits - 1; bit >= 0; --bit) {
        const int row = m_bits - 1 - bit;
        grid->addWidget(new QLabel(QStringLiteral("%1%2").arg(QLatin1Char(t.bitLetter)).arg(bit), boxPanel), row, 0);
        auto* box = new QCheckBox(boxCaption(r, checked), boxPanel);
        box->setObjectName(QStringLiteral("chbReg%1%2").arg(r).arg(bit));
        box->setChecked(checked);
        box->setProperty("Tag", r == 0 ? 0 : 1 << bit);
        grid->addWidget(box, row, 1);
        boxes[size_t(bit)] = box;
    }
    layout->addWidget(boxPanel);

    if (t.writeHint)
        layout->addWidget(makeButton(group, QStringLiteral("btnReg%1Write").arg(r), QStringLiteral("Write"),
                                     t.writeHint));
    layout->addWidget(makeButton(group, QStringLiteral("btnReg%1Read").arg(r), QStringLiteral("Read"), t.readHint));
    layout->addStretch(1);
    return group;
}

void RegisterExpanderWindow::showEvent(QShowEvent* event)
{
    ChipWindow::showEvent(event);
    // The window starts maximised; its sub-window is only shown once it
    // has been put into the area, so maximise after this show completes.
    if (!m_maximized) {
        m_maximized = true;
        QTimer::singleShot(0, this, [this] {
            if (QMdiSubWindow* sub = subWindow())
                sub->showMaximized();
        });
    }
}

// ---- transfers ----------------------------------------------------------------

std::optional<uint8_t> RegisterExpanderWindow::readIntoRecord(uint8_t r)
{
    const auto address = transferAddress();
    if (!address)
        return std::nullopt;
    const auto packet = core::i2c::writeRead(*address, {r}, 1);
    m_reply = {};
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        uint8_t reply[2] = {};
        const int got = host().UsbBulkRead(2, reply);
        m_reply.status = core::replyStatus(reply, got, 1, m_shortSendStatus);
        if (m_reply.status == core::status::Success)
            m_reply.data = reply[1];
    } else {
        m_reply.status = m_shortSendStatus;
    }
    return m_reply.status;
}

std::optional<RegisterExpanderWindow::WriteOutcome> RegisterExpanderWindow::writeRegister(uint8_t r,
                                                                                         uint8_t value)
{
    const auto address = transferAddress();
    if (!address)
        return std::nullopt;
    const auto packet = core::i2c::writeBytePacket(*address, r, value);
    m_reply = {};
    WriteOutcome out;
    out.sent = host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size());
    if (out.sent) {
        uint8_t reply[2] = {};
        const int got = host().UsbBulkRead(2, reply);
        m_reply.status = core::replyStatus(reply, got, 0, m_shortSendStatus);
        m_reply.data = got > 1 ? reply[1] : 0;
    } else {
        m_reply.status = m_shortSendStatus;
    }
    out.status = m_reply.status;
    return out;
}

// ---- display -----------------------------------------------------------------

void RegisterExpanderWindow::setBoxes(int r, uint8_t value)
{
    const auto& boxes = m_boxes[size_t(r)];
    for (int bit = m_bits - 1; bit >= 0; --bit) {
        QCheckBox* box = boxes[size_t(bit)];
        const bool on = (value >> bit) & 1;
        const QSignalBlocker block(box);
        box->setChecked(on);
        box->setText(boxCaption(r, on));
    }
}

void RegisterExpanderWindow::Reg0Update()
{
    setBoxes(0, Reg0Value);
}

void RegisterExpanderWindow::showRegister(int r, uint8_t value)
{
    if (r == 0) {
        Reg0Value = value;
        edtRead->setByte(value);
        Reg0Update();
        return;
    }
    m_edits[size_t(r)]->setByte(value);
    setBoxes(r, value);
}

// ---- handlers -------------------------------------------------------------------

void RegisterExpanderWindow::readButton(int r)
{
    const auto detached = m_readGuard[size_t(r)].hold();
    const auto status = readRegister(uint8_t(r));
    if (!status)
        return;
    if (*status == core::status::Success) {
        // A new text runs the edit's change handler, as typing would: with
        // Auto Write on, the value just read goes back to the chip. A text
        // that already matches changes nothing and writes nothing.
        const bool changed = r > 0 && m_edits[size_t(r)]->byteValue() != std::optional<uint8_t>(m_reply.data);
        showRegister(r, m_reply.data);
        if (changed)
            editChange(r);
    }
    // The status bar ends with the read's outcome.
    host().ErrorMessage(*status);
}

void RegisterExpanderWindow::writeButton(int r)
{
    const auto detached = m_writeGuard[size_t(r)].hold();
    // Empty or pasted non-hex text is refused with a message; nothing is sent.
    const auto value = m_edits[size_t(r)]->checkedByte(host().services());
    if (!value)
        return;
    const auto outcome = writeRegister(uint8_t(r), *value);
    if (!outcome)
        return;
    host().ErrorMessage(outcome->status);
}

void RegisterExpanderWindow::bitBoxClick(int r, QCheckBox* box)
{
    const bool checked = box->isChecked();
    const auto value = m_edits[size_t(r)]->checkedByte(host().services());
    if (!value) {
        // The click changes nothing the edit cannot back up.
        const QSignalBlocker block(box);
        box->setChecked(!checked);
        return;
    }
    const uint8_t mask = uint8_t(box->property("Tag").toUInt());
    const uint8_t v = checked ? uint8_t(*value | mask) : uint8_t(*value & ~mask);
    box->setText(boxCaption(r, checked));
    m_edits[size_t(r)]->setByte(v);
    editChange(r);
}

void RegisterExpanderWindow::editChange(int r)
{
    HexEdit* edit = m_edits[size_t(r)];
    if (edit->text().size() != 2)
        return;
    const auto value = edit->byteValue();
    if (!value)
        return;
    setBoxes(r, *value);
    if (chbAuto->isChecked())
        writeButton(r);
}

void RegisterExpanderWindow::chbAutoClick()
{
    chbAuto->setText(AutoWriteBox::captionFor(chbAuto->isChecked()));
}

void RegisterExpanderWindow::btnReadAllClick()
{
    uint8_t status = core::status::Success;
    {
        // Nothing read may be written back, whatever Auto Write says.
        const AutoWriteBox::Suspend suspend(*chbAuto);
        for (int r = 0; r < kRegisters; ++r) {
            const auto s = readRegister(uint8_t(r));
            if (!s)
                return;
            status = *s;
            if (status != core::status::Success)
                break;
            showRegister(r, m_reply.data);
        }
    }
    host().ErrorMessage(status);
}

void RegisterExpanderWindow::btnWriteAllClick()
{
    // Every value is checked before anything goes out, so a bad edit never
    // leaves the chip half written.
    uint8_t values[kRegisters] = {};
    for (int r = 1; r < kRegisters; ++r) {
        const auto v = m_edits[size_t(r)]->checkedByte(host().services());
        if (!v)
            return;
        values[r] = *v;
    }
    // A failed register does not stop the others, but it is what the status
    // bar reports: a later success must not hide it.
    uint8_t reported = core::status::Success;
    for (int r = 1; r < kRegisters; ++r) {
        const auto outcome = writeRegister(uint8_t(r), values[r]);
        if (!outcome)
            return;
        if (reported == core::status::Success)
            reported = outcome->status;
        if (!outcome->sent)
            break;
    }
    host().ErrorMessage(reported);
}

} // namespace i2c
