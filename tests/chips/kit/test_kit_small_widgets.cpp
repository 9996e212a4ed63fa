// The small kit widgets the sensor and clock windows share: the arrow
// pair, the grey-start check box and the indicator lamp.

#include "chips/kit/arrow_pair.h"
#include "chips/kit/grey_start_check_box.h"
#include "chips/kit/indicator_led.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The slots build each widget on the stack without showing it, drive it with QTest clicks or
// direct calls, and count the emitted signals with QSignalSpy.
class TestKitSmallWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrowPairSteps()
    {
        kit::ArrowPair pair;
        QSignalSpy up(&pair, &kit::ArrowPair::upClicked);
        QSignalSpy down(&pair, &kit::ArrowPair::downClicked);
        QTest::mouseClick(pair.upButton(), Qt::LeftButton);
        QTest::mouseClick(pair.upButton(), Qt::LeftButton);
        QTest::mouseClick(pair.downButton(), Qt::LeftButton);
        QCOMPARE(up.count(), 2);
        QCOMPARE(down.count(), 1);
        QVERIFY(!pair.upButton()->autoRepeat());
        // Repeat stays off until setRepeat. The checks read the delay from the down button and the
        // interval from the up button, so the call has to give both values to both buttons.
        pair.setRepeat(150, 50);
        QVERIFY(pair.downButton()->autoRepeat());
        QCOMPARE(pair.downButton()->autoRepeatDelay(), 150);
        QCOMPARE(pair.upButton()->autoRepeatInterval(), 50);
    }

    void greyBoxTicksOnTheFirstClick()
    {
        kit::GreyStartCheckBox box(QStringLiteral("EVENT"));
        QVERIFY(box.isGrey());
        QVERIFY(!box.isTicked());
        QSignalSpy clicked(&box, &QCheckBox::clicked);
        // The box starts grey and unticked, and the first click goes straight to ticked. Later
        // clicks alternate between unticked and ticked, and all three count as clicks.
        box.click();
        QVERIFY(box.isTicked());
        box.click();
        QCOMPARE(box.checkState(), Qt::Unchecked);
        box.click();
        QVERIFY(box.isTicked());
        QCOMPARE(clicked.count(), 3);
        // From code: no click.
        box.setChecked(false);
        QCOMPARE(clicked.count(), 3);
        QVERIFY(!box.isGrey());
    }

    void lampLightsAndGoesDark()
    {
        kit::IndicatorLed led;
        QVERIFY(!led.isLit());
        led.setLit(true);
        QVERIFY(led.isLit());
        // The lit image is grabbed before switching off, so the comparison shows that the painting
        // follows the state and not only isLit.
        const QImage lit = led.grab().toImage();
        led.setLit(false);
        QVERIFY(led.grab().toImage() != lit);
    }
};

QTEST_MAIN(TestKitSmallWidgets)
#include "test_kit_small_widgets.moc"
