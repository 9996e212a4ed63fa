/*
 * Builds and drives a window for a 16-bit I/O expander with eight byte registers: two input
 * labels, and for registers 2 to 7 a hex edit paired with a bit view, grouped in pairs by
 * buildPair. Buttons, edits and boxes call the private handlers, which go through four transfer
 * routines: WriteByte and WriteWord report their own status, while ReadByte and ReadWord leave
 * status and data in m_reply for the caller to report. Values read from the chip are shown through
 * showRead, which can cause an Auto Write write-back; Read All suspends Auto Write so nothing read
 * is sent back. Every transfer uses DeviceAddress, which the address combo keeps in step with its
 * item.
 */
#include "chips/io/frm_pca9555.h"

#include "chips/io/expander_facts.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/kit_ui.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

namespace {

// Status recorded when a write packet does not go out in full; reads record kReadShortSend
// instead.
constexpr uint8_t kWriteShortSend = core::status::HardwareNotDetected;
constexpr uint8_t kReadShortSend = core::status::NoHardwareConnected;

// Names, captions and hints for one of registers 2 to 7, looked up as kText[N - 2]; initial must
// be valid two-digit hex, because buildPair dereferences the edit's byte value without a check.
struct RegisterText {
    const char* edit;
    const char* boxPrefix;   // boxes: prefix + bit
    const char* initial;
    const char* checked;
    const char* unchecked;
    const char* editHint;
};

// Registers 2..7.
constexpr RegisterText kText[6] = {
    {"edtRegister2", "chbReg2", "FF", "High", "Low", "Enter Output Port data here"},
    {"edtRegister3", "chbReg3", "FF", "High", "Low", "Enter Output Port data here"},
    {"edtPolarity0", "chb4", "00", "Inverted", "Not Inverted", "Enter Polarity Register data here"},
    {"edtPolarity1", "chb5", "00", "Inverted", "Not Inverted", "Enter Polarity Register data here"},
    {"edtConfig0", "chb6", "FF", "Input", "Output", "Enter I/O Configuration Register data here"},
    {"edtConfig1", "chb7", "FF", "Input", "Output", "Enter I/O Configuration Register data here"},
};

// Framed display for input register 0 or 1; it shows FF until showRead replaces the text with a
// value read from the chip.
QLabel* inputLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(QStringLiteral("FF"), parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(36);
    return l;
}

// Two-digit hex text of the low byte of v, used in the tooltips and the input labels.
QString hex(int v)
{
    return QString::fromStdString(core::hexByte(uint8_t(v)));
}

} // namespace

TfrmPCA9555::TfrmPCA9555(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA9555"));
    setWindowTitle(QStringLiteral("PCA9535/PCA9555/PCA9539 16-bit I/O Expander"));

    auto* grbAddress = new QGroupBox(QStringLiteral("Device Address"), this);
    grbAddress->setObjectName(QStringLiteral("grbAddress"));
    grbAddress->setToolTip(QStringLiteral("Device I\u00B2C Address"));
    cmbAddress = new kit::AddressCombo(grbAddress, PCA9555AddressList(), 10);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    cmbAddress->setToolTip(QStringLiteral("I\u00B2C Address Selection"));
    (new QHBoxLayout(grbAddress))->addWidget(cmbAddress);

    auto* pnlAuto = new QFrame(this);
    pnlAuto->setObjectName(QStringLiteral("pnlAuto"));
    pnlAuto->setFrameShape(QFrame::StyledPanel);
    chbAutoWrite = new AutoWriteBox(pnlAuto, true);   // chbAutoWriteClick: the caption follows the click
    chbAutoWrite->setObjectName(QStringLiteral("chbAutoWrite"));
    (new QHBoxLayout(pnlAuto))->addWidget(chbAutoWrite);

    auto* grbInput = new QGroupBox(QStringLiteral("Input (Registers 1 and 0)"), this);
    grbInput->setObjectName(QStringLiteral("grbInput"));
    edtRegister1 = inputLabel(grbInput, QStringLiteral("edtRegister1"));
    edtRegister0 = inputLabel(grbInput, QStringLiteral("edtRegister0"));
    btnInputRead = kit::makeButton(grbInput, QStringLiteral("btnInputRead"), QStringLiteral("Read Inputs"),
                                   QStringLiteral("Read registers 0x00 and 0x01"));
    auto* inputLayout = new QHBoxLayout(grbInput);
    inputLayout->addWidget(edtRegister1);
    inputLayout->addWidget(edtRegister0);
    inputLayout->addWidget(btnInputRead);

    auto* pnlAll = new QFrame(this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    pnlAll->setFrameShape(QFrame::StyledPanel);
    btnWriteAll = kit::makeButton(pnlAll, QStringLiteral("btnWriteAll"), QStringLiteral("Write All"),
                                  QStringLiteral("Write registers 0x02 through 0x07"));
    btnReadAll = kit::makeButton(pnlAll, QStringLiteral("btnReadAll"), QStringLiteral("Read All"),
                                 QStringLiteral("Read registers 0x00 through 0x07"));
    auto* allLayout = new QHBoxLayout(pnlAll);
    allLayout->addWidget(btnWriteAll);
    allLayout->addWidget(btnReadAll);

    auto* top = new QHBoxLayout;
    top->addWidget(grbAddress);
    top->addWidget(pnlAuto);
    top->addWidget(grbInput);
    top->addWidget(pnlAll);
    top->addStretch(1);

    auto* pairs = new QHBoxLayout;
    pairs->addWidget(buildPair(6, QStringLiteral("Registers 7 and 6"), QStringLiteral("Configuration")));
    pairs->addWidget(buildPair(4, QStringLiteral("Registers 5 and 4"), QStringLiteral("Polarity")));
    pairs->addWidget(buildPair(2, QStringLiteral("Registers 3 and 2"), QStringLiteral("Output")));
    pairs->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(pairs);
    outer->addStretch(1);

    // These aliases are copied out of m_edits, so they must be assigned after the three buildPair
    // calls have filled slots 2 to 7; before that those slots are still null.
    edtRegister2 = m_edits[2];
    edtRegister3 = m_edits[3];
    edtPolarity0 = m_edits[4];
    edtPolarity1 = m_edits[5];
    edtConfig0 = m_edits[6];
    edtConfig1 = m_edits[7];

    // Only the window-wide controls are connected here; each register's buttons, edit and boxes
    // were already connected inside buildPair.
    connect(cmbAddress, &QComboBox::currentIndexChanged, this, &TfrmPCA9555::cmbAddressChange);
    connect(btnInputRead, &QPushButton::clicked, this, &TfrmPCA9555::btnReadInputClick);
    connect(btnReadAll, &QPushButton::clicked, this, &TfrmPCA9555::btnReadAllClick);
    connect(btnWriteAll, &QPushButton::clicked, this, &TfrmPCA9555::btnWriteAllClick);
}

// Builds the group for registers even and even + 1, where even must be 2, 4 or 6, since kText is
// indexed by N - 2 and the hint tables only have text at those indices. Column 0 holds the odd
// register and column 1 the even one: for even = 4, N is 5 and then 4. Each column's edit and view
// are stored under N, and the handlers capture N by value.
QWidget* TfrmPCA9555::buildPair(int even, const QString& caption, const QString& title)
{
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(QStringLiteral("grbRegisters%1%2").arg(even + 1).arg(even));
    group->setToolTip(QStringLiteral("Checked=high. Unchecked=low."));
    auto* grid = new QGridLayout(group);
    auto* heading = new QLabel(title, group);
    heading->setAlignment(Qt::AlignHCenter);
    grid->addWidget(heading, 0, 0, 1, 2);
    // The higher register on the left.
    for (int column = 0; column < 2; ++column) {
        const int N = even + 1 - column;
        const RegisterText& t = kText[N - 2];
        HexEdit* edit = kit::makeByteEdit(group, QString::fromLatin1(t.edit), QString::fromLatin1(t.initial),
                                          HexEdit::ExitRule::Pad, QString::fromLatin1(t.editHint));
        auto* view = new kit::BitView(8, group);
        view->setObjectName(QStringLiteral("pnlReg%1").arg(N));
        view->setBoxNamePrefix(QString::fromLatin1(t.boxPrefix));
        QStringList labels;
        for (int bit = 7; bit >= 0; --bit)
            labels << QStringLiteral("%1.%2").arg(N).arg(bit);
        view->setRowLabels(labels);
        view->setStateCaptions(QString::fromLatin1(t.checked), QString::fromLatin1(t.unchecked));
        // Safe to dereference only because every initial text in kText is a valid byte; this
        // starts the boxes in step with the edit.
        view->setValue(*edit->byteValue());
        auto* read = kit::makeButton(group, QStringLiteral("btnRead%1").arg(N), QStringLiteral("Read"),
                                     QStringLiteral("Read register 0x%1").arg(hex(N)));
        auto* write = kit::makeButton(group, QStringLiteral("btnWrite%1").arg(N), QStringLiteral("Write"),
                                      QStringLiteral("Write register 0x%1").arg(hex(N)));
        grid->addWidget(edit, 1, column, Qt::AlignHCenter);
        grid->addWidget(view, 2, column);
        grid->addWidget(read, 3, column);
        grid->addWidget(write, 4, column);
        m_edits[size_t(N)] = edit;
        m_views[size_t(N)] = view;
        connect(read, &QPushButton::clicked, this, [this, N] { readRegister(N); });
        connect(write, &QPushButton::clicked, this, [this, N] { writeRegister(N); });
        connect(edit, &HexEdit::userChanged, this, [this, N] { editChange(N); });
        connect(view, &kit::BitView::bitClicked, this, [this, N](int bit) { chbRegisterClick(N, bit); });
    }
    // Indexed by even, so only slots 2, 4 and 6 are ever read.
    static const char* const readHints[] = {"", "", "Read registers 0x02 & 0x03", "", "Read registers 0x04 and 0x05",
                                            "", "Read registers 0x06 and 0x07"};
    static const char* const writeHints[] = {"", "", "Write registers 0x02 and 0x03", "",
                                             "Write registers 0x04 and 0x05", "", "Write register 6 and 7"};
    auto* readPairButton = kit::makeButton(group, QStringLiteral("btnRead%1%2").arg(even).arg(even + 1),
                                           QStringLiteral("Read Reg %1/%2").arg(even).arg(even + 1),
                                           QString::fromLatin1(readHints[even]));
    auto* writePairButton = kit::makeButton(group, QStringLiteral("btnWrite%1%2").arg(even).arg(even + 1),
                                            QStringLiteral("Write Reg %1/%2").arg(even).arg(even + 1),
                                            QString::fromLatin1(writeHints[even]));
    grid->addWidget(readPairButton, 5, 0, 1, 2);
    grid->addWidget(writePairButton, 6, 0, 1, 2);
    connect(readPairButton, &QPushButton::clicked, this, [this, even] { readPair(even); });
    connect(writePairButton, &QPushButton::clicked, this, [this, even] { writePair(even); });
    return group;
}

// ---- transfer routines --------------------------------------------------------------

TfrmPCA9555::Sent TfrmPCA9555::write(const std::vector<uint8_t>& bytes)
{
    // Write packet to DeviceAddress with the subaddress first and then the data bytes; no bytes
    // are read back, and sent tells whether every byte went out.
    const auto reply = m_bus.transact(core::i2c::write(core::i2c::writeAddress(DeviceAddress), bytes), 0,
                                      kWriteShortSend, kWriteShortSend);
    return {reply.status, reply.sent};
}

// Reports the status to the host at once and also returns it, so callers must not report it a
// second time.
uint8_t TfrmPCA9555::WriteByte(uint8_t subaddress, uint8_t databyte)
{
    const uint8_t status = write({subaddress, databyte}).status;
    host().ErrorMessage(status);
    return status;
}

uint8_t TfrmPCA9555::WriteWord(uint8_t subaddress, uint8_t databyte0, uint8_t databyte1)
{
    const uint8_t status = write({subaddress, databyte0, databyte1}).status;
    host().ErrorMessage(status);
    return status;
}

uint8_t TfrmPCA9555::ReadByte(uint8_t subaddress)
{
    // Writes the subaddress, then reads one byte. The record is cleared first, so after a failure
    // data holds zero rather than a byte left over from an earlier read.
    const auto reply =
        m_bus.transact(core::i2c::writeRead(DeviceAddress, {subaddress}, 1), 1, kReadShortSend, kReadShortSend);
    m_reply = {};
    m_reply.status = reply.status;
    if (reply.ok())
        m_reply.data[0] = reply.data[0];
    return m_reply.status;
}

uint8_t TfrmPCA9555::ReadWord(uint8_t subaddress)
{
    // Same as ReadByte but with two bytes: data[0] for register subaddress and data[1] for the
    // next register, as ReplyRecord describes.
    const auto reply =
        m_bus.transact(core::i2c::writeRead(DeviceAddress, {subaddress}, 2), 2, kReadShortSend, kReadShortSend);
    m_reply = {};
    m_reply.status = reply.status;
    if (reply.ok()) {
        m_reply.data[0] = reply.data[0];
        m_reply.data[1] = reply.data[1];
    }
    return m_reply.status;
}

// ---- handlers --------------------------------------------------------------------------

void TfrmPCA9555::cmbAddressChange()
{
    // Items 0..7 are 0x40 + 2i, items 8..11 are 0xE8 + 2(i - 8): the item's own text.
    if (const auto a = cmbAddress->address())
        DeviceAddress = *a;
}

// Only the boxes change; neither the edit nor the chip is touched.
void TfrmPCA9555::UpdateRegister(int N, uint8_t value)
{
    m_views[size_t(N)]->setValue(value);
}

// Runs when register N's edit changes. Fewer than two characters is a value still being typed and
// is ignored silently; an invalid byte is left to checkedByte. With Auto Write on, the byte is
// written to register N before the boxes follow, and the write's status is returned; otherwise
// nullopt is returned.
std::optional<uint8_t> TfrmPCA9555::editChange(int N)
{
    HexEdit* edit = m_edits[size_t(N)];
    if (edit->text().size() < 2)
        return std::nullopt;
    const auto v = edit->checkedByte(host().services());
    if (!v)
        return std::nullopt;
    std::optional<uint8_t> written;
    if (chbAutoWrite->isChecked())
        written = WriteByte(uint8_t(N), *v);
    UpdateRegister(N, *v);
    return written;
}

// Runs after a box of register N was clicked, so the view already holds the new bit. If the edit
// has no valid byte, the bit is flipped back. Otherwise that bit of the edit's value is set or
// cleared to match the view: edit F0 with bit 0 now checked gives F1. editChange runs only when
// setByte reports a new value.
void TfrmPCA9555::chbRegisterClick(int N, int bit)
{
    kit::BitView* view = m_views[size_t(N)];
    const auto v = m_edits[size_t(N)]->checkedByte(host().services());
    if (!v) {
        view->setValue(view->value() ^ (1u << bit));   // nothing the edit cannot back up
        return;
    }
    const uint8_t tag = uint8_t(1u << bit);
    const uint8_t now = (view->value() & tag) ? uint8_t(*v | tag) : uint8_t(*v & ~tag);
    if (m_edits[size_t(N)]->setByte(now))
        editChange(N);
}

// Registers 0 and 1 have labels only, so no write-back can follow and nullopt is returned.
std::optional<uint8_t> TfrmPCA9555::showRead(int N, uint8_t value)
{
    if (N < 2) {
        (N == 0 ? edtRegister0 : edtRegister1)->setText(hex(value));
        return std::nullopt;
    }
    // The new text runs the edit's change handler: with Auto Write on, a
    // value that differs from the old text is written back.
    if (m_edits[size_t(N)]->setByte(value))
        return editChange(N);
    return std::nullopt;
}

// Reads one register and shows it only on success; a write-back caused by Auto Write is noted
// after the read, and the host hears only the first failure of the two.
void TfrmPCA9555::readRegister(int N)
{
    kit::FirstFailure outcome;
    outcome.note(ReadByte(uint8_t(N)));
    if (m_reply.status == core::status::Success)
        if (const auto written = showRead(N, m_reply.data[0]))
            outcome.note(*written);
    host().ErrorMessage(outcome.status());
}

// Nothing is sent when the edit has no valid byte; WriteByte reports the status itself.
void TfrmPCA9555::writeRegister(int N)
{
    if (const auto v = m_edits[size_t(N)]->checkedByte(host().services()))
        WriteByte(uint8_t(N), *v);
}

// Reads registers N and N + 1 in one transfer; N = 0 fills the two input labels. The read and both
// possible write-backs feed one FirstFailure, which is reported once.
void TfrmPCA9555::readPair(int N)
{
    kit::FirstFailure outcome;
    outcome.note(ReadWord(uint8_t(N)));
    if (m_reply.status == core::status::Success) {
        const uint8_t odd = m_reply.data[1];   // the even register's write-back may reuse the record
        if (const auto written = showRead(N, m_reply.data[0]))
            outcome.note(*written);
        if (const auto written = showRead(N + 1, odd))
            outcome.note(*written);
    }
    host().ErrorMessage(outcome.status());
}

// Both edits must hold valid bytes; if either does not, the pair is skipped and nothing is sent.
void TfrmPCA9555::writePair(int N)
{
    const auto even = m_edits[size_t(N)]->checkedByte(host().services());
    if (!even)
        return;
    const auto odd = m_edits[size_t(N + 1)]->checkedByte(host().services());
    if (!odd)
        return;
    WriteWord(uint8_t(N), *even, *odd);
}

// Reads the pairs 0/1, 2/3, 4/5 and 6/7 in order and stops at the first failed read. The status
// reported is that of the last read made: the failure, or the success of pair 6/7.
void TfrmPCA9555::btnReadAllClick()
{
    // Nothing read is written back: Auto Write is off while the edits fill.
    const AutoWriteBox::Suspend suspend(*chbAutoWrite);
    for (int N = 0; N < 8; N += 2) {
        if (ReadWord(uint8_t(N)) != core::status::Success)
            break;
        // The return values are dropped because, with Auto Write suspended, showRead writes
        // nothing back.
        showRead(N, m_reply.data[0]);
        showRead(N + 1, m_reply.data[1]);
    }
    host().ErrorMessage(m_reply.status);
}

void TfrmPCA9555::btnWriteAllClick()
{
    // Three pairs; a failed pair does not stop the others, only a short send
    // does. The first failure is what the status bar is left with.
    kit::FirstFailure outcome;
    for (int N = 2; N < 8; N += 2) {
        // An invalid edit ends the loop without the final report; each pair sent before it has
        // already been reported on its own.
        const auto even = m_edits[size_t(N)]->checkedByte(host().services());
        if (!even)
            return;
        const auto odd = m_edits[size_t(N + 1)]->checkedByte(host().services());
        if (!odd)
            return;
        // Written through write() rather than WriteWord, so that the completeness flag can stop
        // the loop.
        const Sent sent = write({uint8_t(N), *even, *odd});
        host().ErrorMessage(sent.status);
        outcome.note(sent.status);
        if (!sent.complete)
            break;
    }
    host().ErrorMessage(outcome.status());
}

} // namespace i2c
