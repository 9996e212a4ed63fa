// The LED windows' shared widgets and fields.

#include "chips/kit/led_output_list.h"
#include "chips/kit/mode_switch.h"
#include "core/led_rates.h"

#include <QSignalSpy>
#include <QTest>

class TestLedWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modeSwitch()
    {
        kit::ModeSwitch sw;
        // The switch has positions 0 to 3, so the spy counts only the change to 2 and the clamped
        // change to 3.
        QCOMPARE(sw.minimum(), 0);
        QCOMPARE(sw.maximum(), 3);
        QSignalSpy changed(&sw, &QSlider::valueChanged);
        sw.setValue(2);
        sw.setValue(2);  // unchanged: no handler runs
        sw.setValue(7);  // clamped to 3
        QCOMPARE(changed.count(), 2);
        QCOMPARE(sw.value(), 3);
        sw.triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(sw.value(), 2);
    }

    void outputListWordings()
    {
        // items lists four entries per LED, one for each mode code 0 to 3, with the LED number in
        // both the LED and PWM names.
        QCOMPARE(kit::LedOutputList::items(5, kit::LedOutputList::Wording::Sentence),
                 QStringList({"LED5 is off", "LED5 is on", "LED5 controlled by PWM5",
                              "LED5 controlled by PWM5 and GRPPWM"}));
        QCOMPARE(kit::LedOutputList::items(9, kit::LedOutputList::Wording::Short),
                 QStringList({"LED9: off", "LED9: on", "LED9: PWM9", "LED9: PWM9 & GRPPWM"}));
        kit::LedOutputList list(12, kit::LedOutputList::Wording::Short);
        QCOMPARE(list.objectName(), QStringLiteral("cmbLED12"));
        // The object name is cmbLED followed by the number, and nothing is selected until a value
        // is set.
        QCOMPARE(list.currentIndex(), -1);
    }

    // LED n: register n / 4, bits 2(n % 4) + 1 and 2(n % 4).
    void fields()
    {
        QCOMPARE(core::ledFieldRegister(13), 3);
        // 0x55 is 01 01 01 01. LED 13 uses bits 3 and 2, so clearing them gives 0x51, and mode 2
        // adds 0x08 for 0x59. LED 7 with mode 3 sets bits 7 and 6, giving 0x15 | 0xC0 = 0xD5.
        QCOMPARE(core::withLedField(0x55, 13, 2), uint8_t(0x59));
        QCOMPARE(core::withLedField(0x55, 0, 0), uint8_t(0x54));
        QCOMPARE(core::withLedField(0x55, 7, 3), uint8_t(0xD5));
        QCOMPARE(core::withLedField(0xFF, 2, 0), uint8_t(0xCF));
        QCOMPARE(core::ledField(0xE4, 0), 0);
        QCOMPARE(core::ledField(0xE4, 3), 3);
        // 0xE4 is 11 10 01 00, so LED 0 reads 0, LED 3 (bits 7 and 6) reads 3 and LED 6 (bits 5
        // and 4) reads 2.
        QCOMPARE(core::ledField(0xE4, 6), 2);
    }
};

QTEST_MAIN(TestLedWidgets)
#include "test_led_widgets.moc"
