// Minimised children are icons of one size, laid out in rows from the
// bottom left of the MDI area, none over another and none outside it, and
// nothing re-arranges them without end. Keys go to the main window as the
// window system sends them; CTest runs this test on the offscreen platform
// and, where a virtual X server is at hand, under xcb with and without a
// window manager.
#include "app/program_bench.h"
#include "widgets/style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolTip>
#include <QtTest>

namespace {

// Counts the geometry changes of the area's viewport and of its children:
// an arrangement that feeds back on the scroll bars never stops making them.
class ChangeCounter : public QObject {
public:
    explicit ChangeCounter(QMdiArea& area)
    {
        area.viewport()->installEventFilter(this);
        for (QMdiSubWindow* sub : area.subWindowList())
            sub->installEventFilter(this);
    }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            ++count;
        return false;
    }
};

struct Bench : ProgramBench {
    using ProgramBench::ProgramBench;

    QMdiArea* area() const { return main->mdiArea(); }
};

constexpr int cascade = 0;
constexpr int tile = 1;
constexpr int minimizeAll = 2;

// Lets the area settle for at most `ms` milliseconds; true when no geometry
// changed during the last 200 ms of it.
bool settlesWithin(ChangeCounter& counter, int ms)
{
    QElapsedTimer clock;
    clock.start();
    int last = counter.count;
    qint64 quietSince = 0;
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (counter.count != last) {
            last = counter.count;
            quietSince = clock.elapsed();
        } else if (clock.elapsed() - quietSince >= 200) {
            return true;
        }
    }
    return false;
}

void clickTitleButton(Bench& b, QMdiSubWindow* sub, QStyle::SubControl which);

// A click on a child's own minimise button: in the menu bar while it is
// maximised, else on its title bar.
void clickMinimise(Bench& b, QMdiSubWindow* sub)
{
    if (sub->isMaximized()) {
        QWidget* corner = b.main->menuBar()->cornerWidget(Qt::TopRightCorner);
        QVERIFY(corner && corner->isVisible());
        QStyleOptionComplex option;
        option.initFrom(corner);
        option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        b.click(corner, corner->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiMinButton, corner).center());
        return;
    }
    clickTitleButton(b, sub, QStyle::SC_TitleBarMinButton);
}

// A click on a button of a child's title bar (an icon's too).
void clickTitleButton(Bench& b, QMdiSubWindow* sub, QStyle::SubControl which)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = int(sub->windowState());
    option.subControls = QStyle::SC_All;
    option.rect = QRect(0, 0, sub->width(), sub->isMinimized() ? sub->height() : sub->contentsMargins().top());
    const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, which, sub);
    QVERIFY(button.isValid());
    b.click(sub, button.center());
}

QString geometryText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a case lets pass: the scroll bars another child needs; icons over
// one another where the area is lower than their rows.
enum Allowed { NothingElse = 0, BarsOfOthers = 1, Overlapping = 2 };

// What is wrong with the icons: each minimised, inside the viewport, the
// same size, none over another, in its place (in the order opened).
QStringList iconFaults(const QMdiArea& area, const QList<QMdiSubWindow*>& subs, const QList<QRect>& places,
                       int allowed = NothingElse)
{
    QStringList faults;
    const QRect work = area.viewport()->rect();
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow* sub = subs[i];
        const QString name = sub->windowTitle();
        if (!sub->isMinimized())
            faults << name + QStringLiteral(": not minimised");
        if (sub->size() != subs.first()->size())
            faults << QStringLiteral("%1: %2, not the size of the others").arg(name, geometryText(sub->geometry()));
        if (!work.contains(sub->geometry()))
            faults << QStringLiteral("%1: %2, outside the area %3").arg(name, geometryText(sub->geometry()), geometryText(work));
        for (int j = i + 1; j < subs.size() && !(allowed & Overlapping); ++j)
            if (subs[j]->geometry().intersects(sub->geometry()))
                faults << QStringLiteral("%1 over %2").arg(name, subs[j]->windowTitle());
        if (i < places.size() && sub->geometry() != places[i])
            faults << QStringLiteral("%1: %2, not at %3").arg(name, geometryText(sub->geometry()), geometryText(places[i]));
    }
    if (!(allowed & BarsOfOthers) && (area.horizontalScrollBar()->isVisible() || area.verticalScrollBar()->isVisible()))
        faults << QStringLiteral("scroll bars shown");
    return faults;
}

// Icons of 196 x 32 (the style's width, a title bar high) in rows of five
// from the bottom left of the 1100 x 709 area, in the order opened; right to
// left, from the bottom right.
QList<QRect> iconPlaces(int count, bool rightToLeft = false)
{
    const QList<QRect> all{{0, 677, 196, 32},   {196, 677, 196, 32}, {392, 677, 196, 32},
                           {588, 677, 196, 32}, {784, 677, 196, 32}, {0, 645, 196, 32},
                           {196, 645, 196, 32}, {392, 645, 196, 32}, {588, 645, 196, 32}};
    const QList<QRect> mirrored{{904, 677, 196, 32}, {708, 677, 196, 32}, {512, 677, 196, 32},
                                {316, 677, 196, 32}, {120, 677, 196, 32}, {904, 645, 196, 32},
                                {708, 645, 196, 32}, {512, 645, 196, 32}, {316, 645, 196, 32}};
    return (rightToLeft ? mirrored : all).mid(0, count);
}

enum class Way { MinimizeAll, OwnButtons };

} // namespace

class TestMinimisedIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The programs' own look: its title bars and captions made the icons
    // that ran out of the area.
    void initTestCase() { applySlateClassico(*qApp); }
    void init() { settleEvents(); }
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    // Four to nine children of short and long captions, in both programs,
    // minimised by Minimize All (Alt+W, Down, Down, Return) or one by one
    // by their own buttons, the one in front first: the area settles at
    // once, and the icons lie in their places (from the bottom right where
    // the application lays out right to left). The first rows are the way
    // the program froze: four expanders opened maximised, the last restored.
    void iconsLieInRows_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("restoreLast");
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("rightToLeft");
        const QStringList expanders{"mnuPCA8574", "mnuPCA9555", "mnuPCA9670", "mnuPCA9554"};
        const QStringList i2cNine{"mnuGPIO",    "mnu64Kx8",   "mnuExpert", "mnuCustom",  "mnuSlaveDevice",
                                  "mnuPCA9555", "mnuPCA8574", "mnu2K",     "mnuPCA9554"};
        const QStringList spiFive{"mnu16Byte", "mnu64Kx8", "mnu1M", "mnu2M", "mnuExpert"};
        const QStringList spiNine{"mnu16Byte", "mnu64Kx8", "mnu1M", "mnu2M", "mnuExpert",
                                  "mnu2K",     "mnu128k",  "mnu4M", "mnu8Kx8"};
        QTest::newRow("I2C, four expanders, Minimize All") << false << expanders << true << Way::MinimizeAll << false;
        QTest::newRow("I2C, four expanders, own buttons") << false << expanders << true << Way::OwnButtons << false;
        QTest::newRow("I2C, nine, Minimize All") << false << i2cNine << false << Way::MinimizeAll << false;
        QTest::newRow("I2C, nine, own buttons") << false << i2cNine << false << Way::OwnButtons << false;
        QTest::newRow("SPI, five, Minimize All") << true << spiFive << false << Way::MinimizeAll << false;
        QTest::newRow("SPI, nine, Minimize All") << true << spiNine << false << Way::MinimizeAll << false;
        QTest::newRow("SPI, nine, own buttons") << true << spiNine << false << Way::OwnButtons << false;
        QTest::newRow("I2C, nine, Minimize All, right to left") << false << i2cNine << false << Way::MinimizeAll << true;
        QTest::newRow("SPI, nine, own buttons, right to left") << true << spiNine << false << Way::OwnButtons << true;
    }
    void iconsLieInRows()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        QFETCH(bool, restoreLast);
        QFETCH(Way, way);
        QFETCH(bool, rightToLeft);
        if (rightToLeft)
            QApplication::setLayoutDirection(Qt::RightToLeft);
        Bench b(spi);
        QList<QMdiSubWindow*> subs;
        for (const QString& item : items)
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        QCOMPARE(QSet<QMdiSubWindow*>(subs.begin(), subs.end()).size(), items.size());
        if (restoreLast) {
            QVERIFY(subs.last()->isMaximized());
            subs.last()->showNormal();
            settleEvents();
        }
        QCOMPARE(b.area()->viewport()->rect(), QRect(0, 0, 1100, 709));
        ChangeCounter counter(*b.area());
        if (way == Way::MinimizeAll) {
            b.windowMenu(minimizeAll);
        } else {
            // The one in front first, then each of the others brought to
            // the front (Ctrl+Tab or its title bar) and minimised.
            for (int i = int(subs.size()) - 1; i >= 0; --i) {
                b.area()->setActiveSubWindow(subs[i]);
                settleEvents();
                clickMinimise(b, subs[i]);
                QVERIFY2(subs[i]->isMinimized(), qPrintable(subs[i]->windowTitle() + QStringLiteral(": its button did not minimise it")));
            }
        }
        QVERIFY2(settlesWithin(counter, 2000),
                 qPrintable(QStringLiteral("still re-arranging after 2 s: %1 geometry changes").arg(counter.count)));
        const QStringList faults = iconFaults(*b.area(), subs, iconPlaces(int(subs.size()), rightToLeft));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        // The caption is elided on the icon; the tooltip over it and the
        // Window list give it whole.
        QMdiSubWindow* longest = subs.first();
        for (QMdiSubWindow* sub : std::as_const(subs))
            if (sub->windowTitle().size() > longest->windowTitle().size())
                longest = sub;
        const QPoint label = QStyle::visualPos(QApplication::layoutDirection(), longest->rect(),
                                               QPoint(longest->width() / 3, longest->height() / 2));
        QHelpEvent help(QEvent::ToolTip, label, longest->mapToGlobal(label));
        QApplication::sendEvent(longest, &help);
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), longest->windowTitle(), 2000);
        QToolTip::hideText();
        b.press(Qt::Key_W, Qt::AltModifier);
        QStringList listed;
        for (QAction* action : b.main->mnuWindow->actions())
            listed << action->text();
        b.press(Qt::Key_Escape);
        QVERIFY2(listed.contains(QStringLiteral("&%1 %2").arg(subs.indexOf(longest) + 1).arg(longest->windowTitle())),
                 qPrintable(listed.join(u'\n')));
    }

    // Tile and Cascade with icons present arrange the area above their rows
    // (one or two) and leave the icons where they are; a child restored from
    // its icon, the icons after it close up.
    void arrangingLeavesIconsUncovered_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<int>>("minimised");  // by their own buttons, in this order
        QTest::addColumn<int>("front");             // the child in front for the command
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<QRect>>("places");   // the others', in the order opened
        const QStringList i2cFive{"mnuGPIO", "mnu64Kx8", "mnuExpert", "mnuCustom", "mnuSlaveDevice"};
        const QStringList i2cNine{"mnuGPIO",    "mnu64Kx8",   "mnuExpert", "mnuCustom",  "mnuSlaveDevice",
                                  "mnuPCA9555", "mnuPCA8574", "mnu2K",     "mnuPCA9554"};
        const QStringList spiNine{"mnu16Byte", "mnu64Kx8", "mnu1M", "mnu2M", "mnuExpert",
                                  "mnu2K",     "mnu128k",  "mnu4M", "mnu8Kx8"};
        const QList<int> six{8, 7, 6, 5, 4, 0};
        // Two columns over 1100 x 677: the child in front (Expert Mode)
        // first and two rows high, then the others as they were in front.
        QTest::newRow("I2C, Tile, one row") << false << i2cFive << QList<int>{4, 0} << 2 << tile
                                            << QList<QRect>{{550, 338, 550, 339}, {0, 0, 550, 677}, {550, 0, 550, 338}};
        // Over 1100 x 645, above two rows of icons.
        QTest::newRow("I2C, Tile, two rows") << false << i2cNine << six << 2 << tile
                                             << QList<QRect>{{550, 322, 550, 323}, {0, 0, 550, 645}, {550, 0, 550, 322}};
        QTest::newRow("SPI, Tile, two rows") << true << spiNine << six << 2 << tile
                                             << QList<QRect>{{550, 322, 550, 323}, {0, 0, 550, 645}, {550, 0, 550, 322}};
        // Title bars of 28 down and right; the LM75A window (485 x 617) in
        // front, two of them down, is moved up to stay above the icons.
        QTest::newRow("I2C, Cascade, two rows")
            << false
            << QStringList{"mnuGPIO",    "mnuLM75A",   "mnuExpert", "mnuCustom", "mnuSlaveDevice",
                           "mnuPCA9555", "mnuPCA8574", "mnu2K",     "mnuPCA9554"}
            << six << 1 << cascade << QList<QRect>{{56, 28, 485, 617}, {0, 0, 623, 307}, {28, 28, 737, 333}};
    }
    void arrangingLeavesIconsUncovered()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        QFETCH(QList<int>, minimised);
        QFETCH(int, front);
        QFETCH(int, command);
        QFETCH(QList<QRect>, places);
        Bench b(spi);
        QList<QMdiSubWindow*> subs;
        for (const QString& item : items)
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        for (int i : minimised) {
            b.area()->setActiveSubWindow(subs[i]);
            settleEvents();
            clickMinimise(b, subs[i]);
        }
        QList<QMdiSubWindow*> icons;
        QList<QMdiSubWindow*> others;
        for (int i = 0; i < subs.size(); ++i)
            (minimised.contains(i) ? icons : others) << subs[i];
        QStringList faults;

        b.area()->setActiveSubWindow(subs[front]);
        settleEvents();
        b.windowMenu(command);
        for (int i = 0; i < others.size(); ++i) {
            if (others[i]->geometry() != places[i])
                faults << QStringLiteral("%1: %2, not at %3").arg(others[i]->windowTitle(), geometryText(others[i]->geometry()), geometryText(places[i]));
            for (QMdiSubWindow* icon : std::as_const(icons))
                if (icon->geometry().intersects(others[i]->geometry()))
                    faults << QStringLiteral("%1 over the icon of %2").arg(others[i]->windowTitle(), icon->windowTitle());
        }
        faults << iconFaults(*b.area(), icons, iconPlaces(int(icons.size())));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        icons.takeFirst()->showNormal();
        settleEvents();
        faults = iconFaults(*b.area(), icons, iconPlaces(int(icons.size())));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // An icon's own buttons, as a desktop user clicks them: closed, the
    // icons after it close up; restored, the child comes back inside the
    // work area and the icons after it close up. As the main window
    // shrinks, the icons follow the area's bottom, narrower where their
    // rows would not fit, one size, inside it and none over another.
    void iconsFollowTheArea()
    {
        Bench b(false);
        QList<QPointer<QMdiSubWindow>> subs;
        for (const QString& item : QStringList{"mnuGPIO", "mnu64Kx8", "mnuExpert", "mnuCustom", "mnuSlaveDevice",
                                               "mnuPCA9555", "mnuPCA8574", "mnu2K", "mnuPCA9554"})
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        b.windowMenu(minimizeAll);

        clickTitleButton(b, subs[0], QStyle::SC_TitleBarCloseButton);
        QTRY_VERIFY_WITH_TIMEOUT(!subs[0], 2000);
        subs.removeFirst();
        QList<QMdiSubWindow*> icons(subs.begin(), subs.end());
        QStringList faults = iconFaults(*b.area(), icons, iconPlaces(8));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        clickTitleButton(b, subs[2], QStyle::SC_TitleBarNormalButton);
        QMdiSubWindow* restored = icons.takeAt(2);
        // (Qt brings it back maximised: the child in front was.)
        QVERIFY(!restored->isMinimized());
        faults = iconFaults(*b.area(), icons, iconPlaces(7));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        clickMinimise(b, restored);
        icons.insert(2, restored);
        faults = iconFaults(*b.area(), icons, iconPlaces(8));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        // 720 x 279 holds three icons a row; 720 x 99 three rows of them;
        // 720 x 69 only two rows, so the icons are narrower (180), four a row.
        // At the main window's smallest, 696 x 63 holds one row: the icons are
        // as narrow as they get (136: the buttons as Qt draws them, the
        // frame's border and eight letters), five a row, and the row that
        // does not fit lies at the top, over the other, not above the area.
        const QList<QRect> three{{0, 247, 196, 32}, {196, 247, 196, 32}, {392, 247, 196, 32},
                                 {0, 215, 196, 32}, {196, 215, 196, 32}, {392, 215, 196, 32},
                                 {0, 183, 196, 32}, {196, 183, 196, 32}};
        const QList<QRect> low{{0, 67, 196, 32}, {196, 67, 196, 32}, {392, 67, 196, 32},
                               {0, 35, 196, 32}, {196, 35, 196, 32}, {392, 35, 196, 32},
                               {0, 3, 196, 32},  {196, 3, 196, 32}};
        const QList<QRect> narrow{{0, 37, 180, 32},  {180, 37, 180, 32}, {360, 37, 180, 32}, {540, 37, 180, 32},
                                  {0, 5, 180, 32},   {180, 5, 180, 32},  {360, 5, 180, 32},  {540, 5, 180, 32}};
        const QList<QRect> lowest{{0, 31, 136, 32}, {136, 31, 136, 32}, {272, 31, 136, 32}, {408, 31, 136, 32},
                                  {544, 31, 136, 32}, {0, 0, 136, 32}, {136, 0, 136, 32}, {272, 0, 136, 32}};
        const struct {
            QSize size;
            QList<QRect> places;
            int allowed;
        } sizes[]{{QSize(720, 330), three, NothingElse},
                  {QSize(720, 150), low, NothingElse},
                  {QSize(720, 120), narrow, NothingElse},
                  {QSize(696, 114), lowest, Overlapping}};
        for (const auto& [size, places, allowed] : sizes) {
            b.main->resize(size);
            settleEvents();
            faults = iconFaults(*b.area(), icons, places, allowed);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("at %1 x %2:\n").arg(size.width()).arg(size.height())
                                                  + faults.join(u'\n')));
        }
    }

    // Beside a child larger than the area, which scrolls: the icons stay at
    // the bottom left of the viewport, above its scroll bar, whichever way
    // the area is scrolled, and the area settles.
    void iconsStayWhileTheAreaScrolls()
    {
        Bench b(false);
        QList<QMdiSubWindow*> subs;
        for (const QString& item : QStringList{"mnuGPIO", "mnuCustom", "mnuSlaveDevice", "mnu2K"})
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        b.area()->setActiveSubWindow(subs[0]);
        settleEvents();
        clickMinimise(b, subs[0]);
        b.area()->setActiveSubWindow(subs[2]);
        settleEvents();
        clickMinimise(b, subs[2]);
        b.main->resize(720, 400);
        settleEvents();
        QScrollBar* across = b.area()->horizontalScrollBar();
        QScrollBar* down = b.area()->verticalScrollBar();
        QVERIFY(across->isVisible() && down->isVisible());
        QCOMPARE(b.area()->viewport()->rect(), QRect(0, 0, 707, 336));
        const QList<QMdiSubWindow*> icons{subs[0], subs[2]};
        const QList<QRect> places{{0, 304, 196, 32}, {196, 304, 196, 32}};
        ChangeCounter counter(*b.area());
        for (const auto& [x, y] : {std::pair{across->maximum(), down->maximum()}, std::pair{0, down->maximum()},
                                   std::pair{across->maximum(), 0}, std::pair{0, 0}}) {
            across->setValue(x);
            down->setValue(y);
            QVERIFY2(settlesWithin(counter, 2000), "the area does not settle");
            const QStringList faults = iconFaults(*b.area(), icons, places, BarsOfOthers);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("scrolled to %1, %2:\n").arg(x).arg(y) + faults.join(u'\n')));
        }
    }
};

QTEST_MAIN(TestMinimisedIcons)
#include "test_minimised_icons.moc"
