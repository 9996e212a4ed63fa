// The Window menu's Tile and Minimize All in both programs, with five
// children of different sizes open at the start size, chosen from the menu
// with the keyboard as a desktop user does. CTest runs this test on the
// offscreen platform and, where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"

#include <QApplication>
#include <QBitmap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QtTest>

namespace {

struct Bench : ProgramBench {
    using ProgramBench::ProgramBench;

    QMdiArea* area() const { return main->mdiArea(); }

    QMdiSubWindow* open(const QString& item)
    {
        main->deviceItem(item)->trigger();
        settleEvents();
        return area()->activeSubWindow();
    }

    // Alt+W, then Down to the item (the first is chosen as the menu
    // opens; the I2C program's items have no letters) and Return.
    void windowMenu(int item)
    {
        press(Qt::Key_W, Qt::AltModifier);
        QVERIFY2(QApplication::activePopupWidget() == main->mnuWindow, "Alt+W opened no Window menu");
        for (int i = 0; i < item; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
    }

    QString states() const
    {
        QStringList out;
        for (QMdiSubWindow* sub : area()->subWindowList())
            out << QStringLiteral("%1: %2")
                       .arg(sub->windowTitle(),
                            sub->isMinimized()   ? QStringLiteral("minimised")
                            : sub->isMaximized() ? QStringLiteral("maximised")
                                                 : QStringLiteral("normal"));
        return out.join(u'\n');
    }
};

constexpr int tile = 1;
constexpr int minimizeAll = 2;
constexpr int firstChild = 3;

// The five children of the tester's report, in the order opened.
const QStringList i2cItems{"mnuGPIO", "mnu64Kx8", "mnuExpert", "mnuCustom", "mnuSlaveDevice"};
const QStringList spiItems{"mnu16Byte", "mnu64Kx8", "mnu1M", "mnu2M", "mnuExpert"};

void addPrograms()
{
    QTest::addColumn<bool>("spi");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("I2C") << false << i2cItems;
    QTest::newRow("SPI") << true << spiItems;
}

// What of the window shows inside its sub-window: its geometry, cut by its
// mask where it has one.
QRect shownPart(const QMdiSubWindow& sub)
{
    const QWidget* w = sub.widget();
    const QRect own = w->mask().isEmpty() ? w->rect() : w->mask().boundingRect();
    return own.intersected(w->rect()).translated(w->pos());
}

} // namespace

class TestWindowCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // Every child in its own tile inside the work area, title bar and all,
    // none over another; a window smaller than its controls shows them cut
    // off inside its frame, and is whole again once maximised and restored.
    void tileKeepsEveryChildInside_data() { addPrograms(); }
    void tileKeepsEveryChildInside()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        Bench b(spi);
        for (const QString& item : items)
            QVERIFY2(b.open(item), qPrintable(item));
        const auto subs = b.area()->subWindowList();
        QCOMPARE(subs.size(), 5);
        const QRect work = b.area()->viewport()->rect();
        QCOMPARE(work, QRect(0, 0, 1100, 714));

        b.windowMenu(tile);

        // Three columns of 1100 / 3, two rows of 714 / 2; the child in front
        // (the last opened) has the first column, the one before it the next tile.
        const QList<QRect> tiles{{733, 357, 367, 357}, {366, 357, 367, 357}, {733, 0, 367, 357},
                                 {366, 0, 367, 357},   {0, 0, 366, 714}};
        QStringList failed;
        for (int i = 0; i < subs.size(); ++i)
            if (subs[i]->geometry() != tiles[i])
                failed << QStringLiteral("%1: %2,%3 %4x%5, not in its tile")
                              .arg(subs[i]->windowTitle())
                              .arg(subs[i]->x())
                              .arg(subs[i]->y())
                              .arg(subs[i]->width())
                              .arg(subs[i]->height());
        for (QMdiSubWindow* sub : subs) {
            const QString name = sub->windowTitle();
            if (sub->isMaximized() || sub->isMinimized())
                failed << name + QStringLiteral(": not normal");
            if (!work.contains(sub->geometry()))
                failed << QStringLiteral("%1: %2,%3 %4x%5 outside the area")
                              .arg(name)
                              .arg(sub->x())
                              .arg(sub->y())
                              .arg(sub->width())
                              .arg(sub->height());
            if (!sub->contentsRect().contains(shownPart(*sub)))
                failed << name + QStringLiteral(": the window shows outside its frame");
            for (QMdiSubWindow* other : subs)
                if (other != sub && other->geometry().intersects(sub->geometry()))
                    failed << QStringLiteral("%1 over %2").arg(name, other->windowTitle());
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
        QCOMPARE(b.area()->horizontalScrollBar()->isVisible(), false);
        QCOMPARE(b.area()->verticalScrollBar()->isVisible(), false);

        // The 64 KB EEPROM's tile is smaller than its controls: cut off.
        // Maximised, then restored, it is whole again, in the area.
        QMdiSubWindow* sub = subs[1];
        QVERIFY(shownPart(*sub).size() != sub->widget()->size());
        const QSize whole = sub->widget()->minimumSize();
        sub->showMaximized();
        settleEvents();
        QCOMPARE(shownPart(*sub).size(), sub->widget()->size());
        QVERIFY(sub->widget()->width() >= whole.width() && sub->widget()->height() >= whole.height());
        sub->showNormal();
        settleEvents();
        QVERIFY2(sub->contentsRect().contains(sub->widget()->geometry()), "restored, the window is cut off");
        QCOMPARE(shownPart(*sub).size(), sub->widget()->size());
        QVERIFY(sub->geometry().left() >= 0 && sub->geometry().top() >= 0);
    }

    // Minimize All minimises every child, also with one maximised; each
    // comes back from the Window menu as it was.
    void minimizeAllMinimisesEveryChild_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("maximised");  // the child maximised first, -1: none
        QTest::newRow("I2C, Slave Control maximised") << false << i2cItems << 4;
        QTest::newRow("I2C, none maximised") << false << i2cItems << -1;
        QTest::newRow("SPI, Expert Mode maximised") << true << spiItems << 4;
        QTest::newRow("SPI, none maximised") << true << spiItems << -1;
    }
    void minimizeAllMinimisesEveryChild()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        QFETCH(int, maximised);
        Bench b(spi);
        QList<QPointer<QMdiSubWindow>> subs;
        for (const QString& item : items)
            subs << b.open(item);
        for (int i = 0; i < subs.size(); ++i)
            if (i != maximised && subs[i]->isMaximized())
                subs[i]->showNormal();
        settleEvents();
        if (maximised >= 0) {
            b.area()->setActiveSubWindow(subs[maximised]);
            subs[maximised]->showMaximized();
            settleEvents();
        }
        QList<QRect> normal;
        for (const auto& sub : subs)
            normal << (sub->isMaximized() ? QRect() : sub->geometry());

        b.windowMenu(minimizeAll);
        for (const auto& sub : subs)
            QVERIFY2(sub && sub->isMinimized(), qPrintable(b.states()));
        b.windowMenu(minimizeAll);
        for (const auto& sub : subs)
            QVERIFY2(sub && sub->isMinimized(), qPrintable(b.states()));

        // Chosen from the window list, the child comes back as it was (the
        // 64 KB EEPROM, which does not maximise itself); the others stay down.
        const int chosen = maximised >= 0 ? maximised : 1;
        b.windowMenu(firstChild + chosen);
        for (int i = 0; i < subs.size(); ++i)
            if (i != chosen)
                QVERIFY2(subs[i]->isMinimized(), qPrintable(b.states()));
        QCOMPARE(b.area()->activeSubWindow(), subs[chosen].data());
        if (maximised >= 0) {
            QVERIFY2(subs[chosen]->isMaximized(), qPrintable(b.states()));
        } else {
            QVERIFY2(!subs[chosen]->isMaximized() && !subs[chosen]->isMinimized(), qPrintable(b.states()));
            QCOMPARE(subs[chosen]->geometry(), normal[chosen]);
        }
    }
};

QTEST_MAIN(TestWindowCommands)
#include "test_window_commands.moc"
