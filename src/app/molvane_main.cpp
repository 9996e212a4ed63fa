// MolvanePrestan: the SPI adapter program.

#include "app/sim_bench.h"
#include "shell/spi/frm_main.h"
#include "usbkit/libusb_kit.h"
#include "widgets/app_icon.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorbit"));
    QApplication::setApplicationName(QStringLiteral("Molvane Prestan"));
    QApplication::setApplicationVersion(QStringLiteral(PRESTAN_VERSION));
    QApplication::setWindowIcon(prestanIcon(molvaneAccent()));

    // The window style.
    applySlateClassico(app);

    // The USB kit: real adapters, or the simulated bench.
    std::unique_ptr<app::SpiBench> bench;
    std::unique_ptr<usbkit::Kit> realKit;
    usbkit::Kit* kit = nullptr;
    QtServices services;
    if (app::simulationRequested()) {
        bench = std::make_unique<app::SpiBench>();
        bench->plug();
        kit = &bench->kit;
        app::runInRealTime(bench->clock, services);
    } else {
        realKit = usbkit::makeLibusbKit();
        kit = realKit.get();
    }

    // The main window, then the application title.
    spi::TfrmMain frmMain(*kit, services);
    services.setDialogParent(&frmMain);
    setApplicationTitle(QStringLiteral("Molvane Prestan"));

    // No splash window; the first show starts the USB link. At its start
    // size, inside the work area of a smaller screen.
    frmMain.fitIntoWorkArea();
    frmMain.show();
    return app.exec();
}
