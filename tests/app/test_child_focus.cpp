// A child that comes back to the front has the focus on the control the
// user left it on, and a grid on the same cell, however it comes back:
// Ctrl+Tab, the Window menu, the child in front closing, being
// restored from maximised or minimised. A click into one of its controls
// to come back puts the focus there, and leaves a half-typed field then. A
// memory window's chosen cell, hex or text, with its editor open or not,
// survives every way away and back, the first time too. A minimised child
// in front has the focus on its frame, where keys do nothing but Return,
// which restores it. Keys and clicks go to the main window
// as the window system sends them; CTest runs this test on the offscreen
// platform and, where a virtual X server is at hand, under xcb.
#include "app/held_keys.h"
#include "app/mdi_clicks.h"
#include "app/sim_bench.h"
#include "chips/sensor/lm75_family_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <optional>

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
    else if (qobject_cast<const QMdiSubWindow*>(w))
        text = w->windowTitle();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

QString stateOf(const QMdiSubWindow* sub)
{
    return sub->isMinimized() ? QStringLiteral("minimised")
                              : sub->isMaximized() ? QStringLiteral("maximised") : QStringLiteral("normal");
}

// Ways the user leaves a child for another one and comes back to it.
enum class Way {
    CtrlTab,
    CtrlShiftTab,
    WindowMenu,
    CloseOther,
    ClickOtherThenMenu,
    TitleBars,
    Restore,
    MinimiseThenMenu,
    MinimiseAllThenMenu,
};

// The children apart and normal, for the ways that click a title bar.
bool clicksTitleBars(Way way) { return way == Way::ClickOtherThenMenu || way == Way::TitleBars; }

// A point on `sub`'s title bar that no other child covers, in the area's
// viewport.
std::optional<QPoint> uncoveredTitle(QMdiArea* area, QMdiSubWindow* sub)
{
    const QRect frame = sub->geometry();
    const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    const auto children = area->subWindowList(QMdiArea::StackingOrder);
    const qsizetype own = children.indexOf(sub);
    for (int x = frame.left() + 60; x < frame.right() - 120; x += 10) {
        const QPoint at(x, frame.top() + title / 2);
        bool covered = false;
        for (qsizetype i = own + 1; i < children.size(); ++i)
            covered = covered || (children[i]->isVisible() && children[i]->geometry().contains(at));
        if (!covered)
            return at;
    }
    return std::nullopt;
}

// Alt+W, Down, Down, Return: Window > Minimize All.
void minimiseAll(ProgramBench& b)
{
    b.press(Qt::Key_W, Qt::AltModifier);
    QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    b.press(Qt::Key_Down);
    b.press(Qt::Key_Down);
    b.press(Qt::Key_Return);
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
    case Way::CtrlShiftTab:
        // X11 sends Shift+Tab as Backtab.
        b.press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(area->activeSubWindow(), other);
        b.press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case Way::MinimiseAllThenMenu:
        minimiseAll(b);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(own->isMinimized() && other->isMinimized());
        chooseInWindowMenu(b, own);
        QVERIFY(!own->isMinimized());
        break;
    case Way::TitleBars: {
        const std::optional<QPoint> onOther = uncoveredTitle(area, other);
        QVERIFY(onOther);
        b.click(area->viewport(), *onOther);
        QCOMPARE(area->activeSubWindow(), other);
        const std::optional<QPoint> onOwn = uncoveredTitle(area, own);
        QVERIFY(onOwn);
        b.click(area->viewport(), *onOwn);
        break;
    }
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
        clickCornerButton(b, QStyle::SC_MdiNormalButton);
        QVERIFY(!own->isMaximized());
        break;
    case Way::MinimiseThenMenu:
        QVERIFY(own->isMaximized());
        clickCornerButton(b, QStyle::SC_MdiMinButton);
        QVERIFY(own->isMinimized());
        chooseInWindowMenu(b, own);
        // Activated but still minimised: the restore button of its title bar.
        if (own->isMinimized())
            clickTitleButton(b, own, QStyle::SC_TitleBarNormalButton);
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

// The ways away and back of the chosen-cell test, by name.
const std::vector<std::pair<const char*, Way>>& cellWays()
{
    static const std::vector<std::pair<const char*, Way>> ways{
        {"Ctrl+Tab", Way::CtrlTab},
        {"Ctrl+Shift+Tab", Way::CtrlShiftTab},
        {"Window list", Way::WindowMenu},
        {"Ctrl+F4 of the other", Way::CloseOther},
        {"Minimize All, Window list", Way::MinimiseAllThenMenu},
        {"restored from maximised", Way::Restore},
        {"title bars", Way::TitleBars},
    };
    return ways;
}

// The hex or text cell of `address` in a memory window's grid.
QModelIndex cellOf(QTableView* grid, int address, bool text)
{
    return grid->model()->index(address / 16, (text ? 16 : 0) + address % 16);
}

// The control with the focus, if it is an editor open in a cell of `grid`.
QWidget* openEditorOf(QTableView* grid)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->parentWidget() == grid->viewport() ? focus : nullptr;
}

// GPIO Control with Auto Write ticked (by a click, which leaves the focus
// on that box) and the 16 B EEPROM in front; Expert Mode behind them.
struct MinimisedBench : ProgramBench {
    QMdiSubWindow* expert = nullptr;
    QMdiSubWindow* gpio = nullptr;
    QMdiSubWindow* eeprom = nullptr;

    MinimisedBench() : ProgramBench(false)
    {
        expert = open(QStringLiteral("mnuExpert"));
        gpio = open(QStringLiteral("mnuGPIO"));
        if (gpio && gpio->isMaximized()) {
            gpio->showNormal();
            settleEvents();
        }
        if (auto* autoWrite = gpio ? gpio->widget()->findChild<QAbstractButton*>(QStringLiteral("chbAuto")) : nullptr)
            click(autoWrite);
        eeprom = open(QStringLiteral("mnu16B"));
    }

    QString status() const { return main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage); }
};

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
        if (clicksTitleBars(r.way)) {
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

    // With every child minimised, the one in front has no control that
    // keys can reach: its frame has the focus, keys do nothing there, and
    // Return restores it with the focus on the control the user left. GPIO
    // Control comes to the front by Ctrl+Tab, or as the 16 B EEPROM in
    // front closes (Ctrl+F4, the close box of its icon); its hidden IO3
    // box would send 01 C0 0F with Auto Write on.
    void minimisedChildTakesNoKeys_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Tab") << "Ctrl+Tab";
        QTest::newRow("Ctrl+F4 of the one in front") << "Ctrl+F4";
        QTest::newRow("the close box of the icon in front") << "close box";
    }
    void minimisedChildTakesNoKeys()
    {
        QFETCH(QString, how);
        MinimisedBench b;
        QVERIFY(b.expert && b.gpio && b.eeprom);
        QMdiArea* area = b.main->mdiArea();
        QVERIFY(b.gpio->widget()->findChild<QAbstractButton*>(QStringLiteral("chbAuto"))->isChecked());
        minimiseAll(b);
        QVERIFY(b.expert->isMinimized() && b.gpio->isMinimized() && b.eeprom->isMinimized());
        QCOMPARE(area->activeSubWindow(), b.eeprom);
        b.adapter->clearTranscript();
        b.main->pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());

        if (how == u"Ctrl+Tab") {
            b.press(Qt::Key_Tab, Qt::ControlModifier);
        } else if (how == u"Ctrl+F4") {
            b.press(Qt::Key_F4, Qt::ControlModifier);
        } else {
            clickTitleButton(b, b.eeprom, QStyle::SC_TitleBarCloseButton);
        }
        QCOMPARE(area->activeSubWindow(), b.gpio);
        QVERIFY(b.gpio->isMinimized());
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QMdiSubWindow  \"GPIO Control\""));

        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Down, Qt::Key_1, Qt::Key_A})
            b.press(key);
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});
        QCOMPARE(b.status(), QString());
        QCOMPARE(area->activeSubWindow(), b.gpio);
        QVERIFY(b.gpio->isMinimized());
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QMdiSubWindow  \"GPIO Control\""));

        b.press(Qt::Key_Return);
        QCOMPARE(stateOf(b.gpio), QStringLiteral("normal"));
        QCOMPARE(area->activeSubWindow(), b.gpio);
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QCheckBox chbAuto \"Auto Write Off\""));
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});
    }

    // The same in the SPI program: Expert Mode and the 16 B EEPROM
    // minimised, Ctrl+Tab puts Expert Mode in front, still minimised, with
    // the focus on its frame; keys do nothing; Enter brings it back as it
    // was (normal: the EEPROM coming up maximised restored it), with the
    // focus where the user left it.
    void minimisedSpiChildTakesNoKeys()
    {
        ProgramBench b(true);
        QMdiArea* area = b.main->mdiArea();
        QVERIFY(b.main->launch(QStringLiteral("mnuExpert")));
        settleEvents();
        QMdiSubWindow* expert = area->activeSubWindow();
        QVERIFY(expert && expert->isMaximized());
        b.press(Qt::Key_Tab);
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QToolButton btnOpen \"Open\""));
        QVERIFY(b.main->launch(QStringLiteral("mnu16Byte")));
        settleEvents();
        QMdiSubWindow* eeprom = area->activeSubWindow();
        QVERIFY(eeprom && eeprom != expert);
        QCOMPARE(stateOf(expert), QStringLiteral("normal"));
        minimiseAll(b);
        QVERIFY(expert->isMinimized() && eeprom->isMinimized());
        b.adapter->clearTranscript();
        b.press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(area->activeSubWindow(), expert);
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QMdiSubWindow  \"SPI Expert Mode\""));
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Down, Qt::Key_1})
            b.press(key);
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QMdiSubWindow  \"SPI Expert Mode\""));
        b.press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(stateOf(expert), QStringLiteral("normal"));
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QToolButton btnOpen \"Open\""));
    }

    // The 16 B EEPROM minimised by its own button stays in front with the
    // focus on its frame, where keys do nothing; Return restores it as it
    // was (maximised) with the focus on its hex cell. Minimised again and
    // closed there (Ctrl+F4), the child behind it comes to the front with
    // the focus on the control the user left it on: GPIO Control's Auto
    // Write box.
    void minimisedByItsButton()
    {
        MinimisedBench b;
        QVERIFY(b.expert && b.gpio && b.eeprom);
        QMdiArea* area = b.main->mdiArea();
        auto* hex = b.eeprom->widget()->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(hex);
        b.click(hex->viewport(), hex->visualRect(cellOf(hex, 0x0B, false)).center());
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("memory::MemoryGridView stgMemory \"\""));
        QVERIFY(b.eeprom->isMaximized());
        b.adapter->clearTranscript();
        b.main->pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
        // Back by Return, then by the Window list: maximised, as it was, either way.
        for (int round = 0; round < 3; ++round) {
            clickCornerButton(b, QStyle::SC_MdiMinButton);
            QVERIFY(b.eeprom->isMinimized());
            QVERIFY(!b.gpio->isMinimized());
            QCOMPARE(area->activeSubWindow(), b.eeprom);
            QCOMPARE(describe(QApplication::focusWidget()),
                     QStringLiteral("QMdiSubWindow  \"16 Byte (128 bit) EEPROM\""));
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Down, Qt::Key_1})
                b.press(key);
            QCOMPARE(area->activeSubWindow(), b.eeprom);
            QCOMPARE(describe(QApplication::focusWidget()),
                     QStringLiteral("QMdiSubWindow  \"16 Byte (128 bit) EEPROM\""));
            if (round == 2)
                break;
            if (round == 0)
                b.press(Qt::Key_Return);
            else
                chooseInWindowMenu(b, b.eeprom);
            QCOMPARE(stateOf(b.eeprom), QStringLiteral("maximised"));
            QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("memory::MemoryGridView stgMemory \"\""));
            QCOMPARE(hex->currentIndex(), cellOf(hex, 0x0B, false));
            QCOMPARE(cellOf(hex, 0x0B, false).data().toString(), QStringLiteral("FF"));
        }

        b.press(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(area->activeSubWindow(), b.gpio);
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QCheckBox chbAuto \"Auto Write Off\""));
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});
        QCOMPARE(b.status(), QString());
    }

    // The cell chosen in a memory window, hex or text, is where the keys go
    // when the window comes back, the first time too (the text grid never
    // used), with or without its editor open. The other child was opened
    // first; memory windows open maximised. The 64 KB EEPROM's and the SPI
    // 512 B window's hex grids leave the text cell alone, the I2C 512 B
    // window's selects it too.
    void chosenCellSurvives_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("otherItem");
        QTest::addColumn<bool>("text");     // the text grid's cell
        QTest::addColumn<bool>("byKeys");   // chosen by Right from the cell before it
        QTest::addColumn<QString>("typed"); // into the cell's editor before leaving
        QTest::addColumn<int>("way");
        struct Window {
            const char* name;
            bool spi;
            const char* item;
            const char* other;
        };
        const Window eeprom64k{"I2C 64 KB EEPROM", false, "mnu64Kx8", "mnuPCA9536"};
        const Window spi512{"SPI 512 B", true, "mnu4K", "mnuExpert"};
        const Window i2c512{"I2C 512 B", false, "mnu4K", "mnuPCA9536"};
        const auto row = [](const Window& w, bool text, bool byKeys, const QString& typed, const char* wayName,
                            Way way) {
            QTest::addRow("%s, %s cell%s%s, %s", w.name, text ? "text" : "hex", byKeys ? " by keys" : "",
                          typed.isEmpty() ? "" : "'s editor", wayName)
                << w.spi << w.item << w.other << text << byKeys << typed << int(way);
        };
        for (const auto& [wayName, way] : cellWays()) {
            for (const Window& w : {eeprom64k, spi512, i2c512})
                row(w, false, false, QString(), wayName, way);
            row(eeprom64k, false, false, QStringLiteral("7"), wayName, way);
            row(spi512, true, false, QStringLiteral("z"), wayName, way);
        }
        row(eeprom64k, true, false, QString(), "Ctrl+Tab", Way::CtrlTab);
        row(eeprom64k, true, false, QStringLiteral("z"), "Ctrl+Tab", Way::CtrlTab);
        row(eeprom64k, true, false, QStringLiteral("z"), "Ctrl+F4 of the other", Way::CloseOther);
        row(eeprom64k, false, true, QString(), "Ctrl+Tab", Way::CtrlTab);
        row(spi512, false, true, QString(), "Window list", Way::WindowMenu);
        row(i2c512, true, true, QString(), "Ctrl+Tab", Way::CtrlTab);
        row(spi512, false, false, QStringLiteral("7"), "Ctrl+Tab", Way::CtrlTab);
        row(i2c512, false, false, QStringLiteral("7"), "Ctrl+Tab", Way::CtrlTab);
    }
    void chosenCellSurvives()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, otherItem);
        QFETCH(bool, text);
        QFETCH(bool, byKeys);
        QFETCH(QString, typed);
        QFETCH(int, way);
        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QVERIFY(b.main->launch(otherItem));
        settleEvents();
        QMdiSubWindow* other = area->activeSubWindow();
        QWidget* window = b.main->launch(item);
        QVERIFY(window);
        settleEvents();
        QMdiSubWindow* own = area->activeSubWindow();
        QVERIFY(own && other && own != other);
        QVERIFY(own->isMaximized());
        if (clicksTitleBars(Way(way))) {
            own->showNormal();
            other->showNormal();
            other->move(0, 0);
            own->move(area->viewport()->width() - own->width(), area->viewport()->height() - own->height());
            settleEvents();
        }
        auto* hex = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        auto* chars = window->findChild<QTableView*>(QStringLiteral("stgText"));
        QVERIFY(hex && chars);
        QTableView* grid = text ? chars : hex;
        const QModelIndex cell = cellOf(grid, 0x48, text);
        grid->scrollTo(cell);
        if (byKeys) {
            b.click(grid->viewport(), grid->visualRect(cellOf(grid, 0x47, text)).center());
            b.press(Qt::Key_Right);
        } else {
            b.click(grid->viewport(), grid->visualRect(cell).center());
        }
        QCOMPARE(describe(QApplication::focusWidget()), describe(grid));
        QCOMPARE(grid->currentIndex(), cell);
        QCOMPARE(hex->currentIndex(), cellOf(hex, 0x48, false));
        QCOMPARE(cellOf(hex, 0x00, false).data().toString(), QStringLiteral("FF"));
        QCOMPARE(cellOf(hex, 0x48, false).data().toString(), QStringLiteral("FF"));
        QSignalSpy edits(hex->model(), SIGNAL(userEdited(int)));
        if (!typed.isEmpty()) {
            b.press(Qt::Key(typed.at(0).toUpper().unicode()));
            QWidget* editor = openEditorOf(grid);
            QVERIFY2(editor, qPrintable(describe(QApplication::focusWidget())));
        }

        awayAndBack(b, own, other, Way(way));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(describe(QApplication::focusWidget()), describe(grid));
        QCOMPARE(grid->currentIndex(), cell);
        QCOMPARE(hex->currentIndex(), cellOf(hex, 0x48, false));
        if (typed == u"7") {
            QCOMPARE(cellOf(hex, 0x48, false).data().toString(), QStringLiteral("07"));
        } else if (typed == u"z") {
            QCOMPARE(cellOf(hex, 0x48, false).data().toString(), QStringLiteral("7A"));
        }
        QCOMPARE(edits.size(), typed.isEmpty() ? 0 : 1);

        if (text) {
            b.press(Qt::Key_Q);
            b.press(Qt::Key_Return);
            QCOMPARE(cellOf(hex, 0x48, false).data().toString(), QStringLiteral("71"));
            QCOMPARE(cellOf(chars, 0x48, true).data().toString(), QStringLiteral("q"));
        } else {
            b.press(Qt::Key_3);
            b.press(Qt::Key_C);
            b.press(Qt::Key_Return);
            QCOMPARE(cellOf(hex, 0x48, false).data().toString(), QStringLiteral("3C"));
            QCOMPARE(cellOf(chars, 0x48, true).data().toString(), QStringLiteral("<"));
        }
        QCOMPARE(cellOf(hex, 0x00, false).data().toString(), QStringLiteral("FF"));
        QCOMPARE(edits.size(), typed.isEmpty() ? 1 : 2);
    }

    // A click into another field of a child behind brings the child to the
    // front with the focus on the clicked field, and leaves the field the
    // user was in: a half-typed value is written then, once, with Auto
    // Write on (PCT2075 starts with it: Thyst "6" is 6.0 degrees; the
    // PCA9536's polarity "3" is 03).
    void clickIntoAChildBehind_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("otherItem");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<std::vector<std::vector<uint8_t>>>("sent");
        QTest::newRow("PCT2075 Thyst as it was, a click on TOS")
            << "mnuPCT2075" << "mnuPCA9536" << "edtThyst" << QString() << "edtTOS"
            << std::vector<std::vector<uint8_t>>{};
        QTest::newRow("PCT2075 Thyst half typed, a click on TOS")
            << "mnuPCT2075" << "mnuPCA9536" << "edtThyst" << "6" << "edtTOS"
            << std::vector<std::vector<uint8_t>>{{0x01, 0x00, 0x00, 0x03, 0x50, 0x02, 0x06, 0x00}};
        QTest::newRow("PCA9536 polarity half typed, a click on configuration")
            << "mnuPCA9536" << "mnuPCT2075" << "edtPolarity" << "3" << "edtConfig"
            << std::vector<std::vector<uint8_t>>{{0x01, 0x00, 0x00, 0x02, 0x82, 0x02, 0x03}};
    }
    void clickIntoAChildBehind()
    {
        QFETCH(QString, item);
        QFETCH(QString, otherItem);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, clicked);
        QFETCH(std::vector<std::vector<uint8_t>>, sent);
        ProgramBench b(false);
        QMdiArea* area = b.main->mdiArea();
        QWidget* window = b.main->launch(item);
        QVERIFY(window);
        settleEvents();
        QMdiSubWindow* own = area->activeSubWindow();
        QVERIFY(b.main->launch(otherItem));
        settleEvents();
        QMdiSubWindow* other = area->activeSubWindow();
        QVERIFY(own && other && own != other);
        // Side by side, so that a click reaches either.
        area->tileSubWindows();
        settleEvents();
        auto* edit = window->findChild<QLineEdit*>(field);
        auto* target = window->findChild<QLineEdit*>(clicked);
        QVERIFY(edit && target);
        chooseInWindowMenu(b, own);
        auto* autoWrite = window->findChild<QAbstractButton*>(QStringLiteral("chbAutoWrite"));
        if (!autoWrite)
            autoWrite = window->findChild<QAbstractButton*>(QStringLiteral("chbAuto"));
        QVERIFY(autoWrite);
        if (!autoWrite->isChecked())
            b.click(autoWrite);
        QVERIFY(autoWrite->isChecked());
        b.click(edit);
        QCOMPARE(describe(QApplication::focusWidget()),
                 QStringLiteral("%1 %2 \"\"").arg(QString::fromLatin1(edit->metaObject()->className()), field));
        const QString targetText = target->text();
        if (!typed.isEmpty()) {
            edit->selectAll();
            b.press(Qt::Key(typed.at(0).unicode()));
            QCOMPARE(edit->text(), typed);
        }
        b.adapter->clearTranscript();
        chooseInWindowMenu(b, other);
        QCOMPARE(area->activeSubWindow(), other);
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});

        b.click(target);
        QCOMPARE(area->activeSubWindow(), own);
        QCOMPARE(describe(QApplication::focusWidget()),
                 QStringLiteral("%1 %2 \"\"").arg(QString::fromLatin1(target->metaObject()->className()), clicked));
        QCOMPARE(b.adapter->sentPackets(), sent);
        QCOMPARE(target->text(), targetText);
        // Nothing more on the next leave.
        b.press(Qt::Key_Tab);
        QCOMPARE(b.adapter->sentPackets(), sent);
    }

    // A minimised child in front, Return held down: the press restores it
    // as it was; the rest of the held key does nothing, in the control the
    // user left it on too. The SPI Configuration window would press OK
    // (send the clock and mode and close); the fill field would take 24
    // Returns.
    void heldReturnRestoresOnce_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("state");  // after the restore
        QTest::newRow("SPI Configuration, normal") << true << "" << "normal";
        QTest::newRow("I2C 64 KB EEPROM fill start, maximised") << false << "edtFillFrom" << "maximised";
    }
    void heldReturnRestoresOnce()
    {
        QFETCH(bool, spi);
        QFETCH(QString, field);
        QFETCH(QString, state);
        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QWidget* window = nullptr;
        if (spi) {
            QAction* config = b.main->findChild<QAction*>(QStringLiteral("mnuConfig"));
            QVERIFY(config);
            config->trigger();
            settleEvents();
            QVERIFY(area->activeSubWindow());
            window = area->activeSubWindow()->widget();
        } else {
            window = b.main->launch(QStringLiteral("mnu64Kx8"));
            settleEvents();
        }
        QVERIFY(window);
        QPointer<QMdiSubWindow> sub = area->activeSubWindow();
        QVERIFY(sub);
        int returns = 0;
        if (!field.isEmpty()) {
            auto* edit = window->findChild<QLineEdit*>(field);
            QVERIFY(edit);
            b.click(edit);
            QCOMPARE(QApplication::focusWidget(), edit);
            connect(edit, &QLineEdit::returnPressed, this, [&returns] { ++returns; });
        }
        QWidget* left = QApplication::focusWidget();
        QCOMPARE(stateOf(sub), state);
        if (sub->isMaximized())
            clickCornerButton(b, QStyle::SC_MdiMinButton);
        else
            clickTitleButton(b, sub, QStyle::SC_TitleBarMinButton);
        QCOMPARE(stateOf(sub), QStringLiteral("minimised"));
        QCOMPARE(area->activeSubWindow(), sub.data());
        b.adapter->clearTranscript();

        holdKeyAsX(b.main->windowHandle(), Qt::Key_Return, QStringLiteral("\r"), 34);
        QVERIFY2(sub, "the window closed");
        QCOMPARE(stateOf(sub), state);
        QCOMPARE(area->activeSubWindow(), sub.data());
        QCOMPARE(describe(QApplication::focusWidget()), describe(left));
        QCOMPARE(returns, 0);
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});

        // The next Return is the user's again.
        if (!field.isEmpty()) {
            b.press(Qt::Key_Return);
            QCOMPARE(returns, 1);
        }
    }

    // PCT2075 with Auto Write on, "7" typed into TOS and not confirmed,
    // GPIO Control opened and PCT2075 chosen again, Window > Minimize All,
    // then Return held for two seconds: the window comes back once, the
    // half-typed limit stays in its field and nothing goes on the wire. The
    // user's next Return confirms it. The key as an X server delivers it,
    // and, on an X server, really held there.
    void heldReturnLeavesAHalfTypedField_data()
    {
        QTest::addColumn<bool>("onTheServer");
        QTest::newRow("release and press pairs, most unmarked") << false;
        QTest::newRow("held on the X server") << true;
    }
    void heldReturnLeavesAHalfTypedField()
    {
        QFETCH(bool, onTheServer);
        if (onTheServer && QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server");
        ProgramBench b(false);
        QMdiArea* area = b.main->mdiArea();
        QPointer<QMdiSubWindow> pct = b.open(QStringLiteral("mnuPCT2075"));
        QVERIFY(pct);
        auto* autoWrite = pct->widget()->findChild<QAbstractButton*>(QStringLiteral("chbAutoWrite"));
        QVERIFY(autoWrite);
        QVERIFY(autoWrite->isChecked());  // as the window starts
        QVERIFY(b.open(QStringLiteral("mnuGPIO")));
        QCOMPARE(b.open(QStringLiteral("mnuPCT2075")), pct.data());
        auto* tos = pct->widget()->findChild<QLineEdit*>(QStringLiteral("edtTOS"));
        QVERIFY(tos);
        b.click(tos);
        b.press(Qt::Key_A, Qt::ControlModifier);
        b.press(Qt::Key_7);
        QCOMPARE(tos->text(), QStringLiteral("7"));
        const QString was = stateOf(pct);
        b.adapter->clearTranscript();
        b.windowMenu(2);  // Minimize All
        QCOMPARE(stateOf(pct), QStringLiteral("minimised"));
        QCOMPARE(area->activeSubWindow(), pct.data());

        if (onTheServer)
            QVERIFY2(holdKeyOnTheXServer(Qt::Key_Return, 2000), "no key could be held on the X server");
        else
            holdKeyAsX(b.main->windowHandle(), Qt::Key_Return, QStringLiteral("\r"), 34);
        QCOMPARE(stateOf(pct), was);
        QCOMPARE(area->activeSubWindow(), pct.data());
        QCOMPARE(QApplication::focusWidget(), tos);
        QCOMPARE(tos->text(), QStringLiteral("7"));
        QCOMPARE(b.adapter->sentPackets(), std::vector<std::vector<uint8_t>>{});

        holdKeyAsX(b.main->windowHandle(), Qt::Key_Return, QStringLiteral("\r"), 0);
        QCOMPARE(b.adapter->sentPackets(),
                 (std::vector<std::vector<uint8_t>>{{0x01, 0x00, 0x00, 0x03, 0x50, 0x03, 0x07, 0x00}}));
    }

    // A minimised child in front of a work area that scrolls (a child
    // larger than it): Ctrl or Alt with an arrow, Page Up or Down, Home or
    // End does nothing there; the area stays where it was.
    void minimisedChildScrollsNothing()
    {
        ProgramBench b(false);
        QMdiArea* area = b.main->mdiArea();
        QList<QMdiSubWindow*> subs;
        for (const QString& item : QStringList{"mnuGPIO", "mnuCustom", "mnuPCA9536"}) {
            QVERIFY(b.main->launch(item));
            settleEvents();
            subs << area->activeSubWindow();
        }
        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        settleEvents();
        b.main->resize(720, 400);
        settleEvents();
        QScrollBar* across = area->horizontalScrollBar();
        QScrollBar* down = area->verticalScrollBar();
        QVERIFY(across->isVisible() && down->isVisible());
        chooseInWindowMenu(b, subs[0]);
        clickTitleButton(b, subs[0], QStyle::SC_TitleBarMinButton);
        QCOMPARE(stateOf(subs[0]), QStringLiteral("minimised"));
        QCOMPARE(area->activeSubWindow(), subs[0]);
        across->setValue(across->maximum() / 2);
        down->setValue(down->maximum() / 2);
        settleEvents();
        const QPoint where(across->value(), down->value());
        QVERIFY(where.x() > 0 && where.y() > 0);

        QStringList moved;
        for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier})
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown,
                                      Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
                b.press(key, modifier);
                const QPoint now(across->value(), down->value());
                if (now != where) {
                    moved << QStringLiteral("%1+%2: %3, %4")
                                 .arg(modifier == Qt::ControlModifier ? "Ctrl" : "Alt",
                                      QKeySequence(key).toString())
                                 .arg(now.x())
                                 .arg(now.y());
                    across->setValue(where.x());
                    down->setValue(where.y());
                    settleEvents();
                }
            }
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(u'\n')));
        QCOMPARE(stateOf(subs[0]), QStringLiteral("minimised"));
        QCOMPARE(area->activeSubWindow(), subs[0]);
        QCOMPARE(describe(QApplication::focusWidget()), QStringLiteral("QMdiSubWindow  \"GPIO Control\""));
    }
};

QTEST_MAIN(TestChildFocus)
#include "test_child_focus.moc"
