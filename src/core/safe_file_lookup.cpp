// The lookup of a save's target: found as the system's own open of the
// name for writing finds it, its folder held open.

#include "core/safe_file_parts.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::detail {

namespace {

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

// The folder that holds the last name of path, as the system finds it.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The path of folder, given relative to the folder at path.
QByteArray below(const QByteArray& path, const QByteArray& folder)
{
    if (folder == ".")
        return path;
    return path.endsWith('/') ? path + folder : path + '/' + folder;
}

// The folder, held open, and the name there of what path leads to: every
// link on the way is followed by its text, from the folder that holds it,
// as the system follows it. *folder: that folder's path, as followed (a
// link's text taken from the link's folder). *entry: what stands there (no
// link). Empty reason: found. Run after the system's own open of path,
// which applied its rules to the same links; a path changed in between
// leads elsewhere, and the caller compares *entry with what that open
// found. With missing, a name that leads to no file yet is found too
// (*missing set).
QString follow(const QByteArray& path, Descriptor* dir, QByteArray* name, QByteArray* folder, struct stat* entry,
               bool* missing = nullptr)
{
    if (missing)
        *missing = false;
    QByteArray rest = path;
    Descriptor base;
    for (int links = 0;; ++links) {
        const int from = base.get() >= 0 ? base.get() : AT_FDCWD;
        *name = rest.mid(rest.lastIndexOf('/') + 1);
        if (name->isEmpty() || *name == "." || *name == "..") {
            // No file's name at the end. As for the system's own create, the
            // folders before the last name must be there first, or their
            // reason is the answer ("l/./" through a link to no folder).
            QByteArray last = rest;
            if (name->isEmpty())
                while (last.size() > 1 && last.endsWith('/'))
                    last.chop(1);
            const int held = ::openat(from, folderOf(last).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (held < 0)
                return qt_error_string(errno);
            ::close(held);
            if (missing && name->isEmpty())
                return qt_error_string(EISDIR);   // a link to "folder/": the system's create says so
            return movedReason();   // a folder: the system's open found a file
        }
        const int next = ::openat(from, folderOf(rest).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0)
            return qt_error_string(errno);
        base.reset(next);
        *folder = from == AT_FDCWD || rest.startsWith('/') ? folderOf(rest) : below(*folder, folderOf(rest));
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

} // namespace

QString findTarget(const QByteArray& name, Target* target, int tries)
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
        const QString reason = follow(name, &target->dir, &target->name, &target->folder, &there);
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
        target->folder = folder;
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
    QString reason = follow(name, &target->dir, &target->name, &target->folder, &there, &missing);
    if (!reason.isEmpty())
        return reason;
    if (!missing)
        return findTarget(name, target, tries - 1);   // made meanwhile
    if (seams().afterLookup)
        seams().afterLookup();
    // The name must still lead there.
    Descriptor again;
    QByteArray nameAgain;
    QByteArray folderAgain;
    struct stat held {};
    struct stat found {};
    reason = follow(name, &again, &nameAgain, &folderAgain, &there, &missing);
    if (!reason.isEmpty() || !missing || nameAgain != target->name || ::fstat(again.get(), &found) != 0 ||
        ::fstat(target->dir.get(), &held) != 0 || !sameFile(found, held)) {
        target->dir.reset();
        return reason.isEmpty() ? movedReason() : reason;
    }
    return QString();
}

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

} // namespace core::detail
