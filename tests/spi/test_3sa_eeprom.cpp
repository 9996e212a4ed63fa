// The memory window with three address bytes against simulated EEPROMs: its
// Device-menu rows, the packets of every transfer, Bulk Erase with its ready
// wait, Verify, the raw and CSV files, and what happens with no adapter.
#include "spi_bench.h"

#include "spi/kit/instruction_set.h"
#include "spi/large/frm_3sa_eeprom.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

namespace {
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;
constexpr int kProgress = HtmlStatusBar::StatusPanelProgress;

// Bytes that are neither 00 nor FF and change from address to address.
uint8_t pattern(size_t a)
{
    const uint8_t v = uint8_t((a * 7 + (a >> 8) * 13 + 0x21) & 0xFF);
    return v == 0x00 || v == 0xFF ? 0x5A : v;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct Bench3sa : SpiBench {
    Plugged plugged;
    std::shared_ptr<sim::SpiMemory> chip;
    QTemporaryDir dir;

    // part: a chip on SSN0; nullptr: no adapter at all.
    explicit Bench3sa(const char* part = "25xx1024")
    {
        if (!part)
            return;
        chip = sim::makeSpiMemory(part, clock);
        plugged = plug("3SA1", 0x1000, [this](sim::SimSpiAdapter& a) { a.attach(0, chip); });
    }

    spi::Tfrm3saEEPROM* open(const char* item = "mnu128k")
    {
        auto* w = qobject_cast<spi::Tfrm3saEEPROM*>(frmMain->launch(QString::fromLatin1(item)));
        if (plugged.adapter)
            plugged.adapter->clearTranscript();
        services.clear();
        return w;
    }

    std::vector<Bytes> sent() const { return plugged.adapter->sentPackets(); }

    static bool stgEnabled(spi::Tfrm3saEEPROM* w) { return w->stgMemory->isEnabled(); }

    void fillChip()
    {
        for (size_t a = 0; a < chip->size(); ++a)
            chip->setByte(a, pattern(a));
    }
};
} // namespace

class Test3saEEPROM : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SpiBench::isolateSettings(); }

    // Every row of the menu opens a new window as its launcher sets it up.
    void launcherRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastHeader");
        QTest::addColumn<QString>("fillTo");
        QTest::newRow("128k") << "mnu128k" << "128k Byte (1M bit)" << "131072" << 8192 << "1FFF" << "1FFFF";
        QTest::newRow("256k") << "mnu256k" << "256k Byte (2M bit)" << "262144" << 16384 << "3FFF" << "3FFFF";
        QTest::newRow("512k") << "mnu512k" << "512k Byte (4M bit)" << "524288" << 32768 << "7FFF" << "7FFFF";
        QTest::newRow("1M") << "mnu1M" << "1M Byte (8M bit)" << "1048576" << 65536 << "FFFF" << "FFFFF";
    }
    void launcherRows()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, sizeText);
        QFETCH(int, rows);
        QFETCH(QString, lastHeader);
        QFETCH(QString, fillTo);
        Bench3sa b(nullptr);
        QAction* action = b.frmMain->deviceItem(item);
        QVERIFY(action && action->isEnabled());
        auto* w = b.open(item.toLatin1().constData());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->lblDeviceSize->text(), sizeText);
        QCOMPARE(w->stgMemory->rowCount(), rows + 1);
        QVERIFY(!w->stgText);
        QCOMPARE(w->stgMemory->model()->headerData(rows - 1, Qt::Vertical).toString(), lastHeader);
        QCOMPARE(w->stgMemory->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("F"));
        QCOMPARE(w->image().byte(0), uint8_t(0xFF));
        QCOMPARE(w->image().byte(rows * 16 - 1), uint8_t(0xFF));
        QCOMPARE(w->edtFrom->text(), QStringLiteral("0"));
        QCOMPARE(w->edtFrom->maxLength(), 5);
        QCOMPARE(w->edtTo->text(), fillTo);
        QCOMPARE(w->edtTo->maxLength(), 5);
        QCOMPARE(w->edtPreset->text(), QStringLiteral("FF"));
        QCOMPARE(w->cmbPageSize->currentText(), QStringLiteral("16"));
        QCOMPARE(w->cmbPageSize->count(), 5);
        QCOMPARE(w->cmbPageSize->itemText(4), QStringLiteral("256"));
        QCOMPARE(w->spnCycleTime->value(), 10);
        QCOMPARE(w->spnCycleTime->maximum(), 100);
        QCOMPARE(w->lblWordAddress->text(), QStringLiteral("00000"));
        QCOMPARE(w->instructions->edtBE->text(), QStringLiteral("C7"));
        QVERIFY(w->subWindow()->isMaximized());

        // A second click: a second, independent window.
        auto* second = b.open(item.toLatin1().constData());
        QVERIFY(second && second != w);
        second->image().setByte(5, 0x12);
        QCOMPARE(w->image().byte(5), uint8_t(0xFF));
    }

    // A click on a cell names its address, five digits, on both pages.
    void cellClickSetsAddress()
    {
        Bench3sa b(nullptr);
        auto* w = b.open("mnu1M");
        w->grid().goTo(0xABCDE);
        QCOMPARE(w->lblWordAddress->text(), QStringLiteral("ABCDE"));
        QCOMPARE(w->lblWordAddress2->text(), QStringLiteral("ABCDE"));
        w->grid().goTo(0x12);
        QCOMPARE(w->lblWordAddress->text(), QStringLiteral("00012"));
    }

    // The whole 1 MB part in 4096 reads of 256 bytes.
    void readAllOneMegabyte()
    {
        Bench3sa b("25xx8M");
        b.fillChip();
        auto* w = b.open("mnu1M");
        w->btnRead->click();
        const auto sent = b.sent();
        QCOMPARE(sent.size(), size_t(4096));
        QCOMPARE(sent.front(), (Bytes{0x01, 0x80, 0x00, 0x04, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00}));
        QCOMPARE(sent[1], (Bytes{0x01, 0x80, 0x00, 0x04, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00}));
        QCOMPARE(sent.back(), (Bytes{0x01, 0x80, 0x00, 0x04, 0x01, 0x00, 0x03, 0x0F, 0xFF, 0x00}));
        QVERIFY(b.plugged.adapter->protocolErrors().empty());
        QCOMPARE(w->image().imageCopy(), b.chip->contents());
        QCOMPARE(b.panel(kMessage), QStringLiteral("Transmission successful"));
        QCOMPARE(b.bar().panelWidth(kMessage), 220);
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
    }

    // 128 KB with 256-byte pages: the status register once, then 512
    // packets of 265 bytes, the write time after each; then the part holds
    // the grid and Verify agrees.
    void writeAllPagesAndVerify()
    {
        Bench3sa b("25xx1024");
        auto* w = b.open("mnu128k");
        w->image().modify([](std::span<uint8_t> bytes) {
            for (size_t a = 0; a < bytes.size(); ++a)
                bytes[a] = pattern(a);
        });
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        w->btnWrite->click();
        const auto sent = b.sent();
        QCOMPARE(sent.size(), size_t(1 + 512));
        QCOMPARE(sent[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        for (size_t i = 1; i < sent.size(); ++i) {
            const Bytes& p = sent[i];
            QCOMPARE(p.size(), size_t(265));
            QCOMPARE(p[0], uint8_t(5));
            QCOMPARE(p[1], uint8_t(0x90));
            QCOMPARE(p[2], uint8_t(0x01));
            QCOMPARE(p[3], uint8_t(0x04));
            QCOMPARE(p[4], uint8_t(0x06));
            QCOMPARE(p[5], uint8_t(0x02));
        }
        QCOMPARE(Bytes(sent[2].begin() + 6, sent[2].begin() + 10), (Bytes{0x00, 0x01, 0x00, pattern(0x100)}));
        QCOMPARE(Bytes(sent.back().begin() + 6, sent.back().begin() + 9), (Bytes{0x01, 0xFF, 0x00}));
        QCOMPARE(b.services.sleeps.size(), 512);
        QCOMPARE(b.services.totalSleepMs(), 512 * 10);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QCOMPARE(b.chip->contents(), w->image().imageCopy());
        QVERIFY(b.stgEnabled(w));

        b.plugged.adapter->clearTranscript();
        w->btnVerify->click();
        QCOMPARE(b.sent().size(), size_t(512));
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Successful"));
        QVERIFY(b.services.messages.isEmpty());
    }

    // Verify names the first difference, five address digits when needed.
    void verifyNamesFirstDifference()
    {
        Bench3sa b("M95M02");
        b.fillChip();
        auto* w = b.open("mnu256k");
        w->btnRead->click();
        b.chip->setByte(0x1A3C5, 0x00);
        b.chip->setByte(0x30000, 0x00);
        b.plugged.adapter->clearTranscript();
        w->btnVerify->click();
        QCOMPARE(b.services.messages,
                 QStringList{QStringLiteral("Device failed Verify at Address 0x1A3C5\nRead value=0x00\n"
                                            "Expected value=0xCB")});
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Error"));
        QCOMPARE(b.sent().size(), size_t(0x1A3 + 1));   // stops at the block of the difference
        QVERIFY(b.stgEnabled(w));
    }

    // One byte each way, with the three address bytes highest first.
    void singleBytes()
    {
        Bench3sa b("25xx8M");
        b.fillChip();
        auto* w = b.open("mnu1M");
        w->grid().goTo(0x12345);
        w->btnReadOne->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x80, 0x00, 0x04, 0x00, 0x01, 0x03, 0x01, 0x23, 0x45}}));
        QCOMPARE(w->image().byte(0x12345), pattern(0x12345));
        QCOMPARE(b.panel(kMessage), QStringLiteral("Transmission successful"));

        w->image().setByte(0x12345, 0x3C);
        b.plugged.adapter->clearTranscript();
        w->btnWriteOne->click();
        // The status register first: a busy or protected part would ignore the byte.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                               {0x01, 0x90, 0x00, 0x05, 0x06, 0x02, 0x01, 0x23, 0x45, 0x3C}}));
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        b.clock.advanceMs(20);
        QCOMPARE(b.chip->byte(0x12345), uint8_t(0x3C));
        QCOMPARE(b.chip->byte(0x12346), pattern(0x12346));
    }

    // The status register read for the protection, WREN and the erase
    // instruction as two packets, then the status register is polled until
    // the part is ready.
    void bulkEraseWaitsUntilReady()
    {
        Bench3sa b("25xx8M");
        b.fillChip();
        auto* w = b.open("mnu1M");
        b.bar().setPanelText(kMessage, QStringLiteral("before"));
        w->instructions->btnWriteBE->click();
        const auto sent = b.sent();
        QVERIFY(sent.size() >= 4);
        QCOMPARE(sent[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        QCOMPARE(sent[1], (Bytes{0x01, 0x60, 0x00, 0x01, 0x06}));
        QCOMPARE(sent[2], (Bytes{0x01, 0x60, 0x00, 0x01, 0xC7}));
        for (size_t i = 3; i < sent.size(); ++i)
            QCOMPARE(sent[i], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        // The part erases for 10 ms: busy at the first poll, ready after one wait.
        QCOMPARE(sent.size(), size_t(5));
        QCOMPARE(b.services.sleeps, QList<int>{100});
        QVERIFY(!b.chip->busy());
        QCOMPARE(b.chip->byte(0), uint8_t(0xFF));
        QCOMPARE(b.chip->byte(0xFFFFF), uint8_t(0xFF));
        // No question; a ready part reads as success, never as the older
        // text; the grid is not changed.
        QVERIFY(b.services.questions.isEmpty());
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        QCOMPARE(w->image().byte(0), uint8_t(0xFF));
    }

    // The 1 MB window's Write All right after Bulk Erase lands whole,
    // because the erase was waited for.
    void writeAfterEraseLands()
    {
        Bench3sa b("25xx1024");
        auto* w = b.open("mnu128k");
        w->image().modify([](std::span<uint8_t> bytes) {
            for (size_t a = 0; a < bytes.size(); ++a)
                bytes[a] = pattern(a);
        });
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        w->btnWriteBEClick();
        w->btnWriteClick();
        w->btnVerifyClick();
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Successful"));
    }

    // The path: WRSR 1C through the window's own buttons (the part
    // keeps the BP bits it has: 0C), then Bulk Erase. The status register is
    // read once and the part refused with that status; nothing else goes out
    // and the part keeps its bytes.
    void bulkEraseAfterWrsrRefused()
    {
        Bench3sa b("25xx8M");
        b.fillChip();
        auto* w = b.open("mnu1M");
        spi::InstructionSet* set = w->instructions;
        set->edtWRSRdata->setText(QStringLiteral("1C"));
        set->btnWriteWREN->click();
        set->btnWriteWRSR->click();
        b.clock.advanceMs(20);
        QCOMPARE(b.chip->statusRegister(), uint8_t(0x0C));
        b.plugged.adapter->clearTranscript();
        const size_t cycles = b.chip->writeCycles();
        set->btnWriteBE->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}}));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Write-protected: status 0x0C</FONT>"));
        QCOMPARE(b.services.messages, QStringList{protectedBoxText("EEPROM", QStringLiteral("0x0C"))});
        QCOMPARE(b.services.messageKinds, QList<Services::BoxKind>{Services::BoxKind::Error});
        QCOMPARE(b.services.sleeps, QList<int>{});
        QCOMPARE(b.chip->writeCycles(), cycles);
        QCOMPARE(b.chip->byte(0), pattern(0));
        QCOMPARE(b.chip->byte(0xFFFFF), pattern(0xFFFFF));
        QVERIFY(!w->busy() && b.stgEnabled(w));
    }

    // The program closed while the 1 MB window waits for a busy part (a
    // flash erasing for 13 s; the window waits up to 25 s) before Bulk Erase
    // or Write All: at a poll, the wait ends there; during the status read
    // that finds the part ready, the close is taken in only as the wait's
    // run ends. With a part ready at once (no wait), a close during that
    // read is taken in just before the first command. Either way nothing
    // more goes out (no WREN, C7 or page) and the program closes.
    void closeEndsWaitForBusyPart_data()
    {
        QTest::addColumn<bool>("writeAll");
        QTest::addColumn<bool>("atReadyRead");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("waits");   // 0: the part is ready at the first read
        QTest::newRow("Bulk Erase, close at the second poll") << false << false << 2 << 2;
        QTest::newRow("Write All, close at the second poll") << true << false << 2 << 2;
        QTest::newRow("Bulk Erase, close during the ready read") << false << true << 4 << 3;
        QTest::newRow("Write All, close during the ready read") << true << true << 4 << 3;
        QTest::newRow("Bulk Erase, part ready, close during its read") << false << true << 1 << 0;
        QTest::newRow("Write All, part ready, close during its read") << true << true << 1 << 0;
    }
    void closeEndsWaitForBusyPart()
    {
        QFETCH(bool, writeAll);
        QFETCH(bool, atReadyRead);
        QFETCH(int, reads);
        QFETCH(int, waits);
        const bool busy = waits > 0;
        Bench3sa b("M25P16");
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        QPointer<spi::Tfrm3saEEPROM> w = b.open("mnu1M");
        w->NavBar->setCurrentWidget(writeAll ? w->pnlReadWrite : w->pnlDeviceSetup);
        std::shared_ptr<CloseAtReadyRead> part;
        if (atReadyRead) {
            part = std::make_shared<CloseAtReadyRead>(b.chip, *b.frmMain);
            b.plugged.adapter->attach(0, part);
        }
        if (busy)
            startChipErase(*b.chip);
        b.chip->fill(0x5A);
        b.settle();
        int waited = 0;
        if (atReadyRead) {
            if (busy)
                b.clock.advanceMs(12750);   // ready at the fourth read
        } else {
            b.services.sleepHook = [&](int ms) {
                b.clock.advanceMs(uint64_t(ms));
                if (++waited == 2)
                    closeAsUser(*b.frmMain);
            };
        }
        const size_t cycles = b.chip->writeCycles();
        QPushButton* button = writeAll ? w->btnWrite : w->instructions->btnWriteBE;
        QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(b.frmMain.get(), button->rect().center()));
        QVERIFY(!part || part->closed());
        // The status read before the wait and one after each wait that no
        // close ended.
        const std::vector<Bytes> sent(size_t(reads), Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF});
        QCOMPARE(b.sent(), sent);
        QCOMPARE(b.services.sleeps, QList<int>(waits, 100));
        QCOMPARE(b.chip->writeCycles(), cycles);
        QCOMPARE(b.chip->byte(0), uint8_t(0x5A));
        QCOMPARE(b.bar().panelText(kMessage),
                 busy ? QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Nothing sent: the close ended "
                                       "the wait</FONT>")
                      : QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Nothing sent: the program was "
                                       "asked to close</FONT>"));
        QVERIFY(b.services.messages.isEmpty());
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!b.frmMain->isVisible());
        QCOMPARE(b.sent(), sent);
    }

    // Write All, Bulk Erase and Write Byte over the status register the part reads:
    // any of BP0, BP1, BP2 refuses the part with the status read; other
    // bits (WPEN, the write enable latch) let it go on as before. BP2 is
    // held by the 25-series flash, which takes three address bytes too.
    void protectionTable_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");     // set on the part; -1: WREN clicked first
        QTest::addColumn<QString>("refused"); // the status named, empty when it goes on
        QTest::newRow("BP0, Write All") << "25xx1024" << "Write All" << 0x04 << "0x04";
        QTest::newRow("BP1, Write All") << "25xx1024" << "Write All" << 0x08 << "0x08";
        QTest::newRow("BP1, Bulk Erase") << "25xx1024" << "Bulk Erase" << 0x08 << "0x08";
        QTest::newRow("BP0 and WPEN, Bulk Erase") << "25xx1024" << "Bulk Erase" << 0x84 << "0x84";
        QTest::newRow("BP2 of a flash, Write All") << "M25P16" << "Write All" << 0x10 << "0x10";
        QTest::newRow("BP2 of a flash, Bulk Erase") << "M25P16" << "Bulk Erase" << 0x10 << "0x10";
        QTest::newRow("WPEN only, Write All") << "25xx1024" << "Write All" << 0x80 << "";
        QTest::newRow("WPEN only, Bulk Erase") << "25xx1024" << "Bulk Erase" << 0x80 << "";
        QTest::newRow("latch set, Write All") << "25xx1024" << "Write All" << -1 << "";
        QTest::newRow("latch set, Bulk Erase") << "25xx1024" << "Bulk Erase" << -1 << "";
        QTest::newRow("BP0, Write Byte") << "25xx1024" << "Write Byte" << 0x04 << "0x04";
        QTest::newRow("BP1 and WPEN, Write Byte") << "25xx1024" << "Write Byte" << 0x88 << "0x88";
        QTest::newRow("WPEN only, Write Byte") << "25xx1024" << "Write Byte" << 0x80 << "";
    }
    void protectionTable()
    {
        QFETCH(QString, part);
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, refused);
        Bench3sa b(part.toLatin1().constData());
        b.fillChip();
        auto* w = b.open("mnu128k");
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        w->image().fillAll(0x3C);
        if (status >= 0)
            b.chip->setProtection(uint8_t(status));
        else
            w->instructions->btnWriteWREN->click();
        b.plugged.adapter->clearTranscript();
        const std::vector<uint8_t> before = b.chip->contents();
        const bool writeAll = action == QStringLiteral("Write All");
        const bool writeByte = action == QStringLiteral("Write Byte");
        w->grid().goTo(0x1FFFF);   // the top: in every protected block
        (writeAll ? w->btnWrite : writeByte ? w->btnWriteOne : w->instructions->btnWriteBE)->click();
        const auto sent = b.sent();
        QVERIFY(!sent.empty());
        QCOMPARE(sent[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        QVERIFY(!w->busy() && b.stgEnabled(w));
        if (!refused.isEmpty()) {
            expectProtectedRefusal(b, sent, "EEPROM", refused);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(b.chip->contents() == before);
            return;
        }
        QVERIFY(b.services.messages.isEmpty());
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        if (writeByte) {
            QCOMPARE(sent, (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                               {0x01, 0x90, 0x00, 0x05, 0x06, 0x02, 0x01, 0xFF, 0xFF, 0x3C}}));
            b.clock.advanceMs(10);
            QCOMPARE(b.chip->byte(0x1FFFF), uint8_t(0x3C));
        } else if (writeAll) {
            QCOMPARE(sent.size(), size_t(1 + 512));
            QCOMPARE(Bytes(sent[1].begin(), sent[1].begin() + 10),
                     (Bytes{0x05, 0x90, 0x01, 0x04, 0x06, 0x02, 0x00, 0x00, 0x00, 0x3C}));
            const std::vector<uint8_t> after = b.chip->contents();
            QVERIFY(std::all_of(after.begin(), after.begin() + 131072, [](uint8_t v) { return v == 0x3C; }));
        } else {
            QCOMPARE(sent[1], (Bytes{0x01, 0x60, 0x00, 0x01, 0x06}));
            QCOMPARE(sent[2], (Bytes{0x01, 0x60, 0x00, 0x01, 0xC7}));
            QCOMPARE(b.chip->byte(0), uint8_t(0xFF));
            QCOMPARE(b.chip->byte(0x1FFFF), uint8_t(0xFF));
        }
    }

    // A CSV cell that is not hex counts its stray character as 0: "G1" is 01,
    // and Write All sends 01.
    void lenientCsvCells()
    {
        Bench3sa b("25xx1024");
        auto* w = b.open("mnu128k");
        QByteArray csv;
        csv += "G1,ff,0A,123";
        for (int i = 4; i < 16; ++i)
            csv += ",5A";
        csv += "\r\n";
        const QString path = b.dir.filePath(QStringLiteral("cells.csv"));
        writeFileBytes(path, csv);
        b.services.openNames.enqueue(path);
        w->mnuOpen->trigger();
        QCOMPARE(w->image().byte(0), uint8_t(0x01));
        QCOMPARE(w->image().byte(1), uint8_t(0xFF));
        QCOMPARE(w->image().byte(2), uint8_t(0x0A));
        QCOMPARE(w->image().byte(3), uint8_t(0x23));
        QCOMPARE(w->image().byte(4), uint8_t(0x5A));
        QCOMPARE(w->image().byte(16), uint8_t(0xFF));   // rows the file lacks keep their bytes
        QCOMPARE(w->windowTitle(), path);

        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        w->btnWrite->click();
        QCOMPARE(b.sent()[1][9], uint8_t(0x01));   // after the status register
        QCOMPARE(b.chip->byte(0), uint8_t(0x01));
    }

    // Raw and CSV files: the filter decides the extension of a bare name, a
    // short raw file changes only its own bytes, both round-trip.
    void files()
    {
        Bench3sa b(nullptr);
        auto* w = b.open("mnu128k");
        w->image().modify([](std::span<uint8_t> bytes) {
            for (size_t a = 0; a < bytes.size(); ++a)
                bytes[a] = pattern(a);
        });
        const QString bare = b.dir.filePath(QStringLiteral("image"));
        b.services.saveNames.enqueue(bare);
        b.services.saveFilters.enqueue(1);
        QVERIFY(w->mnuEESaveAsClick());
        const FileDialogRequest& dialog = b.services.saveDialogs.last();
        QCOMPARE(dialog.title, QStringLiteral("Save EEPROM Data As"));
        QCOMPARE(dialog.filter, QStringLiteral("bin files (*.bin)|*.bin|csv files (*.csv)|*.csv"));
        const QByteArray bin = fileBytes(bare + QStringLiteral(".bin"));
        QCOMPARE(bin.size(), 131072);
        QCOMPARE(uint8_t(bin[0x1FFFF]), pattern(0x1FFFF));
        QCOMPARE(w->windowTitle(), bare + QStringLiteral(".bin"));

        b.services.saveNames.enqueue(bare);
        b.services.saveFilters.enqueue(2);
        QVERIFY(w->mnuEESaveAsClick());
        const QByteArray csv = fileBytes(bare + QStringLiteral(".csv"));
        QVERIFY(csv.startsWith(QStringLiteral("%1,%2,")
                                   .arg(pattern(0), 2, 16, QLatin1Char('0'))
                                   .arg(pattern(1), 2, 16, QLatin1Char('0'))
                                   .toUpper()
                                   .toLatin1()));
        QCOMPARE(csv.count("\r\n"), 8192);

        // Both load back into a fresh window.
        for (const QString& name : {bare + QStringLiteral(".bin"), bare + QStringLiteral(".csv")}) {
            auto* fresh = b.open("mnu128k");
            b.services.openNames.enqueue(name);
            fresh->mnuOpen->trigger();
            QCOMPARE(b.services.openDialogs.last().title, QStringLiteral("Open EEPROM File"));
            QCOMPARE(fresh->image().imageCopy(), w->image().imageCopy());
        }

        // 100 bytes change the first 100 cells only.
        const QString shortFile = b.dir.filePath(QStringLiteral("short.bin"));
        writeFileBytes(shortFile, QByteArray(100, '\x11'));
        auto* fresh = b.open("mnu128k");
        b.services.openNames.enqueue(shortFile);
        fresh->mnuOpen->trigger();
        QCOMPARE(fresh->image().byte(99), uint8_t(0x11));
        QCOMPARE(fresh->image().byte(100), uint8_t(0xFF));

        // Closing after edits asks nothing.
        fresh->image().setByte(3, 0x00);
        fresh->mnuClose->trigger();
        QCoreApplication::processEvents();
        QVERIFY(b.services.questions.isEmpty());
    }

    // Fill with its range checks and five-digit addresses, and the two checkerboards.
    void fillAndCheckerboards()
    {
        Bench3sa b(nullptr);
        auto* w = b.open("mnu1M");
        w->edtFrom->setText(QStringLiteral("FFFF0"));
        w->edtTo->setText(QStringLiteral("FFFFF"));
        w->edtPreset->setText(QStringLiteral("3C"));
        w->btnFill->click();
        QCOMPARE(w->image().byte(0xFFFEF), uint8_t(0xFF));
        QCOMPARE(w->image().byte(0xFFFF0), uint8_t(0x3C));
        QCOMPARE(w->image().byte(0xFFFFF), uint8_t(0x3C));
        QVERIFY(b.services.messages.isEmpty());

        auto* small = b.open("mnu128k");
        small->edtTo->setText(QStringLiteral("20000"));
        small->btnFill->click();
        QCOMPARE(b.services.messages.size(), 1);
        QCOMPARE(small->edtTo->text(), QStringLiteral("1FFFF"));

        small->mnuCheckerboard->trigger();
        QCOMPARE(small->image().byte(0), uint8_t(0x55));
        QCOMPARE(small->image().byte(16), uint8_t(0xAA));
        small->mnuInvCheckerboard->trigger();
        QCOMPARE(small->image().byte(0), uint8_t(0xAA));
        QCOMPARE(small->image().byte(0x1FFFF), uint8_t(0x55));
    }

    // No adapter: each operation ends with its status, the panels put back
    // and the buttons working again.
    void noAdapter()
    {
        Bench3sa b(nullptr);
        auto* w = b.open("mnu128k");
        struct Case {
            const char* name;
            std::function<void()> click;
            QString status;
        };
        const Case cases[] = {
            {"Read Byte", [w] { w->btnReadOne->click(); }, QStringLiteral("No Hardware Connected")},
            {"Read All", [w] { w->btnRead->click(); }, QStringLiteral("Hardware Not Detected")},
            {"Write Byte", [w] { w->btnWriteOne->click(); }, QStringLiteral("Hardware Not Detected")},
            {"Write All", [w] { w->btnWrite->click(); }, QStringLiteral("Hardware Not Detected")},
            {"Verify", [w] { w->btnVerify->click(); }, QStringLiteral("Hardware Not Detected")},
        };
        for (const Case& c : cases) {
            b.bar().setPanelText(kMessage, QString());
            b.services.clear();
            c.click();
            QVERIFY2(b.panel(kMessage) == c.status, c.name);
            QVERIFY2(b.bar().panelWidth(kProgress) == 0, c.name);
            QVERIFY2(!w->busy() && b.stgEnabled(w), c.name);
            QVERIFY2(b.services.sleeps.isEmpty(), c.name);
        }
        QCOMPARE(w->image().byte(0), uint8_t(0xFF));

        // Bulk Erase: the status register read is the one packet tried; the
        // link's message for it, its failure in the panel, no wait.
        b.services.clear();
        b.bar().setPanelText(kMessage, QStringLiteral("before"));
        w->instructions->btnWriteBE->click();
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("No Hardware connected")});
        QVERIFY(b.services.sleeps.isEmpty());
        QCOMPARE(b.panel(kMessage), QStringLiteral("Hardware Not Detected"));
    }

    // A bad opcode is refused before anything is disabled or sent.
    void badOpcodeRefusedFirst()
    {
        Bench3sa b("25xx1024");
        auto* w = b.open("mnu128k");
        w->instructions->edtWREN->setText(QString());
        w->btnWrite->click();
        QCOMPARE(b.services.messages.size(), 1);
        QVERIFY(b.sent().empty());
        QVERIFY(!w->busy() && b.stgEnabled(w));
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        // The edit mended, the button works.
        w->instructions->edtWREN->setText(QStringLiteral("06"));
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        w->btnWrite->click();
        QCOMPARE(b.sent().size(), size_t(1 + 512));
    }

    // At the program's start size under its style, every page of the
    // navigation bar can be read and reached (last: the style stays applied).
    void layoutAtStartSize()
    {
        applySlateClassico(*qApp);
        Bench3sa b(nullptr);
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        auto* w = b.open("mnu1M");
        QStringList problems;
        for (int i = 0; i < w->NavBar->count(); ++i) {
            w->NavBar->setCurrentIndex(i);
            for (int k = 0; k < 5; ++k)
                QCoreApplication::processEvents();
            for (const QString& p : layoutcheck::problems(w))
                problems << w->NavBar->itemText(i) + QStringLiteral(": ") + p;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(Test3saEEPROM)
#include "test_3sa_eeprom.moc"
