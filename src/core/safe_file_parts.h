#pragma once
// What the files of a save share: the save (safe_file.cpp) finds its target
// (safe_file_lookup.cpp), gives the new file the old one's rights
// (safe_file_rights.cpp), and writes either a working file renamed over the
// old one (safe_file_replace.cpp) or into the old file
// (safe_file_in_place.cpp). Not for use outside them.

#include "core/safe_file.h"

#include <QByteArray>
#include <QString>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace core::detail {

// The attribute in which the system keeps a file's access control list: a
// version, then entries of tag, permissions and id, little-endian
// (linux/posix_acl_xattr.h).
constexpr const char* kAccessAcl = "system.posix_acl_access";

// The name by which the system knows an open file: the link that names an
// unnamed file into its folder, and the path of what a descriptor leads to.
inline QByteArray descriptorPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

inline QString movedReason() { return QStringLiteral("The file was moved while it was being saved"); }

// The largest file a save writes into: its old contents are held in memory
// to be put back. The programs' own files are a few megabytes at most.
constexpr off_t kInPlaceLimit = off_t(64) << 20;

inline QString tooLargeReason() { return QStringLiteral("The file is too large to be overwritten safely"); }

inline bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

// Test seams, inert unless a test sets them.
SafeSaveTestSeams& seams();

// Where a save to a name goes: its folder, held open from the lookup on,
// and the name there; what stood there at the lookup.
struct Target {
    Descriptor dir;
    QByteArray name;
    QByteArray folder;   // its path, as the lookup followed it: where a reason says a file is left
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
QString findTarget(const QByteArray& name, Target* target, int tries = 3);

// The system's rule for opening an existing file to write in a sticky
// folder (fs.protected_regular): one that is neither the opener's nor the
// folder owner's is refused in a folder open to all, and at level 2 in one
// open to its group too. The save keeps the rule: it writes there as that
// open would.
bool refusedInStickyFolder(const struct stat& file, int folder);

// The access control list, as the system stores it (empty: none), of the
// file open as the path-only descriptor fd, name in folder dir: through
// /proc, or where there is none, through a descriptor opened to read it
// (the file found as fd, or no list). False, with errno set, when it cannot
// be read.
bool readAccessAcl(int fd, int dir, const QByteArray& name, QByteArray* acl);

// A short working name, so that a target whose name is as long as the
// folder allows can still be saved.
QByteArray workingName();

} // namespace core::detail
