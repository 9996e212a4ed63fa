// The LED windows' files when the file system lets the user down: the
// SAA1064 data file and the PCA9685 register export whose writing fails (as
// on a full disk) keep the old file and say why; a named pipe in the
// SAA1064's Open is refused instead of freezing the program.

#include "chips/led/current_driver_windows.h"
#include "chips/led/frm_pca9685.h"
#include "chips/led/frm_saa1064.h"
#include "shell/i2c/window_bench.h"
#include "sim/pca9685.h"
#include "widgets/auto_write_box.h"
#include "widgets/file_faults.h"
#include "widgets/hex_edit.h"

#include <QComboBox>
#include <QTemporaryDir>

using namespace filefaults;

namespace {

// Checks the SAA1064 and PCA9685 windows when the file system fails them. A save or export made
// while writes fail must report the error through the bench services, keep the existing file byte
// for byte, and leave no other file in the temporary directory. The SAA1064 test also opens a
// named pipe. That open must be refused with a message without blocking, leave the caption as it
// was and put nothing on the bus. kOld is the content each old file starts with.
const QByteArray kOld("old file\r\n");

struct LedBench : WindowBench {
    QTemporaryDir dir;

    // The windows are registered before the device menu is built, and the simulated PCA9685 chips
    // are added only after plugging the adapter.
    LedBench()
    {
        i2c::registerCurrentDriverWindows(frmMain->windowRegistry(), frmMain->bus());
        i2c::registerPca9685Window(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        plugged = plug();
        sim::addPca9685BenchChips(adapter(), clock);
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

class TestLedFileFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saa1064DataFile()
    {
        LedBench b;
        auto* w = b.open<i2c::TfrmSAA1064>(QStringLiteral("mnuSAA1064"), QStringLiteral("frmSAA1064"));
        // With auto-write off, the enable box stays out of the bus traffic that the final sent()
        // check expects to be empty.
        w->chbEnabled->setAutoWrite(false);
        const QString caption = w->windowTitle();
        const QString old = b.path("old.mem");
        QVERIFY(writeBytes(old, kOld));
        b.services.saveNames.enqueue(old);
        {
            FailingWrites failing;
            QVERIFY(failing.active());
            w->mnuSaveAs->trigger();
        }
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(old)});
        QCOMPARE(fileBytes(old), kOld);
        // Seeing only old.mem shows that no temporary or partial file was left beside it.
        QCOMPARE(names(b.dir.path()), QStringList{QStringLiteral("old.mem")});

        const QString fifo = makeFifo(b.path("pipe.mem"));
        QVERIFY(!fifo.isEmpty());
        // If fired() stays false, the open did not hang on the pipe.
        FifoWatchdog watchdog(fifo);
        // This clears the earlier save message, so only the open error is compared.
        b.services.clear();
        b.services.openNames.enqueue(fifo);
        w->mnuOpen->trigger();
        QVERIFY(!watchdog.fired());
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(b.sent().empty());
    }

    void pca9685Export()
    {
        LedBench b;
        auto* w = b.open<i2c::TfrmPCA9685>(QStringLiteral("mnuPCA9685"), QStringLiteral("frmPCA9685"));
        w->edtAddress->setText(QStringLiteral("DA"));
        const QString old = b.path("old.txt");
        QVERIFY(writeBytes(old, kOld));
        b.services.saveNames.enqueue(old);
        {
            FailingWrites failing;
            QVERIFY(failing.active());
            w->mnuExport->trigger();
        }
        // These are the same expectations as the SAA1064 save: one error message, the old bytes
        // intact, and no extra file.
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(old)});
        QCOMPARE(fileBytes(old), kOld);
        QCOMPARE(names(b.dir.path()), QStringList{QStringLiteral("old.txt")});
    }
};

QTEST_MAIN(TestLedFileFaults)
#include "test_led_file_faults.moc"
