// The first way of writing: a working file in the target's folder, synced,
// then renamed over the old file (or to the name that held none).

#include "core/safe_file_parts.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace detail {

QByteArray workingName()
{
    return ".save-" + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

namespace {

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

// The empty file a save makes at a new file's name, exclusively, so that
// the name is its own until the new file is renamed over it. It is held
// open until then: while it is, its inode number cannot pass to a file
// another program makes at the name, so comparing the two tells them apart.
class Placeholder {
public:
    enum class At { Own, Other, Unknown };

    Placeholder(int dir, const QByteArray& name) : m_dir(dir), m_name(name) {}

    // False, with errno set, when it could not be made (EEXIST: the name is taken).
    bool make()
    {
        m_fd.reset(::openat(m_dir, m_name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        return m_fd.get() >= 0;
    }

    // What the name holds now: the placeholder, another file or none
    // (Other), or what cannot be told (Unknown, *error set).
    At at(int* error)
    {
        if (!m_known && ::fstat(m_fd.get(), &m_own) != 0) {
            *error = errno;
            return At::Unknown;
        }
        m_known = true;
        struct stat there {};
        if (::fstatat(m_dir, m_name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            return sameFile(there, m_own) ? At::Own : At::Other;
        if (errno == ENOENT)
            return At::Other;
        *error = errno;
        return At::Unknown;
    }

    // The save failed with error: the placeholder goes where the name is
    // proven to hold it still, and the reason says where that cannot be told.
    // A file another program puts at the name between the proof and the
    // removal goes with it: nothing here closes that window.
    QString drop(int error)
    {
        int unknown = 0;
        const At now = at(&unknown);
        if (now == At::Other || (now == At::Own && ::unlinkat(m_dir, m_name.constData(), 0) == 0))
            return qt_error_string(error);
        return QStringLiteral("%1; the empty file made at its name may be left there").arg(qt_error_string(error));
    }

private:
    int m_dir;
    QByteArray m_name;
    Descriptor m_fd;
    struct stat m_own {};
    bool m_known = false;
};

// Puts the file named from in folder dir at the name to, which held no
// file, where the file system has neither a no-replace rename nor hard
// links: to is made first, empty and exclusively, so that it is the save's
// own (a file made there meanwhile makes that fail and is left alone), and
// from is renamed over it while to still holds it. Should the rename
// fail, the placeholder goes again. Between the last check and the rename
// another program may still put a file at the name: only a no-replace
// rename or a link closes that window. Empty reason: placed.
QString placeOverOwnName(int dir, const QByteArray& from, const QByteArray& to)
{
    Placeholder placeholder(dir, to);
    if (!placeholder.make())
        return errno == EEXIST ? movedReason() : qt_error_string(errno);
    int error = 0;
    switch (placeholder.at(&error)) {
    case Placeholder::At::Other:
        return movedReason();   // not the save's own any more: left as it is
    case Placeholder::At::Unknown:
        return placeholder.drop(error);
    case Placeholder::At::Own:
        break;
    }
    if (::renameat(dir, from.constData(), dir, to.constData()) == 0)
        return QString();
    return placeholder.drop(errno);
}

} // namespace

} // namespace detail

using namespace detail;

bool SafeSave::commitReplace()
{
    // The new file must be on the disk before it replaces the old one: a
    // disk that fails the sync (full, or failing) may have lost what the
    // writes took.
    if (!m_failed) {
        m_holds = Holds::All;
        if (::fsync(m_fd) != 0)
            failWithErrno();
    }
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
    if (errno != EINVAL && errno != ENOSYS) {
        if (errno == EEXIST)
            fail(movedReason());
        else
            failWithErrno();
        return;
    }
    // A file system without that rename: a link fails just as well where
    // the name is taken.
    if (::linkat(m_dir, m_working.constData(), m_dir, m_name.constData(), 0) == 0) {
        if (::unlinkat(m_dir, m_working.constData(), 0) == 0)
            return;
        // The file is whole at its name; the working name is a second name
        // of it, left beside it. No silent success with that.
        const int error = errno;
        fail(QStringLiteral("The file was saved, but a second name of it, %1, could not be removed: %2")
                 .arg(QFile::decodeName(m_working), qt_error_string(error)));
        m_working.clear();
        return;
    }
    if (errno == EEXIST) {
        fail(movedReason());
        return;
    }
    // Nor hard links (EPERM, as such a file system answers).
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) {
        failWithErrno();
        return;
    }
    const QString refusal = placeOverOwnName(m_dir, m_working, m_name);
    if (!refusal.isEmpty())
        fail(refusal);
}

} // namespace core
