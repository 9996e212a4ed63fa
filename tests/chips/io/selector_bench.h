#pragma once
// A real main window on the simulated adapter with the switch, multiplexer,
// master selector and agile expander windows registered; each test puts
// the chips it needs on the bus and opens windows from the Device menu.

#include "chips/io/expander_windows.h"
#include "chips/io/io_windows.h"
#include "chips/io/switch_windows.h"
#include "shell/i2c/main_bench.h"
#include "widgets/hex_edit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QTest>

using Bytes = std::vector<uint8_t>;
using Fault = sim::SimI2cAdapter::Fault;

inline Bytes hexBytes(const char* text)
{
    Bytes out;
    for (const QString& b : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(uint8_t(b.toUInt(nullptr, 16)));
    return out;
}

struct SelectorBench : MainBench {
    Plugged plugged;

    SelectorBench()
    {
        i2c::registerIoWindows(frmMain->windowRegistry(), frmMain->bus());
        i2c::registerSwitchWindows(frmMain->windowRegistry(), frmMain->bus());
        i2c::registerExpanderWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        plugged = plug();
    }

    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }
    void attach(std::shared_ptr<sim::I2cTarget> chip) { adapter().attach(std::move(chip)); }

    template <class W>
    W* open(const QString& item, const QString& form)
    {
        QAction* action = frmMain->deviceItem(item);
        if (!action || !action->isEnabled())
            qFatal("item %s is not available", qPrintable(item));
        action->trigger();
        settle();
        auto* w = qobject_cast<W*>(frmMain->form(form));
        if (!w)
            qFatal("no window %s after %s", qPrintable(form), qPrintable(item));
        reset();
        return w;
    }

    // Forget what opening sent and said.
    void reset()
    {
        adapter().clearTranscript();
        services.clear();
    }

    std::vector<Bytes> sent() { return adapter().sentPackets(); }
};

template <class T = QAbstractButton>
T* child(QObject* w, const QString& name)
{
    auto* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// What the user's click does; works on a page of a tab that is not in front.
inline void click(QObject* w, const QString& name)
{
    child<QAbstractButton>(w, name)->click();
}

inline void choose(QObject* w, const QString& combo, int item)
{
    child<QComboBox>(w, combo)->setCurrentIndex(item);
}

// Leaving an edit, as a click elsewhere does.
inline void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// Typing over the whole text of an edit.
inline void type(HexEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The user's choice in a list (activated, not just a new index).
inline void pick(QComboBox* c, int item)
{
    c->setCurrentIndex(item);
    Q_EMIT c->activated(item);
}
