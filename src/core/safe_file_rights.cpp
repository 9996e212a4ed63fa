// The old file's rights on the new one: owner, group, mode and access
// control list.

#include "core/safe_file_parts.h"

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace core {

namespace detail {

namespace {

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

} // namespace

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

} // namespace detail

using namespace detail;

SafeSave::Rights SafeSave::giveRights(QByteArray acl)
{
    // The old file's owner and group, before the rights are set: a change
    // of owner may clear some of them. Where the system does not let the
    // saver give both (another user's file, a group the saver is not in, a
    // share that maps root to nobody), a new file would take the file from
    // its owner: the save writes into the old file instead.
    // Only a refusal goes that way: any other failure (a failing disk) fails
    // the save, as a write into the old file is the one a crash can leave
    // mixed. An owner outside the saver's user namespace (a sandbox shows it
    // as 65534) is refused with EINVAL, and a file system without owners
    // answers EOPNOTSUPP. Only what differs is changed: the saver's own file
    // needs no change, and so meets no such refusal.
    struct stat now {};
    if (::fstat(m_fd, &now) != 0)
        return Rights::Refused;
    const bool ownerDiffers = now.st_uid != m_old.st_uid;
    const bool groupDiffers = now.st_gid != m_old.st_gid;
    if (ownerDiffers || groupDiffers) {
        if (::fchown(m_fd, ownerDiffers ? m_old.st_uid : uid_t(-1), groupDiffers ? m_old.st_gid : gid_t(-1)) != 0)
            return errno == EPERM || errno == EINVAL || errno == EOPNOTSUPP ? Rights::OwnerNotKept : Rights::Refused;
        if (::fstat(m_fd, &now) != 0)
            return Rights::Refused;
        if (now.st_uid != m_old.st_uid || now.st_gid != m_old.st_gid)
            return Rights::OwnerNotKept;
    }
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

} // namespace core
