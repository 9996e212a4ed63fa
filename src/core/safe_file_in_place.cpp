// The second way of writing: into the old file, at commit, its old
// contents kept in memory to be put back.

#include "core/safe_file_parts.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

using namespace detail;

namespace {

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

bool SafeSave::openInPlace()
{
    // The new contents are collected and written into the old file only at
    // commit; the working file is not needed.
    dropWorking();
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

} // namespace core
