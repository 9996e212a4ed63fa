// A long run drops the user's input instead of keeping it for afterwards,
// shows its window disabled, and lets a modal box opened during it work.

#include "fake_host.h"
#include "widgets/long_run.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestLongRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputDuringRunIsDroppedNotReplayed()
    {
        FakeHost host;
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Write All"), &window);
        window.show();
        QSignalSpy clicks(button, &QPushButton::clicked);
        {
            LongRun run(host);
            QVERIFY(LongRun::active());
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            run.pump();
        }
        QCoreApplication::processEvents();
        QCOMPARE(clicks.count(), 0);
        QVERIFY(!LongRun::active());

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void windowShownDisabledWhileItRuns()
    {
        FakeHost host;
        QWidget window;
        auto* stays = new QPushButton(QStringLiteral("off before"), &window);
        stays->setEnabled(false);
        window.show();
        {
            LongRun run(host, &window);
            QVERIFY(!window.isEnabled());
        }
        QVERIFY(window.isEnabled());
        QVERIFY(!stays->isEnabled());
    }

    void modalBoxOpenedDuringRunTakesInput()
    {
        FakeHost host;
        QWidget window;
        window.show();
        LongRun run(host, &window);
        QDialog box;
        box.setModal(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        (new QVBoxLayout(&box))->addWidget(ok);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy clicks(ok, &QPushButton::clicked);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void waitIsOneSleepOfTheWholeTimeInTests()
    {
        FakeHost host;
        {
            LongRun run(host);
            run.wait(10);
            run.wait(3000);
        }
        QCOMPARE(host.fakeServices.sleeps, (QList<int>{10, 3000}));
    }

    void realWaitPaintsAndMovesTheBenchClock()
    {
        QtServices services;
        int hooked = -1;
        services.setSleepHook([&](int ms) { hooked = ms; });
        int pumps = 0;
        services.wait(25, [&] { ++pumps; });
        QVERIFY(pumps >= 1);
        QCOMPARE(hooked, 25);
    }
};

QTEST_MAIN(TestLongRun)
#include "test_long_run.moc"
