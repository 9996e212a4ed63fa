// Renders the main window on the simulated bench, with chip windows open,
// to PNG files: CorvexaScreenshots <output folder>.

#include "app/sim_bench.h"
#include "i2c/main/frm_main.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QThread>

namespace {
void settle(app::I2cBench& bench)
{
    bench.kit.drain();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

bool save(QWidget& w, const QString& path)
{
    const bool ok = w.grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorbit"));
    QApplication::setApplicationName(QStringLiteral("Corvexa32"));
    QApplication::setApplicationVersion(QStringLiteral(PRESTAN_VERSION));
    applySlateClassico(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);

    app::I2cBench bench;
    bench.plug();
    QtServices services;
    services.setSleepHook([&bench](int ms) { bench.clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); });
    i2c::TfrmMain frmMain(bench.kit, services);
    frmMain.resize(1280, 800);
    frmMain.show();
    settle(bench);

    bool ok = save(frmMain, out + QStringLiteral("/main-window.png"));

    // A register expander window, read from the simulated chip.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9536"))) {
        settle(bench);
        if (auto* readAll = w->findChild<QPushButton*>(QStringLiteral("btnReadAll")))
            readAll->click();
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9536.png")) && ok;
    }
    // A 64 KB EEPROM window after reading the simulated 24C512.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnu64Kx8"))) {
        settle(bench);
        if (auto* read = w->findChild<QPushButton*>(QStringLiteral("btnRead")))
            read->click();
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/eeprom-64k.png")) && ok;
    }

    // The PCA9551 blinker window after reading its simulated chip at 0xC8.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9551"))) {
        settle(bench);
        if (auto* address = w->findChild<QComboBox*>(QStringLiteral("cmbAddress"))) {
            address->setCurrentIndex(4);
            Q_EMIT address->activated(4);
        }
        if (auto* readAll = w->findChild<QPushButton*>(QStringLiteral("btnReadAll")))
            readAll->click();
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9551.png")) && ok;
    }
    // The adapter's and the universal windows, each alone in front.
    const struct {
        const char* item;
        const char* file;
    } windows[] = {
        {"mnuExpert", "/expert-mode.png"},
        {"mnuCustom", "/user-device.png"},
        {"mnuGPIO", "/gpio.png"},
        {"mnuSlaveDevice", "/slave.png"},
    };
    for (const auto& w : windows) {
        if (frmMain.launch(QString::fromLatin1(w.item))) {
            settle(bench);
            ok = save(frmMain, out + QString::fromLatin1(w.file)) && ok;
        }
    }
    return ok ? 0 : 1;
}
