// Saving replaces a file whole or not at all, on a really full file system
// and when the disk fails the final sync too, and reports the system's
// reason; saving and opening refuse a path that is not a regular file
// before anything is written or could block.

#include "core/ini_file.h"
#include "core/safe_file.h"
#include "widgets/file_faults.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace filefaults;

// A disk whose sync fails, without a mount: this executable's own fsync
// and fdatasync come before the C library's for the code linked into it.
// While syncFailure holds an errno every sync fails with it; otherwise the
// real one runs. syncCalls counts them, so a test sees that it intercepts.
namespace {
std::atomic<int> syncFailure{0};
std::atomic<int> syncCalls{0};

int interposedSync(const char* name, int fd)
{
    ++syncCalls;
    if (const int error = syncFailure.load()) {
        errno = error;
        return -1;
    }
    using Sync = int (*)(int);
    static const auto fsyncReal = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    static const auto fdatasyncReal = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    const Sync real = std::strcmp(name, "fsync") == 0 ? fsyncReal : fdatasyncReal;
    return real ? real(fd) : 0;
}

// Fails every sync with error while it lives.
class FailingSyncs {
public:
    explicit FailingSyncs(int error) { syncFailure = error; }
    ~FailingSyncs() { syncFailure = 0; }
    FailingSyncs(const FailingSyncs&) = delete;
    FailingSyncs& operator=(const FailingSyncs&) = delete;
};
} // namespace

extern "C" int fsync(int fd) { return interposedSync("fsync", fd); }
extern "C" int fdatasync(int fd) { return interposedSync("fdatasync", fd); }

namespace {

const QByteArray kOld("old contents\r\n");

// A 256 KB tmpfs in a mount namespace of the test's own thread (so nothing
// shows outside the test, even if it dies), filled to the last byte by
// "filler" after the old file was written. Needs the right to mount.
class FullDisk {
public:
    FullDisk()
    {
        if (!m_dir.isValid()) {
            m_refusal = QStringLiteral("no temporary folder");
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            m_refusal = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // Mounts made here must not reach the machine's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_refusal = QStringLiteral("private mounts: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
            m_refusal = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    // Why no tmpfs could be mounted; empty when it was.
    const QString& refusal() const { return m_refusal; }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QString folder() const { return m_dir.path(); }

    // Fills every byte left; true when the file system said it is full.
    bool fill()
    {
        QFile filler(path("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (int i = 0; i < 1000; ++i)
            if (filler.write(block) != block.size())
                return filler.error() == QFileDevice::ResourceError;
        return false;
    }
    void freeSpace() { QFile::remove(path("filler")); }

private:
    QTemporaryDir m_dir;
    QString m_refusal;
    bool m_mounted = false;
};

using Save = std::function<bool(const QString& path, QString* reason)>;

// What stands at a path, without following a last link: "file", "link",
// "fifo", "folder", "socket", "device" or "none".
QString kindAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    switch (st.st_mode & S_IFMT) {
    case S_IFREG: return QStringLiteral("file");
    case S_IFLNK: return QStringLiteral("link");
    case S_IFIFO: return QStringLiteral("fifo");
    case S_IFDIR: return QStringLiteral("folder");
    case S_IFSOCK: return QStringLiteral("socket");
    default: return QStringLiteral("device");
    }
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A listening Unix socket at path while it lives; path is empty when none could be made.
class Socket {
public:
    explicit Socket(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            m_path = path;
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    const QString& path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every way a save is written, over an existing file on a full disk:
    // the old file stays byte for byte, no new file is left beside it, and
    // the reason is the system's.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<Save>("save");
        QTest::newRow("300 bytes") << Save([](const QString& path, QString* reason) {
            return core::saveFile(path, QByteArray(300, 'n'), reason);
        });
        QTest::newRow("64 KB") << Save([](const QString& path, QString* reason) {
            return core::saveFile(path, QByteArray(65536, 'n'), reason);
        });
        QTest::newRow("streamed in parts") << Save([](const QString& path, QString* reason) {
            return core::saveFile(
                path,
                [](QIODevice& out) {
                    for (int i = 0; i < 3; ++i)
                        if (out.write(QByteArray(100, char('a' + i))) != 100)
                            return false;
                    return true;
                },
                reason);
        });
        QTest::newRow("ini file") << Save([](const QString& path, QString* reason) {
            core::IniFile ini(path);
            ini.loadFromBytes("[Device Data]\r\nName=New\r\n");
            const bool saved = ini.save();
            *reason = ini.errorString();
            return saved;
        });
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(Save, save);
        FullDisk disk;
        if (!disk.refusal().isEmpty())
            QSKIP(qPrintable(QStringLiteral("A full file system needs a tmpfs mounted here, which is not allowed (%1)")
                                 .arg(disk.refusal())));
        const QString path = disk.path("old.txt");
        QVERIFY(writeBytes(path, kOld));
        QVERIFY(disk.fill());

        QString reason;
        QVERIFY(!save(path, &reason));
        QCOMPARE(reason, QStringLiteral("No space left on device"));
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(disk.folder()), (QStringList{QStringLiteral("filler"), QStringLiteral("old.txt")}));

        // With room again the same save goes through.
        disk.freeSpace();
        QVERIFY(save(path, &reason));
        QVERIFY(fileBytes(path) != kOld);
        QCOMPARE(names(disk.folder()), QStringList{QStringLiteral("old.txt")});
    }

    // A write that goes out only in part (here past a file size limit of
    // 100 bytes) is no success either: no half file, the system's reason.
    void shortWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, kOld));
        QString reason;
        bool saved = true;
        {
            FailingWrites limit(100);
            QVERIFY(limit.active());
            saved = core::saveFile(path, QByteArray(300, 'n'), &reason);
        }
        QVERIFY(!saved);
        QCOMPARE(reason, QStringLiteral("File too large"));
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});
    }

    // A writer that gives up on its own leaves the old file too.
    void writerThatStopsKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, kOld));
        QString reason;
        QVERIFY(!core::saveFile(
            path,
            [](QIODevice& out) {
                out.write("partial");
                return false;
            },
            &reason));
        QCOMPARE(reason, QStringLiteral("The file could not be written whole"));
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});
    }

    // The disk fails the sync that should put the new file on it (as a
    // full or failing disk does after every write was taken): the save is
    // no success, the old file stays byte for byte and the new one goes.
    void failedSyncKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<Save>("save");
        const Save bytes = [](const QString& path, QString* reason) {
            return core::saveFile(path, QByteArray(4096, 'n'), reason);
        };
        const Save ini = [](const QString& path, QString* reason) {
            core::IniFile file(path);
            file.loadFromBytes("[Device Data]\r\nName=New\r\n");
            const bool saved = file.save();
            *reason = file.errorString();
            return saved;
        };
        QTest::newRow("EIO") << EIO << "Input/output error" << bytes;
        QTest::newRow("ENOSPC") << ENOSPC << "No space left on device" << bytes;
        QTest::newRow("ini file, ENOSPC") << ENOSPC << "No space left on device" << ini;
    }
    void failedSyncKeepsTheOldFile()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QFETCH(Save, save);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, kOld));
        QString said;
        bool saved = true;
        {
            FailingSyncs failing(error);
            saved = save(path, &said);
        }
        QVERIFY(!saved);
        QCOMPARE(said, reason);
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});

        // With a sound disk the same save syncs (through this test's own
        // sync, so the failure above was really met) and goes through.
        const int before = syncCalls;
        QVERIFY(save(path, &said));
        QVERIFY(syncCalls > before);
        QVERIFY(fileBytes(path) != kOld);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});
    }

    // A save target that is there and is no regular file (also behind a
    // link) is refused before anything is written, and stays what it was.
    void nonRegularTargetIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("asIni");
        QTest::newRow("named pipe") << "fifo" << false << false;
        QTest::newRow("named pipe, ini file") << "fifo" << false << true;
        QTest::newRow("link to a named pipe") << "fifo" << true << false;
        QTest::newRow("folder") << "folder" << false << false;
        QTest::newRow("socket") << "socket" << false << false;
        QTest::newRow("device") << "device" << false << false;
    }
    void nonRegularTargetIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, throughLink);
        QFETCH(bool, asIni);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("target"));
        std::unique_ptr<Socket> socket;
        if (kind == QLatin1String("fifo")) {
            QVERIFY(!makeFifo(path).isEmpty());
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
        } else if (kind == QLatin1String("socket")) {
            socket = std::make_unique<Socket>(path);
            QVERIFY(!socket->path().isEmpty());
        } else if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            // The null device's own numbers, in the test's folder.
            QSKIP(qPrintable(QStringLiteral("No device node can be made here (%1)")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        }
        QCOMPARE(kindAt(path), kind);
        QString name = path;
        if (throughLink) {
            name = dir.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(QStringLiteral("target"), name));
        }
        const QStringList before = names(dir.path());

        QString reason;
        bool saved = true;
        if (asIni) {
            core::IniFile ini(name);
            ini.loadFromBytes("[A]\r\nk=v\r\n");
            saved = ini.save();
            reason = ini.errorString();
        } else {
            saved = core::saveFile(name, QByteArray("new\r\n"), &reason);
        }
        QVERIFY(!saved);
        QCOMPARE(reason, QStringLiteral("Not a regular file"));
        QCOMPARE(kindAt(path), kind);
        QCOMPARE(kindAt(name), throughLink ? QStringLiteral("link") : kind);
        QCOMPARE(names(dir.path()), before);
        if (kind == QLatin1String("folder"))
            QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Names up to the longest a folder takes (255 bytes) are saved over and
    // made: the new file's working name must not be longer than its own.
    void longNamesAreSaved_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("exists");
        QTest::newRow("250 bytes, over a file") << 250 << true;
        QTest::newRow("255 bytes, over a file") << 255 << true;
        QTest::newRow("255 bytes, new") << 255 << false;
    }
    void longNamesAreSaved()
    {
        QFETCH(int, length);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString name = QString(length - 4, u'n') + QStringLiteral(".bin");
        QCOMPARE(QFile::encodeName(name).size(), length);
        const QString path = dir.filePath(name);
        if (exists)
            QVERIFY(writeBytes(path, kOld));
        QString reason = QStringLiteral("untouched");
        QVERIFY(core::saveFile(path, QByteArray("new\r\n"), &reason));
        QCOMPARE(reason, QStringLiteral("untouched"));
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        QCOMPARE(names(dir.path()), QStringList{name});
    }

    // A save through a link replaces the file it leads to and keeps the
    // link; the file keeps its permissions, a new one gets the usual ones.
    void linksAndPermissionsAreKept()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString real = dir.filePath(QStringLiteral("real/data.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(writeBytes(real, kOld));
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        QVERIFY(QFile::link(QStringLiteral("real/data.txt"), link));

        QVERIFY(core::saveFile(link, QByteArray("new\r\n"), nullptr));
        QCOMPARE(kindAt(link), QStringLiteral("link"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
        QCOMPARE(kindAt(real), QStringLiteral("file"));
        QCOMPARE(fileBytes(real), QByteArray("new\r\n"));
        QCOMPARE(modeOf(real), 0640);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("link.txt")});
        QCOMPARE(names(dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("data.txt")});

        // Permissions wider than the mask allows a new file are kept too.
        const QString wide = dir.filePath(QStringLiteral("wide.txt"));
        QVERIFY(writeBytes(wide, kOld));
        QVERIFY(::chmod(QFile::encodeName(wide).constData(), 0666) == 0);
        const mode_t oldMask = ::umask(027);
        const bool wideSaved = core::saveFile(wide, QByteArray("new\r\n"), nullptr);
        const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
        const bool freshSaved = core::saveFile(fresh, QByteArray("new\r\n"), nullptr);
        ::umask(oldMask);
        QVERIFY(wideSaved);
        QVERIFY(freshSaved);
        QCOMPARE(modeOf(wide), 0666);
        QCOMPARE(modeOf(fresh), 0640);
    }

    // A save that works replaces a longer file whole; one into a folder
    // that does not exist says why.
    void savesAndRefusals()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, QByteArray(500, 'o')));
        QString reason = QStringLiteral("untouched");
        QVERIFY(core::saveFile(path, QByteArray("new\r\n"), &reason));
        QCOMPARE(reason, QStringLiteral("untouched"));
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        QVERIFY(core::saveFile(path, QByteArray(), nullptr));
        QCOMPARE(fileBytes(path), QByteArray());

        QVERIFY(!core::saveFile(dir.filePath(QStringLiteral("missing/x.txt")), QByteArray("x"), &reason));
        QCOMPARE(reason, QStringLiteral("No such file or directory"));
    }

    // A pipe, a device and a folder are refused without being opened; a
    // missing file is left to the open, which says why. The watchdog
    // releases an open that blocks, so a fault fails the test in seconds.
    void onlyRegularFilesAreOpened()
    {
        QTemporaryDir dir;
        const QString fifo = makeFifo(dir.filePath(QStringLiteral("pipe.txt")));
        QVERIFY(!fifo.isEmpty());
        const QString regular = dir.filePath(QStringLiteral("plain.txt"));
        QVERIFY(writeBytes(regular, QByteArray("[A]\r\nk=v\r\n")));
        FifoWatchdog watchdog(fifo);

        QVERIFY(!core::mayOpen(fifo));
        QVERIFY(!core::mayOpen(QStringLiteral("/dev/null")));
        QVERIFY(!core::mayOpen(dir.path()));
        QVERIFY(core::mayOpen(regular));
        QVERIFY(core::mayOpen(dir.filePath(QStringLiteral("missing.txt"))));

        QString reason;
        QFile pipe(fifo);
        QVERIFY(!core::openForReading(pipe, &reason));
        QCOMPARE(reason, QStringLiteral("Not a regular file"));
        QVERIFY(!pipe.isOpen());
        QFile missing(dir.filePath(QStringLiteral("missing.txt")));
        QVERIFY(!core::openForReading(missing, &reason));
        QCOMPARE(reason, QStringLiteral("No such file or directory"));
        QFile plain(regular);
        QVERIFY(core::openForReading(plain, &reason));
        QCOMPARE(plain.readAll(), QByteArray("[A]\r\nk=v\r\n"));

        // The definition files' reader.
        core::IniFile ini(fifo);
        QVERIFY(!ini.load());
        QCOMPARE(ini.errorString(), QStringLiteral("Not a regular file"));
        QVERIFY(!watchdog.fired());
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
