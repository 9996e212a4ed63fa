// A long run keeps its window in front: while it runs the user switches to
// another program and back (or the window manager takes Alt+F4 on its way),
// and the running window stays the active child, the focus never goes to
// another child, and its outcome stands in the message panel at the end.
// Coming back from another program after an operation leaves its outcome
// in the panel too. An operation started from the keyboard gives the focus
// back to the control that had it. CTest runs this test on the offscreen
// platform and, where a virtual X server is at hand, under xcb without and
// with a window manager; there the other program is another X client.
#include "app/program_bench.h"
#include "app/sim_bench.h"
#include "memory/large_memory_window.h"
#include "spi/flash/frm_large_flash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// Another program's window: activating it takes the activation from the
// main window, as a click on another X client does.
struct OtherProgram {
    QWidget window;
    OtherProgram()
    {
        window.setWindowTitle(QStringLiteral("another program"));
        window.setGeometry(40, 40, 240, 120);
    }
    void takeActivation()
    {
        window.show();
        window.activateWindow();
        window.raise();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }, 3000))
            qWarning("the other program did not become active");
    }
};

// The user leaves the program for another one and comes back: under X11 to
// another X client (a process of its own), elsewhere to a window of this
// process that is none of the program's windows.
class AwayAndBack {
public:
    explicit AwayAndBack(QWidget& main) : m_main(main) {}
    ~AwayAndBack()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(3000);
        }
    }

    // Empty, or what went wrong.
    QString leave()
    {
        if (QGuiApplication::platformName() != u"xcb") {
            m_inProcess.takeActivation();
        } else {
            m_client.start(QStringLiteral(OTHER_CLIENT), {});
            // A sanitizer build on a busy machine starts slowly.
            if (!m_client.waitForStarted(10000))
                return QStringLiteral("the other client did not start");
            if (!QTest::qWaitFor([this] { return m_client.readAllStandardOutput().contains("active") ||
                                                 m_client.state() == QProcess::NotRunning; },
                                 10000) ||
                m_client.state() == QProcess::NotRunning)
                return QStringLiteral("the other client did not become active");
        }
        if (!QTest::qWaitFor([this] { return !m_main.isActiveWindow(); }, 5000))
            return QStringLiteral("the main window stayed active");
        settleEvents();
        return {};
    }

    QString comeBack()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.closeWriteChannel();
            m_client.waitForFinished(5000);
        }
        if (QGuiApplication::platformName() == u"xcb") {
            // The X server takes a focus request only with a time no older
            // than the other client's; a property change brings this
            // program a fresh one, as a click on its window would.
            const QString title = m_main.windowTitle();
            m_main.setWindowTitle(title + u' ');
            m_main.setWindowTitle(title);
            QTest::qWait(100);
        }
        m_main.activateWindow();
        if (!QTest::qWaitFor([this] { return m_main.isActiveWindow(); }, 5000))
            return QStringLiteral("the main window did not become active again");
        settleEvents();
        return {};
    }

private:
    QWidget& m_main;
    OtherProgram m_inProcess;
    QProcess m_client;
};

QPushButton* buttonOf(QWidget* window, const QString& nameOrCaption)
{
    if (auto* named = window->findChild<QPushButton*>(nameOrCaption))
        return named;
    for (auto* button : window->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == nameOrCaption)
            return button;
    return nullptr;
}

struct Seen {
    QString activeChild;
    QString focusChild;
    bool mainActive = false;
    QString panelBefore;
    QString panelAfter;
};

QString childOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub->windowTitle();
    return QStringLiteral("none");
}

} // namespace

class TestRunInFront : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // While the run goes on, the user activates another program and then
    // the main window again; or the window manager takes Alt+F4 (the main
    // window loses the keyboard, gets its close and the keyboard back).
    void runningWindowStaysInFront_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("closeAsked");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("I2C 64 KB EEPROM beside PCA9536, Write All")
            << false << "write" << false << "Transmission successful";
        QTest::newRow("I2C 64 KB EEPROM beside PCA9536, Verify finds a difference")
            << false << "verify" << false << "Verification Error";
        QTest::newRow("I2C 64 KB EEPROM beside PCA9536, Write All fails")
            << false << "fail" << false << "Data not acknowledged";
        QTest::newRow("I2C 64 KB EEPROM beside PCA9536, Write All, Alt+F4")
            << false << "write" << true << "";
        QTest::newRow("SPI 16 MB flash beside Expert Mode, Write All")
            << true << "write" << false << "SPI Transmission Complete";
        QTest::newRow("SPI 16 MB flash beside Expert Mode, Write All, Alt+F4")
            << true << "write" << true << "";
    }
    void runningWindowStaysInFront()
    {
        QFETCH(bool, spi);
        QFETCH(QString, operation);
        QFETCH(bool, closeAsked);
        QFETCH(QString, outcome);
        ProgramBench b(spi);
        QTemporaryDir dir;
        QPushButton* button = nullptr;
        if (spi) {
            app::populateSpiBench(*b.spiAdapter.adapter, b.spi->clock);
            b.main->deviceItem(QStringLiteral("mnuExpert"))->trigger();
            settleEvents();
            auto* flash = qobject_cast<spi::TfrmLargeFlash*>(b.main->launch(QStringLiteral("N16Mx8128Mb1")));
            QVERIFY(flash);
            QFile file(dir.filePath(QStringLiteral("fw.bin")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(64 * 1024, char(0x5A)));
            file.close();
            flash->setFile(file.fileName());
            button = flash->btnWrite;
        } else {
            app::populateI2cBench(*b.i2cAdapter.adapter, b.i2c->clock);
            b.main->deviceItem(QStringLiteral("mnuPCA9536"))->trigger();
            settleEvents();
            auto* eeprom = qobject_cast<i2c::LargeMemoryWindow*>(b.main->launch(QStringLiteral("mnu64Kx8")));
            QVERIFY(eeprom);
            button = operation == u"verify" ? eeprom->btnVerify : eeprom->btnWrite;
            if (operation == u"fail")
                b.i2cAdapter.adapter->injectFault(sim::SimI2cAdapter::Fault::NackData, 3);
        }
        settleEvents();
        QPointer<QMdiSubWindow> runningSub = b.main->mdiArea()->activeSubWindow();
        QVERIFY(runningSub);
        const QString running = runningSub->windowTitle();
        QCOMPARE(childOf(button), running);

        // At the run's first pump.
        OtherProgram other;
        QList<Seen> seen;
        QTimer::singleShot(0, b.main, [&] {
            const QString panelBefore = b.main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage);
            other.takeActivation();
            if (closeAsked)
                QCoreApplication::postEvent(b.main->windowHandle(), new QCloseEvent);
            b.main->activateWindow();
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == b.main; }, 3000))
                qWarning("the main window did not become active again");
            settleEvents();
            seen << Seen{childOf(b.main->mdiArea()->activeSubWindow()), childOf(QApplication::focusWidget()),
                         QApplication::activeWindow() == b.main, panelBefore,
                         b.main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage)};
        });
        b.click(button);

        if (closeAsked) {
            // The close follows the run.
            QVERIFY(!b.main->isVisible());
        } else {
            QCOMPARE(b.main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage), outcome);
            QCOMPARE(childOf(b.main->mdiArea()->activeSubWindow()), running);
            QCOMPARE(childOf(QApplication::focusWidget()), running);
        }
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].mainActive);
        QCOMPARE(seen[0].activeChild, running);
        QCOMPARE(seen[0].focusChild, running);
        // What the run shows meanwhile ("Verifying...please wait") stands.
        QCOMPARE(seen[0].panelAfter, seen[0].panelBefore);
    }

    // After an operation the user goes to another program and comes back:
    // the outcome still stands in the message panel. Another child coming to
    // the front still clears it.
    void outcomeStaysWhenTheProgramComesBack_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("I2C PCA9536, Write All")
            << false << true << "mnuPCA9574" << "mnuPCA9536" << "Write All" << "Transmission successful";
        QTest::newRow("I2C PCA9536 with no chip, Write All")
            << false << false << "mnuPCA9574" << "mnuPCA9536" << "Write All" << "Address not acknowledged";
        QTest::newRow("I2C 64 KB EEPROM, Verify")
            << false << true << "mnuPCA9574" << "mnu64Kx8" << "btnVerify" << "Verification Error";
        QTest::newRow("SPI 25xx512, Write All")
            << true << true << "mnu16Byte" << "mnu64Kx8" << "btnWrite" << "SPI Transmission Complete";
    }
    void outcomeStaysWhenTheProgramComesBack()
    {
        QFETCH(bool, spi);
        QFETCH(bool, chips);
        QFETCH(QString, beside);
        QFETCH(QString, item);
        QFETCH(QString, button);
        QFETCH(QString, outcome);
        ProgramBench b(spi);
        if (chips && spi)
            app::populateSpiBench(*b.spiAdapter.adapter, b.spi->clock);
        else if (chips)
            app::populateI2cBench(*b.i2cAdapter.adapter, b.i2c->clock);
        QVERIFY(b.main->launch(beside));
        QPointer<QMdiSubWindow> besideSub = b.main->mdiArea()->activeSubWindow();
        QWidget* window = b.main->launch(item);
        QVERIFY(window);
        settleEvents();
        QPointer<QMdiSubWindow> sub = b.main->mdiArea()->activeSubWindow();
        QVERIFY(besideSub && sub && sub != besideSub);
        QPushButton* press = buttonOf(window, button);
        QVERIFY(press);
        b.click(press);
        QCOMPARE(b.main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage), outcome);

        AwayAndBack away(*b.main);
        QString failed = away.leave();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        failed = away.comeBack();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(b.main->mdiArea()->activeSubWindow(), sub.data());
        QCOMPARE(b.main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage), outcome);

        b.main->mdiArea()->setActiveSubWindow(besideSub);
        settleEvents();
        QCOMPARE(b.main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage), QString());
    }

    // Read Byte or Read All from its Alt letter while a hex cell has the
    // focus: afterwards the focus is on that cell again, and what the user
    // types goes into it, not into the text grid's current cell.
    void keyboardOperationGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<char>("letter");
        QTest::newRow("I2C 64 KB EEPROM, Alt+B") << false << "mnu64Kx8" << 'B';
        QTest::newRow("I2C 64 KB EEPROM, Alt+R") << false << "mnu64Kx8" << 'R';
        QTest::newRow("I2C 4 KB EEPROM, Alt+B") << false << "mnu4Kx8" << 'B';
        QTest::newRow("SPI 25xx512, Alt+B") << true << "mnu64Kx8" << 'B';
        QTest::newRow("SPI 25xx512, Alt+R") << true << "mnu64Kx8" << 'R';
        QTest::newRow("SPI 128 KB EEPROM, Alt+R") << true << "mnu128k" << 'R';
    }
    void keyboardOperationGivesTheFocusBack()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(char, letter);
        ProgramBench b(spi);
        if (spi)
            app::populateSpiBench(*b.spiAdapter.adapter, b.spi->clock);
        else
            app::populateI2cBench(*b.i2cAdapter.adapter, b.i2c->clock);
        QWidget* window = b.main->launch(item);
        QVERIFY(window);
        settleEvents();
        auto* hex = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(hex);
        const QModelIndex cell = hex->model()->index(4, 8);   // address 0x48
        hex->scrollTo(cell);
        b.click(hex->viewport(), hex->visualRect(cell).center());
        QCOMPARE(QApplication::focusWidget(), hex);
        QCOMPARE(hex->currentIndex(), cell);
        b.adapter->clearTranscript();
        // A button's Alt letter clicks it the way a click shows: a moment later.
        b.press(Qt::Key(letter), Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return !b.adapter->sentPackets().empty(); }, 3000));
        settleEvents();
        const QString firstCell = hex->model()->index(0, 0).data().toString();
        QCOMPARE(QApplication::focusWidget(), hex);
        QCOMPARE(hex->currentIndex(), cell);

        b.press(Qt::Key_3);
        b.press(Qt::Key_C);
        b.press(Qt::Key_Return);
        QCOMPARE(hex->model()->index(4, 8).data().toString(), QStringLiteral("3C"));
        QCOMPARE(hex->model()->index(0, 0).data().toString(), firstCell);
    }

    // After a keyboard run, a run started by a click leaves the focus on
    // the clicked button; and Alt+B with a hex cell's editor open gives the
    // focus back to the grid at that cell.
    void focusAfterMixedRuns()
    {
        ProgramBench b(false);
        app::populateI2cBench(*b.i2cAdapter.adapter, b.i2c->clock);
        QWidget* window = b.main->launch(QStringLiteral("mnu64Kx8"));
        QVERIFY(window);
        settleEvents();
        auto* hex = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        auto* readByte = window->findChild<QPushButton*>(QStringLiteral("btnReadOne"));
        QVERIFY(hex && readByte);
        const QModelIndex cell = hex->model()->index(4, 8);  // address 0x48
        hex->scrollTo(cell);
        b.click(hex->viewport(), hex->visualRect(cell).center());
        QCOMPARE(QApplication::focusWidget(), hex);

        // A cell's editor open, then Alt+B.
        b.press(Qt::Key_3);
        QVERIFY(QApplication::focusWidget() != hex && hex->isAncestorOf(QApplication::focusWidget()));
        b.adapter->clearTranscript();
        b.press(Qt::Key_B, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return !b.adapter->sentPackets().empty(); }, 3000));
        settleEvents();
        QCOMPARE(QApplication::focusWidget(), hex);
        QCOMPARE(hex->currentIndex(), cell);

        // Then Read Byte by a click: the focus stays on the button.
        b.adapter->clearTranscript();
        b.click(readByte);
        QVERIFY(QTest::qWaitFor([&] { return !b.adapter->sentPackets().empty(); }, 3000));
        settleEvents();
        QCOMPARE(QApplication::focusWidget(), readByte);
    }
};

QTEST_MAIN(TestRunInFront)
#include "test_run_in_front.moc"
