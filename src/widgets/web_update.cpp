/*
 * Checks a web address for a newer version of the program, downloads the offered package, and
 * drives both steps with a small dialog. TWebUpdate runs one request at a time. FetchDescription
 * reads a short INI-like description, and FinishDescription parses it and emits DescriptionReady.
 * DownloadPackage streams the package into a file while hashing it, and FinishPackage emits
 * PackageSaved or ChecksumMismatch. Every refusal, network error or self-made abort ends in Fail,
 * which emits Failed. TWebUpdateWizard starts with Execute, asks the user through Services, and
 * closes on the first ending signal.
 */
#include "widgets/web_update.h"

#include "widgets/services.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// True when every character is 0-9, a-f or A-F. An empty string is also true, so the caller checks
// the length first.
bool IsHex(const QString& text)
{
    for (const QChar ch : text) {
        const bool hex = (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f')
                         || (ch >= u'A' && ch <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

// Uses the C locale, one decimal and powers of 1024, so the text is the same whatever the user's
// locale.
QString SizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// ---------------------------------------------------------------------------
// TWebUpdate

TWebUpdate::TWebUpdate(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

// Disconnects before aborting, so the signals an abort raises cannot reach OnFinished, Fail and
// Log of an object being destroyed.
TWebUpdate::~TWebUpdate()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

// An override set on the object wins; otherwise this is the per-user application data folder.
QString TWebUpdate::TempDirectory() const
{
    if (!m_tempDirectory.isEmpty())
        return m_tempDirectory;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// Prefers the user's download folder, but only when it exists and is writable; otherwise it falls
// back to TempDirectory().
QString TWebUpdate::DownloadDirectory() const
{
    if (!m_downloadDirectory.isEmpty())
        return m_downloadDirectory;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QFileInfo info(downloads);
    if (!downloads.isEmpty() && info.isDir() && info.isWritable())
        return downloads;
    return TempDirectory();
}

// A stored address that is empty or only blanks gives way to defaultAddress. StrictMode turns a
// malformed address into an invalid QUrl, which IsAllowedUrl refuses when a check starts.
void TWebUpdate::LoadSettings(const QSettings& settings, const QString& defaultAddress)
{
    const QString stored = settings.value(QLatin1String(UpdateAddressKey)).toString().trimmed();
    m_updateAddress = QUrl(stored.isEmpty() ? defaultAddress : stored, QUrl::StrictMode);
}

QString TWebUpdate::LogFilePath() const
{
    return QDir(TempDirectory()).filePath(m_logFileName);
}

void TWebUpdate::Log(const QString& text)
{
    // A log that cannot be written must not stop the update.
    QDir().mkpath(TempDirectory());
    QFile file(LogFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The stamp uses the settings' date and time formats translated for Qt; for example,
    // "dd/mm/yyyy hh:nn:ss" becomes "dd/MM/yyyy hh:mm:ss".
    const QString stamp = QDateTime::currentDateTime().toString(
        QtDateTimeFormat(m_dateFormat) + u' ' + QtDateTimeFormat(m_timeFormat));
    QString line = stamp + u' ' + text;
    // Line breaks in the text become blanks, so each entry stays one CRLF-ended line of the log.
    // toLatin1 turns characters outside Latin-1 into question marks.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    file.write(line.toLatin1() + "\r\n");
}

QString TWebUpdate::QtDateTimeFormat(const QString& format)
{
    // The settings use 'n' for minutes and 'm' for months.
    QString out;
    // Both 'm' and 'M' map to Qt's month letter 'M', and both 'n' and 'N' map to Qt's minute
    // letter 'm'. Every other character, separators included, passes through unchanged.
    for (const QChar ch : format) {
        if (ch == u'm' || ch == u'M')
            out += u'M';
        else if (ch == u'n' || ch == u'N')
            out += u'm';
        else
            out += ch;
    }
    return out;
}

// User name and password are removed, so credentials inside an address never reach a message or
// the log.
QString TWebUpdate::Shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

// why is optional and receives a reason only on refusal. https is accepted for any host, and http
// only for localhost or a loopback address. Any other scheme, a relative address, or an address
// without a host is refused.
bool TWebUpdate::IsAllowedUrl(const QUrl& url, QString* why)
{
    auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return refuse(tr("it is not a complete web address"));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http") && IsLoopbackHost(url.host()))
        return true;
    return refuse(tr("only https addresses are accepted (plain http only on this computer's "
                     "loopback address)"));
}

// Accepts one to eight dot-separated parts, each of one to nine decimal digits, so every part fits
// in quint32. "1.10.3" gives {1, 10, 3}. "1..3", "v1.2", "1.2-beta" and an empty text give no
// value. Surrounding blanks are trimmed first.
std::optional<QList<quint32>> TWebUpdate::ParseVersion(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.isEmpty() || parts.size() > 8)
        return std::nullopt;
    QList<quint32> numbers;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (const QChar ch : part)
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
        numbers.append(part.toUInt());
    }
    return numbers;
}

// Missing parts count as zero, so "1.2" against "1.2.0" gives 0. The first part that differs
// decides, so "1.10" against "1.9" gives 1.
int TWebUpdate::CompareVersions(const QList<quint32>& a, const QList<quint32>& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 x = i < a.size() ? a[i] : 0;
        const quint32 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The first line that is neither blank nor a comment (';' or '#') must be [signature], compared
// without regard to case. Keys count only inside sections of that name; other sections are
// skipped. Version, Package and SHA256 must each appear exactly once, Notes may repeat and are
// joined with line breaks, and unknown keys are ignored. error receives the reason for a failure.
std::optional<TWebUpdate::Description> TWebUpdate::ParseDescription(const QByteArray& data,
                                                                    const QUrl& base,
                                                                    const QString& signature,
                                                                    QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<Description> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QByteArray bytes = data;
    // A UTF-8 byte order mark left in place would make the first line fail the signature test.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Splitting on '\n' and trimming each line also removes the '\r' of CRLF line ends.
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');

    Description d;
    bool signed_ = false, inSection = false;
    bool haveVersion = false, havePackage = false, haveSha = false;
    QStringList notes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (!signed_) {
            if (line.compare(u'[' + signature + u']', Qt::CaseInsensitive) != 0)
                return fail(tr("the file is not an update description (it does not start "
                               "with [%1])").arg(signature));
            signed_ = inSection = true;
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.compare(u'[' + signature + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' or starting with it fails. The number reported is i + 1, the line's
        // place in the file with blank and comment lines counted.
        if (eq <= 0)
            return fail(tr("line %1 is not of the form key=value").arg(i + 1));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // once() marks the key as seen and reports whether this was its first appearance.
        auto once = [&](bool& seen) {
            const bool first = !seen;
            seen = true;
            return first;
        };
        if (key == QLatin1String("version")) {
            if (!once(haveVersion))
                return fail(tr("Version is given twice"));
            if (!ParseVersion(value))
                return fail(tr("the version \"%1\" is not a version number").arg(value));
            d.Version = value;
        } else if (key == QLatin1String("package")) {
            if (!once(havePackage))
                return fail(tr("Package is given twice"));
            const QUrl ref(value, QUrl::StrictMode);
            if (value.isEmpty() || !ref.isValid())
                return fail(tr("the package address \"%1\" is not valid").arg(value));
            // A relative package address resolves against base, the description's final address:
            // "pkg.zip" in a description at .../upd/app.ini becomes .../upd/pkg.zip.
            d.Package = base.resolved(ref);
        } else if (key == QLatin1String("sha256")) {
            if (!once(haveSha))
                return fail(tr("SHA256 is given twice"));
            if (value.size() != 64 || !IsHex(value))
                return fail(tr("the SHA256 checksum must be 64 hex digits"));
            // The 64 hex digits become the 32 raw bytes that DownloadPackage checks and
            // FinishPackage compares against.
            d.Sha256 = QByteArray::fromHex(value.toLatin1());
        } else if (key == QLatin1String("notes")) {
            notes.append(value);
        }
    }
    // No signature line at all means the data held nothing but blanks and comments.
    if (!signed_)
        return fail(tr("the update description is empty"));
    if (!haveVersion)
        return fail(tr("the update description gives no Version"));
    if (!havePackage)
        return fail(tr("the update description gives no Package"));
    if (!haveSha)
        return fail(tr("the update description gives no SHA256 checksum"));
    d.Notes = notes.join(u'\n');
    return d;
}

QString TWebUpdate::SafeFileName(const QUrl& url)
{
    // Only the last path segment, decoded, and nothing in it that could
    // name another folder or a hidden file.
    const QString encoded = url.path(QUrl::FullyEncoded).section(u'/', -1);
    // Decoding comes before the character check, so an encoded slash is caught as well: a last
    // segment "a%2Fb.zip" gives "a_b.zip".
    const QString decoded = QUrl::fromPercentEncoding(encoded.toLatin1());
    QString name;
    for (const QChar ch : decoded) {
        if (ch == u'/' || ch == u'\\' || ch.category() == QChar::Other_Control)
            name += u'_';
        else
            name += ch;
    }
    // Cut first, then clean: a cut may start at a dot or a blank.
    if (name.size() > 120)
        name = name.right(120);
    // The cut above keeps the right end, so the extension survives. Leading dots and blanks then
    // go: ".hidden.zip" becomes "hidden.zip".
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    // An address whose path ends in '/' has an empty last segment and lands here.
    if (name.isEmpty())
        name = QStringLiteral("update-package");
    return name;
}

// Tries the plain name first, then " (2)" up to " (999)" placed before the extension. An empty
// result means every name was taken, and DownloadPackage reports that.
QString TWebUpdate::UniquePath(const QString& dir, const QString& name) const
{
    // Never overwrite a file the user already has.
    const QDir folder(dir);
    if (!QFileInfo::exists(folder.filePath(name)))
        return folder.filePath(name);
    // "pkg-1.2.tar.gz" becomes "pkg-1.2 (2).tar.gz".
    qsizetype dot = name.lastIndexOf(u'.');
    // A ".tar" in front of the last extension stays with it, so "pkg.tar.gz" splits into "pkg" and
    // ".tar.gz". A name without a dot gets the number at its end.
    if (dot > 0 && name.left(dot).endsWith(QLatin1String(".tar"), Qt::CaseInsensitive))
        dot -= 4;
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString rest = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = folder.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(rest));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

// Starts a GET and makes it the current request. Under the user-verified policy, Qt follows a
// redirect only after OnRedirected emits redirectAllowed, and at most five times. The transfer
// timeout aborts a request that makes no progress for that long, with OperationCanceledError.
// AlwaysNetwork bypasses any cache. The abort message and the byte count are reset for each
// request.
QNetworkReply* TWebUpdate::Get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_agent);
    // Every redirect is checked against the same address rules.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_transferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    m_abortMessage.clear();
    m_received = 0;
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, &TWebUpdate::OnRedirected);
    connect(reply, &QNetworkReply::readyRead, this, &TWebUpdate::OnReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &TWebUpdate::Progress);
    connect(reply, &QNetworkReply::finished, this, &TWebUpdate::OnFinished);
    return reply;
}

// Returns false only when a request is already running. A refused address still returns true,
// after Failed has been emitted.
bool TWebUpdate::FetchDescription()
{
    if (Busy())
        return false;
    QString why;
    if (!IsAllowedUrl(m_updateAddress, &why)) {
        Fail(tr("The update address %1 is refused: %2.").arg(Shown(m_updateAddress), why));
        return true;
    }
    Log(tr("Connecting to %1").arg(Shown(m_updateAddress)));
    m_step = Step::Description;
    m_buffer.clear();
    Get(m_updateAddress);
    return true;
}

bool TWebUpdate::DownloadPackage(const Description& description)
{
    if (Busy())
        return false;
    const QUrl url = description.Package;
    QString why;
    if (!IsAllowedUrl(url, &why)) {
        Fail(tr("The package address %1 is refused: %2.").arg(Shown(url), why));
        return true;
    }
    // A description fetched over https may not lead to a package fetched over plain http.
    if (m_updateAddress.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        Fail(tr("The package address %1 is refused: the update description came over https, "
                "so the package must too.").arg(Shown(url)));
        return true;
    }
    // The checksum must be 32 raw bytes, as ParseDescription makes them. A description built any
    // other way is checked here too.
    if (description.Sha256.size() != 32) {
        Fail(tr("The update description gives no valid SHA256 checksum."));
        return true;
    }
    const QString dir = DownloadDirectory();
    QDir().mkpath(dir);
    // The file name comes from the package address through SafeFileName, and UniquePath keeps it
    // from overwriting an existing file.
    m_target = UniquePath(dir, SafeFileName(url));
    if (m_target.isEmpty()) {
        Fail(tr("No free file name for the package in %1.").arg(QDir::toNativeSeparators(dir)));
        return true;
    }
    m_file = std::make_unique<core::SafeSave>(m_target);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The error text is read before reset, because it belongs to the object that reset
        // destroys.
        const QString reason = m_file->errorString();
        m_file.reset();
        Fail(core::cannotWriteText(QDir::toNativeSeparators(m_target), reason));
        return true;
    }
    // The hash starts fresh for each package and takes every chunk that OnReadyRead writes.
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    m_expectedSha = description.Sha256;
    Log(tr("Downloading %1 (version %2) to %3")
            .arg(Shown(url), description.Version, QDir::toNativeSeparators(m_target)));
    m_step = Step::Package;
    Get(url);
    return true;
}

// Does nothing when no request is running. The message is set before abort, so OnFinished reports
// the cancel through Fail instead of taking the abort for a timeout.
void TWebUpdate::Abort()
{
    if (!m_reply)
        return;
    m_abortMessage = tr("Cancelled by the user.");
    m_reply->abort();
}

// Resolves the new address against the current one and checks it by the same rules as the first
// request, adding a ban on leaving https. On refusal it aborts with the reason; otherwise it logs
// and lets Qt follow. Signals from any reply other than the current one are ignored.
void TWebUpdate::OnRedirected(const QUrl& url)
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    const QUrl target = reply->url().resolved(url);
    QString why;
    bool allowed = IsAllowedUrl(target, &why);
    if (allowed && reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        allowed = false;
        why = tr("a redirect may not leave https");
    }
    if (!allowed) {
        m_abortMessage = tr("The server redirected to %1, which is refused: %2.")
                             .arg(Shown(target), why);
        reply->abort();
        return;
    }
    Log(tr("Redirected to %1").arg(Shown(target)));
    Q_EMIT reply->redirectAllowed();
}

void TWebUpdate::OnReadyRead()
{
    QNetworkReply* reply = m_reply;
    // After a self-made abort, nothing more is stored.
    if (!reply || sender() != reply || !m_abortMessage.isEmpty())
        return;
    // An error page is not the file asked for.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        // The body of a non-2xx answer is read and dropped, so it never reaches the buffer, the
        // hash or the file; OnFinished then reports the status.
        reply->readAll();
        return;
    }
    // The description has a fixed cap and the package a configurable one. Both the announced
    // Content-Length and the running total are checked. An answer that announces an oversize
    // length stops before any data is stored; one without a length stops once its bytes pass the
    // limit.
    const qint64 limit = m_step == Step::Description ? DescriptionSizeLimit : m_packageSizeLimit;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray chunk = reply->readAll();
    m_received += chunk.size();
    if ((length.isValid() && length.toLongLong() > limit) || m_received > limit) {
        m_abortMessage = m_step == Step::Description
                             ? tr("The update description is larger than %1.").arg(SizeText(limit))
                             : tr("The package is larger than %1.").arg(SizeText(limit));
        reply->abort();
        return;
    }
    if (m_step == Step::Description) {
        m_buffer += chunk;
    } else if (m_file) {
        // Each chunk is hashed before it is written. A short write aborts with the file's error
        // text.
        m_hash->addData(chunk);
        if (m_file->write(chunk) != chunk.size()) {
            m_abortMessage = core::cannotWriteText(QDir::toNativeSeparators(m_target), m_file->errorString());
            reply->abort();
        }
    }
}

// The checks below run in order. A self-made abort's reason wins over the OperationCanceledError
// that the abort leaves. An HTTP error status wins over a network error. OperationCanceledError
// without a message can only come from the transfer timeout.
void TWebUpdate::OnFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    if (m_abortMessage.isEmpty() && reply->error() == QNetworkReply::NoError)
        OnReadyRead();  // whatever is still buffered
    // m_reply is cleared before any signal below is emitted. deleteLater keeps the reply usable
    // until this function returns.
    m_reply = nullptr;
    reply->deleteLater();

    if (!m_abortMessage.isEmpty()) {
        Fail(m_abortMessage);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        Fail(tr("The server answered %1 %2 for %3.")
                 .arg(status.toInt())
                 .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                      Shown(reply->url())));
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // The timeout is shown in whole seconds: 30000 ms gives 30, and 1500 ms gives 1.
        Fail(tr("No answer from %1 within %2 seconds.")
                 .arg(Shown(reply->url()))
                 .arg(m_transferTimeoutMs / 1000));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Fail(tr("Cannot reach %1: %2").arg(Shown(reply->url()), reply->errorString()));
        return;
    }
    if (m_step == Step::Description)
        FinishDescription(reply);
    else
        FinishPackage(reply);
}

// Parses what was collected, using the reply's final address as base so a relative Package follows
// any redirects. The buffer is cleared in either outcome.
void TWebUpdate::FinishDescription(QNetworkReply* reply)
{
    m_step = Step::None;
    QString error;
    const auto description = ParseDescription(m_buffer, reply->url(), m_signature, &error);
    m_buffer.clear();
    if (!description) {
        Fail(tr("The update description from %1 is not usable: %2.").arg(Shown(reply->url()), error));
        return;
    }
    Log(tr("Update description fetched from %1").arg(Shown(reply->url())));
    Log(tr("Offered version %1, this version %2").arg(description->Version, m_currentVersion));
    Q_EMIT DescriptionReady(*description);
}

// A wrong checksum ends in ChecksumMismatch, not Failed, and the file is dropped without a commit.
// Only a matching hash commits the file under m_target and emits PackageSaved.
void TWebUpdate::FinishPackage(QNetworkReply*)
{
    m_step = Step::None;
    const QByteArray received = m_hash->result();
    m_hash.reset();
    if (received != m_expectedSha) {
        m_file.reset();  // discards the partial file
        const QString expectedHex = QString::fromLatin1(m_expectedSha.toHex());
        const QString receivedHex = QString::fromLatin1(received.toHex());
        Log(tr("Checksum wrong: expected %1, received %2; the download was deleted")
                .arg(expectedHex, receivedHex));
        Q_EMIT ChecksumMismatch(expectedHex, receivedHex);
        return;
    }
    const bool committed = m_file->commit();
    // The error text is read before reset destroys the file object.
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!committed) {
        Fail(core::cannotWriteText(QDir::toNativeSeparators(m_target), reason));
        return;
    }
    Log(tr("Checksum correct (%1 bytes); package saved as %2")
            .arg(m_received)
            .arg(QDir::toNativeSeparators(m_target)));
    Q_EMIT PackageSaved(m_target);
}

// Resets every piece of transfer state so the next request starts from nothing, then logs and
// emits Failed. FetchDescription and DownloadPackage also reach it directly, before they return.
void TWebUpdate::Fail(const QString& message)
{
    m_step = Step::None;
    m_file.reset();
    m_hash.reset();
    m_buffer.clear();
    Log(tr("Error: %1").arg(message));
    Q_EMIT Failed(message);
}

// ---------------------------------------------------------------------------
// TWebUpdateWizard

TWebUpdateWizard::TWebUpdateWizard(TWebUpdate& engine, Services& services,
                                   const QString& caption, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_engineAlive(&engine), m_services(services)
{
    setWindowTitle(caption);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    memNotes = new QPlainTextEdit(this);
    memNotes->setReadOnly(true);
    // The notes box appears only when a description brings notes.
    memNotes->hide();
    prgTransfer = new QProgressBar(this);
    // A range of 0 to 0 shows a busy bar until OnProgress learns a total.
    prgTransfer->setRange(0, 0);
    btnCancel = new QPushButton(tr("Cancel"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(memNotes);
    layout->addWidget(prgTransfer);
    layout->addLayout(buttons);
    resize(460, 160);

    connect(btnCancel, &QPushButton::clicked, this, &TWebUpdateWizard::btnCancelClick);
    // Each ending signal of the engine leads to Finish, which closes the dialog.
    connect(&m_engine, &TWebUpdate::DescriptionReady, this, &TWebUpdateWizard::OnDescriptionReady);
    connect(&m_engine, &TWebUpdate::PackageSaved, this, &TWebUpdateWizard::OnPackageSaved);
    connect(&m_engine, &TWebUpdate::ChecksumMismatch, this, &TWebUpdateWizard::OnChecksumMismatch);
    connect(&m_engine, &TWebUpdate::Progress, this, &TWebUpdateWizard::OnProgress);
    connect(&m_engine, &TWebUpdate::Failed, this, &TWebUpdateWizard::OnFailed);
}

TWebUpdateWizard::~TWebUpdateWizard()
{
    // The download belongs to this dialog: it does not go on without it.
    m_finished = true;
    // The abort happens only while m_engineAlive, set from the engine in the constructor, still
    // holds it.
    if (m_engineAlive)
        m_engine.Abort();
}

// Resets the end state, so one dialog can run the check again. The question is asked only for an
// address that IsAllowedUrl accepts. A refused address goes straight to FetchDescription, whose
// failure reaches OnFailed. Any answer but Yes closes the dialog as Rejected.
void TWebUpdateWizard::Execute()
{
    m_finished = false;
    m_savedFile.clear();
    const QUrl address = m_engine.UpdateAddress();
    // The question names only the host, or the whole shown address when there is no host.
    const QString host = address.host().isEmpty() ? TWebUpdate::Shown(address) : address.host();
    if (m_engine.AskBeforeConnecting() && TWebUpdate::IsAllowedUrl(address)) {
        const auto answer = m_services.question(
            tr("Connect to %1 to look for a newer version?\n\nThis version: %2")
                .arg(host, m_engine.CurrentVersion()),
            windowTitle(), false);
        if (answer != Services::Answer::Yes) {
            m_engine.Log(tr("Connecting to %1 declined by the user").arg(TWebUpdate::Shown(address)));
            Finish(QDialog::Rejected, tr("No connection was made."));
            return;
        }
    }
    lblStatus->setText(tr("Connecting to %1 ...").arg(host));
    // A refused address ends in OnFailed at once.
    if (!m_engine.FetchDescription())
        OnFailed(tr("An update check is already running."));
}

// Returns at once once the dialog has ended, as after a cancel. The offered version has already
// passed ParseVersion inside ParseDescription, so only this program's own version string is
// checked here.
void TWebUpdateWizard::OnDescriptionReady(const TWebUpdate::Description& description)
{
    if (m_finished)
        return;
    const auto offered = TWebUpdate::ParseVersion(description.Version);
    const auto current = TWebUpdate::ParseVersion(m_engine.CurrentVersion());
    if (!current) {
        OnFailed(tr("This program's version \"%1\" is not a version number.")
                     .arg(m_engine.CurrentVersion()));
        return;
    }
    // Zero or less means the offered version is the same or older: "1.2" against "1.2.0" gives 0
    // and counts as up to date.
    if (TWebUpdate::CompareVersions(*offered, *current) <= 0) {
        m_engine.Log(tr("Up to date"));
        m_services.message(tr("You have the latest version (%1).").arg(m_engine.CurrentVersion()),
                           windowTitle());
        Finish(QDialog::Rejected, tr("Up to date."));
        return;
    }
    lblStatus->setText(tr("Version %1 is available; this is version %2.")
                           .arg(description.Version, m_engine.CurrentVersion()));
    if (!description.Notes.isEmpty()) {
        memNotes->setPlainText(description.Notes);
        memNotes->show();
    }
    QString text = tr("Version %1 is available; this is version %2.")
                       .arg(description.Version, m_engine.CurrentVersion());
    if (!description.Notes.isEmpty())
        text += QLatin1String("\n\n") + description.Notes;
    text += QLatin1String("\n\n")
            + tr("Download it now? It is only downloaded and checked; installing it is up to you.");
    if (m_services.question(text, windowTitle(), false) != Services::Answer::Yes) {
        m_engine.Log(tr("Download declined by the user"));
        Finish(QDialog::Rejected, tr("Nothing was downloaded."));
        return;
    }
    // The bar returns to busy until the package's size is known.
    lblStatus->setText(tr("Downloading version %1 ...").arg(description.Version));
    prgTransfer->setRange(0, 0);
    m_engine.DownloadPackage(description);
}

void TWebUpdateWizard::OnPackageSaved(const QString& path)
{
    if (m_finished)
        return;
    m_savedFile = path;
    m_services.message(
        tr("The update was downloaded and its SHA-256 checksum is correct. It is saved as:\n\n%1"
           "\n\nInstalling it is up to you: close the program first, then install the package "
           "as its instructions say.")
            .arg(QDir::toNativeSeparators(path)),
        windowTitle());
    Finish(QDialog::Accepted, tr("Downloaded."));
}

void TWebUpdateWizard::OnChecksumMismatch(const QString& expectedHex, const QString& receivedHex)
{
    if (m_finished)
        return;
    m_services.message(tr("The downloaded file does not match the SHA-256 checksum of the update "
                          "description, so it was deleted.\n\nExpected: %1\nReceived: %2")
                           .arg(expectedHex, receivedHex),
                       windowTitle());
    Finish(QDialog::Rejected, tr("Checksum wrong; nothing was kept."));
}

// With a known total, the bar counts in tenths of a percent: 512 of 2048 bytes gives 250, and more
// received than the total is held at 1000. An unknown total of zero or -1 shows the busy bar.
void TWebUpdateWizard::OnProgress(qint64 received, qint64 total)
{
    if (total > 0) {
        prgTransfer->setRange(0, 1000);
        prgTransfer->setValue(int(std::min<qint64>(1000, received * 1000 / total)));
    } else {
        prgTransfer->setRange(0, 0);
    }
}

// Skipped once the dialog has ended, so a cancel or the destructor's abort raises no message box.
void TWebUpdateWizard::OnFailed(const QString& message)
{
    if (m_finished)
        return;
    m_services.message(tr("The update did not succeed.\n\n%1").arg(message), windowTitle());
    Finish(QDialog::Rejected, message);
}

// The Cancel button takes the same path as Escape and the close button, which QDialog routes
// through reject().
void TWebUpdateWizard::btnCancelClick()
{
    reject();
}

// Once finished, it only closes. Otherwise it marks the dialog finished before calling Abort, so
// the Failed signal that the abort leads to finds OnFailed closed.
void TWebUpdateWizard::reject()
{
    if (m_finished)
        return QDialog::reject();
    // The user stopped it: no message box about it.
    m_finished = true;
    m_engine.Abort();  // logs the cancel when a transfer was running
    QDialog::reject();
}

// m_finished turns every later engine signal into a no-op, and done() ends the dialog with result.
void TWebUpdateWizard::Finish(int result, const QString& status)
{
    m_finished = true;
    lblStatus->setText(status);
    done(result);
}
