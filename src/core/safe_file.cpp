#include "core/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// A link chain longer than this is a loop; the stat that follows says so.
constexpr int kMaxLinks = 40;

// Syncs the folder's entries, so that the rename itself reaches the disk.
// Its result changes nothing: the new file is in place and whole, and
// should the rename be lost in a crash the old file is still whole.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SafeSave::SafeSave(const QString& path) : m_path(path) {}

SafeSave::~SafeSave() { drop(); }

bool SafeSave::open(OpenMode mode)
{
    if ((mode & ReadWrite) != WriteOnly || (mode & (Append | ExistingOnly))) {
        setErrorString(QStringLiteral("A save opens for writing only"));
        return false;
    }
    drop();
    m_failed = false;

    // A link is kept: the file it leads to is replaced, also one that does
    // not exist yet.
    QFileInfo target(m_path);
    for (int depth = 0; depth < kMaxLinks && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    m_target = QFile::encodeName(target.filePath());
    const QByteArray folder = QFile::encodeName(target.path());

    struct stat old {};
    const bool exists = ::stat(m_target.constData(), &old) == 0;
    if (!exists && errno != ENOENT) {
        failWithErrno();
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // A rename would put a regular file in the place of a pipe or a device.
        fail(notRegularFileReason());
        return false;
    }
    // A file the user may not write is not replaced behind its back.
    if (exists && ::access(m_target.constData(), W_OK) != 0) {
        failWithErrno();
        return false;
    }

    // A short working name, so that a target whose name is as long as the
    // folder allows can still be saved. Created with the usual mode (the
    // umask, or the folder's default rights, apply); an existing file's
    // permissions are carried over below.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name = folder + "/.save-" +
                                QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_working = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        failWithErrno();
        return false;
    }
    // A file system without Unix permissions refuses this; the save itself
    // is still sound, so that is no reason to fail it.
    if (exists)
        (void)::fchmod(m_fd, old.st_mode & 07777);
    return QIODevice::open(WriteOnly | Unbuffered);
}

void SafeSave::fail(const QString& reason)
{
    m_failed = true;
    setErrorString(reason);
}

void SafeSave::failWithErrno()
{
    const int error = errno;
    fail(qt_error_string(error));
}

void SafeSave::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_working.isEmpty())
        ::unlink(m_working.constData());
    m_working.clear();
}

qint64 SafeSave::readData(char*, qint64) { return -1; }

qint64 SafeSave::writeData(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        // A short write reports no reason; the next one meets the failure itself.
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failWithErrno();
            return -1;
        }
        if (n == 0) {
            fail(QStringLiteral("The file could not be written whole"));
            return -1;
        }
        done += n;
    }
    return size;
}

bool SafeSave::commit()
{
    if (m_fd < 0) {
        // open() said why, or the save was already committed.
        if (!m_failed)
            fail(QStringLiteral("The file is not open"));
        QIODevice::close();
        return false;
    }
    // The new file must be on the disk before it replaces the old one: a
    // disk that fails the sync (full, or failing) may have lost what the
    // writes took.
    if (!m_failed && ::fsync(m_fd) != 0)
        failWithErrno();
    if (!m_failed) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            failWithErrno();
    }
    if (!m_failed && ::rename(m_working.constData(), m_target.constData()) != 0)
        failWithErrno();
    if (m_failed) {
        // The reason is kept above; the new file goes, the old one stays.
        drop();
        QIODevice::close();
        return false;
    }
    m_working.clear();
    syncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).path()));
    QIODevice::close();
    return true;
}

bool saveFile(const QString& path, QByteArrayView bytes, QString* reason)
{
    return saveFile(
        path, [bytes](QIODevice& out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); }, reason);
}

bool saveFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason)
{
    SafeSave file(path);
    const auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return refuse(file.errorString());
    // A writer that stopped on its own must not leave a cut file either:
    // the destructor drops the new file.
    if (!write(file))
        return refuse(file.failed() ? file.errorString() : QStringLiteral("The file could not be written whole"));
    if (!file.commit())
        return refuse(file.errorString());
    return true;
}

QString notRegularFileReason() { return QStringLiteral("Not a regular file"); }

QString cannotWriteText(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason);
}

QString cannotOpenText(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
}

bool mayOpen(const QString& path)
{
    // stat() only: opening a named pipe to look at it would already block.
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

bool openForReading(QFile& file, QString* reason)
{
    if (!mayOpen(file.fileName())) {
        if (reason)
            *reason = notRegularFileReason();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace core
