// The SPI EEPROM windows with one and two address bytes, opened from the
// Device menu against simulated 25-series parts: what each launcher sets,
// round trips grid -> part -> grid with the packets on the wire, Verify's
// first difference, the instruction page against the status register, the
// write time that a part with a write cycle needs, and what happens without
// an adapter.
#include "spi_bench.h"

#include "memory/goto_dialog.h"
#include "spi/kit/instruction_set.h"
#include "spi/memory/frm_eeprom.h"
#include "spi/memory/frm_small_ee.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBox>
#include <QtTest>

namespace {
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;
constexpr int kProgress = HtmlStatusBar::StatusPanelProgress;

// Neither 00 nor FF nor the fresh cells' A5, and different in every row.
std::vector<uint8_t> pattern(int size)
{
    std::vector<uint8_t> p(static_cast<size_t>(size));
    for (int a = 0; a < size; ++a)
        p[size_t(a)] = uint8_t(0x11 + a * 7 + (a >> 8) * 3);
    return p;
}

struct EeBench : SpiBench {
    Plugged plugged;
    std::shared_ptr<sim::SpiMemory> chip;

    explicit EeBench(const char* part)
    {
        chip = sim::makeSpiMemory(part, clock);
        plugged = plug("EE01", 0x1000, [this](sim::SimSpiAdapter& a) { a.attach(0, chip); });
    }

    template <typename W = spi::SpiMemoryWindow>
    W* open(const char* item)
    {
        auto* w = qobject_cast<W*>(frmMain->launch(QString::fromLatin1(item)));
        clear();
        return w;
    }
    void clear()
    {
        plugged.adapter->clearTranscript();
        services.clear();
    }
    std::vector<Bytes> packets() const { return plugged.adapter->sentPackets(); }
};

// Leaving an edit, as a click elsewhere does.
void leave(QWidget* edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

Bytes head(const Bytes& packet, size_t n) { return Bytes(packet.begin(), packet.begin() + long(std::min(n, packet.size()))); }

// The message panel as the status bar shows it at this moment: its fragment,
// whether it is shown, and whether the progress bar is.
QString shownMessage(HtmlStatusBar& bar)
{
    const auto shown = [&bar](const QWidget* w) {
        return w && w->isVisibleTo(&bar) ? QStringLiteral("shown") : QStringLiteral("hidden");
    };
    return QStringLiteral("%1 | panel %2 | progress %3")
        .arg(bar.panelText(kMessage), shown(bar.findChild<QLabel*>(QStringLiteral("statusPanel0"))),
             shown(bar.findChild<QProgressBar*>()));
}
} // namespace

class TestSpiMemoryWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        SpiBench::isolateSettings();
        qApp->setPalette(slateClassicoPalette());
        qApp->setStyleSheet(slateClassicoStyleSheet());
    }

    // Each window at the main window's start size, on each of its pages:
    // no clipped text, nothing outside its window or over a sibling.
    void startSizeLayouts()
    {
        EeBench b("25xx512");
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        QStringList problems;
        for (const char* item : {"mnu16Byte", "mnu4K", "mnu8K", "mnu64Kx8"}) {
            auto* w = b.open(item);
            QVERIFY(w);
            for (int page = 0; page < w->NavBar->count(); ++page) {
                w->NavBar->setCurrentIndex(page);
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                for (const QString& p : layoutcheck::problems(w))
                    problems << QString::fromLatin1(item) + u' ' + w->NavBar->itemText(page) + QStringLiteral(": ") + p;
            }
            w->mnuCloseClick();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // On a 1024x768 desktop the tool box keeps its pages whole and one width
    // whichever page is open: the hex grid stands still with all sixteen
    // columns, and the characters beside it give the room and scroll.
    void smallDesktopKeepsTheToolBoxWhole()
    {
        EeBench b("25xx512");
        b.frmMain->resize(1024, 738);
        b.frmMain->show();
        auto* w = b.open("mnu64Kx8");
        QVERIFY(w);
        QStringList seen;
        for (int page = 0; page < w->NavBar->count(); ++page) {
            w->NavBar->setCurrentIndex(page);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            const auto* area = qobject_cast<QScrollArea*>(w->NavBar->currentWidget()->parentWidget()->parentWidget());
            QVERIFY(area);
            seen << QStringLiteral("%1: bar %2, page %3 in %4%5, hex at %6 %7 wide, text %8 wide%9")
                        .arg(w->NavBar->itemText(page))
                        .arg(w->NavBar->width())
                        .arg(w->NavBar->currentWidget()->minimumSizeHint().width())
                        .arg(area->viewport()->width())
                        .arg(area->horizontalScrollBar()->isVisible() ? QStringLiteral(" scrolled sideways") : QString())
                        .arg(w->grid().stgMemory()->mapTo(w, QPoint()).x())
                        .arg(w->grid().stgMemory()->width())
                        .arg(w->grid().stgText()->width())
                        .arg(w->grid().stgText()->horizontalScrollBar()->isVisible() ? QStringLiteral(", scrolls") : QString());
        }
        QCOMPARE(seen, (QStringList{
                           "Read and Write: bar 249, page 201 in 249, hex at 257 484 wide, text 277 wide, scrolls",
                           "Edit: bar 249, page 165 in 249, hex at 257 484 wide, text 277 wide, scrolls",
                           "Device Setup: bar 249, page 249 in 249, hex at 257 484 wide, text 277 wide, scrolls",
                       }));
    }

    // Every row of the launcher table: class, caption, size, rows, last row
    // header, page entry, the fill and copy texts with their lengths, and
    // the page the window opens on.
    void launcherRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("lastRow");
        QTest::addColumn<QString>("page");
        // from, to, copy start, copy end, target as "text/length"
        QTest::addColumn<QStringList>("fields");
        auto row = [](const char* item, const char* cls, const char* caption, int size, const char* last,
                      const char* page, QStringList fields) {
            QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(cls) << QString::fromLatin1(caption)
                                << size << QString::fromLatin1(last) << QString::fromLatin1(page) << fields;
        };
        row("mnu16Byte", "spi::TfrmSmallEE", "16 Byte (128 bit) EEPROM", 16, "0", "8",
            {"0/1", "F/1", "0/1", "7/1", "8/1"});
        row("mnu1K", "spi::TfrmSmallEE", "128 Byte (1024 bit) EEPROM", 128, "7", "16",
            {"00/2", "7F/2", "00/2", "3F/2", "40/2"});
        row("mnu2K", "spi::TfrmSmallEE", "256 Byte (2048 bit) EEPROM", 256, "F", "8",
            {"00/2", "FF/2", "00/2", "7F/2", "80/2"});
        row("mnu4K", "spi::TfrmSmallEE", "512 Byte (4096 bit) EEPROM", 512, "1F", "16",
            {"000/3", "1FF/3", "000/3", "0FF/3", "100/3"});
        row("mnu8K", "spi::TfrmEEPROM", "1024 Byte (8192 bit) EEPROM", 1024, "3F", "16",
            {"000/3", "3FF/3", "000/3", "1FF/3", "200/3"});
        row("mnu16K", "spi::TfrmEEPROM", "2048 Byte (16384 bit) EEPROM", 2048, "7F", "32",
            {"000/3", "7FF/3", "000/3", "3FF/3", "400/3"});
        row("mnu4Kx8", "spi::TfrmEEPROM", "4096 Byte (32768 bit) EEPROM", 4096, "FF", "8",
            {"0/3", "FFF/3", "000/3", "7FF/4", "800/3"});
        row("mnu8Kx8", "spi::TfrmEEPROM", "8192 Byte (64K bit) EEPROM", 8192, "1FF", "8",
            {"0/4", "1FFF/4", "0000/4", "FFF/4", "1000/4"});
        row("mnu16Kx8", "spi::TfrmEEPROM", "16384 Byte (128K bit) EEPROM", 16384, "3FF", "8",
            {"0/4", "3FFF/4", "0000/4", "1FFF/4", "2000/4"});
        row("mnu32Kx8", "spi::TfrmEEPROM", "32768 Byte (256K bit) EEPROM", 32768, "7FF", "8",
            {"0/4", "7FFF/4", "0000/4", "3FFF/4", "4000/4"});
        row("mnu64Kx8", "spi::TfrmEEPROM", "65536 Byte (512K bit) EEPROM", 65536, "FFF", "8",
            {"0/4", "FFFF/4", "0000/4", "7FFF/4", "8000/4"});
    }
    void launcherRows()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QFETCH(QString, caption);
        QFETCH(int, size);
        QFETCH(QString, lastRow);
        QFETCH(QString, page);
        QFETCH(QStringList, fields);
        EeBench b("25xx512");
        auto* w = b.open(item.toLatin1().constData());
        QVERIFY(w);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->lblDeviceSize->text(), QString::number(size));
        QCOMPARE(w->stgMemory->property("rowCount").toInt(), size / 16 + 1);
        QCOMPARE(w->stgText->property("rowCount").toInt(), size / 16 + 1);
        QCOMPARE(w->image().headerData(size / 16 - 1, Qt::Vertical).toString(), lastRow);
        QVERIFY(std::all_of(w->image().image().begin(), w->image().image().end(), [](uint8_t v) { return v == 0xFF; }));
        QCOMPARE(w->cmbPageSize->currentText(), page);
        const HexEdit* edits[] = {w->edtFrom, w->edtTo, w->edtCopyStart, w->edtCopyEnd, w->edtTargetStart};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(edits[i]->text() + u'/' + QString::number(edits[i]->maxLength()), fields[i]);
        const bool small = cls == QStringLiteral("spi::TfrmSmallEE");
        QCOMPARE(w->NavBar->currentWidget(), small ? w->pnlDeviceSetup : w->pnlReadWrite);
        QCOMPARE(w->lblWordAddress->text(), item == QStringLiteral("mnu8Kx8") ? QStringLiteral("0000")
                                            : small                            ? QStringLiteral("000")
                                                                               : QStringLiteral("0000"));
        QCOMPARE(w->spnCycleTime->value(), 10);
        QCOMPARE(w->cmbPageSize->count(), small ? 4 : 6);
        QCOMPARE(bool(w->mnuGoto), !small);
    }

    // Each click opens one more window; the form variable names the newest.
    void newWindowPerClick()
    {
        EeBench b("25xx080C");
        auto* first = b.open("mnu8K");
        auto* second = b.open("mnu8K");
        QVERIFY(first && second && first != second);
        QCOMPARE(b.frmMain->form(QStringLiteral("frmEEPROM")), second);
        first->image().setByte(0, 0x12);
        QCOMPARE(second->image().byte(0), uint8_t(0xFF));
        // Closing asks nothing, even after an edit.
        first->grid().stgMemory()->model()->setData(first->image().hexIndex(1), QStringLiteral("34"));
        first->mnuCloseClick();
        QTRY_COMPARE(b.frmMain->MDIChildCount(), 1);
        QVERIFY(b.services.questions.isEmpty());
    }

    // Write All, Read All into a fresh window and Verify, through the chip
    // model; the packets as the transcript holds them.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("writes");
        QTest::addColumn<Bytes>("firstWrite");   // the first write packet up to its first data byte
        QTest::addColumn<Bytes>("lastWrite");
        QTest::addColumn<QList<Bytes>>("reads"); // every Read All packet
        QTest::newRow("128 B, page 16") << "mnu1K" << "25xx010A" << 16 << 8
                                        << Bytes{0x01, 0x90, 0x00, 0x12, 0x06, 0x02, 0x00, 0x11}
                                        << Bytes{0x01, 0x90, 0x00, 0x12, 0x06, 0x02, 0x70}
                                        << QList<Bytes>{{0x01, 0x70, 0x00, 0x82, 0x03, 0x00}};
        // The upper half of a 512-byte part: opcodes 0A and 0B, address bytes from 00 again.
        QTest::newRow("512 B, page 16") << "mnu4K" << "25xx040A" << 16 << 32
                                        << Bytes{0x01, 0x90, 0x00, 0x12, 0x06, 0x02, 0x00, 0x11}
                                        << Bytes{0x01, 0x90, 0x00, 0x12, 0x06, 0x0A, 0xF0}
                                        << QList<Bytes>{{0x01, 0x70, 0x01, 0x02, 0x03, 0x00},
                                                        {0x01, 0x70, 0x01, 0x02, 0x0B, 0x00}};
        QTest::newRow("2 KB, page 32") << "mnu16K" << "25xx160D" << 32 << 64
                                       << Bytes{0x01, 0x90, 0x00, 0x23, 0x06, 0x02, 0x00, 0x00, 0x11}
                                       << Bytes{0x01, 0x90, 0x00, 0x23, 0x06, 0x02, 0x07, 0xE0}
                                       << QList<Bytes>{{0x01, 0x80, 0x00, 0x03, 0x04, 0x00, 0x03, 0x00, 0x00},
                                                       {0x01, 0x80, 0x00, 0x03, 0x04, 0x00, 0x03, 0x04, 0x00}};
        QTest::newRow("64 KB, page 128") << "mnu64Kx8" << "25xx512" << 128 << 512
                                         << Bytes{0x03, 0x90, 0x00, 0x83, 0x06, 0x02, 0x00, 0x00, 0x11}
                                         << Bytes{0x03, 0x90, 0x00, 0x83, 0x06, 0x02, 0xFF, 0x80}
                                         << QList<Bytes>{};
    }
    void roundTrip()
    {
        QFETCH(QString, item);
        QFETCH(QString, part);
        QFETCH(int, page);
        QFETCH(int, writes);
        QFETCH(Bytes, firstWrite);
        QFETCH(Bytes, lastWrite);
        QFETCH(QList<Bytes>, reads);
        EeBench b(part.toLatin1().constData());
        auto* w = b.open(item.toLatin1().constData());
        const int size = w->deviceSize();
        w->cmbPageSize->setCurrentText(QString::number(page));
        w->image().setImage(pattern(size));
        QList<int> progressAtWait;
        b.services.sleepHook = [&](int ms) {
            progressAtWait << b.bar().progressPosition();
            b.clock.advanceMs(uint64_t(ms));
        };
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        QCOMPARE(b.bar().panelWidth(kMessage), 220);
        QCOMPARE(b.chip->contents(), pattern(size));
        // The status register once, then the pages.
        auto out = b.packets();
        QCOMPARE(int(out.size()), 1 + writes);
        QCOMPARE(out.front(), (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        QCOMPARE(head(out[1], firstWrite.size()), firstWrite);
        QCOMPARE(head(out.back(), lastWrite.size()), lastWrite);
        QCOMPARE(b.services.sleeps, QList<int>(writes, 10));
        QCOMPARE(progressAtWait.last(), 100);
        if (item == QStringLiteral("mnu4K"))
            QCOMPARE(progressAtWait[15], 50);
        QVERIFY(b.plugged.adapter->protocolErrors().empty());

        auto* fresh = b.open(item.toLatin1().constData());
        QTest::mouseClick(fresh->btnRead, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QCOMPARE(fresh->image().imageCopy(), pattern(size));
        out = b.packets();
        if (!reads.isEmpty())
            QCOMPARE(QList<Bytes>(out.begin(), out.begin() + std::min<qsizetype>(out.size(), reads.size())), reads);
        if (item == QStringLiteral("mnu64Kx8")) {
            // 64 transfers of 1 KB, high address bytes 00, 04 ... FC.
            QCOMPARE(int(out.size()), 64);
            for (int i = 0; i < 64; ++i)
                QCOMPARE(out[size_t(i)], (Bytes{0x01, 0x80, 0x00, 0x03, 0x04, 0x00, 0x03, uint8_t(4 * i), 0x00}));
        }
        b.clear();
        QTest::mouseClick(fresh->btnVerify, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Successful"));
        QVERIFY(b.services.messages.isEmpty());
    }

    // Clicks on Write All, Verify and Read All made while a 64 KB Write All
    // runs are dropped: one image goes out and nothing is read afterwards.
    void clicksDuringWriteAllAreDropped()
    {
        EeBench b("25xx512");
        auto* w = b.open("mnu64Kx8");
        w->cmbPageSize->setCurrentText(QStringLiteral("128"));
        w->image().setImage(pattern(65536));
        const auto postClick = [](QWidget* target) {
            const QPointF at = QRectF(target->rect()).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                     : Qt::NoButton,
                                                                    Qt::NoModifier));
        };
        int waits = 0;
        bool enabledDuringRun = true;
        // Every menu title shows disabled meanwhile, as a native menu bar or
        // a screen reader shows them.
        QMenuBar* bar = b.frmMain->menuBar();
        const auto enabledTitles = [bar] {
            QStringList titles;
            for (QAction* a : bar->actions())
                if (a->isVisible() && a->isEnabled())
                    titles << a->text();
            return titles.join(u'|');
        };
        QStringList titlesDuringRun;
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            enabledDuringRun = enabledDuringRun && w->isEnabled();
            titlesDuringRun << enabledTitles();
            if (++waits == 1) {
                QTest::mouseClick(w->btnVerify, Qt::LeftButton);
                QTest::mouseClick(w->btnRead, Qt::LeftButton);
            }
            if (waits == 1 || waits == 512) {
                postClick(w->btnWrite);
                postClick(w->btnVerify);
                postClick(w->btnRead);
            }
        };
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        b.settle();
        QCOMPARE(waits, 512);
        QVERIFY(!enabledDuringRun);
        QVERIFY(w->isEnabled());
        titlesDuringRun.removeDuplicates();
        QCOMPARE(titlesDuringRun, QStringList{QString()});
        QCOMPARE(enabledTitles(), QStringLiteral("&File|&Edit|&Device|Slave Select|Options|&Window|About"));
        const auto out = b.packets();
        QCOMPARE(int(out.size()), 1 + 512);
        QCOMPARE(out[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        for (size_t i = 1; i < out.size(); ++i)
            QCOMPARE(head(out[i], 6), (Bytes{0x03, 0x90, 0x00, 0x83, 0x06, 0x02}));
        QCOMPARE(b.chip->contents(), pattern(65536));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
    }

    // The adapter pulled during a Write All: the failure shows in the status
    // bar beside its box (the progress bar gives the message panel its
    // place), and stays in the panel after the held detach, which empties it
    // when no adapter is left.
    void unplugDuringWriteAllKeepsItsOutcome()
    {
        EeBench b("25xx512");
        auto* w = b.open("mnu64Kx8");
        w->cmbPageSize->setCurrentText(QStringLiteral("128"));
        // The detach reaches the program during the run, so it is held until the end.
        b.services.sleepHook = [&](int ms) {
            b.clock.advanceMs(uint64_t(ms));
            b.kit.drain();
        };
        QStringList atBox;
        QStringList hardwareAtBox;
        b.services.whileModal = [&] {
            atBox << shownMessage(b.bar());
            hardwareAtBox << b.panel(HtmlStatusBar::StatusPanelHardware);
        };
        b.kit.unplugAfterTransfers(b.plugged.id, 30);
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        const QString failed = QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>");
        QCOMPARE(b.services.messages,
                 QStringList{QStringLiteral("ReadWritePipesMenu: WDU_GetDeviceInfo() failed: error 0x2 (Device not connected)")});
        QCOMPARE(atBox, QStringList{failed + QStringLiteral(" | panel shown | progress hidden")});
        // The unplug has reached the program: the box does not stand beside "Hardware Detected".
        QCOMPARE(hardwareAtBox, QStringList{QStringLiteral("Hardware Not Detected")});
        QCOMPARE(shownMessage(b.bar()), failed + QStringLiteral(" | panel shown | progress hidden"));
        QCOMPARE(b.bar().panelText(kMessage), failed);
        b.settle();
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelHardware), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(b.bar().panelText(kMessage), failed);
    }

    // A 64 KB part written in pages of 256: one 264-byte packet of five USB
    // packets per page, the length field counting opcode, address and data.
    void pagesOf256()
    {
        EeBench b("25xx512");
        auto* w = b.open("mnu64Kx8");
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        const auto out = b.packets();
        QCOMPARE(int(out.size()), 1 + 256);   // the status register first
        for (size_t k : {size_t(0), size_t(1), size_t(255)}) {
            QCOMPARE(int(out[k + 1].size()), 264);
            QCOMPARE(head(out[k + 1], 8), (Bytes{0x05, 0x90, 0x01, 0x03, 0x06, 0x02, uint8_t(k), 0x00}));
        }
    }

    // Verify names the first difference, the address with as many digits
    // as it needs (at least two), the byte read and the grid's byte.
    void verifyFirstDifference_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("512 B upper half") << "mnu4K" << "25xx040A" << 0x1A3
                                          << "Device failed Verify at Address 0x1A3\nRead value=0x3C\nExpected value=0xFF";
        QTest::newRow("512 B address 5") << "mnu4K" << "25xx040A" << 5
                                         << "Device failed Verify at Address 0x05\nRead value=0x3C\nExpected value=0xFF";
        QTest::newRow("2 KB") << "mnu16K" << "25xx160D" << 0x7FE
                              << "Device failed Verify at Address 0x7FE\nRead value=0x3C\nExpected value=0xFF";
    }
    void verifyFirstDifference()
    {
        QFETCH(QString, item);
        QFETCH(QString, part);
        QFETCH(int, address);
        QFETCH(QString, text);
        EeBench b(part.toLatin1().constData());
        b.chip->fill(0xFF);
        b.chip->setByte(size_t(address), 0x3C);
        b.chip->setByte(size_t(address) + 1, 0x3D);   // only the first difference is named
        auto* w = b.open(item.toLatin1().constData());
        QTest::mouseClick(w->btnVerify, Qt::LeftButton);
        QCOMPARE(b.services.messages, QStringList{text});
        QCOMPARE(b.services.messageKinds.value(0), Services::BoxKind::Error);
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Error"));
        QVERIFY(w->stgMemory->isEnabled());
    }

    // The instruction page against the part's status register.
    void instructionPage()
    {
        EeBench b("25xx160D");
        auto* w = b.open("mnu16K");
        spi::InstructionSet* set = w->instructions;
        QTest::mouseClick(set->btnWriteWREN, Qt::LeftButton);
        QTest::mouseClick(set->btnReadRDSR, Qt::LeftButton);
        QCOMPARE(set->edtRDSR_Data->text(), QStringLiteral("02"));
        QTest::mouseClick(set->btnWriteWRDI, Qt::LeftButton);
        QTest::mouseClick(set->btnReadRDSR, Qt::LeftButton);
        QCOMPARE(set->edtRDSR_Data->text(), QStringLiteral("00"));
        set->edtWRSRdata->setText(QStringLiteral("04"));
        QTest::mouseClick(set->btnWriteWREN, Qt::LeftButton);
        QTest::mouseClick(set->btnWriteWRSR, Qt::LeftButton);
        b.clock.advanceMs(10);
        QTest::mouseClick(set->btnReadRDSR, Qt::LeftButton);
        QCOMPARE(set->edtRDSR_Data->text(), QStringLiteral("04"));
        QCOMPARE(b.packets(), (std::vector<Bytes>{{0x01, 0x60, 0x00, 0x01, 0x06},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x60, 0x00, 0x01, 0x04},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x60, 0x00, 0x01, 0x06},
                                                  {0x01, 0x60, 0x00, 0x02, 0x01, 0x04},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}}));
        // The upper quarter is now protected: Write All asks the status
        // register once and refuses the part.
        w->image().setImage(pattern(2048));
        b.clear();
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        expectProtectedRefusal(b, b.packets(), "EEPROM", QStringLiteral("0x04"));
        // Write Byte asks the same: the window cannot tell which block the
        // bits protect, so a byte below the quarter is refused as one in it.
        for (int address : {0x5FF, 0x600}) {
            w->grid().goTo(address);
            b.clear();
            QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
            expectProtectedRefusal(b, b.packets(), "EEPROM", QStringLiteral("0x04"));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(b.chip->byte(0x5FF), uint8_t(sim::SpiMemory::kEepromFill));
        QCOMPARE(b.chip->byte(0x600), uint8_t(sim::SpiMemory::kEepromFill));

        // What the box says to do: WREN, then WRSR with 00. Write All right
        // after waits out the status write, which the part is still busy with.
        set->edtWRSRdata->setText(QStringLiteral("00"));
        b.clear();
        QTest::mouseClick(set->btnWriteWREN, Qt::LeftButton);
        QTest::mouseClick(set->btnWriteWRSR, Qt::LeftButton);
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QVERIFY(b.services.messages.isEmpty());
        const auto out = b.packets();
        QCOMPARE(int(out.size()), 4 + 64);
        QCOMPARE(std::vector<Bytes>(out.begin(), out.begin() + 4),
                 (std::vector<Bytes>{{0x01, 0x60, 0x00, 0x01, 0x06},
                                     {0x01, 0x60, 0x00, 0x02, 0x01, 0x00},
                                     {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                     {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}}));
        QCOMPARE(head(out[4], 9), (Bytes{0x01, 0x90, 0x00, 0x23, 0x06, 0x02, 0x00, 0x00, 0x11}));
        QCOMPARE(b.services.sleeps, QList<int>{100} + QList<int>(64, 10));
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        QCOMPARE(b.chip->contents(), pattern(2048));
    }

    // Write All and Write Byte of both windows, every size, over the status
    // register the part reads: a set block-protect bit refuses the part with
    // the status read and nothing else goes out; WPEN or the write enable
    // latch alone let it go on. Write Byte goes to the top address, inside
    // every protected block.
    void protectedPartRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");      // set on the part; -1: WREN clicked first
        QTest::addColumn<QString>("refused"); // the status named, empty when it goes on
        QTest::newRow("16 B, BP0") << "mnu16Byte" << "25xx010A" << "btnWrite" << 0x04 << "0x04";
        QTest::newRow("512 B, BP1") << "mnu4K" << "25xx040A" << "btnWrite" << 0x08 << "0x08";
        QTest::newRow("512 B, BP0 and BP1") << "mnu4K" << "25xx040A" << "btnWrite" << 0x0C << "0x0C";
        QTest::newRow("1 KB, BP0") << "mnu8K" << "25xx080C" << "btnWrite" << 0x04 << "0x04";
        QTest::newRow("64 KB, BP1 and WPEN") << "mnu64Kx8" << "25xx512" << "btnWrite" << 0x88 << "0x88";
        QTest::newRow("16 B, latch") << "mnu16Byte" << "25xx010A" << "btnWrite" << -1 << "";
        QTest::newRow("1 KB, WPEN") << "mnu8K" << "25xx080C" << "btnWrite" << 0x80 << "";
        QTest::newRow("512 B, BP0, Write Byte") << "mnu4K" << "25xx040A" << "btnWriteOne" << 0x04 << "0x04";
        QTest::newRow("1 KB, BP0 and BP1, Write Byte") << "mnu8K" << "25xx080C" << "btnWriteOne" << 0x0C << "0x0C";
        QTest::newRow("64 KB, BP1, Write Byte") << "mnu64Kx8" << "25xx512" << "btnWriteOne" << 0x08 << "0x08";
        QTest::newRow("16 B, latch, Write Byte") << "mnu16Byte" << "25xx010A" << "btnWriteOne" << -1 << "";
        QTest::newRow("64 KB, WPEN, Write Byte") << "mnu64Kx8" << "25xx512" << "btnWriteOne" << 0x80 << "";
    }
    void protectedPartRefused()
    {
        QFETCH(QString, item);
        QFETCH(QString, part);
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(QString, refused);
        EeBench b(part.toLatin1().constData());
        auto* w = b.open(item.toLatin1().constData());
        const int size = w->deviceSize();
        w->image().setImage(pattern(size));
        w->grid().goTo(size - 1);
        if (status >= 0)
            b.chip->setProtection(uint8_t(status));
        else
            QTest::mouseClick(w->instructions->btnWriteWREN, Qt::LeftButton);
        b.clear();
        const std::vector<uint8_t> before = b.chip->contents();
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        const auto out = b.packets();
        const Bytes rdsr{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF};
        QVERIFY(!out.empty());
        QCOMPARE(out[0], rdsr);
        QVERIFY(!w->busy() && w->stgMemory->isEnabled());
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        if (!refused.isEmpty()) {
            expectProtectedRefusal(b, out, "EEPROM", refused);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(b.chip->contents() == before);
            return;
        }
        QVERIFY(b.services.messages.isEmpty());
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        const std::vector<uint8_t> after = b.chip->contents();
        if (button == QStringLiteral("btnWriteOne")) {
            QCOMPARE(int(out.size()), 2);
            b.clock.advanceMs(10);
            QCOMPARE(b.chip->byte(size_t(size - 1)), pattern(size)[size_t(size - 1)]);
            return;
        }
        QCOMPARE(std::vector<uint8_t>(after.begin(), after.begin() + size), pattern(size));
    }

    // A part finishing a write cycle ignores the next byte: Write Byte
    // right after Write Byte polls the status register until it is ready.
    void writeByteWaitsForBusyPart()
    {
        EeBench b("25xx160D");
        auto* w = b.open("mnu16K");
        w->image().setByte(0x10, 0x3C);
        w->image().setByte(0x11, 0x4D);
        for (int address : {0x10, 0x11}) {
            w->grid().goTo(address);
            QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
        }
        QCOMPARE(b.packets(), (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x90, 0x00, 0x04, 0x06, 0x02, 0x00, 0x10, 0x3C},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x90, 0x00, 0x04, 0x06, 0x02, 0x00, 0x11, 0x4D}}));
        QCOMPARE(b.services.sleeps, QList<int>{100});
        QVERIFY(b.services.messages.isEmpty());
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>"));
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        QCOMPARE(b.bar().panelWidth(kMessage), 220);
        b.clock.advanceMs(10);
        QCOMPARE(b.chip->byte(0x10), uint8_t(0x3C));
        QCOMPARE(b.chip->byte(0x11), uint8_t(0x4D));
    }

    // The program closed after the status read that finds the part ready
    // and before the first command: during that read, or as Write All's
    // progress shows (the close is queued as the window system queues it).
    // Write All and Write Byte send nothing after the read, and the program
    // closes, instead of writing every page first.
    void closeBeforeFirstCommandSendsNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("atProgress");   // else during the read
        QTest::newRow("2 KB, Write All, ready read") << "mnu16K" << "25xx160D" << "btnWrite" << false;
        QTest::newRow("2 KB, Write Byte, ready read") << "mnu16K" << "25xx160D" << "btnWriteOne" << false;
        QTest::newRow("512 B, Write All, ready read") << "mnu4K" << "25xx040A" << "btnWrite" << false;
        QTest::newRow("2 KB, Write All, progress shows") << "mnu16K" << "25xx160D" << "btnWrite" << true;
        QTest::newRow("512 B, Write All, progress shows") << "mnu4K" << "25xx040A" << "btnWrite" << true;
    }
    void closeBeforeFirstCommandSendsNothing()
    {
        QFETCH(QString, item);
        QFETCH(QString, part);
        QFETCH(QString, button);
        QFETCH(bool, atProgress);
        EeBench b(part.toLatin1().constData());
        b.frmMain->resize(1100, 760);
        b.frmMain->show();
        QPointer<spi::SpiMemoryWindow> w = b.open(item.toLatin1().constData());
        const int size = w->deviceSize();
        w->image().setImage(pattern(size));
        w->grid().goTo(0x10);
        w->NavBar->setCurrentWidget(w->pnlReadWrite);
        std::shared_ptr<CloseAtReadyRead> reader;
        std::unique_ptr<CloseOnEvent> onProgress;
        if (atProgress) {
            onProgress = std::make_unique<CloseOnEvent>(*b.bar().findChild<QProgressBar*>(), QEvent::Show, *b.frmMain);
        } else {
            reader = std::make_shared<CloseAtReadyRead>(b.chip, *b.frmMain);
            b.plugged.adapter->attach(0, reader);
        }
        b.settle();
        b.clear();
        const std::vector<uint8_t> before = b.chip->contents();
        QPushButton* click = w->findChild<QPushButton*>(button);
        QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {},
                          click->mapTo(b.frmMain.get(), click->rect().center()));

        QVERIFY(atProgress ? onProgress->closed() : reader->closed());
        const std::vector<Bytes> sent{{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}};
        QCOMPARE(b.packets(), sent);
        QCOMPARE(b.services.sleeps, QList<int>{});
        QCOMPARE(b.chip->writeCycles(), size_t(0));
        QVERIFY(b.chip->contents() == before);
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Nothing sent: the program was asked to "
                                "close</FONT>"));
        QVERIFY(b.services.messages.isEmpty());
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!b.frmMain->isVisible());
        QCOMPARE(b.packets(), sent);
    }

    // Nothing on the chosen slave select: the status reads FF. Write All and
    // Write Byte of both windows refuse it and say what to check.
    void noPartAnswers_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("line");
        QTest::addColumn<Bytes>("rdsr");
        QTest::newRow("16 B, Write All, SSN1") << "mnu16Byte" << "btnWrite" << 1 << Bytes{0x01, 0x71, 0x00, 0x02, 0x05, 0xFF};
        QTest::newRow("512 B, Write Byte, SSN2") << "mnu4K" << "btnWriteOne" << 2 << Bytes{0x01, 0x72, 0x00, 0x02, 0x05, 0xFF};
        QTest::newRow("64 KB, Write All, SSN2") << "mnu64Kx8" << "btnWrite" << 2 << Bytes{0x01, 0x72, 0x00, 0x02, 0x05, 0xFF};
        QTest::newRow("64 KB, Write Byte, SSN1") << "mnu64Kx8" << "btnWriteOne" << 1 << Bytes{0x01, 0x71, 0x00, 0x02, 0x05, 0xFF};
    }
    void noPartAnswers()
    {
        QFETCH(QString, item);
        QFETCH(QString, button);
        QFETCH(int, line);
        QFETCH(Bytes, rdsr);
        EeBench b("25xx512");
        auto* w = b.open(item.toLatin1().constData());
        (line == 1 ? b.frmMain->mnuSSN1 : b.frmMain->mnuSSN2)->trigger();
        b.clear();
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        expectRefusal(b, b.packets(), rdsr, 1, QStringLiteral("No answer: status 0xFF"),
                      QStringLiteral("No EEPROM answered on SSN%1: its status register reads 0xFF, as it does when "
                                     "nothing drives the data line from the part (MISO).\nNothing was sent.\nCheck "
                                     "the slave select chosen in the Slave Select menu, the part's wiring and "
                                     "supply, and the SPI mode (Options, SPI Configuration).")
                          .arg(line));
        QCOMPARE(b.services.sleeps, QList<int>{});
        QVERIFY(!w->busy() && w->stgMemory->isEnabled());
    }

    // edtWREN is the pre-opcode of Write Byte in both windows and of Write
    // All in the two-byte window; Write All of the one-byte window always
    // sends 06.
    void writeEnableOpcode()
    {
        {
            EeBench b("25xx010A");
            auto* w = b.open("mnu1K");
            w->instructions->edtWREN->setText(QStringLiteral("00"));
            w->image().setImage(pattern(128));
            QTest::mouseClick(w->btnWrite, Qt::LeftButton);
            QCOMPARE(b.chip->contents(), pattern(128));
            w->grid().goTo(0x21);
            QCOMPARE(w->lblWordAddress->text(), QStringLiteral("021"));
            QCOMPARE(w->lblWordAddress2->text(), QStringLiteral("021"));
            b.clear();
            QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
            QCOMPARE(b.packets(), (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                      {0x01, 0x90, 0x00, 0x03, 0x00, 0x02, 0x21, pattern(128)[0x21]}}));
        }
        EeBench b("25xx160D");
        auto* w = b.open("mnu16K");
        w->instructions->edtWREN->setText(QStringLiteral("00"));
        w->image().setImage(pattern(2048));
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.chip->byte(0), uint8_t(sim::SpiMemory::kEepromFill));
        QCOMPARE(b.packets()[1][4], uint8_t(0x00));   // after the status register
        QTest::mouseClick(w->btnVerify, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("Verification Error"));
    }

    // Read Byte and Write Byte at 0x100 of a 512-byte part: opcodes 0B and
    // 0A, address byte 00. The two-byte window's Read Byte shows no status.
    void singleBytes()
    {
        EeBench b("25xx040A");
        b.chip->setByte(0x100, 0x5E);
        auto* w = b.open<spi::TfrmSmallEE>("mnu4K");
        w->grid().goTo(0x100);
        QTest::mouseClick(w->btnReadOne, Qt::LeftButton);
        QCOMPARE(w->image().byte(0x100), uint8_t(0x5E));
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        w->image().setByte(0x100, 0x6F);
        QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
        QCOMPARE(b.packets(), (std::vector<Bytes>{{0x01, 0x70, 0x00, 0x03, 0x0B, 0x00},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x90, 0x00, 0x03, 0x06, 0x0A, 0x00, 0x6F}}));
        QCOMPARE(b.chip->byte(0x100), uint8_t(0x6F));

        EeBench e("25xx160D");
        e.chip->setByte(0x345, 0x77);
        auto* big = e.open("mnu16K");
        e.bar().setPanelText(kMessage, QString());
        big->grid().goTo(0x345);
        QTest::mouseClick(big->btnReadOne, Qt::LeftButton);
        QCOMPARE(big->image().byte(0x345), uint8_t(0x77));
        QCOMPARE(e.panel(kMessage), QString());
        big->image().setByte(0x345, 0x78);
        QTest::mouseClick(big->btnWriteOne, Qt::LeftButton);
        QCOMPARE(e.packets(), (std::vector<Bytes>{{0x01, 0x80, 0x00, 0x03, 0x00, 0x01, 0x03, 0x03, 0x45},
                                                  {0x01, 0x70, 0x00, 0x02, 0x05, 0xFF},
                                                  {0x01, 0x90, 0x00, 0x04, 0x06, 0x02, 0x03, 0x45, 0x78}}));
        QCOMPARE(e.chip->byte(0x345), uint8_t(0x78));
        QCOMPARE(e.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
    }

    // The write time is the only wait between pages: with 0 a part with a
    // write cycle ignores every page but the first, and Verify says so.
    void writeTimeMatters_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("writeTime");
        QTest::addColumn<QString>("verify");
        QTest::newRow("one address byte, 0 ms") << "mnu2K" << "25xx020A" << 0 << "Verification Error";
        QTest::newRow("one address byte, 10 ms") << "mnu2K" << "25xx020A" << 10 << "Verification Successful";
        QTest::newRow("two address bytes, 0 ms") << "mnu8K" << "25xx080C" << 0 << "Verification Error";
        QTest::newRow("two address bytes, 5 ms") << "mnu8K" << "25xx080C" << 5 << "Verification Successful";
    }
    void writeTimeMatters()
    {
        QFETCH(QString, item);
        QFETCH(QString, part);
        QFETCH(int, writeTime);
        QFETCH(QString, verify);
        EeBench b(part.toLatin1().constData());
        auto* w = b.open(item.toLatin1().constData());
        w->spnCycleTime->setValue(writeTime);
        w->image().setImage(pattern(w->deviceSize()));
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        b.clock.advanceMs(10);
        QTest::mouseClick(w->btnVerify, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), verify);
    }

    // A page size larger than the part writes pages of the part's size.
    void pageLargerThanPart()
    {
        EeBench b("25xx010A");
        auto* w = b.open("mnu16Byte");
        w->cmbPageSize->setCurrentText(QStringLiteral("64"));
        w->image().setImage(pattern(16));
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        const auto out = b.packets();
        QCOMPARE(int(out.size()), 2);
        QCOMPARE(out[0], (Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}));
        QCOMPARE(head(out[1], 7), (Bytes{0x01, 0x90, 0x00, 0x12, 0x06, 0x02, 0x00}));
        QCOMPARE(int(out[1].size()), 23);
        const auto chip = b.chip->contents();
        QCOMPARE(Bytes(chip.begin(), chip.begin() + 16), pattern(16));
    }

    // Without an adapter nothing is shown as read or written, the progress
    // panel goes away and the buttons work again. Each box of the link stands
    // beside the failure, never beside the outcome of the transfer before.
    void noAdapter_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::newRow("one byte, Read All") << "mnu1K" << "btnRead" << "Verification Error";
        QTest::newRow("one byte, Write All") << "mnu1K" << "btnWrite" << "Hardware Not Detected";
        QTest::newRow("one byte, Verify") << "mnu1K" << "btnVerify" << "Verification Error";
        QTest::newRow("one byte, Read Byte") << "mnu1K" << "btnReadOne" << "Hardware Not Detected";
        QTest::newRow("two bytes, Read All") << "mnu8K" << "btnRead" << "Hardware Not Detected";
        QTest::newRow("two bytes, Write All") << "mnu8K" << "btnWrite" << "Hardware Not Detected";
        QTest::newRow("two bytes, Verify") << "mnu8K" << "btnVerify" << "Hardware Not Detected";
        QTest::newRow("two bytes, Read Byte") << "mnu8K" << "btnReadOne" << "Hardware Not Detected";
        QTest::newRow("two bytes, Write Byte") << "mnu8K" << "btnWriteOne" << "Hardware Not Detected";
    }
    void noAdapter()
    {
        QFETCH(QString, item);
        QFETCH(QString, button);
        QFETCH(QString, status);
        SpiBench b;
        auto* w = qobject_cast<spi::SpiMemoryWindow*>(b.frmMain->launch(item));
        QVERIFY(w);
        w->image().setImage(pattern(w->deviceSize()));
        auto* btn = w->findChild<QPushButton*>(button);
        QVERIFY(btn);
        b.frmMain->ErrorMessage(74);  // an earlier transfer's "SPI Transmission Complete"
        QStringList seen;
        b.services.whileModal = [&] { seen << b.bar().panelText(kMessage); };
        QTest::mouseClick(btn, Qt::LeftButton);
        b.services.whileModal = nullptr;
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen, QStringList(seen.size(), QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>")));
        QCOMPARE(b.panel(kMessage), status);
        QCOMPARE(w->image().imageCopy(), pattern(w->deviceSize()));
        QCOMPARE(b.bar().panelWidth(kProgress), 0);
        QVERIFY(!w->busy());
        QVERIFY(w->stgMemory->isEnabled());
        // The window works again once an adapter is there.
        auto chip = sim::makeSpiMemory(item == QStringLiteral("mnu1K") ? "25xx010A" : "25xx080C", b.clock);
        b.plug("EE02", 0x1000, [&](sim::SimSpiAdapter& a) { a.attach(0, chip); });
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
        QCOMPARE(chip->contents(), pattern(w->deviceSize()));
    }

    // Fill, copy and the checkerboards on the Edit page; the edits' exit rules.
    void editPage()
    {
        EeBench b("25xx040A");
        auto* w = b.open<spi::TfrmSmallEE>("mnu4K");
        w->edtFrom->setText(QStringLiteral("1F0"));
        w->edtTo->setText(QStringLiteral("1FF"));
        w->edtPreset->setText(QStringLiteral("3C"));
        QTest::mouseClick(w->btnFillBuffer, Qt::LeftButton);
        QCOMPARE(w->image().byte(0x1EF), uint8_t(0xFF));
        QCOMPARE(w->image().byte(0x1F0), uint8_t(0x3C));
        QCOMPARE(w->image().byte(0x1FF), uint8_t(0x3C));
        w->edtCopyStart->setText(QStringLiteral("1F0"));
        w->edtCopyEnd->setText(QStringLiteral("1F1"));
        w->edtTargetStart->setText(QStringLiteral("000"));
        QTest::mouseClick(w->btnCopy, Qt::LeftButton);
        QCOMPARE(w->image().byte(0), uint8_t(0x3C));
        QCOMPARE(w->image().textIndex(1).data().toString(), QStringLiteral("<"));
        // Leaving an empty fill edit gives FF, one digit gets a leading 0.
        for (const auto& [typed, left] : {std::pair{"", "FF"}, std::pair{"5", "05"}}) {
            w->edtFrom->setText(QString::fromLatin1(typed));
            leave(w->edtFrom);
            QCOMPARE(w->edtFrom->text(), QString::fromLatin1(left));
        }
        // A copy edit is written back with at least two digits.
        w->edtCopyEnd->setText(QStringLiteral("7"));
        leave(w->edtCopyEnd);
        QCOMPARE(w->edtCopyEnd->text(), QStringLiteral("07"));

        // A 16-byte part: the single row keeps its bytes under the checkerboard.
        auto* tiny = b.open<spi::TfrmSmallEE>("mnu16Byte");
        tiny->mnuCheckerboard->trigger();
        QCOMPARE(tiny->image().byte(0), uint8_t(0xFF));
        auto* two = b.open<spi::TfrmEEPROM>("mnu8K");
        two->mnuCheckerboard->trigger();
        QCOMPARE(two->image().byte(0), uint8_t(0x55));
        QCOMPARE(two->image().byte(16), uint8_t(0xAA));
        QCOMPARE(two->image().textIndex(0).data().toString(), QStringLiteral("U"));
        two->mnuInvCheckerboard->trigger();
        QCOMPARE(two->image().byte(0), uint8_t(0xAA));
        // The two-byte window pads its copy edits to four digits where they hold four.
        auto* wide = b.open<spi::TfrmEEPROM>("mnu8Kx8");
        wide->edtTargetStart->setText(QStringLiteral("10"));
        leave(wide->edtTargetStart);
        QCOMPARE(wide->edtTargetStart->text(), QStringLiteral("0010"));
        // Go-To offers the part's last address, whatever its size.
        two->mnuGoto->trigger();
        QVERIFY(memory::TfrmGoTo::current());
        QCOMPARE(memory::TfrmGoTo::current()->GotoMaxAddress(), 0x3FFu);
        delete memory::TfrmGoTo::current();
        // "Fill to" beyond the part is corrected to its last address.
        two->edtTo->setText(QStringLiteral("400"));
        QTest::mouseClick(two->btnFill, Qt::LeftButton);
        QCOMPARE(two->edtTo->text(), QStringLiteral("3FF"));
        QCOMPARE(b.services.messages.size(), 1);
    }
};

QTEST_MAIN(TestSpiMemoryWindows)
#include "test_spi_memory_windows.moc"
