#pragma once
// A main window on the Sim backend with the adapter's own windows
// registered, one simulated adapter plugged, and the bytes it received as
// text ("01 C0 03 | 01 C1").

#include "core/status.h"
#include "i2c/dialogs/adapter_dialogs.h"
#include "shell/i2c/main_bench.h"
#include "sim/packet_text.h"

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

    QString sent() const { return packetTexts(adapter->sentPackets()).join(QStringLiteral(" | ")); }

    // Panel 0 shows this status: its text and colour as the status table
    // states them, written out here so that a wrong table entry fails.
    bool statusShown(uint8_t code)
    {
        struct Expected {
            uint8_t code;
            const char* text;
            const char* colour;
        };
        static const Expected expected[] = {
            {0, "Transmission successful", "clGreen"},   {1, "Address not acknowledged", "clRed"},
            {2, "Data not acknowledged", "clRed"},       {80, " Data sent to GPIO ", "clGreen"},
            {81, " GPIO Configured ", "clGreen"},        {82, " Data received from GPIO ", "clGreen"},
            {96, " Slave Mode ", "clGreen"},             {97, " Master Mode ", "clGreen"},
            {98, " Slave Mode - Idle ", "clGreen"},      {99, " Slave Size Set Successfully ", "clGreen"},
            {100, " Slave Buffer Initialized ", "clGreen"}, {101, " Slave Read Complete ", "clGreen"},
            {170, "No Hardware Connected", "clRed"},     {255, "Hardware Not Detected", "clRed"},
        };
        for (const Expected& e : expected)
            if (e.code == code)
                return bar().panelText(0)
                    == QStringLiteral("<P align=\"center\"><FONT color=\"%1\">%2</FONT>")
                           .arg(QLatin1String(e.colour), QLatin1String(e.text));
        qWarning("statusShown: no expected text for status %d", code);
        return false;
    }
};
