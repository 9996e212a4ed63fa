// The flash programming window against a simulated flash: the page packets
// of Write All, program and verify, the failures a user meets (no file, a
// flipped byte, unerased content, a file larger than the part, an unplug in
// the middle), Bulk Erase with its ready wait, and one whole 16 MB part.
#include "spi_bench.h"

#include "spi/expert/frm_editors.h"
#include "spi/expert/frm_message.h"
#include "spi/flash/frm_large_flash.h"
#include "spi/kit/instruction_set.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/real_boxes.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <random>

namespace {
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;

// A file whose bytes are neither 00 nor FF and differ from page to page.
QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 length, uint32_t seed = 1)
{
    QByteArray data(int(length), '\0');
    std::mt19937 gen(seed);
    for (auto& c : data) {
        uint8_t v = uint8_t(gen());
        if (v == 0x00 || v == 0xFF)
            v = 0x5A;
        c = char(v);
    }
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

struct FlashBench : SpiBench {
    Plugged plugged;
    std::shared_ptr<sim::SpiMemory> flash;
    QTemporaryDir dir;

    explicit FlashBench(const char* part = "M25P128")
    {
        flash = sim::makeSpiMemory(part, clock);
        plugged = plug("FLSH", 0x1000, [this](sim::SimSpiAdapter& a) { a.attach(0, flash); });
    }

    spi::TfrmLargeFlash* open(const char* item = "N16Mx8128Mb1")
    {
        auto* w = qobject_cast<spi::TfrmLargeFlash*>(frmMain->launch(QString::fromLatin1(item)));
        plugged.adapter->clearTranscript();
        services.clear();
        return w;
    }

    bool flashHolds(const QByteArray& data, size_t at = 0) const
    {
        const auto contents = flash->contents();
        return std::equal(data.begin(), data.end(), contents.begin() + long(at),
                          [](char a, uint8_t b) { return uint8_t(a) == b; });
    }
};
} // namespace

class TestLargeFlash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SpiBench::isolateSettings(); }

    void launcherAndControls()
    {
        FlashBench b;
        const QList<QPair<const char*, const char*>> items{
            {"mnu2M", "2097152"}, {"mnu4M", "4194304"}, {"N8Mx864Mb1", "8388608"}, {"N16Mx8128Mb1", "16777216"}};
        QList<QWidget*> windows;
        for (const auto& [item, size] : items) {
            QVERIFY(b.frmMain->deviceItem(QString::fromLatin1(item))->isEnabled());
            auto* w = b.open(item);
            QVERIFY(w);
            QCOMPARE(w->lblDeviceSize->text(), QString::fromLatin1(size));
            windows << w;
        }
        // A new window per click, the form variable names the newest.
        QCOMPARE(QSet<QWidget*>(windows.begin(), windows.end()).size(), 4);
        QCOMPARE(b.frmMain->form(QStringLiteral("frmLargeFlash")), windows.last());
        auto* w = qobject_cast<spi::TfrmLargeFlash*>(windows.last());
        QStringList pages;
        for (int i = 0; i < w->cmbPageSize->count(); ++i)
            pages << w->cmbPageSize->itemText(i);
        QCOMPARE(pages, (QStringList{"64", "128", "256", "512", "1024"}));
        QCOMPARE(w->cmbPageSize->currentText(), QStringLiteral("64"));
        QCOMPARE(w->spnCycleTime->value(), 5);
        QCOMPARE(w->spnCycleTime->maximum(), 100);
        QCOMPARE(w->lblFileSize->text(), QStringLiteral("0"));
        QCOMPARE(w->lblFileName->text(), QStringLiteral("-"));
        QCOMPARE(w->lblFileLocation->text(), QStringLiteral("-"));
        QCOMPARE(w->instructions->edtBE->text(), QStringLiteral("C7"));
        QCOMPARE(w->instructions->edtWREN->text(), QStringLiteral("06"));

        // Open: the dialog, then the name, folder, size and caption.
        const QString path = writeFile(b.dir, QStringLiteral("image.bin"), 1234);
        b.services.openNames.enqueue(path);
        w->mnuOpenClick();
        QCOMPARE(b.services.openDialogs.size(), 1);
        QCOMPARE(b.services.openDialogs[0].title, QStringLiteral("Open EEPROM File"));
        QCOMPARE(b.services.openDialogs[0].filter, QStringLiteral("bin files (*.bin)|*.bin"));
        QCOMPARE(b.services.openDialogs[0].defaultSuffix, QStringLiteral("bin"));
        QCOMPARE(w->lblFileName->text(), QStringLiteral("image.bin"));
        QCOMPARE(w->lblFileSize->text(), QStringLiteral("1234"));
        QCOMPARE(w->windowTitle(), QDir::toNativeSeparators(path));
        // Cancelling the dialog keeps the file.
        w->mnuOpenClick();
        QCOMPARE(w->lblFileName->text(), QStringLiteral("image.bin"));
    }

    // The page packets of Write All over file length and page size.
    void packetTable_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("packets");
        QTest::addColumn<int>("lastLength");
        QTest::addColumn<int>("lastCount");
        QTest::addColumn<int>("lastField");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("1000 / 256") << 1000 << "256" << 4 << 241 << 4 << 0x00EC << QList<int>{0, 33, 66, 100};
        QTest::newRow("64 / 64") << 64 << "64" << 1 << 73 << 2 << 0x0044 << QList<int>{};
        QTest::newRow("1024 / 1024") << 1024 << "1024" << 1 << 1033 << 17 << 0x0404 << QList<int>{};
        QTest::newRow("200 / 64") << 200 << "64" << 4 << 17 << 1 << 0x000C << QList<int>{0, 33, 66, 100};
    }
    void packetTable()
    {
        QFETCH(int, length);
        QFETCH(QString, page);
        QFETCH(int, packets);
        QFETCH(int, lastLength);
        QFETCH(int, lastCount);
        QFETCH(int, lastField);
        QFETCH(QList<int>, progress);
        FlashBench b;
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("f.bin"), length));
        w->cmbPageSize->setCurrentText(page);
        QList<int> positions;
        auto* bar = b.bar().findChild<QProgressBar*>();
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) { positions << v; });
        w->btnWrite->click();
        disconnect(bar, nullptr, this, nullptr);
        positions.removeAll(0);
        if (!progress.isEmpty())
            positions.prepend(0);

        // The status register once, then the pages.
        const auto sent = b.plugged.adapter->sentPackets();
        QCOMPARE(int(sent.size()), 1 + packets);
        QCOMPARE(sent[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        const int P = page.toInt();
        for (int k = 0; k < packets; ++k) {
            const Bytes& p = sent[size_t(k) + 1];
            const int n = std::min(P, length - k * P);
            QCOMPARE(int(p.size()), 9 + n);
            QCOMPARE(int(p[0]), (9 + n + 63) / 64);
            QCOMPARE(p[1], uint8_t(0x90));
            QCOMPARE((p[2] << 8) | p[3], n + 4);
            QCOMPARE(p[4], uint8_t(0x06));
            QCOMPARE(p[5], uint8_t(0x02));
            QCOMPARE((p[6] << 16) | (p[7] << 8) | p[8], k * P);
        }
        const Bytes& last = sent.back();
        QCOMPARE(int(last.size()), lastLength);
        QCOMPARE(int(last[0]), lastCount);
        QCOMPARE((last[2] << 8) | last[3], lastField);
        QCOMPARE(positions, progress);
        QCOMPARE(b.services.sleeps, QList<int>(packets, 5));
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QCOMPARE(b.bar().panelWidth(kMessage), 220);
        QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
        QCOMPARE(b.plugged.adapter->protocolErrors(), std::vector<std::string>{});
    }

    void programAndVerify()
    {
        FlashBench b;
        auto* w = b.open();
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 1000);
        w->setFile(path);
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        w->btnWrite->click();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QVERIFY(b.flashHolds(fileBytes(path)));
        QCOMPARE(b.flash->byte(1000), uint8_t(0xFF));  // nothing beyond the file
        b.plugged.adapter->clearTranscript();
        w->btnVerify->click();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">Verification Successful</FONT>"));
        QVERIFY(b.services.messages.isEmpty());
        // Four reads of 256 bytes, the last compared over 232.
        const auto sent = b.plugged.adapter->sentPackets();
        QCOMPARE(int(sent.size()), 4);
        QCOMPARE(sent[3], (Bytes{0x01, 0x80, 0x00, 0x04, 0x01, 0x00, 0x03, 0x00, 0x03, 0x00}));
    }

    // A byte that differs is reported by its address, with both values.
    void flippedByteReportedByAddress()
    {
        FlashBench b;
        auto* w = b.open();
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 300);
        w->setFile(path);
        w->btnWrite->click();
        const uint8_t expected = uint8_t(fileBytes(path).at(0x12B));
        b.flash->setByte(0x12B, uint8_t(expected ^ 0x10));
        w->btnVerify->click();
        const auto hex2 = [](int v) { return QString::number(v, 16).toUpper().rightJustified(2, u'0'); };
        QCOMPARE(b.services.messages,
                 QStringList{QStringLiteral("Device failed Verify at Address 0x12B\nRead value=0x%1\nExpected value=0x%2")
                                 .arg(hex2(expected ^ 0x10), hex2(expected))});
        QCOMPARE(b.services.messageKinds, QList<Services::BoxKind>{Services::BoxKind::Error});
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Verification Error</FONT>"));
    }

    void noFileChosen()
    {
        FlashBench b;
        auto* w = b.open();
        w->btnWrite->click();
        QVERIFY(b.plugged.adapter->sentPackets().empty());
        w->btnVerify->click();
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Data file not specified")});
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Verification not completed</FONT>"));
        QVERIFY(b.plugged.adapter->sentPackets().empty());
    }

    // A flash cell only loses bits: programming over old content without an
    // erase cannot give the new image, and Verify says so.
    // Boxes raised during a run answer a click delivered to the box's
    // window as the window system does: "Data file not specified" on Verify,
    // the failure of an unplug during Write All.
    void boxesDuringRunsAnswerInput()
    {
        FlashBench b;
        auto* w = b.open();
        RealBoxes boxes(b.services, b.frmMain.get(), [](QMessageBox& box) { RealBoxes::click(box, QMessageBox::Ok); });
        w->btnVerify->click();
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Data file not specified")});
        QCOMPARE(boxes.answered, 1);
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Verification not completed</FONT>"));

        w->setFile(writeFile(b.dir, QStringLiteral("fw.bin"), 64 * 100));
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            b.kit.drain();
        };
        b.kit.unplugAfterTransfers(b.plugged.id, 20);
        w->btnWrite->click();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>"));
        QCOMPARE(boxes.shown, 2);
        QCOMPARE(boxes.answered, 2);
        QVERIFY(w->isEnabled());
    }

    void unerasedContentFailsVerify()
    {
        FlashBench b;
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("a.bin"), 512, 1));
        w->btnWrite->click();
        w->setFile(writeFile(b.dir, QStringLiteral("b.bin"), 512, 2));
        w->btnWrite->click();
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        w->btnVerify->click();
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Error"));
        QCOMPARE(b.services.messages.size(), 1);
        QVERIFY(b.services.messages[0].startsWith(QStringLiteral("Device failed Verify at Address 0x")));
    }

    // Bulk Erase waits until the part is ready, so the Write All after it
    // is not ignored by a busy chip.
    void bulkEraseThenWriteAll()
    {
        FlashBench b;
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("a.bin"), 2048, 1));
        w->btnWrite->click();
        b.plugged.adapter->clearTranscript();
        b.services.clear();
        w->mnuEraseDevice->trigger();  // the Edit menu's "Erase entire device"
        // The status register once for the protection, WREN, C7, then the polls.
        const auto sent = b.plugged.adapter->sentPackets();
        QVERIFY(sent.size() > 4);
        QCOMPARE(sent[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        QCOMPARE(sent[1], (Bytes{0x01, 0x60, 0x00, 0x01, 0x06}));
        QCOMPARE(sent[2], (Bytes{0x01, 0x60, 0x00, 0x01, 0xC7}));
        for (size_t i = 3; i < sent.size(); ++i)
            QCOMPARE(sent[i], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        QVERIFY(!b.flash->busy());
        QCOMPARE(b.services.sleeps.size(), int(sent.size()) - 4);
        QVERIFY(b.services.totalSleepMs() <= 200000);
        QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
        QCOMPARE(b.flash->byte(0), uint8_t(0xFF));

        const QString path = writeFile(b.dir, QStringLiteral("b.bin"), 2048, 2);
        w->setFile(path);
        w->btnWrite->click();
        w->btnVerify->click();
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Successful"));
        QVERIFY(b.flashHolds(fileBytes(path)));

        // The button sends the same two packets.
        b.plugged.adapter->clearTranscript();
        w->instructions->btnWriteBE->click();
        const auto again = b.plugged.adapter->sentPackets();
        QCOMPARE(again[0], sent[0]);
        QCOMPARE(again[1], sent[1]);
        QCOMPARE(again[2], sent[2]);
    }

    // A Bulk Erase (button or menu) and a second Write All clicked while a
    // Write All runs are dropped: one image on the wire, no erase, and the
    // window shown disabled until the end.
    void clicksDuringWriteAllAreDropped()
    {
        FlashBench b;
        auto* w = b.open();
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 64 * 100, 5);
        w->setFile(path);
        int waits = 0;
        bool enabledDuringRun = true;
        const auto postClick = [](QWidget* target) {
            const QPointF at = QRectF(target->rect()).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                     : Qt::NoButton,
                                                                    Qt::NoModifier));
        };
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            enabledDuringRun = enabledDuringRun && w->isEnabled();
            if (++waits == 1) {
                QTest::mouseClick(w->instructions->btnWriteBE, Qt::LeftButton);
                w->mnuEraseDevice->trigger();  // a menu's shortcut goes through the window's guard
            }
            // The last page's wait: nothing of the run is left to take the input.
            if (waits == 1 || waits == 100) {
                postClick(w->instructions->btnWriteBE);
                postClick(w->btnWrite);
                postClick(w->btnVerify);
            }
        };
        w->btnWrite->click();
        b.settle();
        QCOMPARE(waits, 100);
        QVERIFY(!enabledDuringRun);
        QVERIFY(w->isEnabled());
        const auto sent = b.plugged.adapter->sentPackets();
        // The one status read before the run, then its pages: no second
        // status read, no WREN/C7 packet, no read.
        QCOMPARE(int(sent.size()), 101);
        QCOMPARE(sent[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        for (size_t i = 1; i < sent.size(); ++i) {
            QCOMPARE(sent[i][1], uint8_t(0x90));
            QCOMPARE(sent[i][5], uint8_t(0x02));
        }
        QVERIFY(b.flashHolds(fileBytes(path)));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
    }

    // A Bulk Erase that ends with a ready part says so, in place of an
    // earlier verify's failure.
    void bulkEraseSuccessShows()
    {
        FlashBench b;
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("a.bin"), 512, 1));
        w->btnVerify->click();
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Error"));
        w->instructions->btnWriteBE->click();
        QVERIFY(!b.flash->busy());
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QCOMPARE(b.bar().panelWidth(kMessage), 220);
    }

    // A part that stays busy longer than its size allows is a failure,
    // said whole in its panel at the program's start size.
    void eraseThatNeverEnds()
    {
        FlashBench b("M25P128");
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        auto* w = b.open("mnu2M");  // the window allows a 2 MB part's erase time
        w->btnWriteBEClick();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Erase not completed: the device is still "
                                "busy</FONT>"));
        b.settle();
        auto* panel = b.bar().findChild<QLabel*>(QStringLiteral("statusPanel0"));
        QVERIFY(panel && panel->isVisible());
        const int textWidth =
            panel->fontMetrics().horizontalAdvance(QStringLiteral("Erase not completed: the device is still busy"));
        QVERIFY2(panel->contentsRect().width() >= textWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(panel->contentsRect().width()).arg(textWidth)));
        QVERIFY(panel->geometry().right() < b.bar().width());
        QCOMPARE(b.services.totalSleepMs(), 25000);
        QCOMPARE(spi::TfrmLargeFlash::maxEraseMs(2097152), 25000);
        QCOMPARE(spi::TfrmLargeFlash::maxEraseMs(16777216), 200000);
    }

    // A chip erase that outlasts the window's limit: the part is still busy
    // (WIP and WEL, 03) and ignores every page and a second erase. Write All
    // and Bulk Erase poll it within the same limit and refuse it when it
    // stays busy; once the erase ends within the wait the pages go out.
    void busyPartWaitedForOrRefused()
    {
        FlashBench b("M25P128");   // erases for 105 s
        auto* w = b.open("mnu2M"); // allows 25 s
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 1000);
        w->setFile(path);
        w->btnWriteBEClick();
        QCOMPARE(b.panel(kMessage), QStringLiteral("Erase not completed: the device is still busy"));
        const size_t cycles = b.flash->writeCycles();
        const Bytes rdsr{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF};
        const QString box = QStringLiteral("The flash is still busy: its status register reads 0x03 (write in "
                                           "progress) after 25 s of waiting for a write or an erase to end.\n"
                                           "Nothing was sent.\nTry again once the part is ready.");
        for (QPushButton* button : {w->btnWrite, w->instructions->btnWriteBE}) {
            b.plugged.adapter->clearTranscript();
            b.services.clear();
            button->click();
            // The first read and one after each of 250 waits of 100 ms.
            expectRefusal(b, b.plugged.adapter->sentPackets(), rdsr, 251, QStringLiteral("Still busy: status 0x03"),
                          box);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(b.services.sleeps, QList<int>(250, 100));
            QCOMPARE(b.flash->writeCycles(), cycles);
            QVERIFY(w->isEnabled());
        }

        // 75 s of the erase have gone by; 20 s more, and it ends during Write All's wait.
        b.clock.advanceMs(20000);
        b.plugged.adapter->clearTranscript();
        b.services.clear();
        w->btnWrite->click();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QVERIFY(b.services.messages.isEmpty());
        const auto sent = b.plugged.adapter->sentPackets();
        QVERIFY(sent.size() > 17);
        const size_t polls = sent.size() - 16;   // 16 pages of 64 bytes follow the polls
        for (size_t i = 0; i < polls; ++i)
            QCOMPARE(sent[i], rdsr);
        QCOMPARE(Bytes(sent[polls].begin(), sent[polls].begin() + 9),
                 (Bytes{0x02, 0x90, 0x00, 0x44, 0x06, 0x02, 0x00, 0x00, 0x00}));
        for (size_t i = polls; i < sent.size(); ++i)
            QCOMPARE(sent[i][1], uint8_t(0x90));
        QCOMPARE(b.services.sleeps, QList<int>(int(polls) - 1, 100) + QList<int>(16, 5));
        QVERIFY(b.flashHolds(fileBytes(path)));
    }

    // The program closed while the 16 MB window waits for the part (up to
    // 200 s): before Write All's pages, while another master's chip erase
    // runs, and after its own Bulk Erase. The wait ends at the poll the
    // close came in, nothing more goes out, and the program closes.
    void closeEndsWaitForBusyPart_data()
    {
        QTest::addColumn<bool>("writeAll");
        QTest::newRow("Write All, part erasing") << true;
        QTest::newRow("after Bulk Erase") << false;
    }
    void closeEndsWaitForBusyPart()
    {
        QFETCH(bool, writeAll);
        FlashBench b("M25P128");   // erases for 105 s
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        QPointer<spi::TfrmLargeFlash> w = b.open();
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 1000);
        w->setFile(path);
        if (writeAll)
            startChipErase(*b.flash);
        b.settle();
        const size_t cycles = b.flash->writeCycles();
        QString waitPanel;
        int waits = 0;
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            waitPanel = b.bar().panelText(kMessage) + QStringLiteral(" | progress %1")
                                                          .arg(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress));
            if (++waits == 3)
                closeAsUser(*b.frmMain);
        };
        QPushButton* button = writeAll ? w->btnWrite : w->instructions->btnWriteBE;
        QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(b.frmMain.get(), button->rect().center()));

        const Bytes rdsr{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF};
        // The status read before the wait, one after each of the two waits
        // before the close; no WREN, no C7 or page after it.
        const std::vector<Bytes> expected =
            writeAll ? std::vector<Bytes>{rdsr, rdsr, rdsr}
                     : std::vector<Bytes>{rdsr, {0x01, 0x60, 0x00, 0x01, 0x06}, {0x01, 0x60, 0x00, 0x01, 0xC7}, rdsr,
                                          rdsr, rdsr};
        QCOMPARE(b.plugged.adapter->sentPackets(), expected);
        QCOMPARE(b.services.sleeps, (QList<int>{100, 100, 100}));
        QCOMPARE(b.flash->writeCycles(), cycles + (writeAll ? 0 : 1));
        // While it waited the panel said so, without a percentage.
        QCOMPARE(waitPanel,
                 writeAll ? QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\">"
                                           "Waiting for the part (busy)</FONT> | progress 0")
                          : QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\">"
                                           "Erasing: waiting for the part</FONT> | progress 0"));
        QCOMPARE(b.bar().panelText(kMessage),
                 writeAll ? QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Nothing sent: the close ended "
                                           "the wait</FONT>")
                          : QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Erase still running: the close "
                                           "ended the wait</FONT>"));
        QVERIFY(b.services.messages.isEmpty());
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!b.frmMain->isVisible());
        QCOMPARE(b.plugged.adapter->sentPackets(), expected);
        QCOMPARE(b.plugged.adapter->protocolErrors(), std::vector<std::string>{});
    }

    // The close comes during the status read that finds the part ready:
    // after a wait for the busy part (it is taken in only as the wait's run
    // ends), or at the first read (no wait: it is taken in just before the
    // first command). Or it comes after that read, while the operation sets
    // itself up (Write All's progress shows, Bulk Erase's window turns
    // disabled). Write All and Bulk Erase still send nothing after the
    // reads, and the program closes. Cancel to "Save changes?" in another
    // child keeps the program open and cancels the close: the next wait for
    // a busy part is not cut short by it.
    void closeDuringReadyReadEndsWait_data()
    {
        QTest::addColumn<bool>("writeAll");
        QTest::addColumn<bool>("busy");   // erasing at the click, ready at the fourth read
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("atSetUp");   // else during the ready read
        QTest::newRow("Write All") << true << true << false << false;
        QTest::newRow("Bulk Erase") << false << true << false << false;
        QTest::newRow("Write All, close cancelled") << true << true << true << false;
        QTest::newRow("Write All, part ready") << true << false << false << false;
        QTest::newRow("Bulk Erase, part ready") << false << false << false << false;
        QTest::newRow("Write All, part ready, close as the progress shows") << true << false << false << true;
        QTest::newRow("Bulk Erase, part ready, close as the window turns disabled") << false << false << false << true;
    }
    void closeDuringReadyReadEndsWait()
    {
        QFETCH(bool, writeAll);
        QFETCH(bool, busy);
        QFETCH(bool, cancelled);
        QFETCH(bool, atSetUp);
        FlashBench b("M25P128");   // erases for 105 s
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        QPointer<QWidget> expert;
        if (cancelled) {
            b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
            auto* messages = qobject_cast<spi::TfrmMessage*>(b.frmMain->form(QStringLiteral("frmMessage")));
            QVERIFY(messages);
            messages->btnAddRow->click();   // unsaved work
            expert = messages;
        }
        QPointer<spi::TfrmLargeFlash> w = b.open();
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 1000);
        w->setFile(path);
        std::shared_ptr<CloseAtReadyRead> part;
        std::unique_ptr<CloseOnEvent> atStart;
        if (!atSetUp) {
            part = std::make_shared<CloseAtReadyRead>(b.flash, *b.frmMain);
            b.plugged.adapter->attach(0, part);
        } else if (writeAll) {
            atStart = std::make_unique<CloseOnEvent>(*b.bar().findChild<QProgressBar*>(), QEvent::Show, *b.frmMain);
        } else {
            atStart = std::make_unique<CloseOnEvent>(*w, QEvent::EnabledChange, *b.frmMain);
        }
        if (busy)
            startChipErase(*b.flash);
        b.settle();
        if (busy)
            b.clock.advanceMs(104750);   // ready at the fourth read
        const size_t cycles = b.flash->writeCycles();
        b.services.answers.enqueue(Services::Answer::Cancel);   // "Save changes?"
        QPushButton* button = writeAll ? w->btnWrite : w->instructions->btnWriteBE;
        QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(b.frmMain.get(), button->rect().center()));

        QVERIFY(part ? part->closed() : atStart->closed());
        const Bytes rdsr{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF};
        const std::vector<Bytes> reads(busy ? 4 : 1, rdsr);
        QCOMPARE(b.plugged.adapter->sentPackets(), reads);
        QCOMPARE(b.services.sleeps, busy ? (QList<int>{100, 100, 100}) : QList<int>{});
        QCOMPARE(b.flash->writeCycles(), cycles);
        // With a second child the close is already carried out: the flash
        // window is gone and the panel is the Expert window's.
        if (!cancelled)
            QCOMPARE(b.bar().panelText(kMessage),
                     busy ? QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Nothing sent: the close "
                                           "ended the wait</FONT>")
                          : QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Nothing sent: the program "
                                           "was asked to close</FONT>"));
        QVERIFY(b.services.messages.isEmpty());
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(b.plugged.adapter->sentPackets(), reads);
        QCOMPARE(b.frmMain->isVisible(), cancelled);
        QCOMPARE(bool(expert), cancelled);
        if (!cancelled) {
            QCOMPARE(b.services.questions.size(), 0);
            return;
        }
        QCOMPARE(b.services.questions.size(), 1);
        QCOMPARE(b.services.questions[0].text, QStringLiteral("Save changes?"));

        // The next Write All waits for the busy part to the end and writes.
        w = b.open();
        w->setFile(path);
        startChipErase(*b.flash);
        b.settle();
        b.clock.advanceMs(104750);
        b.services.sleeps.clear();
        QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {},
                          w->btnWrite->mapTo(b.frmMain.get(), w->btnWrite->rect().center()));
        const auto sent = b.plugged.adapter->sentPackets();
        QCOMPARE(sent.size(), size_t(4 + 16));   // the reads, then 16 pages of 64 bytes
        QCOMPARE(std::vector<Bytes>(sent.begin(), sent.begin() + 4), reads);
        QCOMPARE(Bytes(sent[4].begin(), sent[4].begin() + 9),
                 (Bytes{0x02, 0x90, 0x00, 0x44, 0x06, 0x02, 0x00, 0x00, 0x00}));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QVERIFY(b.flashHolds(fileBytes(path)));
        QVERIFY(b.frmMain->isVisible());
    }

    // A status of FF is what the adapter reads when nothing drives MISO:
    // nothing on the chosen slave select. Neither Write All nor Bulk Erase
    // goes on, and the box says what to check.
    void noPartAnswers()
    {
        FlashBench b;
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("fw.bin"), 1000));
        b.frmMain->mnuSSN1->trigger();
        for (QPushButton* button : {w->btnWrite, w->instructions->btnWriteBE}) {
            b.plugged.adapter->clearTranscript();
            b.services.clear();
            button->click();
            expectRefusal(b, b.plugged.adapter->sentPackets(), Bytes{0x01, 0x71, 0x00, 0x02, 0x05, 0xFF}, 1,
                          QStringLiteral("No answer: status 0xFF"),
                          QStringLiteral("No flash answered on SSN1: its status register reads 0xFF, as it does "
                                         "when nothing drives the data line from the part (MISO).\nNothing was "
                                         "sent.\nCheck the slave select chosen in the Slave Select menu, the part's "
                                         "wiring and supply, and the SPI mode (Options, SPI Configuration)."));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(b.services.sleeps, QList<int>{});
        }
        QCOMPARE(b.flash->writeCycles(), size_t(0));
    }

    // A part with block-protect bits set ignores page programs and the bulk
    // erase: the window reads the status register once, says so with its
    // value in an error box and sends neither.
    void writeProtectedFlashRefused()
    {
        FlashBench b;
        b.flash->setProtection(0x1C);
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("fw.bin"), 1000));
        w->btnWrite->click();
        const Bytes rdsr{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF};
        QCOMPARE(b.plugged.adapter->sentPackets(), std::vector<Bytes>{rdsr});
        const QString text = protectedBoxText("flash", QStringLiteral("0x1C"));
        QCOMPARE(b.services.messages, QStringList{text});
        QCOMPARE(b.services.messageKinds, QList<Services::BoxKind>{Services::BoxKind::Error});
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Write-protected: status 0x1C</FONT>"));
        QCOMPARE(b.services.sleeps, QList<int>{});
        QCOMPARE(b.flash->byte(0), uint8_t(0xFF));

        b.plugged.adapter->clearTranscript();
        b.services.clear();
        w->mnuEraseDevice->trigger();
        QCOMPARE(b.plugged.adapter->sentPackets(), std::vector<Bytes>{rdsr});
        QCOMPARE(b.services.messages, QStringList{text});
        QCOMPARE(b.flash->writeCycles(), size_t(0));

        // One protect bit is enough; an unprotected part is programmed.
        b.flash->setProtection(0x04);
        b.services.clear();
        w->btnWrite->click();
        QCOMPARE(b.services.messages.size(), 1);
        QVERIFY(b.services.messages[0].contains(QStringLiteral("0x04")));
        b.flash->setProtection(0x00);
        w->btnWrite->click();
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
    }

    // Each block-protect bit alone refuses the part, for Write All and Bulk
    // Erase alike; the other bits of the status register (SRWD, the write
    // enable latch) let both go on.
    void blockProtectBits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");      // set on the part; -1: WREN clicked first
        QTest::addColumn<QString>("refused"); // the status named, empty when it goes on
        for (const char* action : {"Write All", "Bulk Erase"}) {
            const auto row = [action](const char* name, int status, const char* refused) {
                QTest::addRow("%s, %s", name, action) << QString::fromLatin1(action) << status
                                                       << QString::fromLatin1(refused);
            };
            row("BP0", 0x04, "0x04");
            row("BP1", 0x08, "0x08");
            row("BP2", 0x10, "0x10");
            row("BP2 and SRWD", 0x90, "0x90");
            row("none", 0x00, "");
            row("SRWD", 0x80, "");
            row("latch", -1, "");
        }
    }
    void blockProtectBits()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, refused);
        FlashBench b("M25P16");
        auto* w = b.open("mnu2M");
        const QString path = writeFile(b.dir, QStringLiteral("fw.bin"), 1000);
        w->setFile(path);
        b.flash->fill(0x5A);
        if (status >= 0)
            b.flash->setProtection(uint8_t(status));
        else
            w->instructions->btnWriteWREN->click();
        b.plugged.adapter->clearTranscript();
        const bool writeAll = action == QStringLiteral("Write All");
        (writeAll ? w->btnWrite : w->instructions->btnWriteBE)->click();
        const auto sent = b.plugged.adapter->sentPackets();
        const Bytes rdsr{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF};
        QVERIFY(!sent.empty());
        QCOMPARE(sent[0], rdsr);
        if (!refused.isEmpty()) {
            expectProtectedRefusal(b, sent, "flash", refused);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(b.flash->byte(0), uint8_t(0x5A));
            QCOMPARE(b.flash->byte(0x1FFFFF), uint8_t(0x5A));
            return;
        }
        QVERIFY(b.services.messages.isEmpty());
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        if (writeAll) {
            QCOMPARE(int(sent.size()), 1 + 16);   // pages of 64
            QCOMPARE(Bytes(sent[1].begin(), sent[1].begin() + 9),
                     (Bytes{0x02, 0x90, 0x00, 0x44, 0x06, 0x02, 0x00, 0x00, 0x00}));
            // A flash cell only loses bits: 5A AND the file's byte.
            QCOMPARE(b.flash->byte(0), uint8_t(0x5A & uint8_t(fileBytes(path).at(0))));
        } else {
            QCOMPARE(sent[1], (Bytes{0x01, 0x60, 0x00, 0x01, 0x06}));
            QCOMPARE(sent[2], (Bytes{0x01, 0x60, 0x00, 0x01, 0xC7}));
            QCOMPARE(b.flash->byte(0), uint8_t(0xFF));
            QCOMPARE(b.flash->byte(0x1FFFFF), uint8_t(0xFF));
        }
    }

    // A file larger than the part is refused before anything is sent, and
    // the file is measured again each time.
    void fileLargerThanPartRefused()
    {
        FlashBench b("M25P16");
        auto* w = b.open("mnu2M");
        const QString path = writeFile(b.dir, QStringLiteral("big.bin"), 1000);
        w->setFile(path);
        // Grows after it was chosen.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray(2097152, 'x'));
        }
        w->btnWrite->click();
        w->btnVerify->click();
        QVERIFY(b.plugged.adapter->sentPackets().empty());
        QCOMPARE(b.services.messages.size(), 2);
        QCOMPARE(b.services.messages[0],
                 QStringLiteral("The file is larger than the device: it holds 2098152 bytes, the device 2097152 "
                                "bytes.\nNothing was sent."));
        QCOMPARE(w->lblFileSize->text(), QStringLiteral("2098152"));
    }

    // An unplug in the middle ends Write All with the failure status;
    // adapter events during the run wait until it ends.
    void unplugInTheMiddle()
    {
        FlashBench b;
        auto* w = b.open();
        w->setFile(writeFile(b.dir, QStringLiteral("fw.bin"), 64 * 100));
        // Another adapter arrives while the run goes on.
        bool plugged = false;
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            if (!plugged && b.services.sleeps.size() == 3) {
                plugged = true;
                auto other = std::make_shared<sim::SimSpiAdapter>(b.clock, 0x1000, "LATE");
                usbkit::DeviceInfo info;
                info.vendorId = 0x18E4;
                info.productId = 0x1000;
                b.kit.plug(other, info);
                b.kit.drain();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        };
        b.kit.unplugAfterTransfers(b.plugged.id, 20);
        w->btnWrite->click();
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>"));
        // After the protection check only page packets went out: no status query came between.
        const auto sent = b.plugged.adapter->sentPackets();
        QCOMPARE(sent.front(), (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        for (size_t i = 1; i < sent.size(); ++i)
            QCOMPARE(sent[i][1], uint8_t(0x90));
        QVERIFY(b.adapterCaptions().contains(QStringLiteral("SN FLSH")));  // not yet applied
        b.settle();
        QTRY_COMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN LATE")});
        // The buttons work again.
        w->btnVerify->click();
        QVERIFY(!b.services.messages.isEmpty());
    }

    // One whole 16 MB part, programmed and verified in virtual time.
    void wholePart16MB()
    {
        FlashBench b;
        auto* w = b.open();
        const QString path = writeFile(b.dir, QStringLiteral("full.bin"), 16 * 1024 * 1024, 7);
        w->setFile(path);
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        int pages = 0;
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            if (++pages % 4096 == 0)
                b.plugged.adapter->clearTranscript();  // keeps the test's memory small
        };
        w->btnWrite->click();
        QCOMPARE(pages, 65536);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QVERIFY(b.flashHolds(fileBytes(path)));
        b.plugged.adapter->clearTranscript();
        w->btnVerify->click();
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Successful"));
        QCOMPARE(b.plugged.adapter->sentPackets().size(), size_t(65536));
        QVERIFY(b.services.messages.isEmpty());
    }
};

QTEST_MAIN(TestLargeFlash)
#include "test_large_flash.moc"
