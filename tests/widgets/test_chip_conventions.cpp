// The shared pieces of the chip windows: hex edits, the Auto Write box, the
// re-entry guard, and what every chip window does for its main window.

#include "fake_host.h"
#include "widgets/auto_write_box.h"
#include "widgets/chip_window.h"
#include "widgets/hex_edit.h"
#include "widgets/reentry_guard.h"
#include "widgets/style.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QProxyStyle>
#include <QTest>

#include <stdexcept>

Q_DECLARE_METATYPE(HexEdit::ExitRule)

namespace {

class TestWindow : public ChipWindow {
public:
    using ChipWindow::ChipWindow;
    int activations = 0;

protected:
    void FormActivate() override
    {
        ++activations;
        ChipWindow::FormActivate();
    }
};

void leave(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(w, &out);
}

} // namespace

class TestChipConventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hexEditTyping_data();
    void hexEditTyping();
    void hexEditLeaving_data();
    void hexEditLeaving();
    void hexEditSignals();
    void hexEditCheckedValue();

    void autoWriteBox();

    void reentryGuardDropsSecondClick();
    void reentryGuardNestingAndExceptions();

    void chipWindowDestroyDuties_data();
    void chipWindowDestroyDuties();
    void chipWindowActivationClearsStatus();
    void chipWindowAfterHostIsGone();

    void styleLoads();
};

// Keys and paste as the user gives them; code never sets text here.
void TestChipConventions::hexEditTyping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    auto typed = [](const QString& s) {
        QTestEventList e;
        e.addKeyClicks(s);
        return e;
    };
    auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList e;
        for (const auto& [k, m] : list)
            e.addKeyClick(k, m);
        return e;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;

    QTest::newRow("g dropped") << "" << typed("g") << "" << "";
    QTest::newRow("minus dropped") << "" << typed("-") << "" << "";
    QTest::newRow("blank dropped") << "" << typed(" ") << "" << "";
    QTest::newRow("a upper-cased") << "" << typed("a") << "" << "A";
    QTest::newRow("two digits") << "" << typed("7f") << "" << "7F";
    QTest::newRow("bad among good") << "" << typed("1x2") << "" << "12";
    QTest::newRow("third digit dropped") << "" << typed("abc") << "" << "AB";
    QTest::newRow("paste ZZ refused") << "5" << keys({{Qt::Key_V, Qt::ControlModifier}}) << "ZZ" << "5";
    QTest::newRow("paste 1g refused") << "" << keys({{Qt::Key_V, Qt::ControlModifier}}) << "1g" << "";
    QTest::newRow("paste ab upper-cased") << "" << keys({{Qt::Key_V, Qt::ControlModifier}}) << "ab" << "AB";
    QTest::newRow("Home, Delete") << "AB" << keys({{Qt::Key_Home, none}, {Qt::Key_Delete, none}}) << "" << "B";
    QTest::newRow("Left, Backspace") << "AB" << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Backspace, none}}) << "" << "B";
    QTest::newRow("Left, then type") << "A" << [&] {
        QTestEventList e = keys({{Qt::Key_End, none}, {Qt::Key_Left, none}});
        e.addKeyClicks("c");
        return e;
    }() << "" << "CA";
    QTest::newRow("Ctrl+A, type over") << "AB" << [&] {
        QTestEventList e = keys({{Qt::Key_A, Qt::ControlModifier}});
        e.addKeyClicks("5");
        return e;
    }() << "" << "5";
}

void TestChipConventions::hexEditTyping()
{
    QFETCH(QString, start);
    QFETCH(QTestEventList, events);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    HexEdit edit;
    edit.setText(start);
    edit.setCursorPosition(int(start.size()));
    QApplication::clipboard()->setText(clipboard);
    events.simulate(&edit);
    QCOMPARE(edit.text(), expected);
}

void TestChipConventions::hexEditLeaving_data()
{
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<HexEdit::ExitRule>("rule");
    QTest::addColumn<QString>("exitDefault");   // "" = keep the edit's own
    QTest::addColumn<int>("padDigits");         // 0 = keep the edit's own
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    using R = HexEdit::ExitRule;
    QTest::newRow("empty -> 00") << 2 << R::Pad << "" << 0 << "" << "00";
    QTest::newRow("7 -> 07") << 2 << R::Pad << "" << 0 << "7" << "07";
    QTest::newRow("AB stays") << 2 << R::Pad << "" << 0 << "AB" << "AB";
    QTest::newRow("other default") << 2 << R::Pad << "FF" << 0 << "" << "FF";
    QTest::newRow("other default, one digit") << 2 << R::Pad << "FF" << 0 << "A" << "0A";
    QTest::newRow("wide reformat 7") << 4 << R::Reformat << "" << 3 << "7" << "007";
    QTest::newRow("wide reformat 0007") << 4 << R::Reformat << "" << 3 << "0007" << "007";
    QTest::newRow("wide reformat 1FFF") << 4 << R::Reformat << "" << 3 << "1FFF" << "1FFF";
    QTest::newRow("reformat leaves empty") << 2 << R::Reformat << "" << 0 << "" << "";
    QTest::newRow("none") << 2 << R::None << "" << 0 << "7" << "7";
}

void TestChipConventions::hexEditLeaving()
{
    QFETCH(int, maxDigits);
    QFETCH(HexEdit::ExitRule, rule);
    QFETCH(QString, exitDefault);
    QFETCH(int, padDigits);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    HexEdit edit(nullptr, maxDigits);
    edit.setExitRule(rule);
    if (!exitDefault.isEmpty())
        edit.setExitDefault(exitDefault);
    if (padDigits)
        edit.setPadDigits(padDigits);
    edit.setText(text);

    QSignalSpy changed(&edit, &HexEdit::userChanged);
    QSignalSpy left(&edit, &HexEdit::left);
    // A context menu taking the focus is not leaving.
    leave(&edit, Qt::PopupFocusReason);
    QCOMPARE(edit.text(), text);
    QCOMPARE(left.size(), 0);

    leave(&edit);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(left.size(), 1);
    // The tidy-up counts as the user's change only when it changed something.
    QCOMPARE(changed.size(), expected == text ? 0 : 1);

    // Read-only edits (values read from the chip) are never touched.
    HexEdit readOnly(nullptr, maxDigits);
    readOnly.setExitRule(rule);
    readOnly.setReadOnly(true);
    readOnly.setText(text);
    leave(&readOnly);
    QCOMPARE(readOnly.text(), text);
}

void TestChipConventions::hexEditSignals()
{
    HexEdit edit;
    QSignalSpy changed(&edit, &HexEdit::userChanged);
    QSignalSpy committed(&edit, &HexEdit::valueCommitted);

    // Filled from code: silent, so nothing is written to a chip.
    edit.setByte(0x0A);
    edit.setText(QStringLiteral("ff"));
    QCOMPARE(edit.text(), QStringLiteral("FF"));
    edit.setValue(0x5);
    QCOMPARE(edit.text(), QStringLiteral("05"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(committed.size(), 0);

    // One digit is not a value yet; the second completes it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("5"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("5"));
    QCOMPARE(committed.size(), 0);
    QTest::keyClicks(&edit, QStringLiteral("a"));
    QCOMPARE(committed.size(), 1);
    QCOMPARE(committed.last().at(0).value<uint32_t>(), 0x5Au);

    // "5" left behind becomes 05 and is committed as 0x05.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("5"));
    QCOMPARE(committed.size(), 1);
    leave(&edit);
    QCOMPARE(edit.text(), QStringLiteral("05"));
    QCOMPARE(committed.size(), 2);
    QCOMPARE(committed.last().at(0).value<uint32_t>(), 0x05u);
    // Leaving again changes nothing and commits nothing.
    leave(&edit);
    QCOMPARE(committed.size(), 2);

    // Enter (which the filter lets through) still reaches the window with one digit.
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("7"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(returned.size(), 1);
}

void TestChipConventions::hexEditCheckedValue()
{
    FakeServices services;
    HexEdit edit;
    edit.setText(QStringLiteral("7F"));
    QCOMPARE(edit.checkedByte(services), std::optional<uint8_t>(0x7F));
    QVERIFY(services.messages.isEmpty());

    // Empty is refused with a message, never taken as 0.
    edit.clear();
    QCOMPARE(edit.byteValue(), std::nullopt);
    QCOMPARE(edit.checkedByte(services), std::nullopt);
    QCOMPARE(services.messages.size(), 1);

    // Bad text that got in from code is refused the same way.
    edit.setText(QStringLiteral("ZZ"));
    QCOMPARE(edit.checkedValue(services), std::nullopt);
    QCOMPARE(services.messages.size(), 2);
    QVERIFY(services.messages.last().contains(QStringLiteral("ZZ")));

    HexEdit wide(nullptr, 4);
    wide.setText(QStringLiteral("1FFF"));
    QCOMPARE(wide.checkedValue(services), std::optional<uint32_t>(0x1FFF));
    QCOMPARE(wide.byteValue(), std::nullopt);   // does not fit a byte
}

void TestChipConventions::autoWriteBox()
{
    AutoWriteBox box;
    box.adjustSize();
    QVERIFY(box.isOn());
    QCOMPARE(box.text(), QStringLiteral("Auto Write On"));

    // The window's click handler sees the caption already following the state.
    QString captionInHandler;
    connect(&box, &QCheckBox::clicked, &box, [&] { captionInHandler = box.text(); });
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(!box.isOn());
    QCOMPARE(box.text(), QStringLiteral("Auto Write Off"));
    QCOMPARE(captionInHandler, QStringLiteral("Auto Write Off"));
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(box.text(), QStringLiteral("Auto Write On"));

    // Code that sets the state alone leaves the caption; setAutoWrite sets both,
    // and neither looks like a click.
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    box.setChecked(false);
    QCOMPARE(box.text(), QStringLiteral("Auto Write On"));
    box.setAutoWrite(false);
    QCOMPARE(box.text(), QStringLiteral("Auto Write Off"));
    box.setAutoWrite(true);
    QCOMPARE(clicked.size(), 0);

    AutoWriteBox off(nullptr, false);
    QCOMPARE(off.text(), QStringLiteral("Auto Write Off"));

    // Suspended for a Read All: off meanwhile, caption kept, back on every exit path.
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    try {
        AutoWriteBox::Suspend suspend(box);
        QVERIFY(suspend.wasOn());
        QVERIFY(!box.isOn());
        QCOMPARE(box.text(), QStringLiteral("Auto Write On"));
        throw std::runtime_error("transfer failed");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(box.isOn());
    QCOMPARE(toggled.size(), 0);
    {
        box.setAutoWrite(false);
        AutoWriteBox::Suspend suspend(box);
        QVERIFY(!suspend.wasOn());
    }
    QVERIFY(!box.isOn());
}

// A second click that arrives while the first one's transfer is still in a
// message box does nothing; the next click after it works again.
void TestChipConventions::reentryGuardDropsSecondClick()
{
    FakeServices services;
    QPushButton button;
    ReentryGuard guard;
    int transfers = 0;
    int secondClicks = 0;

    services.whileModal = [&] {
        if (secondClicks++ == 0)
            button.click();
    };
    connect(&button, &QPushButton::clicked, &button, [&] {
        const auto detached = guard.enter();
        if (!detached)
            return;
        ++transfers;
        services.message(QStringLiteral("No Hardware connected"));
    });

    button.click();
    QCOMPARE(transfers, 1);
    QCOMPARE(secondClicks, 1);
    QVERIFY(!guard.busy());
    button.click();
    QCOMPARE(transfers, 2);
}

void TestChipConventions::reentryGuardNestingAndExceptions()
{
    ReentryGuard guard;
    try {
        const auto detached = guard.enter();
        QVERIFY(bool(detached));
        QVERIFY(guard.busy());
        QVERIFY(!guard.enter());
        throw std::runtime_error("conversion error");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!guard.busy());

    // hold() marks busy for code that is not a click handler and nests:
    // an inner hold does not free the guard early.
    {
        const auto outer = guard.hold();
        {
            const auto inner = guard.hold();
            QVERIFY(bool(inner));
        }
        QVERIFY(guard.busy());
        QVERIFY(!guard.enter());
    }
    QVERIFY(!guard.busy());
    QVERIFY(bool(guard.enter()));
}

void TestChipConventions::chipWindowDestroyDuties_data()
{
    QTest::addColumn<int>("childrenWhileClosing");
    QTest::addColumn<bool>("menusDisabled");
    QTest::newRow("last window") << 1 << true;
    QTest::newRow("one of two") << 2 << false;
    QTest::newRow("one of three") << 3 << false;
}

void TestChipConventions::chipWindowDestroyDuties()
{
    QFETCH(int, childrenWhileClosing);
    QFETCH(bool, menusDisabled);

    FakeHost host;
    host.menusEnabled = true;
    QPointer<ChipWindow> frmChip = new TestWindow(host);
    host.statusBar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                                QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Data not acknowledged</FONT>"));
    host.childCount = childrenWhileClosing;
    const int resetsBefore = host.calls.ResetWarning;

    delete frmChip.data();
    QVERIFY(frmChip.isNull());   // the form variable empties itself
    QCOMPARE(host.calls.ResetWarning, resetsBefore + 1);
    QCOMPARE(host.statusBar.panelText(HtmlStatusBar::StatusPanelMessage), QString());
    QCOMPARE(host.calls.DisableMenus, menusDisabled ? 1 : 0);
    QCOMPARE(host.menusEnabled, !menusDisabled);
}

void TestChipConventions::chipWindowActivationClearsStatus()
{
    FakeHost host;
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    auto* a = new TestWindow(host);
    auto* b = new TestWindow(host);
    QMdiSubWindow* subA = a->showIn(area);
    QMdiSubWindow* subB = b->showIn(area);
    QVERIFY(subA->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(area.activeSubWindow(), subB);
    QVERIFY(b->activations >= 1);

    // A leaves a text; bringing A and then B to the front clears it each time.
    area.setActiveSubWindow(subA);
    const int aActivations = a->activations;
    QVERIFY(aActivations >= 1);
    host.statusBar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                                QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">Transmission successful</FONT>"));
    const int bActivations = b->activations;
    area.setActiveSubWindow(subB);
    QCOMPARE(b->activations, bActivations + 1);
    QCOMPARE(host.statusBar.panelText(HtmlStatusBar::StatusPanelMessage), QString());
    QCOMPARE(a->activations, aActivations);   // the window left behind is not activated

    // showIn again re-uses the sub-window and brings it to the front.
    QCOMPARE(a->showIn(area), subA);
    QCOMPARE(area.subWindowList().size(), 2);
    QCOMPARE(area.activeSubWindow(), subA);

    // Closing a sub-window destroys the chip window with it.
    QPointer<ChipWindow> frmA = a;
    host.childCount = 2;
    subA->close();
    QTRY_VERIFY(frmA.isNull());
    QCOMPARE(host.calls.DisableMenus, 0);
}

void TestChipConventions::chipWindowAfterHostIsGone()
{
    auto host = std::make_unique<FakeHost>();
    host->childCount = 1;
    auto* window = new TestWindow(*host);
    FakeHost other;
    auto* otherWindow = new TestWindow(other);
    other.childCount = 1;

    ChipWindow::forgetHost(*host);
    const FakeHost::Calls before = host->calls;
    delete window;
    QCOMPARE(host->calls.ResetWarning, before.ResetWarning);
    QCOMPARE(host->calls.DisableMenus, 0);
    QCOMPARE(host->calls.MDIChildCount, before.MDIChildCount);

    // Windows of another host are not affected.
    delete otherWindow;
    QCOMPARE(other.calls.DisableMenus, 1);
}

void TestChipConventions::styleLoads()
{
    const QString sheet = slateClassicoStyleSheet();
    QVERIFY(sheet.contains(QStringLiteral("QStatusBar")));
    const QPalette p = slateClassicoPalette();
    // Dark window, light text, and disabled text that still differs from its background.
    QVERIFY(p.color(QPalette::Window).lightness() < 100);
    QVERIFY(p.color(QPalette::WindowText).lightness() > 200);
    QVERIFY(qAbs(p.color(QPalette::Disabled, QPalette::WindowText).lightness()
                 - p.color(QPalette::Window).lightness()) > 60);
    applySlateClassico(*qApp);
    QCOMPARE(qApp->styleSheet(), sheet);
    QCOMPARE(qApp->palette().color(QPalette::Window), p.color(QPalette::Window));
    qApp->setStyleSheet(QString());
    // Fusion, under the style's own title-bar marks.
    auto* slate = qobject_cast<QProxyStyle*>(qApp->style());
    QVERIFY(slate);
    QCOMPARE(slate->baseStyle()->name().toLower(), QStringLiteral("fusion"));
}

QTEST_MAIN(TestChipConventions)
#include "test_chip_conventions.moc"
