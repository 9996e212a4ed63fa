// Renders the SPI program's windows on the simulated bench to PNG files, at
// the main window's start size and at 1400 x 900:
// MolvaneScreenshots <output folder>.

#include "app/screenshot_setup.h"
#include "app/sim_bench.h"
#include "spi/dialogs/about.h"
#include "spi/dialogs/warning.h"
#include "spi/expert/frm_editors.h"
#include "spi/expert/frm_message.h"
#include "spi/flash/frm_large_flash.h"
#include "spi/large/frm_3sa_eeprom.h"
#include "shell/spi/frm_main.h"
#include "spi/memory/frm_eeprom.h"
#include "spi/memory/frm_small_ee.h"
#include "widgets/app_icon.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QToolBox>

namespace {
void settle(app::SpiBench& bench)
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

// The main window at both sizes, with whatever is open in it.
bool saveBoth(spi::TfrmMain& frmMain, app::SpiBench& bench, const QString& base)
{
    bool ok = true;
    const QSize start(1100, 760);
    for (const QSize& size : {start, QSize(1400, 900)}) {
        frmMain.resize(size);
        settle(bench);
        const QString suffix = size == start ? QString() : QStringLiteral("-1400");
        ok = save(frmMain, base + suffix + QStringLiteral(".png")) && ok;
    }
    frmMain.resize(start);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir settings;
    if (!app::drawWithShippedFontsOnly(settings))
        return 1;
    QApplication app(argc, argv);
    if (!app::holdScreenshotsStill(settings))
        return 1;
    QApplication::setOrganizationName(QStringLiteral("Quorbit"));
    QApplication::setApplicationName(QStringLiteral("Molvane Prestan"));
    QApplication::setApplicationVersion(QStringLiteral(PRESTAN_VERSION));
    QApplication::setWindowIcon(prestanIcon(molvaneAccent()));
    applySlateClassico(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);

    app::SpiBench bench;
    bench.plug();
    // Every sleep and wait of the program moves the bench's clock, so that
    // the simulated parts finish their write cycles and erases.
    QtServices services;
    services.setSleepHook([&bench](int ms) { bench.clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); });
    spi::TfrmMain frmMain(bench.kit, services);
    frmMain.show();
    settle(bench);

    bool ok = saveBoth(frmMain, bench, out + QStringLiteral("/spi-main-window"));

    frmMain.ConfigClick();
    settle(bench);
    ok = saveBoth(frmMain, bench, out + QStringLiteral("/spi-configuration")) && ok;
    if (QWidget* config = frmMain.form(QStringLiteral("frmConfig")))
        if (auto* cancel = config->findChild<QPushButton*>(QStringLiteral("btnCancel")))
            cancel->click();
    settle(bench);

    // A flash window that has programmed and verified a small file. The
    // window shows the file's folder, so it is one fixed folder on every run
    // (not a temporary one with a random name); runs at the same time take
    // turns with it, and the file goes when its pictures are taken.
    const QString folder = QStringLiteral("/tmp/molvane-screenshots");
    QLockFile turn(folder + QStringLiteral(".lock"));
    if (!turn.tryLock(120000)) {
        qWarning("%s is held by another run", qPrintable(turn.fileName()));
        return 1;
    }
    const QString file = folder + QStringLiteral("/firmware-image.bin");
    {
        QByteArray data(5000, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7 + 3);
        QFile f(file);
        if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            qWarning("could not write %s", qPrintable(file));
            ok = false;
        }
    }
    if (auto* flash = qobject_cast<spi::TfrmLargeFlash*>(frmMain.launch(QStringLiteral("N16Mx8128Mb1")))) {
        flash->setFile(file);
        flash->btnWrite->click();
        flash->btnVerify->click();
        settle(bench);
        ok = saveBoth(frmMain, bench, out + QStringLiteral("/spi-flash")) && ok;
    }
    QFile::remove(file);
    QDir().rmdir(folder);
    turn.unlock();

    // Expert Mode after sending a few messages to the flash on SSN0.
    if (auto* expert = qobject_cast<spi::TfrmMessage*>(frmMain.launch(QStringLiteral("mnuExpert")))) {
        const struct {
            const char* data;
            const char* delay;
            const char* notes;
        } messages[] = {{"9F,00,00,00", "0", "JEDEC id"},
                        {"05,00", "0", "status register"},
                        {"03,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00", "10", "read 16 bytes"}};
        int n = 1;
        for (const auto& m : messages) {
            const QString data = QString::fromLatin1(m.data);
            expert->setMosiRow(n, {data, QString::fromLatin1(m.delay), QString::fromLatin1(m.notes)});
            expert->record(n) = *core::spiexpert::recordFromText(data, core::spiexpert::kTransfer);
            ++n;
        }
        expert->setSequence(QStringLiteral("01,02,03"));
        expert->btnSendAll->click();
        settle(bench);
        ok = saveBoth(frmMain, bench, out + QStringLiteral("/spi-expert")) && ok;
        expert->selectMessage(1);
        expert->grdDataDblClick();
        settle(bench);
        ok = save(*expert->frmEditor(), out + QStringLiteral("/spi-expert-editor.png")) && ok;
        expert->frmEditor()->hide();
        expert->edtSequenceDblClick();
        settle(bench);
        ok = save(*expert->frmSequenceEditor(), out + QStringLiteral("/spi-expert-sequence.png")) && ok;
        expert->frmSequenceEditor()->hide();
        expert->setMessagesChanged(false);
        expert->btnCloseClick();
        settle(bench);
    }

    // The 1 MB window with three address bytes, each page of its navigation bar.
    if (auto* eeprom = qobject_cast<spi::Tfrm3saEEPROM*>(frmMain.launch(QStringLiteral("mnu1M")))) {
        eeprom->mnuCheckerboardClick();
        const char* pages[] = {"/spi-3sa-eeprom", "/spi-3sa-eeprom-edit", "/spi-3sa-eeprom-setup"};
        for (int i = 0; i < 3; ++i) {
            eeprom->NavBar->setCurrentIndex(i);
            ok = saveBoth(frmMain, bench, out + QString::fromLatin1(pages[i])) && ok;
        }
    }
    // The EEPROM windows: the 64 KB part on SSN1 read back, a 512-byte window's instruction page.
    frmMain.mnuSSN1->trigger();
    if (auto* eeprom = qobject_cast<spi::TfrmEEPROM*>(frmMain.launch(QStringLiteral("mnu64Kx8")))) {
        eeprom->btnRead->click();
        settle(bench);
        ok = saveBoth(frmMain, bench, out + QStringLiteral("/spi-eeprom")) && ok;
    }
    if (frmMain.launch(QStringLiteral("mnu4K"))) {
        settle(bench);
        ok = saveBoth(frmMain, bench, out + QStringLiteral("/spi-small-eeprom")) && ok;
    }

    spi::TdlgWarning warning(&frmMain);
    warning.show();
    settle(bench);
    ok = save(warning, out + QStringLiteral("/spi-warning.png")) && ok;
    warning.hide();

    spi::TfrmAboutPrestan about(frmMain, frmMain.DeviceCount(), &frmMain);
    about.show();
    settle(bench);
    ok = save(about, out + QStringLiteral("/spi-about.png")) && ok;
    return ok ? 0 : 1;
}
