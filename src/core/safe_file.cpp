#include "core/safe_file.h"
#include "core/safe_file_parts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace detail {

// Test seams, inert unless a test sets them.
SafeSaveTestSeams& seams()
{
    static SafeSaveTestSeams instance;
    return instance;
}

} // namespace detail

namespace {

// The path of name in folder, as a reason shows it.
QString pathIn(const QByteArray& folder, const QByteArray& name)
{
    return QFile::decodeName(folder.endsWith('/') ? folder + name : folder + '/' + name);
}

} // namespace

using namespace detail;

SafeSaveTestSeams& SafeSave::testSeams() { return seams(); }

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

    Target target;
    const QString refusal = findTarget(QFile::encodeName(m_path), &target);
    if (!refusal.isEmpty()) {
        fail(refusal);
        return false;
    }
    const bool exists = target.exists;
    m_old = target.old;
    m_exists = exists;
    if (exists && !S_ISREG(m_old.st_mode)) {
        // A rename would put a regular file in the place of a pipe or a device.
        fail(notRegularFileReason());
        return false;
    }
    m_dir = target.dir.release();
    m_name = target.name;
    m_folder = target.folder;
    m_held = target.file.release();
    if (exists && refusedInStickyFolder(m_old, m_dir)) {
        fail(qt_error_string(EACCES));
        drop();
        return false;
    }
    // A file the user may not write is not replaced behind its back.
    if (exists && ::faccessat(m_dir, m_name.constData(), W_OK, 0) != 0) {
        failWithErrno();
        drop();
        return false;
    }
    QByteArray oldAcl;
    if (exists) {
        Descriptor file(::openat(m_dir, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat now {};
        if (file.get() < 0 || ::fstat(file.get(), &now) != 0 || !readAccessAcl(file.get(), m_dir, m_name, &oldAcl)) {
            failWithErrno();
            drop();
            return false;
        }
        if (!sameFile(now, m_old)) {
            fail(movedReason());
            drop();
            return false;
        }
    }

    // Nobody but the saver may open the new file until it has its final
    // rights: a descriptor opened in that moment would read the new
    // contents of a private file. So it is made owner-only and given the
    // old file's rights before its first byte; a new file is made with
    // 0666, which gives it at once what the system gives any new file
    // there (the umask, or the folder's default access list). Where the
    // file system allows, the file has no name until it is whole, so that
    // a save killed while it writes leaves nothing behind; it is linked in
    // only to be renamed, which needs /proc.
    const mode_t createMode = exists ? 0600 : 0666;
    m_fd = ::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    if (m_fd >= 0 && ::access(descriptorPath(m_fd).constData(), F_OK) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Otherwise (a file system or a system without unnamed files) a named one.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name = workingName();
        m_fd = ::openat(m_dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (m_fd >= 0)
            m_working = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        // A folder the saver may not write in, holding a file they may
        // write: the system's own write goes into the file, and so does the
        // save.
        if (exists && (errno == EACCES || errno == EPERM)) {
            if (!openInPlace()) {
                drop();
                return false;
            }
            return QIODevice::open(WriteOnly | Unbuffered);
        }
        failWithErrno();
        drop();
        return false;
    }
    const Rights rights = exists ? giveRights(oldAcl) : Rights::Given;
    if (rights == Rights::Refused) {
        failWithErrno();
        drop();
        return false;
    }
    if (rights == Rights::OwnerNotKept && !openInPlace()) {
        drop();
        return false;
    }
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

void SafeSave::dropWorking()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // A failing disk may refuse the removal too: the user learns where the
    // new content is left (and so does not lose it) and what to clean up.
    if (!m_working.isEmpty() && ::unlinkat(m_dir, m_working.constData(), 0) != 0 && errno != ENOENT && m_failed) {
        const QString left = m_holds == Holds::All    ? QStringLiteral("the new content is left in %1")
                             : m_holds == Holds::Part ? QStringLiteral("the new content written so far is left in %1")
                                                      : QStringLiteral("an empty file is left at %1");
        setErrorString(errorString() + QStringLiteral("; ") + left.arg(pathIn(m_folder, m_working)));
    }
    m_working.clear();
    m_holds = Holds::Nothing;
}

void SafeSave::drop()
{
    dropWorking();
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_data.clear();
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
    if (m_dir >= 0)
        ::close(m_dir);
    m_dir = -1;
}

bool SafeSave::stillThere()
{
    struct stat there {};
    if (!m_exists || (::fstatat(m_dir, m_name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(there, m_old)))
        return true;
    fail(movedReason());
    return false;
}

qint64 SafeSave::readData(char*, qint64) { return -1; }

qint64 SafeSave::writeData(const char* data, qint64 size)
{
    if (m_failed || (m_fd < 0 && m_file < 0))
        return -1;
    if (m_file >= 0) {
        try {
            m_data.append(data, size);
        } catch (const std::bad_alloc&) {
            m_data.clear();
            m_data.squeeze();
            fail(tooLargeReason());
            return -1;
        }
        return size;
    }
    qint64 done = 0;
    while (done < size) {
        // A short write reports no reason; the next one meets the failure itself.
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                failWithErrno();
            else
                fail(QStringLiteral("The file could not be written whole"));
            // Dropped now, while the reason may still say what a removal
            // that failed left: writers read it at once, and the destructor
            // has nobody to tell.
            dropWorking();
            return -1;
        }
        m_holds = Holds::Part;
        done += n;
    }
    return size;
}

bool SafeSave::commit()
{
    if (m_fd < 0 && m_file < 0) {
        // open() said why, or the save was already committed.
        if (!m_failed)
            fail(QStringLiteral("The file is not open"));
        QIODevice::close();
        return false;
    }
    const bool done = m_file >= 0 ? commitInPlace() : commitReplace();
    drop();
    QIODevice::close();
    return done;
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
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!mayOpen(file.fileName()))
        return refuse(notRegularFileReason());
    if (seams().afterLookup)
        seams().afterLookup();
    // The path may lead elsewhere by now: opened without waiting for a
    // writer, and then checked again.
    Descriptor fd(::open(QFile::encodeName(file.fileName()).constData(),
                         O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return refuse(qt_error_string(errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return refuse(qt_error_string(errno));
    if (!S_ISREG(opened.st_mode))
        return refuse(notRegularFileReason());
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(file.errorString());
    fd.release();
    return true;
}

} // namespace core
