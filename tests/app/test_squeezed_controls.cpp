// No control is squeezed below the size it needs to be used: every window of
// both programs (the Device menu's, the SPI configuration, the main windows'
// dialogs), restored and cascaded in main windows of a 1366x768 desktop less
// its panel and of a 1024x768 one, shows every button, step button, edit,
// spin box, combo box and check box at least at its minimum size hint; a
// window that cannot shrink further makes the area scroll. At the programs'
// own start size every window fits the area whole, without a scroll bar.
// The same for every dialog and free-standing window that a window opens
// from inside, at its own size and at its smallest. Each label of a control
// stays on the control's line, and no label of one line or read-only edit
// cuts its text.
#include "app/every_window.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Opening every window of a program under the sanitizers takes minutes on a
// busy machine; the watchdog reads this before the first test function.
[[maybe_unused]] const bool kLongTimeout = qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");

constexpr int cascade = 0;
constexpr int tile = 1;

QString sizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// What keeps a shown window from use: a control squeezed below its minimum
// size hint, a label off the line of the control beside it, a text cut off.
QStringList controlProblems(QWidget* window)
{
    return layoutcheck::squeezedControls(window) + layoutcheck::labelsOffTheirControls(window) +
           layoutcheck::clippedTexts(window) + layoutcheck::pagesCutAtTheSide(window);
}

// The area scrolls, or its child runs out of the area's visible part.
QString outOfArea(QMdiArea& area, QMdiSubWindow& sub)
{
    QStringList out;
    if (area.verticalScrollBar()->isVisible() || area.horizontalScrollBar()->isVisible())
        out << QStringLiteral("the area scrolls");
    if (!area.viewport()->rect().contains(sub.geometry()))
        out << QStringLiteral("the window %1 lies outside the area %2")
                   .arg(sizeText(sub.size()), sizeText(area.viewport()->size()));
    return out.join(QStringLiteral(", "));
}
} // namespace

class TestSqueezedControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applySlateClassico(*qApp); }
    void init() { settleEvents(); }

    // The checker: a button laid out whole passes; one squeezed below its
    // minimum size hint is named with its size and what it needs.
    void checkerFindsASqueezedControl()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Read All"), &window);
        button->setObjectName(QStringLiteral("btnReadAll"));
        layout->addWidget(button);
        window.show();
        settleEvents();
        QCOMPARE(layoutcheck::squeezedControls(&window), QStringList());

        delete layout;
        button->setMinimumSize(0, 0);
        button->setGeometry(0, 0, 80, 2);
        QCOMPARE(layoutcheck::squeezedControls(&window),
                 QStringList(QStringLiteral("btnReadAll \"Read All\": 80x2, needs %1")
                                 .arg(sizeText(button->minimumSizeHint()))));
    }

    // The other checker: a form row's label beside its edit passes; one that
    // a tall field keeps at the top of the row while the edit sits in its
    // middle is named with where each is drawn.
    void checkerFindsALabelOffItsControl()
    {
        QWidget window;
        auto* form = new QFormLayout(&window);
        auto* count = new QLineEdit(QStringLiteral("256"), &window);
        count->setObjectName(QStringLiteral("edtSpin"));
        form->addRow(QStringLiteral("Number of Registers"), count);
        window.show();
        settleEvents();
        QCOMPARE(layoutcheck::labelsOffTheirControls(&window), QStringList());

        auto* row = new QHBoxLayout;
        auto* tall = new QWidget(&window);
        tall->setFixedSize(20, 80);
        form->removeRow(0);
        count = new QLineEdit(QStringLiteral("256"), &window);
        count->setObjectName(QStringLiteral("edtSpin"));
        row->addWidget(count);
        row->addWidget(tall);
        form->addRow(QStringLiteral("Number of Registers"), row);
        settleEvents();
        const QString off = layoutcheck::labelsOffTheirControls(&window).join(u'\n');
        QVERIFY2(off.startsWith(QStringLiteral("QLabel \"Number of Registers\" and edtSpin \"256\": text at y ")),
                 qPrintable(off));
    }

    // The tester's steps: the PCA9633 window and GPIO, Window > Tile, then
    // Window > Cascade, in a main window of 1366x682.
    void tileThenCascadeKeepsTheStepButtons()
    {
        ProgramBench b(false);
        b.main->resize(1366, 682);
        settleEvents();
        QMdiSubWindow* pca9633 = b.open(QStringLiteral("mnuPCA9633"));
        QVERIFY(pca9633);
        QVERIFY(b.open(QStringLiteral("mnuGPIO")));
        b.windowMenu(tile);
        b.windowMenu(cascade);
        QVERIFY(!pca9633->isMaximized() && !pca9633->isMinimized());

        QStringList steps;
        for (QToolButton* step : pca9633->widget()->findChildren<QToolButton*>())
            if (step->property("stepButton").toBool())
                steps << QStringLiteral("%1 %2").arg(step->objectName(), sizeText(step->size()));
        QCOMPARE(steps.size(), 8);
        for (const QString& step : std::as_const(steps))
            QVERIFY2(step.endsWith(QStringLiteral(" 24x16")), qPrintable(steps.join(QStringLiteral(", "))));
        for (QMdiSubWindow* sub : b.main->mdiArea()->subWindowList()) {
            const QStringList squeezed = layoutcheck::squeezedControls(sub->widget());
            QVERIFY2(squeezed.isEmpty(), qPrintable(sub->windowTitle() + QStringLiteral(": ") + squeezed.join(u'\n')));
        }
    }

    // Each window opened as its Device-menu row says, maximised and restored
    // (the fit rule shrinks it into the area), then cascaded.
    void everyWindowRestoredAndCascaded_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<bool>("fitsWhole");
        QTest::newRow("I2C, 1366x768 desktop") << false << QSize(1366, 682) << false;
        QTest::newRow("I2C, 1024x768 desktop") << false << QSize(1024, 738) << false;
        QTest::newRow("I2C, start size") << false << QSize(1100, 760) << true;
        QTest::newRow("SPI, 1366x768 desktop") << true << QSize(1366, 682) << false;
        QTest::newRow("SPI, 1024x768 desktop") << true << QSize(1024, 738) << false;
        QTest::newRow("SPI, start size") << true << QSize(1100, 760) << true;
    }
    void everyWindowRestoredAndCascaded()
    {
        QFETCH(bool, spi);
        QFETCH(QSize, mainSize);
        QFETCH(bool, fitsWhole);
        ProgramBench b(spi);
        b.services->defaultAnswer = Services::Answer::No;
        b.main->resize(mainSize);
        settleEvents();
        QMdiArea& area = *b.main->mdiArea();

        QStringList problems;
        auto check = [&](const QString& row, const QString& how, QWidget* window) {
            for (const QString& p : controlProblems(window))
                problems << QStringLiteral("%1, %2: %3").arg(row, how, p);
            auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            if (fitsWhole && sub && !sub->isMaximized())
                if (const QString out = outOfArea(area, *sub); !out.isEmpty())
                    problems << QStringLiteral("%1, %2: %3").arg(row, how, out);
        };
        auto tryWindow = [&](const QString& row, QWidget* window) {
            auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
            if (!sub) {
                problems << row + QStringLiteral(": no window");
                return;
            }
            check(row, QStringLiteral("opened"), window);
            sub->showMaximized();
            settleEvents();
            sub->showNormal();
            settleEvents();
            check(row, QStringLiteral("restored"), window);
            b.main->WindowCascadeItem->trigger();
            settleEvents();
            check(row, QStringLiteral("cascaded"), window);
            area.closeAllSubWindows();
            settleEvents();
        };

        QVERIFY(visitEveryWindow(b, tryWindow) >= (spi ? 21 : 100));

        // The main window's dialogs, each at its own size.
        QStringList seen;
        b.services->dialogHandler = [&](QDialog& d) {
            d.show();
            settleEvents();
            seen << d.windowTitle();
            check(d.windowTitle(), QStringLiteral("shown"), &d);
            return int(QDialog::Rejected);
        };
        if (spi) {
            b.spi->frmMain->AboutItemClick();
        } else {
            b.i2c->frmMain->AboutItemClick();
            b.i2c->frmMain->BitRateClick();
            settleEvents();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("frmBitRate_ARM")) {
                    seen << top->windowTitle();
                    check(top->windowTitle(), QStringLiteral("shown"), top);
                    top->close();
                }
        }
        b.main->mnu3VPowerClick();  // the power warning
        settleEvents();
        QCOMPARE(seen.size(), spi ? 2 : 3);

        VERIFY_NO_PROBLEMS(problems);
    }

    // Every dialog and free-standing window that a window opens from inside
    // (Go To, the Expert Mode editors, the User Definable Device's Define
    // dialog, register editors and register dialog, the register help), at
    // its own size and shrunk to its smallest.
    void everyDialogOfAWindow_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("I2C") << false << 76;
        QTest::newRow("SPI") << true << 9;
    }
    void everyDialogOfAWindow()
    {
        QFETCH(bool, spi);
        QFETCH(int, dialogs);
        ProgramBench b(spi);
        b.services->defaultAnswer = Services::Answer::No;

        QStringList problems;
        QStringList seen;
        const int count = visitEveryDialog(b, [&](const QString& row, QWidget* dialog) {
            if (!dialog) {
                // The small memories' Go To does nothing.
                if (!row.endsWith(QStringLiteral(" > Go To ...")))
                    problems << row + QStringLiteral(": opens nothing");
                return;
            }
            seen << row;
            for (const QString& p : controlProblems(dialog))
                problems << QStringLiteral("%1 (%2), shown: %3").arg(row, dialog->windowTitle(), p);
            // Its layout keeps it at least at its minimum size.
            dialog->resize(1, 1);
            settleEvents();
            for (const QString& p : controlProblems(dialog))
                problems << QStringLiteral("%1 (%2), %3x%4: %5")
                                .arg(row, dialog->windowTitle())
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(p);
        });
        VERIFY_NO_PROBLEMS(problems);
        if (count != dialogs)
            qWarning("%s", qPrintable(seen.join(u'\n')));
        QCOMPARE(count, dialogs);
    }
};

QTEST_MAIN(TestSqueezedControls)
#include "test_squeezed_controls.moc"
