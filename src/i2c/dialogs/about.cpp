/*
 * Builds the About dialog: the product title, the software version, the adapter's firmware
 * revision when an adapter is listed, and four clickable labels. The dialog's event filter gives
 * the labels their behaviour: it reads each label's target from the settings at click time and
 * recolours the updates label on hover. The firmware is asked for once, from the constructor, by
 * writing the revision command and reading its reply. Any failure along the way leaves the label's
 * initial text.
 */
#include "i2c/dialogs/about.h"

#include "core/i2c_packets.h"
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

namespace i2c {

namespace {
// The maker's addresses are settings; these are placeholders until set.
QString address(const char* key, const char* fallback)
{
    // The settings are opened anew on each call, so a changed address takes effect on the next
    // click; a key that is not set gives the fallback.
    QSettings reg(QStringLiteral("Quorbit"), QStringLiteral("Corvexa32"));
    return reg.value(QLatin1String(key), QLatin1String(fallback)).toString();
}

QLabel* link(QWidget* parent, const QString& text, const QString& name)
{
    // The parent owns the label through Qt's object tree and deletes it with the dialog.
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    setTextColour(l, slate::linkText());
    return l;
}
} // namespace

QString TAboutBox::softwareVersionText(const QString& version)
{
    if (version.isEmpty())
        return QStringLiteral("No version information found");
    return QStringLiteral("Software Version:  ") + version;
}

QString TAboutBox::firmwareText(uint8_t revision)
{
    // The high nibble is printed as the major number and the low nibble as the minor, each in
    // decimal, so 0x1A gives "1.10".
    return QStringLiteral("Firmware Revision: %1.%2").arg(revision >> 4).arg(revision & 0x0F);
}

TAboutBox::TAboutBox(Host& host, uint32_t deviceCount, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Corvexa Prestan"));
    ProductName = new QLabel(QStringLiteral("Corvexa Prestan"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont f = ProductName->font();
    // The title is six points above the inherited size, so it follows the system font.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    ProductName->setFont(f);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    lblFirmware = new QLabel(QStringLiteral("Firmware Version:"), this);
    lblFirmware->setObjectName(QStringLiteral("lblFirmware"));
    lblOrder = link(this, QStringLiteral("Ordering information"), QStringLiteral("lblOrder"));
    lblSales = link(this, QStringLiteral("E-mail sales"), QStringLiteral("lblSales"));
    lblSupport = link(this, QStringLiteral("E-mail support"), QStringLiteral("lblSupport"));
    lblUpdates = link(this, QStringLiteral("Product updates"), QStringLiteral("lblUpdates"));
    for (QLabel* l : {lblOrder, lblSales, lblSupport, lblUpdates})
        l->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProductName);
    layout->addWidget(Version);
    layout->addWidget(lblFirmware);
    layout->addSpacing(8);
    for (QLabel* l : {lblOrder, lblSales, lblSupport, lblUpdates})
        layout->addWidget(l);
    layout->addWidget(ok, 0, Qt::AlignRight);

    // This call comes last because FormShow writes into Version and lblFirmware, which must
    // already exist.
    FormShow(host, deviceCount);
}

void TAboutBox::FormShow(Host& host, uint32_t deviceCount)
{
    Version->setText(softwareVersionText(QCoreApplication::applicationVersion()));
    // With no adapter listed nothing is sent, and lblFirmware keeps its initial text.
    if (deviceCount == 0)
        return;
    const auto packet = core::i2c::simple(core::i2c::cmdFirmwareRevision);
    // A short write means the command did not go out, so no reply is read.
    if (host.UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        return;
    uint8_t reply[core::i2c::kFirmwareReplyLength] = {};
    // Only a revision that arrived is shown.
    if (host.UsbBulkRead(core::i2c::kFirmwareReplyLength, reply) >= 1)
        lblFirmware->setText(firmwareText(reply[0]));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only the updates label changes colour on hover; the other three keep the link colour.
    if (watched == lblUpdates) {
        if (event->type() == QEvent::Enter)
            setTextColour(lblUpdates, slate::linkHoverText());
        else if (event->type() == QEvent::Leave)
            setTextColour(lblUpdates, slate::linkText());
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        QString url;
        // The ordering and updates labels share the web address; the two mail labels get a mailto:
        // prefix.
        if (watched == lblOrder || watched == lblUpdates)
            url = address("WebAddress", "https://www.quorbit.example/corvexa-prestan");
        else if (watched == lblSales)
            url = QStringLiteral("mailto:") + address("SalesAddress", "sales@quorbit.example");
        else if (watched == lblSupport)
            url = QStringLiteral("mailto:") + address("SupportAddress", "support@quorbit.example");
        if (!url.isEmpty()) {
            QDesktopServices::openUrl(QUrl(url));
            // Returning true consumes the release once a URL has been opened.
            return true;
        }
    }
    // Events on other objects, and releases that found no URL, go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace i2c
