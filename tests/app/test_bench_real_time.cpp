// On the simulated bench of either program time that passes in the real
// world counts too, as it does for a real part: a byte written with Write
// Byte reads back once its write cycle is over though the program idled all
// along, a read inside the write cycle still finds the part busy, and the
// real-time clock's seconds move while nobody reads it. The bench's clock
// follows a real time that the test moves on, so nothing sleeps.
#include "app/sim_bench.h"
#include "chips/rtc/frm_pcf8563.h"
#include "memory/memory_grid.h"
#include "program_bench.h"
#include "sim/bus_switches.h"
#include "sim/manual_real_time.h"
#include "sim/rtc_clock.h"
#include "widgets/services.h"

#include <QMenuBar>
#include <QPushButton>

namespace {

// The program's window on its simulated bench (the chips PRESTAN_SIMULATE
// puts on its adapter), its clock following `real`.
struct RealTimeBench : ProgramBench {
    ManualRealTime real;
    QtServices programServices;  // what the program's main gives; the windows keep the test's

    explicit RealTimeBench(bool isSpi) : ProgramBench(isSpi)
    {
        if (isSpi) {
            app::populateSpiBench(*spiAdapter.adapter, spi->clock);
            app::runInRealTime(spi->clock, programServices, real);
        } else {
            app::populateI2cBench(*i2cAdapter.adapter, i2c->clock);
            app::runInRealTime(i2c->clock, programServices, real);
        }
    }

    // The user chooses `item` with the mouse: its menu on the menu bar, then
    // down through the submenus to it.
    void choose(QAction* item)
    {
        QVERIFY(item);
        QList<QAction*> path{item};
        QMenuBar* bar = nullptr;
        while (!bar) {
            QMenu* menu = nullptr;
            for (QObject* o : path.front()->associatedObjects()) {
                if (auto* m = qobject_cast<QMenu*>(o))
                    menu = m;
                if (auto* b = qobject_cast<QMenuBar*>(o))
                    bar = b;
            }
            if (bar)
                break;
            QVERIFY2(menu, qPrintable(path.front()->text() + QStringLiteral(" is in no menu")));
            path.prepend(menu->menuAction());
        }
        click(bar, bar->actionGeometry(path.front()).center());
        for (qsizetype i = 1; i < path.size(); ++i) {
            QMenu* popup = path[i - 1]->menu();
            QVERIFY(QTest::qWaitFor([popup] { return popup->isVisible(); }, 3000));
            QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, popup->actionGeometry(path[i]).center());
            settleEvents();
        }
        QVERIFY(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 3000));
        settleEvents();
    }

    // The user clicks the button of this name in the window.
    void clickButton(QWidget* window, const char* name)
    {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        click(button);
    }

    // The user clicks the hex cell of `address` and types `text` into it.
    void type(QWidget* window, int address, const char* text)
    {
        auto* grid = window->findChild<memory::MemoryGridView*>(QStringLiteral("stgMemory"));
        QVERIFY(grid);
        const QModelIndex cell = grid->gridModel()->hexIndex(address);
        grid->scrollTo(cell);
        click(grid->viewport(), grid->visualRect(cell).center());
        for (const char* c = text; *c; ++c)
            QTest::keyClick(main->windowHandle(), *c);
        settleEvents();
    }

    static QString shown(QWidget* window, int address)
    {
        auto* grid = window->findChild<memory::MemoryGridView*>(QStringLiteral("stgMemory"));
        return grid ? grid->gridModel()->hexIndex(address).data().toString() : QStringLiteral("no grid");
    }

    QString status() { return main->pnlStatusBar().panelPlainText(0); }

    // Read Byte: cell 0000 and the status bar show these, and no box opens.
    void readByte(QWidget* window, const QString& cell, const QString& shownStatus)
    {
        clickButton(window, "btnReadOne");
        QCOMPARE(shown(window, 0), cell);
        QCOMPARE(status(), shownStatus);
        QCOMPARE(services->messages, QStringList());
    }
};

void memoryRows()
{
    QTest::addColumn<bool>("spi");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("done");       // the status of a transfer that went through
    QTest::addColumn<QString>("busyCell");   // cell 0000 after Read Byte finds the part busy
    QTest::addColumn<QString>("busyStatus");
    // Slave Select > SSN1: the 25xx512, 5 ms to write a byte. Busy, it
    // drives nothing onto MISO.
    QTest::newRow("SPI, EEPROM 64k x 8") << true << "mnu64Kx8" << "SPI Transmission Complete" << "FF"
                                         << "SPI Transmission Complete";
    // The 24C512 at A0, 5 ms to write a byte. Busy, it acknowledges nothing.
    QTest::newRow("I2C, EEPROM 64K x 8") << false << "mnu64Kx8" << "Transmission successful" << "00"
                                         << "Address not acknowledged";
}

// The window of `item` on the simulated bench after Read All (fresh cells
// read A5), with 5A typed into cell 0000 and written with Write Byte.
QWidget* writeByteAfterReadAll(RealTimeBench& b, const QString& item, const QString& done)
{
    if (b.spi) {
        b.choose(b.spi->frmMain->mnuSSN1);
        if (QTest::currentTestFailed())
            return nullptr;
    }
    b.choose(b.main->deviceItem(item));
    QMdiSubWindow* child = b.main->mdiArea()->activeSubWindow();
    if (QTest::currentTestFailed() || !child)
        return nullptr;
    QWidget* window = child->widget();
    b.clickButton(window, "btnRead");
    [&] {
        QCOMPARE(RealTimeBench::shown(window, 0), QStringLiteral("A5"));
        QCOMPARE(b.status(), done);
        b.type(window, 0, "5A");
        b.clickButton(window, "btnWriteOne");
        QCOMPARE(RealTimeBench::shown(window, 0), QStringLiteral("5A"));
        QCOMPARE(b.status(), done);
        QCOMPARE(b.services->messages, QStringList());
    }();
    return QTest::currentTestFailed() ? nullptr : window;
}

} // namespace

class TestBenchRealTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Write Byte, two seconds of doing nothing, 00 typed over the cell and
    // Read Byte: the cell shows what was written.
    void writtenByteReadsBackAfterTheUserWaited_data() { memoryRows(); }
    void writtenByteReadsBackAfterTheUserWaited()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, done);
        RealTimeBench b(spi);
        QWidget* window = writeByteAfterReadAll(b, item, done);
        QVERIFY(window);
        b.real.passMs(2000);
        b.type(window, 0, "00");
        QCOMPARE(RealTimeBench::shown(window, 0), QStringLiteral("00"));
        b.readByte(window, QStringLiteral("5A"), done);
    }

    // Read Byte 4 ms after Write Byte finds the part still in its 5 ms
    // write cycle; 1 ms later it finds the byte.
    void readInsideTheWriteTimeFindsThePartBusy_data() { memoryRows(); }
    void readInsideTheWriteTimeFindsThePartBusy()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, done);
        QFETCH(QString, busyCell);
        QFETCH(QString, busyStatus);
        RealTimeBench b(spi);
        QWidget* window = writeByteAfterReadAll(b, item, done);
        QVERIFY(window);
        b.real.passMs(4);
        b.type(window, 0, "00");
        b.readByte(window, busyCell, busyStatus);
        if (QTest::currentTestFailed())
            return;
        b.real.passMs(1);
        b.readByte(window, QStringLiteral("5A"), done);
    }

    // Read Time, three seconds of doing nothing, Read Time again.
    void clockSecondsMoveWhileTheProgramIdles()
    {
        RealTimeBench b(false);
        // The bench's clock, behind channel 6 of its PCA9548A, which it selects.
        const auto pca9548 = sim::benchSwitchPCA9548A(*b.i2cAdapter.adapter);
        QVERIFY(pca9548);
        QCOMPARE(pca9548->channel(6).targets().size(), size_t(1));
        auto rtc = std::dynamic_pointer_cast<sim::Pcf8563>(pca9548->channel(6).targets().front());
        QVERIFY(rtc);
        rtc->setDateTime({2026, 3, 14, 6, 10, 30, 15});
        b.choose(b.main->deviceItem(QStringLiteral("mnuPCF8563")));
        auto* window = qobject_cast<i2c::TfrmPCF8563*>(b.main->mdiArea()->activeSubWindow()->widget());
        QVERIFY(window);
        b.clickButton(window, "btnReadTime");
        QCOMPARE(window->cell(0x02), QStringLiteral("95"));
        QCOMPARE(window->ClockHours * 10000 + window->ClockMinutes * 100 + window->ClockSeconds, 103015);
        b.real.passMs(3000);
        b.clickButton(window, "btnReadTime");
        QCOMPARE(window->cell(0x02), QStringLiteral("98"));
        QCOMPARE(window->ClockHours * 10000 + window->ClockMinutes * 100 + window->ClockSeconds, 103018);
    }
};

QTEST_MAIN(TestBenchRealTime)
#include "test_bench_real_time.moc"
