#include "core/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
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
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The name by which the system knows an open file: the link that names an
// unnamed file into its folder, and the path of what a descriptor leads to.
QByteArray descriptorPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// What the link at path holds; empty, with errno set, when it cannot be read.
QByteArray readLink(const QByteArray& path)
{
    QByteArray text(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
        if (n < 0)
            return QByteArray();
        if (n < text.size())
            return text.left(n);
        text.resize(text.size() * 2);
    }
}

// The folder part of an absolute path.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Where the open fd really is, as a path without links: as the system
// tells it, or where it cannot (no /proc), as realpath() finds the name
// that was opened. Taken only when the file there is fd's own: one moved
// in the meantime is not replaced by mistake. Empty, with *reason set,
// otherwise.
QByteArray realPathOf(int fd, const QByteArray& name, QString* reason)
{
    QByteArray path = readLink(descriptorPath(fd));
    if (!path.startsWith('/')) {
        char* found = ::realpath(name.constData(), nullptr);
        path = found ? QByteArray(found) : QByteArray();
        ::free(found);
    }
    struct stat opened {};
    struct stat there {};
    if (path.isEmpty() || ::fstat(fd, &opened) != 0 || ::stat(path.constData(), &there) != 0) {
        *reason = qt_error_string(errno);
        return QByteArray();
    }
    if (opened.st_dev != there.st_dev || opened.st_ino != there.st_ino) {
        *reason = QStringLiteral("The file was moved while it was being saved");
        return QByteArray();
    }
    return path;
}

// What a save to a name replaces or makes, found as the system's own open
// of the name for writing finds it: the system itself follows every link
// on the way, those of the folders and of the last name together (40 in
// all), and applies its own rules for links in sticky folders
// (fs.protected_symlinks). The links stay; the file they lead to is
// replaced, or made where the name leads to no file yet. Empty reason:
// found. A name that changes under the search is looked up again, a few
// times.
QString findTarget(const QByteArray& name, QByteArray* target, struct stat* old, bool* exists, int tries = 3)
{
    if (tries == 0)
        return QStringLiteral("The file was moved while it was being saved");
    QString reason;
    *exists = false;
    int fd = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        *exists = ::fstat(fd, old) == 0;
        if (!*exists)
            reason = qt_error_string(errno);
        else
            *target = realPathOf(fd, name, &reason);
        ::close(fd);
        return reason;
    }
    if (errno != ENOENT)
        return qt_error_string(errno);

    // Nothing there yet. A plain name is made in its folder, as the system
    // finds that folder.
    fd = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            return qt_error_string(errno);
        const qsizetype slash = name.lastIndexOf('/');
        const QByteArray last = name.mid(slash + 1);
        if (last.isEmpty())   // "folder/" names no file to make, "" nothing
            return qt_error_string(name.isEmpty() ? ENOENT : EISDIR);
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
        fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return qt_error_string(errno);
        const QByteArray real = realPathOf(fd, folder, &reason);
        ::close(fd);
        if (!real.isEmpty())
            *target = (real.endsWith('/') ? real : real + '/') + last;
        return reason;
    }
    struct stat link {};
    const bool isLink = ::fstat(fd, &link) == 0 && S_ISLNK(link.st_mode);
    ::close(fd);
    if (!isLink)
        return findTarget(name, target, old, exists, tries - 1);   // made meanwhile

    // A link to no file yet: the file it leads to is made, where the
    // system's own create through the link makes it, by the same rules.
    // That create tells the place; the empty file it leaves goes at once
    // and the save makes its own there.
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    *target = realPathOf(fd, name, &reason);
    struct stat made {};
    const bool ours = !target->isEmpty() && ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_size == 0 &&
                      made.st_uid == ::geteuid();
    ::close(fd);
    if (!ours)
        return target->isEmpty() ? reason : findTarget(name, target, old, exists, tries - 1);
    struct stat there {};
    if (::lstat(target->constData(), &there) == 0 && there.st_dev == made.st_dev && there.st_ino == made.st_ino)
        ::unlink(target->constData());
    return reason;
}

// The system's rule for opening an existing file to write in a sticky
// folder (fs.protected_regular): one that is neither the opener's nor the
// folder owner's is refused in a folder open to all, and at level 2 in one
// open to its group too. The save keeps the rule: it writes there as that
// open would.
bool refusedInStickyFolder(const struct stat& file, const QByteArray& folder)
{
    struct stat dir {};
    if (::stat(folder.constData(), &dir) != 0 || !(dir.st_mode & S_ISVTX) || file.st_uid == dir.st_uid ||
        file.st_uid == ::geteuid())
        return false;
    QFile setting(QStringLiteral("/proc/sys/fs/protected_regular"));
    const int level = setting.open(QIODevice::ReadOnly) ? setting.readAll().trimmed().toInt() : 0;
    return (level >= 1 && (dir.st_mode & S_IWOTH)) || (level >= 2 && (dir.st_mode & S_IWGRP));
}

// The access control list of the file at path as the system stores it;
// empty when it has none (or its file system has none). False, with errno
// set, when it cannot be read.
bool readAccessAcl(const QByteArray& path, QByteArray* acl)
{
    acl->clear();
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), kAccessAcl, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == EOPNOTSUPP;
        acl->resize(size);
        const ssize_t n = ::getxattr(path.constData(), kAccessAcl, acl->data(), size_t(size));
        if (n >= 0) {
            acl->truncate(n);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Narrows the owning group's entry of a stored list to the rights of
// others: the file goes to another group, which must not get the old
// group's rights. Named users and groups keep theirs.
void narrowGroupEntry(QByteArray* acl)
{
    const qsizetype header = qsizetype(sizeof(posix_acl_xattr_header));
    const qsizetype entrySize = qsizetype(sizeof(posix_acl_xattr_entry));
    const auto entryAt = [&](qsizetype at) {
        posix_acl_xattr_entry entry {};
        std::memcpy(&entry, acl->constData() + at, sizeof entry);
        return entry;
    };
    quint16 others = 0;
    for (qsizetype at = header; at + entrySize <= acl->size(); at += entrySize)
        if (qFromLittleEndian(entryAt(at).e_tag) == ACL_OTHER)
            others = qFromLittleEndian(entryAt(at).e_perm);
    for (qsizetype at = header; at + entrySize <= acl->size(); at += entrySize) {
        posix_acl_xattr_entry entry = entryAt(at);
        if (qFromLittleEndian(entry.e_tag) == ACL_GROUP_OBJ) {
            entry.e_perm = qToLittleEndian(quint16(qFromLittleEndian(entry.e_perm) & others));
            std::memcpy(acl->data() + at, &entry, sizeof entry);
        }
    }
}

// A short working name in folder, so that a target whose name is as long
// as the folder allows can still be saved.
QByteArray workingName(const QByteArray& folder)
{
    return folder + "/.save-" +
           QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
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

    struct stat old {};
    bool exists = false;
    const QString refusal = findTarget(QFile::encodeName(m_path), &m_target, &old, &exists);
    if (!refusal.isEmpty()) {
        fail(refusal);
        return false;
    }
    m_folder = folderOf(m_target);
    if (exists && !S_ISREG(old.st_mode)) {
        // A rename would put a regular file in the place of a pipe or a device.
        fail(notRegularFileReason());
        return false;
    }
    if (exists && refusedInStickyFolder(old, m_folder)) {
        fail(qt_error_string(EACCES));
        return false;
    }
    // A file the user may not write is not replaced behind its back.
    if (exists && ::access(m_target.constData(), W_OK) != 0) {
        failWithErrno();
        return false;
    }
    QByteArray oldAcl;
    if (exists && !readAccessAcl(m_target, &oldAcl)) {
        failWithErrno();
        return false;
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
    m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    if (m_fd >= 0 && ::access(descriptorPath(m_fd).constData(), F_OK) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Otherwise (a file system or a system without unnamed files) a named one.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name = workingName(m_folder);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (m_fd >= 0)
            m_working = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0 || (exists && !giveRights(old, oldAcl))) {
        failWithErrno();
        drop();
        return false;
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool SafeSave::giveRights(const struct stat& old, QByteArray acl)
{
    // The old file's owner and group where the system lets the saver give
    // them (root both, an owner a group of its own); a refusal leaves the
    // saver's, which is no reason to fail the save. Before the rights are
    // set: a change of owner may clear some of them.
    if (::fchown(m_fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(m_fd, uid_t(-1), old.st_gid);
    struct stat now {};
    const bool groupKept = ::fstat(m_fd, &now) == 0 && now.st_gid == old.st_gid;
    // The old rights without setuid and setgid, which would make the
    // saver's file a program run as another user. Where the old group could
    // not be kept, the saver's group takes its place, whose members had
    // only what others get: the group's rights are cut to that.
    mode_t mode = old.st_mode & 01777;
    if (acl.isEmpty()) {
        // The working file may have the folder's default list; the old file
        // had none, so neither has the new one. Gone before the mode is set:
        // that would widen the list's entries.
        if (::fremovexattr(m_fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
            return false;
        if (!groupKept)
            mode = (mode & ~mode_t(S_IRWXG)) | (mode & S_IRWXG & ((mode & S_IRWXO) << 3));
    } else {
        // The old list whole (its owning group's entry cut as above), set in
        // one step from owner-only; the mode's permission bits are then the
        // list's.
        if (!groupKept)
            narrowGroupEntry(&acl);
        if (::fsetxattr(m_fd, kAccessAcl, acl.constData(), size_t(acl.size()), 0) != 0 || ::fstat(m_fd, &now) != 0)
            return false;
        mode = (now.st_mode & 0777) | (old.st_mode & S_ISVTX);
    }
    // A file system without Unix permissions refuses this; the save itself
    // is still sound, so that is no reason to fail it.
    (void)::fchmod(m_fd, mode);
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
    // An unnamed file gets a working name only now: a rename needs one.
    for (int attempt = 0; !m_failed && m_working.isEmpty(); ++attempt) {
        const QByteArray name = workingName(m_folder);
        if (::linkat(AT_FDCWD, descriptorPath(m_fd).constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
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
    if (!m_failed && ::rename(m_working.constData(), m_target.constData()) != 0)
        failWithErrno();
    if (m_failed) {
        // The reason is kept above; the new file goes, the old one stays.
        drop();
        QIODevice::close();
        return false;
    }
    m_working.clear();
    syncFolder(m_folder);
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
