#pragma once
// Web update: looks for a newer version of the program on the maker's site,
// downloads the package the update description names and checks it against
// the SHA-256 the description gives. It never runs, opens or unpacks what it
// downloaded: installing is left to the user.
//
// The update description is a small INI-style text file (UTF-8, at most
// 64 KiB, CRLF or LF line ends):
//
//     [WebUpdate]
//     Version=1.2.0
//     Package=corvexa-prestan-1.2.0.tar.gz
//     SHA256=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
//     Notes=Faster memory reads.
//     Notes=Fixes the PCA9536 window.
//
// - The first line that is neither empty nor a comment must be the section
//   "[WebUpdate]" (the signature): anything else, an HTML error page from a
//   proxy for example, is refused.
// - Lines starting with ';' or '#' are comments; keys are case-insensitive;
//   unknown keys are ignored so that later versions can add some.
// - Version: numbers separated by dots, compared number by number
//   (1.10 is newer than 1.9; missing trailing numbers count as 0).
// - Package: the package's address; a relative address resolves against the
//   description's own address. Only the last path segment is used, cleaned,
//   as the file name; the description never chooses a folder.
// - SHA256: 64 hex digits, the checksum of the package.
// - Notes: optional; repeated Notes lines form several lines of text.
//
// Addresses must be https. Plain http is accepted only on the loopback
// address (127.0.0.1, localhost, [::1]), for tests and for a mirror on the
// same computer; redirects obey the same rule and never step down from
// https to http.

#include "core/safe_file.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDialog>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSettings;

class TWebUpdate : public QObject {
    Q_OBJECT
public:
    struct Description {
        QString Version;
        QUrl Package;
        QByteArray Sha256;  // 32 raw bytes
        QString Notes;
    };

    // The settings key that holds the update-description address.
    static constexpr const char* UpdateAddressKey = "UpdateAddress";
    static constexpr qint64 DescriptionSizeLimit = 64 * 1024;
    static constexpr qint64 DefaultPackageSizeLimit = 512LL * 1024 * 1024;

    explicit TWebUpdate(QObject* parent = nullptr);
    ~TWebUpdate() override;

    // Settings of the component (values as the programs set them).
    QString Agent() const { return m_agent; }
    void setAgent(const QString& agent) { m_agent = agent; }
    QString LogFileName() const { return m_logFileName; }
    void setLogFileName(const QString& name) { m_logFileName = name; }
    QString Signature() const { return m_signature; }
    void setSignature(const QString& signature) { m_signature = signature; }
    // Where the log goes; empty means the per-user application data folder.
    QString TempDirectory() const;
    void setTempDirectory(const QString& dir) { m_tempDirectory = dir; }
    // Date and time formats of the log, written as "dd/mm/yyyy" and "hh:nn".
    QString DateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString& format) { m_dateFormat = format; }
    QString TimeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString& format) { m_timeFormat = format; }
    bool AskBeforeConnecting() const { return m_askBeforeConnecting; }
    void setAskBeforeConnecting(bool ask) { m_askBeforeConnecting = ask; }

    QString CurrentVersion() const { return m_currentVersion; }
    void setCurrentVersion(const QString& version) { m_currentVersion = version; }
    QUrl UpdateAddress() const { return m_updateAddress; }
    void setUpdateAddress(const QUrl& address) { m_updateAddress = address; }
    // Reads UpdateAddressKey from the caller's settings; defaultAddress when
    // the key is missing or empty.
    void LoadSettings(const QSettings& settings, const QString& defaultAddress);

    // Where a checked package is kept; empty means the user's download
    // folder when it is writable, the temporary directory otherwise.
    QString DownloadDirectory() const;
    void setDownloadDirectory(const QString& dir) { m_downloadDirectory = dir; }
    qint64 PackageSizeLimit() const { return m_packageSizeLimit; }
    void setPackageSizeLimit(qint64 bytes) { m_packageSizeLimit = bytes; }
    // Longest time without any data before a transfer is given up.
    int TransferTimeoutMs() const { return m_transferTimeoutMs; }
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }

    // Asynchronous steps, one at a time. Each ends in exactly one signal:
    // FetchDescription in DescriptionReady or Failed, DownloadPackage in
    // PackageSaved, ChecksumMismatch or Failed. They return false (and
    // emit nothing) when a step is already running.
    bool FetchDescription();
    bool DownloadPackage(const Description& description);
    // Stops the running step; it ends in Failed.
    void Abort();
    bool Busy() const { return m_reply != nullptr; }

    // Appends a line with date and time to the log file.
    void Log(const QString& text);
    QString LogFilePath() const;

    // Helpers, public for the wizard and the tests.
    static bool IsAllowedUrl(const QUrl& url, QString* why = nullptr);
    static std::optional<QList<quint32>> ParseVersion(const QString& text);
    // <0, 0, >0 as a is older than, the same as, newer than b (both valid).
    static int CompareVersions(const QList<quint32>& a, const QList<quint32>& b);
    static std::optional<Description> ParseDescription(const QByteArray& data, const QUrl& base,
                                                       const QString& signature,
                                                       QString* error);
    static QString SafeFileName(const QUrl& url);
    // "dd/mm/yyyy", "hh:nn" (n for minutes) into Qt's date/time patterns.
    static QString QtDateTimeFormat(const QString& format);
    // The address as shown and logged: without user name or password.
    static QString Shown(const QUrl& url);

Q_SIGNALS:
    void DescriptionReady(const TWebUpdate::Description& description);
    void PackageSaved(const QString& path);
    void ChecksumMismatch(const QString& expectedHex, const QString& receivedHex);
    void Progress(qint64 received, qint64 total);
    void Failed(const QString& message);

private:
    enum class Step { None, Description, Package };

    QNetworkReply* Get(const QUrl& url);
    void OnRedirected(const QUrl& url);
    void OnReadyRead();
    void OnFinished();
    void FinishDescription(QNetworkReply* reply);
    void FinishPackage(QNetworkReply* reply);
    void Fail(const QString& message);
    QString UniquePath(const QString& dir, const QString& name) const;

    QString m_agent = QStringLiteral("TWebUpdate");
    QString m_logFileName = QStringLiteral("WUPDATE.LOG");
    QString m_signature = QStringLiteral("WebUpdate");
    QString m_tempDirectory;
    QString m_dateFormat = QStringLiteral("dd/mm/yyyy");
    QString m_timeFormat = QStringLiteral("hh:nn");
    bool m_askBeforeConnecting = true;
    QString m_currentVersion;
    QUrl m_updateAddress;
    QString m_downloadDirectory;
    qint64 m_packageSizeLimit = DefaultPackageSizeLimit;
    int m_transferTimeoutMs = 30000;

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    Step m_step = Step::None;
    QString m_abortMessage;
    QByteArray m_buffer;                 // the description
    std::unique_ptr<core::SafeSave> m_file;   // the package, committed once checked
    QString m_target;
    std::unique_ptr<QCryptographicHash> m_hash;
    QByteArray m_expectedSha;
    qint64 m_received = 0;
};

// The update dialog, shared by both programs: the caller gives the caption
// ("Update Corvexa Prestan") and the engine with its settings. Questions and
// messages go through Services, so nothing here blocks a test.
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class Services;

class TWebUpdateWizard : public QDialog {
    Q_OBJECT
public:
    TWebUpdateWizard(TWebUpdate& engine, Services& services, const QString& caption,
                     QWidget* parent = nullptr);
    ~TWebUpdateWizard() override;

    // Starts the update: asks (when the engine says so), then fetches the
    // description. Returns at once while the network works; the dialog
    // finishes with Accepted when a checked package was saved, Rejected
    // otherwise. The caller shows the dialog (open() or show()).
    void Execute();
    // The saved package; empty when none was saved.
    QString SavedFile() const { return m_savedFile; }

public Q_SLOTS:
    // Cancel button and Escape: stops a running transfer without a message.
    void reject() override;

private:
    void OnDescriptionReady(const TWebUpdate::Description& description);
    void OnPackageSaved(const QString& path);
    void OnChecksumMismatch(const QString& expectedHex, const QString& receivedHex);
    void OnProgress(qint64 received, qint64 total);
    void OnFailed(const QString& message);
    void btnCancelClick();
    void Finish(int result, const QString& status);

    TWebUpdate& m_engine;
    QPointer<TWebUpdate> m_engineAlive;  // the caller may destroy the engine first
    Services& m_services;
    QLabel* lblStatus;
    QPlainTextEdit* memNotes;
    QProgressBar* prgTransfer;
    QPushButton* btnCancel;
    QString m_savedFile;
    bool m_finished = false;
};
