// Renders the main window on the simulated bench, with chip windows open,
// to PNG files: CorvexaScreenshots <output folder> [<width>x<height>].
// Without a size the main window has its own start size.

#include "app/screenshot_setup.h"
#include "app/sim_bench.h"
#include "chips/led/pwm_led_window.h"
#include "chips/rtc/frm_pcf8563.h"
#include "core/i2c_packets.h"
#include "i2c/expert/expert_file.h"
#include "i2c/expert/frm_editors.h"
#include "i2c/expert/frm_message.h"
#include "shell/i2c/frm_main.h"
#include "shell/i2c/program.h"
#include "i2c/userdev/frm_define.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "i2c/userdev/register_editors.h"
#include "sim/bus_switches.h"
#include "sim/rtc_clock.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/services.h"
#include "widgets/style.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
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

bool save(const QImage& image, const QString& path)
{
    const bool ok = image.save(path);
    qInfo("%s %s", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

bool save(QWidget& w, const QString& path) { return save(w.grab().toImage(), path); }

// Modal dialogs are shown, drawn to a file and closed instead of waiting.
class ScreenshotServices : public QtServices {
public:
    QString nextDialogFile;
    bool ok = true;

    int execDialog(QDialog& dialog) override
    {
        dialog.show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        if (!nextDialogFile.isEmpty())
            ok = save(dialog, nextDialogFile) && ok;
        nextDialogFile.clear();
        dialog.hide();
        return QDialog::Rejected;
    }
};

void trigger(QWidget* w, const char* action)
{
    if (auto* a = w->findChild<QAction*>(QString::fromLatin1(action)))
        a->trigger();
}

void click(QWidget* w, const char* button)
{
    if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button)))
        b->click();
}

// The main window with free-standing tool windows drawn over its right side.
QImage withToolWindows(QWidget& main, const QList<QWidget*>& tools)
{
    QImage image = main.grab().toImage();
    QPainter p(&image);
    int x = image.width() - 16;
    for (QWidget* t : tools) {
        const QImage tool = t->grab().toImage();
        x -= tool.width();
        p.fillRect(QRect(x - 1, 59, tool.width() + 2, tool.height() + 2), QColor(0x6b, 0x8f, 0xb3));
        p.drawImage(x, 60, tool);
        x -= 12;
    }
    return image;
}

// The main window with one menu of its menu bar drawn open under its title.
QImage withMenuOpen(QMainWindow& main, const QString& title)
{
    QImage image = main.grab().toImage();
    QMenuBar* bar = main.menuBar();
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || !a->menu() || a->text().remove(u'&') != title)
            continue;
        QMenu* menu = a->menu();
        menu->ensurePolished();
        menu->adjustSize();
        const QImage open = menu->grab().toImage();
        const QPoint at = bar->mapTo(&main, bar->actionGeometry(a).bottomLeft());
        QPainter p(&image);
        p.drawImage(at + QPoint(0, 1), open);
        break;
    }
    return image;
}

// Sets the bench's real-time clock, which starts from the wall clock, to `at`
// (VL stays as the chip has it) and restarts its second. False when the
// bench has no such chip where the window finds it.
bool setBenchClock(app::I2cBench& bench, const QDateTime& at)
{
    const QDate date = at.date();
    const QTime time = at.time();
    const auto pca9548 = sim::benchSwitchPCA9548A(*bench.adapter);
    if (!pca9548)
        return false;
    for (const auto& target : pca9548->channel(6).targets()) {
        if (const auto rtc = std::dynamic_pointer_cast<sim::Pcf8563>(target)) {
            sim::Pcf8563::DateTime t;
            t.year = date.year();
            t.month = date.month();
            t.day = date.day();
            t.weekday = date.dayOfWeek() % 7;   // the chip's 0 is Sunday
            t.hours = time.hour();
            t.minutes = time.minute();
            t.seconds = time.second();
            rtc->setDateTime(t);
            return true;
        }
    }
    qWarning("the bench has no PCF8563 behind channel 6 of its PCA9548A");
    return false;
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
    i2c::setUpApplication();
    applySlateClassico(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);

    app::I2cBench bench;
    bench.plug();
    ScreenshotServices services;
    services.setSleepHook([&bench](int ms) { bench.clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); });
    i2c::TfrmMain frmMain(bench.kit, services);
    services.setDialogParent(&frmMain);
    if (argc > 2) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(QString::fromLocal8Bit(argv[2]));
        if (m.hasMatch())
            frmMain.resize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    frmMain.show();
    settle(bench);
    QMdiArea* mdi = frmMain.findChild<QMdiArea*>();
    auto closeAll = [&] {
        mdi->closeAllSubWindows();
        settle(bench);
    };

    bool ok = save(frmMain, out + QStringLiteral("/main-window.png"));

    // Memory windows after a checkerboard fill: every byte 55 or AA.
    const struct {
        const char* item;
        const char* file;
    } memories[] = {
        {"mnu2K", "/eeprom-256.png"},
        {"mnu64Kx8", "/eeprom-64k.png"},
    };
    for (const auto& m : memories) {
        if (QWidget* w = frmMain.launch(QString::fromLatin1(m.item))) {
            settle(bench);
            trigger(w, "mnuCheckerboard");
            trigger(w, "mnuCheckerBoard");
            settle(bench);
            ok = save(frmMain, out + QString::fromLatin1(m.file)) && ok;
        }
        closeAll();
    }

    // The PCA24S08's security page after reading it.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA24S08"))) {
        settle(bench);
        if (auto* tabs = w->findChild<QTabWidget*>())
            tabs->setCurrentIndex(tabs->count() - 1);
        click(w, "btnReadSecurity");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca24s08-security.png")) && ok;
    }
    closeAll();

    // Expert Mode with a message sent and one read back.
    if (auto* w = qobject_cast<i2c::TfrmMessage*>(frmMain.launch(QStringLiteral("mnuExpert")))) {
        settle(bench);
        const i2c::expert::TGridRecord rows[] = {
            {QStringLiteral("B0"), QStringLiteral("Write"), QStringLiteral("00,12,34,56"), QStringLiteral("Yes"),
             QStringLiteral("0"), QStringLiteral("Set pointer, three bytes")},
            {QStringLiteral("B0"), QStringLiteral("Write"), QStringLiteral("00"), QStringLiteral("No"),
             QStringLiteral("0"), QStringLiteral("Pointer to 0")},
            {QStringLiteral("B0"), QStringLiteral("Read"), QStringLiteral("00,00,00"), QStringLiteral("Yes"),
             QStringLiteral("10"), QStringLiteral("Read them back")},
        };
        for (int n = 1; n <= 3; ++n) {
            w->setRowCells(n, rows[n - 1]);
            i2c::expert::buildRecord(rows[n - 1], w->record(n));
        }
        w->setSequence({1, 2, 3});
        w->btnSendAllClick();
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/expert-mode.png")) && ok;
        w->setMessagesChanged(false);
    }
    closeAll();

    // The adapter's own windows and a register expander read from its chip.
    const struct {
        const char* item;
        const char* button;
        const char* file;
    } windows[] = {
        {"mnuGPIO", nullptr, "/gpio.png"},
        {"mnuSlaveDevice", nullptr, "/slave.png"},
        {"mnuPCA9536", "btnReadAll", "/pca9536.png"},
        {"mnuPCA9539", "btnReadAll", "/pca9555.png"},
        {"mnuPCA9672", nullptr, "/pca9670.png"},
        {"mnuPCA9673", "btnReadPorts", "/pca9671.png"},
        {"mnuPCA9574", nullptr, "/pca9574.png"},
        {"mnuPCA9502", nullptr, "/pca9502.png"},
        {"mnuPCA9575", nullptr, "/pca9575.png"},
        {"mnuPCA9698", nullptr, "/pca9698.png"},
    };
    for (const auto& item : windows) {
        if (QWidget* w = frmMain.launch(QString::fromLatin1(item.item))) {
            settle(bench);
            if (item.button)
                click(w, item.button);
            settle(bench);
            ok = save(frmMain, out + QString::fromLatin1(item.file)) && ok;
        }
        closeAll();
    }

    // The 16-bit agile expander window maximised at the start size, read
    // from the bench's chip at 0x4A: all eleven groups in view.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCAL9555A"))) {
        settle(bench);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->showMaximized();
        if (auto* address = w->findChild<QComboBox*>(QStringLiteral("cmbAddress")))
            address->setCurrentIndex(5);
        click(w, "btnReadAll");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pcal9555a.png")) && ok;
    }
    closeAll();

    // The 40-bit window on a bank tab.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9698"))) {
        if (auto* tabs = w->findChild<QTabBar*>(QStringLiteral("AdvTabSet")))
            tabs->setCurrentIndex(2);
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9698-bank.png")) && ok;
    }
    closeAll();

    // The PCA9685 window after reading the bench chip at 0xDA, on a PWM tab
    // and on its control registers.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9685"))) {
        settle(bench);
        if (auto* address = w->findChild<HexEdit*>(QStringLiteral("edtAddress")))
            address->setText(QStringLiteral("DA"));
        click(w, "btnReadAll");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9685.png")) && ok;
        if (auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pagRegisters")))
            tabs->setCurrentIndex(4);
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9685-control.png")) && ok;
    }
    closeAll();

    // The PCA9500/PCA9501 window after reading the bench's PCA9501, which
    // sits behind channel 7 of the PCA9548A at 0xEA.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9500"))) {
        settle(bench);
        frmMain.bus().transact(core::i2c::write(0xEA, {0x80}), 0);
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("edtAddress")))
            e->setText(QStringLiteral("BA"));
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("edtIOAddress")))
            e->setText(QStringLiteral("3A"));
        click(w, "btnRead");
        click(w, "btnIORead");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9500.png")) && ok;
    }
    closeAll();

    // The PCA9551 blinker window after reading its simulated chip at 0xC8.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9551"))) {
        settle(bench);
        if (auto* address = w->findChild<QComboBox*>(QStringLiteral("cmbAddress"))) {
            address->setCurrentIndex(4);
            Q_EMIT address->activated(4);
        }
        click(w, "btnReadAll");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9551.png")) && ok;
    }
    closeAll();

    // The PWM LED drivers after reading their simulated chips (0xD0 to 0xD8),
    // the 24-channel window on its LED output page.
    const struct {
        const char* item;
        const char* address;
        const char* file;
        int tab;
    } pwmDrivers[] = {
        {"mnuPCA9634", "D0", "/pca9634.png", -1},
        {"mnuPCA9633", "D2", "/pca9633.png", -1},
        {"mnuPCA9635", "D4", "/pca9635.png", -1},
        {"mnuPCA9626", "D8", "/pca9626.png", 4},
    };
    for (const auto& item : pwmDrivers) {
        if (auto* w = qobject_cast<i2c::PwmLedWindow*>(frmMain.launch(QString::fromLatin1(item.item)))) {
            settle(bench);
            w->edtAddress->setText(QString::fromLatin1(item.address));
            w->edtAddressExit();
            w->btnReadAllClick();
            if (w->pagRegisters && item.tab >= 0)
                w->pagRegisters->setCurrentIndex(item.tab);
            settle(bench);
            ok = save(frmMain, out + QString::fromLatin1(item.file)) && ok;
            // Its own File menu stands in the main window's menu bar.
            if (QLatin1String(item.item) == QLatin1String("mnuPCA9634"))
                ok = save(withMenuOpen(frmMain, QStringLiteral("File")), out + QStringLiteral("/pca9634-file-menu.png")) &&
                     ok;
        }
        closeAll();
    }

    // The PCA9955A constant-current driver after reading its simulated chip
    // at the window's first address, on its first duty-cycle page.
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCA9955A"))) {
        settle(bench);
        click(w, "btnReadAll");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pca9955a.png")) && ok;
    }
    closeAll();

    // The register editors of the User Definable Device: Auto Write on, and
    // off after a click.
    if (auto* w = qobject_cast<i2c::TfrmLongI2C*>(frmMain.launch(QStringLiteral("mnuCustom")))) {
        settle(bench);
        if (i2c::TfrmDefine* d = w->mnuDefineClick()) {
            d->edtAddress->setText(QStringLiteral("B4"));
            d->edtSpin->setText(QStringLiteral("32"));
            d->btnReadCATClick();
        }
        settle(bench);
        w->selectRegister(3);
        i2c::TfrmRegisterEditor* slider = w->btnSliderClick();
        i2c::TfrmRegisterEditor* spin = w->btnSpinClick();
        i2c::TfrmRegisterEditor* bits = w->btnBitsClick();
        settle(bench);
        QList<QWidget*> editors;
        for (QWidget* e : {static_cast<QWidget*>(slider), static_cast<QWidget*>(spin), static_cast<QWidget*>(bits)})
            if (e)
                editors << e;
        ok = save(withToolWindows(frmMain, editors), out + QStringLiteral("/register-editors-on.png")) && ok;
        for (i2c::TfrmRegisterEditor* e : {slider, spin, bits})
            if (e)
                e->autoWriteBox()->click();
        settle(bench);
        ok = save(withToolWindows(frmMain, editors), out + QStringLiteral("/register-editors-off.png")) && ok;
        w->DeviceChanged = false;
    }
    closeAll();

    // The real-time clock after reading all its registers; it sits behind
    // channel 6 of the PCA9548A, which the bench selects at start (selected
    // again here, after the PCA9501's channel). One date and time on every
    // run: the window's "computer time" and the chip's counters, set right
    // before the read.
    const QDateTime clockShown(QDate(2026, 3, 14), QTime(10, 30, 15));
    i2c::TfrmPCF8563::CurrentDateTime = [clockShown] { return clockShown; };
    if (QWidget* w = frmMain.launch(QStringLiteral("mnuPCF8563"))) {
        settle(bench);
        frmMain.bus().transact(core::i2c::write(0xEA, {0x40}), 0);
        ok = setBenchClock(bench, clockShown) && ok;
        click(w, "btnReadAll");
        settle(bench);
        ok = save(frmMain, out + QStringLiteral("/pcf8563.png")) && ok;
    }
    closeAll();

    services.nextDialogFile = out + QStringLiteral("/about.png");
    frmMain.AboutItemClick();
    ok = services.ok && ok;
    return ok ? 0 : 1;
}
