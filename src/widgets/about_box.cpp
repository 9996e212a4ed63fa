/*
 * Builds the About dialog as one column: an optional enlarged product name, the software version,
 * the firmware revision, four clickable link labels and an OK button that accepts. The constructor
 * lays out the widgets and then calls FormShow, which fills in the version and, when at least one
 * adapter is listed, writes a two-byte request through the host's bulk USB calls and shows the
 * first reply byte as a revision. The dialog filters its link labels' events: the updates link
 * changes colour on hover, and a release on any link opens an address read from settings.
 */
#include "widgets/about_box.h"

#include "widgets/host.h"
#include "widgets/style.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace {
// The label only looks like a link; its clicks are caught by AboutBox::eventFilter once the filter
// is installed.
QLabel* link(QWidget* parent, const QString& text, const QString& name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    setTextColour(l, slate::linkText());
    return l;
}

// The firmware-revision command and its reply, the same on both adapters.
constexpr uint8_t kFirmwareRevision = 0xF0;
// Only the first reply byte is shown.
constexpr int kFirmwareReplyLength = 2;
} // namespace

QString AboutBox::softwareVersionText(const QString& version)
{
    if (version.isEmpty())
        return QStringLiteral("No version information found");
    return QStringLiteral("Software Version:  ") + version;
}

QString AboutBox::firmwareText(uint8_t revision)
{
    // High nibble, then low nibble, both printed in decimal: 0x1A gives "Firmware Revision: 1.10".
    return QStringLiteral("Firmware Revision: %1.%2").arg(revision >> 4).arg(revision & 0x0F);
}

AboutBox::AboutBox(Host& host, uint32_t deviceCount, const Texts& texts, QWidget* parent)
    : QDialog(parent), m_settingsApplication(texts.settingsApplication)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(texts.caption);
    auto* layout = new QVBoxLayout(this);
    // With no product name, ProductName stays null.
    if (!texts.productName.isEmpty()) {
        ProductName = new QLabel(texts.productName, this);
        ProductName->setObjectName(QStringLiteral("ProductName"));
        QFont f = ProductName->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        ProductName->setFont(f);
        layout->addWidget(ProductName);
    }
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    // This text remains whenever no revision is read.
    lblFirmware = new QLabel(QStringLiteral("Firmware Version:"), this);
    lblFirmware->setObjectName(QStringLiteral("lblFirmware"));
    lblOrder = link(this, QStringLiteral("Ordering information"), QStringLiteral("lblOrder"));
    lblSales = link(this, QStringLiteral("E-mail sales"), QStringLiteral("lblSales"));
    lblSupport = link(this, QStringLiteral("E-mail support"), QStringLiteral("lblSupport"));
    lblUpdates = link(this, QStringLiteral("Product updates"), QStringLiteral("lblUpdates"));
    // Without the filter, hover and release on these labels would never reach eventFilter.
    for (QLabel* l : {lblOrder, lblSales, lblSupport, lblUpdates})
        l->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    layout->addWidget(Version);
    layout->addWidget(lblFirmware);
    layout->addSpacing(8);
    for (QLabel* l : {lblOrder, lblSales, lblSupport, lblUpdates})
        layout->addWidget(l);
    layout->addWidget(ok, 0, Qt::AlignRight);

    // Runs inside the constructor, so the USB exchange happens before the dialog is shown.
    FormShow(host, deviceCount);
}

QString AboutBox::address(const char* key, const char* fallback) const
{
    // The maker's addresses are settings; these are placeholders until set.
    QSettings reg(QStringLiteral("Quorbit"), m_settingsApplication);
    // The fallback is returned when the key has never been stored.
    return reg.value(QLatin1String(key), QLatin1String(fallback)).toString();
}

void AboutBox::FormShow(Host& host, uint32_t deviceCount)
{
    Version->setText(softwareVersionText(QCoreApplication::applicationVersion()));
    if (deviceCount == 0)
        return;
    const std::vector<uint8_t> packet{0x01, kFirmwareRevision};
    // A failed or short write skips the read, and the label keeps its default text.
    if (host.UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        return;
    // Zeroed, so unread bytes hold no garbage.
    uint8_t reply[kFirmwareReplyLength] = {};
    // Only a revision that arrived is shown.
    if (host.UsbBulkRead(kFirmwareReplyLength, reply) >= 1)
        lblFirmware->setText(firmwareText(reply[0]));
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only the updates link gets hover colours.
    if (watched == lblUpdates) {
        if (event->type() == QEvent::Enter)
            setTextColour(lblUpdates, slate::linkHoverText());
        else if (event->type() == QEvent::Leave)
            setTextColour(lblUpdates, slate::linkText());
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        QString url;
        // Order and updates open the same web address.
        if (watched == lblOrder || watched == lblUpdates)
            url = address("WebAddress", "https://www.quorbit.example/corvexa-prestan");
        else if (watched == lblSales)
            url = QStringLiteral("mailto:") + address("SalesAddress", "sales@quorbit.example");
        else if (watched == lblSupport)
            url = QStringLiteral("mailto:") + address("SupportAddress", "support@quorbit.example");
        // Releases on any other watched object leave url empty and go on to QDialog.
        if (!url.isEmpty()) {
            QDesktopServices::openUrl(QUrl(url));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
