// The PCA9956A window end to end on the simulated bench: the 24-channel
// map, its mode-register rules, its failure policy, Write All and Read All
// against the chip model, the error-flag lists and the register export.

#include "cc_bench.h"
#include "chips/led/error_flag_list.h"
#include "chips/led/frm_pca9956a.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/hex_spin_box.h"

#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using i2c::TfrmPCA9956A;

namespace {

// Opened and pointed at the bench chip (0x04).
TfrmPCA9956A* openB(CcBench& b)
{
    // Opens the window and moves it to 0x04. Without this it would talk to 0x02, where the
    // PCA9955A model answers.
    auto* w = b.open<TfrmPCA9956A>("mnuPCA9956A", "frmPCA9956A");
    CcBench::choose(w->cmbAddress, QStringLiteral("0x04"));
    return w;
}

Bytes creationImage()
{
    // The PCA9956A image covers 0x00-0x3E, 0x3F bytes. LEDOUT0-5 (0x02-0x07) give 24 LEDs at
    // option 2.
    Bytes img(0x3F, 0x00);
    img[0x00] = 0x89;
    img[0x01] = 0x05;
    for (int i = 2; i <= 7; ++i)
        img[size_t(i)] = 0xAA;
    img[0x08] = 0xFF;
    // OFFSET is at 0x3A on this chip, and 8 again means 1.000 µs.
    img[0x3A] = 0x08;
    img[0x3B] = img[0x3C] = img[0x3D] = 0xEE;
    img[0x3E] = 0xE0;
    return img;
}

} // namespace

class TestPca9956aWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creationAndTexts()
    {
        CcBench b;
        TfrmPCA9956A* w = openB(b);
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9956A  24-bit 57 mA/20 V constant current LED driver"));
        // 125 addresses, the last being 0xFA.
        QCOMPARE(w->cmbAddress->count(), 125);
        QCOMPARE(w->cmbAddress->itemText(124), QStringLiteral("0xFA"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x05"));
        QCOMPARE(w->modeBox(QStringLiteral("chbSleep"))->caption(),
                 QStringLiteral("<FONT color=\"#008000\">Normal mode. Oscillator on.</FONT>"));
        const QStringList tabs{"LEDOUT", "PWM 0 to 7", "PWM 8 to 15", "PWM 16 to 23", "Error Flags", "Gain Control", "Other"};
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(w->pagRegisters->tabText(i), tabs[i]);
        // Two error-flag lists, the second starting at LED12.
        QCOMPARE(w->errorLists.size(), size_t(2));
        QCOMPARE(w->errorLists[1]->item(0, 0)->text(), QStringLiteral("LED12"));
        w->spnOffset->setValue(12);
        // OFFSET tops out at 11 here (1.375 µs), not 15. The clamped value is what gets written.
        QCOMPARE(w->spnOffset->value(), 11);
        QCOMPARE(w->lblOffset->text(), QStringLiteral("1.375 \u00B5seconds"));
        // PWM registers start at 0x0A, so PWM23 is 0x21. Unlike the PCA9955A channel sliders, 255
        // shows 99.61%.
        w->PWMColumns[23]->slider()->setValue(255);
        QCOMPARE(w->PWMColumns[23]->valueText()->text(), QStringLiteral("99.61%"));
        QCOMPARE(w->PWMColumns[23]->hexText()->text(), QStringLiteral("0xFF"));
        // IREF starts at 0x22, so IREF23 is 0x39. IREFALL at 0x40 reaches IREF0 (0x22), as the
        // last check shows.
        w->IREFEdits[23]->setValue(0x30);
        w->spnIREFALL->setValue(0x11);
        QCOMPARE(b.sent(), (std::vector<Bytes>{writePacket(0x04, 0x3A, 11), writePacket(0x04, 0x21, 0xFF),
                                               writePacket(0x04, 0x39, 0x30), writePacket(0x04, 0x40, 0x11)}));
        QCOMPARE(b.pca9956a->reg(0x22), uint8_t(0x11));
    }

    void modeRegistersFromTheBoxes()
    {
        CcBench b;
        TfrmPCA9956A* w = openB(b);
        w->modeBox(QStringLiteral("chbSleep"))->click();
        QCOMPARE(w->grbMode1->title(), QStringLiteral("Mode 1 = 0x99"));
        QCOMPARE(w->modeBox(QStringLiteral("chbSleep"))->caption(),
                 QStringLiteral("<FONT color=\"#FF0000\">Sleep enabled (oscillator off).</FONT>"));
        // OCH toggles 0x08 and group control toggles 0x20: 0x05 becomes 0x0D, then 0x2D, then
        // 0x25. CLRERR then sends 0x25 plus 0x10 = 0x35.
        w->modeBox(QStringLiteral("chbOCH"))->click();
        w->modeBox(QStringLiteral("chbGroupControl"))->click();
        w->modeBox(QStringLiteral("chbOCH"))->click();
        QCOMPARE(w->modeBox(QStringLiteral("chbOCH"))->caption(), QStringLiteral("Outputs changed on STOP"));
        w->btnCLRERR->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{writePacket(0x04, 0x00, 0x99), writePacket(0x04, 0x01, 0x0D),
                                               writePacket(0x04, 0x01, 0x2D), writePacket(0x04, 0x01, 0x25),
                                               writePacket(0x04, 0x01, 0x35)}));
        // Read MODE2 shows the chip's flags but leaves the image.
        b.pca9956a->setOverTemperature(true);
        w->btnReadMode2->click();
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode2 = 0xA5"));
        QCOMPARE(w->modeBox(QStringLiteral("chbOverTemp"))->caption(), QStringLiteral("Over Temperature"));
        QCOMPARE(w->RegisterImage[0x01], uint8_t(0x25));
    }

    void everyFailedWriteUnticks()
    {
        CcBench b;
        TfrmPCA9956A* w = openB(b);
        b.pca9956a->setPresent(false);
        // On this chip a failed list write also unticks Auto Write, unlike the PCA9955A window.
        CcBench::choose(w->cmbLED[0], 1);
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        // CLRERR only shows its status.
        w->chbAutoWrite->click();
        w->btnCLRERR->click();
        QVERIFY(w->chbAutoWrite->isChecked());
        w->modeBox(QStringLiteral("chbSUB3"))->click();
        QVERIFY(!w->chbAutoWrite->isChecked());
    }

    void writeAllAndReadAll()
    {
        CcBench b;
        TfrmPCA9956A* w = openB(b);
        w->chbAutoWrite->click();
        w->PWMColumns[20]->slider()->setValue(0x60);
        w->btnWriteAll->click();
        Bytes img = creationImage();
        img[0x0A + 20] = 0x60;
        // Block one carries 0x00-0x21 (0x22 bytes, count 0x23). Block two starts at 0x22
        // (0x80+0x22 = 0xA2) with 0x3F-0x22 = 0x1D bytes, count 0x1E.
        Bytes first{0x01, 0x00, 0x00, 0x23, 0x04, 0x80};
        first.insert(first.end(), img.begin(), img.begin() + 0x22);
        Bytes second{0x01, 0x00, 0x00, 0x1E, 0x04, 0xA2};
        second.insert(second.end(), img.begin() + 0x22, img.end());
        QCOMPARE(b.sent(), (std::vector<Bytes>{first, second}));
        QCOMPARE(chipRegs(*b.pca9956a, 0, 0x3F), img);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));

        // Read All with Auto Write on writes nothing back and keeps it on.
        b.pca9956a->setReg(0x0B, 0x7F);
        b.pca9956a->setReg(0x23, 0x44);
        b.pca9956a->setReg(0x3C, 0xA5);
        // Fault codes for LEDs 0-15. LED12 gets 2 and LED14 gets 1; both land in the second list.
        b.pca9956a->setLedFaults({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0});
        // Auto Write was turned off before Write All; this click turns it back on before Read All.
        w->chbAutoWrite->click();
        b.adapter().clearTranscript();
        w->btnReadAll->click();
        for (const Bytes& p : b.sent())
            QCOMPARE(int(p[1]), 0x40);
        QVERIFY(w->chbAutoWrite->isChecked());
        QCOMPARE(w->PWMColumns[1]->slider()->value(), 0x7F);
        QCOMPARE(w->IREFEdits[1]->value(), 0x44);
        QCOMPARE(w->edtSUBADR[1]->text(), QStringLiteral("A5"));
        QCOMPARE(w->errorLists[1]->value(12), QStringLiteral("Detected LED open-circuit condition"));
        QCOMPARE(w->errorLists[1]->value(14), QStringLiteral("Detected LED short-circuit condition"));
        QCOMPARE(w->errorLists[0]->value(0), QStringLiteral("In normal operation and no error"));
        QCOMPARE(w->grbMode2->title(), QStringLiteral("Mode 2 = 0x45"));
    }

    // An adapter pulled during Read All: each box the link shows stands
    // beside the failure in the status bar, never beside the success of the
    // block before.
    void unplugDuringReadAllShowsTheFailureBeforeItsBox()
    {
        CcBench b;
        TfrmPCA9956A* w = openB(b);
        QStringList seen;
        // Records the status-bar message every time a modal message box appears. This lets the
        // test see what was shown beside each box.
        b.services.whileModal = [&] { seen << b.bar().panelText(HtmlStatusBar::StatusPanelMessage); };
        // The first block goes out and comes back; the adapter goes with it.
        b.kit.unplugAfterTransfers(b.plugged.id, 2);
        QTest::mouseClick(w->btnReadAll, Qt::LeftButton);
        const QString failed = QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>");
        // The second block and the six error-flag reads each meet the pulled adapter.
        QCOMPARE(b.services.messages,
                 QStringList(7, QStringLiteral("ReadWritePipesMenu: WDU_GetDeviceInfo() failed: error 0x2 (Device not connected)")));
        QCOMPARE(seen, QStringList(7, failed));
        QCOMPARE(b.bar().panelText(HtmlStatusBar::StatusPanelMessage), failed);
    }

    void exportRegisters()
    {
        CcBench b;
        TfrmPCA9956A* w = openB(b);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        // An empty name stands for a cancelled save dialog, so no file is created.
        b.services.saveNames.enqueue(QString());
        w->mnuExport->trigger();
        QVERIFY(!QFile::exists(path));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A longer file already at the path. The 41-line result below shows it is replaced,
            // not appended to.
            old.write(QByteArray(4000, 'x'));
        }
        w->PWMColumns[0]->slider()->setValue(0x0A);
        b.services.saveNames.enqueue(path);
        w->mnuExport->trigger();
        QCOMPARE(b.services.saveDialogs.last().defaultSuffix, QStringLiteral("txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // The header line plus registers 0x00-0x26, 39 lines; split leaves an empty piece after
        // the final LF.
        QCOMPARE(lines.size(), 41);   // 40 lines, each ended by CR LF
        QCOMPARE(lines[0], QByteArray("PCA9926 Data File\r"));
        QCOMPARE(lines[1], QByteArray("Register[0x00] = 0x89\r"));
        QCOMPARE(lines[3], QByteArray("Register[0x02] = 0xAA\r"));
        QCOMPARE(lines[11], QByteArray("Register[0x0A] = 0x0A\r"));
        QCOMPARE(lines[39], QByteArray("Register[0x26] = 0x00\r"));
        QCOMPARE(lines[40], QByteArray());
    }
};

QTEST_MAIN(TestPca9956aWindow)
#include "test_pca9956a_window.moc"
