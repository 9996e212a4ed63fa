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
// old one stays byte for byte; where the working file cannot be removed
// either, the reason says what it holds and where it is left.
//
// Until it has its final rights the working file is its owner's alone, so
// that nobody opens the new contents of a private file while they are
// written; where the file system allows, it has no name until it is whole,
// so that a save killed while it writes leaves nothing behind. It is named
// (".save-" and 8 hex digits, in the target's folder) only to be renamed:
// a save killed in the few calls from then to the end leaves it there
// with the new content; where the file system has no unnamed files, a save
// killed at any time after it was made leaves it with what was written.
//
// A save through a link replaces the file the name really leads to, found
// as the system's own open of the name for writing finds it (chains of
// links, links in linked folders, at most 40 links in all, and the
// system's rules for links and others' files in sticky folders), and keeps
// the links; where that open would refuse, the save refuses with the
// system's reason. The folder found then is held open to the end: the new
// file goes there or nowhere, and a name that no longer leads to the file
// found at the start is refused. The new file keeps the old one's
// permissions, except setuid and setgid, its access control list (or has
// none where it had none), its owner and its group. Where the system does
// not let the saver give it the old owner and group (another user's file,
// a group the saver is not in, root on a share that maps it to nobody, an
// owner outside the saver's user namespace),
// the save writes into the old file instead, as the system's own write
// does, once every byte is there: should that fail part-way, the old
// contents are written back (a save killed meanwhile leaves the file part
// new). So does a save of a file the saver may write in a folder where
// they may make no file. A file that did not exist gets what any new file
// there gets (the umask, or the folder's default access list), and does
// not replace a file made at its name meanwhile. On a file system with
// neither a no-replace rename nor links the save first makes the name its
// own with an empty file (0600), and two short windows remain: a file
// another program makes at the name just before the rename is replaced,
// and one made there just before a failed save removes its empty file is
// removed; a save killed between making the empty file and the rename
// leaves it at the name, beside the working file. A target that exists
// and is not a regular file (a pipe, a device, a folder, a socket) is
// refused before anything is written: a rename would replace it.
//
// An open refuses a path that is not a regular file before opening it:
// opening a named pipe waits until something writes into it, and a device
// may never end. It then opens without waiting and checks what it opened.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

#include <sys/stat.h>

class QFile;

namespace core {

// For tests only: what a test cannot bring about on a real system at the
// moment it matters. Inert unless set.
struct SafeSaveTestSeams {
    // Runs in open() once the target was found (an existing file, or the
    // place a link to no file yet leads to), before the save checks that
    // the name still leads to it; in openForReading() between the check of
    // the path and its open.
    std::function<void()> afterLookup;
    // The fs.protected_regular level the save applies; -1: the system's.
    int protectedRegular = -1;
};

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

    static SafeSaveTestSeams& testSeams();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    enum class Rights { Given, OwnerNotKept, Refused };

    void fail(const QString& reason);
    // Fails with the reason errno gives.
    void failWithErrno();
    // Closes and removes the working file, if any, and lets the folder go.
    void drop();
    // Closes and removes the working file alone. Where a failed save's
    // working file keeps its name, the reason adds what it holds and where.
    void dropWorking();
    // Gives the working file the old file's owner, group and rights, with
    // its access control list acl (empty: none). Refused: errno says why.
    Rights giveRights(QByteArray acl);
    // Switches to writing into the old file, held open, at commit.
    bool openInPlace();
    // False, failing, when the name no longer leads to the file found at the start.
    bool stillThere();
    bool commitReplace();
    bool commitInPlace();
    // Renames the new file to a name that held no file at the start,
    // failing where one was made there meanwhile.
    void placeNew();

    QString m_path;
    int m_dir = -1;         // the target's folder, held from the lookup on
    QByteArray m_name;      // the target's name in m_dir
    bool m_exists = false;  // a file was there at the start: m_old
    struct stat m_old {};
    int m_held = -1;        // m_old, held open (O_PATH) from the lookup on
    QByteArray m_folder;    // m_dir's path, as the lookup followed it
    QByteArray m_working;   // the new file's name in m_dir until it is renamed; empty while it has none
    enum class Holds { Nothing, Part, All };   // what the working file holds of the new content
    Holds m_holds = Holds::Nothing;
    int m_fd = -1;          // the new file
    int m_file = -1;        // the old file, when the save writes into it
    QByteArray m_data;      // what goes into the old file at commit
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
// Opens file read-only when its path passes mayOpen and what it opened is
// a regular file, on the descriptor it checked (file.fileName() is then
// empty). False, with the reason in *reason (the system's, or
// notRegularFileReason()), otherwise.
bool openForReading(QFile& file, QString* reason);

} // namespace core
