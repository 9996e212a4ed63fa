/*
 * The window for a 1024-byte part, with a security page of registers 0 to 10 on top of the
 * small-memory window. Each register has its own group of controls. SecurityFeature packs a group
 * into the register's byte, and ReadSecurityFeature unpacks a byte back into it. Read Security and
 * Write Security go through the registers in order and stop at the first non-zero status. A user's
 * click or choice reaches autoWrite through the control's "Tag" property, and writes that one
 * register when Auto Write Off is ticked. Memory files use the large-part .mem record with a fixed
 * device address and page size.
 */
#include "memory/pca24s08_window.h"

#include "core/memory_files.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace i2c {

namespace {

// An item's index is the two-bit field value it stands for, so currentIndex can be packed straight
// into the register byte.
const QStringList kPbItems{QStringLiteral("0: No access permitted"), QStringLiteral("1: No access permitted"),
                           QStringLiteral("2: Read only"), QStringLiteral("3: No restrictions")};
const QStringList kRfItems{QStringLiteral("0: No RFID accesses permitted"),
                           QStringLiteral("1: No RFID accesses permitted"),
                           QStringLiteral("2: Read only from RFID port"), QStringLiteral("3: No RFID restrictions")};

// The register-10 bits of DE, DC and TAMPER, in the order their check boxes are made, so index k
// pairs box k with bit k here.
constexpr uint8_t kDetectionBits[3] = {0x80, 0x40, 0x01};

// The "Tag" property holds the register number that cmbChange later reads to choose which register
// autoWrite sends.
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, int tag)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(0);
    c->setProperty("Tag", tag);
    return c;
}

// Same Tag rule as combo; chbAuto gets -1, which autoWrite's range check turns away.
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, int tag)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setProperty("Tag", tag);
    return c;
}

} // namespace

// The fill and Save As names are pointed at the shared controls so the common grid operations find
// them under these names.
Tfrm24S08::Tfrm24S08(Host& host, I2cBus& bus, QWidget* parent)
    : SmallMemoryWindow(host, bus, Kind::Pca24s08, parent)
{
    setObjectName(QStringLiteral("frm24S08"));
    edtFillFrom = edtFrom;
    edtFillTo = edtTo;
    edtFillWith = edtPreset;
    mnuEESaveAs = mnuSaveAs;
    // 1024 / 16 + 1 = 65 rows: 64 rows of 16 bytes plus the row above address 0, since row 1 holds
    // address 0.
    stgMemory->setRowCount(1024 / 16 + 1);
    buildSecurityPage();
}

// The check groups sit inside their titled box: no second frame or title room.
static QString checkGroupStyle() { return QStringLiteral("QGroupBox { border: none; margin-top: 0px; padding: 0px; }"); }

// Registers 0 to 7 fill grid rows 0 to 3, two per row. Registers 8 and 10 share row 4, and
// register 9 spans both columns of row 5.
void Tfrm24S08::buildSecurityPage()
{
    QWidget* page = securityPage();
    auto* layout = new QVBoxLayout(page);
    // Close-set groups: the page fits the start size's work area.
    layout->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    for (int n = 0; n < 8; ++n) {
        auto* box = new QGroupBox(QStringLiteral("Address %1").arg(n), page);
        auto* bl = new QGridLayout(box);
        // Each of the three controls gets n as its Tag, so any one of them rewrites register n.
        QComboBox* pb = combo(box, QStringLiteral("cmbPB%1").arg(n), kPbItems, n);
        QComboBox* rf = combo(box, QStringLiteral("cmbRF%1").arg(n), kRfItems, n);
        QCheckBox* sb = check(box, QStringLiteral("chbSB%1").arg(n), QStringLiteral("SB%1").arg(n), n);
        // Two rows per register, the SB box beside them: the page fits the
        // program's start size.
        bl->addWidget(new QLabel(QStringLiteral("PB%1").arg(n), box), 0, 0);
        bl->addWidget(pb, 0, 1);
        bl->addWidget(new QLabel(QStringLiteral("RF%1").arg(n), box), 1, 0);
        bl->addWidget(rf, 1, 1);
        bl->addWidget(sb, 0, 2, 2, 1);
        bl->setColumnStretch(1, 1);
        cmbPB << pb;
        cmbRF << rf;
        chbSB << sb;
        grid->addWidget(box, n / 2, n % 2);
    }
    auto* box8 = new QGroupBox(QStringLiteral("Address 8"), page);
    auto* l8 = new QGridLayout(box8);
    cmbPBAP = combo(box8, QStringLiteral("cmbPBAP"), kPbItems, 8);
    chbSBAP = check(box8, QStringLiteral("chbSBAP"), QStringLiteral("SBAP"), 8);
    l8->addWidget(new QLabel(QStringLiteral("PBAP"), box8), 0, 0);
    l8->addWidget(cmbPBAP, 0, 1);
    l8->addWidget(chbSBAP, 0, 2);
    l8->setColumnStretch(1, 1);
    grid->addWidget(box8, 4, 0);

    auto* box9 = new QGroupBox(QStringLiteral("Address 9"), page);
    auto* l9 = new QVBoxLayout(box9);
    chbWriteProtection = new QGroupBox(box9);
    chbWriteProtection->setObjectName(QStringLiteral("chbWriteProtection"));
    chbWriteProtection->setStyleSheet(checkGroupStyle());
    chbWriteProtection->setProperty("Tag", 9);
    auto* wl = new QHBoxLayout(chbWriteProtection);
    // Box k is WPNx with x = 7 - k, so the leftmost box is WPN7, the byte's top bit, matching
    // SecurityFeature's 1 << (7 - k).
    for (int k = 0; k < 8; ++k) {
        QCheckBox* c = check(chbWriteProtection, QStringLiteral("chbWPN%1").arg(7 - k), QStringLiteral("WPN%1").arg(7 - k), 9);
        wl->addWidget(c);
        chbWriteProtectionItems << c;
    }
    l9->addWidget(chbWriteProtection);
    grid->addWidget(box9, 5, 0, 1, 2);

    auto* box10 = new QGroupBox(QStringLiteral("Address 10"), page);
    auto* l10 = new QVBoxLayout(box10);
    chbDetection = new QGroupBox(box10);
    chbDetection->setObjectName(QStringLiteral("chbDetection"));
    chbDetection->setStyleSheet(checkGroupStyle());
    chbDetection->setProperty("Tag", 10);
    auto* dl = new QHBoxLayout(chbDetection);
    const char* names[3] = {"DE", "DC", "TAMPER"};
    for (const char* name : names) {
        QCheckBox* c = check(chbDetection, QStringLiteral("chb") + QLatin1String(name), QLatin1String(name), 10);
        dl->addWidget(c);
        chbDetectionItems << c;
    }
    l10->addWidget(chbDetection);
    grid->addWidget(box10, 4, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    // No hint for Read Security.
    btnReadSecurity = makeButton(page, "btnReadSecurity", QStringLiteral("Read Security"), QString());
    btnWriteSecurity = makeButton(page, "btnWriteSecurity", QStringLiteral("Write Security"),
                                  QStringLiteral("Write the security bytes"));
    // The caption stays as it is, ticked or not.
    chbAuto = check(page, QStringLiteral("chbAuto"), QStringLiteral("Auto Write Off"), -1);
    buttons->addWidget(btnReadSecurity);
    buttons->addWidget(btnWriteSecurity);
    buttons->addWidget(chbAuto);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();

    connect(btnReadSecurity, &QPushButton::clicked, this, &Tfrm24S08::btnReadSecurityClick);
    connect(btnWriteSecurity, &QPushButton::clicked, this, &Tfrm24S08::btnWriteSecurityClick);
    // Auto Write follows the user only: clicked and activated never fire
    // when a read sets the controls.
    for (QCheckBox* c : chbSB)
        connect(c, &QCheckBox::clicked, this, [this, c] { chbSBClick(c); });
    connect(chbSBAP, &QCheckBox::clicked, this, [this] { chbSBClick(chbSBAP); });
    for (QComboBox* c : cmbPB + cmbRF + QList<QComboBox*>{cmbPBAP})
        connect(c, &QComboBox::activated, this, [this, c] { cmbChange(c); });
    for (QCheckBox* c : chbWriteProtectionItems)
        connect(c, &QCheckBox::clicked, this, &Tfrm24S08::chbWriteProtectionClick);
    for (QCheckBox* c : chbDetectionItems)
        connect(c, &QCheckBox::clicked, this, &Tfrm24S08::chbDetectionClick);
}

// Example for register 3 with PB index 2, RF index 1 and SB ticked: 2 + 16 * 1 + 0x80 = 0x92.
// Registers 8 to 10 follow their own layouts, and any other number gives 0.
uint8_t Tfrm24S08::SecurityFeature(int RegAddress) const
{
    if (RegAddress >= 0 && RegAddress <= 7) {
        const int n = RegAddress;
        return uint8_t(cmbPB[n]->currentIndex() + 16 * cmbRF[n]->currentIndex() + (chbSB[n]->isChecked() ? 0x80 : 0));
    }
    if (RegAddress == 8)
        return uint8_t(cmbPBAP->currentIndex() + (chbSBAP->isChecked() ? 0x80 : 0));
    if (RegAddress == 9) {
        uint8_t v = 0;
        for (int k = 0; k < 8; ++k)
            if (chbWriteProtectionItems[k]->isChecked())
                v |= uint8_t(1u << (7 - k));
        return v;
    }
    if (RegAddress == 10) {
        uint8_t v = 0;
        for (int k = 0; k < 3; ++k)
            if (chbDetectionItems[k]->isChecked())
                v |= kDetectionBits[k];
        return v;
    }
    return 0;
}

void Tfrm24S08::ReadSecurityFeature(int RegAddress, uint8_t DataByte)
{
    // Setting from code: setCurrentIndex and setChecked fire neither
    // activated nor clicked, so nothing is written back.
    if (RegAddress >= 0 && RegAddress <= 7) {
        const int n = RegAddress;
        // Only two bits of each field are kept, one per combo item, so bits 2, 3 and 6 of the read
        // byte are not shown. Writing the register back sends them as zero.
        cmbRF[n]->setCurrentIndex((DataByte >> 4) & 0x03);
        cmbPB[n]->setCurrentIndex(DataByte & 0x03);
        chbSB[n]->setChecked(DataByte & 0x80);
    } else if (RegAddress == 8) {
        cmbPBAP->setCurrentIndex(DataByte & 0x03);
        chbSBAP->setChecked(DataByte & 0x80);
    } else if (RegAddress == 9) {
        for (int k = 0; k < 8; ++k)
            chbWriteProtectionItems[k]->setChecked(DataByte & (1u << (7 - k)));
    } else if (RegAddress == 10) {
        for (int k = 0; k < 3; ++k)
            chbDetectionItems[k]->setChecked(DataByte & kDetectionBits[k]);
    }
}

void Tfrm24S08::btnWriteSecurityClick()
{
    // The write does nothing while another operation holds the guard.
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    // Registers go out in order. The first non-zero status stops the loop, and the later registers
    // are not written.
    for (int n = 0; n < kRegisters; ++n)
        if (bus().I2CWriteByte(kSecurityAddress, uint8_t(n), SecurityFeature(n)) != 0)
            break;
}

void Tfrm24S08::btnReadSecurityClick()
{
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    for (int n = 0; n < kRegisters; ++n) {
        // Zeroed so that a status byte left unwritten counts as success only if the bus call fills
        // it. reply[0] is the status and reply[1] the register's byte.
        uint8_t reply[2] = {};
        // The bus call length-checks the reply and shows the status.
        bus().I2CReadByte(kSecurityAddress | 1, uint8_t(n), reply);
        // A failed register stops the loop, and the controls of it and of every later register
        // keep their old values.
        if (reply[0] != 0)
            break;
        ReadSecurityFeature(n, reply[1]);
    }
}

void Tfrm24S08::autoWrite(int RegAddress)
{
    // Only ticked Auto Write sends anything. The range check drops Tag -1 and any unknown number,
    // and the busy guard keeps it from writing during a running read or write.
    if (!chbAuto->isChecked() || RegAddress < 0 || RegAddress >= kRegisters)
        return;
    const auto scope = m_busy.enter();
    if (!scope)
        return;
    bus().I2CWriteByte(kSecurityAddress, uint8_t(RegAddress), SecurityFeature(RegAddress));
}

// The register comes from the sender's Tag: 0 to 7 for SBn, 8 for SBAP.
void Tfrm24S08::chbSBClick(QObject* sender) { autoWrite(sender->property("Tag").toInt()); }

// Tag 0 to 7 for PBn and RFn, 8 for PBAP.
void Tfrm24S08::cmbChange(QObject* sender) { autoWrite(sender->property("Tag").toInt()); }

// Any WPN box writes the whole register 9 as SecurityFeature packs it.
void Tfrm24S08::chbWriteProtectionClick() { autoWrite(9); }

void Tfrm24S08::chbDetectionClick() { autoWrite(10); }

// ---- files: the large windows' record, fixed settings --------------------------------

core::ImageReadResult Tfrm24S08::readMemFile(QByteArrayView file, std::span<const uint8_t> current)
{
    // A refused or short record goes back unchanged, and no control is touched.
    auto mem = readLargeMemRecord(file, current);
    if (!mem.ok())
        return mem;
    // Only the write time; address and page are the part's own.
    spnWriteCycle->setValue(mem.settings.writeCycle);
    return mem;
}

QByteArray Tfrm24S08::writeMemFile(std::span<const uint8_t> image)
{
    core::MemFileLarge::Settings settings;
    // The record always stores device address 0xA8 and page size 16, whatever the file that was
    // read held. Only the write time comes from the window.
    settings.deviceAddress = 0xA8;
    settings.writeCycle = uint16_t(spnWriteCycle->value());
    settings.pageSize = 16;
    return core::MemFileLarge::write(image, settings, core::MemFileLarge::Flavour::I2c);
}

void Tfrm24S08::Disable()
{
    // Only the grid is marked busy. The security page's controls stay usable, and the busy guard
    // is what blocks overlapping bus calls.
    grid().setBusy(true);
}

void Tfrm24S08::Enable()
{
    grid().setBusy(false);
}

} // namespace i2c
