// CorvexaPrestan: the I²C adapter program.

#include "app/sim_bench.h"
#include "shell/i2c/frm_main.h"
#include "shell/i2c/program.h"
#include "usbkit/libusb_kit.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // 3. The application title (set first: settings and boxes use it).
    i2c::setUpApplication();

    // 1. The window style.
    applySlateClassico(app);

    // The USB kit: real adapters, or the simulated bench.
    std::unique_ptr<app::I2cBench> bench;
    std::unique_ptr<usbkit::Kit> realKit;
    usbkit::Kit* kit = nullptr;
    QtServices services;
    if (app::simulationRequested()) {
        bench = std::make_unique<app::I2cBench>();
        bench->plug();
        kit = &bench->kit;
        // Waits of the program are real, and the simulated chips see them.
        services.setSleepHook([b = bench.get()](int ms) { b->clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); });
        // The bench's time keeps up with the wall clock, so that its
        // real-time clock runs; sleeps that moved it ahead are not counted twice.
        auto* realTime = new QTimer(&app);
        QElapsedTimer since;
        since.start();
        const uint64_t startUs = bench->clock.nowUs();
        QObject::connect(realTime, &QTimer::timeout, [b = bench.get(), since, startUs] {
            const uint64_t target = startUs + uint64_t(since.nsecsElapsed() / 1000);
            const uint64_t now = b->clock.nowUs();
            if (now < target)
                b->clock.advanceUs(target - now);
        });
        realTime->start(100);
    } else {
        realKit = usbkit::makeLibusbKit();
        kit = realKit.get();
    }

    // 2. The main window (its caption is the application title).
    i2c::TfrmMain frmMain(*kit, services);
    services.setDialogParent(&frmMain);

    // At its start size, inside the work area of a smaller screen.
    frmMain.fitIntoWorkArea();
    frmMain.show();
    // 4. The quick-start window.
    if (frmMain.ShowSplash)
        frmMain.showSplash();
    // 5. The message loop; the first show starts the USB link.
    const int rc = app.exec();
    return rc;
}
