#pragma once
// A real main window on the simulated adapter with the temperature sensors
// of the bench, for driving the sensor windows from the Device menu.

#include "chips/kit/address_combo.h"
#include "chips/sensor/sensor_windows.h"
#include "i2c/main/main_bench.h"
#include "sim/temperature_sensors.h"

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTest>

#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes bytes(const char* text)
{
    Bytes out;
    for (const QString& b : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(uint8_t(b.toUInt(nullptr, 16)));
    return out;
}

// Picks a list item as the user does: the window hears activated().
inline void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
}

struct SensorBench : MainBench {
    Plugged plugged;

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

    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }

    template <class Chip>
    std::shared_ptr<Chip> chip(uint8_t address8)
    {
        for (const auto& t : adapter().bus().targets())
            if (t->respondsTo(address8 >> 1))
                if (auto c = std::dynamic_pointer_cast<Chip>(t))
                    return c;
        qFatal("no such chip at 0x%02X", address8);
    }

    // Opens the item's window and starts with a clean transcript.
    template <class Window>
    Window* open(const QString& item, const QString& form)
    {
        QAction* action = frmMain->deviceItem(item);
        if (!action || !action->isEnabled())
            qFatal("item %s is not available", qPrintable(item));
        action->trigger();
        settle();
        auto* w = qobject_cast<Window*>(frmMain->form(form));
        if (!w)
            qFatal("no window after %s", qPrintable(item));
        adapter().clearTranscript();
        services.clear();
        return w;
    }

    std::vector<Bytes> sent() { return adapter().sentPackets(); }
    // Lets closed windows go.
    void flushDeletes()
    {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString status() { return panel(0); }
};
