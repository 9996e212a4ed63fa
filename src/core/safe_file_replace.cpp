// The first way of writing: a working file in the target's folder, synced,
// then renamed over the old file (or to the name that held none).

#include "core/safe_file_parts.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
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

} // namespace

} // namespace detail

using namespace detail;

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

} // namespace core
