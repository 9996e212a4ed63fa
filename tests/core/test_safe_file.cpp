// Saving replaces a file whole or not at all, on a really full file system
// too, and reports the system's reason; opening refuses a path that is not
// a regular file before it could block.

#include "core/ini_file.h"
#include "core/safe_file.h"
#include "widgets/file_faults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sched.h>
#include <sys/mount.h>

using namespace filefaults;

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
