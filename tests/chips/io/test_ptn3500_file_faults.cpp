// The PCA9500 / PCA9501 window's data file when the file system lets the
// user down: Save As and Save whose writing fails (as on a full disk) keep
// the old file and the unsaved edits and say why; a named pipe in Open is
// refused instead of freezing the program.

#include "chips/io/frm_ptn3500.h"
#include "chips/io/io_windows.h"
#include "shell/i2c/window_bench.h"
#include "widgets/file_faults.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace filefaults;
using i2c::TfrmPTN3500;

namespace {

// The bytes old.mem holds before the failed Save As; the later byte-for-byte comparison shows the
// file was neither truncated nor partly overwritten.
const QByteArray kOld("old file\r\n");

// The bench registers the IO windows, builds the Device menu, shows the main window and plugs the
// adapter, but attaches no simulated chip, since these tests only touch files.
struct PtnBench : WindowBench {
    QTemporaryDir dir;

    PtnBench()
    {
        i2c::registerIoWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        frmMain->show();
        plugged = plug();
    }
    TfrmPTN3500* open() { return WindowBench::open<TfrmPTN3500>(QStringLiteral("mnuPCA9500"), QStringLiteral("frmPTN3500")); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

class TestPtn3500FileFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedSavesKeepTheOldFile()
    {
        PtnBench b;
        TfrmPTN3500* w = b.open();
        // Editing cell 5 makes the grid count as unsaved, which the failed saves must keep.
        QVERIFY(w->image().setData(w->image().hexIndex(5), QStringLiteral("5A")));
        QVERIFY(w->DataChanged());
        const QString caption = w->windowTitle();
        const QString old = b.path("old.mem");
        QVERIFY(writeBytes(old, kOld));

        // Save As over the old file.
        b.services.saveNames.enqueue(old);
        {
            // Writes fail only while this object lives, so the block ends before the checks and
            // later saves work normally.
            FailingWrites failing;
            QVERIFY(failing.active());
            w->mnuSaveAs->trigger();
        }
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(old)});
        QCOMPARE(fileBytes(old), kOld);
        // A failed Save As does not adopt the chosen name, so the caption and file name stay as
        // they were.
        QVERIFY(w->fileName().isEmpty());
        QVERIFY(w->DataChanged());
        QCOMPARE(w->windowTitle(), caption);

        // Save into the window's own file, written before.
        const QString board = b.path("board.mem");
        b.services.saveNames.enqueue(board);
        w->mnuSaveAs->trigger();
        QCOMPARE(w->fileName(), QFileInfo(board).absoluteFilePath());
        // The successful save's bytes are the reference that the failed Save below must leave
        // untouched.
        const QByteArray saved = fileBytes(board);
        QCOMPARE(saved.size(), 284);
        QVERIFY(w->image().setData(w->image().hexIndex(6), QStringLiteral("A5")));
        // Clearing the recorded services means the comparison below sees only the failed Save's
        // message.
        b.services.clear();
        {
            FailingWrites failing;
            w->mnuSave->trigger();
        }
        // The message names the absolute path because Save writes to the stored absolute file
        // name.
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large")
                                                      .arg(QFileInfo(board).absoluteFilePath())});
        QCOMPARE(fileBytes(board), saved);
        QVERIFY(w->DataChanged());
        // Only the two files remain, so a failed write leaves nothing beside them.
        QCOMPARE(names(b.dir.path()), (QStringList{QStringLiteral("board.mem"), QStringLiteral("old.mem")}));
    }

    void pipeIsRefused()
    {
        PtnBench b;
        TfrmPTN3500* w = b.open();
        // Filling the grid with 0x12 means any byte taken from the pipe would show at address 0.
        w->image().fillAll(0x12);
        const QString caption = w->windowTitle();
        const QString fifo = makeFifo(b.path("pipe.mem"));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);
        b.services.openNames.enqueue(fifo);
        w->mnuOpen->trigger();
        QVERIFY(!watchdog.fired());
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QCOMPARE(w->image().byte(0x00), uint8_t(0x12));
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->fileName().isEmpty());
        // A refused file sends nothing, unlike a good open with Auto Write on, which writes the
        // port.
        QVERIFY(b.sent().empty());
    }
};

QTEST_MAIN(TestPtn3500FileFaults)
#include "test_ptn3500_file_faults.moc"
