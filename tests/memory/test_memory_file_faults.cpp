// The memory windows' files when the file system lets the user down: a save
// that fails (as on a full disk) keeps the old file and the unsaved edits
// and says why, a named pipe is refused instead of freezing the program,
// and a file that loads clears an earlier refusal's text.

#include "small_bench.h"

#include "widgets/file_faults.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

using namespace filefaults;
using i2c::MemoryWindow;

namespace {

const QByteArray kOld("old file\r\n");
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;

MemoryWindow* openWindow(SmallBench& b, const QString& item)
{
    auto* w = qobject_cast<MemoryWindow*>(b.frmMain->launch(item));
    QCoreApplication::processEvents();
    return w;
}

// The window's File > Save As.
bool saveAs(MemoryWindow* w)
{
    if (auto* small = qobject_cast<i2c::SmallMemoryWindow*>(w))
        return small->mnuSaveAsClick();
    return qobject_cast<i2c::LargeMemoryWindow*>(w)->mnuEESaveAsClick();
}

void openFile(MemoryWindow* w)
{
    if (auto* small = qobject_cast<i2c::SmallMemoryWindow*>(w))
        small->mnuOpenClick();
    else
        qobject_cast<i2c::LargeMemoryWindow*>(w)->mnuOpenClick();
}

} // namespace

class TestMemoryFileFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Save As over an existing file whose writing fails, in every format
    // (HEX is written in parts): no file is cut or emptied, the failure is
    // said with the system's reason, the caption and the changed flag stay.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("2 KB .mem") << "mnu16K" << "old.mem";
        QTest::newRow("2 KB .hex") << "mnu16K" << "old.hex";
        QTest::newRow("2 KB .bin") << "mnu16K" << "old.bin";
        QTest::newRow("2 KB .csv") << "mnu16K" << "old.csv";
        QTest::newRow("4 KB .mem") << "mnu4Kx8" << "old.mem";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        SmallBench b;
        QTemporaryDir dir;
        MemoryWindow* w = openWindow(b, item);
        QVERIFY(w);
        QVERIFY(w->image().setData(w->image().hexIndex(3), QStringLiteral("7")));
        QVERIFY(w->DataChanged());
        const QString caption = w->windowTitle();
        const QString path = dir.filePath(name);
        QVERIFY(writeBytes(path, kOld));

        b.services.saveNames.enqueue(path);
        bool saved = true;
        {
            FailingWrites failing;
            QVERIFY(failing.active());
            saved = saveAs(w);
        }
        QVERIFY(!saved);
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(path)});
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(dir.path()), QStringList{name});
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->DataChanged());
    }

    // "Save changes?" answered Yes whose save fails: the window stays with
    // its edits, and the file it would have replaced is whole.
    void failedSaveOnCloseKeepsTheWindow()
    {
        SmallBench b;
        QTemporaryDir dir;
        MemoryWindow* w = openWindow(b, QStringLiteral("mnu16K"));
        QVERIFY(w->image().setData(w->image().hexIndex(0x10), QStringLiteral("5A")));
        QPointer<MemoryWindow> alive(w);
        const QString path = dir.filePath(QStringLiteral("old.mem"));
        QVERIFY(writeBytes(path, kOld));

        b.services.answers.enqueue(Services::Answer::Yes);
        b.services.saveNames.enqueue(path);
        {
            FailingWrites failing;
            w->mnuCloseClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(alive);
        QCOMPARE(b.services.questions.size(), 1);
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(path)});
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(w->image().byte(0x10), uint8_t(0x5A));
        QVERIFY(w->DataChanged());
    }

    // A named pipe chosen in Open is refused before it is opened (which
    // would wait for a writer for good): the window stays as it was.
    void pipeIsRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("2 KB .mem") << "mnu16K" << "pipe.mem";
        QTest::newRow("2 KB .hex") << "mnu16K" << "pipe.hex";
        QTest::newRow("4 KB .bin") << "mnu4Kx8" << "pipe.bin";
    }
    void pipeIsRefused()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        SmallBench b;
        QTemporaryDir dir;
        MemoryWindow* w = openWindow(b, item);
        w->image().fillAll(0x12);
        const QString caption = w->windowTitle();
        const QString fifo = makeFifo(dir.filePath(name));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);

        b.services.openNames.enqueue(fifo);
        openFile(w);
        QVERIFY(!watchdog.fired());
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QVERIFY(std::all_of(w->image().image().begin(), w->image().image().end(), [](uint8_t v) { return v == 0x12; }));
        QCOMPARE(w->windowTitle(), caption);
    }

    // Save As onto a named pipe (the question "already exists" answered
    // Yes) is refused before anything is written: the pipe stays a pipe,
    // the edits stay unsaved, and the message says why.
    void saveOntoPipeIsRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("2 KB .bin") << "mnu16K" << "pipe.bin";
        QTest::newRow("4 KB .hex") << "mnu4Kx8" << "pipe.hex";
    }
    void saveOntoPipeIsRefused()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        SmallBench b;
        QTemporaryDir dir;
        MemoryWindow* w = openWindow(b, item);
        QVERIFY(w->image().setData(w->image().hexIndex(3), QStringLiteral("7")));
        const QString caption = w->windowTitle();
        const QString fifo = makeFifo(dir.filePath(name));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);

        b.services.saveNames.enqueue(fifo);
        QVERIFY(!saveAs(w));
        QVERIFY(!watchdog.fired());
        QCOMPARE(b.services.messages,
                 QStringList{QStringLiteral("Cannot write file \"%1\". Not a regular file").arg(fifo)});
        QVERIFY(QFileInfo(fifo).exists());
        QVERIFY(!QFileInfo(fifo).isFile());
        QCOMPARE(names(dir.path()), QStringList{name});
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->DataChanged());
    }

    // The 2 KB window shows a refused HEX file's text; a file that loads
    // afterwards clears it. A text that another operation wrote since
    // stays.
    void loadedFileClearsAnEarlierRefusal()
    {
        SmallBench b;
        QTemporaryDir dir;
        MemoryWindow* w = openWindow(b, QStringLiteral("mnu16K"));
        const QString bad = dir.filePath(QStringLiteral("bad.hex"));
        QVERIFY(writeBytes(bad, QByteArray(":10000000ZZ\r\n")));
        const QString good = dir.filePath(QStringLiteral("good.hex"));
        QVERIFY(writeBytes(good, QByteArray(":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n")));

        b.services.openNames.enqueue(bad);
        openFile(w);
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Invalid Hex File</FONT>"));
        b.services.openNames.enqueue(good);
        openFile(w);
        QCOMPARE(b.bar().panelText(kMessage), QString());
        QCOMPARE(w->image().byte(0x0F), uint8_t(0x0F));
        QCOMPARE(w->windowTitle(), good);

        b.services.openNames.enqueue(bad);
        openFile(w);
        const QString other = QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">Transmission successful</FONT>");
        b.bar().setPanelText(kMessage, other);
        b.services.openNames.enqueue(good);
        openFile(w);
        QCOMPARE(b.bar().panelText(kMessage), other);
        QVERIFY(b.services.messages.isEmpty());
    }
};

QTEST_MAIN(TestMemoryFileFaults)
#include "test_memory_file_faults.moc"
