#pragma once
// A main window on the Sim backend with the adapter's own windows
// registered, one simulated adapter plugged, and the bytes it received as
// text ("01 C0 03 | 01 C1").

#include "core/status.h"
#include "i2c/dialogs/adapter_dialogs.h"
#include "i2c/main/main_bench.h"

#include <QLocale>

struct DialogBench : MainBench {
    std::shared_ptr<sim::SimI2cAdapter> adapter;
    usbkit::DeviceId id{};

    explicit DialogBench(uint16_t productId = 0x1000) : MainBench(false)
    {
        QLocale::setDefault(QLocale::c());
        // Adapters with the faster clock are listed only when matched.
        frmMain->usbLink().setMatch({{0x18E4, 0x1000}, {0x18E4, 0x200C}});
        frmMain->FormShow();
        i2c::registerAdapterDialogs(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        const auto p = plug("0001", productId);
        adapter = p.adapter;
        id = p.id;
        adapter->clearTranscript();
    }

    QString sent() const
    {
        QStringList packets;
        for (const auto& packet : adapter->sentPackets()) {
            QStringList bytes;
            for (uint8_t b : packet)
                bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            packets << bytes.join(u' ');
        }
        return packets.join(QStringLiteral(" | "));
    }

    // Panel 0 holds the fragment of this status.
    bool statusShown(uint8_t code) { return bar().panelText(0) == core::i2cStatusHtml(code); }
};
