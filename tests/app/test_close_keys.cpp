// The close keys of the MDI children in both programs, as a desktop user
// presses them on the main window: Ctrl+F4 closes the active child whatever
// the platform binds to Close (X11 binds only Ctrl+W, the offscreen platform
// Ctrl+F4 as well), one child a press, and Ctrl+W closes it as before. A
// child whose own close shortcut is bound as under X11 closes all the same.
// CTest runs this test on the offscreen platform and, where a virtual X
// server is at hand, under xcb.
#include "app/program_bench.h"
#include "widgets/expert_editors.h"
#include "widgets/expert_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QtTest>

namespace {

struct Bench : ProgramBench {
    using ProgramBench::ProgramBench;

    using ProgramBench::press;
    void press(const QString& key) { press(key == u"Ctrl+F4" ? Qt::Key_F4 : Qt::Key_W, Qt::ControlModifier); }
};

// The child's own close shortcut as X11 binds it: Ctrl+W only.
void bindCloseAsX11(QMdiSubWindow& sub)
{
    for (QAction* a : sub.systemMenu()->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0)
            a->setShortcuts(keys);
    }
}

void addRows()
{
    for (bool spi : {false, true}) {
        const char* program = spi ? "SPI" : "I2C";
        QTest::addRow("%s, Ctrl+F4", program) << spi << "Ctrl+F4" << false;
        QTest::addRow("%s, Ctrl+F4, child bound as under X11", program) << spi << "Ctrl+F4" << true;
        QTest::addRow("%s, Ctrl+W", program) << spi << "Ctrl+W" << false;
    }
}

} // namespace

class TestCloseKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // Two idle children: the key closes the one in front, then the other;
    // with none left it does nothing.
    void closeTheActiveChild_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asX11");
        addRows();
    }
    void closeTheActiveChild()
    {
        QFETCH(bool, spi);
        QFETCH(QString, key);
        QFETCH(bool, asX11);
        Bench b(spi);
        QPointer<QMdiSubWindow> first = b.open(spi ? "mnu16Byte" : "mnuPCA9536");
        QPointer<QMdiSubWindow> second = b.open(spi ? "mnu1K" : "mnuPCA9554");
        QVERIFY(first && second && first != second);
        QCOMPARE(b.main->mdiArea()->subWindowList().size(), 2);
        if (asX11) {
            bindCloseAsX11(*first);
            bindCloseAsX11(*second);
        }
        b.services->clear();

        b.press(key);
        QVERIFY2(!second, "the child in front stayed");
        QVERIFY2(first && first->isVisible(), "the child behind went too");
        QCOMPARE(b.main->mdiArea()->activeSubWindow(), first.data());

        b.press(key);
        QVERIFY(!first);
        QVERIFY(b.main->mdiArea()->subWindowList().isEmpty());

        b.press(key);
        QVERIFY(b.main->isVisible());
        QVERIFY(b.services->messages.isEmpty());
        QVERIFY(b.services->questions.isEmpty());
    }

    // Closing the child in front brings back the one the user had in front
    // before it, not the first one opened.
    void closeGoesBackToThePreviousChild_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("I2C") << false << QStringList{"mnuPCA9536", "mnuPCA6408", "mnuPCA8575"};
        QTest::newRow("SPI") << true << QStringList{"mnu16Byte", "mnu1K", "mnuExpert"};
    }
    void closeGoesBackToThePreviousChild()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        Bench b(spi);
        QList<QPointer<QMdiSubWindow>> subs;
        for (const QString& item : items)
            subs << b.open(qPrintable(item));
        QVERIFY(subs[0] && subs[1] && subs[2]);
        const auto front = [&] {
            QMdiSubWindow* sub = b.main->mdiArea()->activeSubWindow();
            return sub ? sub->windowTitle() : QStringLiteral("none");
        };
        QCOMPARE(front(), subs[2]->windowTitle());

        b.press(Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!subs[2]);
        QCOMPARE(front(), subs[1]->windowTitle());

        // The first one brought in front, then a new one opened and closed.
        b.main->mdiArea()->setActiveSubWindow(subs[0]);
        settleEvents();
        QPointer<QMdiSubWindow> last = b.open(qPrintable(items[2]));
        QVERIFY(last && last != subs[0] && last != subs[1]);
        b.press(Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!last);
        QCOMPARE(front(), subs[0]->windowTitle());
        b.press(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(front(), subs[1]->windowTitle());
        QVERIFY(b.services->messages.isEmpty());
    }

    // An Expert window with unsaved work asks once a press: Cancel keeps it,
    // No closes it.
    void unsavedChildAsksOnce_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asX11");
        addRows();
    }
    void unsavedChildAsksOnce()
    {
        QFETCH(bool, spi);
        QFETCH(QString, key);
        QFETCH(bool, asX11);
        Bench b(spi);
        QPointer<QMdiSubWindow> sub = b.open("mnuExpert");
        QVERIFY(sub);
        auto* expert = qobject_cast<ExpertWindow*>(sub->widget());
        QVERIFY(expert);
        expert->setMessagesChanged(true);
        if (asX11)
            bindCloseAsX11(*sub);
        b.services->clear();

        b.services->answers.enqueue(Services::Answer::Cancel);
        b.press(key);
        QCOMPARE(b.services->questions.size(), 1);
        QCOMPARE(b.services->questions[0].text, QStringLiteral("Save changes?"));
        QVERIFY(b.services->questions[0].withCancel);
        QVERIFY(sub && sub->isVisible());
        QCOMPARE(b.main->mdiArea()->activeSubWindow(), sub.data());

        b.services->answers.enqueue(Services::Answer::No);
        b.press(key);
        QCOMPARE(b.services->questions.size(), 2);
        QVERIFY(!sub);
        QVERIFY(b.services->saveDialogs.isEmpty());
    }
};

QTEST_MAIN(TestCloseKeys)
#include "test_close_keys.moc"
