// SPI Expert Mode opened from the Device menu of a real main window, sending
// to a flash on SSN0, nothing on SSN1 and a loopback slave on SSN2.
#include "spi_bench.h"

#include "core/spi_expert_file.h"
#include "spi/expert/frm_editors.h"
#include "spi/expert/frm_message.h"
#include "widgets/real_boxes.h"
#include "widgets/expert_editor_checks.h"
#include "widgets/window_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using spi::TfrmMessage;
using Fault = sim::SimSpiAdapter::Fault;
using core::spiexpert::MessageRecord;

namespace {

struct ExpertBench : SpiBench {
    Plugged a;
    QPointer<TfrmMessage> w;
    QTemporaryDir dir;

    ExpertBench()
    {
        frmMain->show();
        a = plug("EXPT", 0x1000, [this](sim::SimSpiAdapter& ad) {
            ad.attach(0, sim::makeSpiMemory("M25P128", clock));
            ad.attach(2, std::make_shared<sim::LoopbackSlave>());
        });
        frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        w = qobject_cast<TfrmMessage*>(frmMain->form(QStringLiteral("frmMessage")));
        a.adapter->clearTranscript();
    }

    void slaveSelect(int line)
    {
        QList<QAction*>{frmMain->mnuSSN0, frmMain->mnuSSN1, frmMain->mnuSSN2}[line]->trigger();
    }
    QString write(const QByteArray& bytes, const QString& name = "load.txt")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Loads a file the way a user does: through Open.
    void open(const QString& path)
    {
        services.openNames.enqueue(path);
        w->btnOpen->click();
    }
    // Messages as "delay,data" MOSI lines with empty MISO rows.
    void load(const QStringList& mosi, const QString& sequence = "01")
    {
        QByteArray file = "SPI Data File 2\r\n";
        for (const QString& line : mosi)
            file += line.toLatin1() + "\r\n,\r\n";
        file += "Sequence:" + sequence.toLatin1() + "\r\n";
        open(write(file));
        a.adapter->clearTranscript();
        services.clear();
    }
    std::vector<Bytes> sent() { return a.adapter->sentPackets(); }
    Bytes head(int n, int count) { return Bytes(w->record(n).begin(), w->record(n).begin() + count); }
    QStringList mosiData()
    {
        QStringList out;
        for (int n = 1; n <= w->messageCount(); ++n)
            out << w->mosiRow(n).DataString;
        return out;
    }
    QStringList misoData()
    {
        QStringList out;
        for (int n = 1; n <= w->messageCount(); ++n)
            out << w->misoRow(n).DataString;
        return out;
    }
};

// A click on `widget` as the window system delivers it: to its window.
using expertchecks::clickOn;

using expertchecks::inView;

bool isZero(const MessageRecord& r)
{
    return std::all_of(r.begin(), r.end(), [](uint8_t b) { return b == 0; });
}

QString bytesText(int n, const char* byte = "A5")
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QString::fromLatin1(byte);
    return parts.join(u',');
}

// A Send Continuously loop that a fault keeps going past `limit` waits is
// ended from outside (a failed send, then the toggle clicked in code), so
// that the test fails at once instead of at the suite's time-out. Called
// from the sleep hook; true once it had to.
struct Runaway {
    int waits = 0;
    int limit;
    bool tripped = false;
    explicit Runaway(int limit = 4) : limit(limit) {}
    bool check(ExpertBench& b)
    {
        if (++waits < limit || tripped)
            return tripped;
        tripped = true;
        b.a.adapter->injectFault(Fault::ShortSend, 1);
        b.w->btnSendContinuous->click();
        return true;
    }
};

// The Expert window's close box on its title bar, or its close mark in the
// main window's menu bar while it is maximised; in the main window's
// coordinates.
QPoint closeMark(ExpertBench& b)
{
    QMdiSubWindow* frame = b.w->subWindow();
    if (frame->isMaximized()) {
        QWidget* marks = b.frmMain->menuBar()->cornerWidget(Qt::TopRightCorner);
        QStyleOptionComplex option;
        option.initFrom(marks);
        option.subControls = QStyle::SC_MdiCloseButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiMinButton;
        const QRect r = marks->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiCloseButton, marks);
        return marks->mapTo(b.frmMain.get(), r.center());
    }
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = frame->windowFlags();
    bar.titleBarState = frame->windowState();
    bar.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const QRect r = frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, frame);
    return frame->mapTo(b.frmMain.get(), r.center());
}

// A click as the window system queues it while the program is busy: it
// reaches the button only when events are next processed.
void postClick(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

} // namespace

class TestSpiExpert : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { TfrmMessage::CopiedRow.reset(); }

    void opensFromDeviceMenu()
    {
        ExpertBench b;
        QVERIFY(b.w);
        QCOMPARE(b.w->windowTitle(), QStringLiteral("SPI Expert Mode"));
        b.settle();
        QVERIFY(b.w->subWindow()->isMaximized());
        QCOMPARE(b.w->messageCount(), 8);
        QCOMPARE(b.w->grdData->rowCount(), 16);
        QStringList headers;
        for (int c = 0; c < TfrmMessage::kColumns; ++c)
            headers << b.w->grdData->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"Msg #", "I/O", "Data", "Delay", "Notes"}));
        QCOMPARE(b.w->grdData->item(14, 0)->text(), QStringLiteral("8"));
        QCOMPARE(b.w->grdData->rowSpan(14, 0), 2);
        QCOMPARE(b.w->grdData->item(14, 1)->text(), QStringLiteral("MOSI"));
        QCOMPARE(b.w->grdData->item(15, 1)->text(), QStringLiteral("MISO"));
        QCOMPARE(b.w->edtRow->text(), QStringLiteral("Active Msg. = 1"));
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Idle"));
        QCOMPARE(b.w->sequence(), QStringLiteral("01,02,03,04,05,06,07,08,09,10"));
        QCOMPARE(b.w->lblTriggerOut->text(), QStringLiteral("GPIO4 ?"));
        QVERIFY(b.w->tlbTriggerOut->isVisible());
        QVERIFY(b.w->tlbTriggerIn->isHidden());
        QVERIFY(!b.w->messagesChanged());
        // Both rows of a message make it active.
        b.w->grdData->setCurrentCell(5, 2);
        QCOMPARE(b.w->RowPointer, 3u);
        QCOMPARE(b.w->edtRow->text(), QStringLiteral("Active Msg. = 3"));
        // Shown again, not opened twice; the input bar stays hidden.
        b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        QCOMPARE(b.frmMain->MDIChildCount(), 1);
        QVERIFY(b.w->tlbTriggerIn->isHidden());
        // A hex digit typed on the grid opens the editor; other keys do not.
        QTest::keyClick(b.w->grdData, Qt::Key_G);
        QVERIFY(!b.w->frmEditor());
        QTest::keyClick(b.w->grdData, Qt::Key_9);
        QVERIFY(b.w->frmEditor() && b.w->frmEditor()->isVisible());
        QVERIFY(b.w->messagesChanged());
        QCOMPARE(b.w->frmEditor()->windowTitle(), QStringLiteral("Message Editor - Msg # 3"));
    }

    // Send All on SSN2 over three messages: the packets, the MISO rows, the
    // one wait and the labels.
    void sendAllOnLoopback()
    {
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"0,9F,00,00,00", "250,01,02", "0,05,FF"});
        QStringList labelsWhileWaiting;
        b.services.sleepHook = [&](int) { labelsWhileWaiting << b.w->lblSending->text(); };
        b.w->btnSendAll->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x72, 0x00, 0x04, 0x9F, 0x00, 0x00, 0x00},
                                               {0x01, 0x72, 0x00, 0x02, 0x01, 0x02},
                                               {0x01, 0x72, 0x00, 0x02, 0x05, 0xFF}}));
        QCOMPARE(b.misoData(), (QStringList{"9F,00,00,00", "01,02", "05,FF"}));
        QCOMPARE(b.services.sleeps, QList<int>{250});
        QCOMPARE(labelsWhileWaiting, QStringList{"Sent Msg # 2"});
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Done"));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        QVERIFY(b.a.adapter->protocolErrors().empty());
        // Sending changes nothing that needs saving.
        QVERIFY(!b.w->messagesChanged());
    }

    // Send Message, Send All and Insert clicked during a message's 3 s delay
    // are dropped: the wire shows the one run, the grid keeps its messages.
    void clicksDuringRunAreDropped_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("Send All") << "btnSendAll";
        QTest::newRow("Send Sequence") << "btnSequence";
    }
    void clicksDuringRunAreDropped()
    {
        QFETCH(QString, start);
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"3000,01,02", "0,03"}, "01,02");
        bool disabledWhileWaiting = false;
        b.services.sleepHook = [&](int) {
            disabledWhileWaiting = !b.w->btnSendOne->isEnabled() && !b.w->btnAddRow->isEnabled();
            for (QWidget* button : {b.w->btnSendOne, b.w->btnSendAll, b.w->btnAddRow})
                postClick(button);
        };
        b.w->findChild<QToolButton*>(start)->click();
        b.services.sleepHook = nullptr;
        b.settle();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x72, 0x00, 0x02, 0x01, 0x02}, {0x01, 0x72, 0x00, 0x01, 0x03}}));
        QCOMPARE(b.services.sleeps, QList<int>{3000});
        QVERIFY(disabledWhileWaiting);
        QCOMPARE(b.w->messageCount(), 2);
        QCOMPARE(b.misoData(), (QStringList{"01,02", "03"}));
        QVERIFY(!b.w->messagesChanged());
        QVERIFY(b.w->btnSendAll->isEnabled());
    }

    // Send Continuously ended by a failed send: clicks on the locked
    // commands during its last pass are not carried out once they are free.
    void clicksDuringContinuousAreDropped()
    {
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"3000,01,02", "0,03"}, "01,02");
        Runaway runaway;
        b.services.sleepHook = [&](int) {
            if (runaway.check(b))
                return;
            b.a.adapter->injectFault(Fault::ShortSend, 1);
            for (QWidget* button : {b.w->btnSendOne, b.w->btnSendAll, b.w->btnAddRow})
                postClick(button);
        };
        b.w->btnSendContinuous->click();
        b.services.sleepHook = nullptr;
        QVERIFY(!runaway.tripped);
        b.settle();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x72, 0x00, 0x02, 0x01, 0x02}, {0x01}}));
        QCOMPARE(b.w->messageCount(), 2);
        QVERIFY(!b.w->sending() && b.w->btnSendAll->isEnabled());
    }

    // The flash on SSN0 answers its JEDEC id; MISO has one byte per MOSI byte.
    void jedecIdFromFlash()
    {
        ExpertBench b;
        b.load({"0,9F,00,00,00"});
        b.bar().setPanelText(0, QStringLiteral("kept"));
        b.w->selectMessage(1);
        b.w->btnSendOne->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x04, 0x9F, 0x00, 0x00, 0x00}}));
        QCOMPARE(b.w->misoRow(1).DataString, QStringLiteral("FF,20,20,18"));
        // Send One reports nothing.
        QCOMPARE(b.panel(0), QStringLiteral("kept"));
    }

    // The record table: count byte and bytes sent by length; the command
    // follows the slave select chosen when sending.
    void recordTable_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("count");
        const std::pair<int, int> cases[] = {{1, 1}, {60, 1}, {61, 2}, {124, 2}, {125, 3}, {129, 3}};
        for (auto [n, count] : cases)
            QTest::addRow("%d bytes", n) << n << count;
    }
    void recordTable()
    {
        QFETCH(int, n);
        QFETCH(int, count);
        ExpertBench b;
        b.load({"0," + bytesText(n)});  // read with SSN0: command 0x70
        QCOMPARE(b.head(1, 4), (Bytes{uint8_t(count), 0x70, 0x00, uint8_t(n)}));
        b.slaveSelect(1);
        b.w->btnSendAll->click();
        Bytes expected{uint8_t(count), 0x71, 0x00, uint8_t(n)};
        expected.insert(expected.end(), size_t(n), 0xA5);
        QCOMPARE(b.sent(), std::vector<Bytes>{expected});
        // Nothing on SSN1: the line reads high.
        QCOMPARE(b.w->misoRow(1).DataString, bytesText(n, "FF"));
        QVERIFY(b.a.adapter->protocolErrors().empty());
    }

    // Row operations as one table: grid text and records stay paired.
    void rowOperations_data()
    {
        QTest::addColumn<QStringList>("file");     // one "delay,data|miso" per message
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("onMiso");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("mosi");     // MOSI data per message after
        QTest::addColumn<QStringList>("miso");
        QTest::addColumn<QList<int>>("records");   // first MOSI byte per record, 0 = empty
        QTest::addColumn<int>("activeAfter");

        const QStringList three{"0,01|A1", "0,02|A2", "0,03|A3"};
        QTest::newRow("insert after 2 of 3") << three << 2 << true << "insert" << QStringList{"01", "02", "", "03"}
                                             << QStringList{"A1", "A2", "", "A3"} << QList<int>{1, 2, 0, 3} << 2;
        QTest::newRow("delete the last of 5") << QStringList{"0,01|", "0,02|", "0,03|", "0,04|", "0,05|"} << 5 << false
                                              << "delete" << QStringList{"01", "02", "03", "04"}
                                              << QStringList{"", "", "", ""} << QList<int>{1, 2, 3, 4} << 4;
        QTest::newRow("delete the first") << three << 1 << true << "delete" << QStringList{"02", "03"}
                                          << QStringList{"A2", "A3"} << QList<int>{2, 3} << 1;
        QTest::newRow("compact") << QStringList{"0,01|A1", "|FE", "0,03|A3"} << 3 << false << "compact"
                                 << QStringList{"01", "03"} << QStringList{"A1", "A3"} << QList<int>{1, 3} << 1;
        QTest::newRow("clear the MOSI row") << three << 2 << false << "clear" << QStringList{"01", "", "03"}
                                            << QStringList{"A1", "A2", "A3"} << QList<int>{1, 0, 3} << 2;
        QTest::newRow("clear the MISO row") << three << 2 << true << "clear" << QStringList{"01", "02", "03"}
                                            << QStringList{"A1", "", "A3"} << QList<int>{1, 2, 3} << 2;
        QTest::newRow("clear MISO rows") << three << 2 << false << "clearMiso" << QStringList{"01", "02", "03"}
                                         << QStringList{"", "", ""} << QList<int>{1, 2, 3} << 2;
        // Copy from message 1's MISO row, paste onto message 3 (MISO row current).
        QTest::newRow("copy MISO, paste") << three << 1 << true << "copyPaste" << QStringList{"01", "02", "A1"}
                                          << QStringList{"A1", "A2", "A3"} << QList<int>{1, 2, 0xA1} << 3;
    }
    void rowOperations()
    {
        QFETCH(QStringList, file);
        QFETCH(int, active);
        QFETCH(bool, onMiso);
        QFETCH(QString, operation);
        QFETCH(QStringList, mosi);
        QFETCH(QStringList, miso);
        QFETCH(QList<int>, records);
        QFETCH(int, activeAfter);
        ExpertBench b;
        b.slaveSelect(2);
        QByteArray bytes = "SPI Data File 2\r\n";
        for (const QString& m : file) {
            const QStringList parts = m.split(u'|');
            bytes += parts[0].toLatin1() + "\r\n," + parts[1].toLatin1() + "\r\n";
        }
        b.open(b.write(bytes));
        QCOMPARE(b.w->messageCount(), file.size());
        b.w->selectMessage(active, onMiso);
        TfrmMessage& w = *b.w;
        if (operation == u"insert")
            w.btnAddRow->click();
        else if (operation == u"delete")
            w.btnDeleteRow->click();
        else if (operation == u"compact")
            w.btnCompress->click();
        else if (operation == u"clear")
            w.btnClearRow->click();
        else if (operation == u"clearMiso")
            w.btnClearMISO->click();
        else {
            w.btnCopy->click();
            w.selectMessage(3, true);
            w.btnPaste->click();
        }
        QCOMPARE(b.mosiData(), mosi);
        QCOMPARE(b.misoData(), miso);
        for (int n = 1; n <= 64; ++n) {
            const int first = n <= records.size() ? records[n - 1] : 0;
            if (first == 0) {
                QVERIFY2(isZero(w.record(n)), qPrintable(QStringLiteral("record %1").arg(n)));
            } else {
                QCOMPARE(b.head(n, 5), (Bytes{1, 0x72, 0, 1, uint8_t(first)}));
            }
        }
        QCOMPARE(int(w.RowPointer), activeAfter);
        QCOMPARE(w.messagesChanged(), operation != u"clearMiso");
        // Fixed columns follow the rows.
        for (int n = 1; n <= w.messageCount(); ++n) {
            QCOMPARE(w.grdData->item(2 * n - 2, 0)->text(), QString::number(n));
            QCOMPARE(w.grdData->rowSpan(2 * n - 2, 0), 2);
            QCOMPARE(w.grdData->item(2 * n - 1, 1)->text(), QStringLiteral("MISO"));
        }
    }

    // Limits of the row tools: 64 messages, one message, paste before copy,
    // a paste of more than 129 bytes.
    void rowLimits()
    {
        ExpertBench b;
        TfrmMessage& w = *b.w;
        for (int i = 0; i < 70; ++i)
            w.btnAddRow->click();
        QCOMPARE(w.messageCount(), 64);
        for (int i = 0; i < 70; ++i)
            w.btnDeleteRow->click();
        QCOMPARE(w.messageCount(), 1);
        w.btnCompress->click();
        QCOMPARE(w.messageCount(), 1);

        b.services.answers.enqueue(Services::Answer::No);  // the rows added and deleted
        b.load({"0,06"});
        w.btnPaste->click();  // nothing copied yet
        QCOMPARE(w.mosiRow(1).DataString, QStringLiteral("06"));
        TfrmMessage::CopiedRow = core::spiexpert::TGridRecord{bytesText(130), "0", ""};
        w.btnPaste->click();
        QCOMPARE(b.services.messages.size(), 1);
        QCOMPARE(w.mosiRow(1).DataString, QStringLiteral("06"));
        QCOMPARE(b.head(1, 5), (Bytes{1, 0x70, 0, 1, 0x06}));
        QVERIFY(!w.messagesChanged());
    }

    // The sequence: entries in order, skips of numbers without a message or
    // that are no numbers, a delay that is no number waits nothing.
    void sendSequence()
    {
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"7,01", "x,02", "3,03"}, "03,01,99,ab,02");
        QStringList labels;
        b.services.sleepHook = [&](int) { labels << b.w->lblSending->text(); };
        b.w->btnSequence->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x72, 0, 1, 0x03}, {1, 0x72, 0, 1, 0x01}, {1, 0x72, 0, 1, 0x02}}));
        QCOMPARE(b.services.sleeps, (QList<int>{3, 7}));
        QCOMPARE(labels, (QStringList{"Idle", "Sending Msg # 3"}));
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Sending Msg # 2"));

        b.load({"0,01"}, "03,01,99");
        b.w->btnSequence->click();
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Sending Msg # 99"));
    }

    // Failures: a short send ends Send All with 255; a short reply counts as
    // 255 and leaves the MISO row; nothing to send leaves the status panel.
    void failures()
    {
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"0,01", "0,02", "0,03"});
        b.a.adapter->injectFault(Fault::ShortSend, 3);
        b.w->btnSendAll->click();
        QCOMPARE(int(b.sent().size()), 1);
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Idle"));

        b.a.adapter->clearTranscript();
        b.bar().setPanelText(0, QString());
        b.a.adapter->injectFault(Fault::EmptyReply);
        b.w->btnSendAll->click();
        QCOMPARE(int(b.sent().size()), 1);
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(b.misoData(), (QStringList{"", "", ""}));

        b.w->btnSendAll->click();
        QCOMPARE(b.misoData(), (QStringList{"01", "02", "03"}));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));

        // New without changes: eight empty messages, nothing to send.
        b.w->btnNew->click();
        QCOMPARE(b.w->messageCount(), 8);
        b.a.adapter->clearTranscript();
        b.bar().setPanelText(0, QStringLiteral("kept"));
        b.w->btnSendAll->click();
        QVERIFY(b.sent().empty());
        QCOMPARE(b.panel(0), QStringLiteral("kept"));
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Done"));
    }

    // Send Continuously: stopped by a click, by a failed send, or by a close
    // request (stop, then close); the other commands are locked meanwhile.
    void continuous_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("passes");
        QTest::newRow("stop click") << "click" << 2;
        QTest::newRow("short send") << "fail" << 2;
        QTest::newRow("close request") << "close" << 2;
    }
    void continuous()
    {
        QFETCH(QString, how);
        QFETCH(int, passes);
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"10,01"}, "01");
        b.w->grdDataDblClick();
        b.w->frmEditor()->close();  // something to save
        int sleeps = 0;
        bool locked = true;
        Runaway runaway(5);
        b.services.sleepHook = [&](int) {
            if (runaway.check(b))
                return;
            ++sleeps;
            locked = locked && !b.w->btnSendAll->isEnabled() && !b.w->btnOpen->isEnabled() &&
                     !b.w->btnAddRow->isEnabled() && !b.w->mnuPasteRow->isEnabled() &&
                     b.w->btnSendContinuous->isEnabled() && b.w->sending();
            if (sleeps == 2) {
                if (how == u"click")
                    QMetaObject::invokeMethod(b.w->btnSendContinuous, &QToolButton::click, Qt::QueuedConnection);
                else if (how == u"close")
                    QMetaObject::invokeMethod(b.w->subWindow(), &QMdiSubWindow::close, Qt::QueuedConnection);
                else
                    b.a.adapter->injectFault(Fault::ShortSend, 1);
            }
        };
        b.services.answers.enqueue(Services::Answer::No);  // "Save changes?" on close
        b.w->btnSendContinuous->click();
        QVERIFY(!runaway.tripped);
        QCOMPARE(int(b.sent().size()), passes + (how == u"fail" ? 1 : 0));
        QVERIFY(locked);
        QCOMPARE(b.w->btnSendContinuous->text(), QStringLiteral("Send Continuously"));
        QVERIFY(!b.w->sending());
        if (how == u"close") {
            b.settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!b.w);
            QCOMPARE(b.services.questions.size(), 1);
            return;
        }
        QVERIFY(b.w->btnSendAll->isEnabled() && b.w->mnuPasteRow->isEnabled());
        // A sequence with nothing to send stops at once instead of spinning.
        b.w->setSequence(QStringLiteral("05"));
        b.a.adapter->clearTranscript();
        bool spun = false;
        QTimer::singleShot(3000, b.w->btnSendContinuous, [&] {
            spun = true;
            b.w->btnSendContinuous->click();
        });
        b.w->btnSendContinuous->click();
        QVERIFY(!spun);
        QVERIFY(b.sent().empty());
        QCOMPARE(b.w->btnSendContinuous->text(), QStringLiteral("Send Continuously"));
    }

    // A long delay: Stop clicked during it through the main window, as the
    // window system delivers it, the main window closed, or the Expert
    // window's own close (its close box, its close mark while maximised,
    // Ctrl+F4, Ctrl+W) ends the loop before the next message; a close then
    // closes the program or the Expert window. CTest runs this test under
    // xcb too, whose platform binds only Ctrl+W to Close.
    void continuousEndsDuringDelay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("Stop") << "Stop" << false;
        QTest::newRow("program closed") << "program" << false;
        QTest::newRow("close box") << "close box" << false;
        QTest::newRow("close mark, maximised") << "close box" << true;
        QTest::newRow("Ctrl+F4") << "Ctrl+F4" << false;
        QTest::newRow("Ctrl+W") << "Ctrl+W" << false;
    }
    void continuousEndsDuringDelay()
    {
        QFETCH(QString, how);
        QFETCH(bool, maximised);
        ExpertBench b;
        b.frmMain->resize(1100, 760);
        b.slaveSelect(2);
        b.load({"60000,01", "0,02"}, "01,02");
        if (maximised)
            b.w->subWindow()->showMaximized();
        else
            b.w->subWindow()->showNormal();
        b.settle();
        QWindow* window = b.frmMain->windowHandle();
        QToolButton* toggle = b.w->btnSendContinuous;
        const QPoint at = toggle->mapTo(b.frmMain.get(), toggle->rect().center());
        Runaway runaway;
        b.services.sleepHook = [&](int) {
            if (runaway.check(b))
                return;
            if (how == u"program")
                b.frmMain->close();
            else if (how == u"Stop")
                QTest::mouseClick(window, Qt::LeftButton, {}, at);
            else if (how == u"Ctrl+F4")
                QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
            else if (how == u"Ctrl+W")
                QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
            else
                QTest::mouseClick(window, Qt::LeftButton, {}, closeMark(b));
        };
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QVERIFY2(!runaway.tripped, "the loop went on");
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x72, 0, 1, 0x01}}));
        QCOMPARE(b.services.sleeps, QList<int>{60000});
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (how == u"program") {
            QVERIFY(!b.w);
            QVERIFY(!b.frmMain->isVisible());
            return;
        }
        QVERIFY(b.frmMain->isVisible());
        if (how != u"Stop") {
            QVERIFY(!b.w);
            return;
        }
        QCOMPARE(toggle->text(), QStringLiteral("Send Continuously"));
        QVERIFY(!b.w->sending() && b.w->btnSendAll->isEnabled());
    }

    // The file of the example: read, shown, sent, saved back byte for byte.
    void openAndSaveExample()
    {
        ExpertBench b;
        b.slaveSelect(1);
        const QByteArray example = "SPI Data File 2\r\n0,06,Comments: write enable\r\n,FF\r\n5,05,FF\r\n,FF,02\r\n"
                                   "Sequence:01,02\r\n";
        const QString path = b.write(example, QStringLiteral("example.txt"));
        b.open(path);
        QCOMPARE(b.services.openDialogs.last().title, QStringLiteral("Open data file"));
        QCOMPARE(b.services.openDialogs.last().filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
        QCOMPARE(b.w->windowTitle(), QStringLiteral("example.txt"));
        QCOMPARE(b.w->messageCount(), 2);
        QCOMPARE(b.w->mosiRow(1), (core::spiexpert::TGridRecord{"06", "0", "write enable"}));
        QCOMPARE(b.w->misoRow(2).DataString, QStringLiteral("FF,02"));
        QCOMPARE(b.head(2, 7), (Bytes{1, 0x71, 0, 2, 0x05, 0xFF, 0x00}));
        QVERIFY(isZero(b.w->record(3)));
        QCOMPARE(b.w->sequence(), QStringLiteral("01,02"));

        const QString copy = b.dir.filePath(QStringLiteral("copy.txt"));
        b.services.saveNames.enqueue(copy);
        b.w->btnSave->click();
        QCOMPARE(b.services.saveDialogs.last().filter, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
        QCOMPARE(b.services.saveDialogs.last().defaultSuffix, QStringLiteral("txt"));
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), example);
        QCOMPARE(b.w->windowTitle(), QStringLiteral("copy.txt"));

        // A message line whose notes hold "//" is skipped; the rows after it
        // pair up one row off.
        b.open(b.write("SPI Data File 2\r\n0,06,Comments: a // b\r\n,FF\r\n5,05\r\n", QStringLiteral("slash.txt")));
        QCOMPARE(b.mosiData(), QStringList{"FF"});
        QCOMPARE(b.misoData(), QStringList{"05"});
    }

    // A refused file (wrong header, too much data, too many rows, a delay
    // above 60000 ms however many digits) leaves the window as it was:
    // grid, records, sequence, caption and the flag.
    void refusedFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("header case") << QByteArray("spi data file 2\r\n0,06\r\n");
        QTest::newRow("130 bytes") << QByteArray("SPI Data File 2\r\n0," + bytesText(130).toLatin1() + "\r\n");
        QTest::newRow("129 rows") << QByteArray("SPI Data File 2\r\n" + QByteArray("0,06\r\n").repeated(129));
        QTest::newRow("delay 60001") << QByteArray("SPI Data File 2\r\n60001,06\r\n,FF\r\n");
        QTest::newRow("delay 0000060001") << QByteArray("SPI Data File 2\r\n0000060001,06\r\n,FF\r\n");
        QTest::newRow("delay 4000000000") << QByteArray("SPI Data File 2\r\n4000000000,06\r\n,FF\r\n");
    }
    void refusedFile()
    {
        QFETCH(QByteArray, file);
        ExpertBench b;
        b.load({"0,01", "0,02"}, "02,01");
        b.w->grdDataDblClick();
        b.w->frmEditor()->close();
        QVERIFY(b.w->messagesChanged());
        const auto before = b.w->record(2);
        b.services.answers.enqueue(Services::Answer::No);
        b.open(b.write(file, QStringLiteral("bad.txt")));
        QCOMPARE(b.panel(0), QStringLiteral("Invalid Text File"));
        QCOMPARE(b.w->windowTitle(), QStringLiteral("load.txt"));
        QVERIFY(b.w->messagesChanged());
        QCOMPARE(b.mosiData(), (QStringList{"01", "02"}));
        QCOMPARE(b.w->sequence(), QStringLiteral("02,01"));
        QVERIFY(b.w->record(2) == before);
    }

    // "Save changes?": Yes with the save cancelled or failing keeps the work
    // in New, Open and Close; the close box asks as Close does.
    void unsavedWorkIsKept()
    {
        ExpertBench b;
        TfrmMessage& w = *b.w;
        b.load({"0,01"}, "01");
        w.btnAddRow->click();
        QVERIFY(w.messagesChanged());

        b.services.answers.enqueue(Services::Answer::Yes);  // save dialog cancelled
        w.btnNew->click();
        QCOMPARE(b.services.questions.last().text, QStringLiteral("Save changes?"));
        QVERIFY(b.services.questions.last().withCancel);
        QCOMPARE(w.messageCount(), 2);

        b.services.answers.enqueue(Services::Answer::Yes);
        b.services.saveNames.enqueue(b.dir.filePath(QStringLiteral("no/such/folder/x.txt")));  // fails
        const int opens = b.services.openDialogs.size();
        w.btnOpen->click();
        QVERIFY(!b.services.questions.last().withCancel);
        QCOMPARE(b.services.openDialogs.size(), opens);
        QCOMPARE(b.services.messageKinds.last(), Services::BoxKind::Error);
        QCOMPARE(w.messageCount(), 2);
        QCOMPARE(w.windowTitle(), QStringLiteral("load.txt"));
        QVERIFY(w.messagesChanged());

        b.services.answers.enqueue(Services::Answer::Yes);
        w.btnClose->click();
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.w);

        b.services.answers.enqueue(Services::Answer::Cancel);
        b.w->subWindow()->close();  // the close box
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.w);
        QCOMPARE(b.services.questions.size(), 4);

        // No to New drops the list but keeps the flag.
        b.services.answers.enqueue(Services::Answer::No);
        w.btnNew->click();
        QCOMPARE(w.messageCount(), 8);
        QVERIFY(w.messagesChanged());
        QCOMPARE(w.sequence(), QStringLiteral("01"));

        // Yes with a save that works: saved, then reset.
        const QString path = b.dir.filePath(QStringLiteral("saved.txt"));
        b.services.answers.enqueue(Services::Answer::Yes);
        b.services.saveNames.enqueue(path);
        w.btnNew->click();
        QVERIFY(QFile::exists(path));
        QVERIFY(!w.messagesChanged());
        QCOMPARE(w.windowTitle(), QStringLiteral("saved.txt"));

        // Nothing changed: New sets the caption back, Close asks nothing.
        w.btnNew->click();
        QCOMPARE(w.windowTitle(), QStringLiteral("SPI Expert Mode"));
        const int asked = b.services.questions.size();
        w.btnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b.w);
        QCOMPARE(b.services.questions.size(), asked);
    }

    // The message editor works on the record; every close commits.
    void messageEditor()
    {
        ExpertBench b;
        TfrmMessage& w = *b.w;
        w.selectMessage(2, true);  // the MISO row edits its message
        w.grdDataDblClick();
        spi::TfrmEditor* e = w.frmEditor();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->windowTitle(), QStringLiteral("Message Editor - Msg # 2"));
        QCOMPARE(e->size(), QSize(777, 272));
        QCOMPARE(e->spnBytes->value(), 1);
        QCOMPARE(e->byteCell(0), QStringLiteral("FF"));
        QCOMPARE(e->edtDelay->value(), 0);
        e->btnClose->click();
        QVERIFY(!e->isVisible());
        QCOMPARE(w.mosiRow(2), (core::spiexpert::TGridRecord{"FF", "0", ""}));
        QCOMPARE(b.head(2, 6), (Bytes{0x01, 0x70, 0x00, 0x01, 0xFF, 0x00}));

        w.grdDataDblClick();
        e->spnBytes->stepBy(2);
        QCOMPARE(e->grdWrite->columnCount(), 3);
        QCOMPARE(e->byteCell(2), QStringLiteral("FF"));
        e->setByteCell(0, QStringLiteral(""));    // empty: FF
        e->setByteCell(1, QStringLiteral("5"));   // one digit: 05
        e->setByteCell(2, QStringLiteral(" ab"));  // trimmed
        e->edtDelay->setValue(250);
        e->edtComments->setText(QStringLiteral("read id"));
        e->close();
        QCOMPARE(e->byteCell(1), QStringLiteral("05"));
        QCOMPARE(w.mosiRow(2), (core::spiexpert::TGridRecord{"FF,05,AB", "250", "read id"}));
        QCOMPARE(b.head(2, 7), (Bytes{0x01, 0x70, 0x00, 0x03, 0xFF, 0x05, 0xAB}));

        // It shows the record's bytes, whatever the grid text says.
        w.grdData->item(2, 2)->setText(QStringLiteral("00"));
        w.grdDataDblClick();
        QCOMPARE(e->spnBytes->value(), 3);
        QCOMPARE(e->byteCell(2), QStringLiteral("AB"));
        QCOMPARE(e->edtDelay->value(), 250);
        e->spnBytes->stepBy(-2);
        e->close();
        QCOMPARE(b.head(2, 5), (Bytes{0x01, 0x70, 0x00, 0x01, 0xFF}));

        // Leaving a byte column pads it with 00.
        w.grdDataDblClick();
        e->spnBytes->stepBy(1);
        e->setByteCell(0, QString());
        e->grdWrite->setCurrentCell(0, 0);
        e->grdWrite->setCurrentCell(0, 1);
        QCOMPARE(e->byteCell(0), QStringLiteral("00"));
        e->close();
        QCOMPARE(b.head(2, 6), (Bytes{0x01, 0x70, 0x00, 0x02, 0x00, 0xFF}));
    }

    void sequenceEditor_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("refused");
        QTest::newRow("gaps and zeros") << QStringList{"3", "", "12", "0", "7", "00"} << "03,12,07" << false;
        QTest::newRow("above 64") << QStringList{"3", "65"} << "09,02" << true;
        QTest::newRow("none") << QStringList{"", "0"} << "" << false;
    }
    void sequenceEditor()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, sequence);
        QFETCH(bool, refused);
        ExpertBench b;
        b.load({"0,01"}, "09,02");
        b.w->edtSequenceDblClick();
        spi::TfrmSequenceEditor* e = b.w->frmSequenceEditor();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->cell(0)->text(), QStringLiteral("09"));
        QCOMPARE(e->cell(1)->text(), QStringLiteral("02"));
        e->cell(1)->clear();
        for (int i = 0; i < cells.size(); ++i)
            e->cell(i)->setText(cells[i]);
        e->btnClose->click();
        QCOMPARE(b.w->sequence(), sequence);
        QCOMPARE(e->isVisible(), refused);
        QVERIFY(!b.w->messagesChanged());
        if (refused)
            QCOMPARE(b.services.messages.last(), QStringLiteral("The maximum Msg #\nis 64 in the Sequencer"));
    }

    // A pasted entry (the key filter passes only digits, a paste gets past
    // it) that names no message is refused with a message, never dropped
    // from the sequence: the editor stays open, the cell keeps it, a key
    // that is no digit is still dropped, nothing is stored, and Send
    // Sequence sends every step the sequence held.
    void sequenceEditorRefusesPastedEntry_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("below 1") << QStringLiteral("-5") << QStringLiteral("The maximum Msg #\nis 64 in the Sequencer");
        QTest::newRow("no number") << QStringLiteral("3a") << QStringLiteral("'3a' is not a valid integer value");
    }
    void sequenceEditorRefusesPastedEntry()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"0,01", "0,02", "0,03"}, "01,02,03");
        b.w->edtSequenceDblClick();
        spi::TfrmSequenceEditor* e = b.w->frmSequenceEditor();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QCOMPARE(e->cell(2)->text(), QStringLiteral("03"));
        e->cell(2)->setFocus();
        e->cell(2)->selectAll();
        QCOMPARE(e->focusWidget(), e->cell(2));
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(e->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        e->cell(3)->setFocus();
        QTest::keyClick(e->windowHandle(), 'x');  // dropped
        QTest::keyClick(e->windowHandle(), '2');
        QCOMPARE(e->cell(2)->text(), pasted);
        QCOMPARE(e->cell(3)->text(), QStringLiteral("2"));
        b.services.clear();
        // The box belongs to the editor: while it is open the editor is the
        // active window.
        b.services.ownerActiveWhileModal(*b.frmMain);
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // Close, the default button
        b.services.whileModal = nullptr;
        QCOMPARE(b.services.messages, QStringList{message});
        QVERIFY(b.services.ownerWasActive);
        QVERIFY(e->isVisible());
        // The editor is in front again, over the main window, at the cell.
        QCOMPARE(e->windowHandle()->transientParent(), b.frmMain->windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), e);
        QCOMPARE(QApplication::focusWidget(), e->cell(2));
        QCOMPARE(e->grdSequencer->currentColumn(), 2);
        QCOMPARE(e->cell(2)->text(), pasted);
        QCOMPARE(b.w->sequence(), QStringLiteral("01,02,03"));
        b.a.adapter->clearTranscript();
        b.w->btnSequence->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x72, 0, 1, 0x01}, {1, 0x72, 0, 1, 0x02}, {1, 0x72, 0, 1, 0x03}}));
    }

    // After a refusal the Message Editor is in front again at the refused
    // byte (55 of 60, out of view at first; a paste gets "3G" past the key
    // filter), current, focused and in view, so that typing mends it. The
    // box belongs to the editor, not to the main window, which the window
    // system would bring forward over the Sequence Editor; that one stays
    // open.
    void messageEditorBackAtRefusedByte()
    {
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"0," + bytesText(60, "11")}, "01");
        b.w->edtSequenceDblClick();
        spi::TfrmSequenceEditor* other = b.w->frmSequenceEditor();
        b.w->grdData->setCurrentCell(0, 1);
        b.w->grdDataDblClick();
        spi::TfrmEditor* e = b.w->frmEditor();
        QVERIFY(e && QTest::qWaitForWindowActive(e));
        QCOMPARE(e->spnBytes->value(), 60);
        e->setByteCell(54, QStringLiteral("3G"));
        clickOn(e->grdWrite->viewport());  // the focus elsewhere: on a byte in view
        QVERIFY(!inView(*e->grdWrite, 54));
        b.services.clear();
        b.services.ownerActiveWhileModal(*b.frmMain);
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // Close Editor, the default button
        b.services.whileModal = nullptr;
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("'3G' is not a valid hexadecimal value.")});
        QCOMPARE(b.services.messageOwners, (QList<const QWidget*>{e}));
        QVERIFY(b.services.ownerWasActive);
        QVERIFY(e->isVisible() && other->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), e);
        QCOMPARE(QApplication::focusWidget(), e->grdWrite);
        QCOMPARE(e->grdWrite->currentColumn(), 54);
        QVERIFY(inView(*e->grdWrite, 54));
        QTest::keyClick(e->windowHandle(), 'a');
        QTest::keyClick(e->windowHandle(), 'b');
        QCOMPARE(e->byteCell(54), QStringLiteral("AB"));
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // confirms the cell
        QTRY_COMPARE(QApplication::focusWidget(), e->grdWrite);
        b.services.clear();
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);
        QCOMPARE(b.services.messages, QStringList{});
        QVERIFY(!e->isVisible());
        b.a.adapter->clearTranscript();
        b.w->btnSendOne->click();
        QByteArray wire = QByteArray::fromHex("0172003C") + QByteArray(60, '\x11');
        wire[4 + 54] = '\xAB';
        QCOMPARE(b.sent().size(), size_t(1));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.sent()[0].data()), qsizetype(b.sent()[0].size())), wire);
    }

    // A refused sequence cell that the user scrolled out of view (65 typed
    // into cell 40, the grid scrolled back, Close clicked) is current,
    // focused and in view after the box, which belongs to the Sequence
    // Editor; the Message Editor stays open.
    void sequenceEditorBackAtRefusedCell()
    {
        ExpertBench b;
        b.slaveSelect(2);
        b.load({"0,01", "0,02", "0,03"}, "01,02,03");
        expertchecks::sequenceEditorBackAtRefusedCell(b);
        if (QTest::currentTestFailed())
            return;
        b.a.adapter->clearTranscript();
        b.w->btnSequence->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x72, 0, 1, 0x01},
                                               {1, 0x72, 0, 1, 0x02},
                                               {1, 0x72, 0, 1, 0x03},
                                               {1, 0x72, 0, 1, 0x02}}));
    }

    // Under a window manager a refusal box brings forward only the editor
    // it belongs to: the other editor stays over the main window. After the
    // box the refusing editor is active at the refused cell.
    void refusalLeavesTheOtherEditor_data()
    {
        QTest::addColumn<bool>("sequenceRefuses");
        QTest::newRow("Message Editor refuses") << false;
        QTest::newRow("Sequence Editor refuses") << true;
    }
    void refusalLeavesTheOtherEditor()
    {
        if (!windowmanager::present())
            QSKIP("runs under a window manager");
        QFETCH(bool, sequenceRefuses);
        ExpertBench b;
        b.load({"0,01"}, "01");
        expertchecks::refusalLeavesTheOtherEditor(b, sequenceRefuses);
    }

    // A pasted cell is read whole by the cell rule; Send Sequence sends
    // what was stored.
    void sequenceEditorTakesWholePaste_data()
    {
        expertchecks::wholePasteRows({QByteArray::fromHex("0172000101"), QByteArray::fromHex("0172000102"),
                                      QByteArray::fromHex("0172000103"), QByteArray::fromHex("017200010C"),
                                      QByteArray::fromHex("0172000140")});
    }
    void sequenceEditorTakesWholePaste()
    {
        ExpertBench b;
        b.slaveSelect(2);
        QStringList mosi;
        for (int n = 1; n <= 64; ++n)
            mosi << QString::asprintf("0,%02X", n);
        b.load(mosi, "01,02,03");
        expertchecks::wholePaste(b);
    }

    // The editors go with their window and never write into the next one.
    void editorsGoWithTheirWindow()
    {
        ExpertBench b;
        b.w->grdDataDblClick();
        QPointer<spi::TfrmEditor> editor = b.w->frmEditor();
        b.w->edtSequenceDblClick();
        QPointer<spi::TfrmSequenceEditor> seq = b.w->frmSequenceEditor();
        QVERIFY(editor && seq);
        b.bar().setPanelText(0, QStringLiteral("kept"));
        b.services.answers.enqueue(Services::Answer::No);
        b.w->btnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b.w && !editor && !seq);
        // Closing leaves the status panel as the last send left it.
        QCOMPARE(b.panel(0), QStringLiteral("kept"));
        b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        auto* again = qobject_cast<TfrmMessage*>(b.frmMain->form(QStringLiteral("frmMessage")));
        QVERIFY(again && !again->frmEditor() && again->mosiRow(1).isEmpty());
        QVERIFY(again->tlbTriggerIn->isHidden());
    }

    void triggerAndInputPin()
    {
        ExpertBench b;
        b.slaveSelect(2);  // carries no slave select
        b.w->btnTriggerHigh->click();
        QVERIFY(b.a.adapter->triggerHigh());
        QCOMPARE(b.w->lblTriggerOut->text(), QStringLiteral("GPIO4 High"));
        b.w->btnTriggerLow->click();
        QVERIFY(!b.a.adapter->triggerHigh());
        QCOMPARE(b.w->lblTriggerOut->text(), QStringLiteral("GPIO4 Low"));
        b.a.adapter->setInputPin(false);
        b.w->btnRead->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0xC2, 0x3F}, {1, 0xC2, 0x2F}, {1, 0x83}}));
        QCOMPARE(b.w->lblTrigger->text(), QStringLiteral("Input Low"));
        QVERIFY(b.w->lblTrigger->styleSheet().contains(QStringLiteral("green")));
        b.a.adapter->injectFault(Fault::EmptyReply);
        b.w->btnRead->click();
        QVERIFY(b.w->lblTrigger->styleSheet().contains(QStringLiteral("yellow")));
        // The label changes before the transfer, whatever its outcome.
        b.a.adapter->injectFault(Fault::FailSend);
        b.w->btnTriggerHigh->click();
        QCOMPARE(b.w->lblTriggerOut->text(), QStringLiteral("GPIO4 High"));
        QVERIFY(b.a.adapter->protocolErrors().empty());
    }
};

QTEST_MAIN(TestSpiExpert)
#include "test_spi_expert.moc"
