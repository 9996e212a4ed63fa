// CorvexaPrestan: the I²C adapter program.

#include "app/sim_bench.h"
#include "shell/i2c/frm_main.h"
#include "shell/i2c/program.h"
#include "usbkit/libusb_kit.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QApplication>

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
        app::runInRealTime(bench->clock, services);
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
