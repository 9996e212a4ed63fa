#pragma once
// Saving and opening the user's files without losing data or hanging.
//
// A save replaces a file whole or not at all. QSaveFile alone does not
// promise that: with its write buffer, commit() moves the new file into
// place even when writing the buffer out failed (a full disk), and the old
// file is left empty or cut. SafeSave writes unbuffered, retries a short
// write until it either completes or fails with the system's reason, and
// on any failure drops the new file, so the old one stays byte for byte.
//
// An open refuses a path that is not a regular file before opening it:
// opening a named pipe waits until something writes into it, and a device
// may never end.

#include <QByteArrayView>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <functional>

class QFile;

namespace core {

// A file being saved. Writers write into it as into any QIODevice; every
// write goes out whole or fails. Nothing reaches the path until commit().
class SafeSave : public QIODevice {
public:
    explicit SafeSave(const QString& path);
    // An uncommitted save is dropped: the old file stays as it was.
    ~SafeSave() override;

    // mode must be WriteOnly. False: errorString() says why.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Puts the new file in place of the old one when every write went out
    // whole; otherwise drops it. False: errorString() holds the system's
    // reason, read before the new file was dropped.
    bool commit();
    // True once a write failed: every later write fails too.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(const QString& reason);

    QSaveFile m_file;
    bool m_failed = false;
};

// Replaces the file at path with bytes. False, with the reason in *reason,
// when it could not; the old file is then unchanged.
bool saveFile(const QString& path, QByteArrayView bytes, QString* reason);
// The same for content written in parts: write puts it into the device and
// returns false when it failed.
bool saveFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason);

// The reason a reader gives for a path that is not a regular file.
QString notRegularFileReason();
// True when path names no file at all, or a regular file (also through a
// link): it is checked without opening it.
bool mayOpen(const QString& path);
// Opens file read-only when its path passes mayOpen. False, with the
// reason in *reason (the system's, or notRegularFileReason()), otherwise.
bool openForReading(QFile& file, QString* reason);

} // namespace core
