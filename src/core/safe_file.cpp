#include "core/safe_file.h"

#include <QFile>
#include <QFileInfo>

namespace core {

SafeSave::SafeSave(const QString& path) : m_file(path) {}

SafeSave::~SafeSave()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool SafeSave::open(OpenMode mode)
{
    if ((mode & ReadWrite) != WriteOnly || (mode & (Append | ExistingOnly))) {
        setErrorString(QStringLiteral("A save opens for writing only"));
        return false;
    }
    m_failed = false;
    // Unbuffered: a write that fails says so at once, with its reason,
    // instead of in the buffer flush that commit() does not check.
    if (!m_file.open(WriteOnly | Unbuffered)) {
        setErrorString(m_file.errorString());
        return false;
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

void SafeSave::fail(const QString& reason)
{
    m_failed = true;
    setErrorString(reason);
}

qint64 SafeSave::readData(char*, qint64) { return -1; }

qint64 SafeSave::writeData(const char* data, qint64 size)
{
    if (m_failed)
        return -1;
    qint64 done = 0;
    while (done < size) {
        // A short write reports no reason; the next one meets the failure itself.
        const qint64 n = m_file.write(data + done, size - done);
        if (n <= 0) {
            fail(m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                        : QStringLiteral("The file could not be written whole"));
            return -1;
        }
        done += n;
    }
    return size;
}

bool SafeSave::commit()
{
    if (!m_file.isOpen())
        return false;   // open() said why
    if (!m_failed && m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
    if (m_failed) {
        // The reason is kept above; the new file goes, the old one stays.
        m_file.cancelWriting();
        m_file.commit();
        QIODevice::close();
        return false;
    }
    const bool committed = m_file.commit();
    if (!committed)
        fail(m_file.errorString());
    QIODevice::close();
    return committed;
}

bool saveFile(const QString& path, QByteArrayView bytes, QString* reason)
{
    return saveFile(
        path, [bytes](QIODevice& out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); }, reason);
}

bool saveFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason)
{
    SafeSave file(path);
    const auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return refuse(file.errorString());
    // A writer that stopped on its own must not leave a cut file either:
    // the destructor drops the new file.
    if (!write(file))
        return refuse(file.failed() ? file.errorString() : QStringLiteral("The file could not be written whole"));
    if (!file.commit())
        return refuse(file.errorString());
    return true;
}

QString notRegularFileReason() { return QStringLiteral("Not a regular file"); }

bool mayOpen(const QString& path)
{
    // stat() only: opening a named pipe to look at it would already block.
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

bool openForReading(QFile& file, QString* reason)
{
    if (!mayOpen(file.fileName())) {
        if (reason)
            *reason = notRegularFileReason();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace core
