#pragma once
// The memory bench with the small windows: open one from the Device menu,
// put chips of the small family on the adapter, look at packets.

#include "memory_bench.h"

#include "memory/pca24s08_window.h"
#include "memory/pca34c02_window.h"
#include "memory/small_memory_window.h"
#include "sim/small_memories.h"

#include <QLabel>

struct SmallBench : MemoryBench {
    template <typename W = i2c::SmallMemoryWindow>
    W* openSmall(const QString& item)
    {
        auto* w = qobject_cast<W*>(frmMain->launch(item));
        QCoreApplication::processEvents();
        return w;
    }

    // Packets sent since the last clear whose command byte is `command`.
    std::vector<Bytes> packets(uint8_t command)
    {
        std::vector<Bytes> out;
        for (const Bytes& p : sim().sentPackets())
            if (p.size() > 1 && p[1] == command)
                out.push_back(p);
        return out;
    }

    static void select(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
};
