/*
 * Adds the PCA34C02's software write protection to the small EEPROM window by inserting a group of
 * buttons and readout labels into the base window's control column. The Write and Clear buttons
 * send the part's command addresses as one-byte writes through the bus, which shows the status
 * itself. The Read buttons go through readProtection, which takes the window's busy guard, sends a
 * one-byte read and shows the answer in that row's label. The two PWP commands fold bits 1 to 3 of
 * the selected device address into their base, so they need an address the box accepts. Raw image
 * files are read only in whole 16-byte records.
 */
#include "memory/pca34c02_window.h"

#include "core/i2c_packets.h"
#include "core/memory_files.h"
#include "core/status.h"
#include "memory/grid_ops.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace i2c {

namespace {
// Command addresses of the part. The two PWP values are bases that take the device address's 0x0E
// bits, and the others are used as they stand.
constexpr uint8_t kWriteRwp = 0x62;
constexpr uint8_t kClearRwp = 0x66;
constexpr uint8_t kPwpBase = 0x60;
constexpr uint8_t kReadRwp = 0x63;
constexpr uint8_t kReadCrwp = 0x67;
constexpr uint8_t kReadPwpBase = 0x61;
} // namespace

TfrmPCA34C02::TfrmPCA34C02(Host& host, I2cBus& bus, QWidget* parent)
    : SmallMemoryWindow(host, bus, Kind::Pca34c02, parent)
{
    setObjectName(QStringLiteral("frmPCA34C02"));
    setWindowTitle(QStringLiteral("PCA34C02,  DDR SPD EEPROM"));
    // 256 / 16 + 1 = 17 rows, the same count FormCreate derived from the "256" device-size label.
    stgMemory->setRowCount(17);

    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    // Each readout starts as "00" in a framed panel and carries an object name, so its text stays
    // in place until a read succeeds.
    auto label = [box](const char* name) {
        auto* l = new QLabel(QStringLiteral("00"), box);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    btnWriteRWP = makeButton(box, "btnWriteRWP", QStringLiteral("Write RWP"),
                             QStringLiteral("Write to Reversible Write Protection (RWP)"));
    btnClearRWP = makeButton(box, "btnClearRWP", QStringLiteral("Clear RWP"),
                             QStringLiteral("Clear Reversible Write Protection (CWRP)"));
    btnWritePWP = makeButton(box, "btnWritePWP", QStringLiteral("Write PWP"),
                             QStringLiteral("Write to Permanent Write Protection (PWP)"));
    btnReadRWP = makeButton(box, "btnReadRWP", QStringLiteral("Read RWP"),
                            QStringLiteral("Read Reversible Write Protection register"));
    btnReadCRWP = makeButton(box, "btnReadCRWP", QStringLiteral("Read CRWP"),
                             QStringLiteral("Read Clear Reversible Write Protection register"));
    btnReadPWP = makeButton(box, "btnReadPWP", QStringLiteral("Read PWP"),
                            QStringLiteral("Read the Permanent Write Protection Register"));
    lblReadRWP = label("lblReadRWP");
    lblReadCRWP = label("lblReadCRWP");
    lblReadPWP = label("lblReadPWP");
    // Column 0 holds the writes, column 1 the matching reads, and column 2 each read's result, one
    // protection kind per row.
    grid->addWidget(btnWriteRWP, 0, 0);
    grid->addWidget(btnClearRWP, 1, 0);
    grid->addWidget(btnWritePWP, 2, 0);
    grid->addWidget(btnReadRWP, 0, 1);
    grid->addWidget(btnReadCRWP, 1, 1);
    grid->addWidget(btnReadPWP, 2, 1);
    grid->addWidget(lblReadRWP, 0, 2);
    grid->addWidget(lblReadCRWP, 1, 2);
    grid->addWidget(lblReadPWP, 2, 2);
    // The group is inserted before the column's last item, which keeps the closing stretch below
    // it; appending would leave the group under the stretch.
    controlColumn()->insertWidget(controlColumn()->count() - 1, box);

    connect(btnWriteRWP, &QPushButton::clicked, this, &TfrmPCA34C02::btnWriteRWPClick);
    connect(btnClearRWP, &QPushButton::clicked, this, &TfrmPCA34C02::btnClearRWPClick);
    connect(btnWritePWP, &QPushButton::clicked, this, &TfrmPCA34C02::btnWritePWPClick);
    connect(btnReadRWP, &QPushButton::clicked, this, &TfrmPCA34C02::btnReadRWPClick);
    connect(btnReadCRWP, &QPushButton::clicked, this, &TfrmPCA34C02::btnReadCRWPClick);
    connect(btnReadPWP, &QPushButton::clicked, this, &TfrmPCA34C02::btnReadPWPClick);
}

// Each protection write is the part's command: its address, a dummy word
// address and a dummy data byte. The bus call shows the status.
void TfrmPCA34C02::btnWriteRWPClick() { bus().I2CWriteByte(kWriteRwp, 0, 0); }

void TfrmPCA34C02::btnClearRWPClick() { bus().I2CWriteByte(kClearRwp, 0, 0); }

void TfrmPCA34C02::btnWritePWPClick()
{
    const auto device = deviceAddress();
    if (!device)
        return;
    // Only bits 1 to 3 of the device address are kept. For address AE, 0xAE & 0x0E = 0x0E, so the
    // command goes to 0x60 | 0x0E = 0x6E. An address the box refuses sends nothing.
    bus().I2CWriteByte(uint8_t(kPwpBase | (*device & 0x0E)), 0, 0);
}

void TfrmPCA34C02::btnReadRWPClick() { readProtection(kReadRwp, lblReadRWP); }

void TfrmPCA34C02::btnReadCRWPClick() { readProtection(kReadCrwp, lblReadCRWP); }

void TfrmPCA34C02::btnReadPWPClick()
{
    const auto device = deviceAddress();
    if (!device)
        return;
    // This uses the same fold as Write PWP: address AE reads from 0x61 | 0x0E = 0x6F.
    readProtection(uint8_t(kReadPwpBase | (*device & 0x0E)), lblReadPWP);
}

void TfrmPCA34C02::readProtection(uint8_t address, QLabel* label)
{
    // A click while another transfer holds the guard returns at once and leaves the label alone.
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    // A part that keeps the protection set does not answer: the label keeps
    // its text and the status bar stays as it is.
    if (!send(core::i2c::read(address, 1)))
        return;
    // Two bytes are received. replyStatus checks them against one expected data byte, and the
    // label takes reply[1] only when that check returns 0.
    uint8_t reply[2];
    const int got = receive(reply, 2);
    if (core::replyStatus(reply, got, 1) == 0)
        label->setText(memory::hexText(reply[1], 2));
}

core::ImageReadResult TfrmPCA34C02::readBinFile(QByteArrayView file, std::span<const uint8_t> current)
{
    // Records of 16 bytes, one per row: a short file fills the rows its
    // whole records cover, then the missing record is reported.
    const size_t size = size_t(deviceSize());
    // Rounds the file down to whole 16-byte records and caps it at the part's size. A 100-byte
    // file gives 100 / 16 * 16 = 96 bytes (six rows) and then the message. A 300-byte file gives
    // min(256, 288) = 256 and no message.
    const size_t whole = std::min(size, size_t(file.size()) / 16 * 16);
    // Only the whole records are passed on, so a trailing partial record never reaches the image.
    core::ImageReadResult r = core::BinFile::read(file.first(qsizetype(whole)), size, current);
    if (whole < size)
        host().services().message(QString::fromLatin1(core::memfile_text::ReadBeyondEnd));
    return r;
}

} // namespace i2c
