/*
 * Sets up a main window with the memory windows and one simulated adapter with an empty
 * transcript; open() then launches a window by its menu item, and static helpers build repeatable
 * byte images and packet slices to compare with what the adapter sent.
 */
#pragma once
// A real main window on the Sim backend with the memory windows registered
// and one simulated adapter plugged in; helpers to open a memory window
// from the Device menu and to look at it.

#include "shell/i2c/device_menu.h"
#include "shell/i2c/main_bench.h"
#include "memory/large_memory_window.h"
#include "memory/memory_windows.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct MemoryBench : MainBench {
    Plugged adapter;

    MemoryBench()
    {
        registerMemoryWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        adapter = plug();
        // Cleared so each test's transcript holds only its own packets, not those sent while
        // plugging in.
        adapter.adapter->clearTranscript();
    }

    sim::SimI2cAdapter& sim() { return *adapter.adapter; }

    i2c::LargeMemoryWindow* open(const QString& item)
    {
        // qobject_cast gives null when the launched form is not a LargeMemoryWindow.
        auto* w = qobject_cast<i2c::LargeMemoryWindow*>(frmMain->launch(item));
        QCoreApplication::processEvents();
        return w;
    }

    int children() const { return int(frmMain->mdiArea()->subWindowList().size()); }

    static std::vector<uint8_t> pattern(size_t size, uint32_t seed = 7)
    {
        // The fixed seed gives the same image on every run; each 32-bit draw keeps only its low
        // byte.
        std::mt19937 gen(seed);
        std::vector<uint8_t> v(size);
        for (auto& b : v)
            b = uint8_t(gen());
        return v;
    }

    static Bytes bytes(std::initializer_list<int> list)
    {
        Bytes b;
        for (int v : list)
            b.push_back(uint8_t(v));
        return b;
    }
    static Bytes head(const Bytes& packet, size_t n)
    {
        // Clamped to the packet: n = 7 on a 4-byte packet returns all 4 bytes.
        return Bytes(packet.begin(), packet.begin() + long(std::min(n, packet.size())));
    }

    static std::vector<uint8_t> imageOf(i2c::LargeMemoryWindow* w)
    {
        return w->image().imageCopy();
    }

    static void selectAddress(i2c::LargeMemoryWindow* w, const QString& text)
    {
        const int i = w->cmbAddress->findText(text);
        // On failure the macro returns only from this helper, so the caller goes on.
        QVERIFY2(i >= 0, qPrintable(text));
        w->cmbAddress->setCurrentIndex(i);
    }

    // The window's current status text.
    QString status() { return panel(HtmlStatusBar::StatusPanelMessage).trimmed(); }
};
