#pragma once
// A real main window on the simulated adapter with the temperature sensors
// of the bench, for driving the sensor windows from the Device menu.

#include "chips/kit/address_combo.h"
#include "chips/sensor/sensor_windows.h"
#include "shell/i2c/window_bench.h"
#include "sim/temperature_sensors.h"

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTest>

#include <vector>

// Picks a list item as the user does: the window hears activated().
inline void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
}

struct SensorBench : WindowBench {
    SensorBench()
    {
        i2c::registerSensorWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        plugged = plug();
        sim::addTemperatureSensorBenchChips(*plugged.adapter, clock);
        // Still temperatures: each test sets its own.
        for (const auto& t : adapter().bus().targets()) {
            if (auto c = std::dynamic_pointer_cast<sim::Lm75Chip>(t))
                c->setTemperature(c->thermometer().celsius());
            else if (auto n = std::dynamic_pointer_cast<sim::Ne1617Chip>(t))
                n->setTemperatures(n->local().celsius(), n->remote().celsius());
            else if (auto s = std::dynamic_pointer_cast<sim::Sa56004Chip>(t))
                s->setTemperatures(s->local().celsius(), s->remote().celsius());
            else if (auto j = std::dynamic_pointer_cast<sim::Jc42Chip>(t))
                j->setTemperature(j->thermometer().celsius());
        }
    }

    // Lets closed windows go.
    void flushDeletes()
    {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString status() { return panel(0); }
};
