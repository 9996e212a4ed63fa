// The LED switch and the window-wide hex key filter.

#include "chips/kit/hex_key_filter.h"
#include "chips/kit/led_switch.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestLedSwitchAndKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A click toggles and says so; a change from code says so only when the
    // state really changes, and is never a click.
    void ledSwitchTogglesAndReports()
    {
        kit::LedSwitch led(QStringLiteral("P3"));
        QSignalSpy toggled(&led, &QAbstractButton::toggled);
        QSignalSpy clicked(&led, &QAbstractButton::clicked);
        QVERIFY(!led.isLit());
        led.click();
        QVERIFY(led.isLit());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(clicked.count(), 1);
        led.setLit(true);
        QCOMPARE(toggled.count(), 1);
        led.setLit(false);
        QCOMPARE(toggled.count(), 2);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(led.sizeHint().width() > led.fontMetrics().horizontalAdvance(QStringLiteral("P3")));
    }

    // Hex digits, Backspace, Tab and Enter reach the controls, also a
    // control made after the filter; other characters never do.
    void keyFilterLetsHexThrough()
    {
        QWidget window;
        int passed = 0;
        new kit::HexKeyFilter(&window, [&passed] { ++passed; });
        auto* layout = new QVBoxLayout(&window);
        auto* later = new QLineEdit(&window);   // made after the filter, as a cell editor is
        layout->addWidget(later);
        window.show();
        later->setFocus();
        QTest::keyClicks(later, QStringLiteral("a1-G zF"));
        QCOMPARE(later->text(), QStringLiteral("a1F"));
        QVERIFY(passed >= 3);
        QTest::keyClick(later, Qt::Key_Backspace);
        QCOMPARE(later->text(), QStringLiteral("a1"));
        // Keys that type nothing pass untouched.
        QTest::keyClick(later, Qt::Key_Left);
        QCOMPARE(later->cursorPosition(), 1);
        QVERIFY(kit::HexKeyFilter::passes(QChar(13)));
        QVERIFY(kit::HexKeyFilter::passes(QChar(9)));
        QVERIFY(!kit::HexKeyFilter::passes(QChar(u' ')));
        QVERIFY(!kit::HexKeyFilter::passes(QChar(u'g')));
    }
};

QTEST_MAIN(TestLedSwitchAndKeys)
#include "test_led_switch_and_keys.moc"
