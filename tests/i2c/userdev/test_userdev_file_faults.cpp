// The User Definable Device's files when the file system lets the user
// down: a definition or text export whose writing fails (as on a full disk)
// keeps the old file and the unsaved state and says why; a named pipe in
// Open is refused instead of freezing the program.

#include "i2c/userdev/frm_long_i2c.h"
#include "i2c/userdev/userdev_windows.h"
#include "shell/i2c/main_bench.h"
#include "widgets/file_faults.h"

#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

using namespace filefaults;
using i2c::TfrmLongI2C;

namespace {

const QByteArray kOld("[Device Data]\r\nAddress=B4\r\nMaxRegister=0\r\nName=Old\r\n");

struct Fixture {
    MainBench bench;
    QTemporaryDir dir;
    QPointer<TfrmLongI2C> w;

    Fixture()
    {
        QSettings(TfrmLongI2C::mruOrganization(), TfrmLongI2C::mruApplication()).clear();
        i2c::registerUserDeviceWindows(bench.frmMain->windowRegistry(), bench.frmMain->bus());
        bench.frmMain->buildDeviceMenu();
        bench.frmMain->deviceItem(QStringLiteral("mnuCustom"))->trigger();
        w = qobject_cast<TfrmLongI2C*>(bench.frmMain->form(QStringLiteral("frmLongI2C")));
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

class TestUserdevFileFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Save (into the device's file) and the text export, over files whose
    // writing fails.
    void failedSavesKeepTheOldFiles()
    {
        Fixture f;
        QVERIFY(f.w);
        f.w->setCellText(0, QStringLiteral("12"));
        f.w->DeviceChanged = true;
        const QString def = f.path("old.def");
        const QString txt = f.path("old.txt");
        QVERIFY(writeBytes(def, kOld));
        QVERIFY(writeBytes(txt, kOld));
        f.w->CurrentFileName = def;
        f.bench.services.saveNames.enqueue(txt);
        bool saved = true;
        {
            FailingWrites failing;
            QVERIFY(failing.active());
            saved = f.w->mnuSaveClick();
            f.w->mnuSaveASCIIClick();
        }
        QVERIFY(!saved);
        QCOMPARE(f.bench.services.messages,
                 (QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(def),
                              QStringLiteral("Cannot write file \"%1\". File too large").arg(txt)}));
        QCOMPARE(fileBytes(def), kOld);
        QCOMPARE(fileBytes(txt), kOld);
        QCOMPARE(names(f.dir.path()), (QStringList{QStringLiteral("old.def"), QStringLiteral("old.txt")}));
        QVERIFY(f.w->DeviceChanged);
        QVERIFY(f.w->MruList.isEmpty());
    }

    // Save As and the text export onto named pipes are refused as saves,
    // before anything is written: the pipes stay, the device stays unsaved.
    void saveOntoPipeIsRefused()
    {
        Fixture f;
        f.w->DeviceChanged = true;
        const QString def = makeFifo(f.path("pipe.def"));
        const QString txt = makeFifo(f.path("pipe.txt"));
        QVERIFY(!def.isEmpty());
        QVERIFY(!txt.isEmpty());
        FifoWatchdog defWatchdog(def);
        FifoWatchdog txtWatchdog(txt);
        f.bench.services.saveNames.enqueue(def);
        f.bench.services.saveNames.enqueue(txt);
        QVERIFY(!f.w->mnuSaveAsClick());
        f.w->mnuSaveASCIIClick();
        QVERIFY(!defWatchdog.fired());
        QVERIFY(!txtWatchdog.fired());
        QCOMPARE(f.bench.services.messages,
                 (QStringList{QStringLiteral("Cannot write file \"%1\". Not a regular file").arg(def),
                              QStringLiteral("Cannot write file \"%1\". Not a regular file").arg(txt)}));
        QCOMPARE(names(f.dir.path()), (QStringList{QStringLiteral("pipe.def"), QStringLiteral("pipe.txt")}));
        QVERIFY(!QFileInfo(def).isFile());
        QVERIFY(!QFileInfo(txt).isFile());
        QVERIFY(f.w->DeviceChanged);
        QVERIFY(f.w->MruList.isEmpty());
    }

    void pipeIsRefused()
    {
        Fixture f;
        const QString caption = f.w->windowTitle();
        const QString fifo = makeFifo(f.path("pipe.def"));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);
        f.bench.services.openNames.enqueue(fifo);
        f.w->mnuLoadClick();
        QVERIFY(!watchdog.fired());
        QCOMPARE(f.bench.services.messages,
                 QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QCOMPARE(f.w->windowTitle(), caption);
        QVERIFY(f.w->CurrentFileName.isEmpty());
        QVERIFY(f.w->MruList.isEmpty());
    }
};

QTEST_MAIN(TestUserdevFileFaults)
#include "test_userdev_file_faults.moc"
