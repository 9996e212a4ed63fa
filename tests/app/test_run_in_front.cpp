// A long run keeps its window in front: while it runs the user switches to
// another program and back (or the window manager takes Alt+F4 on its way),
// and the running window stays the active child, the focus never goes to
// another child, and its outcome stands in the message panel at the end.
// CTest runs this test on the offscreen platform and, where a virtual X
// server is at hand, under xcb without and with a window manager.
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
#include <QPushButton>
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

struct Seen {
    QString activeChild;
    QString focusChild;
    bool mainActive = false;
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
            other.takeActivation();
            if (closeAsked)
                QCoreApplication::postEvent(b.main->windowHandle(), new QCloseEvent);
            b.main->activateWindow();
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == b.main; }, 3000))
                qWarning("the main window did not become active again");
            settleEvents();
            seen << Seen{childOf(b.main->mdiArea()->activeSubWindow()), childOf(QApplication::focusWidget()),
                         QApplication::activeWindow() == b.main};
        });
        QTest::mouseClick(b.main->windowHandle(), Qt::LeftButton, {}, button->mapTo(b.main, button->rect().center()));
        settleEvents();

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
    }
};

QTEST_MAIN(TestRunInFront)
#include "test_run_in_front.moc"
