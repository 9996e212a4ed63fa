// Every window the Device menu opens, and the main window's own dialogs, at
// the main window's start size under the program's style, opened as its
// launcher row says: every visible label, button, check box, group title,
// header, combo box and edit shows its whole text, no control lies outside
// the visible work area (or needs scrolling) or over a sibling, the main
// caption names a maximised child, and only the main menu bar shows a File
// menu. New windows are checked as soon as their class is registered.

#include "shell/i2c/device_menu.h"
#include "shell/i2c/main_bench.h"
#include "widgets/settle.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include "widgets/chip_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QSpinBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

using namespace i2c;

namespace {
// Opening every window under the sanitizers takes minutes on a busy machine;
// the watchdog reads this before the first test function.
[[maybe_unused]] const bool kLongTimeout = qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");

// Windows that do not fit the start size yet, by launcher row (submenus and
// caption). A row on this list that passes says so; take it off then.
// Rows allowed to fail the check, each with its reason; empty: every window passes.
const QStringList kKnownFailures{};
} // namespace

class TestStartSizeLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setPalette(slateClassicoPalette());
        qApp->setStyleSheet(slateClassicoStyleSheet());
    }

    // The checker itself: a clipped label, a button pushed out of its window
    // and two overlapping boxes are found; a laid-out window passes.
    void checkerFindsWhatIsWrong()
    {
        QWidget bad;
        bad.resize(200, 100);
        auto* label = new QLabel(QStringLiteral("A caption far too long for its room"), &bad);
        label->setGeometry(5, 5, 40, 20);
        auto* out = new QPushButton(QStringLiteral("OK"), &bad);
        out->setGeometry(180, 80, 60, 30);
        auto* a = new QCheckBox(QStringLiteral("One"), &bad);
        a->setGeometry(5, 40, 80, 24);
        auto* b = new QCheckBox(QStringLiteral("Two"), &bad);
        b->setGeometry(60, 40, 80, 24);
        bad.show();
        settleEvents();
        const QString found = layoutcheck::problems(&bad).join(u'\n');
        QVERIFY2(found.contains(QStringLiteral("\"A caption far too long for its room\": text needs")), qPrintable(found));
        QVERIFY2(found.contains(QStringLiteral("\"OK\": at 180,80 60x30 lies outside")), qPrintable(found));
        QVERIFY2(found.contains(QStringLiteral("\"One\" overlaps QCheckBox \"Two\"")), qPrintable(found));

        QWidget good;
        auto* layout = new QVBoxLayout(&good);
        layout->addWidget(new QLabel(QStringLiteral("A caption far too long for its room"), &good));
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &good));
        layout->addWidget(new QCheckBox(QStringLiteral("One"), &good));
        good.show();
        settleEvents();
        QCOMPARE(layoutcheck::problems(&good), QStringList());
    }

    // What the user does not see: cut text in a combo box, a line edit and a
    // spin box, a button reachable only by scrolling, and a child window
    // taller than the visible MDI work area.
    void checkerSeesWhatTheUserSees()
    {
        QWidget cut;
        cut.resize(400, 200);
        auto* combo = new QComboBox(&cut);
        combo->addItem(QStringLiteral("A choice far too long for its box"));
        combo->setGeometry(5, 5, 60, 24);
        auto* edit = new QLineEdit(QStringLiteral("An entry far too long"), &cut);
        edit->setGeometry(5, 40, 50, 24);
        auto* spin = new QSpinBox(&cut);
        spin->setRange(0, 1000000000);
        spin->setValue(123456789);
        spin->setGeometry(5, 75, 50, 24);
        auto* scroll = new QScrollArea(&cut);
        scroll->setGeometry(200, 5, 150, 100);
        auto* page = new QWidget;
        page->resize(130, 400);
        auto* deep = new QPushButton(QStringLiteral("Deep"), page);
        deep->setGeometry(5, 300, 80, 30);
        scroll->setWidget(page);
        cut.show();
        settleEvents();
        const QString found = layoutcheck::problems(&cut).join(u'\n');
        QVERIFY2(found.contains(QStringLiteral("QComboBox \"A choice far too long for its box\": text needs")),
                 qPrintable(found));
        QVERIFY2(found.contains(QStringLiteral("QLineEdit \"An entry far too long\": text needs")), qPrintable(found));
        QVERIFY2(found.contains(QStringLiteral("\"123456789\": text needs")), qPrintable(found));
        QVERIFY2(found.contains(QStringLiteral("\"Deep\": at ")), qPrintable(found));

        QMdiArea area;
        area.resize(600, 300);
        auto* tall = new QWidget;
        auto* layout = new QVBoxLayout(tall);
        for (int i = 0; i < 20; ++i)
            layout->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i), tall));
        QMdiSubWindow* sub = area.addSubWindow(tall);
        keepLayoutWhole(*sub);
        area.show();
        sub->show();
        settleEvents();
        const QString hidden = layoutcheck::problems(tall).join(u'\n');
        QVERIFY2(hidden.contains(QStringLiteral("\"Row 19\": at")), qPrintable(hidden));
        QVERIFY2(!hidden.contains(QStringLiteral("\"Row 0\": at")), qPrintable(hidden));
    }

    void everyDeviceMenuWindowAtStartSize()
    {
        MainBench bench;
        bench.plug();
        bench.services.defaultAnswer = Services::Answer::No;
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();

        QStringList problems;
        QStringList known;
        int opened = 0;
        for (const DeviceMenuEntry& entry : deviceMenuTable()) {
            if (!entry.isItem() || entry.kind == LaunchKind::None)
                continue;
            QAction* item = main.deviceItem(entry.componentName);
            if (!item)
                continue;
            // Every window of the menu is built, so no item waits disabled.
            if (!item->isEnabled()) {
                problems << entry.componentName + QStringLiteral(": disabled");
                continue;
            }
            QWidget* w = main.launch(entry);
            settleEvents();
            if (!w)
                continue;
            ++opened;
            QStringList found = layoutcheck::problems(w);
            found << layoutcheck::shellProblems(main, QStringLiteral("Corvexa Prestan (64-bit)"), w,
                                                entry.openSize == OpenSize::Maximized);
            const QString row = entry.path.join(u'>') + u'>' + entry.caption;
            if (kKnownFailures.contains(row)) {
                known << row;
                if (found.isEmpty())
                    qInfo("%s", qPrintable(row + QStringLiteral(": passes now, take it off the known failures")));
            } else {
                for (const QString& p : found)
                    problems << row + QStringLiteral(": ") + p;
            }
            main.mdiArea()->closeAllSubWindows();
            settleEvents();
        }
        QVERIFY(opened > 10);
        for (const QString& p : std::as_const(problems))
            qWarning("%s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        if (!known.isEmpty())
            qInfo("known failures: %s", qPrintable(known.join(QStringLiteral(", "))));
    }

    void mainWindowDialogsAtTheirSize()
    {
        MainBench bench;
        bench.plug();
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();

        QStringList problems;
        QStringList seen;
        bench.services.dialogHandler = [&](QDialog& d) {
            d.show();
            settleEvents();
            seen << d.objectName();
            for (const QString& p : layoutcheck::problems(&d))
                problems << d.objectName() + QStringLiteral(": ") + p;
            return int(QDialog::Rejected);
        };
        main.AboutItemClick();
        main.mnu3VPowerClick();  // the power warning
        main.BitRateClick();
        settleEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &main && top->objectName() == QStringLiteral("frmBitRate_ARM")) {
                seen << top->objectName();
                for (const QString& p : layoutcheck::problems(top))
                    problems << top->objectName() + QStringLiteral(": ") + p;
            }
        main.showSplash();
        settleEvents();
        if (QMdiSubWindow* sub = main.mdiArea()->activeSubWindow()) {
            seen << sub->widget()->objectName();
            for (const QString& p : layoutcheck::problems(sub->widget()))
                problems << sub->widget()->objectName() + QStringLiteral(": ") + p;
        }
        QCOMPARE(seen.size(), 4);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestStartSizeLayouts)
#include "test_start_size_layouts.moc"
