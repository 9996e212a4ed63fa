// A child that comes back to the front has the focus on the control the
// user left it on, and a grid on the same cell, however it comes back:
// Ctrl+Tab, the Window menu, the child in front closing, being
// restored from maximised or minimised. A click into one of its controls
// to come back puts the focus there. Keys and clicks go to the main window
// as the window system sends them; CTest runs this test on the offscreen
// platform and, where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"
#include "app/sim_bench.h"
#include "chips/sensor/lm75_family_window.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace {

// A control of a window, found by its name or, for a button without one,
// by its text; `nth` counts the matches from 0.
QWidget* control(QWidget* window, const QString& name, int nth = 0)
{
    if (QWidget* named = window->findChild<QWidget*>(name); named && nth == 0)
        return named;
    int seen = 0;
    for (auto* button : window->findChildren<QAbstractButton*>())
        if (button->text().remove(u'&') == name && button->isVisible() && seen++ == nth)
            return button;
    return nullptr;
}

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// Ways the user leaves a child for another one and comes back to it.
enum class Way { CtrlTab, WindowMenu, CloseOther, ClickOtherThenMenu, Restore, MinimiseThenMenu };

// A click on one of the maximised child's buttons at the right of the menu
// bar: minimise, restore or close.
void clickChildButton(ProgramBench& b, QStyle::SubControl button)
{
    QWidget* corner = b.main->menuBar()->cornerWidget(Qt::TopRightCorner);
    QVERIFY(corner && corner->isVisible());
    QStyleOptionComplex option;
    option.initFrom(corner);
    option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    const QRect rect = corner->style()->subControlRect(QStyle::CC_MdiControls, &option, button, corner);
    QVERIFY(rect.isValid());
    b.click(corner, rect.center());
}

// The number of the child in the Window menu (it lists the children after
// Cascade, Tile, Minimize All and a separator, numbered from 1).
void chooseInWindowMenu(ProgramBench& b, QMdiSubWindow* sub)
{
    const auto list = b.main->mdiArea()->subWindowList();
    const int index = int(list.indexOf(sub));
    b.press(Qt::Key_W, Qt::AltModifier);
    QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    b.press(Qt::Key(Qt::Key_1 + index));
}

// Leaves `own` for `other` and comes back, as `way` says.
void awayAndBack(ProgramBench& b, QMdiSubWindow* own, QMdiSubWindow* other, Way way)
{
    QMdiArea* area = b.main->mdiArea();
    switch (way) {
    case Way::CtrlTab:
        b.press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(area->activeSubWindow(), other);
        b.press(Qt::Key_Tab, Qt::ControlModifier);
        break;
    case Way::WindowMenu:
        chooseInWindowMenu(b, other);
        QCOMPARE(area->activeSubWindow(), other);
        chooseInWindowMenu(b, own);
        break;
    case Way::CloseOther:
        chooseInWindowMenu(b, other);
        QCOMPARE(area->activeSubWindow(), other);
        b.press(Qt::Key_F4, Qt::ControlModifier);
        break;
    case Way::Restore:
        // No other child: the user restores this one from maximised.
        QVERIFY(own->isMaximized());
        clickChildButton(b, QStyle::SC_MdiNormalButton);
        QVERIFY(!own->isMaximized());
        break;
    case Way::MinimiseThenMenu:
        QVERIFY(own->isMaximized());
        clickChildButton(b, QStyle::SC_MdiMinButton);
        QVERIFY(own->isMinimized());
        chooseInWindowMenu(b, own);
        // Activated but still minimised: the restore button of its title bar.
        if (own->isMinimized()) {
            QStyleOptionTitleBar option;
            option.initFrom(own);
            option.titleBarState = int(own->windowState());
            option.titleBarFlags = own->windowFlags();
            option.subControls = QStyle::SC_All;
            option.rect = QRect(0, 0, own->width(),
                                own->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, own));
            const QRect button =
                own->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarNormalButton, own);
            QVERIFY(button.isValid());
            b.click(own, button.center());
        }
        QVERIFY(!own->isMinimized());
        break;
    case Way::ClickOtherThenMenu: {
        // The other child's title bar, where the child in front leaves it
        // uncovered.
        const QRect frame = other->geometry();
        const int title = other->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, other);
        const QPoint onTitle(frame.left() + 100, frame.top() + title / 2);
        QVERIFY(!own->geometry().contains(onTitle));
        b.click(area->viewport(), onTitle);
        QCOMPARE(area->activeSubWindow(), other);
        chooseInWindowMenu(b, own);
        break;
    }
    }
    QCOMPARE(area->activeSubWindow(), own);
}

struct Row {
    const char* name;
    bool spi;
    const char* item;       // the child under test
    const char* otherItem;  // the child the user goes to
    std::function<QWidget*(QWidget* window)> target;
    Way way;
};

QWidget* thystRead(QWidget* w)
{
    auto* sensor = dynamic_cast<i2c::Lm75FamilyWindow*>(w);
    return sensor ? sensor->btnReadThyst : nullptr;
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"PCT2075 Thyst Read, Ctrl+Tab", false, "mnuPCT2075", "mnuPCA9536", thystRead, Way::CtrlTab},
        {"PCT2075 Thyst Read, Window menu", false, "mnuPCT2075", "mnuPCA9536", thystRead, Way::WindowMenu},
        {"PCT2075 Thyst Read, the other closes", false, "mnuPCT2075", "mnuPCA9536", thystRead, Way::CloseOther},
        {"PCT2075 Auto Write, click on the other", false, "mnuPCT2075", "mnuPCA9536",
         [](QWidget* w) { return control(w, QStringLiteral("chbAutoWrite")); }, Way::ClickOtherThenMenu},
        {"PCA9536 Reg 3 Read, Ctrl+Tab", false, "mnuPCA9536", "mnuPCT2075",
         [](QWidget* w) { return control(w, QStringLiteral("Read"), 3); }, Way::CtrlTab},
        {"64 KB EEPROM Fill, Window menu", false, "mnu64Kx8", "mnuPCA9536",
         [](QWidget* w) { return control(w, QStringLiteral("btnFill")); }, Way::WindowMenu},
        {"PTN3500 preset field, restored", false, "mnuPCA9501", "mnuPCA9536",
         [](QWidget* w) { return control(w, QStringLiteral("edtPreset")); }, Way::Restore},
        {"NE1617 address, restored", false, "mnuNE1617A", "mnuPCA9536",
         [](QWidget* w) { return w->findChild<QGroupBox*>(QStringLiteral("grbAddress"))->findChild<QComboBox*>(); },
         Way::Restore},
        {"User Definable Device address, restored", false, "mnuCustom", "mnuPCA9536",
         [](QWidget* w) { return control(w, QStringLiteral("edtAddress")); }, Way::Restore},
        {"PCA9536 Reg 3 Read, minimised", false, "mnuPCA9536", "mnuPCT2075",
         [](QWidget* w) { return control(w, QStringLiteral("Read"), 3); }, Way::MinimiseThenMenu},
        {"SPI flash page size, the other closes", true, "mnu2M", "mnuExpert",
         [](QWidget* w) { return control(w, QStringLiteral("cmbPageSize")); }, Way::CloseOther},
    };
    return table;
}

} // namespace

class TestChildFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // The control the user left a child on has the focus again when the
    // child comes back.
    void controlKeepsTheFocus_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(rows().size()); ++i)
            QTest::newRow(rows()[size_t(i)].name) << i;
    }
    void controlKeepsTheFocus()
    {
        QFETCH(int, row);
        const Row& r = rows()[size_t(row)];
        ProgramBench b(r.spi);
        QWidget* window = b.main->launch(QString::fromLatin1(r.item));
        QVERIFY(window);
        settleEvents();
        QMdiSubWindow* own = b.main->mdiArea()->activeSubWindow();
        QWidget* target = r.target(window);
        QVERIFY2(target, "no such control");
        target->setFocus(Qt::TabFocusReason);
        settleEvents();
        QCOMPARE(describe(QApplication::focusWidget()), describe(target));
        QVERIFY(b.main->launch(QString::fromLatin1(r.otherItem)));
        settleEvents();
        QMdiSubWindow* other = b.main->mdiArea()->activeSubWindow();
        QVERIFY(other && other != own);
        // Apart, so that a click reaches the other child's title bar.
        if (r.way == Way::ClickOtherThenMenu) {
            own->showNormal();
            other->showNormal();
            other->move(0, 0);
            own->move(400, 300);
            settleEvents();
        }
        chooseInWindowMenu(b, own);
        QCOMPARE(describe(QApplication::focusWidget()), describe(target));

        awayAndBack(b, own, other, r.way);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(describe(QApplication::focusWidget()), describe(target));
    }

    // A hex cell keeps the focus: what the user types after coming back
    // goes into that cell, not into the text grid.
    void hexCellKeepsTheFocus_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("otherItem");
        QTest::addColumn<int>("way");
        QTest::newRow("I2C 64 KB EEPROM, Window menu") << false << "mnu64Kx8" << "mnuPCA9536" << int(Way::WindowMenu);
        QTest::newRow("I2C 64 KB EEPROM, the other closes")
            << false << "mnu64Kx8" << "mnu4Kx8" << int(Way::CloseOther);
        QTest::newRow("I2C 4 KB EEPROM, Window menu") << false << "mnu4Kx8" << "mnuPCA9536" << int(Way::WindowMenu);
        QTest::newRow("SPI 25xx512, the other closes") << true << "mnu64Kx8" << "mnuExpert" << int(Way::CloseOther);
        QTest::newRow("SPI 8 KB EEPROM, Window menu") << true << "mnu8Kx8" << "mnuExpert" << int(Way::WindowMenu);
    }
    void hexCellKeepsTheFocus()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, otherItem);
        QFETCH(int, way);
        ProgramBench b(spi);
        QWidget* window = b.main->launch(item);
        QVERIFY(window);
        settleEvents();
        QMdiSubWindow* own = b.main->mdiArea()->activeSubWindow();
        auto* hex = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(hex);
        const QModelIndex cell = hex->model()->index(4, 8);  // address 0x48
        hex->scrollTo(cell);
        b.click(hex->viewport(), hex->visualRect(cell).center());
        QCOMPARE(describe(QApplication::focusWidget()), describe(hex));
        QCOMPARE(hex->currentIndex(), cell);
        const QString firstCell = hex->model()->index(0, 0).data().toString();
        QVERIFY(b.main->launch(otherItem));
        settleEvents();
        QMdiSubWindow* other = b.main->mdiArea()->activeSubWindow();
        QVERIFY(other && other != own);

        awayAndBack(b, own, other, Way(way));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(describe(QApplication::focusWidget()), describe(hex));
        QCOMPARE(hex->currentIndex(), cell);
        b.press(Qt::Key_3);
        b.press(Qt::Key_C);
        b.press(Qt::Key_Return);
        QCOMPARE(hex->model()->index(4, 8).data().toString(), QStringLiteral("3C"));
        QCOMPARE(hex->model()->index(0, 0).data().toString(), firstCell);
    }
};

QTEST_MAIN(TestChildFocus)
#include "test_child_focus.moc"
