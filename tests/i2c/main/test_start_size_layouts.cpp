// Every window the Device menu opens, and the main window's own dialogs, at
// the main window's start size under the program's style: every visible
// label, button, check box, group title and header shows its whole text, and
// no control lies outside its window or over a sibling. New windows are
// checked as soon as their class is registered.

#include "i2c/main/device_menu.h"
#include "i2c/main/main_bench.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

using namespace i2c;

class TestStartSizeLayouts : public QObject {
    Q_OBJECT

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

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
        settle();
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
        settle();
        QCOMPARE(layoutcheck::problems(&good), QStringList());
    }

    void everyDeviceMenuWindowAtStartSize()
    {
        MainBench bench;
        bench.plug();
        bench.services.defaultAnswer = Services::Answer::No;
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settle();

        QStringList problems;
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
            settle();
            if (!w)
                continue;
            ++opened;
            for (const QString& p : layoutcheck::problems(w))
                problems << entry.componentName + QStringLiteral(": ") + p;
            main.mdiArea()->closeAllSubWindows();
            settle();
        }
        QVERIFY(opened > 10);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void mainWindowDialogsAtTheirSize()
    {
        MainBench bench;
        bench.plug();
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settle();

        QStringList problems;
        QStringList seen;
        bench.services.dialogHandler = [&](QDialog& d) {
            d.show();
            settle();
            seen << d.objectName();
            for (const QString& p : layoutcheck::problems(&d))
                problems << d.objectName() + QStringLiteral(": ") + p;
            return int(QDialog::Rejected);
        };
        main.AboutItemClick();
        main.mnu3VPowerClick();  // the power warning
        main.BitRateClick();
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &main && top->objectName() == QStringLiteral("frmBitRate_ARM")) {
                seen << top->objectName();
                for (const QString& p : layoutcheck::problems(top))
                    problems << top->objectName() + QStringLiteral(": ") + p;
            }
        main.showSplash();
        settle();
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
