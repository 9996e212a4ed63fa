// The SPI program's files when the file system lets the user down: a save
// that fails (as on a full disk) keeps the old file and says why, a named
// pipe is refused instead of freezing the program, the flash window says
// when its file is empty, and a memory file that loads clears an earlier
// refusal's text.
#include "spi_bench.h"

#include "spi/expert/frm_editors.h"
#include "spi/expert/frm_message.h"
#include "spi/flash/frm_large_flash.h"
#include "spi/memory/spi_memory_window.h"
#include "widgets/file_faults.h"
#include "widgets/html_status_bar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace filefaults;

namespace {
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;
const QByteArray kOld("old file\r\n");

struct FaultBench : SpiBench {
    Plugged plugged;
    std::shared_ptr<sim::SpiMemory> flash;
    QTemporaryDir dir;

    FaultBench()
    {
        frmMain->show();
        flash = sim::makeSpiMemory("M25P16", clock);
        plugged = plug("FLTS", 0x1000, [this](sim::SimSpiAdapter& a) { a.attach(0, flash); });
    }

    template <class W>
    W* open(const char* item)
    {
        auto* w = qobject_cast<W*>(frmMain->launch(QString::fromLatin1(item)));
        QCoreApplication::processEvents();
        plugged.adapter->clearTranscript();
        services.clear();
        return w;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::vector<Bytes> sent() const { return plugged.adapter->sentPackets(); }
};
} // namespace

class TestSpiFileFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SpiBench::isolateSettings(); }

    // Save As over an existing file whose writing fails: the old file is
    // whole, the failure is said with the system's reason, the caption and
    // the changed flag stay. HEX is written in parts.
    void memorySaveFailureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("256-byte .mem") << "mnu2K" << "old.mem";
        QTest::newRow("256-byte .hex") << "mnu2K" << "old.hex";
        QTest::newRow("2 KB .mem") << "mnu16K" << "old.mem";
    }
    void memorySaveFailureKeepsTheOldFile()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        FaultBench b;
        auto* w = b.open<spi::SpiMemoryWindow>(qPrintable(item));
        QVERIFY(w);
        QVERIFY(w->image().setData(w->image().hexIndex(3), QStringLiteral("7")));
        QVERIFY(w->DataChanged());
        const QString caption = w->windowTitle();
        const QString path = b.dir.filePath(name);
        QVERIFY(writeBytes(path, kOld));

        b.services.saveNames.enqueue(path);
        bool saved = true;
        {
            FailingWrites failing;
            QVERIFY(failing.active());
            saved = w->mnuSaveAsClick();
        }
        QVERIFY(!saved);
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(path)});
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(b.dir.path()), QStringList{name});
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->DataChanged());
    }

    // A named pipe chosen in Open is refused before it is opened: the
    // window stays as it was (a .mem no longer gets the vague open failure).
    void memoryWindowRefusesAPipe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow(".mem") << "pipe.mem";
        QTest::newRow(".hex") << "pipe.hex";
    }
    void memoryWindowRefusesAPipe()
    {
        QFETCH(QString, name);
        FaultBench b;
        auto* w = b.open<spi::SpiMemoryWindow>("mnu2K");
        w->image().fillAll(0x12);
        const QString caption = w->windowTitle();
        const QString fifo = makeFifo(b.dir.filePath(name));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);
        b.services.openNames.enqueue(fifo);
        w->mnuOpenClick();
        QVERIFY(!watchdog.fired());
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QVERIFY(std::all_of(w->image().image().begin(), w->image().image().end(), [](uint8_t v) { return v == 0x12; }));
        QCOMPARE(w->windowTitle(), caption);
    }

    // The 256-byte window keeps the status text on Open; a file that loads
    // clears the text of the refusal before it.
    void loadedFileClearsAnEarlierRefusal()
    {
        FaultBench b;
        auto* w = b.open<spi::SpiMemoryWindow>("mnu2K");
        const QString bad = b.path("bad.hex");
        QVERIFY(writeBytes(bad, QByteArray(":10000000ZZ\r\n")));
        const QString good = b.path("good.hex");
        QVERIFY(writeBytes(good, QByteArray(":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n")));
        b.services.openNames.enqueue(bad);
        w->mnuOpenClick();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Invalid Hex File</FONT>"));
        b.services.openNames.enqueue(good);
        w->mnuOpenClick();
        QCOMPARE(b.bar().panelText(kMessage), QString());
        QCOMPARE(w->image().byte(0x0F), uint8_t(0x0F));
        QVERIFY(b.services.messages.isEmpty());
    }

    // Expert Mode: Save over a file whose writing fails keeps the file, the
    // caption and the flag; a pipe in Open is refused.
    void expertModeFiles()
    {
        FaultBench b;
        b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        QPointer<spi::TfrmMessage> w = qobject_cast<spi::TfrmMessage*>(b.frmMain->form(QStringLiteral("frmMessage")));
        QVERIFY(w);
        const QString caption = w->windowTitle();
        w->btnAddRow->click();
        QVERIFY(w->messagesChanged());
        const int rows = w->messageCount();
        const QString path = b.path("old.txt");
        QVERIFY(writeBytes(path, kOld));
        b.services.clear();
        b.services.saveNames.enqueue(path);
        {
            FailingWrites failing;
            w->btnSave->click();
        }
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot write file \"%1\". File too large").arg(path)});
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(names(b.dir.path()), QStringList{QStringLiteral("old.txt")});
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->messagesChanged());

        const QString fifo = makeFifo(b.path("pipe.txt"));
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

    // The flash window reads its file in Write All and Verify: a pipe is
    // refused when chosen, and when it took the chosen file's place.
    void flashWindowRefusesAPipe()
    {
        FaultBench b;
        auto* w = b.open<spi::TfrmLargeFlash>("mnu2M");
        const QString caption = w->windowTitle();
        const QString fifo = makeFifo(b.path("pipe.bin"));
        QVERIFY(!fifo.isEmpty());
        FifoWatchdog watchdog(fifo);
        b.services.openNames.enqueue(fifo);
        w->mnuOpenClick();
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fifo)});
        QCOMPARE(w->lblFileName->text(), QStringLiteral("-"));
        QCOMPARE(w->windowTitle(), caption);

        const QString path = b.path("fw.bin");
        QVERIFY(writeBytes(path, QByteArray(1000, '\x5A')));
        w->setFile(path);
        QVERIFY(QFile::remove(path));
        QVERIFY(!makeFifo(path).isEmpty());
        FifoWatchdog replaced(path);
        b.services.clear();
        w->btnWrite->click();
        w->btnVerify->click();
        QVERIFY(!replaced.fired());
        const QString refusal = QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path);
        QCOMPARE(b.services.messages, (QStringList{refusal, refusal}));
        QVERIFY(b.sent().empty());
        QCOMPARE(b.bar().panelText(kMessage), QString());
        QVERIFY(w->isEnabled());
    }

    // An empty data file: Write All and Verify say so and send nothing.
    void flashWindowWithAnEmptyFile()
    {
        FaultBench b;
        auto* w = b.open<spi::TfrmLargeFlash>("mnu2M");
        const QString path = b.path("empty.bin");
        QVERIFY(writeBytes(path, QByteArray()));
        b.services.openNames.enqueue(path);
        w->mnuOpenClick();
        QCOMPARE(w->lblFileSize->text(), QStringLiteral("0"));
        w->btnWrite->click();
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("The file \"%1\" is empty.\nNothing was sent.").arg(path)});
        w->btnVerify->click();
        QCOMPARE(b.services.messages,
                 (QStringList{QStringLiteral("The file \"%1\" is empty.\nNothing was sent.").arg(path),
                              QStringLiteral("The file \"%1\" is empty.\nNothing was verified.").arg(path)}));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Verification not completed</FONT>"));
        QVERIFY(b.sent().empty());

        // Filled after it was chosen: the length now counts.
        QVERIFY(writeBytes(path, QByteArray(64, '\x5A')));
        b.services.clear();
        w->btnWrite->click();
        QVERIFY(b.services.messages.isEmpty());
        QCOMPARE(w->lblFileSize->text(), QStringLiteral("64"));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QCOMPARE(b.flash->byte(0x3F), uint8_t(0x5A));
    }
};

QTEST_MAIN(TestSpiFileFaults)
#include "test_spi_file_faults.moc"
