/*
 * Builds and drives the shared four-register expander window. Each register gets a group holding a
 * hex edit and a bit view that mirror each other, a Read button, and a Write button for registers
 * 1 to 3 only. A subclass constructs the base with its bit count and short-send status, then calls
 * buildUi with its own address control, and its transferAddress supplies the address for every
 * transfer. Reads land in m_reply through readIntoRecord, and showRegister displays them without
 * writing. User edits and box clicks pass through editChange, which writes only while Auto Write
 * is checked. Per-register ReentryGuards drop Read and Write clicks that arrive while that
 * register's own transfer is running.
 */
#include "chips/io/register_expander_window.h"

#include "chips/kit/bit_view.h"
#include "chips/kit/kit_ui.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Fixed text for one register group. Entry r of kRegisterText describes register r.
struct RegisterText {
    const char* group;       // objectName of the group
    const char* title;       // text above the edit
    const char* edit;        // objectName of the edit
    const char* initial;     // the edit's text at start
    char bitLetter;          // I3 I2 I1 I0, O.., N.., C..
    const char* checked;     // box caption when checked / unchecked
    const char* unchecked;
    const char* groupHint;
    const char* editHint;
    const char* readHint;
    const char* writeHint;   // nullptr: no Write button
};

// Only entry 0 has a null writeHint, so the input register is the only one without a Write button.
// The initial texts FF, FF, 00, FF are matched by the bit views' starting values in
// buildRegisterGroup.
constexpr RegisterText kRegisterText[RegisterExpanderWindow::kRegisters] = {
    {"grbReadRegister", "Input", "edtRead", "FF", 'I', "High", "Low",
     "Checked=high, unchecked=low.  Checkboxes are read only.", "Press read button to update",
     "Read input register", nullptr},
    {"grbOutputPort", "Output", "edtOutput", "FF", 'O', "High", "Low", "Checked=high. Unchecked=low.",
     "Enter Output Port data here", "Read output register", "Write output register"},
    {"grbPolarity", "Polarity", "edtPolarity", "00", 'N', "Inverted", "Not Inverted", "Checked=high. Unchecked=low.",
     "Enter Polarity Register data here", "Read Polarity register", "Write Polarity register"},
    {"grbIOConfiguration", "Configuration", "edtConfig", "FF", 'C', "Input", "Output",
     "Checked=high. Unchecked=low.", "Enter I/O Configuration Register data here", "Read Configuration register",
     "Write Configuration register"},
};

} // namespace

// Nothing is created here. Edits, views and buttons exist only after the subclass calls buildUi;
// until then m_edits and m_views hold null.
RegisterExpanderWindow::RegisterExpanderWindow(Host& host, I2cBus& bus, int bits, uint8_t shortSendStatus,
                                               QWidget* parent)
    : ChipWindow(host, parent), m_bus(bus), m_bits(bits), m_shortSendStatus(shortSendStatus)
{
}

// Requires r from 0 to 3 and a completed buildUi, since m_views holds null before that.
QCheckBox* RegisterExpanderWindow::bitBox(int r, int bit) const
{
    return m_views[size_t(r)]->box(bit);
}

void RegisterExpanderWindow::buildUi(QWidget* addressControl)
{
    grbAddress = new QGroupBox(QStringLiteral("Device Address"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    grbAddress->setToolTip(QStringLiteral("Device I\u00B2C Address"));
    // The subclass built the control without this group; it is reparented before the group's
    // layout takes it.
    addressControl->setParent(grbAddress);
    (new QHBoxLayout(grbAddress))->addWidget(addressControl);

    auto* autoFrame = new QFrame(this);
    autoFrame->setFrameShape(QFrame::StyledPanel);
    pnlAuto = autoFrame;
    pnlAuto->setObjectName(QStringLiteral("pnlAuto"));
    pnlAuto->setToolTip(QStringLiteral("Enable/disable Auto Write function"));
    chbAuto = new AutoWriteBox(pnlAuto, true);   // its caption follows the user's click
    chbAuto->setObjectName(QStringLiteral("chbAuto"));
    (new QHBoxLayout(pnlAuto))->addWidget(chbAuto);

    auto* allFrame = new QFrame(this);
    allFrame->setFrameShape(QFrame::StyledPanel);
    pnlAll = allFrame;
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    btnWriteAll = kit::makeButton(pnlAll, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"));
    btnReadAll = kit::makeButton(pnlAll, QStringLiteral("btnReadAll"), QStringLiteral("Read All"),
                                 QStringLiteral("Read registers 0 through 3"));
    auto* allLayout = new QHBoxLayout(pnlAll);
    allLayout->addWidget(btnWriteAll);
    allLayout->addWidget(btnReadAll);

    auto* top = new QHBoxLayout;
    top->addWidget(grbAddress);
    top->addWidget(pnlAuto);
    top->addWidget(pnlAll);
    top->addStretch(1);

    // Register 3 on the left, register 0 on the right.
    QGroupBox* groups[kRegisters];
    // Groups are built in register order so m_edits and m_views fill by index. Only the order in
    // which they are added to the layout is reversed.
    for (int r = 0; r < kRegisters; ++r)
        groups[r] = buildRegisterGroup(r);
    auto* registers = new QHBoxLayout;
    for (int r = kRegisters - 1; r >= 0; --r)
        registers->addWidget(groups[r]);
    registers->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(registers);
    outer->addStretch(1);

    // groups[] is indexed by register, so the named fields map 0 to input, 1 to output, 2 to
    // polarity and 3 to configuration, as in kRegisterText.
    grbReadRegister = groups[0];
    grbOutputPort = groups[1];
    grbPolarity = groups[2];
    grbIOConfiguration = groups[3];
    edtRead = m_edits[0];
    edtOutput = m_edits[1];
    edtPolarity = m_edits[2];
    edtConfig = m_edits[3];
    // Buttons are found by the object names that buildRegisterGroup gave them, so renaming one
    // there leaves its field null here. No btnReg0Write exists.
    const auto button = [this](const char* name) { return findChild<QPushButton*>(QLatin1String(name)); };
    btnReg0Read = button("btnReg0Read");
    btnReg1Read = button("btnReg1Read");
    btnReg2Read = button("btnReg2Read");
    btnReg3Read = button("btnReg3Read");
    btnReg1Write = button("btnReg1Write");
    btnReg2Write = button("btnReg2Write");
    btnReg3Write = button("btnReg3Write");

    // A Read or Write button is detached while its own transfer runs; the
    // edits' change handlers still call the write directly.
    using Click = void (RegisterExpanderWindow::*)();
    const std::array<std::pair<QPushButton*, Click>, kRegisters> reads{{
        {btnReg0Read, &RegisterExpanderWindow::btnReg0ReadClick},
        {btnReg1Read, &RegisterExpanderWindow::btnReg1ReadClick},
        {btnReg2Read, &RegisterExpanderWindow::btnReg2ReadClick},
        {btnReg3Read, &RegisterExpanderWindow::btnReg3ReadClick},
    }};
    // The write table starts at register 1, hence the r - 1 index below.
    const std::array<std::pair<QPushButton*, Click>, kRegisters - 1> writes{{
        {btnReg1Write, &RegisterExpanderWindow::btnReg1WriteClick},
        {btnReg2Write, &RegisterExpanderWindow::btnReg2WriteClick},
        {btnReg3Write, &RegisterExpanderWindow::btnReg3WriteClick},
    }};
    for (int r = 0; r < kRegisters; ++r)
        connect(reads[size_t(r)].first, &QPushButton::clicked, this, [this, r, click = reads[size_t(r)].second] {
            // busy() is true while readButton for the same register holds its guard, so such a
            // click is dropped rather than starting a second transfer.
            if (!m_readGuard[size_t(r)].busy())
                (this->*click)();
        });
    for (int r = 1; r < kRegisters; ++r)
        connect(writes[size_t(r - 1)].first, &QPushButton::clicked, this,
                [this, r, click = writes[size_t(r - 1)].second] {
                    // m_writeGuard is indexed by register number; its slot 0 is never used.
                    if (!m_writeGuard[size_t(r)].busy())
                        (this->*click)();
                });

    // The boxes follow every complete text, whoever set it; only the user's
    // changes (typing, paste, the padding on leaving) reach the change
    // handlers that write, so values shown from the chip are not written back.
    for (int r = 1; r < kRegisters; ++r)
        connect(m_edits[size_t(r)], &QLineEdit::textChanged, this, [this, r](const QString& text) {
            // Only a complete two-digit hex text moves the boxes. While "A" is typed, the boxes
            // keep their old value; at "A5" they show 0xA5. Non-hex text, for which byteValue
            // gives nothing, leaves them alone as well.
            if (text.size() == 2)
                if (const auto v = m_edits[size_t(r)]->byteValue())
                    m_views[size_t(r)]->setValue(*v);
        });
    // userChanged fires only for the user's changes, unlike the textChanged connection above, so
    // setByte from a read does not trigger a write.
    connect(edtOutput, &HexEdit::userChanged, this, &RegisterExpanderWindow::edtOutputChange);
    connect(edtPolarity, &HexEdit::userChanged, this, &RegisterExpanderWindow::edtPolarityChange);
    connect(edtConfig, &HexEdit::userChanged, this, &RegisterExpanderWindow::edtConfigChange);
    // bitClicked passes the clicked bit's index to the handler.
    connect(m_views[1], &kit::BitView::bitClicked, this, &RegisterExpanderWindow::chbReg1Click);
    connect(m_views[2], &kit::BitView::bitClicked, this, &RegisterExpanderWindow::chbReg2Click);
    connect(m_views[3], &kit::BitView::bitClicked, this, &RegisterExpanderWindow::chbReg3Click);
    connect(btnReadAll, &QPushButton::clicked, this, &RegisterExpanderWindow::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &RegisterExpanderWindow::btnWriteAllClick);
}

QGroupBox* RegisterExpanderWindow::buildRegisterGroup(int r)
{
    // r must be 0 to 3; kRegisterText is indexed without a check.
    const RegisterText& t = kRegisterText[r];
    auto* group = new QGroupBox(QStringLiteral("Register %1").arg(r), this);
    group->setObjectName(QString::fromLatin1(t.group));
    group->setToolTip(QString::fromUtf8(t.groupHint));
    auto* layout = new QVBoxLayout(group);

    auto* title = new QLabel(QString::fromLatin1(t.title), group);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    HexEdit* edit = kit::makeByteEdit(group, QString::fromLatin1(t.edit), QString::fromLatin1(t.initial),
                                      HexEdit::ExitRule::Pad, QString::fromUtf8(t.editHint));
    // The input register reflects the port pins, so its edit only displays what was read.
    edit->setReadOnly(r == 0);
    layout->addWidget(edit, 0, Qt::AlignHCenter);
    m_edits[size_t(r)] = edit;

    // Register 0's boxes only show the input port: they sit on a disabled panel.
    auto* view = new kit::BitView(m_bits, group);
    view->setObjectName(QStringLiteral("pnlReg%1").arg(r));
    view->setEnabled(r != 0);
    view->setBoxNamePrefix(QStringLiteral("chbReg%1").arg(r));
    QStringList labels;
    // Labels run from the top bit down. With 8 bits and letter 'O' they are O7, O6, ... O0.
    for (int bit = m_bits - 1; bit >= 0; --bit)
        labels << QStringLiteral("%1%2").arg(QLatin1Char(t.bitLetter)).arg(bit);
    view->setRowLabels(labels);
    view->setStateCaptions(QString::fromLatin1(t.checked), QString::fromLatin1(t.unchecked));
    // Polarity starts clear, matching its initial text "00". The others start at view->mask(),
    // matching "FF".
    view->setValue(r == 2 ? 0u : view->mask());
    layout->addWidget(view);
    m_views[size_t(r)] = view;

    // A null writeHint, which only register 0 has, means no Write button is added.
    if (t.writeHint)
        layout->addWidget(kit::makeButton(group, QStringLiteral("btnReg%1Write").arg(r), QStringLiteral("Write"),
                                          QString::fromLatin1(t.writeHint)));
    layout->addWidget(kit::makeButton(group, QStringLiteral("btnReg%1Read").arg(r), QStringLiteral("Read"),
                                      QString::fromLatin1(t.readHint)));
    layout->addStretch(1);
    return group;
}

// ---- transfers ----------------------------------------------------------------

std::optional<uint8_t> RegisterExpanderWindow::readIntoRecord(uint8_t r)
{
    // No address means nothing is sent and m_reply keeps its previous contents. transferAddress
    // has already told the user why.
    const auto address = transferAddress();
    if (!address)
        return std::nullopt;
    // The register number goes out as a pointer byte, then one byte is read back.
    const auto reply = m_bus.transact(core::i2c::writeRead(*address, {r}, 1), 1, m_shortSendStatus,
                                      m_shortSendStatus);
    // On failure the data byte becomes 0, so m_reply never pairs a failed status with data from an
    // earlier read.
    m_reply = {reply.status, reply.ok() ? reply.data[0] : uint8_t(0)};
    return m_reply.status;
}

std::optional<RegisterExpanderWindow::WriteOutcome> RegisterExpanderWindow::writeRegister(uint8_t r,
                                                                                         uint8_t value)
{
    const auto address = transferAddress();
    if (!address)
        return std::nullopt;
    // The packet carries the register number followed by the value.
    const auto reply = m_bus.transact(core::i2c::writeBytePacket(*address, r, value), 0, m_shortSendStatus,
                                      m_shortSendStatus);
    // After a write, m_reply.data is zeroed; only reads fill it.
    m_reply = {reply.status, 0};
    // `sent` comes from the bus reply, and btnWriteAllClick uses it to decide whether to keep
    // going.
    return WriteOutcome{reply.status, reply.sent};
}

// ---- display -----------------------------------------------------------------

void RegisterExpanderWindow::Reg0Update()
{
    // Reg0Update reads only Reg0Value, so Reg0Value must be set before it is called, as
    // showRegister does.
    m_views[0]->setValue(Reg0Value);
}

void RegisterExpanderWindow::showRegister(int r, uint8_t value)
{
    // For register 0, Reg0Value is kept in step with the edit and the boxes.
    if (r == 0) {
        Reg0Value = value;
        edtRead->setByte(value);
        Reg0Update();
        return;
    }
    // setByte is a programmatic change, so userChanged is not emitted and nothing is written from
    // here.
    m_edits[size_t(r)]->setByte(value);
    m_views[size_t(r)]->setValue(value);
}

// ---- handlers -------------------------------------------------------------------

void RegisterExpanderWindow::readButton(int r)
{
    // The guard is held for the whole call and is released on every return path.
    const auto detached = m_readGuard[size_t(r)].hold();
    const auto status = readIntoRecord(uint8_t(r));
    // When no address could be had, the function returns silently here, because the message was
    // already shown.
    if (!status)
        return;
    // FirstFailure keeps the first failing status it is given, so the read is noted before any
    // write-back.
    kit::FirstFailure outcome;
    outcome.note(*status);
    if (*status == core::status::Success) {
        // A new text runs the edit's change handler, as typing would: with
        // Auto Write on, the value just read goes back to the chip. A text
        // that already matches changes nothing and writes nothing.
        const bool changed = r > 0 && m_edits[size_t(r)]->byteValue() != std::optional<uint8_t>(m_reply.data);
        // `changed` is computed before showRegister, because afterward the edit already holds the
        // new value. Example: the edit shows "FF" and the chip returns 0x7F. `changed` is true,
        // the edit becomes 7F, and with Auto Write on 0x7F is written back. A return of 0xFF
        // writes nothing. Register 0 never writes back, since `changed` requires r > 0.
        showRegister(r, m_reply.data);
        if (changed)
            if (const auto written = editChange(r))
                outcome.note(*written);
    }
    // The status bar ends with the read's outcome, unless its write-back failed.
    host().ErrorMessage(outcome.status());
}

std::optional<uint8_t> RegisterExpanderWindow::writeButton(int r)
{
    const auto detached = m_writeGuard[size_t(r)].hold();
    // Empty or pasted non-hex text is refused with a message; nothing is sent.
    const auto value = m_edits[size_t(r)]->checkedByte(host().services());
    // A refused value sends nothing and returns no status.
    if (!value)
        return std::nullopt;
    const auto outcome = writeRegister(uint8_t(r), *value);
    if (!outcome)
        return std::nullopt;
    // The write's own status is reported here. When called from readButton, that caller reports
    // again at the end through FirstFailure.
    host().ErrorMessage(outcome->status);
    return outcome->status;
}

void RegisterExpanderWindow::bitBoxClick(int r, int bit)
{
    kit::BitView* view = m_views[size_t(r)];
    const auto value = m_edits[size_t(r)]->checkedByte(host().services());
    // When bitClicked arrives, the view's value already has the clicked bit flipped. If the edit
    // holds no valid byte, that flip is undone so the boxes keep matching the edit.
    if (!value) {
        // The click changes nothing the edit cannot back up.
        view->setValue(view->value() ^ (1u << bit));
        return;
    }
    const bool checked = (view->value() >> bit) & 1u;
    const uint8_t mask = uint8_t(1u << bit);
    // Example: the edit shows "A0" and bit 0 is checked. The result is 0xA0 | 0x01 = 0xA1, and the
    // edit shows "A1".
    const uint8_t v = checked ? uint8_t(*value | mask) : uint8_t(*value & ~mask);
    // setByte does not emit userChanged, so the write that a typed change would cause is started
    // explicitly by the editChange call below.
    m_edits[size_t(r)]->setByte(v);
    editChange(r);
}

std::optional<uint8_t> RegisterExpanderWindow::editChange(int r)
{
    HexEdit* edit = m_edits[size_t(r)];
    // A half-typed value is neither shown in the boxes nor written.
    if (edit->text().size() != 2)
        return std::nullopt;
    const auto value = edit->byteValue();
    if (!value)
        return std::nullopt;
    m_views[size_t(r)]->setValue(*value);
    // With Auto Write off, no status is returned, so readButton has nothing to note for a
    // write-back.
    if (!chbAuto->isChecked())
        return std::nullopt;
    // The result is the write's status, or nothing if the value was refused or no address was
    // available.
    return writeButton(r);
}

void RegisterExpanderWindow::btnReadAllClick()
{
    uint8_t status = core::status::Success;
    {
        // Nothing read may be written back, whatever Auto Write says.
        const AutoWriteBox::Suspend suspend(*chbAuto);
        // Registers are read from 0 to 3. The loop stops at the first failing status, leaving
        // later registers showing their old values, and that status is the one reported.
        for (int r = 0; r < kRegisters; ++r) {
            const auto s = readIntoRecord(uint8_t(r));
            // A missing address leaves at once with no status message from here. The return also
            // ends the Suspend.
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
    // Only registers 1 to 3 are writable, so values[0] is never used.
    for (int r = 1; r < kRegisters; ++r) {
        const auto v = m_edits[size_t(r)]->checkedByte(host().services());
        if (!v)
            return;
        values[r] = *v;
    }
    // A failed register does not stop the others, but it is what the status
    // bar reports: a later success must not hide it.
    kit::FirstFailure reported;
    // Writes go out in register order, 1 to 3.
    for (int r = 1; r < kRegisters; ++r) {
        const auto outcome = writeRegister(uint8_t(r), values[r]);
        // A missing address stops the loop before any further register is written, and no status
        // is reported here.
        if (!outcome)
            return;
        reported.note(outcome->status);
        // If the packet did not fully go out, no later register is tried. A packet that went out
        // but failed lets the loop continue.
        if (!outcome->sent)
            break;
    }
    // FirstFailure ensures that an earlier failure is reported even when a later write succeeds.
    host().ErrorMessage(reported.status());
}

} // namespace i2c
