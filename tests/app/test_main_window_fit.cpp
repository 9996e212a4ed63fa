// Both programs' main windows at their start size (1100x760) on a smaller
// screen: the window, frame included, is fitted into the screen's work area
// and its status bar is on the screen. The rule itself with work areas of a
// 1024x768 screen (a panel at the bottom or at the top, a frame of a window
// manager or none yet). The test runs on an offscreen screen of 1024x768.
#include "shell/i2c/main_bench.h"
#include "spi/spi_bench.h"
#include "widgets/settle.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

// Runs the fitting rule alone against a table of work areas, then each program's own main window
// on the 1024x768 offscreen screen.
class TestMainWindowFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("fitted");
        const QRect start(0, 0, 1100, 760);
        QTest::newRow("panel at the bottom, frame not known yet")
            << start << QMargins() << QSize(600, 300) << QRect(0, 0, 1024, 738) << QRect(0, 0, 1024, 738);
        // The frame is taken out of the work area: 1024-4-4 gives a width of 1016, 738-30-4 a
        // height of 704, and the window's top left sits at the frame's 4,30.
        QTest::newRow("panel at the bottom, framed")
            << start << QMargins(4, 30, 4, 4) << QSize(600, 300) << QRect(0, 0, 1024, 738) << QRect(4, 30, 1016, 704);
        // A panel at the top moves the work area down by 30, so the window's top goes from 30 to
        // 60 and its size stays 1016x704.
        QTest::newRow("panel at the top, framed")
            << start << QMargins(4, 30, 4, 4) << QSize(600, 300) << QRect(0, 30, 1024, 738) << QRect(4, 60, 1016, 704);
        QTest::newRow("panel at the top, placed low and right")
            << QRect(300, 200, 1100, 760) << QMargins(1, 1, 1, 1) << QSize(600, 300) << QRect(0, 30, 1024, 738)
            << QRect(1, 31, 1022, 736);
        // The work area is 1280 wide, so the width of 1100 fits and x stays at 90; only the height
        // is cut to 738, with y moved to 0.
        QTest::newRow("too high only, placed in the middle")
            << QRect(90, 20, 1100, 760) << QMargins() << QSize(600, 300) << QRect(0, 0, 1280, 738)
            << QRect(90, 0, 1100, 738);
        // The window alone is 760 high, but with its frame it needs 26+760+2=788 of the 770. It is
        // moved to y=26 and cut to 770-28=742 high.
        QTest::newRow("too high by its frame only")
            << QRect(90, 4, 1100, 760) << QMargins(2, 26, 2, 2) << QSize(600, 300) << QRect(0, 0, 1280, 770)
            << QRect(90, 26, 1100, 742);
        // The minimum of 1050 wins over the work area's 1024, so the width stays 1050, and the
        // window keeps its top left at 0,0.
        QTest::newRow("larger minimum: the top left shows")
            << start << QMargins() << QSize(1050, 300) << QRect(0, 0, 1024, 738) << QRect(0, 0, 1050, 738);
        QTest::newRow("fits: left as it is")
            << QRect(150, 70, 1100, 760) << QMargins(4, 30, 4, 4) << QSize(600, 300) << QRect(0, 0, 1400, 870)
            << QRect(150, 70, 1100, 760);
        QTest::newRow("fits exactly, frame included")
            << QRect(4, 30, 1016, 704) << QMargins(4, 30, 4, 4) << QSize(600, 300) << QRect(0, 0, 1024, 738)
            << QRect(4, 30, 1016, 704);
    }
    void rule()
    {
        QFETCH(QRect, geometry);
        QFETCH(QMargins, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, workArea);
        QFETCH(QRect, fitted);
        // The rule is called as a static function on rectangles, so no window is needed for these
        // rows.
        QCOMPARE(AdapterMainWindow::fittedGeometry(geometry, frame, minimum, workArea), fitted);
    }

    // The programs' start: fitted before the first show, shown, activated.
    void programsStartInsideTheScreen_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::newRow("I2C") << false;
        QTest::newRow("SPI") << true;
    }
    void programsStartInsideTheScreen()
    {
        QFETCH(bool, spi);
        std::unique_ptr<MainBench> i2cBench;
        std::unique_ptr<SpiBench> spiBench;
        // Points into whichever bench was built; the bench owns the window, and its unique_ptr
        // frees both at the end of the row.
        AdapterMainWindow* main = nullptr;
        if (spi) {
            spiBench = std::make_unique<SpiBench>(false);
            main = spiBench->frmMain.get();
        } else {
            i2cBench = std::make_unique<MainBench>(false);
            main = i2cBench->frmMain.get();
        }
        QCOMPARE(main->size(), QSize(1100, 760));
        const QRect work = main->screen()->availableGeometry();
        // The whole 1024x768 screen is the work area here, as the config written in main has no
        // panel.
        QCOMPARE(work, QRect(0, 0, 1024, 768));

        main->fitIntoWorkArea();
        main->show();
        main->activateWindow();
        // The frame margins checked below are only read after the window has been shown and made
        // active.
        QVERIFY(QTest::qWaitForWindowActive(main));
        settleEvents();

        const QRect frame = main->frameGeometry();
        QVERIFY2(work.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // The offscreen platform frames a window with 2 pixels all round.
        QCOMPARE(main->windowHandle()->frameMargins(), QMargins(2, 2, 2, 2));
        // Work 1024 less the 2+2 frame gives 1020 wide; 760+2+2=764 already fits in 768, so the
        // height stays 760.
        QCOMPARE(main->geometry(), QRect(2, 2, 1020, 760));
        QStatusBar* bar = main->statusBar();
        QVERIFY(bar->isVisible());
        // The bar's rectangle in screen coordinates, from its global top left and its own size.
        const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        QVERIFY(work.contains(barOnScreen));
        // The bar is not squeezed below the height it asks for.
        QVERIFY(bar->height() >= bar->sizeHint().height());
    }
};

// The offscreen platform with one screen of 1024x768.
int main(int argc, char** argv)
{
    // The directory and its config file last until main returns, while the platform may still read
    // them.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    // Exits with 2 before any test runs if the screen config cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    // Set before the QApplication below is built, since the platform plugin is chosen when the
    // application is constructed.
    qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(config).toLocal8Bit());
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestMainWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window_fit.moc"
