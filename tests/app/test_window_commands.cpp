// The Window menu's Tile and Minimize All in both programs, with five
// children of different sizes open at the start size, chosen from the menu
// with the keyboard as a desktop user does. CTest runs this test on the
// offscreen platform and, where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QtTest>

namespace {

struct Bench : ProgramBench {
    using ProgramBench::ProgramBench;

    QMdiArea* area() const { return main->mdiArea(); }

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

constexpr int cascade = 0;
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


// The headers of the grids in the tiles behind the one in front whose
// pixels on the screen differ from the window drawn afresh.
QStringList staleHeaders(Bench& b, const QList<QMdiSubWindow*>& subs)
{
    const QImage screen = b.main->screen()->grabWindow(b.main->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = b.main->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(b.area()->viewport()->mapTo(b.main, QPoint(0, 0)), b.area()->viewport()->size());
    QStringList stale;
    for (QMdiSubWindow* sub : subs) {
        if (sub == b.area()->activeSubWindow())
            continue;
        const QRect shown = QRect(sub->mapTo(b.main, sub->contentsRect().topLeft()), sub->contentsRect().size()) & area;
        for (QHeaderView* header : sub->widget()->findChildren<QHeaderView*>()) {
            if (!header->isVisible())
                continue;
            const QRect r = QRect(header->viewport()->mapTo(b.main, QPoint(0, 0)), header->viewport()->size()) & shown;
            int differ = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (screen.pixel(x, y) != fresh.pixel(x, y))
                        ++differ;
            if (differ)
                stale << QStringLiteral("%1: %2 %3 header, %4 of %5 pixels not drawn as it is")
                             .arg(sub->windowTitle(), header->parentWidget()->objectName(),
                                  header->orientation() == Qt::Horizontal ? QStringLiteral("column")
                                                                          : QStringLiteral("row"))
                             .arg(differ)
                             .arg(r.width() * r.height());
        }
    }
    return stale;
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

    // Window > Cascade (Alt+W, Return): each child a title bar (24) down
    // and right of the one before (from the top left again once the steps
    // reach half the area), the one in front last and on top, each
    // inside the area as the fit rule puts it (shrunk, never below what its
    // layout needs; a child whose layout needs more than the area starts at
    // the top left and the area scrolls), maximised or not before.
    void cascadeKeepsEveryChildInside_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<QRect>("work");
        QTest::addColumn<QList<QRect>>("places");  // in the order opened
        QTest::newRow("I2C, start size") << false << i2cItems << QSize(1100, 760) << QRect(0, 0, 1100, 714)
                                         << QList<QRect>{{0, 0, 650, 144},   {24, 24, 1029, 595},
                                                         {48, 48, 539, 290}, {72, 72, 850, 319},
                                                         {96, 96, 725, 258}};
        QTest::newRow("SPI, start size") << true << spiItems << QSize(1100, 760) << QRect(0, 0, 1100, 714)
                                         << QList<QRect>{{0, 0, 1100, 488},  {24, 24, 1076, 488},
                                                         {48, 48, 814, 488}, {72, 72, 594, 345},
                                                         {96, 96, 903, 299}};
        // The 64 KB EEPROM needs 1029 x 595: the area scrolls (a vertical bar).
        QTest::newRow("I2C, 900 x 640") << false << i2cItems << QSize(900, 640) << QRect(0, 0, 886, 580)
                                        << QList<QRect>{{0, 0, 650, 144},   {0, 0, 1029, 595},
                                                        {48, 48, 539, 290}, {36, 72, 850, 319},
                                                        {96, 96, 725, 258}};
        // The 16 Byte and 64 KB EEPROMs need 939 and 942 wide.
        QTest::newRow("SPI, 900 x 640") << true << spiItems << QSize(900, 640) << QRect(0, 0, 900, 580)
                                        << QList<QRect>{{0, 0, 939, 488},   {0, 24, 942, 488},
                                                        {48, 48, 814, 488}, {72, 72, 594, 345},
                                                        {96, 96, 804, 299}};
        // The widest child in front, where Qt's cascade offset it to the
        // area's very edge at its own size.
        QTest::newRow("SPI, the widest in front")
            << true << QStringList{"mnu64Kx8", "mnu1M", "mnu2M", "mnuExpert", "mnu16Byte"} << QSize(1100, 760)
            << QRect(0, 0, 1100, 714)
            << QList<QRect>{{0, 0, 1100, 488}, {24, 24, 814, 488}, {48, 48, 594, 345}, {72, 72, 903, 299},
                            {96, 96, 1004, 488}};
        // Nine on a 1024 x 768 screen: the 64 KB (1029 x 595) and 256 B
        // (1026 x 561) EEPROMs are wider than the area, which scrolls (a
        // horizontal bar); they start at its left, inside it from top to bottom.
        QTest::newRow("I2C, nine, 1024 x 740")
            << false
            << QStringList{"mnuGPIO",    "mnu64Kx8",   "mnuExpert", "mnuCustom", "mnuSlaveDevice",
                           "mnuPCA9555", "mnuPCA8574", "mnu2K",     "mnuPCA9554"}
            << QSize(1024, 740) << QRect(0, 0, 1024, 680)
            << QList<QRect>{{0, 0, 650, 144},     {0, 24, 1029, 595},   {48, 48, 539, 290},
                            {72, 72, 850, 319},   {96, 96, 725, 258},   {120, 120, 708, 490},
                            {144, 144, 285, 386}, {0, 119, 1026, 561},  {192, 192, 506, 434}};
        // Eight in a low area (354 high): the steps stop at half of it,
        // after seven children, and the eighth starts again from the top left.
        QTest::newRow("SPI, eight, 1100 x 400")
            << true
            << QStringList{"mnu2M", "mnu16Byte", "mnu64Kx8", "mnu1M", "mnuExpert", "mnu2K", "mnu128k", "mnu8Kx8"}
            << QSize(1100, 400) << QRect(0, 0, 1100, 354)
            << QList<QRect>{{0, 0, 594, 345},     {24, 24, 1076, 330},  {48, 48, 1052, 306},   {72, 72, 814, 282},
                            {96, 96, 903, 258},   {120, 120, 980, 234}, {144, 144, 814, 210}, {0, 0, 1100, 354}};
    }
    void cascadeKeepsEveryChildInside()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        QFETCH(QSize, mainSize);
        QFETCH(QRect, work);
        QFETCH(QList<QRect>, places);
        Bench b(spi);
        b.main->resize(mainSize);
        settleEvents();
        QList<QMdiSubWindow*> subs;
        for (const QString& item : items)
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        QMdiSubWindow* front = b.area()->activeSubWindow();

        b.windowMenu(cascade);

        QCOMPARE(b.area()->activeSubWindow(), front);
        QCOMPARE(b.area()->subWindowList(QMdiArea::StackingOrder).last(), front);
        QStringList failed;
        if (b.area()->viewport()->rect() != work)
            failed << QStringLiteral("the area is %1x%2, not %3x%4")
                          .arg(b.area()->viewport()->width())
                          .arg(b.area()->viewport()->height())
                          .arg(work.width())
                          .arg(work.height());
        for (int i = 0; i < subs.size(); ++i) {
            QMdiSubWindow* sub = subs[i];
            const QString name = sub->windowTitle();
            if (sub->isMaximized() || sub->isMinimized())
                failed << name + QStringLiteral(": not normal");
            if (sub->geometry() != places[i])
                failed << QStringLiteral("%1: %2,%3 %4x%5, not where cascaded")
                              .arg(name)
                              .arg(sub->x())
                              .arg(sub->y())
                              .arg(sub->width())
                              .arg(sub->height());
            const QSize least = sub->minimumSize();
            if (sub->width() < least.width() || sub->height() < least.height())
                failed << name + QStringLiteral(": smaller than its layout needs");
            if (!work.contains(sub->geometry()) && sub->geometry().topLeft() != QPoint(0, 0)
                && (least.width() <= work.width() && least.height() <= work.height()))
                failed << name + QStringLiteral(": fits the area but lies out of it");
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    }

    // A second, larger Tile: the memory tiles behind show their grids'
    // headers on the screen as they are drawn afresh (the controls cut off
    // by the first tile were not repainted when they came into view).
    void secondTileRepaintsTheGrids()
    {
        Bench b(false);
        QList<QMdiSubWindow*> subs;
        for (const QString& item : QStringList{"mnu64Kx8", "mnu2K", "mnu8Kx8", "mnuGPIO"})
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        b.main->resize(800, 600);
        settleEvents();
        b.windowMenu(tile);
        b.main->resize(1300, 850);
        settleEvents();
        b.windowMenu(tile);
        QStringList stale;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(50);
            stale = staleHeaders(b, subs);
        } while (!stale.isEmpty() && clock.elapsed() < 2000);
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
    }
};

QTEST_MAIN(TestWindowCommands)
#include "test_window_commands.moc"
