/*
 * Decodes the three Device ID bytes into manufacturer, part and revision fields and formats each
 * field as hex text. DeviceIdPanel lays out the raw-byte labels, the decoded labels and the Read
 * button. Its showId() fills all six labels from one set of bytes.
 */
#include "chips/kit/device_id.h"

#include "core/hex_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

DeviceId decodeDeviceId(uint8_t b0, uint8_t b1, uint8_t b2)
{
    DeviceId id;
    // The manufacturer is b0 followed by the high nibble of b1: b0=0x12 and b1=0x30 give 0x123.
    id.manufacturer = uint16_t((b0 << 4) | (b1 >> 4));
    // The part is the low nibble of b1 followed by the top five bits of b2: b1=0x01 and b2=0x50
    // give (1<<5)|10 = 0x02A, with revision 0x50&7 = 0.
    id.part = uint16_t(((b1 & 0x0F) << 5) | (b2 >> 3));
    id.revision = uint8_t(b2 & 0x07);
    return id;
}

QString manufacturerText(const DeviceId& id)
{
    // Three hex digits cover the full 12-bit manufacturer field and the 9-bit part field.
    return QStringLiteral("Manufacturer ID : ") + QString::fromStdString(core::hexText(id.manufacturer, 3));
}

QString partText(const DeviceId& id)
{
    return QStringLiteral("Part ID : ") + QString::fromStdString(core::hexText(id.part, 3));
}

QString revisionText(const DeviceId& id)
{
    // One hex digit is enough for the 3-bit revision.
    return QStringLiteral("Revision : ") + QString::fromStdString(core::hexText(id.revision, 1));
}

namespace {
QLabel* byteLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(QStringLiteral("??"), parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(32);
    return l;
}
} // namespace

DeviceIdPanel::DeviceIdPanel(QWidget* parent) : QGroupBox(QStringLiteral("Device ID"), parent)
{
    setObjectName(QStringLiteral("grbDeviceID"));
    DeviceID0 = byteLabel(this, QStringLiteral("DeviceID0"));
    DeviceID1 = byteLabel(this, QStringLiteral("DeviceID1"));
    DeviceID2 = byteLabel(this, QStringLiteral("DeviceID2"));
    // The x placeholders stay until showId() replaces the texts.
    lblManufacturer = new QLabel(QStringLiteral("Manufacturer ID : xxxxxxxxxxxx"), this);
    lblManufacturer->setObjectName(QStringLiteral("lblManufacturer"));
    lblPartID = new QLabel(QStringLiteral("Part ID : xxxxxxxxx"), this);
    lblPartID->setObjectName(QStringLiteral("lblPartID"));
    lblRev = new QLabel(QStringLiteral("Revision : xxx"), this);
    lblRev->setObjectName(QStringLiteral("lblRev"));
    btnReadDeviceID = new QPushButton(QStringLiteral("Read"), this);
    btnReadDeviceID->setObjectName(QStringLiteral("btnReadDeviceID"));

    auto* bytes = new QHBoxLayout;
    bytes->addWidget(DeviceID0);
    bytes->addWidget(DeviceID1);
    bytes->addWidget(DeviceID2);
    bytes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bytes);
    layout->addWidget(lblManufacturer);
    layout->addWidget(lblPartID);
    layout->addWidget(lblRev);
    layout->addWidget(btnReadDeviceID, 0, Qt::AlignLeft);
}

void DeviceIdPanel::showId(uint8_t b0, uint8_t b1, uint8_t b2)
{
    // The raw bytes are shown as two hex digits each, next to their decoding.
    DeviceID0->setText(QString::fromStdString(core::hexByte(b0)));
    DeviceID1->setText(QString::fromStdString(core::hexByte(b1)));
    DeviceID2->setText(QString::fromStdString(core::hexByte(b2)));
    const DeviceId id = decodeDeviceId(b0, b1, b2);
    lblManufacturer->setText(manufacturerText(id));
    lblPartID->setText(partText(id));
    lblRev->setText(revisionText(id));
}

} // namespace kit
