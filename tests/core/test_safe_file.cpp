// Saving replaces a file whole or not at all, on a really full file system
// and when the disk fails the final sync, close or rename too, and reports
// the system's reason; saving and opening refuse a path that is not a
// regular file before anything is written or could block. The new file is
// nobody else's to open while it is written, gets the old one's rights,
// owner and group, and replaces the file the name really leads to.

#include "core/ini_file.h"
#include "core/safe_file.h"
#include "widgets/file_faults.h"

#include <QFile>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// An access control list in getfacl's short words, entries in the order the
// system keeps them: "u::rw-,u:1234:r--,g::---,m::r--,o::---". The system
// stores it in an extended attribute, 4 bytes of version (2), then 8 bytes
// an entry: tag, permissions, id, little-endian. "none" for no list.
namespace {
const char* const kAccessAcl = "system.posix_acl_access";
const char* const kDefaultAcl = "system.posix_acl_default";

struct AclTag {
    char letter;
    bool named;
    quint16 tag;
};
constexpr AclTag kAclTags[] = {{'u', false, 0x01}, {'u', true, 0x02}, {'g', false, 0x04},
                               {'g', true, 0x08},  {'m', false, 0x10}, {'o', false, 0x20}};

QString aclText(const QByteArray& stored)
{
    QStringList entries;
    for (qsizetype at = 4; at + 8 <= stored.size(); at += 8) {
        const auto byte = [&](qsizetype i) { return uint(uchar(stored[at + i])); };
        const quint16 tag = quint16(byte(0) | byte(1) << 8);
        const uint perm = byte(2) | byte(3) << 8;
        const uint id = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
        QString entry = QStringLiteral("?");
        for (const AclTag& t : kAclTags)
            if (t.tag == tag)
                entry = QString(QLatin1Char(t.letter)) + u':' + (t.named ? QString::number(id) : QString()) + u':';
        entry += QLatin1Char(perm & 4 ? 'r' : '-');
        entry += QLatin1Char(perm & 2 ? 'w' : '-');
        entry += QLatin1Char(perm & 1 ? 'x' : '-');
        entries << entry;
    }
    return entries.join(u',');
}

QByteArray aclBytes(const QString& text)
{
    QByteArray stored("\x02\x00\x00\x00", 4);
    for (const QString& entry : text.split(u',')) {
        const QStringList parts = entry.split(u':');
        const bool named = !parts.value(1).isEmpty();
        quint16 tag = 0;
        for (const AclTag& t : kAclTags)
            if (QLatin1Char(t.letter) == parts.value(0) && t.named == named)
                tag = t.tag;
        const QString rights = parts.value(2);
        const uint perm = (rights.contains(u'r') ? 4 : 0) | (rights.contains(u'w') ? 2 : 0) |
                          (rights.contains(u'x') ? 1 : 0);
        const uint id = named ? parts.value(1).toUInt() : 0xffffffffu;
        const char bytes[8] = {char(tag & 0xff), char(tag >> 8),         char(perm), 0,
                               char(id & 0xff),  char((id >> 8) & 0xff), char((id >> 16) & 0xff), char(id >> 24)};
        stored.append(bytes, 8);
    }
    return stored;
}

// The list the file at path (or open as fd) carries in attribute, or "none".
QString aclOf(const QString& path, const char* attribute = kAccessAcl)
{
    char stored[1024];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), attribute, stored, sizeof stored);
    return n < 0 ? QStringLiteral("none") : aclText(QByteArray(stored, n));
}
QString aclOf(int fd)
{
    char stored[1024];
    const ssize_t n = ::fgetxattr(fd, kAccessAcl, stored, sizeof stored);
    return n < 0 ? QStringLiteral("none") : aclText(QByteArray(stored, n));
}

// Gives the file at path that list; 0, or the errno of the refusal.
int setAcl(const QString& path, const char* attribute, const QString& text)
{
    const QByteArray stored = aclBytes(text);
    return ::setxattr(QFile::encodeName(path).constData(), attribute, stored.constData(), size_t(stored.size()), 0) == 0
               ? 0
               : errno;
}
} // namespace

// The same way, a watch on the files of one folder: what rights a file
// there had as it was given its owner, its rights, its access list and its
// bytes ("fchmod 0640", with the list after the mode when there is one), a
// close or rename there that fails once, a change of owner or of rights
// there that the system refuses (as a share that maps root to nobody
// refuses a change of owner), or a process killed in the middle of writing
// there. Files elsewhere (the test's own output) pass untouched.
namespace {
std::atomic<bool> watching{false};
char watchedFolder[4096];   // real path, ending in '/'
QStringList watchedSteps;   // "fchmod 0644": the call and the file's rights as it came
std::atomic<int> closeFailure{0};
std::atomic<int> renameFailure{0};
std::atomic<int> chownFailure{0};   // every fchown there fails with it
std::atomic<int> chmodFailure{0};   // every fchmod there fails with it
// A file system without rename flags, hard links or unnamed files, as a
// network or user-space one answers: every such call there fails with it.
std::atomic<int> renameFlagFailure{0};
std::atomic<int> linkFailure{0};
std::atomic<bool> noUnnamedFiles{false};
std::atomic<int> unlinkFailure{0};   // every removal of a working name (".save-") there fails with it
// A disk that fails to say what a name there holds (EIO, or EINTR on a
// network or user-space file system): the next fstatatFailures looks at a
// name there (-1: every one) fail with fstatatFailure, and the next
// fstatFailures looks at a file open there with fstatFailure.
std::atomic<int> fstatatFailure{0};
std::atomic<int> fstatatFailures{0};
std::atomic<int> fstatFailure{0};
std::atomic<int> fstatFailures{0};
// What another program does right after a file was made at a name there
// that is no working name: run once, with the new file's descriptor.
std::function<void(int)> afterCreate;
// A file system that gives a freed inode number to the next file made (ext4
// often does): while it is set, the file made second shows the inode
// number of the first once nothing in this process holds that open.
struct InodeReuse {
    dev_t dev = 0;
    ino_t freed = 0;
    ino_t made = 0;
};
std::optional<InodeReuse> inodeReuse;
// What the calls that make, link, rename and remove names did there, in
// order: "linkat .save-* new.bin: Operation not permitted".
QStringList nameSteps;
int killAtWrite = 0;        // the write there that kills this process (a child), 1 the first

bool watched(int fd)
{
    if (!watching)
        return false;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 && std::strncmp(path, watchedFolder, std::strlen(watchedFolder)) == 0;
}

void noteStep(const char* call, int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    QString step = QStringLiteral("%1 %2").arg(QLatin1String(call)).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    const QString acl = aclOf(fd);
    if (acl != QLatin1String("none"))
        step += u' ' + acl;
    if (watchedSteps.isEmpty() || watchedSteps.last() != step)
        watchedSteps << step;
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Watches folder while it lives.
class Watch {
public:
    explicit Watch(const QString& folder)
    {
        char* resolved = ::realpath(QFile::encodeName(folder).constData(), nullptr);
        std::snprintf(watchedFolder, sizeof watchedFolder, "%s/", resolved ? resolved : "/nowhere");
        std::free(resolved);
        watchedSteps.clear();
        nameSteps.clear();
        watching = true;
    }
    ~Watch()
    {
        watching = false;
        closeFailure = 0;
        renameFailure = 0;
        chownFailure = 0;
        chmodFailure = 0;
        renameFlagFailure = 0;
        linkFailure = 0;
        noUnnamedFiles = false;
        unlinkFailure = 0;
        fstatatFailure = 0;
        fstatatFailures = 0;
        fstatFailure = 0;
        fstatFailures = 0;
        afterCreate = nullptr;
        inodeReuse.reset();
        killAtWrite = 0;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};
} // namespace

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept
{
    static const auto fchownReal = real<int (*)(int, uid_t, gid_t)>("fchown");
    if (watched(fd)) {
        noteStep("fchown", fd);
        if (const int error = chownFailure.load()) {
            errno = error;
            return -1;
        }
    }
    return fchownReal(fd, owner, group);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    static const auto fchmodReal = real<int (*)(int, mode_t)>("fchmod");
    if (watched(fd)) {
        noteStep("fchmod", fd);
        if (const int error = chmodFailure.load()) {
            errno = error;
            return -1;
        }
    }
    return fchmodReal(fd, mode);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept
{
    static const auto fsetxattrReal = real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    if (watched(fd))
        noteStep("fsetxattr", fd);
    return fsetxattrReal(fd, name, value, size, flags);
}

extern "C" int fremovexattr(int fd, const char* name) noexcept
{
    static const auto fremovexattrReal = real<int (*)(int, const char*)>("fremovexattr");
    if (watched(fd))
        noteStep("fremovexattr", fd);
    return fremovexattrReal(fd, name);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto writeReal = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (watched(fd)) {
        noteStep("write", fd);
        if (killAtWrite > 0 && --killAtWrite == 0)
            ::raise(SIGKILL);
    }
    return writeReal(fd, data, size);
}

// A failed close still releases the descriptor, as the system's does. Only
// a file open for writing fails its close so: that is where a disk reports
// a lost write.
extern "C" int close(int fd)
{
    static const auto closeReal = real<int (*)(int)>("close");
    const int error = closeFailure.load();
    if (error == 0 || (::fcntl(fd, F_GETFL) & (O_PATH | O_ACCMODE)) != O_WRONLY || !watched(fd))
        return closeReal(fd);
    closeFailure = 0;
    closeReal(fd);
    errno = error;
    return -1;
}

namespace {
// True when name, relative to folder dir, lies in the watched folder.
bool watchedName(int dir, const char* name)
{
    if (!watching)
        return false;
    if (name[0] == '/')
        return std::strncmp(name, watchedFolder, std::strlen(watchedFolder)) == 0;
    char link[64];
    char folder[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t n = dir == AT_FDCWD ? -1 : ::readlink(link, folder, sizeof folder - 2);
    if (n <= 0)
        return false;
    folder[n] = '/';
    folder[n + 1] = 0;
    return std::strncmp(folder, watchedFolder, std::strlen(watchedFolder)) == 0;
}

// A name as the steps show it: a working name ".save-*", an unnamed file's "(unnamed)".
QString stepName(const char* name)
{
    const QString text = QFile::decodeName(name);
    if (text.startsWith(QLatin1String("/proc/self/fd/")) || text == QLatin1String("."))
        return QStringLiteral("(unnamed)");
    if (text.startsWith(QLatin1String(".save-")) && text.size() == 14)
        return QStringLiteral(".save-*");
    return text;
}

// Notes a call and its outcome (result, errno) in nameSteps, and hands the result on.
int noteName(const char* call, const char* from, const char* to, int result)
{
    const int error = errno;
    QString step = QLatin1String(call) + u' ' + stepName(from);
    if (to)
        step += u' ' + stepName(to);
    if (result < 0)
        step += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    nameSteps << step;
    errno = error;
    return result;
}

// A call refused with error, noted.
int refuse(const char* call, const char* from, const char* to, int error)
{
    errno = error;
    return noteName(call, from, to, -1);
}
} // namespace

// A rename from a name in the watched folder, given relative to a folder
// held open, as the save gives it; fails once with renameFailure.
extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    static const auto renameatReal = real<int (*)(int, const char*, int, const char*)>("renameat");
    if (!watchedName(fromDir, from))
        return renameatReal(fromDir, from, toDir, to);
    if (const int error = renameFailure.exchange(0))
        return refuse("renameat", from, to, error);
    return noteName("renameat", from, to, renameatReal(fromDir, from, toDir, to));
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept
{
    static const auto renameat2Real = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (!watchedName(fromDir, from))
        return renameat2Real(fromDir, from, toDir, to, flags);
    if (const int error = renameFlagFailure.load(); error != 0 && flags != 0)
        return refuse("renameat2", from, to, error);
    return noteName("renameat2", from, to, renameat2Real(fromDir, from, toDir, to, flags));
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    static const auto linkatReal = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (!watchedName(toDir, to))
        return linkatReal(fromDir, from, toDir, to, flags);
    if (const int error = linkFailure.load())
        return refuse("linkat", from, to, error);
    return noteName("linkat", from, to, linkatReal(fromDir, from, toDir, to, flags));
}

extern "C" int unlinkat(int dir, const char* name, int flags) noexcept
{
    static const auto unlinkatReal = real<int (*)(int, const char*, int)>("unlinkat");
    if (!watchedName(dir, name))
        return unlinkatReal(dir, name, flags);
    if (const int error = unlinkFailure.load(); error != 0 && std::strncmp(name, ".save-", 6) == 0)
        return refuse("unlinkat", name, nullptr, error);
    return noteName("unlinkat", name, nullptr, unlinkatReal(dir, name, flags));
}

// Files made in the watched folder ("create new.bin", "create (unnamed)"),
// unnamed ones refused where noUnnamedFiles says so.
namespace {
int interposedOpenat(const char* call, int dir, const char* name, int flags, mode_t mode)
{
    using Open = int (*)(int, const char*, int, ...);
    static const auto openatReal = real<Open>("openat");
    static const auto openat64Real = real<Open>("openat64");
    const Open open = std::strcmp(call, "openat") == 0 ? openatReal : openat64Real;
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (!(unnamed || (flags & O_CREAT)) || !watchedName(dir, name))
        return open(dir, name, flags, mode);
    if (unnamed && noUnnamedFiles)
        return refuse("create", name, nullptr, EOPNOTSUPP);
    const int fd = noteName("create", name, nullptr, open(dir, name, flags, mode));
    if (fd >= 0 && !unnamed && std::strncmp(name, ".save-", 6) != 0 && afterCreate) {
        const int error = errno;
        std::exchange(afterCreate, nullptr)(fd);
        errno = error;
    }
    return fd;
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}
} // namespace

extern "C" int openat(int dir, const char* name, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return interposedOpenat("openat", dir, name, flags, mode);
}

extern "C" int openat64(int dir, const char* name, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return interposedOpenat("openat64", dir, name, flags, mode);
}

namespace {
// True when one more look is to fail with error, times more times (-1: always).
bool failsNow(std::atomic<int>& error, std::atomic<int>& times)
{
    if (error == 0 || times == 0)
        return false;
    if (times > 0)
        --times;
    return true;
}

int realFstat(int fd, struct stat* st)
{
    static const auto fstatReal = real<int (*)(int, struct stat*)>("fstat");
    return fstatReal(fd, st);
}

// True when a descriptor of this process holds the file dev:ino open.
bool heldOpen(dev_t dev, ino_t ino)
{
    DIR* fds = ::opendir("/proc/self/fd");
    bool held = false;
    while (dirent* entry = fds ? ::readdir(fds) : nullptr) {
        struct stat st {};
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != ::dirfd(fds) && realFstat(fd, &st) == 0 && st.st_dev == dev &&
            st.st_ino == ino)
            held = true;
    }
    if (fds)
        ::closedir(fds);
    return held;
}
} // namespace

extern "C" int fstat(int fd, struct stat* st) noexcept
{
    if (watched(fd) && failsNow(fstatFailure, fstatFailures)) {
        errno = fstatFailure;
        return -1;
    }
    return realFstat(fd, st);
}

extern "C" int fstatat(int dir, const char* name, struct stat* st, int flags) noexcept
{
    static const auto fstatatReal = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    if (!watchedName(dir, name))
        return fstatatReal(dir, name, st, flags);
    if (failsNow(fstatatFailure, fstatatFailures)) {
        errno = fstatatFailure;
        return -1;
    }
    const int result = fstatatReal(dir, name, st, flags);
    if (result == 0 && inodeReuse && st->st_dev == inodeReuse->dev && st->st_ino == inodeReuse->made &&
        !heldOpen(inodeReuse->dev, inodeReuse->freed))
        st->st_ino = inodeReuse->freed;
    return result;
}

// A system without /proc (a container or chroot that has none): what the
// save would read through /proc/self/fd is not there.
std::atomic<bool> noProc{false};

namespace {
bool throughProc(const char* path) { return noProc && std::strncmp(path, "/proc/self/fd/", 14) == 0; }
} // namespace

extern "C" int access(const char* path, int mode) noexcept
{
    static const auto accessReal = real<int (*)(const char*, int)>("access");
    if (throughProc(path)) {
        errno = ENOENT;
        return -1;
    }
    return accessReal(path, mode);
}

extern "C" ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
    static const auto getxattrReal = real<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
    if (throughProc(path)) {
        errno = ENOENT;
        return -1;
    }
    return getxattrReal(path, name, value, size);
}

// The test's own watch reads /proc too: a test that hides it watches nothing.
extern "C" ssize_t readlink(const char* path, char* buffer, size_t size) noexcept
{
    static const auto readlinkReal = real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    if (throughProc(path)) {
        errno = ENOENT;
        return -1;
    }
    return readlinkReal(path, buffer, size);
}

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

// The modification time of the file at path, in seconds.
qint64 mtimeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtime) : -1;
}

// The inode number of the file at path: a file written into keeps it.
QString inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_ino) : QStringLiteral("none");
}

// "uid:gid" of the file at path.
QString ownerOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    return QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid);
}

// Makes the entries of a folder tree under root: "a/" a folder,
// "a/b.bin: old" a file with those bytes, "a/c.bin -> ../b.bin" a link
// ("@" at the start of its target stands for root). An entry may end in
// "[mode 1777]" (not for a link) and "[owner 65534]" (user and group; of
// a link, the link itself), which only root may give.
bool makeTree(const QString& root, const QStringList& entries)
{
    for (QString entry : entries) {
        int mode = -1;
        int owner = -1;
        while (entry.endsWith(u']')) {
            const qsizetype open = entry.lastIndexOf(QLatin1String(" ["));
            const QStringList words = entry.mid(open + 2, entry.size() - open - 3).split(u' ');
            if (words.value(0) == QLatin1String("mode"))
                mode = words.value(1).toInt(nullptr, 8);
            else
                owner = words.value(1).toInt();
            entry.truncate(open);
        }
        const qsizetype arrow = entry.indexOf(QLatin1String(" -> "));
        const qsizetype colon = entry.indexOf(QLatin1String(": "));
        const QString path = root + u'/' + entry.left(arrow >= 0 ? arrow : colon >= 0 ? colon : entry.size());
        QString target = entry.mid(arrow + 4);
        if (target.startsWith(u'@'))
            target = root + target.mid(1);
        const bool made = arrow >= 0  ? QFile::link(target, path)
                          : colon >= 0 ? writeBytes(path, entry.mid(colon + 2).toLatin1())
                                       : QDir().mkdir(path);
        if (!made)
            return false;
        const QByteArray name = QFile::encodeName(path);
        if (mode >= 0 && ::chmod(name.constData(), mode_t(mode)) != 0)
            return false;
        if (owner >= 0 && ::lchown(name.constData(), uid_t(owner), gid_t(owner)) != 0)
            return false;
    }
    return true;
}

// Gives the file at path an owner or group that a file the test makes
// does not get, so that a new file must be given it: root gives it to
// 1235:1235, another user to a further group of theirs. Empty: given;
// otherwise why it could not be.
QString giveAway(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::getuid() == 0)
        return ::chown(name.constData(), 1235, 1235) == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            return ::chown(name.constData(), uid_t(-1), groups[i]) == 0 ? QString()
                                                                        : QString::fromLocal8Bit(std::strerror(errno));
    return QStringLiteral("Only root, or a user in two groups, may give a file an owner or group of another");
}

// What a link holds, as written.
QString linkText(const QString& path)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n < 0 ? QStringLiteral("<none>") : QFile::decodeName(QByteArray(target, n));
}

// Everything under root in makeTree's words (without modes and owners),
// hidden files too, sorted; linked folders are not entered.
QStringList treeOf(const QString& root)
{
    QStringList tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(root.size() + 1);
        const QString kind = kindAt(path);
        QString target = linkText(path);
        if (target.startsWith(root + u'/'))
            target = u'@' + target.mid(root.size());
        if (kind == QLatin1String("link"))
            tree << name + QStringLiteral(" -> ") + target;
        else if (kind == QLatin1String("folder"))
            tree << name + u'/';
        else
            tree << name + QStringLiteral(": ") + QString::fromLatin1(fileBytes(path));
    }
    tree.sort();
    return tree;
}

// Runs body in a child process and returns what it said, with how it
// ended; a child that does not end within 10 s is killed ("hung").
struct ChildEnd {
    QByteArray said;
    QString end;   // "exit 0", "signal 9" or "hung"
};
ChildEnd inChild(const std::function<QByteArray()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {QByteArray(), QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const QByteArray said = body();
        (void)!::write(pipeEnds[1], said.constData(), size_t(said.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildEnd end;
    int status = 0;
    QElapsedTimer timer;
    timer.start();
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && timer.elapsed() < 10000)
        QTest::qSleep(10);
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        end.end = QStringLiteral("hung");
    } else {
        end.end = WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                      : QStringLiteral("exit %1").arg(WEXITSTATUS(status));
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        end.said.append(buffer, n);
    ::close(pipeEnds[0]);
    return end;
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

// What a save of bytes to path says, as a child reports it: "saved", or
// "refused: " and the reason.
QByteArray saveOutcome(const QString& path, const QByteArray& bytes)
{
    QString reason;
    return core::saveFile(path, bytes, &reason) ? QByteArray("saved") : "refused: " + reason.toUtf8();
}

// What the system's own write of bytes into path says (a shell's
// "cat new > path"), in saveOutcome's words.
QByteArray systemWriteOutcome(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return "refused: " + QByteArray(std::strerror(errno));
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written ? QByteArray("saved") : QByteArray("refused: short write");
}

// In a child: becomes user uid with group gid, also in group other;
// false when it could not.
bool becomeUser(uid_t uid, gid_t gid, gid_t other)
{
    const gid_t groups[] = {other};
    return ::setgroups(1, groups) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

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

    // Without /proc the old file's access list is read through a descriptor
    // of the save's own, and kept.
    void savesWithoutProc()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(writeBytes(path, kOld));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const QString list = QStringLiteral("u::rw-,u:1234:r--,g::r--,m::r--,o::---");
        if (setAcl(path, kAccessAcl, list) != 0)
            QSKIP("no access lists here");
        QString reason;
        noProc = true;
        const bool saved = core::saveFile(path, QByteArray("new\r\n"), &reason);
        noProc = false;
        QVERIFY2(saved, qPrintable(reason));
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        QCOMPARE(aclOf(path), list);
        QCOMPARE(modeOf(path), 0640);
    }

    // The disk fails the sync that should put the new file on it (as a
    // full or failing disk does after every write was taken), or the close
    // of the new file (a network disk reports a failed write there), or
    // the rename over the old file, or the system refuses the new file the
    // old one's rights: the save is no success, the old file stays byte for
    // byte with its rights and the new one goes.
    void failedSyncCloseOrRenameKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("step");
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
        QTest::newRow("EIO") << EIO << "Input/output error" << bytes << "fsync";
        QTest::newRow("ENOSPC") << ENOSPC << "No space left on device" << bytes << "fsync";
        QTest::newRow("ini file, ENOSPC") << ENOSPC << "No space left on device" << ini << "fsync";
        QTest::newRow("close, EDQUOT") << EDQUOT << "Disk quota exceeded" << bytes << "close";
        QTest::newRow("rename, EIO") << EIO << "Input/output error" << bytes << "rename";
        QTest::newRow("fchmod, EIO") << EIO << "Input/output error" << bytes << "fchmod";
        QTest::newRow("fchmod, EPERM") << EPERM << "Operation not permitted" << bytes << "fchmod";
        // Only a refused owner sends the save into the old file.
        QTest::newRow("fchown, EIO") << EIO << "Input/output error" << bytes << "fchown";
        QTest::newRow("fchown, ENOSPC") << ENOSPC << "No space left on device" << bytes << "fchown";
        QTest::newRow("fchown, EINTR") << EINTR << "Interrupted system call" << bytes << "fchown";
    }
    void failedSyncCloseOrRenameKeepsTheOldFile()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QFETCH(Save, save);
        QFETCH(QString, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, kOld));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        if (step == QLatin1String("fchown")) {
            // The owner is changed only where the new file's differs.
            if (const QString refusal = giveAway(path); !refusal.isEmpty())
                QSKIP(qPrintable(refusal));
        }
        QString said;
        bool saved = true;
        bool met = false;
        {
            FailingSyncs failing(step == QLatin1String("fsync") ? error : 0);
            Watch watch(dir.path());
            if (step == QLatin1String("close"))
                closeFailure = error;
            else if (step == QLatin1String("rename"))
                renameFailure = error;
            else if (step == QLatin1String("fchmod"))
                chmodFailure = error;
            else if (step == QLatin1String("fchown"))
                chownFailure = error;
            saved = save(path, &said);
            // The close or rename that fails once has failed; the rights were set.
            met = closeFailure == 0 && renameFailure == 0 &&
                  watchedSteps.contains(step == QLatin1String("fchown") ? QLatin1String("fchown 0600")
                                                                        : QLatin1String("fchmod 0600"));
        }
        QVERIFY(met);
        QVERIFY(!saved);
        QCOMPARE(said, reason);
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(modeOf(path), 0644);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});

        // With a sound disk the same save syncs (through this test's own
        // sync, so the failure above was really met) and goes through.
        const int before = syncCalls;
        QVERIFY(save(path, &said));
        QVERIFY(syncCalls > before);
        QVERIFY(fileBytes(path) != kOld);
        QCOMPARE(modeOf(path), 0644);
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

    // The new file is its saver's alone until it has its final rights,
    // which it gets before its first byte: the steps show the rights the
    // file had as each call met it. It keeps the old file's rights without
    // setuid and setgid, and the old owner and group (root may give both).
    void newFileRightsAndOwner_data()
    {
        QTest::addColumn<int>("oldMode");   // -1: no old file
        QTest::addColumn<bool>("otherOwner");   // the old file is 65534:2000's
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("newMode");
        // The saver's own file: its owner and group need no change.
        QTest::newRow("private file")
            << 0600 << false << QStringList{"fremovexattr 0600", "fchmod 0600", "write 0600"} << 0600;
        QTest::newRow("setuid and setgid program")
            << 06755 << false << QStringList{"fremovexattr 0600", "fchmod 0600", "write 0755"} << 0755;
        QTest::newRow("another owner's group file")
            << 0660 << true << QStringList{"fchown 0600", "fremovexattr 0600", "fchmod 0600", "write 0660"} << 0660;
        QTest::newRow("new file, umask 022") << -1 << false << QStringList{"write 0644"} << 0644;
    }
    void newFileRightsAndOwner()
    {
        QFETCH(int, oldMode);
        QFETCH(bool, otherOwner);
        QFETCH(QStringList, steps);
        QFETCH(int, newMode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.bin"));
        const QByteArray name = QFile::encodeName(path);
        QString owner = QStringLiteral("%1:%2").arg(::getuid()).arg(::getgid());
        if (oldMode >= 0) {
            QVERIFY(writeBytes(path, kOld));
            if (otherOwner) {
                if (::getuid() != 0)
                    QSKIP("Only root may give the old file to another owner");
                QVERIFY(::chown(name.constData(), 65534, 2000) == 0);
                owner = QStringLiteral("65534:2000");
            }
            QVERIFY(::chmod(name.constData(), mode_t(oldMode)) == 0);
            QCOMPARE(modeOf(path), oldMode);
        }
        const mode_t oldMask = ::umask(022);
        bool saved = false;
        QStringList seen;
        {
            Watch watch(dir.path());
            saved = core::saveFile(path, QByteArray("new\r\n"), nullptr);
            seen = watchedSteps;
        }
        ::umask(oldMask);
        QVERIFY(saved);
        QCOMPARE(seen.join(QLatin1String(" | ")), steps.join(QLatin1String(" | ")));
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        QCOMPARE(modeOf(path), newMode);
        QCOMPARE(ownerOf(path), owner);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("file.bin")});
    }

    // A new file gets what the system's own create gives it in its folder
    // (an open with 0666, as touch makes it): what the umask leaves of 0666,
    // or where the folder has a default access list, that list narrowed to
    // 0666 and no umask. A file the system makes beside it shows the same.
    void newFileRightsAreTheSystems_data()
    {
        QTest::addColumn<QString>("folderDefault");   // empty: none
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("throughLink");   // saved through a link to no file yet
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("acl");
        const QString groupMayWrite = QStringLiteral("u::rwx,g::---,g:100:rw-,m::rw-,o::---");
        const QString groupWrites = QStringLiteral("u::rw-,g::---,g:100:rw-,m::rw-,o::---");
        QTest::newRow("no default list, umask 022") << "" << 022 << false << 0644 << "none";
        QTest::newRow("no default list, umask 077") << "" << 077 << false << 0600 << "none";
        QTest::newRow("group 100 may write, umask 022") << groupMayWrite << 022 << false << 0660 << groupWrites;
        QTest::newRow("group 100 may write, umask 077") << groupMayWrite << 077 << false << 0660 << groupWrites;
        QTest::newRow("group 100 may write, through a link") << groupMayWrite << 022 << true << 0660 << groupWrites;
        QTest::newRow("all may read, umask 077") << "u::rwx,g::r-x,o::r-x" << 077 << false << 0644 << "none";
    }
    void newFileRightsAreTheSystems()
    {
        QFETCH(QString, folderDefault);
        QFETCH(int, umask);
        QFETCH(bool, throughLink);
        QFETCH(int, mode);
        QFETCH(QString, acl);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString sub = dir.filePath(QStringLiteral("sub"));
        if (!folderDefault.isEmpty()) {
            const int refused = setAcl(sub, kDefaultAcl, folderDefault);
            if (refused == EOPNOTSUPP)
                QSKIP("The file system here has no access lists");
            QCOMPARE(refused, 0);
            QCOMPARE(aclOf(sub, kDefaultAcl), folderDefault);
        }
        const QString saved = sub + QStringLiteral("/saved.bin");
        const QString touched = sub + QStringLiteral("/touched.bin");
        QString name = saved;
        if (throughLink) {
            name = dir.filePath(QStringLiteral("link.bin"));
            QVERIFY(QFile::link(QStringLiteral("sub/saved.bin"), name));
        }
        const mode_t oldMask = ::umask(mode_t(umask));
        const int fd = ::open(QFile::encodeName(touched).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        const bool done = core::saveFile(name, QByteArray("new"), nullptr);
        ::umask(oldMask);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(done);
        QCOMPARE(fileBytes(saved), QByteArray("new"));
        QCOMPARE(QString::number(modeOf(touched), 8), QString::number(mode, 8));
        QCOMPARE(aclOf(touched), acl);
        QCOMPARE(QString::number(modeOf(saved), 8), QString::number(mode, 8));
        QCOMPARE(aclOf(saved), acl);
        QCOMPARE(names(sub), (QStringList{QStringLiteral("saved.bin"), QStringLiteral("touched.bin")}));
    }

    // A save over a file keeps its rights: its access list, or none where
    // it had none (not the folder's default list), given before the first
    // byte while nobody else may open the new file; the steps show its
    // rights as each call met it. Where the saver cannot keep the file's
    // group, the save writes into the old file, which keeps its owner,
    // group, rights and list. The owner and group are changed only where
    // the new file's differ. The saver is root or user 65534 in groups
    // 65534 and 2000, in a child.
    void oldRightsAreKept_data()
    {
        QTest::addColumn<QString>("folderDefault");   // empty: none
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<QString>("oldAcl");
        QTest::addColumn<int>("oldGroup");   // the old file's owner is the saver
        QTest::addColumn<int>("saver");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("acl");
        QTest::addColumn<QString>("owner");
        // The folder's default list, and what a private working file gets of it.
        const QString grants = QStringLiteral("u::rwx,u:1234:rw-,g::---,m::rw-,o::---");
        const QString inherited = QStringLiteral(" u::rw-,u:1234:rw-,g::---,m::---,o::---");
        const QString reads1234 = QStringLiteral("u::rw-,u:1234:r--,g::---,m::r--,o::---");
        const QString reads1235 = QStringLiteral("u::rw-,u:1235:r--,g::r--,m::r--,o::---");
        QTest::newRow("private file, the folder's default list grants 1234")
            << grants << 0600 << "none" << 0 << 0
            << QStringList{"fremovexattr 0600" + inherited, "fchmod 0600", "write 0600"}
            << 0600 << "none" << "0:0";
        QTest::newRow("0640 file, the folder's default list grants 1234")
            << grants << 0640 << "none" << 0 << 0
            << QStringList{"fremovexattr 0600" + inherited, "fchmod 0600", "write 0640"}
            << 0640 << "none" << "0:0";
        QTest::newRow("file with a list of its own")
            << "" << 0640 << reads1234 << 0 << 0
            << QStringList{"fsetxattr 0600", "fchmod 0640 " + reads1234, "write 0640 " + reads1234}
            << 0640 << reads1234 << "0:0";
        QTest::newRow("file with a list of its own, the folder's default list grants 1234")
            << grants << 0640 << reads1235 << 0 << 0
            << QStringList{"fsetxattr 0600" + inherited, "fchmod 0640 " + reads1235, "write 0640 " + reads1235}
            << 0640 << reads1235 << "0:0";
        QTest::newRow("saver's own 0640 file of a group it is not in")
            << "" << 0640 << "none" << 2001 << 65534
            << QStringList{"fchown 0600", "write 0640"} << 0640 << "none" << "65534:2001";
        QTest::newRow("saver's own 0664 file of a group it is not in")
            << "" << 0664 << "none" << 2001 << 65534 << QStringList{"fchown 0600", "write 0664"} << 0664 << "none"
            << "65534:2001";
        QTest::newRow("saver's own sticky file with a list, of a group it is not in")
            << "" << 01640 << "u::rw-,u:1234:r--,g::r--,m::r--,o::---" << 2001 << 65534
            << QStringList{"fchown 0600", "write 1640 u::rw-,u:1234:r--,g::r--,m::r--,o::---"} << 01640
            << "u::rw-,u:1234:r--,g::r--,m::r--,o::---" << "65534:2001";
        QTest::newRow("saver's own 0640 file of its group 2000")
            << "" << 0640 << "none" << 2000 << 65534
            << QStringList{"fchown 0600", "fremovexattr 0600", "fchmod 0600", "write 0640"} << 0640 << "none"
            << "65534:2000";
    }
    void oldRightsAreKept()
    {
        QFETCH(QString, folderDefault);
        QFETCH(int, oldMode);
        QFETCH(QString, oldAcl);
        QFETCH(int, oldGroup);
        QFETCH(int, saver);
        QFETCH(QStringList, steps);
        QFETCH(int, mode);
        QFETCH(QString, acl);
        QFETCH(QString, owner);
        const bool root = ::getuid() == 0;
        if (!root && (saver != 0 || oldGroup != 0))
            QSKIP("Only root may give the old file to another user and group");
        if (!root)
            owner = QStringLiteral("%1:%2").arg(::getuid()).arg(::getgid());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.bin"));
        const QByteArray name = QFile::encodeName(path);
        // The folder is the saver's to write in.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        if (!folderDefault.isEmpty()) {
            const int refused = setAcl(dir.path(), kDefaultAcl, folderDefault);
            if (refused == EOPNOTSUPP)
                QSKIP("The file system here has no access lists");
            QCOMPARE(refused, 0);
        }
        QVERIFY(writeBytes(path, kOld));
        if (root)
            QVERIFY(::chown(name.constData(), uid_t(saver), gid_t(oldGroup)) == 0);
        QVERIFY(::chmod(name.constData(), mode_t(oldMode)) == 0);
        // The folder's default list gave the old file one; a file without
        // its own list is one made before the folder had that default.
        if (oldAcl == QLatin1String("none") && ::removexattr(name.constData(), kAccessAcl) != 0)
            QVERIFY(errno == ENODATA || errno == EOPNOTSUPP);
        if (oldAcl != QLatin1String("none")) {
            const int refused = setAcl(path, kAccessAcl, oldAcl);
            if (refused == EOPNOTSUPP)
                QSKIP("The file system here has no access lists");
            QCOMPARE(refused, 0);
        }
        QCOMPARE(aclOf(path), oldAcl);
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(oldMode, 8));

        const ChildEnd end = inChild([&]() -> QByteArray {
            const gid_t groups[] = {2000};
            if (saver != 0 &&
                (::setgroups(1, groups) != 0 || ::setgid(gid_t(saver)) != 0 || ::setuid(uid_t(saver)) != 0))
                return "no user 65534";
            QString reason;
            Watch watch(dir.path());
            const bool saved = core::saveFile(path, QByteArray("new\r\n"), &reason);
            const QString said = saved ? QStringLiteral("saved: ") : QStringLiteral("refused: %1 ").arg(reason);
            return (said + watchedSteps.join(QLatin1String(" | "))).toUtf8();
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QVERIFY2(end.said.startsWith("saved: "), end.said.constData());
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(mode, 8));
        QCOMPARE(aclOf(path), acl);
        QCOMPARE(ownerOf(path), owner);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("file.bin")});
        QCOMPARE(QString::fromUtf8(end.said), QStringLiteral("saved: ") + steps.join(QLatin1String(" | ")));
    }

    // A save replaces the file the name leads to as the system's own open
    // resolves it (as a shell's "echo new > name" writes it), and keeps
    // every link: a link's target counts from the folder that really holds
    // the link, an absolute one from the root, and the system follows 40
    // links in all along a name, its folders' and its last name's together.
    // Where that open refuses, the save refuses with its reason and leaves
    // the tree as it was. Some refusals are rules this machine may have
    // switched on (rule, a setting under /proc/sys/fs): in a sticky folder
    // open to all, a link at the end of a name is followed only when it is
    // the follower's or the folder owner's (protected_symlinks), and another
    // user's file there is not opened to be written (protected_regular).
    // Each tree is made twice, for the save and for the system's open.
    void linksAreFollowedAsTheSystemDoes_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");   // empty: saved
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("rule");   // when on: refused, "Permission denied", the tree as before
        const QStringList linkedFolder{"c/", "c/proj/", "c/proj/sub/", "c/proj/fw.bin: old",
                                       "c/proj/sub/cur.bin -> ../fw.bin", "d/", "d/sublink -> ../c/proj/sub"};
        QTest::newRow("chain of links")
            << QStringList{"real/", "real/data.bin: old", "b.bin -> real/data.bin", "a.bin -> b.bin"}
            << "a.bin" << ""
            << QStringList{"a.bin -> b.bin", "b.bin -> real/data.bin", "real/", "real/data.bin: new"} << "";
        QTest::newRow("link in a linked folder")
            << linkedFolder << "d/sublink/cur.bin" << ""
            << QStringList{"c/", "c/proj/", "c/proj/fw.bin: new", "c/proj/sub/", "c/proj/sub/cur.bin -> ../fw.bin",
                           "d/", "d/sublink -> ../c/proj/sub"}
            << "";
        QTest::newRow("link to a link in a linked folder")
            << linkedFolder + QStringList{"e.bin -> d/sublink/cur.bin"} << "e.bin" << ""
            << QStringList{"c/", "c/proj/", "c/proj/fw.bin: new", "c/proj/sub/", "c/proj/sub/cur.bin -> ../fw.bin",
                           "d/", "d/sublink -> ../c/proj/sub", "e.bin -> d/sublink/cur.bin"}
            << "";
        QTest::newRow("link to no file yet, in a linked folder")
            << linkedFolder + QStringList{"c/proj/sub/next.bin -> ../made.bin"} << "d/sublink/next.bin" << ""
            << QStringList{"c/", "c/proj/", "c/proj/fw.bin: old", "c/proj/made.bin: new", "c/proj/sub/",
                           "c/proj/sub/cur.bin -> ../fw.bin", "c/proj/sub/next.bin -> ../made.bin", "d/",
                           "d/sublink -> ../c/proj/sub"}
            << "";
        QTest::newRow("absolute link in a folder")
            << QStringList{"real/", "real/data.bin: old", "sub/", "sub/a.bin -> @/real/data.bin"} << "sub/a.bin" << ""
            << QStringList{"real/", "real/data.bin: new", "sub/", "sub/a.bin -> @/real/data.bin"} << "";
        QTest::newRow("new name ending in a slash")
            << QStringList{"real/"} << "real/new.bin/" << "Is a directory" << QStringList{"real/"} << "";
        QTest::newRow("name ending in a slash in missing folders")
            << QStringList{"real/"} << "x/y/" << "No such file or directory" << QStringList{"real/"} << "";
        QTest::newRow("file named with a slash at its end")
            << QStringList{"f.bin: old"} << "f.bin/" << "Is a directory" << QStringList{"f.bin: old"} << "";
        QTest::newRow("'.' of a link to a missing folder")
            << QStringList{"l -> missing"} << "l/./" << "No such file or directory" << QStringList{"l -> missing"} << "";
        QTest::newRow("'..' below a link to a missing folder")
            << QStringList{"l -> missing"} << "./l/f/.." << "No such file or directory" << QStringList{"l -> missing"}
            << "";
        QTest::newRow("link to '.' of a link to a missing folder")
            << QStringList{"l -> missing", "x.bin -> l/./"} << "x.bin" << "No such file or directory"
            << QStringList{"l -> missing", "x.bin -> l/./"} << "";
        QTest::newRow("link to '..' below a link to a missing folder")
            << QStringList{"l -> missing", "x.bin -> ./l/f/.."} << "x.bin" << "No such file or directory"
            << QStringList{"l -> missing", "x.bin -> ./l/f/.."} << "";
        QTest::newRow("link to a missing folder's '/'")
            << QStringList{"x.bin -> missing/"} << "x.bin" << "Is a directory" << QStringList{"x.bin -> missing/"}
            << "";
        QTest::newRow("link to a folder's '/' in a missing folder")
            << QStringList{"x.bin -> nodir/sub/"} << "x.bin" << "No such file or directory"
            << QStringList{"x.bin -> nodir/sub/"} << "";
        QTest::newRow("loop") << QStringList{"a.bin -> b.bin", "b.bin -> a.bin"} << "a.bin"
                              << "Too many levels of symbolic links" << QStringList{"a.bin -> b.bin", "b.bin -> a.bin"}
                              << "";

        // fN leads to the folder real through N links, real/lM to its
        // file through M.
        const auto chains = [](int folderLinks, int fileLinks, const char* data) {
            QStringList tree{"real/", QStringLiteral("real/data.bin: %1").arg(QLatin1String(data)), "f1 -> real",
                             "real/l1 -> data.bin"};
            for (int i = 2; i <= folderLinks; ++i)
                tree << QStringLiteral("f%1 -> f%2").arg(i).arg(i - 1);
            for (int i = 2; i <= fileLinks; ++i)
                tree << QStringLiteral("real/l%1 -> l%2").arg(i).arg(i - 1);
            return tree;
        };
        QTest::newRow("40 links in all: 25 to a folder, 15 to the file")
            << chains(25, 15, "old") << "f25/l15" << "" << chains(25, 15, "new") << "";
        QTest::newRow("45 links in all: 30 to a folder, 15 to the file")
            << chains(30, 15, "old") << "f30/l15" << "Too many levels of symbolic links" << chains(30, 15, "old")
            << "";

        QTest::newRow("another user's link in a sticky folder open to all")
            << QStringList{"pub/ [mode 1777]", "secret.bin: old [mode 600]", "pub/x.bin -> ../secret.bin [owner 65534]"}
            << "pub/x.bin" << ""
            << QStringList{"pub/", "pub/x.bin -> ../secret.bin", "secret.bin: new"} << "protected_symlinks";
        QTest::newRow("another user's link to no file yet there")
            << QStringList{"pub/ [mode 1777]", "pub/x.bin -> ../made.bin [owner 65534]"} << "pub/x.bin" << ""
            << QStringList{"made.bin: new", "pub/", "pub/x.bin -> ../made.bin"} << "protected_symlinks";
        QTest::newRow("another user's link there at the end of a chain")
            << QStringList{"pub/ [mode 1777]", "secret.bin: old [mode 600]", "pub/x.bin -> ../secret.bin [owner 65534]",
                           "a.bin -> pub/x.bin"}
            << "a.bin" << ""
            << QStringList{"a.bin -> pub/x.bin", "pub/", "pub/x.bin -> ../secret.bin", "secret.bin: new"}
            << "protected_symlinks";
        QTest::newRow("another user's link to a folder there")
            << QStringList{"pub/ [mode 1777]", "real/", "real/data.bin: old", "pub/d -> ../real [owner 65534]"}
            << "pub/d/data.bin" << ""
            << QStringList{"pub/", "pub/d -> ../real", "real/", "real/data.bin: new"} << "";
        QTest::newRow("the sticky folder's owner's link")
            << QStringList{"pub/ [mode 1777] [owner 65534]", "secret.bin: old [mode 600]",
                           "pub/x.bin -> ../secret.bin [owner 65534]"}
            << "pub/x.bin" << ""
            << QStringList{"pub/", "pub/x.bin -> ../secret.bin", "secret.bin: new"} << "";
        QTest::newRow("the saver's own link in another user's sticky folder")
            << QStringList{"pub/ [mode 1777] [owner 65534]", "secret.bin: old [mode 600]", "pub/x.bin -> ../secret.bin"}
            << "pub/x.bin" << ""
            << QStringList{"pub/", "pub/x.bin -> ../secret.bin", "secret.bin: new"} << "";
        QTest::newRow("another user's link in a sticky folder of a group")
            << QStringList{"grp/ [mode 1770]", "secret.bin: old [mode 600]", "grp/x.bin -> ../secret.bin [owner 65534]"}
            << "grp/x.bin" << ""
            << QStringList{"grp/", "grp/x.bin -> ../secret.bin", "secret.bin: new"} << "";
        QTest::newRow("another user's file in a sticky folder open to all")
            << QStringList{"pub/ [mode 1777]", "pub/x.bin: old [owner 65534]"} << "pub/x.bin" << ""
            << QStringList{"pub/", "pub/x.bin: new"} << "protected_regular";
    }
    void linksAreFollowedAsTheSystemDoes()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QFETCH(QStringList, after);
        QFETCH(QString, rule);
        if (::getuid() != 0 && before.join(u' ').contains(QLatin1String("[owner")))
            QSKIP("Only root may give a file or a link to another user");
        QTemporaryDir dir;
        QTemporaryDir twin;
        QVERIFY(makeTree(dir.path(), before));
        QVERIFY(makeTree(twin.path(), before));
        const QStringList made = treeOf(dir.path());
        if (!rule.isEmpty()) {
            QFile setting(QStringLiteral("/proc/sys/fs/") + rule);
            QVERIFY(setting.open(QIODevice::ReadOnly));
            if (setting.readAll().trimmed().toInt() >= 1) {
                reason = QStringLiteral("Permission denied");
                after = made;
            }
        }
        after.sort();

        QString said;
        const bool saved = core::saveFile(dir.filePath(name), QByteArray("new"), &said);
        QCOMPARE(saved, reason.isEmpty());
        QCOMPARE(said, reason);
        QCOMPARE(treeOf(dir.path()).join(QLatin1String(" | ")), after.join(QLatin1String(" | ")));

        const QByteArray twinName = QFile::encodeName(twin.filePath(name));
        const int fd = ::open(twinName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const QString opened = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
        if (fd >= 0) {
            QCOMPARE(::write(fd, "new", 3), ssize_t(3));
            ::close(fd);
        }
        QCOMPARE(opened, reason);
        QCOMPARE(treeOf(twin.path()).join(QLatin1String(" | ")), after.join(QLatin1String(" | ")));
    }

    // Saves by another user than the old file's (user 65534, in group
    // 2000). A file that is not theirs to write is not replaced, also where
    // the folder lets them rename over it. Owner and group are kept: one
    // that user cannot give a new file is saved into the old file.
    // The suite may run as root, which passes every rights check, so the
    // save runs in a child that is user 65534; not as root, the test's own
    // user saves a file of its own.
    void saveByAnotherUser_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");   // the old file's, which root owns
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("owner");   // the file's after the save, as root runs it
        QTest::newRow("read-only file") << 0444 << 0 << QByteArray("refused: Permission denied") << kOld << "0:0";
        QTest::newRow("file open to all") << 0666 << 0 << QByteArray("saved") << QByteArray("new\r\n") << "0:0";
        QTest::newRow("file of the saver's group") << 0660 << 2000 << QByteArray("saved") << QByteArray("new\r\n")
                                                   << "0:2000";
    }
    void saveByAnotherUser()
    {
        QFETCH(int, mode);
        QFETCH(int, group);
        QFETCH(QByteArray, said);
        QFETCH(QByteArray, after);
        QFETCH(QString, owner);
        const bool root = ::getuid() == 0;
        if (!root && group != 0)
            QSKIP("Only root may give the old file to a group and the saver to another user");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, kOld));
        if (root)
            QVERIFY(::chown(QFile::encodeName(path).constData(), 0, gid_t(group)) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        // The folder is the saver's to write in.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const ChildEnd end = inChild([&]() -> QByteArray {
            if (root && !becomeUser(65534, 65534, 2000))
                return "no user 65534";
            if (::getuid() == 0)
                return "still root";
            return saveOutcome(path, QByteArray("new\r\n"));
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QCOMPARE(end.said, said);
        QCOMPARE(fileBytes(path), after);
        QCOMPARE(modeOf(path), mode);
        if (root)
            QCOMPARE(ownerOf(path), owner);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});
    }

    // A file the saver may write is saved where the system's own write
    // ("cat new > file") writes it, and one it may not write is refused
    // unchanged, also in a folder the saver cannot write (no new file can
    // be made there: the save writes into the old file) and without /proc.
    // User 65534 saves in a folder of root's; each file is made twice, for
    // the save and for the system's write.
    void saverMayWriteAsTheSystemDoes_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileOwner");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("withoutProc");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("own 0644 file, folder closed to the saver") << 0755 << 65534 << 0644 << false << QByteArray("saved");
        QTest::newRow("root's 0666 file, folder closed to the saver") << 0755 << 0 << 0666 << false << QByteArray("saved");
        QTest::newRow("own read-only file") << 0777 << 65534 << 0444 << false
                                            << QByteArray("refused: Permission denied");
        QTest::newRow("own read-only file, folder closed to the saver")
            << 0755 << 65534 << 0444 << false << QByteArray("refused: Permission denied");
        QTest::newRow("own write-only file, without /proc") << 0777 << 65534 << 0200 << true << QByteArray("saved");
    }
    void saverMayWriteAsTheSystemDoes()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileOwner);
        QFETCH(int, fileMode);
        QFETCH(bool, withoutProc);
        QFETCH(QByteArray, said);
        if (::getuid() != 0)
            QSKIP("Only root may give files to other users");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString entry = QStringLiteral(" [mode %1] [owner %2]").arg(fileMode, 0, 8).arg(fileOwner);
        QVERIFY(makeTree(dir.path(), {QStringLiteral("saved/ [mode %1]").arg(folderMode, 0, 8),
                                      QStringLiteral("saved/f.txt: old") + entry,
                                      QStringLiteral("written/ [mode %1]").arg(folderMode, 0, 8),
                                      QStringLiteral("written/f.txt: old") + entry}));
        const QString path = dir.filePath(QStringLiteral("saved/f.txt"));
        const QString twin = dir.filePath(QStringLiteral("written/f.txt"));
        const ChildEnd end = inChild([&]() -> QByteArray {
            if (!becomeUser(65534, 65534, 65534))
                return "no user";
            noProc = withoutProc;
            return saveOutcome(path, QByteArray("new")) + " / " + systemWriteOutcome(twin, QByteArray("new"));
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QCOMPARE(end.said, said + " / " + said);
        const QByteArray after = said == "saved" ? QByteArray("new") : QByteArray("old");
        QCOMPARE(fileBytes(path), after);
        QCOMPARE(fileBytes(twin), after);
        QCOMPARE(ownerOf(path), QStringLiteral("%1:%1").arg(fileOwner));
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(fileMode, 8));
        QCOMPARE(names(dir.filePath(QStringLiteral("saved"))), QStringList{QStringLiteral("f.txt")});
    }

    // A save by someone who may write another user's file but not give a
    // new file that owner and group (or by root where the system refuses
    // the change of owner, as a share that maps root to nobody does) goes
    // into the old file, as the system's own write does: owner, group,
    // rights and list stay, and the owner can still read, write and chmod
    // it. Where the old contents cannot be read to be put back should the
    // write fail, the save is refused and nothing changes. User 1235 owns
    // the file in a 2775 folder of group 2000; 1236 is in group 2000.
    void ownerAndGroupAreKept_data()
    {
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<QString>("oldAcl");
        QTest::addColumn<int>("saver");
        QTest::addColumn<bool>("chownRefused");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("acl");
        QTest::addColumn<QByteArray>("ownerMay");   // what 1235 can do with the file afterwards
        QTest::newRow("1236 saves 1235's 0600 file that grants it rw")
            << 0600 << "u::rw-,u:1236:rw-,g::---,m::rw-,o::---" << 1236 << false << QByteArray("saved")
            << QByteArray("new\r\n") << 0660 << "u::rw-,u:1236:rw-,g::---,m::rw-,o::---"
            << QByteArray("read new\r\n, write ok, chmod ok");
        QTest::newRow("1236 saves 1235's 0640 file that grants it rw")
            << 0640 << "u::rw-,u:1236:rw-,g::r--,m::rw-,o::---" << 1236 << false << QByteArray("saved")
            << QByteArray("new\r\n") << 0660 << "u::rw-,u:1236:rw-,g::r--,m::rw-,o::---"
            << QByteArray("read new\r\n, write ok, chmod ok");
        QTest::newRow("1236 may write 1235's 0622 file but not read it")
            << 0622 << "none" << 1236 << false << QByteArray("refused: Permission denied") << kOld << 0622 << "none"
            << QByteArray("read old contents\r\n, write ok, chmod ok");
        QTest::newRow("root, the system refuses the change of owner")
            << 0600 << "none" << 0 << true << QByteArray("saved") << QByteArray("new\r\n") << 0600 << "none"
            << QByteArray("read new\r\n, write ok, chmod ok");
    }
    void ownerAndGroupAreKept()
    {
        QFETCH(int, oldMode);
        QFETCH(QString, oldAcl);
        QFETCH(int, saver);
        QFETCH(bool, chownRefused);
        QFETCH(QByteArray, said);
        QFETCH(QByteArray, after);
        QFETCH(int, mode);
        QFETCH(QString, acl);
        QFETCH(QByteArray, ownerMay);
        if (::getuid() != 0)
            QSKIP("Only root may give files to other users");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.filePath(QStringLiteral("team"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, 2000) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 02775) == 0);
        const QString path = folder + QStringLiteral("/seq.txt");
        QVERIFY(writeBytes(path, kOld));
        QVERIFY(::chown(QFile::encodeName(path).constData(), 1235, 2000) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)) == 0);
        if (oldAcl != QLatin1String("none")) {
            const int refused = setAcl(path, kAccessAcl, oldAcl);
            if (refused == EOPNOTSUPP)
                QSKIP("The file system here has no access lists");
            QCOMPARE(refused, 0);
        }

        const ChildEnd end = inChild([&]() -> QByteArray {
            if (saver != 0 && !becomeUser(uid_t(saver), uid_t(saver), 2000))
                return "no user";
            Watch watch(folder);
            if (chownRefused)
                chownFailure = EPERM;
            return saveOutcome(path, QByteArray("new\r\n"));
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QCOMPARE(end.said, said);
        QCOMPARE(fileBytes(path), after);
        QCOMPARE(ownerOf(path), QStringLiteral("1235:2000"));
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(mode, 8));
        QCOMPARE(aclOf(path), acl);
        QCOMPARE(names(folder), QStringList{QStringLiteral("seq.txt")});

        const ChildEnd owner = inChild([&]() -> QByteArray {
            if (!becomeUser(1235, 1235, 2000))
                return "no user";
            const QByteArray name = QFile::encodeName(path);
            QByteArray may = "read ";
            QFile file(path);
            may += file.open(QIODevice::ReadOnly) ? file.readAll() : QFile::encodeName(file.errorString());
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            may += ", write " + (fd >= 0 ? QByteArray("ok") : QByteArray(std::strerror(errno)));
            if (fd >= 0)
                ::close(fd);
            may += ", chmod " + (::chmod(name.constData(), mode_t(mode)) == 0 ? QByteArray("ok")
                                                                             : QByteArray(std::strerror(errno)));
            return may;
        });
        QCOMPARE(owner.end, QStringLiteral("exit 0"));
        QCOMPARE(owner.said, ownerMay);
    }

    // A save into the old file that fails part-way (past a file size limit
    // of 100 bytes, or at the final sync) writes the old contents back and
    // says why; with a sound disk the same save goes through, in parts too
    // (as a download comes). Root saves 1235's file where the change of
    // owner is refused.
    void failedSaveIntoTheOldFilePutsItBack_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("inParts");
        QTest::addColumn<int>("limit");
        QTest::newRow("size limit") << "limit" << "File too large" << false << 100;
        QTest::newRow("size limit, in parts") << "limit" << "File too large" << true << 100;
        // The first write fails whole: the old contents never left.
        QTest::newRow("size limit below the old file") << "limit" << "File too large" << false << 0;
        QTest::newRow("sync, EIO") << "sync" << "Input/output error" << false << 0;
    }
    void failedSaveIntoTheOldFilePutsItBack()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(bool, inParts);
        QFETCH(int, limit);
        if (::getuid() != 0)
            QSKIP("Only root may give a file to another user");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        QVERIFY(writeBytes(path, kOld));
        QVERIFY(::chown(QFile::encodeName(path).constData(), 1235, 1235) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        // 2001-09-09 01:46:40 UTC
        const timespec oldTimes[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), oldTimes, 0), 0);
        const auto save = [&](QString* said) {
            return core::saveFile(
                path,
                [inParts](QIODevice& out) {
                    for (int i = 0; i < 3; ++i)
                        if (out.write(QByteArray(inParts ? 100 : 300, char('a' + i))) != (inParts ? 100 : 300))
                            return false;
                    return true;
                },
                said);
        };
        QString said;
        bool saved = true;
        {
            Watch watch(dir.path());
            chownFailure = EPERM;
            FailingWrites limits(fault == QLatin1String("limit") ? rlim_t(limit) : RLIM_INFINITY);
            FailingSyncs syncs(fault == QLatin1String("sync") ? EIO : 0);
            saved = save(&said);
        }
        QVERIFY(!saved);
        QCOMPARE(said, reason);
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(mtimeOf(path), qint64(1000000000));
        QCOMPARE(ownerOf(path), QStringLiteral("1235:1235"));
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("seq.txt")});

        {
            Watch watch(dir.path());
            chownFailure = EPERM;
            saved = save(&said);
        }
        QVERIFY(saved);
        QCOMPARE(fileBytes(path), inParts ? QByteArray(100, 'a') + QByteArray(100, 'b') + QByteArray(100, 'c')
                                          : QByteArray(300, 'a') + QByteArray(300, 'b') + QByteArray(300, 'c'));
        QCOMPARE(ownerOf(path), QStringLiteral("1235:1235"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("seq.txt")});
    }

    // The old contents of a file the save writes into are held in memory
    // to be put back: up to 64 MB it is written, past that refused with a
    // reason and left as it was. The files are sparse and the address
    // space is not limited, so only the limit itself refuses; the change of
    // owner is refused, as on a share that maps root to nobody.
    void inPlaceLimitIs64MB_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("64 MB") << (qint64(64) << 20) << QByteArray("saved");
        QTest::newRow("64 MB and 1 byte")
            << (qint64(64) << 20) + 1 << QByteArray("refused: The file is too large to be overwritten safely");
    }
    void inPlaceLimitIs64MB()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.write("old") == 3);
            QVERIFY(big.resize(size));
        }
        if (const QString refusal = giveAway(path); !refusal.isEmpty())
            QSKIP(qPrintable(refusal));
        QByteArray outcome;
        QStringList steps;
        {
            Watch watch(dir.path());
            chownFailure = EPERM;
            outcome = saveOutcome(path, QByteArray("new"));
            steps = watchedSteps;
        }
        QCOMPARE(outcome, said);
        QCOMPARE(steps.value(0), QStringLiteral("fchown 0600"));
        if (said == "saved") {
            QCOMPARE(fileBytes(path), QByteArray("new"));
        } else {
            QCOMPARE(QFileInfo(path).size(), size);
            QFile big(path);
            QVERIFY(big.open(QIODevice::ReadOnly));
            QCOMPARE(big.read(4), QByteArray("old\0", 4));
        }
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("big.bin")});
    }

    // Where the system refuses the new file the old owner, the save writes
    // into the old file (its inode stays): a refusal is EPERM, and also
    // EINVAL (an owner outside the saver's user namespace, shown as 65534 in
    // a sandbox or rootless container) and EOPNOTSUPP (a file system without
    // owners). The saver's own file, whose owner and group the new file has
    // already, is not given them again, so such a refusal never comes: it
    // is replaced (a new inode), where a killed save cannot mix old and new
    // bytes.
    void refusedOwnerWritesIntoTheOldFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("saversOwn");
        QTest::addColumn<QString>("steps");
        QTest::newRow("EPERM") << EPERM << false << "fchown 0600 | write 0644";
        QTest::newRow("EINVAL") << EINVAL << false << "fchown 0600 | write 0644";
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << false << "fchown 0600 | write 0644";
        QTest::newRow("EOPNOTSUPP, the saver's own file")
            << EOPNOTSUPP << true << "fremovexattr 0600 | fchmod 0600 | write 0644";
        QTest::newRow("EPERM, the saver's own file") << EPERM << true << "fremovexattr 0600 | fchmod 0600 | write 0644";
    }
    void refusedOwnerWritesIntoTheOldFile()
    {
        QFETCH(int, error);
        QFETCH(bool, saversOwn);
        QFETCH(QString, steps);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seq.txt"));
        QVERIFY(writeBytes(path, kOld));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        if (!saversOwn) {
            if (const QString refusal = giveAway(path); !refusal.isEmpty())
                QSKIP(qPrintable(refusal));
        }
        const QString owner = ownerOf(path);
        const QString inode = inodeOf(path);
        QByteArray outcome;
        QStringList seen;
        {
            Watch watch(dir.path());
            chownFailure = error;
            outcome = saveOutcome(path, QByteArray("new\r\n"));
            seen = watchedSteps;
        }
        QCOMPARE(outcome, QByteArray("saved"));
        QCOMPARE(seen.join(QLatin1String(" | ")), steps);
        QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
        QCOMPARE(ownerOf(path), owner);
        if (saversOwn)
            QVERIFY(inodeOf(path) != inode);
        else
            QCOMPARE(inodeOf(path), inode);
        QCOMPARE(modeOf(path), 0644);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("seq.txt")});
    }

    // A new file on a file system without the no-replace rename (EINVAL, as
    // network and user-space file systems answer), and maybe without hard
    // links (EPERM or ENOSYS) and unnamed files too: it is still saved, and
    // never over a file made at its name meanwhile, and nothing is left
    // beside it; a working name that cannot be removed is reported. The
    // steps show each call that makes, links, renames or removes a name in
    // the folder.
    void newFileWithoutRenameFlagsOrLinks_data()
    {
        QTest::addColumn<int>("flagError");   // of renameat2(RENAME_NOREPLACE)
        QTest::addColumn<int>("linkError");   // of every linkat; then there are no unnamed files either
        QTest::addColumn<int>("renameError");   // of the plain rename, once
        QTest::addColumn<int>("unlinkError");   // of removing a working name
        QTest::addColumn<bool>("meanwhile");   // a file "other" made at the name while the save writes
        QTest::addColumn<QString>("said");   // empty: saved
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("after");
        const QStringList unnamed{"create (unnamed)", "linkat (unnamed) .save-*"};
        const QStringList named{"create (unnamed): Operation not supported", "create .save-*"};
        const QString moved = QStringLiteral("The file was moved while it was being saved");
        QTest::newRow("rename flags and links")
            << 0 << 0 << 0 << 0 << false << "" << unnamed + QStringList{"renameat2 .save-* new.bin"}
            << QStringList{"new.bin: new"};
        QTest::newRow("no rename flags (EINVAL)")
            << EINVAL << 0 << 0 << 0 << false << ""
            << unnamed + QStringList{"renameat2 .save-* new.bin: Invalid argument", "linkat .save-* new.bin",
                                     "unlinkat .save-*"}
            << QStringList{"new.bin: new"};
        QTest::newRow("no rename flags (EINVAL), no links (EPERM)")
            << EINVAL << EPERM << 0 << 0 << false << ""
            << named + QStringList{"renameat2 .save-* new.bin: Invalid argument",
                                   "linkat .save-* new.bin: Operation not permitted", "create new.bin",
                                   "renameat .save-* new.bin"}
            << QStringList{"new.bin: new"};
        QTest::newRow("no rename flags (EINVAL), no links (ENOSYS)")
            << EINVAL << ENOSYS << 0 << 0 << false << ""
            << named + QStringList{"renameat2 .save-* new.bin: Invalid argument",
                                   "linkat .save-* new.bin: Function not implemented", "create new.bin",
                                   "renameat .save-* new.bin"}
            << QStringList{"new.bin: new"};
        QTest::newRow("no rename flags, a file made at the name meanwhile")
            << EINVAL << 0 << 0 << 0 << true << moved
            << unnamed + QStringList{"renameat2 .save-* new.bin: Invalid argument",
                                     "linkat .save-* new.bin: File exists", "unlinkat .save-*"}
            << QStringList{"new.bin: other"};
        QTest::newRow("no rename flags or links, a file made at the name meanwhile")
            << EINVAL << EPERM << 0 << 0 << true << moved
            << named + QStringList{"renameat2 .save-* new.bin: Invalid argument",
                                   "linkat .save-* new.bin: Operation not permitted", "create new.bin: File exists",
                                   "unlinkat .save-*"}
            << QStringList{"new.bin: other"};
        QTest::newRow("no rename flags or links, the rename fails (EIO)")
            << EINVAL << EPERM << EIO << 0 << false << "Input/output error"
            << named + QStringList{"renameat2 .save-* new.bin: Invalid argument",
                                   "linkat .save-* new.bin: Operation not permitted", "create new.bin",
                                   "renameat .save-* new.bin: Input/output error", "unlinkat new.bin",
                                   "unlinkat .save-*"}
            << QStringList{};
        QTest::newRow("no rename flags, the working name cannot be removed (EIO)")
            << EINVAL << 0 << 0 << EIO << false
            << "The file was saved, but a second name of it, .save-*, could not be removed: Input/output error"
            << unnamed + QStringList{"renameat2 .save-* new.bin: Invalid argument", "linkat .save-* new.bin",
                                     "unlinkat .save-*: Input/output error"}
            << QStringList{".save-*: new", "new.bin: new"};
    }
    void newFileWithoutRenameFlagsOrLinks()
    {
        QFETCH(int, flagError);
        QFETCH(int, linkError);
        QFETCH(int, renameError);
        QFETCH(int, unlinkError);
        QFETCH(bool, meanwhile);
        QFETCH(QString, said);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.bin"));
        bool saved = false;
        QString reason;
        QStringList seen;
        {
            Watch watch(dir.path());
            renameFlagFailure = flagError;
            linkFailure = linkError;
            noUnnamedFiles = linkError != 0;
            unlinkFailure = unlinkError;
            core::SafeSave save(path);
            QVERIFY(save.open(QIODevice::WriteOnly));
            QCOMPARE(save.write("new"), qint64(3));
            if (meanwhile)
                QVERIFY(writeBytes(path, "other"));
            renameFailure = renameError;
            saved = save.commit();
            reason = save.errorString();
            seen = nameSteps;
        }
        // The working name is random.
        const QRegularExpression working(QStringLiteral("\\.save-[0-9a-f]{8}"));
        QCOMPARE(saved, said.isEmpty());
        if (!saved)
            QCOMPARE(reason.replace(working, QStringLiteral(".save-*")), said);
        QCOMPARE(seen.join(QLatin1String(" | ")), steps.join(QLatin1String(" | ")));
        QCOMPARE(treeOf(dir.path()).join(QLatin1String(" | ")).replace(working, QStringLiteral(".save-*")),
                 after.join(QLatin1String(" | ")));
    }

    // Without the no-replace rename and links, a new file's name is first
    // made empty and exclusively, and the new file renamed over it only
    // while the name still holds that very file, held open until then so
    // that its inode number cannot pass to another: a file another program
    // made there meanwhile stays (also where the file system gives it the
    // inode number of one freed just before). Where the check of the name
    // or of the empty file fails, the save gives the system's reason, and
    // removes the empty file where it can tell it is still its own (the
    // look fails once), and otherwise says that it may be left there.
    void newFilesPlaceholder_data()
    {
        QTest::addColumn<QString>("fault");   // "fstatat": the look at the name; "fstat": at the empty file
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("times");   // -1: every time
        QTest::addColumn<QString>("meanwhile");   // what another program does once the empty file is made
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("after");
        const QStringList made{"create (unnamed): Operation not supported", "create .save-*",
                               "renameat2 .save-* new.bin: Invalid argument",
                               "linkat .save-* new.bin: Operation not permitted", "create new.bin"};
        const QStringList removed = made + QStringList{"unlinkat new.bin", "unlinkat .save-*"};
        const QStringList left = made + QStringList{"unlinkat .save-*"};
        const QString moved = QStringLiteral("The file was moved while it was being saved");
        const QString mayBeLeft = QStringLiteral("; the empty file made at its name may be left there");
        QTest::newRow("the name's check fails once (EIO)")
            << "fstatat" << EIO << 1 << "" << "Input/output error" << removed << QStringList{};
        QTest::newRow("the name's check fails once (ENOSPC)")
            << "fstatat" << ENOSPC << 1 << "" << "No space left on device" << removed << QStringList{};
        QTest::newRow("the name's check fails once (EINTR)")
            << "fstatat" << EINTR << 1 << "" << "Interrupted system call" << removed << QStringList{};
        QTest::newRow("the name's check fails every time (EIO)")
            << "fstatat" << EIO << -1 << "" << "Input/output error" + mayBeLeft << left << QStringList{"new.bin: "};
        QTest::newRow("the empty file's check fails once (EIO)")
            << "fstat" << EIO << 1 << "" << "Input/output error" << removed << QStringList{};
        QTest::newRow("the empty file's check fails once (EIO), another file made at the name meanwhile")
            << "fstat" << EIO << 1 << "replaced" << "Input/output error" << left << QStringList{"new.bin: other"};
        QTest::newRow("the empty file's check fails every time (EIO), another file made at the name meanwhile")
            << "fstat" << EIO << -1 << "replaced" << "Input/output error" + mayBeLeft << left
            << QStringList{"new.bin: other"};
        QTest::newRow("the empty file's check fails every time (EIO)")
            << "fstat" << EIO << -1 << "" << "Input/output error" + mayBeLeft << left << QStringList{"new.bin: "};
        QTest::newRow("the empty file removed meanwhile")
            << "" << 0 << 0 << "removed" << moved << left << QStringList{};
        QTest::newRow("another file made at the name meanwhile")
            << "" << 0 << 0 << "replaced" << moved << left << QStringList{"new.bin: other"};
        QTest::newRow("another file made at the name meanwhile, given the empty file's inode number once freed")
            << "" << 0 << 0 << "replaced, inode number reused" << moved << left << QStringList{"new.bin: other"};
    }
    void newFilesPlaceholder()
    {
        QFETCH(QString, fault);
        QFETCH(int, error);
        QFETCH(int, times);
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.bin"));
        const QByteArray name = QFile::encodeName(path);
        bool saved = true;
        QString reason;
        QStringList seen;
        bool met = meanwhile.isEmpty();
        {
            Watch watch(dir.path());
            renameFlagFailure = EINVAL;
            linkFailure = EPERM;
            noUnnamedFiles = true;
            core::SafeSave save(path);
            QVERIFY(save.open(QIODevice::WriteOnly));
            QCOMPARE(save.write("new"), qint64(3));
            // The fault is the save's own, after what the other program did.
            const auto arm = [&] {
                (fault == QLatin1String("fstat") ? fstatFailure : fstatatFailure) = error;
                (fault == QLatin1String("fstat") ? fstatFailures : fstatatFailures) = times;
            };
            if (meanwhile.isEmpty())
                arm();
            else
                afterCreate = [&](int fd) {
                    struct stat empty {};
                    struct stat other {};
                    if (realFstat(fd, &empty) != 0 || ::unlink(name.constData()) != 0)
                        return;
                    if (meanwhile != QLatin1String("removed")) {
                        if (!writeBytes(path, "other") || ::stat(name.constData(), &other) != 0)
                            return;
                        if (meanwhile == QLatin1String("replaced, inode number reused"))
                            inodeReuse = InodeReuse{other.st_dev, empty.st_ino, other.st_ino};
                    }
                    met = true;
                    arm();
                };
            saved = save.commit();
            reason = save.errorString();
            seen = nameSteps;
            // A fault that happens once has happened.
            QVERIFY(fstatatFailures <= 0 && fstatFailures <= 0);
        }
        QVERIFY(met);
        const QRegularExpression working(QStringLiteral("\\.save-[0-9a-f]{8}"));
        QCOMPARE(treeOf(dir.path()).join(QLatin1String(" | ")).replace(working, QStringLiteral(".save-*")),
                 after.join(QLatin1String(" | ")));
        QVERIFY(!saved);
        QCOMPARE(reason, said);
        QCOMPARE(seen.join(QLatin1String(" | ")), steps.join(QLatin1String(" | ")));
    }

    // A failed save whose working file cannot be removed either (the disk
    // fails that too) says what is left and where: the new content, what
    // was written of it, or an empty file, in the folder the name leads
    // to. An unnamed working file goes with its descriptor: nothing is
    // left, and the reason is the system's alone.
    void unremovedWorkingFileIsNamed_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("name");   // saved with "new"
        QTest::addColumn<QString>("fault");   // besides the removal of every working name, EIO
        QTest::addColumn<bool>("unnamed");   // the file system has unnamed files
        QTest::addColumn<QString>("said");   // "<dir>": the test's folder
        QTest::addColumn<QStringList>("after");
        const QStringList old{"old.txt: old"};
        QTest::newRow("the rename over the old file fails (EIO)")
            << old << "old.txt" << "rename" << true
            << "Input/output error; the new content is left in <dir>/.save-*"
            << QStringList{".save-*: new", "old.txt: old"};
        QTest::newRow("through a link into another folder, the rename fails (EIO)")
            << QStringList{"sub/", "sub/data.txt: old", "l.txt -> sub/data.txt"} << "l.txt" << "rename" << true
            << "Input/output error; the new content is left in <dir>/sub/.save-*"
            << QStringList{"l.txt -> sub/data.txt", "sub/", "sub/.save-*: new", "sub/data.txt: old"};
        QTest::newRow("a new file without rename flags or links, the rename over its empty file fails (EIO)")
            << QStringList{} << "new.bin" << "rename over the empty file" << false
            << "Input/output error; the new content is left in <dir>/.save-*" << QStringList{".save-*: new"};
        QTest::newRow("a write fails (File too large) without unnamed files")
            << old << "old.txt" << "write" << false
            << "File too large; the new content written so far is left in <dir>/.save-*"
            << QStringList{".save-*: ne", "old.txt: old"};
        QTest::newRow("the new file's rights are refused (EPERM) without unnamed files")
            << old << "old.txt" << "fchmod" << false
            << "Operation not permitted; an empty file is left at <dir>/.save-*"
            << QStringList{".save-*: ", "old.txt: old"};
        QTest::newRow("the sync fails (EIO), the working file unnamed")
            << old << "old.txt" << "sync" << true << "Input/output error" << old;
    }
    void unremovedWorkingFileIsNamed()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, name);
        QFETCH(QString, fault);
        QFETCH(bool, unnamed);
        QFETCH(QString, said);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        QVERIFY(makeTree(dir.path(), before));
        bool saved = true;
        QString reason;
        bool met = false;
        {
            FailingSyncs syncs(fault == QLatin1String("sync") ? EIO : 0);
            FailingWrites writes(fault == QLatin1String("write") ? rlim_t(2) : RLIM_INFINITY);
            Watch watch(dir.path());
            noUnnamedFiles = !unnamed;
            unlinkFailure = EIO;
            if (fault.startsWith(QLatin1String("rename")))
                renameFailure = EIO;
            if (fault == QLatin1String("rename over the empty file")) {
                renameFlagFailure = EINVAL;
                linkFailure = EPERM;
            }
            if (fault == QLatin1String("fchmod"))
                chmodFailure = EPERM;
            saved = core::saveFile(dir.filePath(name), QByteArray("new"), &reason);
            // The rename that fails once has failed; the removal was tried.
            met = renameFailure == 0 && (!nameSteps.filter(QLatin1String("unlinkat .save-*")).isEmpty() ||
                                         fault == QLatin1String("sync"));
        }
        QVERIFY(met);
        QVERIFY(!saved);
        const QRegularExpression working(QStringLiteral("\\.save-[0-9a-f]{8}"));
        QCOMPARE(treeOf(dir.path()).join(QLatin1String(" | ")).replace(working, QStringLiteral(".save-*")),
                 after.join(QLatin1String(" | ")));
        QCOMPARE(reason.replace(working, QStringLiteral(".save-*")), said.replace(QLatin1String("<dir>"), dir.path()));
    }

    // A failed write into another user's file puts the old bytes back, but
    // not the old modification time: only the file's owner may set it. User
    // 1236 of group 2000 saves 1235's group file, past a file size limit.
    void othersFileGetsItsBytesBackButNotItsTime()
    {
        if (::getuid() != 0)
            QSKIP("Only root may give files to other users");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(makeTree(dir.path(), {"team/ [mode 777]"}));
        const QString path = dir.filePath(QStringLiteral("team/seq.txt"));
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(writeBytes(path, kOld));
        QVERIFY(::chown(name.constData(), 1235, 2000) == 0);
        QVERIFY(::chmod(name.constData(), 0660) == 0);
        // 2001-09-09 01:46:40 UTC
        const timespec oldTimes[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), oldTimes, 0), 0);
        const ChildEnd end = inChild([&]() -> QByteArray {
            if (!becomeUser(1236, 1236, 2000))
                return "no user";
            FailingWrites limit(100);
            return saveOutcome(path, QByteArray(300, 'n'));
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QCOMPARE(end.said, QByteArray("refused: File too large"));
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(ownerOf(path), QStringLiteral("1235:2000"));
        QVERIFY(mtimeOf(path) > qint64(1000000000));
        QCOMPARE(names(dir.filePath(QStringLiteral("team"))), QStringList{QStringLiteral("seq.txt")});
    }

    // A save that must write into a file too large to hold its old
    // contents in memory (3 GB, with room for 512 MB more) is refused with
    // a reason and the file stays; the program goes on. The file is sparse
    // and the change of owner is refused, as on a share that maps root to
    // nobody.
    void hugeFileIsNotWrittenInPlace()
    {
        if (::getuid() != 0)
            QSKIP("Only root may give a file to another user");
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            QSKIP("No /proc to measure the address space with");
        const rlim_t inUse = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(::sysconf(_SC_PAGESIZE));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.bin"));
        const qint64 size = qint64(3) << 30;
        {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.write("old") == 3);
            QVERIFY(huge.resize(size));
        }
        QVERIFY(::chown(QFile::encodeName(path).constData(), 1235, 1235) == 0);
        const ChildEnd end = inChild([&]() -> QByteArray {
            const rlimit room{inUse + (rlim_t(512) << 20), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &room) != 0)
                return "no limit";
            Watch watch(dir.path());
            chownFailure = EPERM;
            return saveOutcome(path, QByteArray("new"));
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QCOMPARE(end.said, QByteArray("refused: The file is too large to be overwritten safely"));
        QCOMPARE(QFileInfo(path).size(), size);
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::ReadOnly));
        QCOMPARE(huge.read(4), QByteArray("old\0", 4));
        QCOMPARE(ownerOf(path), QStringLiteral("1235:1235"));
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("huge.bin")});
    }

    // User 1235 swaps their folder for a link to a folder of root's while
    // root saves their file (between two writes, as during a download):
    // the new file goes into the folder found at the start, keeps its owner
    // and rights, and nothing reaches the other folder, as with the
    // system's own open of the name at the start.
    void folderSwappedForALinkWhileSaving()
    {
        if (::getuid() != 0)
            QSKIP("Only root may give a folder to another user");
        const QStringList before{"shared/ [mode 777]", "shared/userdir/ [mode 755] [owner 1235]",
                                 "shared/userdir/notes.txt: old [mode 666] [owner 1235]", "rootonly/ [mode 755]"};
        const QStringList after{"rootonly/", "shared/", "shared/userdir -> ../rootonly", "shared/userdir.old/",
                                "shared/userdir.old/notes.txt: new"};
        QTemporaryDir dir;
        QTemporaryDir twin;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(twin.path()).constData(), 0755) == 0);
        QVERIFY(makeTree(dir.path(), before));
        QVERIFY(makeTree(twin.path(), before));
        const auto swap = [](const QString& root) {
            return inChild([&]() -> QByteArray {
                if (!becomeUser(1235, 1235, 1235))
                    return "no user";
                const QByteArray folder = QFile::encodeName(root + QStringLiteral("/shared/userdir"));
                if (::rename(folder.constData(), (folder + ".old").constData()) != 0 ||
                    ::symlink("../rootonly", folder.constData()) != 0)
                    return QByteArray(std::strerror(errno));
                return "swapped";
            });
        };

        core::SafeSave file(dir.filePath(QStringLiteral("shared/userdir/notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("ne"), qint64(2));
        QCOMPARE(swap(dir.path()).said, QByteArray("swapped"));
        QCOMPARE(file.write("w"), qint64(1));
        QVERIFY(file.commit());
        QCOMPARE(treeOf(dir.path()).join(QLatin1String(" | ")), after.join(QLatin1String(" | ")));
        const QString saved = dir.filePath(QStringLiteral("shared/userdir.old/notes.txt"));
        QCOMPARE(ownerOf(saved), QStringLiteral("1235:1235"));
        QCOMPARE(modeOf(saved), 0666);

        const QByteArray twinName = QFile::encodeName(twin.filePath(QStringLiteral("shared/userdir/notes.txt")));
        const int fd = ::open(twinName.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(swap(twin.path()).said, QByteArray("swapped"));
        QCOMPARE(::write(fd, "new", 3), ssize_t(3));
        ::close(fd);
        QCOMPARE(treeOf(twin.path()).join(QLatin1String(" | ")), after.join(QLatin1String(" | ")));
    }

    // A name that leads to another file of the same disk once the save
    // has found its target (just after the lookup, or while the new
    // contents are written) is refused, and that file stays; a file the
    // system made through a link to no file yet goes again.
    void nameLeadingToAnotherFileIsRefused_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("atLookup");
        QTest::addColumn<QString>("from");   // renamed onto to, at that moment
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("withoutProc");
        QTest::newRow("another file, just after the lookup")
            << QStringList{"file.txt: old", "other.txt: other"} << "file.txt" << true << "other.txt" << "file.txt"
            << QStringList{"file.txt: other"} << false;
        QTest::newRow("another file, while writing")
            << QStringList{"file.txt: old", "other.txt: other"} << "file.txt" << false << "other.txt" << "file.txt"
            << QStringList{"file.txt: other"} << false;
        // Removed and made again: the file system may give the new file the
        // old one's inode number.
        QTest::newRow("file removed and made again, while writing")
            << QStringList{"file.txt: old"} << "file.txt" << false << "" << "file.txt"
            << QStringList{"file.txt: other"} << false;
        QTest::newRow("new name, another file put there while writing")
            << QStringList{"other.txt: other"} << "new.txt" << false << "other.txt" << "new.txt"
            << QStringList{"new.txt: other"} << false;
        QTest::newRow("new name, a link put there while writing")
            << QStringList{"m.txt -> t.txt"} << "new.txt" << false << "m.txt" << "new.txt"
            << QStringList{"new.txt -> t.txt"} << false;
        QTest::newRow("link to no file yet turned to another file, just after the lookup")
            << QStringList{"l.txt -> new.txt", "m.txt -> other.txt", "other.txt: other"} << "l.txt" << true << "m.txt"
            << "l.txt" << QStringList{"l.txt -> other.txt", "other.txt: other"} << false;
        QTest::newRow("link to no file yet, its folder swapped for another just after the lookup")
            << QStringList{"l.txt -> sub/new.txt", "other/", "sub/"} << "l.txt" << true << "other/" << "sub"
            << QStringList{"l.txt -> sub/new.txt", "sub.old/", "sub/"} << false;
        QTest::newRow("link to no file yet turned to another file, without /proc")
            << QStringList{"l.txt -> new.txt", "m.txt -> other.txt", "other.txt: other"} << "l.txt" << true << "m.txt"
            << "l.txt" << QStringList{"l.txt -> other.txt", "other.txt: other"} << true;
    }
    void nameLeadingToAnotherFileIsRefused()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, name);
        QFETCH(bool, atLookup);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, after);
        QFETCH(bool, withoutProc);
        QTemporaryDir dir;
        QVERIFY(makeTree(dir.path(), before));
        const QString path = dir.filePath(name);
        // from onto to; no from: to removed and made again; a folder from:
        // to moved aside to "to.old" first.
        const auto move = [&] {
            const QByteArray target = QFile::encodeName(dir.filePath(to));
            if (from.endsWith(u'/')) {
                QCOMPARE(::rename(target.constData(), (target + ".old").constData()), 0);
                QCOMPARE(::rename(QFile::encodeName(dir.filePath(from.chopped(1))).constData(), target.constData()), 0);
            } else if (from.isEmpty()) {
                QCOMPARE(::unlink(target.constData()), 0);
                QVERIFY(writeBytes(dir.filePath(to), "other"));
            } else {
                QCOMPARE(::rename(QFile::encodeName(dir.filePath(from)).constData(), target.constData()), 0);
            }
        };
        core::SafeSaveTestSeams& seams = core::SafeSave::testSeams();
        QString reason;
        bool saved = true;
        if (atLookup) {
            seams.afterLookup = move;
            noProc = withoutProc;
            saved = core::saveFile(path, QByteArray("new"), &reason);
            noProc = false;
            seams.afterLookup = nullptr;
        } else {
            core::SafeSave save(path);
            QVERIFY(save.open(QIODevice::WriteOnly));
            QCOMPARE(save.write("new"), qint64(3));
            move();
            saved = save.commit();
            reason = save.errorString();
        }
        QCOMPARE(treeOf(dir.path()).join(QLatin1String(" | ")), after.join(QLatin1String(" | ")));
        QVERIFY(!saved);
        QCOMPARE(reason, QStringLiteral("The file was moved while it was being saved"));
    }

    // The system's rule for writing into an existing file in a sticky
    // folder (fs.protected_regular), at the level the save is told: level 1
    // refuses a file that is neither the saver's nor the folder owner's in a
    // folder open to all, level 2 also in one open to its group, level 0
    // nowhere. The folder is user 1234's; root saves.
    void stickyFolderRuleAtEachLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileOwner");
        QTest::addColumn<QString>("reason");   // empty: saved
        QTest::newRow("level 0, open to all, another user's file") << 0 << 01777 << 65534 << "";
        QTest::newRow("level 1, open to all, another user's file") << 1 << 01777 << 65534 << "Permission denied";
        QTest::newRow("level 1, open to its group, another user's file") << 1 << 01770 << 65534 << "";
        QTest::newRow("level 2, open to all, another user's file") << 2 << 01777 << 65534 << "Permission denied";
        QTest::newRow("level 2, open to its group, another user's file") << 2 << 01770 << 65534 << "Permission denied";
        QTest::newRow("level 2, open to all, not sticky, another user's file") << 2 << 0777 << 65534 << "";
        QTest::newRow("level 2, open to all, the folder owner's file") << 2 << 01777 << 1234 << "";
        QTest::newRow("level 2, open to its group, the saver's own file") << 2 << 01770 << 0 << "";
    }
    void stickyFolderRuleAtEachLevel()
    {
        QFETCH(int, level);
        QFETCH(int, folderMode);
        QFETCH(int, fileOwner);
        QFETCH(QString, reason);
        if (::getuid() != 0)
            QSKIP("Only root may give files to other users");
        QTemporaryDir dir;
        const QString pub = QStringLiteral("pub/ [mode %1] [owner 1234]").arg(folderMode, 0, 8);
        QVERIFY(makeTree(dir.path(), {pub, QStringLiteral("pub/x.bin: old [owner %1]").arg(fileOwner)}));
        core::SafeSave::testSeams().protectedRegular = level;
        QString said;
        const bool saved = core::saveFile(dir.filePath(QStringLiteral("pub/x.bin")), QByteArray("new"), &said);
        core::SafeSave::testSeams().protectedRegular = -1;
        QCOMPARE(said, reason);
        QCOMPARE(saved, reason.isEmpty());
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("pub/x.bin"))), QByteArray(saved ? "new" : "old"));
        QCOMPARE(ownerOf(dir.filePath(QStringLiteral("pub/x.bin"))), QStringLiteral("%1:%1").arg(fileOwner));
    }

    // A name the saver reaches from its working folder, though not by the
    // folder's full path (a folder above it is closed to the saver), is
    // saved as the system's own open saves it: a file there, and a link
    // there to no file yet. User 65534 saves in a 0777 folder inside a
    // 0700 folder of root's.
    void nameReachedOnlyFromTheWorkingFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("file") << "data.txt" << QStringList{"data.txt: new", "l.txt -> new.txt"};
        QTest::newRow("link to no file yet")
            << "l.txt" << QStringList{"data.txt: old", "l.txt -> new.txt", "new.txt: new"};
    }
    void nameReachedOnlyFromTheWorkingFolder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        if (::getuid() != 0)
            QSKIP("Only root may close a folder to another user");
        QTemporaryDir dir;
        QVERIFY(makeTree(dir.path(), {"outer/ [mode 700]", "outer/pub/ [mode 777]",
                                      "outer/pub/data.txt: old [mode 644] [owner 65534]",
                                      "outer/pub/l.txt -> new.txt"}));
        const QString pub = dir.filePath(QStringLiteral("outer/pub"));
        const ChildEnd end = inChild([&]() -> QByteArray {
            if (::chdir(QFile::encodeName(pub).constData()) != 0 || !becomeUser(65534, 65534, 65534))
                return "no user";
            ::umask(022);
            return saveOutcome(name, QByteArray("new"));
        });
        QCOMPARE(end.end, QStringLiteral("exit 0"));
        QCOMPARE(end.said, QByteArray("saved"));
        QCOMPARE(treeOf(pub).join(QLatin1String(" | ")), after.join(QLatin1String(" | ")));
        const QString saved =
            pub + (name == QLatin1String("l.txt") ? QStringLiteral("/new.txt") : QStringLiteral("/data.txt"));
        QCOMPARE(ownerOf(saved), QStringLiteral("65534:65534"));
        QCOMPARE(modeOf(saved), 0644);
    }

    // A save killed in the middle of its bytes (here after the first half
    // of 1 MB) leaves the folder as it was: the old file, nothing beside
    // it, where the file system has unnamed files.
    void killedSaveLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
        if (probe < 0)
            QSKIP(qPrintable(QStringLiteral("The file system here has no unnamed files (%1)")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        ::close(probe);
        const QString path = dir.filePath(QStringLiteral("old.bin"));
        QVERIFY(writeBytes(path, kOld));
        const ChildEnd end = inChild([&]() -> QByteArray {
            Watch watch(dir.path());
            killAtWrite = 2;
            const bool saved = core::saveFile(
                path,
                [](QIODevice& out) {
                    const QByteArray half(524288, 'n');
                    return out.write(half) == half.size() && out.write(half) == half.size();
                },
                nullptr);
            return saved ? "saved" : "refused";
        });
        QCOMPARE(end.end, QStringLiteral("signal 9"));
        QCOMPARE(names(dir.path()).join(QLatin1String(" | ")), QStringLiteral("old.bin"));
        QCOMPARE(fileBytes(path), kOld);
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
        QCOMPARE(plain.size(), qint64(10));
        QCOMPARE(plain.readAll(), QByteArray("[A]\r\nk=v\r\n"));

        // The definition files' reader.
        core::IniFile ini(fifo);
        QVERIFY(!ini.load());
        QCOMPARE(ini.errorString(), QStringLiteral("Not a regular file"));
        QVERIFY(!watchdog.fired());
    }

    // A file swapped for a named pipe between the check and the open is
    // refused as well, without waiting for a writer.
    void fileSwappedForAPipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.txt"));
        QVERIFY(writeBytes(path, QByteArray("[A]\r\nk=v\r\n")));
        FifoWatchdog watchdog(path);
        core::SafeSave::testSeams().afterLookup = [&] {
            QVERIFY(QFile::remove(path));
            QVERIFY(!makeFifo(path).isEmpty());
        };
        QString reason;
        QFile file(path);
        const bool opened = core::openForReading(file, &reason);
        core::SafeSave::testSeams().afterLookup = nullptr;
        QVERIFY(!watchdog.fired());
        QVERIFY(!opened);
        QCOMPARE(reason, QStringLiteral("Not a regular file"));
        QVERIFY(!file.isOpen());
        QCOMPARE(kindAt(path), QStringLiteral("fifo"));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
