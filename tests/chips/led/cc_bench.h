/*
 * Builds a main window with the constant-current driver windows registered and the Device menu
 * built, plugs in a simulated adapter, and attaches three simulated drivers at their bench
 * addresses. open<W>() triggers a Device menu item by name, lets events settle, finds the form by
 * name and casts it. It stops the run with qFatal when the item is missing or disabled or when no
 * W appears. It then clears the adapter transcript and the services, so that sent() and later
 * checks see only what the test itself causes.
 */
#pragma once
// A main window on the simulated adapter with the constant-current drivers
// of the bench, for the window tests of that family.

#include "chips/kit/brightness_column.h"
#include "chips/kit/address_combo.h"
#include "chips/kit/hex_lamp_display.h"
#include "chips/led/current_driver_windows.h"
#include "chips/led/html_check_box.h"
#include "shell/i2c/main_bench.h"
#include "sim/constant_current_drivers.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

using Bytes = std::vector<uint8_t>;

struct CcBench : MainBench {
    Plugged plugged;
    std::shared_ptr<sim::ConstantCurrentDriver> pca9955a = sim::makePCA9955A(sim::kBenchPca9955aAddress);
    std::shared_ptr<sim::ConstantCurrentDriver> pca9956a = sim::makePCA9956A(sim::kBenchPca9956aAddress);
    std::shared_ptr<sim::ConstantCurrentDriver> pca9955 = sim::makePCA9955(sim::kBenchPca9955Address);

    CcBench()
    {
        i2c::registerCurrentDriverWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        // plug() must come before attach, since adapter() dereferences the adapter held by
        // plugged.
        plugged = plug();
        adapter().attach(pca9955a);
        adapter().attach(pca9956a);
        adapter().attach(pca9955);
    }
    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }

    template <class W>
    W* open(const char* item, const char* form)
    {
        QAction* action = frmMain->deviceItem(QString::fromLatin1(item));
        if (!action || !action->isEnabled())
            qFatal("item %s not available", item);
        action->trigger();
        settle();
        auto* w = qobject_cast<W*>(frmMain->form(QString::fromLatin1(form)));
        if (!w)
            qFatal("no window after %s", item);
        adapter().clearTranscript();
        services.clear();
        return w;
    }
    std::vector<Bytes> sent() { return adapter().sentPackets(); }

    // The user's choices.
    static void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal of a user's pick, so it is
        // emitted by hand to run the handlers bound to it.
        Q_EMIT combo->activated(index);
    }
    static void choose(QComboBox* combo, const QString& text) { choose(combo, combo->findText(text)); }
};

inline Bytes writePacket(uint8_t address, uint8_t reg, uint8_t value)
{
    // The fourth byte counts what follows the address, here the register and the value.
    return {0x01, 0x00, 0x00, 0x02, address, reg, value};
}

// Registers first..first+count-1 of a chip.
inline Bytes chipRegs(const sim::RegisterChip& chip, size_t first, size_t count)
{
    Bytes out;
    for (size_t i = first; i < first + count; ++i)
        out.push_back(chip.reg(i));
    return out;
}
