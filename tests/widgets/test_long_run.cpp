// A long run drops the user's input instead of keeping it for afterwards,
// shows its window disabled, gives the focus back, and lets a modal box
// opened during it work. Input travels as the window system sends it: to
// the top-level window first.

#include "fake_host.h"
#include "real_boxes.h"
#include "widgets/long_run.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QPoint centreIn(QWidget* top, QWidget* w) { return w->mapTo(top, w->rect().center()); }

void type(QWindow* window, const char* text)
{
    for (; *text; ++text)
        QTest::keyClick(window, *text);
}

// A window with a field, a spin box and two buttons, shown and active.
struct Form {
    QWidget window;
    QLineEdit* edit = new QLineEdit(QStringLiteral("5"), &window);
    QSpinBox* spin = new QSpinBox(&window);
    QPushButton* stop = new QPushButton(QStringLiteral("Stop"), &window);
    QPushButton* other = new QPushButton(QStringLiteral("Write All"), &window);

    Form()
    {
        auto* l = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, spin, stop, other})
            l->addWidget(w);
        spin->setValue(5);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QWindow* handle() { return window.windowHandle(); }
};

// A host whose waits are the program's own (real time, ended by their
// stop condition); its sleep hook tells how long the bench's clock moved.
struct RealHost : FakeHost {
    QtServices real;
    Services& services() override { return real; }
};

} // namespace

class TestLongRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No main window carries out or cancels the closes asked here.
    void cleanup() { LongRun::forgetClose(); }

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

    // Typed keys and clicks during a run change nothing, in fields that
    // stay enabled too (a run without a disabled window, as Send
    // Continuously is); only the widget the run lets through takes them.
    void keysAndClicksReachOnlyWhatTheRunLetsThrough()
    {
        FakeHost host;
        Form f;
        QSignalSpy stops(f.stop, &QPushButton::clicked);
        QSignalSpy others(f.other, &QPushButton::clicked);
        {
            LongRun run(host);
            run.letThrough(f.stop);
            f.edit->setFocus();
            type(f.handle(), "12");
            QTest::keyClick(f.handle(), Qt::Key_Backspace);
            f.spin->setFocus();
            QTest::keyClick(f.handle(), Qt::Key_Up);
            type(f.handle(), "9");
            QTest::mouseClick(f.handle(), Qt::LeftButton, {}, centreIn(&f.window, f.other));
            f.other->setFocus();
            QTest::keyClick(f.handle(), Qt::Key_Space);
            run.pump();
            QCOMPARE(f.edit->text(), QStringLiteral("5"));
            QCOMPARE(f.spin->value(), 5);
            QCOMPARE(others.count(), 0);

            // The Stop button takes a click and Space.
            QTest::mouseClick(f.handle(), Qt::LeftButton, {}, centreIn(&f.window, f.stop));
            QCOMPARE(stops.count(), 1);
            f.stop->setFocus();
            QTest::keyClick(f.handle(), Qt::Key_Space);
            QCOMPARE(stops.count(), 2);
            // A press on it released elsewhere does not click it, nor leave it down.
            QTest::mousePress(f.handle(), Qt::LeftButton, {}, centreIn(&f.window, f.stop));
            QTest::mouseRelease(f.handle(), Qt::LeftButton, {}, centreIn(&f.window, f.other));
            QVERIFY(!f.stop->isDown());
            QCOMPARE(stops.count(), 2);
            QCOMPARE(others.count(), 0);
        }
        QCoreApplication::processEvents();
        QCOMPARE(others.count(), 0);
        QCOMPARE(f.edit->text(), QStringLiteral("5"));
        // After the run the Stop button is an ordinary button again.
        {
            LongRun run(host);
            QTest::mouseClick(f.handle(), Qt::LeftButton, {}, centreIn(&f.window, f.stop));
        }
        QCOMPARE(stops.count(), 2);
        f.edit->setFocus();
        type(f.handle(), "7");
        QCOMPARE(f.edit->text(), QStringLiteral("57"));
    }

    // A box raised during a run answers a real mouse and keyboard: input
    // the window system hands to the box's window, as it does first.
    void boxDuringRunAnswersInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("answer");
        QTest::newRow("click Yes") << "click Yes" << int(Services::Answer::Yes);
        QTest::newRow("click No") << "click No" << int(Services::Answer::No);
        QTest::newRow("Return") << "Return" << int(Services::Answer::Yes);
        QTest::newRow("Space") << "Space" << int(Services::Answer::Yes);
        QTest::newRow("Escape") << "Escape" << int(Services::Answer::No);
        QTest::newRow("Alt+N") << "Alt+N" << int(Services::Answer::No);
    }
    void boxDuringRunAnswersInput()
    {
        QFETCH(QString, input);
        QFETCH(int, answer);
        FakeHost host;
        Form f;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box && QTest::qWaitForWindowExposed(box));
            if (input == u"click Yes")
                RealBoxes::click(*box, QMessageBox::Yes);
            else if (input == u"click No")
                RealBoxes::click(*box, QMessageBox::No);
            else if (input == u"Return")
                RealBoxes::key(*box, Qt::Key_Return);
            else if (input == u"Space")
                RealBoxes::key(*box, Qt::Key_Space);
            else if (input == u"Escape")
                RealBoxes::key(*box, Qt::Key_Escape);
            else
                RealBoxes::key(*box, Qt::Key_N, Qt::AltModifier);
            answered = RealBoxes::closes(box);
            if (!answered)
                box->done(QMessageBox::Cancel);
        });
        QSignalSpy others(f.other, &QPushButton::clicked);
        Services::Answer got = Services::Answer::Cancel;
        {
            LongRun run(host, &f.window);
            QtServices services;
            got = services.question(QStringLiteral("Go on?"), QStringLiteral("Confirm"), false);
            // The box is gone: input is dropped again.
            QTest::mouseClick(f.handle(), Qt::LeftButton, {}, centreIn(&f.window, f.other));
        }
        QVERIFY(answered);
        QCOMPARE(int(got), answer);
        QCOMPARE(others.count(), 0);
    }

    // The keyboard focus goes back to the control that had it, once the
    // window is enabled again; not to a control that went or cannot take it.
    void focusComesBack()
    {
        FakeHost host;
        Form f;
        f.spin->setFocus();
        {
            LongRun run(host, &f.window);
            QVERIFY(!f.spin->hasFocus());
        }
        QCOMPARE(QApplication::focusWidget(), f.spin);
        QTest::keyClick(f.handle(), Qt::Key_Up);
        QCOMPARE(f.spin->value(), 6);

        f.edit->setFocus();
        {
            LongRun run(host, &f.window);
            f.edit->setEnabled(false);
        }
        QVERIFY(!f.edit->hasFocus());
        f.stop->setFocus();
        {
            LongRun run(host, &f.window);
            delete f.stop;
        }
        QVERIFY(f.window.isEnabled());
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

    // The real wait never returns before its deadline, whatever the pumps
    // cost; a lower bound only.
    void realWaitLastsItsTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("pumpCostMs");
        QTest::newRow("30") << 30 << 0;
        QTest::newRow("45") << 45 << 0;
        QTest::newRow("100") << 100 << 0;
        QTest::newRow("45, slow pumps") << 45 << 7;
        QTest::newRow("100, pumps over a slice") << 100 << 12;
    }
    void realWaitLastsItsTime()
    {
        QFETCH(int, ms);
        QFETCH(int, pumpCostMs);
        QtServices services;
        int pumps = 0;
        QElapsedTimer clock;
        clock.start();
        services.wait(ms, [&] {
            ++pumps;
            if (pumpCostMs > 0)
                QThread::msleep(ulong(pumpCostMs));
        });
        const qint64 elapsedNs = clock.nsecsElapsed();
        QVERIFY2(elapsedNs >= qint64(ms) * 1000000, qPrintable(QString::number(elapsedNs)));
        QVERIFY(pumps >= 1);
    }

    // A wait with a stop condition ends once it holds, and the bench's
    // clock moves by the time it lasted. A wait that the condition fails to
    // end takes its whole 3 s, not the suite's time-out.
    void realWaitEndsWhenStopped()
    {
        QtServices services;
        int hooked = -1;
        services.setSleepHook([&](int ms) { hooked = ms; });
        int pumps = 0;
        services.waitUntil(3000, [&] { ++pumps; }, [&] { return pumps == 3; });
        QCOMPARE(pumps, 3);
        QVERIFY2(hooked >= 0 && hooked < 3000, qPrintable(QString::number(hooked)));
    }

    // A run's wait ends once its stop condition holds (Stop during a long
    // delay); the bench's clock then moves by what was waited, not 3000 ms.
    void runWaitEndsOnStop()
    {
        RealHost host;
        int hooked = -1;
        host.real.setSleepHook([&](int ms) { hooked = ms; });
        bool stop = false;
        LongRun run(host);
        run.endWaitsWhen([&] { return stop; });
        run.wait(30);
        QCOMPARE(hooked, 30);
        stop = true;
        run.wait(3000);
        QVERIFY2(hooked >= 0 && hooked < 3000, qPrintable(QString::number(hooked)));
    }

    // A run that a close ends (a wait for a busy part): the close, asked
    // while it waits (at its first pump), ends the wait there. A run not
    // marked so waits its whole time and goes on.
    void closeEndsOnlyRunsMarkedForIt()
    {
        RealHost host;
        int hooked = -1;
        host.real.setSleepHook([&](int ms) { hooked = ms; });
        {
            LongRun run(host);
            run.endOnClose();
            run.wait(30);
            QCOMPARE(hooked, 30);
            QVERIFY(!run.endedByClose());
            QTimer::singleShot(0, [] { LongRun::requestClose(); });
            run.wait(3000);
            QVERIFY2(hooked >= 0 && hooked < 3000, qPrintable(QString::number(hooked)));
            QVERIFY(run.endedByClose());
        }
        // The close outlives the run until it is carried out or cancelled.
        QVERIFY(LongRun::closeRequested());
        LongRun::forgetClose();
        QVERIFY(!LongRun::closeRequested());
        LongRun run(host);
        QTimer::singleShot(0, [] { LongRun::requestClose(); });
        run.wait(30);
        QCOMPARE(hooked, 30);
        QVERIFY(LongRun::closeRequested());
        QVERIFY(!run.endedByClose());
    }

    // A close taken in while the last run ends (in the events it processes
    // on its way out) is still known after it, for the operation that
    // asks once its wait is over, until it is forgotten.
    void closeAsRunEndsIsKept()
    {
        FakeHost host;
        {
            LongRun run(host);
            run.endOnClose();
            QMetaObject::invokeMethod(qApp, [] { LongRun::requestClose(); }, Qt::QueuedConnection);
            QVERIFY(!run.endedByClose());
        }
        QVERIFY(!LongRun::active());
        QVERIFY(LongRun::closeRequested());
        LongRun::forgetClose();
        QVERIFY(!LongRun::closeRequested());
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
