#pragma once
// Saving and opening the user's files without losing data or hanging.
//
// A save replaces a file whole or not at all. QSaveFile alone does not
// promise that: with its write buffer, commit() moves the new file into
// place even when writing the buffer out failed (a full disk), it ignores
// a failed sync and renames anyway, and its working name (the target's
// name and a suffix) is too long for a name near the folder's limit. So
// SafeSave writes a working file of its own, with a short name in the
// target's folder: unbuffered, a short write retried until it completes or
// fails with the system's reason, then synced to the disk, and only then
// renamed over the old file. On any failure the working file goes and the
// old one stays byte for byte.
//
// Until it has its final rights the working file is its owner's alone, so
// that nobody opens the new contents of a private file while they are
// written; where the file system allows, it has no name until it is whole,
// so that a killed save leaves nothing behind.
//
// A save through a link replaces the file the name really leads to, found
// as the system's own open of the name for writing finds it (chains of
// links, links in linked folders, at most 40 links in all, and the
// system's rules for links and others' files in sticky folders), and keeps
// the links; where that open would refuse, the save refuses with the
// system's reason. The new file keeps the old one's permissions, except
// setuid and setgid, its access control list (or has none where it had
// none), and its owner and group where the system lets the saver give
// them; where the group cannot be kept, the saver's group gets no more
// than others. A file that did not exist gets what any new file there gets
// (the umask, or the folder's default access list). A target that exists
// and is not a regular file (a pipe, a device, a folder, a socket) is
// refused before anything is written: a rename would replace it.
//
// An open refuses a path that is not a regular file before opening it:
// opening a named pipe waits until something writes into it, and a device
// may never end.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

#include <sys/stat.h>

class QFile;

namespace core {

// A file being saved. Writers write into it as into any QIODevice; every
// write goes out whole or fails. Nothing reaches the path until commit().
class SafeSave : public QIODevice {
public:
    explicit SafeSave(const QString& path);
    // An uncommitted save is dropped: the old file stays as it was.
    ~SafeSave() override;

    // mode must be WriteOnly. False: errorString() says why (a target that
    // is not a regular file: notRegularFileReason()).
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Puts the new file in place of the old one when every write went out
    // whole and it reached the disk; otherwise drops it. False:
    // errorString() holds the system's reason, read before the new file
    // was dropped.
    bool commit();
    // True once the save failed (refused, or a write failed): every later
    // write fails too.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(const QString& reason);
    // Fails with the reason errno gives.
    void failWithErrno();
    // Closes and removes the working file, if any.
    void drop();
    // Gives the working file the old file's owner, group and rights, with
    // its access control list acl (empty: none). False, with errno set,
    // when the rights could not be given.
    bool giveRights(const struct stat& old, QByteArray acl);

    QString m_path;
    QByteArray m_target;    // the file replaced: m_path with its links followed
    QByteArray m_folder;    // m_target's folder, its links resolved
    QByteArray m_working;   // the new file's name until it is renamed; empty while it has none
    int m_fd = -1;
    bool m_failed = false;
};

// Replaces the file at path with bytes. False, with the reason in *reason,
// when it could not; the old file is then unchanged.
bool saveFile(const QString& path, QByteArrayView bytes, QString* reason);
// The same for content written in parts: write puts it into the device and
// returns false when it failed.
bool saveFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason);

// The reason a reader, and a save, give for a path that is not a regular file.
QString notRegularFileReason();
// The programs' one wording for a save that failed and for an open that
// was refused: Cannot write file "path". reason
QString cannotWriteText(const QString& path, const QString& reason);
// Cannot open file "path". reason
QString cannotOpenText(const QString& path, const QString& reason);
// True when path names no file at all, or a regular file (also through a
// link): it is checked without opening it.
bool mayOpen(const QString& path);
// Opens file read-only when its path passes mayOpen. False, with the
// reason in *reason (the system's, or notRegularFileReason()), otherwise.
bool openForReading(QFile& file, QString* reason);

} // namespace core
