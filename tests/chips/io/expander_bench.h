#pragma once
// A real main window on the simulated bench with every I/O expander window
// registered and the expander chips plugged in; windows are opened from the
// Device menu as a user does.

#include "chips/io/io_windows.h"
#include "shell/i2c/window_bench.h"
#include "sim/io_expanders.h"
#include "sim/pca9698.h"
#include "sim/quasi_expanders.h"
#include "sim/register_arrays.h"

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

struct ExpanderBench : WindowBench {
    ExpanderBench()
    {
        i2c::registerIoWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        frmMain->show();
        plugged = plug();
        sim::addIoExpanderBenchChips(*plugged.adapter, clock);
        sim::addQuasiExpanderBenchChips(*plugged.adapter, clock);
        sim::addRegisterArrayBenchChips(*plugged.adapter, clock);
        sim::addPca9698BenchChips(*plugged.adapter, clock);
    }

    QString status() { return panel(0); }

    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The edit loses the focus once, for real when it has it: to the next
    // control, as Tab moves it.
    static void leave(QWidget* w)
    {
        if (w->hasFocus()) {
            QWidget* next = w->nextInFocusChain();
            while (next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()))
                next = next->nextInFocusChain();
            if (next != w) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
};

// Answers like the chip it wraps, but refuses one command byte: a failure
// in the middle of a sequence of transfers.
class RefuseCommand : public sim::I2cTarget {
public:
    RefuseCommand(std::shared_ptr<sim::I2cTarget> chip, uint8_t command) : m_chip(std::move(chip)), m_command(command)
    {
    }
    bool respondsTo(uint8_t a) const override { return m_chip->respondsTo(a); }
    bool start(uint8_t a) override
    {
        m_first = !(a & 1);
        return m_chip->start(a);
    }
    bool writeByte(uint8_t b) override
    {
        const bool command = m_first;
        m_first = false;
        if (command && b == m_command)
            return false;
        return m_chip->writeByte(b);
    }
    uint8_t readByte(bool acks) override { return m_chip->readByte(acks); }
    void stop() override { m_chip->stop(); }
    void restartedElsewhere() override { m_chip->restartedElsewhere(); }

private:
    std::shared_ptr<sim::I2cTarget> m_chip;
    uint8_t m_command;
    bool m_first = false;
};
