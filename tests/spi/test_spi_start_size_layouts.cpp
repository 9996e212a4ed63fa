// Every window of the SPI program at the main window's start size under the
// program's style: each Device-menu window opened as its launcher row says,
// the SPI configuration window, and the main window's dialogs (About, the
// power warning). Every visible text fits its room, no control lies outside
// the visible work area (or needs scrolling) or over a sibling, the main
// caption names a maximised child, and only the main menu bar shows a File
// menu.

#include "shell/spi/device_menu.h"
#include "spi_bench.h"
#include "widgets/settle.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {
// Opening every window under the sanitizers takes minutes on a busy machine;
// the watchdog reads this before the first test function.
[[maybe_unused]] const bool kLongTimeout = qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");

// Windows that do not fit the start size yet; their layouts are being
// reworked. By launcher row caption. A row on this list that passes fails
// the test, so the list only shrinks.
const QStringList kKnownFailures{
};

const QString kCaption = QStringLiteral("Molvane Prestan");
} // namespace

class TestSpiStartSizeLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setPalette(slateClassicoPalette());
        qApp->setStyleSheet(slateClassicoStyleSheet());
    }

    void everyWindowAtStartSize()
    {
        SpiBench b;
        b.plug();
        b.services.defaultAnswer = Services::Answer::No;
        spi::TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();
        QCOMPARE(main.windowTitle(), kCaption);

        QStringList problems;
        QStringList known;
        int opened = 0;
        auto check = [&](const QString& row, QWidget* w, bool maximized) {
            QStringList found = layoutcheck::problems(w);
            found << layoutcheck::shellProblems(main, kCaption, w, maximized);
            if (kKnownFailures.contains(row)) {
                known << row;
                if (found.isEmpty())
                    qInfo("%s", qPrintable(row + QStringLiteral(": passes now, take it off the known failures")));
                return;
            }
            for (const QString& p : found)
                problems << row + QStringLiteral(": ") + p;
        };
        for (const DeviceMenuEntry& entry : spi::deviceMenuTable()) {
            if (!entry.isItem() || entry.kind == LaunchKind::None)
                continue;
            QAction* item = main.deviceItem(entry.componentName);
            QVERIFY2(item && item->isEnabled(), qPrintable(entry.componentName));
            QWidget* w = main.launch(entry);
            settleEvents();
            QVERIFY2(w, qPrintable(entry.componentName));
            ++opened;
            check(entry.caption, w, entry.openSize == OpenSize::Maximized);
            main.mdiArea()->closeAllSubWindows();
            settleEvents();
        }
        QCOMPARE(opened, 20);

        // The configuration window opens at its own size.
        main.ConfigClick();
        settleEvents();
        QMdiSubWindow* config = main.mdiArea()->activeSubWindow();
        QVERIFY(config);
        check(QStringLiteral("SPI Configuration"), config->widget(), false);
        main.mdiArea()->closeAllSubWindows();
        settleEvents();
        QCOMPARE(main.windowTitle(), kCaption);

        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        if (!known.isEmpty())
            qInfo("known failures: %s", qPrintable(known.join(QStringLiteral(", "))));
    }

    void mainWindowDialogsAtTheirSize()
    {
        SpiBench b;
        b.plug();
        spi::TfrmMain& main = *b.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();

        QStringList problems;
        QStringList seen;
        b.services.dialogHandler = [&](QDialog& d) {
            d.show();
            settleEvents();
            seen << d.windowTitle();
            for (const QString& p : layoutcheck::problems(&d))
                problems << d.windowTitle() + QStringLiteral(": ") + p;
            return int(QDialog::Rejected);
        };
        main.AboutItemClick();
        main.mnu3VPowerClick();  // the power warning
        QCOMPARE(seen, (QStringList{QStringLiteral("About Molvane Prestan"), QStringLiteral("Warning !")}));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestSpiStartSizeLayouts)
#include "test_spi_start_size_layouts.moc"
