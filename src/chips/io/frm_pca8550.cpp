/*
 * Drives one window with four groups, each addressing its own chip. Handlers turn clicks into
 * single transactions through m_bus.transact, and WriteByte, ReadByte and WriteOneByte cover the
 * common packet shapes. Every transfer ends in finish, which stores the status in m_reply[0] and
 * hands it to the host. Successful single-byte reads leave their byte in m_reply[1], which the
 * EEPROM and mux handlers copy into their edits. The two data-byte groups keep their byte in
 * PCA8550Data and PCA9559Data, and the address lists update the address fields through
 * cmbPCA9560AddressChange.
 */
#include "chips/io/frm_pca8550.h"

#include "chips/kit/hex_lamp_display.h"
#include "chips/kit/kit_ui.h"
#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "bus/i2c/i2c_bus.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace i2c {

namespace {

// This is given as both status arguments of every transact call in this file, so every failure
// shows the same message.
constexpr uint8_t kShortSend = core::status::NoHardwareConnected;

// The order must match pca9561Commands(), because the combo index picks the command byte; both
// lists have nine entries.
const char* const kSpecial9561[] = {
    "MUX_IN or non-volatile Register 0", "MUX_IN or non-volatile Register 1", "MUX_IN or non-volatile Register 2",
    "MUX_IN or non-volatile Register 3", "MUX_SELECT overridden.  MUX_IN",     "MUX_SELECT overridden. Register 0",
    "MUX_SELECT overridden. Register 1", "MUX_SELECT overridden. Register 2", "MUX_SELECT overridden. Register 3",
};
// Four captions, in the same order as the four pca9560Commands() bytes that the combo index
// selects.
const char* const kSpecial9560[] = {"MUX_OUT from EEPROM 0", "MUX_OUT from EEPROM 1", "MUX_OUT from MUX_IN",
                                    "MUX_OUT from MUX_SELECT"};

// Read-only: the byte changes through the bit boxes or a Read, not by typing.
QLineEdit* dataText(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(QStringLiteral("00"), parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(48);
    e->setAlignment(Qt::AlignHCenter);
    return e;
}

HexEdit* eepromEdit(QWidget* parent, const QString& name)
{
    // No change or exit handling: the text stands as typed until Write.
    auto* e = new HexEdit(parent, 2);
    e->setObjectName(name);
    e->setExitRule(HexEdit::ExitRule::None);
    // The edit shows FF until a Read or the user replaces it.
    e->setText(QStringLiteral("FF"));
    e->setMaximumWidth(48);
    e->setAlignment(Qt::AlignHCenter);
    return e;
}

} // namespace

const std::vector<uint8_t>& TfrmPCA8550::pca9561Commands()
{
    // Entry n is sent for caption n of kSpecial9561, chosen by cmbSpecial's index.
    static const std::vector<uint8_t> bytes{0xF1, 0xF5, 0xF9, 0xFD, 0xF2, 0xF0, 0xF4, 0xF8, 0xFC};
    return bytes;
}

const std::vector<uint8_t>& TfrmPCA8550::pca9560Commands()
{
    static const std::vector<uint8_t> bytes{0xF8, 0xFC, 0xFE, 0xFF};
    return bytes;
}

// The four groups sit in a 2x2 grid. Empty column 2 and row 2 take all extra space, so the groups
// keep their natural size at the top left.
TfrmPCA8550::TfrmPCA8550(Host& host, I2cBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmPCA8550"));
    setWindowTitle(QStringLiteral("PCA8550 / PCA9559 / PCA9560 / PCA9561 Non-volatile Registers"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(build8550(), 0, 0, Qt::AlignTop);
    grid->addWidget(build9559(), 0, 1, Qt::AlignTop);
    grid->addWidget(build9561(), 1, 0, Qt::AlignTop);
    grid->addWidget(build9560(), 1, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
}

QComboBox* TfrmPCA8550::addressCombo(QWidget* parent, const QString& name, int tag)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setProperty("Tag", tag);
    // Every list holds these four addresses, from 0x98 upward in steps of 2.
    // cmbPCA9560AddressChange recomputes the address as 0x98 + 2 * index, so the two must stay in
    // step.
    for (uint8_t a : {0x98, 0x9A, 0x9C, 0x9E})
        c->addItem(QString::fromStdString(core::addressText(a)));
    c->setCurrentIndex(0);
    // Tag is captured by value and picks which address field is updated. Index 0 is set before
    // this connect, so the handler does not run during construction.
    connect(c, &QComboBox::currentIndexChanged, this, [this, tag] { cmbPCA9560AddressChange(tag); });
    return c;
}

QWidget* TfrmPCA8550::build8550()
{
    auto* g = new QGroupBox(QStringLiteral("PCA8550"), this);
    g->setObjectName(QStringLiteral("grbPCA8550"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(new QLabel(QStringLiteral("Device Address"), g), 0, 0);
    // Fixed text: this group offers no address choice.
    auto* address = new QLineEdit(QStringLiteral("9C"), g);
    address->setObjectName(QStringLiteral("edtPCA8550Address"));
    address->setReadOnly(true);
    address->setMaximumWidth(48);
    layout->addWidget(address, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Data Byte"), g), 1, 0);
    edt8550Data = dataText(g, QStringLiteral("edt8550Data"));
    layout->addWidget(edt8550Data, 1, 1);
    const char* names[] = {"chbMuxDataA", "chbMuxDataB", "chbMuxDataC", "chbMuxDataD", "chbLatchA"};
    const char* captions[] = {"Mux Data A", "Mux Data B", "Mux Data C", "Mux Data D", "Non-muxed data"};
    for (int bit = 0; bit < 5; ++bit) {
        auto* box = new QCheckBox(QString::fromLatin1(captions[bit]), g);
        box->setObjectName(QString::fromLatin1(names[bit]));
        // Tag holds the box's bit mask, 1 << bit: the fifth box, Non-muxed data, gets 0x10, which
        // chbDataClick sets or clears.
        box->setProperty("Tag", 1 << bit);
        layout->addWidget(box, 2 + bit, 0, 1, 2);
        chb8550[size_t(bit)] = box;
        // Group 0 routes to PCA8550Data, edt8550Data and chb8550AutoWrite.
        connect(box, &QCheckBox::clicked, this, [this, box] { chbDataClick(0, box); });
    }
    chb8550AutoWrite = new AutoWriteBox(g, true);
    chb8550AutoWrite->setObjectName(QStringLiteral("chb8550AutoWrite"));
    layout->addWidget(chb8550AutoWrite, 7, 0, 1, 2);
    auto* write = kit::makeButton(g, QStringLiteral("btnPCA8550Write"), QStringLiteral("Write"));
    auto* read = kit::makeButton(g, QStringLiteral("btn8550Read"), QStringLiteral("Read"));
    layout->addWidget(write, 8, 0);
    layout->addWidget(read, 8, 1);
    connect(write, &QPushButton::clicked, this, [this] { btnPCA8550WriteClick(0); });
    connect(read, &QPushButton::clicked, this, [this] { btn8550ReadClick(0); });
    AutoWriteBox* a = chb8550AutoWrite;
    // The box is captured so that chbAutoWriteClick updates that box's own caption.
    connect(a, &QCheckBox::clicked, this, [this, a] { chbAutoWriteClick(a); });
    return g;
}

QWidget* TfrmPCA8550::build9559()
{
    auto* g = new QGroupBox(QStringLiteral("PCA9559"), this);
    g->setObjectName(QStringLiteral("grbPCA9559"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(new QLabel(QStringLiteral("I\u00B2C Address"), g), 0, 0);
    // Tag 1 makes the address handler update PCA9559Address.
    cmbPCA9559Address = addressCombo(g, QStringLiteral("cmbPCA9559Address"), 1);
    layout->addWidget(cmbPCA9559Address, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Data Byte"), g), 1, 0);
    edt9559Data = dataText(g, QStringLiteral("edt9559Data"));
    layout->addWidget(edt9559Data, 1, 1);
    const char* captions[] = {"Mux Data A", "Mux Data B", "Mux Data C", "Mux Data D", "Mux Data E", "Non-muxed data"};
    for (int bit = 0; bit < 6; ++bit) {
        auto* box = new QCheckBox(QString::fromLatin1(captions[bit]), g);
        // Names run from chbPCA9559_A to chbPCA9559_F by adding bit to 'A'.
        box->setObjectName(QStringLiteral("chbPCA9559_%1").arg(QChar(u'A' + bit)));
        box->setProperty("Tag", 1 << bit);
        layout->addWidget(box, 2 + bit, 0, 1, 2);
        chb9559[size_t(bit)] = box;
        connect(box, &QCheckBox::clicked, this, [this, box] { chbDataClick(1, box); });
    }
    chb9559AutoWrite = new AutoWriteBox(g, true);
    chb9559AutoWrite->setObjectName(QStringLiteral("chb9559AutoWrite"));
    layout->addWidget(chb9559AutoWrite, 8, 0, 1, 2);
    auto* write = kit::makeButton(g, QStringLiteral("AdvGlowButton1"), QStringLiteral("Write"));
    auto* read = kit::makeButton(g, QStringLiteral("AdvGlowButton2"), QStringLiteral("Read"));
    layout->addWidget(write, 9, 0);
    layout->addWidget(read, 9, 1);
    // Group 1 writes and reads PCA9559Data at PCA9559Address.
    connect(write, &QPushButton::clicked, this, [this] { btnPCA8550WriteClick(1); });
    connect(read, &QPushButton::clicked, this, [this] { btn8550ReadClick(1); });
    AutoWriteBox* a = chb9559AutoWrite;
    connect(a, &QCheckBox::clicked, this, [this, a] { chbAutoWriteClick(a); });
    return g;
}

QWidget* TfrmPCA8550::build9561()
{
    auto* g = new QGroupBox(QStringLiteral("PCA9561"), this);
    g->setObjectName(QStringLiteral("grbPCA9561"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(new QLabel(QStringLiteral("I\u00B2C Address"), g), 0, 0);
    cmbPCA9561Address = addressCombo(g, QStringLiteral("cmbPCA9561Address"), 2);
    layout->addWidget(cmbPCA9561Address, 0, 1, 1, 2);
    // Row n's edit and buttons share n, which the handlers also send as the EEPROM sub-address, so
    // rows 0-3 reach bytes 0-3.
    for (int n = 0; n < 4; ++n) {
        layout->addWidget(new QLabel(QStringLiteral("EEPROM Byte %1").arg(n), g), 1 + n, 0);
        edtEE[size_t(n)] = eepromEdit(g, QStringLiteral("edtEE%1").arg(n));
        layout->addWidget(edtEE[size_t(n)], 1 + n, 1);
        auto* write = kit::makeButton(g, QStringLiteral("btnEEPROM%1").arg(n), QStringLiteral("Write"));
        auto* read = kit::makeButton(g, QStringLiteral("btnReadEEPROM%1").arg(n), QStringLiteral("Read"));
        layout->addWidget(write, 1 + n, 2);
        layout->addWidget(read, 1 + n, 3);
        connect(write, &QPushButton::clicked, this, [this, n] { btnEEPROMClick(n); });
        connect(read, &QPushButton::clicked, this, [this, n] { btnReadEEPROMClick(n); });
    }
    layout->addWidget(new QLabel(QStringLiteral("Mux In"), g), 5, 0);
    edtMuxIn = new kit::HexLampDisplay(g);
    edtMuxIn->setObjectName(QStringLiteral("edtMuxIn"));
    layout->addWidget(edtMuxIn, 5, 1);
    auto* mux = kit::makeButton(g, QStringLiteral("btnMuxIn"), QStringLiteral("Read Mux"));
    layout->addWidget(mux, 5, 2, 1, 2);
    cmbSpecial = new QComboBox(g);
    cmbSpecial->setObjectName(QStringLiteral("cmbSpecial"));
    for (const char* t : kSpecial9561)
        cmbSpecial->addItem(QString::fromLatin1(t));
    cmbSpecial->setCurrentIndex(0);
    layout->addWidget(cmbSpecial, 6, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("is sourced to MUX_OUT"), g), 6, 2);
    auto* command = kit::makeButton(g, QStringLiteral("btnPCA9561Write"), QStringLiteral("Write"));
    layout->addWidget(command, 6, 3);
    connect(mux, &QPushButton::clicked, this, &TfrmPCA8550::btnMuxInClick);
    connect(command, &QPushButton::clicked, this, &TfrmPCA8550::btnPCA9561WriteClick);
    return g;
}

QWidget* TfrmPCA8550::build9560()
{
    auto* g = new QGroupBox(QStringLiteral("PCA9560"), this);
    g->setObjectName(QStringLiteral("grbPCA9560"));
    auto* layout = new QGridLayout(g);
    layout->addWidget(new QLabel(QStringLiteral("I\u00B2C Address"), g), 0, 0);
    cmbPCA9560Address = addressCombo(g, QStringLiteral("cmbPCA9560Address"), 3);
    layout->addWidget(cmbPCA9560Address, 0, 1, 1, 2);
    // Two bytes, at sub-addresses 0 and 1 taken from n, as in the group above.
    for (int n = 0; n < 2; ++n) {
        layout->addWidget(new QLabel(QStringLiteral("EEPROM Byte %1").arg(n), g), 1 + n, 0);
        edt9560EE[size_t(n)] = eepromEdit(g, QStringLiteral("edt9560EE%1").arg(n));
        layout->addWidget(edt9560EE[size_t(n)], 1 + n, 1);
        auto* write = kit::makeButton(g, QStringLiteral("btn9560WEE%1").arg(n), QStringLiteral("Write EE%1").arg(n));
        auto* read = kit::makeButton(g, QStringLiteral("btn9560REE%1").arg(n), QStringLiteral("Read EE%1").arg(n));
        layout->addWidget(write, 1 + n, 2);
        layout->addWidget(read, 1 + n, 3);
        connect(write, &QPushButton::clicked, this, [this, n] { btn9560WEEClick(n); });
        connect(read, &QPushButton::clicked, this, [this, n] { btn9560REEClick(n); });
    }
    auto* writeAll = kit::makeButton(g, QStringLiteral("AdvGlowButton6"), QStringLiteral("Write All"));
    auto* readAll = kit::makeButton(g, QStringLiteral("AdvGlowButton5"), QStringLiteral("Read All"));
    layout->addWidget(writeAll, 3, 2);
    layout->addWidget(readAll, 3, 3);
    layout->addWidget(new QLabel(QStringLiteral("Mux In"), g), 4, 0);
    edtPCA9560 = new kit::HexLampDisplay(g);
    edtPCA9560->setObjectName(QStringLiteral("edtPCA9560"));
    layout->addWidget(edtPCA9560, 4, 1);
    auto* mux = kit::makeButton(g, QStringLiteral("btnPCA9560Mux"), QStringLiteral("Read Mux"));
    layout->addWidget(mux, 4, 2, 1, 2);
    cmbPCa9560Special = new QComboBox(g);
    cmbPCa9560Special->setObjectName(QStringLiteral("cmbPCa9560Special"));
    for (const char* t : kSpecial9560)
        cmbPCa9560Special->addItem(QString::fromLatin1(t));
    cmbPCa9560Special->setCurrentIndex(0);
    layout->addWidget(cmbPCa9560Special, 5, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("is sourced to MUX_OUT"), g), 5, 2);
    auto* command = kit::makeButton(g, QStringLiteral("btnPCA9560Write"), QStringLiteral("Write"));
    layout->addWidget(command, 5, 3);
    connect(writeAll, &QPushButton::clicked, this, &TfrmPCA8550::btnWritePCA9560Click);
    connect(readAll, &QPushButton::clicked, this, &TfrmPCA8550::btnReadPCA9560Click);
    connect(mux, &QPushButton::clicked, this, &TfrmPCA8550::btnPCA9560MuxClick);
    connect(command, &QPushButton::clicked, this, &TfrmPCA8550::btnPCA9560WriteClick);
    return g;
}

// ---- transfers ------------------------------------------------------------------------

uint8_t TfrmPCA8550::finish(uint8_t status)
{
    // Every transfer ends here: the status goes into m_reply[0] and to host().ErrorMessage. The
    // status is returned so callers can test for success.
    m_reply[0] = status;
    host().ErrorMessage(status);
    return status;
}

uint8_t TfrmPCA8550::WriteByte(uint8_t Address, uint8_t SubAddress, uint8_t DataByte)
{
    // Address, sub-address and data go in one write packet; no data bytes are expected back.
    return finish(m_bus.transact(core::i2c::writeBytePacket(Address, SubAddress, DataByte), 0, kShortSend,
                           kShortSend)
                      .status);
}

uint8_t TfrmPCA8550::ReadByte(uint8_t Address, uint8_t SubAddress)
{
    // This writes the sub-address and reads one byte in the same transaction. m_reply[1] changes
    // only when the status is 0, so a failed read leaves the previous byte there.
    const auto reply = m_bus.transact(core::i2c::writeRead(Address, {SubAddress}, 1), 1, kShortSend, kShortSend);
    if (reply.ok())
        m_reply[1] = reply.data[0];
    return finish(reply.status);
}

uint8_t TfrmPCA8550::WriteOneByte(uint8_t Address, uint8_t CommandByte)
{
    // Sends a bare command byte with no sub-address; the data-byte groups and the mux-source
    // commands use this.
    return finish(m_bus.transact(core::i2c::write(core::i2c::writeAddress(Address), {CommandByte}), 0, kShortSend,
                           kShortSend)
                      .status);
}

void TfrmPCA8550::Set8550CheckBoxes(uint8_t Data)
{
    for (int bit = 0; bit < 5; ++bit) {
        // Signals from the box are blocked while its state follows Data. Bit n sets box n, so 0x11
        // ticks Mux Data A and Non-muxed data.
        const QSignalBlocker block(chb8550[size_t(bit)]);
        chb8550[size_t(bit)]->setChecked((Data >> bit) & 1);
    }
}

void TfrmPCA8550::Set9559CheckBoxes(uint8_t Data)
{
    // Six boxes follow bits 0-5; bits 6 and 7 of Data are ignored.
    for (int bit = 0; bit < 6; ++bit) {
        const QSignalBlocker block(chb9559[size_t(bit)]);
        chb9559[size_t(bit)]->setChecked((Data >> bit) & 1);
    }
}

// ---- handlers --------------------------------------------------------------------------

void TfrmPCA8550::chbDataClick(int Tag, QCheckBox* Sender)
{
    // The box's Tag is its bit mask. With PCA8550Data at 0x01, ticking Mux Data B (0x02) gives
    // 0x03, and unticking Mux Data A then gives 0x02.
    const uint8_t mask = uint8_t(Sender->property("Tag").toUInt());
    // A reference into the member, so the new byte also serves later Write clicks.
    uint8_t& data = Tag == 0 ? PCA8550Data : PCA9559Data;
    data = Sender->isChecked() ? uint8_t(data | mask) : uint8_t(data & ~mask);
    (Tag == 0 ? edt8550Data : edt9559Data)->setText(QString::fromStdString(core::hexByte(data)));
    // With Auto Write ticked, the new byte goes out at once as a single command byte; otherwise it
    // waits for Write.
    if ((Tag == 0 ? chb8550AutoWrite : chb9559AutoWrite)->isChecked())
        WriteOneByte(Tag == 0 ? PCA8550Address : PCA9559Address, data);
}

void TfrmPCA8550::btnPCA8550WriteClick(int Tag)
{
    // Sends the stored byte as it stands, whether or not it was read from the chip first.
    if (Tag == 0)
        WriteOneByte(PCA8550Address, PCA8550Data);
    else
        WriteOneByte(PCA9559Address, PCA9559Data);
}

void TfrmPCA8550::btn8550ReadClick(int Tag)
{
    const uint8_t address = Tag == 0 ? PCA8550Address : PCA9559Address;
    // A plain one-byte read, with no sub-address written first.
    const auto reply =
        m_bus.transact(core::i2c::read(core::i2c::readAddress(address), 1), 1, kShortSend, kShortSend);
    if (reply.ok()) {
        const uint8_t v = reply.data[0];
        m_reply[1] = v;
        // The data byte follows what was read, so the next click or Write
        // sends what the boxes show.
        if (Tag == 0) {
            PCA8550Data = v;
            Set8550CheckBoxes(v);
            edt8550Data->setText(QString::fromStdString(core::hexByte(v)));
        } else {
            PCA9559Data = v;
            Set9559CheckBoxes(v);
            edt9559Data->setText(QString::fromStdString(core::hexByte(v)));
        }
    }
    finish(reply.status);
}

void TfrmPCA8550::cmbPCA9560AddressChange(int Tag)
{
    QComboBox* c = Tag == 1 ? cmbPCA9559Address : Tag == 2 ? cmbPCA9561Address : cmbPCA9560Address;
    // Index 2 gives 0x98 + 4 = 0x9C. max maps index -1, from an empty list, to 0x98.
    const uint8_t address = uint8_t(0x98 + 2 * std::max(0, c->currentIndex()));
    (Tag == 1 ? PCA9559Address : Tag == 2 ? PCA9561Address : PCA9560Address) = address;
}

// Writes edit n to sub-address n at PCA9561Address, but only when checkedByte returns a value.
void TfrmPCA8550::btnEEPROMClick(int n)
{
    // An empty or bad edit is refused with a message; nothing is sent.
    if (const auto v = edtEE[size_t(n)]->checkedByte(host().services()))
        WriteByte(PCA9561Address, uint8_t(n), *v);
}

void TfrmPCA8550::btnReadEEPROMClick(int n)
{
    // On success the byte from sub-address n replaces the edit's text; on failure the edit keeps
    // its text.
    if (ReadByte(PCA9561Address, uint8_t(n)) == core::status::Success)
        edtEE[size_t(n)]->setByte(m_reply[1]);
}

void TfrmPCA8550::btnMuxInClick()
{
    // Reads sub-address 0xFF and shows the byte on the Mux In lamps only on success.
    if (ReadByte(PCA9561Address, 0xFF) == core::status::Success)
        edtMuxIn->setValue(m_reply[1]);
}

void TfrmPCA8550::btnPCA9561WriteClick()
{
    // The combo index picks the command byte; max maps index -1 to the first command.
    WriteOneByte(PCA9561Address, pca9561Commands()[size_t(std::max(0, cmbSpecial->currentIndex()))]);
}

void TfrmPCA8550::btn9560WEEClick(int n)
{
    if (const auto v = edt9560EE[size_t(n)]->checkedByte(host().services()))
        WriteByte(PCA9560Address, uint8_t(n), *v);
}

void TfrmPCA8550::btn9560REEClick(int n)
{
    if (ReadByte(PCA9560Address, uint8_t(n)) == core::status::Success)
        edt9560EE[size_t(n)]->setByte(m_reply[1]);
}

void TfrmPCA8550::btnWritePCA9560Click()
{
    // Both edits are checked before anything is sent, so the two bytes go out together or not at
    // all.
    const auto ee0 = edt9560EE[0]->checkedByte(host().services());
    if (!ee0)
        return;
    const auto ee1 = edt9560EE[1]->checkedByte(host().services());
    if (!ee1)
        return;
    // One write starting at sub-address 0x00, carrying EE0 and then EE1.
    finish(m_bus.transact(core::i2c::write(core::i2c::writeAddress(PCA9560Address), {0x00, *ee0, *ee1}), 0,
                    kShortSend, kShortSend)
               .status);
}

void TfrmPCA8550::btnReadPCA9560Click()
{
    // Reads two bytes from sub-address 0. The edits change only when the status is 0.
    const auto reply = m_bus.transact(core::i2c::writeRead(PCA9560Address, {0x00}, 2), 2, kShortSend, kShortSend);
    if (reply.ok()) {
        edt9560EE[0]->setByte(reply.data[0]);
        edt9560EE[1]->setByte(reply.data[1]);
    }
    finish(reply.status);
}

void TfrmPCA8550::btnPCA9560MuxClick()
{
    // The same 0xFF read as the other Mux In button, aimed at PCA9560Address.
    if (ReadByte(PCA9560Address, 0xFF) == core::status::Success)
        edtPCA9560->setValue(m_reply[1]);
}

void TfrmPCA8550::btnPCA9560WriteClick()
{
    // The combo index picks one of the four command bytes; max maps index -1 to the first.
    WriteOneByte(PCA9560Address, pca9560Commands()[size_t(std::max(0, cmbPCa9560Special->currentIndex()))]);
}

void TfrmPCA8550::chbAutoWriteClick(AutoWriteBox* Sender)
{
    // Only the caption changes. chbDataClick reads the checked state when a bit is clicked to
    // decide whether to write.
    Sender->setText(AutoWriteBox::captionFor(Sender->isChecked()));
}

} // namespace i2c
