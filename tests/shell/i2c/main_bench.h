#pragma once
// A real main window on the Sim backend: adapters are plugged and pulled by
// the test, every box and dialog goes to FakeServices, settings live in a
// test-only store.

#include "shell/i2c/frm_main.h"
#include "sim/sim_i2c_adapter.h"
#include "sim/virtual_clock.h"
#include "usbkit/sim_kit.h"
#include "widgets/fake_services.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct MainBench {
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    FakeServices services;
    std::unique_ptr<i2c::TfrmMain> frmMain;

    // Each test process gets a settings store of its own: tests run in
    // parallel and must not see each other's settings.
    static void isolateSettings(bool clear = true)
    {
        static QTemporaryDir store;
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
        if (clear) {
            QSettings(QStringLiteral("Quorbit"), QStringLiteral("Corvexa32")).clear();
        }
    }

    explicit MainBench(bool start = true)
    {
        isolateSettings();
        services.sleepHook = [this](int ms) { clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); };
        frmMain = std::make_unique<i2c::TfrmMain>(kit, services);
        if (start)
            frmMain->FormShow();
    }
    ~MainBench()
    {
        frmMain.reset();
        kit.stop();
    }

    struct Plugged {
        usbkit::DeviceId id;
        std::shared_ptr<sim::SimI2cAdapter> adapter;
    };

    Plugged plug(const std::string& serial = "0001", uint16_t productId = 0x1000)
    {
        auto adapter = std::make_shared<sim::SimI2cAdapter>(clock, productId, serial);
        usbkit::DeviceInfo info;
        info.vendorId = 0x18E4;
        info.productId = productId;
        const auto id = kit.plug(adapter, info);
        settle();
        return {id, adapter};
    }

    void unplug(usbkit::DeviceId id)
    {
        kit.unplug(id);
        settle();
    }

    // Delivers every queued adapter event and runs what it posted.
    void settle()
    {
        kit.drain();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    HtmlStatusBar& bar() { return frmMain->pnlStatusBar(); }
    QString panel(int i) { return bar().panelPlainText(i); }
    QString colour(int i) { return bar().panelColour(i); }

    QList<QAction*> adapterItems() { return frmMain->usbLink().adapterItems(); }
    QStringList adapterCaptions()
    {
        QStringList out;
        for (QAction* a : adapterItems())
            if (!a->isSeparator())
                out << a->property("caption").toString();
        return out;
    }
};
