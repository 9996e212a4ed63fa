#pragma once
// A main window on the simulated bench with one adapter plugged in, for
// window tests that open their windows from the Device menu as a user does
// and look at the chips and the packets afterwards.

#include "shell/i2c/main_bench.h"

#include <QAction>
#include <QString>

#include <vector>

using Bytes = std::vector<uint8_t>;

// "01 00 A0" -> {0x01, 0x00, 0xA0}
inline Bytes bytes(const char* text)
{
    Bytes out;
    for (const QString& b : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(uint8_t(b.toUInt(nullptr, 16)));
    return out;
}

struct WindowBench : MainBench {
    Plugged plugged;

    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }

    // The bench chip of this type answering the 8-bit address.
    template <class Chip>
    std::shared_ptr<Chip> chip(uint8_t address8)
    {
        for (const auto& t : adapter().bus().targets())
            if (t->respondsTo(address8 >> 1))
                if (auto c = std::dynamic_pointer_cast<Chip>(t))
                    return c;
        qFatal("no chip at 0x%02X", address8);
    }

    // Triggers the Device-menu item and returns the newest window of its
    // form variable, with a clean transcript.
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
};
