// Web update against a small HTTP server on 127.0.0.1: what is fetched,
// what is kept on disk, what the user is told and what the log says.

#include "widgets/web_update.h"
#include "widgets/web_update_fake_services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One canned answer from the local server, chosen by an exact match on the request path; status 0
// leaves the request unanswered, and a non-empty location is sent as a Location header.
struct Route {
    QByteArray path;
    int status = 200;       // 0: accept the request and never answer
    QByteArray body;
    QByteArray location;    // for redirects
};
using Routes = QList<Route>;

// One response per connection, then the server closes it.
class LocalHttpServer : public QObject {
public:
    // Looked up on every request; when two routes share a path the later one wins, because the
    // loop in Serve keeps overwriting its match. requests records each served path in arrival
    // order, including paths answered 404 and requests left hanging, so tests can count how many
    // fetches the engine made.
    Routes routes;
    QList<QByteArray> requests;

    // Listens on loopback without naming a port, so the system picks a free one; port() reads it
    // back so each test can build its URLs from it.
    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::Accept);
    }
    quint16 port() const { return m_server.serverPort(); }
    // Stops listening while the port number stays known, so an address built from it points at a
    // port where connections are refused.
    void close() { m_server.close(); }

private:
    // Drains every pending connection, because one newConnection signal can stand for several.
    // Each socket is parented to the server so it is deleted with it, and its incoming bytes go to
    // Serve.
    void Accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        }
    }
    // Bytes are collected per socket until the blank line that ends the headers arrives, since one
    // request can come in several readyRead chunks; any body is ignored. The path is the second
    // space-separated token of the request line, e.g. "GET /u/update.inf HTTP/1.1" gives
    // "/u/update.inf"; value(1) gives an empty path if the line has no space.
    void Serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        // Cleared so that a later readyRead on the same socket starts a new request rather than
        // matching this one again.
        buffer.clear();
        requests.append(path);
        // Fallback for any path with no route: a 404 with a small body, which the engine is
        // expected to report as a 404.
        Route route{path, 404, "not here", {}};
        for (const Route& r : routes)
            if (r.path == path)
                route = r;
        // The path is recorded but nothing is written and the socket stays open, so the client
        // keeps waiting; cancelDuringDownload relies on this to hold a download in flight.
        if (route.status == 0)
            return;
        // Only 200 and 302 have their own reason phrase; any other status, 404 included, is sent
        // with "Not Found".
        const QByteArray reason = route.status == 200 ? "OK"
                                  : route.status == 302 ? "Found"
                                                         : "Not Found";
        // Content-Length and "Connection: close" tell the client where the answer ends. For the
        // 302 route in "redirect on loopback" this gives "HTTP/1.1 302 Found", "Content-Length: 0"
        // and "Location: /u/real.inf".
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason + "\r\n"
                          + "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n"
                          + "Connection: close\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        // disconnectFromHost lets the written bytes go out before closing, which keeps the
        // one-response-per-connection rule.
        socket->write(head + "\r\n" + route.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// Served as the package and expected back byte for byte in the saved file; the non-text bytes make
// the comparison cover binary content.
const QByteArray kPackage = "package bytes \x01\x02\x03 that nobody runs";

// Lowercase hex SHA-256, 64 characters, the form the description's SHA256 key carries.
QByteArray Sha(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Builds a well-formed description with CRLF line ends: a comment line, the [WebUpdate] section,
// Version, Package, SHA256 and two Notes lines. sha defaults to the checksum of kPackage, so the
// served package matches, while passing Sha("other") gives a mismatch. updateFlow expects the two
// Notes lines to appear joined by a newline in the second question.
QByteArray Description(const QByteArray& version, const QByteArray& package,
                       const QByteArray& sha = Sha(kPackage))
{
    return "; update description\r\n[WebUpdate]\r\nVersion=" + version + "\r\nPackage=" + package
           + "\r\nSHA256=" + sha + "\r\nNotes=First line\r\nNotes=Second line\r\n";
}

// Sorted names of the files in dir, hidden ones included and "." and ".." left out, so a leftover
// hidden partial file would also fail the comparison.
QStringList Files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

using A = Services::Answer;

} // namespace

// Lets QTest data columns hold route lists and scripted answer lists.
Q_DECLARE_METATYPE(Routes)
Q_DECLARE_METATYPE(QList<Services::Answer>)

class TestWebUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each slot once per row added by its _data companion.
    void versions_data();
    void versions();
    void allowedUrls_data();
    void allowedUrls();
    void safeFileName_data();
    void safeFileName();
    void badDescriptions_data();
    void badDescriptions();
    void addressFromSettings();
    void updateFlow_data();
    void updateFlow();
    void cancelDuringDownload();
};

// The rows expect parts to compare as numbers: "1.10" is newer than "1.9" because 10 > 9, "2.0.0"
// equals "2", and "2.0.1" is newer than "2.0".
void TestWebUpdate::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // The rows with sign 2 must be rejected by ParseVersion: an oversized part, an empty part,
    // letters and an empty string.
    QTest::addColumn<int>("sign");  // 2: a is not a version
    QTest::newRow("numeric, not text") << "1.10" << "1.9" << 1;
    QTest::newRow("older") << "1.9.9" << "1.10" << -1;
    QTest::newRow("trailing zeros") << "2.0.0" << "2" << 0;
    QTest::newRow("longer is newer") << "2.0.1" << "2.0" << 1;
    QTest::newRow("large numbers") << "1.4000000000" << "1.1" << 2;
    QTest::newRow("empty part") << "1..2" << "1" << 2;
    QTest::newRow("letters") << "1.2b" << "1" << 2;
    QTest::newRow("empty") << "" << "1" << 2;
}

void TestWebUpdate::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // Only a is checked for a parse failure; b is dereferenced directly because every row whose
    // sign is not 2 has a valid b.
    const auto va = TWebUpdate::ParseVersion(a);
    if (sign == 2) {
        QVERIFY(!va);
        return;
    }
    QVERIFY(va);
    const int c = TWebUpdate::CompareVersions(*va, *TWebUpdate::ParseVersion(b));
    // Reduces any comparison result to -1, 0 or 1, so CompareVersions only has to get the sign
    // right; e.g. c = 7 gives 1 - 0 = 1.
    QCOMPARE((c > 0) - (c < 0), sign);
}

void TestWebUpdate::allowedUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://updates.example.invalid/u.inf" << true;
    QTest::newRow("http remote") << "http://updates.example.invalid/u.inf" << false;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/u.inf" << true;
    QTest::newRow("http localhost") << "http://localhost/u.inf" << true;
    QTest::newRow("http [::1]") << "http://[::1]/u.inf" << true;
    QTest::newRow("http look-alike") << "http://127.0.0.1.example.invalid/u.inf" << false;
    QTest::newRow("ftp loopback") << "ftp://127.0.0.1/u.inf" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("relative") << "u.inf" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWebUpdate::allowedUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QString why;
    // A reason is expected exactly when the URL is refused, so an empty why goes with allowed.
    QCOMPARE(TWebUpdate::IsAllowedUrl(QUrl(url), &why), allowed);
    QCOMPARE(why.isEmpty(), allowed);
}

void TestWebUpdate::safeFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "https://h/p/pkg-1.2.tar.gz" << "pkg-1.2.tar.gz";
    // "..%2F..%2Fx" decodes to "../../x"; with each separator turned into "_" this gives
    // ".._.._x", and dropping the leading dots leaves "_.._x".
    QTest::newRow("encoded separators") << "https://h/p/..%2F..%2Fx" << "_.._x";
    QTest::newRow("backslash") << "https://h/p/..%5Cx.bin" << "_x.bin";
    // A name that is nothing but dots, or empty, falls back to "update-package".
    QTest::newRow("dot dot") << "https://h/p/.." << "update-package";
    QTest::newRow("hidden file") << "https://h/p/.bashrc" << "bashrc";
    QTest::newRow("empty segment") << "https://h/p/" << "update-package";
    QTest::newRow("no path") << "https://h" << "update-package";
    QTest::newRow("control chars") << "https://h/a%0Ab%00c" << "a_b_c";
    QTest::newRow("query ignored") << "https://h/p/x.zip?name=../../y" << "x.zip";
    // 121 characters: the last 120 begin with a dot (or a blank), which must
    // not survive the cut.
    const QString body = QString(115, u'b') + QStringLiteral(".bin");
    // body is 115 + 4 = 119 characters, so "a." + body is 121. Keeping the last 120 leaves "." +
    // body, and the expected name is body alone, with the leading dot gone after the cut; the
    // blank row works the same way, and "c" + body is exactly 120 and kept whole.
    QTest::newRow("cut at a dot") << QStringLiteral("https://h/p/a.") + body << body;
    QTest::newRow("cut at a blank") << QStringLiteral("https://h/p/a%20") + body << body;
    QTest::newRow("120 kept whole") << QStringLiteral("https://h/p/c") + QString(115, u'b') + QStringLiteral(".bin")
                                    << QStringLiteral("c") + body;
}

void TestWebUpdate::safeFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(TWebUpdate::SafeFileName(QUrl(url)), name);
}

void TestWebUpdate::badDescriptions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray sha = Sha(kPackage);
    QTest::newRow("no signature") << QByteArray("<html>Login required</html>") << "not an update description";
    QTest::newRow("empty") << QByteArray("\r\n; nothing\r\n") << "empty";
    QTest::newRow("no version") << "[WebUpdate]\nPackage=p\nSHA256=" + sha << "no Version";
    QTest::newRow("no package") << "[WebUpdate]\nVersion=2\nSHA256=" + sha << "no Package";
    QTest::newRow("no checksum") << QByteArray("[WebUpdate]\nVersion=2\nPackage=p") << "no SHA256";
    QTest::newRow("short checksum") << "[WebUpdate]\nVersion=2\nPackage=p\nSHA256=" + sha.left(63)
                                    << "64 hex digits";
    QTest::newRow("checksum not hex") << "[WebUpdate]\nVersion=2\nPackage=p\nSHA256=" + sha.left(63) + "g"
                                      << "64 hex digits";
    QTest::newRow("bad version") << "[WebUpdate]\nVersion=2.x\nPackage=p\nSHA256=" + sha
                                 << "not a version number";
    QTest::newRow("version twice") << "[WebUpdate]\nVersion=2\nVersion=3\nPackage=p\nSHA256=" + sha
                                   << "twice";
    QTest::newRow("not key=value") << "[WebUpdate]\nVersion=2\nPackage=p\nSHA256=" + sha + "\nstray"
                                   << "line 5";
}

void TestWebUpdate::badDescriptions()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    // The description is parsed against a base URL and the section name "WebUpdate"; every row
    // must fail.
    QVERIFY(!TWebUpdate::ParseDescription(text, QUrl("https://h/u.inf"), "WebUpdate", &why));
    QVERIFY2(why.contains(error), qPrintable(why));
}

// A fresh INI file has no address, so the fallback is used; after the key is written, a second
// LoadSettings on the same engine must replace the earlier address with the stored one.
void TestWebUpdate::addressFromSettings()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    TWebUpdate engine;
    const QString fallback = "https://updates.example.invalid/corvexa/update.inf";
    engine.LoadSettings(settings, fallback);
    QCOMPARE(engine.UpdateAddress(), QUrl(fallback));
    settings.setValue(TWebUpdate::UpdateAddressKey, "https://mirror.example.invalid/u.inf");
    engine.LoadSettings(settings, fallback);
    QCOMPARE(engine.UpdateAddress(), QUrl("https://mirror.example.invalid/u.inf"));
}

void TestWebUpdate::updateFlow_data()
{
    QTest::addColumn<QString>("address");     // empty: the local server's /u/update.inf
    QTest::addColumn<Routes>("routes");
    QTest::addColumn<QList<A>>("answers");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("fileExists");     // a file of the package's name is there already
    QTest::addColumn<qint64>("sizeLimit");    // 0: the default
    QTest::addColumn<QString>("savedName");   // empty: nothing may be kept
    QTest::addColumn<QString>("message");     // part of the one message; empty: no message
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("log");

    const Route package{"/u/pkg-1.10.tar.gz", 200, kPackage, {}};
    auto desc = [](const QByteArray& body) { return Route{"/u/update.inf", 200, body, {}}; };
    // The scripted answers are used in order: as the request counts show, the first answers the
    // question before connecting ("No before connecting" makes 0 requests) and the second the
    // download offer ("download declined" makes 1).
    const QList<A> yes{A::Yes}, yesYes{A::Yes, A::Yes};

    // updateFlow sets the current version to 1.9, so offering 1.9 or 1.8.5 counts as up to date,
    // with one request and no file kept.
    QTest::newRow("up to date") << "" << Routes{desc(Description("1.9", "pkg-1.10.tar.gz"))}
        << yes << false << false << 0LL << "" << "latest version (1.9)" << 1 << "Offered version 1.9, this version 1.9";
    QTest::newRow("older offered") << "" << Routes{desc(Description("1.8.5", "pkg-1.10.tar.gz"))}
        << yes << false << false << 0LL << "" << "latest version" << 1 << "Up to date";
    QTest::newRow("newer, checksum good") << "" << Routes{desc(Description("1.10", "pkg-1.10.tar.gz")), package}
        << yesYes << false << false << 0LL << "pkg-1.10.tar.gz" << "Installing it is up to you" << 2 << "Checksum correct";
    // A file named like the package is already there; the download must go under "pkg-1.10
    // (2).tar.gz" and the old file must stay unchanged.
    QTest::newRow("existing file kept") << "" << Routes{desc(Description("1.10", "pkg-1.10.tar.gz")), package}
        << yesYes << false << true << 0LL << "pkg-1.10 (2).tar.gz" << "pkg-1.10 (2).tar.gz" << 2 << "Checksum correct";
    // %PORT% is replaced in updateFlow, because the port is only known once the server listens.
    QTest::newRow("absolute package address") << ""
        << Routes{desc(Description("1.10", "http://127.0.0.1:%PORT%/u/pkg-1.10.tar.gz")), package}
        << yesYes << false << false << 0LL << "pkg-1.10.tar.gz" << "saved as" << 2 << "Checksum correct";
    QTest::newRow("download declined") << "" << Routes{desc(Description("1.10", "pkg-1.10.tar.gz")), package}
        << QList<A>{A::Yes, A::No} << false << false << 0LL << "" << "" << 1 << "Download declined";
    QTest::newRow("checksum wrong") << "" << Routes{desc(Description("1.10", "pkg-1.10.tar.gz", Sha("other"))), package}
        << yesYes << false << false << 0LL << "" << "does not match" << 2 << "Checksum wrong";
    QTest::newRow("No before connecting") << "" << Routes{desc(Description("1.10", "pkg-1.10.tar.gz")), package}
        << QList<A>{A::No} << false << false << 0LL << "" << "" << 0 << "declined by the user";
    QTest::newRow("description 404") << "" << Routes{package}
        << yes << false << false << 0LL << "" << "404" << 1 << "Error: The server answered 404";
    QTest::newRow("package 404") << "" << Routes{desc(Description("1.10", "gone.tar.gz"))}
        << yesYes << false << false << 0LL << "" << "404" << 2 << "Error: The server answered 404";
    // The server is closed, so no request reaches it and nothing is kept.
    QTest::newRow("server down") << "" << Routes{}
        << yes << true << false << 0LL << "" << "Cannot reach" << 0 << "Error: Cannot reach";
    QTest::newRow("not a description") << "" << Routes{desc("<html><body>Sign in to the hotel Wi-Fi</body></html>")}
        << yes << false << false << 0LL << "" << "not an update description" << 1 << "Error:";
    QTest::newRow("redirect on loopback") << ""
        << Routes{{"/u/update.inf", 302, {}, "/u/real.inf"}, {"/u/real.inf", 200, Description("1.9", "p"), {}}}
        << yes << false << false << 0LL << "" << "latest version" << 2 << "Redirected to http://127.0.0.1";
    // The redirect is refused rather than followed, so the server sees only the first request.
    QTest::newRow("redirect to plain http elsewhere") << ""
        << Routes{{"/u/update.inf", 302, {}, "http://updates.example.invalid/u.inf"}}
        << yes << false << false << 0LL << "" << "refused" << 1 << "Error: The server redirected";
    QTest::newRow("package on plain http elsewhere") << ""
        << Routes{desc(Description("1.10", "http://updates.example.invalid/pkg.tar.gz"))}
        << yesYes << false << false << 0LL << "" << "refused" << 1 << "Error: The package address";
    QTest::newRow("package name with ../") << ""
        << Routes{desc(Description("1.10", "sub/..%2F..%2Fevil.bin")), {"/u/sub/..%2F..%2Fevil.bin", 200, kPackage, {}}}
        << yesYes << false << false << 0LL << "_.._evil.bin" << "saved as" << 2 << "Checksum correct";
    QTest::newRow("package name empty") << ""
        << Routes{desc(Description("1.10", "dir/")), {"/u/dir/", 200, kPackage, {}}}
        << yesYes << false << false << 0LL << "update-package" << "saved as" << 2 << "Checksum correct";
    // A 16-byte limit is smaller than kPackage, so the downloaded package must be rejected and not
    // kept.
    QTest::newRow("package too large") << "" << Routes{desc(Description("1.10", "pkg-1.10.tar.gz")), package}
        << yesYes << false << false << 16LL << "" << "larger than" << 2 << "Error: The package is larger";
    // A refused address ends the flow before any question: the answer list is empty, and a
    // question would count as unexpected.
    QTest::newRow("plain http address refused") << "http://updates.example.invalid/u.inf" << Routes{}
        << QList<A>{} << false << false << 0LL << "" << "refused" << 0 << "Error: The update address";
    QTest::newRow("ftp address refused") << "ftp://127.0.0.1/u.inf" << Routes{}
        << QList<A>{} << false << false << 0LL << "" << "refused" << 0 << "Error: The update address";
}

void TestWebUpdate::updateFlow()
{
    QFETCH(QString, address);
    QFETCH(Routes, routes);
    QFETCH(QList<A>, answers);
    QFETCH(bool, serverDown);
    QFETCH(bool, fileExists);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, savedName);
    QFETCH(QString, message);
    QFETCH(int, requests);
    QFETCH(QString, log);

    // A fresh server for each row; the port is read before any close, so the "server down" row
    // still has a port number in its address.
    LocalHttpServer server;
    const QByteArray port = QByteArray::number(server.port());
    for (Route& r : routes)
        r.body.replace("%PORT%", port);
    server.routes = routes;
    if (serverDown)
        server.close();

    QTemporaryDir downloads, temp;
    TWebUpdate engine;
    engine.setCurrentVersion("1.9");
    engine.setTempDirectory(temp.path());
    engine.setDownloadDirectory(downloads.path());
    if (sizeLimit)
        engine.setPackageSizeLimit(sizeLimit);
    // An empty address column means the local server's /u/update.inf.
    engine.setUpdateAddress(QUrl(address.isEmpty() ? "http://127.0.0.1:" + port + "/u/update.inf" : address));
    QStringList before;
    if (fileExists) {
        QFile old(downloads.filePath("pkg-1.10.tar.gz"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the user's own file");
        before << "pkg-1.10.tar.gz";
    }

    WebUpdateFakeServices services;
    services.answers = answers;
    // The wizard works through the engine and asks and tells the user only through the scripted
    // services; its title comes from the last argument.
    TWebUpdateWizard wizard(engine, services, "Update Corvexa Prestan");
    QCOMPARE(wizard.windowTitle(), QString("Update Corvexa Prestan"));
    QSignalSpy finished(&wizard, &QDialog::finished);
    wizard.Execute();
    // Execute can finish before it returns, as for a refused address, so the spy is checked first;
    // waiting then would time out on a signal already gone.
    if (finished.isEmpty())
        QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);

    // What the user was told.
    if (message.isEmpty()) {
        // Either no message at all or exactly one that contains the expected text.
        QCOMPARE(services.messages, QStringList());
    } else {
        QCOMPARE(services.messages.size(), 1);
        QVERIFY2(services.messages.first().contains(message), qPrintable(services.messages.first()));
    }
    // Every scripted answer must be used and no question asked beyond the script.
    QCOMPARE(services.unexpectedQuestions, 0);
    QCOMPARE(services.answers.size(), 0);
    if (answers.size() > 1)
        QVERIFY(services.questions.value(1).contains("First line\nSecond line"));

    // The network and the disk.
    QCOMPARE(server.requests.size(), requests);
    // The user's earlier file, if any, plus the saved package, if any; every other file, such as a
    // partial download, fails the comparison.
    QStringList expected = before;
    if (!savedName.isEmpty())
        expected << savedName;
    expected.sort();
    QCOMPARE(Files(downloads.path()), expected);
    if (fileExists) {
        QFile old(downloads.filePath("pkg-1.10.tar.gz"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the user's own file"));
    }
    // Keeping nothing means the dialog was rejected; a kept file means it was accepted, holds
    // exactly kPackage and has no execute permission bits.
    if (savedName.isEmpty()) {
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(wizard.SavedFile().isEmpty());
    } else {
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(wizard.SavedFile(), downloads.filePath(savedName));
        QFile saved(wizard.SavedFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kPackage);
        QVERIFY(!(saved.permissions() & (QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther)));
    }

    // The log: every line stamped "dd/mm/yyyy hh:nn", CRLF line ends.
    QFile logFile(QDir(temp.path()).filePath("WUPDATE.LOG"));
    // The log goes to WUPDATE.LOG in the temp directory, so every row can check it.
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QByteArray logText = logFile.readAll();
    QVERIFY2(logText.contains(log.toLatin1()), logText.constData());
    QVERIFY(logText.endsWith("\r\n"));
    // Each non-empty line must start with a date, a time and then a non-blank character; splitting
    // on "\n" leaves the "\r" on each line, which this start-anchored pattern ignores.
    static const QRegularExpression stamp(R"(^\d\d/\d\d/\d{4} \d\d:\d\d \S)");
    for (const QByteArray& line : logText.split('\n'))
        if (!line.isEmpty())
            QVERIFY2(stamp.match(QString::fromLatin1(line)).hasMatch(), line.constData());
}

void TestWebUpdate::cancelDuringDownload()
{
    // The package never arrives; Cancel stops it, says nothing and keeps
    // nothing, not even a part of the file.
    LocalHttpServer server;
    const QByteArray port = QByteArray::number(server.port());
    // The package route has status 0, so the download request is accepted and never answered.
    server.routes = {{"/u/update.inf", 200, Description("2.0", "pkg.tar.gz"), {}},
                     {"/u/pkg.tar.gz", 0, {}, {}}};
    QTemporaryDir downloads, temp;
    TWebUpdate engine;
    engine.setCurrentVersion("1.9");
    engine.setTempDirectory(temp.path());
    engine.setDownloadDirectory(downloads.path());
    engine.setUpdateAddress(QUrl("http://127.0.0.1:" + port + "/u/update.inf"));
    WebUpdateFakeServices services;
    services.answers = {A::Yes, A::Yes};
    TWebUpdateWizard wizard(engine, services, "Update Molvane Prestan");
    QSignalSpy finished(&wizard, &QDialog::finished);
    wizard.Execute();
    // Waits until both the description and the package have been requested, so Cancel comes in the
    // middle of the download.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 10000);
    QVERIFY(engine.Busy());

    // reject() is expected to end the dialog at once: finished fires before it returns, the engine
    // is no longer busy, no message is shown, no file remains and the log records the
    // cancellation.
    wizard.reject();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!engine.Busy());
    QCOMPARE(services.messages, QStringList());
    QCOMPARE(Files(downloads.path()), QStringList());
    QFile logFile(QDir(temp.path()).filePath("WUPDATE.LOG"));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    QVERIFY(logFile.readAll().contains("Cancelled by the user"));
}

QTEST_MAIN(TestWebUpdate)
#include "test_web_update.moc"
