// Expert Mode's files when the file system lets the user down: a save that
// fails (as on a full disk) keeps the old file, the caption and the unsaved
// flag and says why; a named pipe in Open is refused instead of freezing
// the program.

#include "i2c/expert/expert_windows.h"
#include "i2c/expert/frm_editors.h"
#include "i2c/expert/frm_message.h"
#include "shell/i2c/main_bench.h"
#include "widgets/file_faults.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

using namespace filefaults;
using i2c::TfrmMessage;

class TestExpertFileFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedSaveAndPipe()
    {
        MainBench b;
        QTemporaryDir dir;
        i2c::registerExpertWindows(b.frmMain->windowRegistry(), b.frmMain->bus());
        b.frmMain->buildDeviceMenu();
        b.frmMain->show();
        b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        QPointer<TfrmMessage> w = qobject_cast<TfrmMessage*>(b.frmMain->form(QStringLiteral("frmMessage")));
        QVERIFY(w);
        const QString caption = w->windowTitle();
        w->btnAddRow->click();
        QVERIFY(w->messagesChanged());
        const int rows = w->messageCount();

        const QByteArray old("old file\r\n");
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(path, old));
        b.services.clear();
        b.services.saveNames.enqueue(path);
        {
            FailingWrites failing;
            QVERIFY(failing.active());
            w->btnSave->click();
        }
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(path)});
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("old.txt")});
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->messagesChanged());

        const QString fifo = makeFifo(dir.filePath(QStringLiteral("pipe.txt")));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);
        b.services.clear();
        b.services.answers.enqueue(Services::Answer::No);   // "Save changes?"
        b.services.openNames.enqueue(fifo);
        w->btnOpen->click();
        QVERIFY(!watchdog.fired());
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->messageCount(), rows);
        QVERIFY(w->messagesChanged());
    }
};

QTEST_MAIN(TestExpertFileFaults)
#include "test_expert_file_faults.moc"
