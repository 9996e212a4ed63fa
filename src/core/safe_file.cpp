#include "core/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace core {

namespace {

// The attribute in which the system keeps a file's access control list: a
// version, then entries of tag, permissions and id, little-endian
// (linux/posix_acl_xattr.h).
constexpr const char* kAccessAcl = "system.posix_acl_access";

// Syncs the folder's entries, so that the rename itself reaches the disk.
// Its result changes nothing: the new file is in place and whole, and
// should the rename be lost in a crash the old file is still whole.
void syncFolder(int dir)
{
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The name by which the system knows an open file: the link that names an
// unnamed file into its folder, and the path of what a descriptor leads to.
QByteArray descriptorPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// What the link name in folder dir holds; empty, with errno set, when it
// cannot be read.
QByteArray readLink(int dir, const QByteArray& name)
{
    QByteArray text(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(dir, name.constData(), text.data(), size_t(text.size()));
        if (n < 0)
            return QByteArray();
        if (n < text.size())
            return text.left(n);
        text.resize(text.size() * 2);
    }
}

QString movedReason() { return QStringLiteral("The file was moved while it was being saved"); }

// The largest file a save writes into: its old contents are held in memory
// to be put back. The programs' own files are a few megabytes at most.
constexpr off_t kInPlaceLimit = off_t(64) << 20;

QString tooLargeReason() { return QStringLiteral("The file is too large to be overwritten safely"); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Closes fd when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The folder, held open, and the name there of what path leads to: every
// link on the way is followed by its text, from the folder that holds it,
// as the system follows it. *entry: what stands there (no link). Empty
// reason: found. Run after the system's own open of path, which applied its
// rules to the same links; a path changed in between leads elsewhere, and
// the caller compares *entry with what that open found. With missing, a
// name that leads to no file yet is found too (*missing set).
QString follow(const QByteArray& path, Descriptor* dir, QByteArray* name, struct stat* entry, bool* missing = nullptr)
{
    if (missing)
        *missing = false;
    QByteArray rest = path;
    Descriptor base;
    for (int links = 0;; ++links) {
        const qsizetype slash = rest.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : rest.left(slash);
        *name = rest.mid(slash + 1);
        if (missing && name->isEmpty())
            return qt_error_string(EISDIR);   // a link to "folder/": the system's create says so
        if (name->isEmpty() || *name == "." || *name == "..")
            return movedReason();   // a folder: the system's open found a file
        const int next = ::openat(base.get() >= 0 ? base.get() : AT_FDCWD, folder.constData(),
                                  O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0)
            return qt_error_string(errno);
        base.reset(next);
        if (::fstatat(base.get(), name->constData(), entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!missing || errno != ENOENT)
                return qt_error_string(errno);
            *missing = true;
            dir->reset(base.release());
            return QString();
        }
        if (!S_ISLNK(entry->st_mode)) {
            dir->reset(base.release());
            return QString();
        }
        if (links == 40)
            return qt_error_string(ELOOP);
        rest = readLink(base.get(), *name);
        if (rest.isEmpty())
            return qt_error_string(errno);
    }
}

// Test seams, inert unless a test sets them.
SafeSaveTestSeams& seams()
{
    static SafeSaveTestSeams instance;
    return instance;
}

// Where a save to a name goes: its folder, held open from the lookup on,
// and the name there; what stood there at the lookup.
struct Target {
    Descriptor dir;
    QByteArray name;
    bool exists = false;
    struct stat old {};
    Descriptor file;   // the existing file, held so that its inode number is not given to another meanwhile
};

// What a save to a name replaces or makes, found as the system's own open
// of the name for writing finds it: the system itself follows every link
// on the way, those of the folders and of the last name together (40 in
// all), and applies its own rules for links in sticky folders
// (fs.protected_symlinks). The links stay; the file they lead to is
// replaced, or made where the name leads to no file yet. Empty reason:
// found. A name that changes under the search is looked up again, a few
// times; an existing file that is no longer there once its folder is held
// is refused.
QString findTarget(const QByteArray& name, Target* target, int tries = 3)
{
    if (tries == 0)
        return movedReason();
    target->exists = false;
    target->dir.reset();
    // "folder/" names no file to make, "" nothing: the system's own create
    // says why (it makes nothing for such names).
    if (name.isEmpty() || name.endsWith('/')) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return qt_error_string(errno);
        ::close(fd);
        return qt_error_string(EISDIR);
    }
    Descriptor fd(::open(name.constData(), O_PATH | O_CLOEXEC));
    if (fd.get() >= 0) {
        if (::fstat(fd.get(), &target->old) != 0)
            return qt_error_string(errno);
        target->exists = true;
        if (!S_ISREG(target->old.st_mode))
            return QString();   // refused by the caller, which names it
        if (seams().afterLookup)
            seams().afterLookup();
        struct stat there {};
        const QString reason = follow(name, &target->dir, &target->name, &there);
        if (!reason.isEmpty())
            return reason;
        if (!sameFile(there, target->old)) {
            target->dir.reset();
            return movedReason();
        }
        target->file.reset(fd.release());
        return QString();
    }
    if (errno != ENOENT)
        return qt_error_string(errno);

    // Nothing there yet. A plain name is made in its folder, as the system
    // finds that folder.
    fd.reset(::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT)
            return qt_error_string(errno);
        const qsizetype slash = name.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
        target->dir.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (target->dir.get() < 0)
            return qt_error_string(errno);
        target->name = name.mid(slash + 1);
        return QString();
    }
    struct stat link {};
    const bool isLink = ::fstat(fd.get(), &link) == 0 && S_ISLNK(link.st_mode);
    fd.reset();
    if (!isLink)
        return findTarget(name, target, tries - 1);   // made meanwhile

    // A link to no file yet. The system's open above followed it by its
    // rules (fs.protected_symlinks) and found no file; the file goes where
    // the link leads, found by its text. Nothing is made there until the
    // new file is renamed to it, which must not replace a file made there
    // meanwhile: a refused save leaves nothing behind.
    struct stat there {};
    bool missing = false;
    QString reason = follow(name, &target->dir, &target->name, &there, &missing);
    if (!reason.isEmpty())
        return reason;
    if (!missing)
        return findTarget(name, target, tries - 1);   // made meanwhile
    if (seams().afterLookup)
        seams().afterLookup();
    // The name must still lead there.
    Descriptor again;
    QByteArray nameAgain;
    struct stat held {};
    struct stat found {};
    reason = follow(name, &again, &nameAgain, &there, &missing);
    if (!reason.isEmpty() || !missing || nameAgain != target->name || ::fstat(again.get(), &found) != 0 ||
        ::fstat(target->dir.get(), &held) != 0 || !sameFile(found, held)) {
        target->dir.reset();
        return reason.isEmpty() ? movedReason() : reason;
    }
    return QString();
}

// The system's rule for opening an existing file to write in a sticky
// folder (fs.protected_regular): one that is neither the opener's nor the
// folder owner's is refused in a folder open to all, and at level 2 in one
// open to its group too. The save keeps the rule: it writes there as that
// open would.
bool refusedInStickyFolder(const struct stat& file, int folder)
{
    struct stat dir {};
    if (::fstat(folder, &dir) != 0 || !(dir.st_mode & S_ISVTX) || file.st_uid == dir.st_uid ||
        file.st_uid == ::geteuid())
        return false;
    int level = seams().protectedRegular;
    if (level < 0) {
        QFile setting(QStringLiteral("/proc/sys/fs/protected_regular"));
        level = setting.open(QIODevice::ReadOnly) ? setting.readAll().trimmed().toInt() : 0;
    }
    return (level >= 1 && (dir.st_mode & S_IWOTH)) || (level >= 2 && (dir.st_mode & S_IWGRP));
}

// An access control list as the system stores it, read with get (a
// getxattr of it); empty when the file has none (or its file system has
// none). False, with errno set, when it cannot be read.
bool readAccessAcl(const std::function<ssize_t(void*, size_t)>& get, QByteArray* acl)
{
    acl->clear();
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == EOPNOTSUPP;
        acl->resize(size);
        const ssize_t n = get(acl->data(), size_t(size));
        if (n >= 0) {
            acl->truncate(n);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The same for the file open as the path-only descriptor fd, name in
// folder dir: through /proc, or where there is none, through a descriptor
// opened to read it (the file found as fd, or no list).
bool readAccessAcl(int fd, int dir, const QByteArray& name, QByteArray* acl)
{
    const QByteArray path = descriptorPath(fd);
    if (::access(path.constData(), F_OK) == 0 || errno != ENOENT)
        return readAccessAcl([&](void* v, size_t n) { return ::getxattr(path.constData(), kAccessAcl, v, n); }, acl);
    // The list is read through any descriptor that may read or write it:
    // the saver's own write-only file is theirs to save.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor file(::openat(dir, name.constData(), O_RDONLY | flags));
    if (file.get() < 0 && errno == EACCES)
        file.reset(::openat(dir, name.constData(), O_WRONLY | flags));
    struct stat opened {};
    struct stat found {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || ::fstat(fd, &found) != 0)
        return false;
    if (!sameFile(opened, found)) {
        errno = ESTALE;
        return false;
    }
    return readAccessAcl([&](void* v, size_t n) { return ::fgetxattr(file.get(), kAccessAcl, v, n); }, acl);
}

// A short working name, so that a target whose name is as long as the
// folder allows can still be saved.
QByteArray workingName()
{
    return ".save-" + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

// Writes bytes whole into fd from its start and cuts it there; false, with
// errno set, when it could not. *changed is set once the file has changed.
bool writeWhole(int fd, QByteArrayView bytes, bool* changed)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        *changed = true;
        done += n;
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0)
        return false;
    *changed = true;
    return true;
}

// The whole contents of fd; false, with errno set, when it cannot be read.
bool readWhole(int fd, QByteArray* bytes)
{
    bytes->clear();
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes->append(block, n);
        at += n;
    }
}

} // namespace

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
    // a killed save leaves nothing behind; it is linked in only to be
    // renamed, which needs /proc.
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

SafeSave::Rights SafeSave::giveRights(QByteArray acl)
{
    // The old file's owner and group, before the rights are set: a change
    // of owner may clear some of them. Where the system does not let the
    // saver give both (another user's file, a group the saver is not in, a
    // share that maps root to nobody), a new file would take the file from
    // its owner: the save writes into the old file instead.
    // Only a refusal goes that way: any other failure (a failing disk) fails
    // the save, as a write into the old file is the one a crash can leave
    // mixed.
    struct stat now {};
    if (::fchown(m_fd, m_old.st_uid, m_old.st_gid) != 0)
        return errno == EPERM ? Rights::OwnerNotKept : Rights::Refused;
    if (::fstat(m_fd, &now) != 0)
        return Rights::Refused;
    if (now.st_uid != m_old.st_uid || now.st_gid != m_old.st_gid)
        return Rights::OwnerNotKept;
    // The old rights without setuid and setgid, which would make the
    // saver's file a program run as another user.
    mode_t mode = m_old.st_mode & 01777;
    if (acl.isEmpty()) {
        // The working file may have the folder's default list; the old file
        // had none, so neither has the new one. Gone before the mode is set:
        // that would widen the list's entries.
        if (::fremovexattr(m_fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
            return Rights::Refused;
    } else {
        // The old list whole, set in one step from owner-only; the mode's
        // permission bits are then the list's.
        if (::fsetxattr(m_fd, kAccessAcl, acl.constData(), size_t(acl.size()), 0) != 0 || ::fstat(m_fd, &now) != 0)
            return Rights::Refused;
        mode = (now.st_mode & 0777) | (m_old.st_mode & S_ISVTX);
    }
    // A file whose rights are not the old file's is no save of it.
    if (::fchmod(m_fd, mode) != 0)
        return Rights::Refused;
    return Rights::Given;
}

bool SafeSave::openInPlace()
{
    // The new contents are collected and written into the old file only at
    // commit; the working file is not needed.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_working.isEmpty())
        ::unlinkat(m_dir, m_working.constData(), 0);
    m_working.clear();
    m_file = ::openat(m_dir, m_name.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat now {};
    if (m_file < 0 || ::fstat(m_file, &now) != 0) {
        failWithErrno();
        return false;
    }
    if (!sameFile(now, m_old)) {
        fail(movedReason());
        return false;
    }
    m_data.clear();
    return true;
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
        ::unlinkat(m_dir, m_working.constData(), 0);
    m_working.clear();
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

bool SafeSave::commitInPlace()
{
    // The old contents are kept to be put back should the new ones not go
    // in whole; nothing has changed until they are read. A file too large
    // to keep in memory is not written over.
    if (m_failed || !stillThere())
        return false;
    struct stat before {};
    if (::fstat(m_file, &before) != 0) {
        failWithErrno();
        return false;
    }
    if (before.st_size > kInPlaceLimit) {
        fail(tooLargeReason());
        return false;
    }
    QByteArray old;
    try {
        old.reserve(qsizetype(before.st_size));
        if (!readWhole(m_file, &old)) {
            failWithErrno();
            return false;
        }
    } catch (const std::bad_alloc&) {
        fail(tooLargeReason());
        return false;
    }
    bool changed = false;
    if (writeWhole(m_file, m_data, &changed) && ::fsync(m_file) == 0)
        return true;
    failWithErrno();
    if (!changed)
        return false;   // the first write failed whole: the old contents never left
    if (!writeWhole(m_file, old, &changed)) {
        const int error = errno;
        fail(QStringLiteral("%1; the old contents could not be put back: %2")
                 .arg(errorString(), qt_error_string(error)));
        return false;
    }
    // The old contents are back, and so is the time they were written.
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ::futimens(m_file, times);
    ::fsync(m_file);
    return false;
}

bool SafeSave::commitReplace()
{
    // The new file must be on the disk before it replaces the old one: a
    // disk that fails the sync (full, or failing) may have lost what the
    // writes took.
    if (!m_failed && ::fsync(m_fd) != 0)
        failWithErrno();
    // An unnamed file gets a working name only now: a rename needs one.
    for (int attempt = 0; !m_failed && m_working.isEmpty(); ++attempt) {
        const QByteArray name = workingName();
        if (::linkat(AT_FDCWD, descriptorPath(m_fd).constData(), m_dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            m_working = name;
        else if (errno != EEXIST || attempt == 100)
            failWithErrno();
    }
    if (!m_failed) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            failWithErrno();
    }
    // Into the folder found at the start, over the file found there, or
    // not at all; where there was none, over nothing made there meanwhile.
    if (!m_failed && stillThere()) {
        if (m_exists) {
            if (::renameat(m_dir, m_working.constData(), m_dir, m_name.constData()) != 0)
                failWithErrno();
        } else {
            placeNew();
        }
    }
    if (m_failed)
        return false;   // the reason is kept above; drop() takes the new file
    m_working.clear();
    syncFolder(m_dir);
    return true;
}

void SafeSave::placeNew()
{
    if (::renameat2(m_dir, m_working.constData(), m_dir, m_name.constData(), RENAME_NOREPLACE) == 0)
        return;
    // A file system without that rename: a link fails just as well where
    // the name is taken.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::linkat(m_dir, m_working.constData(), m_dir, m_name.constData(), 0) == 0) {
            ::unlinkat(m_dir, m_working.constData(), 0);
            return;
        }
    }
    if (errno == EEXIST)
        fail(movedReason());
    else
        failWithErrno();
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
