// The 4 KB to 64 KB memory windows against the simulated adapter: whole
// transfers with their packets and waits, failures in the middle, the byte
// operations, split parts, and what the window does with files, closing
// and Go-To.

#include "memory_bench.h"
#include "widgets/real_boxes.h"

#include "core/memory_files.h"
#include "memory/goto_dialog.h"
#include "sim/memory_chips.h"
#include "widgets/hex_edit.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPointer>
#include <QTimer>

using i2c::LargeMemoryWindow;

namespace {
constexpr auto bytes = &MemoryBench::bytes;
constexpr auto head = &MemoryBench::head;

// A click as the window system delivers it: queued, to be handled when the
// event loop next runs.
void postClick(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

// The message panel as the status bar shows it at this moment: its fragment,
// whether it is shown, and whether the progress bar is.
QString shownMessage(HtmlStatusBar& bar)
{
    const auto shown = [&bar](const QWidget* w) {
        return w && w->isVisibleTo(&bar) ? QStringLiteral("shown") : QStringLiteral("hidden");
    };
    return QStringLiteral("%1 | panel %2 | progress %3")
        .arg(bar.panelText(HtmlStatusBar::StatusPanelMessage), shown(bar.findChild<QLabel*>(QStringLiteral("statusPanel0"))),
             shown(bar.findChild<QProgressBar*>()));
}

// A 64 KB EEPROM (24C512 at A6) in its window, an image to write, 64-byte pages of 10 ms.
struct Write64K {
    MemoryBench b;
    std::shared_ptr<sim::Eeprom24> ee;
    QPointer<LargeMemoryWindow> w;
    Bytes data;

    Write64K()
    {
        ee = sim::makeLargeEeprom(*sim::findLargeMemoryPart("24C512"), b.clock, 0x53);
        b.sim().attach(ee);
        w = b.open(QStringLiteral("mnu64Kx8"));
        MemoryBench::selectAddress(w, QStringLiteral("A6"));
        w->cmbPageSize->setCurrentIndex(4);  // 64
        w->spnWriteCycle->setValue(10);
        data = MemoryBench::pattern(65536, 3);
        w->image().setImage(data);
        b.sim().clearTranscript();
        b.services.clear();
    }

    // Packets sent by kind: page writes (cmdWrite 0x00) and reads (0x40).
    int sentWithCommand(uint8_t command)
    {
        const auto sent = b.sim().sentPackets();
        return int(std::count_if(sent.begin(), sent.end(), [&](const Bytes& p) { return p.size() > 1 && p[1] == command; }));
    }
};
} // namespace

class TestLargeMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void writeCycleTooShort();
    void nackInTheMiddle_data();
    void nackInTheMiddle();
    void clicksDuringWriteAllAreDropped();
    void closeDuringWriteAllWaitsForItsEnd();
    void unplugDuringWriteAllKeepsItsOutcome();
    void boxesDuringRunsAnswerInput_data();
    void boxesDuringRunsAnswerInput();
    void focusAndMenusAroundWriteAll();
    void byteOperationsAndSplit();
    void gridOperationsInTheWindow();
    void files_data();
    void files();
    void fileErrorsAndSettings();
    void saveChangesOnClose();
    void closeAllAndExitRespectCancel();
    void goTo();
};

// ---- transfers --------------------------------------------------------------

void TestLargeMemory::roundTrip_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("pageItem");   // -1: RAM window
    QTest::addColumn<int>("writeTime");

    QTest::newRow("8 KB EEPROM, page 32") << "mnu8Kx8" << "24C64" << 3 << 10;
    QTest::newRow("4 KB EEPROM, page 8") << "mnu4Kx8" << "24C32" << 1 << 7;
    QTest::newRow("64 KB EEPROM, page 64") << "mnu64Kx8" << "24C512" << 4 << 6;
    QTest::newRow("8 KB RAM") << "mnuRAM_64K_bit" << "FM24C64" << -1 << 0;
    QTest::newRow("64 KB RAM") << "mnuRAM_512K_bit" << "FM24V05" << -1 << 0;
}

void TestLargeMemory::roundTrip()
{
    QFETCH(QString, item);
    QFETCH(QString, part);
    QFETCH(int, pageItem);
    QFETCH(int, writeTime);

    MemoryBench b;
    const sim::LargeMemoryPart* info = sim::findLargeMemoryPart(part.toStdString());
    QVERIFY(info);
    std::shared_ptr<sim::Eeprom24> ee;
    std::shared_ptr<sim::Fram24> ram;
    if (info->ram) {
        ram = sim::makeLargeRam(*info, 0x53);
        b.sim().attach(ram);
    } else {
        ee = sim::makeLargeEeprom(*info, b.clock, 0x53);
        b.sim().attach(ee);
    }
    auto chip = [&] { return ee ? ee->contents() : ram->contents(); };

    LargeMemoryWindow* w = b.open(item);
    QVERIFY(w);
    const int size = w->deviceSize();
    QCOMPARE(size_t(size), info->size);
    MemoryBench::selectAddress(w, QStringLiteral("A6"));
    if (pageItem >= 0) {
        w->cmbPageSize->setCurrentIndex(pageItem);
        w->spnWriteCycle->setValue(writeTime);
    }
    const Bytes data = MemoryBench::pattern(size_t(size));
    w->image().setImage(data);

    // Write All.
    b.services.clear();
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnWrite, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    QCOMPARE(chip(), data);
    const auto sent = b.sim().sentPackets();
    QVERIFY(b.sim().protocolErrors().empty());
    if (pageItem >= 0) {
        const int page = w->cmbPageSize->currentText().toInt();
        QCOMPARE(int(sent.size()), size / page);
        // count, cmdWrite, length P + 2, D, address high and low, data.
        QCOMPARE(head(sent[1], 7), bytes({page == 64 ? 2 : 1, 0x00, 0x00, page + 2, 0xA6, 0x00, page}));
        QCOMPARE(int(sent.back().size()), 7 + page);
        // One write-cycle wait after every page, in virtual time.
        QCOMPARE(int(b.services.sleeps.size()), size / page);
        QVERIFY(std::all_of(b.services.sleeps.begin(), b.services.sleeps.end(),
                            [&](int ms) { return ms == writeTime; }));
        QCOMPARE(ee->writeCycles(), size_t(size / page));
    } else {
        QCOMPARE(int(sent.size()), size / 4096);
        QCOMPARE(int(sent[0].size()), 4103);
        QCOMPARE(head(sent.back(), 7), bytes({65, 0x00, 0x10, 0x02, 0xA6, 16 * (size / 4096 - 1), 0x00}));
        QVERIFY(b.services.sleeps.isEmpty());
    }
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
    QCOMPARE(b.bar().progressPosition(), 100);

    // Read All into a wiped window.
    w->FillGrids();
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnRead, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    QCOMPARE(MemoryBench::imageOf(w), data);
    const auto reads = b.sim().sentPackets();
    const int block = pageItem >= 0 ? 256 : 4096;
    QCOMPARE(int(reads.size()), size / block);
    QCOMPARE(reads.back(), bytes({0x01, 0x40, 0x00, 0x02, block >> 8, 0x00, 0xA6, 0xA7,
                                  (size - block) >> 8, 0x00}));

    // Verify: a match, then one changed byte named by its address.
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Verification Successful"));
    QCOMPARE(int(b.sim().sentPackets().size()), size / 256);
    const int bad = 0x1234 % size;
    const uint8_t changed = uint8_t(data[size_t(bad)] ^ 0x5A);
    if (ee)
        ee->setByte(size_t(bad), changed);
    else
        ram->setByte(size_t(bad), changed);
    b.services.clear();
    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Verification Error"));
    QCOMPARE(b.services.messageKinds, QList<Services::BoxKind>{Services::BoxKind::Error});
    QCOMPARE(b.services.messages,
             QStringList{QStringLiteral("Device failed Verify at Address 0x%1\nRead value=0x%2\nCorrect value=0x%3")
                             .arg(bad, 2, 16, QLatin1Char('0'))
                             .arg(changed, 2, 16, QLatin1Char('0'))
                             .arg(data[size_t(bad)], 2, 16, QLatin1Char('0'))
                             .toUpper()
                             .replace(QStringLiteral("VERIFY AT ADDRESS 0X"), QStringLiteral("Verify at Address 0x"))
                             .replace(QStringLiteral("DEVICE FAILED"), QStringLiteral("Device failed"))
                             .replace(QStringLiteral("READ VALUE=0X"), QStringLiteral("Read value=0x"))
                             .replace(QStringLiteral("CORRECT VALUE=0X"), QStringLiteral("Correct value=0x"))});

    // The last byte of a read block (0x1FF ends the second 256-byte block).
    const auto put = [&](size_t at, uint8_t v) { ee ? ee->setByte(at, v) : ram->setByte(at, v); };
    put(size_t(bad), data[size_t(bad)]);
    put(0x1FF, uint8_t(data[0x1FF] ^ 0x01));
    b.services.clear();
    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Verification Error"));
    QCOMPARE(b.services.messages.size(), 1);
    QVERIFY2(b.services.messages[0].startsWith(QStringLiteral("Device failed Verify at Address 0x1FF\n")),
             qPrintable(b.services.messages[0]));
    QVERIFY(w->stgMemory->isEnabled());
    QVERIFY(!w->busy());
}

void TestLargeMemory::writeCycleTooShort()
{
    // No wait after a page: the EEPROM is still programming and does not
    // answer the next page. Write All stops there.
    MemoryBench b;
    auto ee = sim::makeLargeEeprom(*sim::findLargeMemoryPart("24C32"), b.clock, 0x50);
    b.sim().attach(ee);
    LargeMemoryWindow* w = b.open(QStringLiteral("mnu4Kx8"));
    w->cmbPageSize->setCurrentIndex(3);  // 32
    w->spnWriteCycle->setValue(0);
    const Bytes before = ee->contents();
    const Bytes data = MemoryBench::pattern(4096);
    w->image().setImage(data);
    w->btnWrite->click();
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));
    QCOMPARE(int(b.sim().sentPackets().size()), 2);
    const Bytes after = ee->contents();
    QCOMPARE(Bytes(after.begin(), after.begin() + 32), Bytes(data.begin(), data.begin() + 32));
    QCOMPARE(Bytes(after.begin() + 32, after.end()), Bytes(before.begin() + 32, before.end()));
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
    QVERIFY(!w->busy());
}

void TestLargeMemory::nackInTheMiddle_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::addColumn<QString>("status");

    using F = sim::SimI2cAdapter::Fault;
    QTest::newRow("Write All, address NACK") << "write" << int(F::NackAddress) << 0 << "Address not acknowledged";
    QTest::newRow("Write All, data NACK") << "write" << int(F::NackData) << 5 << "Data not acknowledged";
    QTest::newRow("Write All, send fails") << "write" << int(F::FailSend) << 0 << "Hardware Not Detected";
    QTest::newRow("Write All, empty reply") << "write" << int(F::EmptyReply) << 0 << "Hardware Not Detected";
    QTest::newRow("Read All, address NACK") << "read" << int(F::NackAddress) << 0 << "Address not acknowledged";
    QTest::newRow("Read All, short reply") << "read" << int(F::ShortReply) << 100 << "Hardware Not Detected";
    QTest::newRow("Read All, send fails") << "read" << int(F::FailSend) << 0 << "Hardware Not Detected";
    QTest::newRow("Verify, short reply") << "verify" << int(F::ShortReply) << 100 << "Hardware Not Detected";
    QTest::newRow("Verify, address NACK") << "verify" << int(F::NackAddress) << 0 << "Address not acknowledged";
    QTest::newRow("RAM Read All, address NACK") << "ramread" << int(F::NackAddress) << 0 << "Address not acknowledged";
    QTest::newRow("RAM Write All, data NACK") << "ramwrite" << int(F::NackData) << 7 << "Data not acknowledged";
}

void TestLargeMemory::nackInTheMiddle()
{
    QFETCH(QString, operation);
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(QString, status);

    MemoryBench b;
    const bool ramWindow = operation.startsWith(u"ram");
    auto ee = sim::makeLargeEeprom(*sim::findLargeMemoryPart("24C64"), b.clock, 0x50);
    auto ram = sim::makeLargeRam(*sim::findLargeMemoryPart("FM24V02"), 0x50);
    if (ramWindow)
        b.sim().attach(ram);
    else
        b.sim().attach(ee);
    LargeMemoryWindow* w = b.open(ramWindow ? QStringLiteral("mnuRAM_256K_bit") : QStringLiteral("mnu8Kx8"));
    const int size = w->deviceSize();
    const Bytes data = MemoryBench::pattern(size_t(size));
    const Bytes chipBefore = ramWindow ? ram->contents() : ee->contents();
    if (operation == u"verify") {
        for (size_t i = 0; i < data.size(); ++i)
            ee->setByte(i, data[i]);
        // One difference inside the part of the failing block that still
        // arrives: a verify that judged the cut-off reply would report it
        // instead of the failure.
        ee->setByte(256 + 5, uint8_t(data[256 + 5] ^ 0xFF));
    }
    const bool writing = operation.endsWith(u"write");
    if (writing || operation == u"verify")
        w->image().setImage(data);

    // The fault strikes after the first block or page has gone through.
    int steps = 0;
    const auto inject = [&] {
        if (++steps == 1)
            b.sim().injectFault(sim::SimI2cAdapter::Fault(fault), size_t(arg));
    };
    QTimer timer;
    if (writing && !ramWindow) {
        b.services.sleepHook = [&](int ms) { b.clock.advanceMs(uint64_t(ms)); inject(); };
    } else {
        // Between blocks the window lets queued events run once.
        QTimer::singleShot(0, &timer, inject);
    }

    const Bytes gridBefore = MemoryBench::imageOf(w);
    QPushButton* button = writing ? w->btnWrite : operation == u"verify" ? w->btnVerify : w->btnRead;
    button->click();
    QCOMPARE(b.status(), status);
    QVERIFY(!w->busy());
    QVERIFY(w->stgMemory->isEnabled());
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);

    const Bytes chipAfter = ramWindow ? ram->contents() : ee->contents();
    if (writing) {
        // Written up to the failure, the rest of the chip untouched.
        const size_t unit = ramWindow ? 4096 : 16;
        QCOMPARE(Bytes(chipAfter.begin(), chipAfter.begin() + long(unit)), Bytes(data.begin(), data.begin() + long(unit)));
        QCOMPARE(Bytes(chipAfter.begin() + long(2 * unit), chipAfter.end()),
                 Bytes(chipBefore.begin() + long(2 * unit), chipBefore.end()));
        // The failed packet was the last one sent.
        QCOMPARE(int(b.sim().sentPackets().size()), 2);
    } else if (operation == u"verify") {
        QCOMPARE(int(b.sim().sentPackets().size()), 2);
        QVERIFY(b.services.messages.isEmpty());
    } else {
        const Bytes grid = MemoryBench::imageOf(w);
        const size_t block = ramWindow ? 4096 : 256;
        // The failed block shows nothing it did not receive.
        QCOMPARE(Bytes(grid.begin() + long(block), grid.begin() + long(2 * block)),
                 Bytes(gridBefore.begin() + long(block), gridBefore.begin() + long(2 * block)));
        QCOMPARE(Bytes(grid.begin(), grid.begin() + long(block)), Bytes(chipAfter.begin(), chipAfter.begin() + long(block)));
        if (ramWindow) {
            QCOMPARE(int(b.sim().sentPackets().size()), 2);   // the RAM window stops
        } else if (fault != int(sim::SimI2cAdapter::Fault::FailSend)) {
            // The EEPROM window reads on, and still reports the failure.
            QCOMPARE(int(b.sim().sentPackets().size()), size / 256);
            QCOMPARE(Bytes(grid.begin() + long(2 * block), grid.end()),
                     Bytes(chipAfter.begin() + long(2 * block), chipAfter.end()));
        }
    }
}

// Clicks on Write All, Verify and Read All made while a 64 KB Write All runs
// are dropped: one image goes out, nothing is read, and the window shows
// itself disabled until the run is over.
void TestLargeMemory::clicksDuringWriteAllAreDropped()
{
    Write64K t;
    int waits = 0;
    bool enabledDuringRun = true;
    t.b.services.sleepHook = [&](int ms) {
        t.b.clock.advanceMs(uint64_t(ms));
        enabledDuringRun = enabledDuringRun && t.w->isEnabled();
        if (++waits == 1) {
            QTest::mouseClick(t.w->btnWrite, Qt::LeftButton);
            QTest::mouseClick(t.w->btnVerify, Qt::LeftButton);
        }
        // In the first and the last page's wait: input still queued at the end.
        if (waits == 1 || waits == 1024) {
            postClick(t.w->btnWrite);
            postClick(t.w->btnVerify);
            postClick(t.w->btnRead);
        }
    };
    t.w->btnWrite->click();
    t.b.settle();
    QCOMPARE(waits, 1024);
    QVERIFY(!enabledDuringRun);
    QVERIFY(t.w->isEnabled());
    QCOMPARE(t.sentWithCommand(0x00), 1024);
    QCOMPARE(t.sentWithCommand(0x40), 0);
    QCOMPARE(int(t.b.sim().sentPackets().size()), 1024);
    QCOMPARE(t.ee->writeCycles(), size_t(1024));
    QCOMPARE(t.ee->contents(), t.data);
    QCOMPARE(t.b.status(), QStringLiteral("Transmission successful"));

    // Afterwards the buttons work again.
    t.b.sim().clearTranscript();
    QTest::mouseClick(t.w->btnVerify, Qt::LeftButton);
    QCOMPARE(t.sentWithCommand(0x40), 256);
    QCOMPARE(t.b.status(), QStringLiteral("Verification Successful"));
}

// The main window asked to close during a Write All: the run ends with the
// whole image in the chip, then the program closes.
void TestLargeMemory::closeDuringWriteAllWaitsForItsEnd()
{
    Write64K t;
    int waits = 0;
    t.b.services.sleepHook = [&](int ms) {
        t.b.clock.advanceMs(uint64_t(ms));
        if (++waits == 1)
            t.b.frmMain->close();
    };
    t.w->btnWrite->click();
    QCOMPARE(t.ee->contents(), t.data);
    QCOMPARE(t.sentWithCommand(0x00), 1024);
    QCOMPARE(t.b.status(), QStringLiteral("Transmission successful"));
    t.b.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!t.w);
    QCOMPARE(t.b.children(), 0);
}

// An unplug in the middle of a Write All: the failure shows in the status
// bar beside its box (the progress bar gives the message panel its place),
// and stays shown after the held detach (which empties the panel when no
// adapter is left).
void TestLargeMemory::unplugDuringWriteAllKeepsItsOutcome()
{
    Write64K t;
    // The detach reaches the program while the run goes on (as it does while
    // the failure box waits for the user), so it is held until the run ends.
    t.b.services.sleepHook = [&](int ms) {
        t.b.clock.advanceMs(uint64_t(ms));
        t.b.kit.drain();
    };
    QStringList atBox;
    QStringList hardwareAtBox;
    t.b.services.whileModal = [&] {
        atBox << shownMessage(t.b.bar());
        hardwareAtBox << t.b.panel(HtmlStatusBar::StatusPanelHardware);
    };
    t.b.kit.unplugAfterTransfers(t.b.adapter.id, 40);
    t.w->btnWrite->click();
    const QString failed = QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>");
    QCOMPARE(t.b.services.messages,
             QStringList{QStringLiteral("ReadWritePipesMenu: WDU_GetDeviceInfo() failed: error 0x2 (Device not connected)")});
    QCOMPARE(atBox, QStringList{failed + QStringLiteral(" | panel shown | progress hidden")});
    // The unplug has reached the program: the box does not stand beside "Hardware Detected".
    QCOMPARE(hardwareAtBox, QStringList{QStringLiteral("Hardware Not Detected")});
    QCOMPARE(shownMessage(t.b.bar()), failed + QStringLiteral(" | panel shown | progress hidden"));
    QCOMPARE(t.b.bar().panelWidth(HtmlStatusBar::StatusPanelMessage), 250);
    t.b.settle();
    QCOMPARE(t.b.panel(HtmlStatusBar::StatusPanelHardware), QStringLiteral("Hardware Not Detected"));
    QCOMPARE(t.b.bar().panelText(HtmlStatusBar::StatusPanelMessage), failed);
    QVERIFY(t.w->isEnabled());
}

// A box raised during a run is answered with the mouse or the keyboard,
// delivered to the box's window as the window system does; the run then ends.
void TestLargeMemory::boxesDuringRunsAnswerInput_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("input");
    QTest::newRow("Verify failure, OK clicked") << false << "click";
    QTest::newRow("Verify failure, Return") << false << "Return";
    QTest::newRow("Verify failure, Escape") << false << "Escape";
    QTest::newRow("unplug during Write All, OK clicked") << true << "click";
    QTest::newRow("unplug during Write All, Space") << true << "Space";
}

void TestLargeMemory::boxesDuringRunsAnswerInput()
{
    QFETCH(bool, unplug);
    QFETCH(QString, input);
    Write64K t;
    RealBoxes boxes(t.b.services, t.b.frmMain.get(), [input](QMessageBox& box) {
        if (input == u"click")
            RealBoxes::click(box, QMessageBox::Ok);
        else
            RealBoxes::key(box, input == u"Return" ? Qt::Key_Return : input == u"Escape" ? Qt::Key_Escape : Qt::Key_Space);
    });
    if (unplug) {
        t.b.services.sleepHook = [&](int ms) {
            t.b.clock.advanceMs(uint64_t(ms));
            t.b.kit.drain();
        };
        t.b.kit.unplugAfterTransfers(t.b.adapter.id, 40);
        t.w->btnWrite->click();
        QCOMPARE(t.b.status(), QStringLiteral("Hardware Not Detected"));
    } else {
        t.ee->setByte(0x00, 0x3C);
        t.w->image().setByte(0x00, 0x5A);
        t.w->btnVerify->click();
        QCOMPARE(t.b.services.messages,
                 QStringList{QStringLiteral("Device failed Verify at Address 0x00\nRead value=0x3C\nCorrect value=0x5A")});
        QCOMPARE(t.b.status(), QStringLiteral("Verification Error"));
    }
    QCOMPARE(boxes.shown, 1);
    QCOMPARE(boxes.answered, 1);
    QVERIFY(t.w->isEnabled());
}

// Write All clicked in the shown program: the menu bar shows disabled while
// it runs, every menu title with it (as a native menu bar or a screen reader
// shows them), and the focus is back on the button afterwards.
void TestLargeMemory::focusAndMenusAroundWriteAll()
{
    Write64K t;
    t.b.frmMain->show();
    t.b.frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(t.b.frmMain.get()));
    QMenuBar* bar = t.b.frmMain->menuBar();
    const auto enabledTitles = [bar] {
        QStringList titles;
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->isEnabled())
                titles << a->text();
        return titles.join(u'|');
    };
    bool menusOff = true;
    QStringList titlesDuringRun;
    t.b.services.sleepHook = [&](int ms) {
        t.b.clock.advanceMs(uint64_t(ms));
        menusOff = menusOff && !bar->isEnabled();
        titlesDuringRun << enabledTitles();
    };
    QTest::mouseClick(t.b.frmMain->windowHandle(), Qt::LeftButton, {},
                      t.w->btnWrite->mapTo(t.b.frmMain.get(), t.w->btnWrite->rect().center()));
    QCOMPARE(t.b.status(), QStringLiteral("Transmission successful"));
    QCOMPARE(t.ee->contents(), t.data);
    QVERIFY(menusOff);
    QVERIFY(!titlesDuringRun.isEmpty());
    titlesDuringRun.removeDuplicates();
    QCOMPARE(titlesDuringRun, QStringList{QString()});
    QVERIFY(bar->isEnabled());
    QCOMPARE(enabledTitles(), QStringLiteral("&File|&Edit|&Device|&Options|&Window|&Help"));
    QCOMPARE(QApplication::focusWidget(), t.w->btnWrite);
}

void TestLargeMemory::byteOperationsAndSplit()
{
    MemoryBench b;
    // A 64 KB part made of two 32 KB halves at A2 and AA.
    auto low = sim::makeLargeEeprom(*sim::findLargeMemoryPart("24C256"), b.clock, 0x51);
    auto high = sim::makeLargeEeprom(*sim::findLargeMemoryPart("24C256"), b.clock, 0x55);
    b.sim().attach(low);
    b.sim().attach(high);
    LargeMemoryWindow* w = b.open(QStringLiteral("mnu64Kx8"));
    QVERIFY(!w->chbSplit->isHidden());

    // Ticking split mode shortens the list; "AC" falls back to "A0", "A4" stays.
    // Clearing it gives the long list with the selection of the moment.
    MemoryBench::selectAddress(w, QStringLiteral("AC"));
    w->chbSplit->click();
    QCOMPARE(w->cmbAddress->count(), 4);
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("A0"));
    MemoryBench::selectAddress(w, QStringLiteral("A6"));
    w->chbSplit->click();
    QCOMPARE(w->cmbAddress->count(), 8);
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("A6"));
    MemoryBench::selectAddress(w, QStringLiteral("A4"));
    w->chbSplit->click();
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("A4"));
    MemoryBench::selectAddress(w, QStringLiteral("A2"));

    // Write Byte at 0x9234 goes to the upper half.
    w->grid().goTo(0x9234);
    QCOMPARE(w->lblWordAddress->text(), QStringLiteral("9234"));
    w->image().setByte(0x9234, 0x6B);
    b.sim().clearTranscript();
    w->btnWriteOne->click();
    QCOMPARE(b.sim().sentPackets(), std::vector<Bytes>{bytes({0x01, 0x00, 0x00, 0x03, 0xAA, 0x12, 0x34, 0x6B})});
    QCOMPARE(b.status(), QStringLiteral("Transmission successful"));
    QCOMPARE(high->byte(0x1234), uint8_t(0x6B));
    QVERIFY(b.services.sleeps.isEmpty());   // no wait after Write Byte

    // Read Byte at 0x0010 of the lower half.
    b.clock.advanceMs(10);
    low->setByte(0x10, 0x3C);
    w->grid().goTo(0x10);
    b.sim().clearTranscript();
    w->btnReadOne->click();
    QCOMPARE(b.sim().sentPackets(), std::vector<Bytes>{bytes({0x01, 0x40, 0x00, 0x02, 0x00, 0x01, 0xA2, 0xA3, 0x00, 0x10})});
    QCOMPARE(w->image().byte(0x10), uint8_t(0x3C));
    QCOMPARE(w->image().textIndex(0x10).data().toString(), QStringLiteral("<"));

    // Read All in split mode: 128 blocks from each half, the upper one as AA.
    b.sim().clearTranscript();
    w->btnRead->click();
    const auto reads = b.sim().sentPackets();
    QCOMPARE(int(reads.size()), 256);
    QCOMPARE(reads[128], bytes({0x01, 0x40, 0x00, 0x02, 0x01, 0x00, 0xAA, 0xAB, 0x00, 0x00}));
    const Bytes grid = MemoryBench::imageOf(w);
    QCOMPARE(Bytes(grid.begin() + 32768, grid.end()), high->contents());
    QCOMPARE(Bytes(grid.begin(), grid.begin() + 32768), low->contents());

    // A failed Read Byte leaves the cell as it was.
    b.sim().injectFault(sim::SimI2cAdapter::Fault::NackAddress);
    w->grid().goTo(0x20);
    w->image().setByte(0x20, 0x99);
    w->btnReadOne->click();
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));
    QCOMPARE(w->image().byte(0x20), uint8_t(0x99));
}

void TestLargeMemory::gridOperationsInTheWindow()
{
    MemoryBench b;
    LargeMemoryWindow* w = b.open(QStringLiteral("mnu8Kx8"));
    // Fill to = size: the message, To corrected, nothing filled.
    w->edtFillFrom->setText(QStringLiteral("0010"));
    w->edtFillTo->setText(QStringLiteral("2000"));
    w->btnFill->click();
    QCOMPARE(b.services.messages.last(),
             QStringLiteral("The \"To hex address\" must be less than\n8192  (0x1FFF)"));
    QCOMPARE(b.services.messageKinds.last(), Services::BoxKind::Warning);
    QCOMPARE(w->edtFillTo->text(), QStringLiteral("1FFF"));
    w->edtFillTo->setText(QStringLiteral("00F"));
    w->btnFill->click();
    QCOMPARE(b.services.messages.last(), QStringLiteral("The \"From Address\"\nmust be less than\n\"To Address\""));
    QCOMPARE(b.services.messageKinds.last(), Services::BoxKind::Warning);
    // A fill value typed as one digit is padded when the edit is left.
    w->edtFillTo->setText(QStringLiteral("01F"));
    w->edtFillWith->setText(QStringLiteral("7"));
    w->edtFillWith->applyExitRule();
    QCOMPARE(w->edtFillWith->text(), QStringLiteral("07"));
    w->btnFill->click();
    QCOMPARE(w->image().byte(0x10), uint8_t(0x07));
    QCOMPARE(w->image().byte(0x1F), uint8_t(0x07));
    QCOMPARE(w->image().byte(0x20), uint8_t(0xFF));
    // An empty range edit is refused, not read as 0.
    const int messages = int(b.services.messages.size());
    w->edtFillFrom->clear();
    w->btnFill->click();
    QCOMPARE(int(b.services.messages.size()), messages + 1);

    // Copy past the end names the last address; the copy edits pad to 3 digits.
    w->edtCopyStart->setText(QStringLiteral("7"));
    w->edtCopyStart->applyExitRule();
    QCOMPARE(w->edtCopyStart->text(), QStringLiteral("007"));
    w->edtCopyEnd->setText(QStringLiteral("1FF8"));
    w->edtTargetStart->setText(QStringLiteral("010"));
    w->btnCopy->click();
    QCOMPARE(b.services.messages.last(),
             QStringLiteral("Copied block extends beyond the maximum EEPROM address.\n"
                            "Ending address must be less than 0x1FFF"));
    QCOMPARE(b.services.messageKinds.last(), Services::BoxKind::Warning);
    w->edtCopyEnd->setText(QStringLiteral("2005"));
    w->edtTargetStart->setText(QStringLiteral("000"));
    w->btnCopy->click();   // the source runs past the end
    QCOMPARE(b.services.messages.last().left(20), QStringLiteral("Copied block extends"));
    w->edtCopyEnd->setText(QStringLiteral("006"));
    w->btnCopy->click();
    QCOMPARE(b.services.messages.last(),
             QStringLiteral("Copy From \"Starting Address\" must be less than Copy From \"Ending Address\""));
    QCOMPARE(b.services.messageKinds.last(), Services::BoxKind::Warning);

    // Checkerboards: first row 55 / "U", second AA / ".".
    w->mnuCheckerboard->trigger();
    QCOMPARE(w->image().hexIndex(0).data().toString(), QStringLiteral("55"));
    QCOMPARE(w->image().textIndex(0).data().toString(), QStringLiteral("U"));
    QCOMPARE(w->image().hexIndex(0x1F).data().toString(), QStringLiteral("AA"));
    QCOMPARE(w->image().textIndex(0x1FFF).data().toString(), QStringLiteral("."));
    w->mnuInvCheckerboard->trigger();
    QCOMPARE(w->image().byte(0), uint8_t(0xAA));
    QCOMPARE(w->image().byte(0x1FF0), uint8_t(0x55));
    // Grid operations leave the changed flag alone.
    QVERIFY(!w->DataChanged());
}

// ---- files ------------------------------------------------------------------

void TestLargeMemory::files_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("bin") << "bin";
    QTest::newRow("hex") << "hex";
    QTest::newRow("mem") << "mem";
    QTest::newRow("csv") << "csv";
}

void TestLargeMemory::files()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    MemoryBench b;
    LargeMemoryWindow* a = b.open(QStringLiteral("mnu8Kx8"));
    const Bytes data = MemoryBench::pattern(8192, 3);
    a->image().setImage(data);
    a->image().setData(a->image().hexIndex(5), QStringLiteral("42"));
    QVERIFY(a->DataChanged());

    const QString path = dir.filePath(QStringLiteral("image.") + suffix);
    b.services.saveNames.enqueue(path);
    a->mnuEESaveAs->trigger();
    QCOMPARE(b.services.saveDialogs.last().title, QStringLiteral("Save EEPROM Data As"));
    QCOMPARE(b.services.saveDialogs.last().defaultSuffix, QStringLiteral("mem"));
    QVERIFY(QFile::exists(path));
    QVERIFY(!a->DataChanged());
    QCOMPARE(a->windowTitle(), QFileInfo(path).absoluteFilePath());

    // A read-only file opens in a fresh window of another class.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    LargeMemoryWindow* c = b.open(QStringLiteral("mnuRAM_64K_bit"));
    c->image().setData(c->image().hexIndex(0), QStringLiteral("00"));
    b.services.openNames.enqueue(path);
    c->mnuOpen->trigger();
    QCOMPARE(b.services.openDialogs.last().title, QStringLiteral("Open Data File"));
    Bytes want = data;
    want[5] = 0x42;
    QCOMPARE(MemoryBench::imageOf(c), want);
    QVERIFY(!c->DataChanged());
    QCOMPARE(c->windowTitle(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(c->image().textIndex(5).data().toString(), QStringLiteral("B"));
}

void TestLargeMemory::fileErrorsAndSettings()
{
    QTemporaryDir dir;
    MemoryBench b;
    LargeMemoryWindow* w = b.open(QStringLiteral("mnu4Kx8"));
    w->image().setByte(0, 0x12);

    // A HEX record past the last byte: the status text, the grid unchanged.
    const QString bad = dir.filePath(QStringLiteral("bad.hex"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(":10100000000102030405060708090A0B0C0D0E0F68\r\n:00000001FF\r\n");
    f.close();
    b.services.openNames.enqueue(bad);
    w->mnuOpen->trigger();
    QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QStringLiteral("Invalid Hex File Address"));
    QCOMPARE(b.colour(HtmlStatusBar::StatusPanelMessage), QStringLiteral("clRed"));
    QCOMPARE(w->image().byte(0), uint8_t(0x12));
    QCOMPARE(w->windowTitle(), QStringLiteral("4096 Byte (32768 bit) EEPROM"));

    // A record whose checksum is wrong (one data digit changed by hand) is
    // named by its line; an empty file is no image. Grid and caption stay.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* html;
    } refused[] = {
        {"sum.hex",
         ":10000000000102030405060708090A0B0C0D0E0F78\r\n:10001000000102030405060708090A0B0C0D0E1F68\r\n"
         ":00000001FF\r\n",
         "<P align=\"center\"><FONT color=\"clRed\"> Invalid Hex File (line 2)</FONT>"},
        {"empty.hex", QByteArray(), "<P align=\"center\"><FONT color=\"clRed\"> Invalid Hex File</FONT>"},
    };
    for (const auto& c : refused) {
        const QString name = dir.filePath(QLatin1String(c.name));
        QFile g(name);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(c.bytes);
        g.close();
        b.bar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
        b.services.openNames.enqueue(name);
        w->mnuOpen->trigger();
        QCOMPARE(b.bar().panelText(HtmlStatusBar::StatusPanelMessage), QLatin1String(c.html));
        QCOMPARE(w->image().byte(0), uint8_t(0x12));
        QCOMPARE(w->image().byte(1), uint8_t(0xFF));
        QCOMPARE(w->windowTitle(), QStringLiteral("4096 Byte (32768 bit) EEPROM"));
    }

    // A .mem file of a 64 KB part at A6, page 32, 12 ms: into a 4 KB window.
    Bytes image(65536, 0x33);
    const QByteArray mem = core::MemFileLarge::write(image, {0xA6, 12, 32}, core::MemFileLarge::Flavour::I2c);
    QCOMPARE(uint8_t(mem[22]), uint8_t(0xFF));
    QCOMPARE(uint8_t(mem[23]), uint8_t(0xFF));
    const QString memPath = dir.filePath(QStringLiteral("big.mem"));
    QFile m(memPath);
    QVERIFY(m.open(QIODevice::WriteOnly));
    m.write(mem);
    m.close();
    b.services.clear();
    b.services.openNames.enqueue(memPath);
    w->mnuOpen->trigger();
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("Data file bigger than device.")});
    QCOMPARE(MemoryBench::imageOf(w), Bytes(4096, 0x33));
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("A6"));
    QCOMPARE(w->cmbPageSize->currentText(), QStringLiteral("32"));
    QCOMPARE(w->spnWriteCycle->value(), 12);

    // The RAM window takes only the address.
    LargeMemoryWindow* r = b.open(QStringLiteral("mnuRAM_32K_bit"));
    b.services.openNames.enqueue(memPath);
    r->mnuOpen->trigger();
    QCOMPARE(r->cmbAddress->currentText(), QStringLiteral("A6"));

    // Saving a .mem from the EEPROM window writes its settings; a bare name
    // under "mem files" gets that extension.
    const QString saved = dir.filePath(QStringLiteral("plain"));
    b.services.saveNames.enqueue(saved);
    b.services.saveFilters.enqueue(3);
    QVERIFY(w->mnuEESaveAsClick());
    QFile s(saved + QStringLiteral(".mem"));
    QVERIFY(s.open(QIODevice::ReadOnly));
    const QByteArray back = s.readAll();
    QCOMPARE(back.size(), 26 + 4096);
    QCOMPARE(uint8_t(back[18]), uint8_t(0xA6));
    QCOMPARE(uint8_t(back[20]), uint8_t(12));
    QCOMPARE(uint8_t(back[22]), uint8_t(0x00));
    QCOMPARE(uint8_t(back[23]), uint8_t(0x10));
    QCOMPARE(uint8_t(back[24]), uint8_t(32));

    // A bare name saved with the "hex files" filter chosen is an Intel HEX
    // file with its extension; a typed extension still decides.
    b.services.saveNames.enqueue(dir.filePath(QStringLiteral("chosen")));
    b.services.saveFilters.enqueue(2);
    QVERIFY(w->mnuEESaveAsClick());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("chosen"))));
    QFile hex(dir.filePath(QStringLiteral("chosen.hex")));
    QVERIFY(hex.open(QIODevice::ReadOnly));
    QCOMPARE(hex.readLine(), QByteArray(":1000000033333333333333333333333333333333C0\r\n"));
    b.services.saveNames.enqueue(dir.filePath(QStringLiteral("typed.bin")));
    b.services.saveFilters.enqueue(2);
    QVERIFY(w->mnuEESaveAsClick());
    QFile raw(dir.filePath(QStringLiteral("typed.bin")));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), QByteArray(4096, 0x33));

    // Opening a file without an extension reads it as the chosen filter says.
    QFile bare(dir.filePath(QStringLiteral("bare")));
    QVERIFY(bare.open(QIODevice::WriteOnly));
    bare.write(":020010005AA5EF\r\n:00000001FF\r\n");
    bare.close();
    b.services.openNames.enqueue(bare.fileName());
    b.services.openFilters.enqueue(2);
    w->mnuOpen->trigger();
    QCOMPARE(w->image().byte(0x10), uint8_t(0x5A));
    QCOMPARE(w->image().byte(0x11), uint8_t(0xA5));
}

// ---- closing ----------------------------------------------------------------

void TestLargeMemory::saveChangesOnClose()
{
    QTemporaryDir dir;
    MemoryBench b;
    LargeMemoryWindow* a = b.open(QStringLiteral("mnu4Kx8"));
    LargeMemoryWindow* c = b.open(QStringLiteral("mnu4Kx8"));
    QPointer<LargeMemoryWindow> guardA(a), guardC(c);
    a->image().setData(a->image().hexIndex(1), QStringLiteral("5"));
    QVERIFY(a->DataChanged());
    QVERIFY(!c->DataChanged());

    // Saving the other window of the class leaves this one's flag set.
    b.services.saveNames.enqueue(dir.filePath(QStringLiteral("c.bin")));
    QVERIFY(c->mnuEESaveAsClick());
    QVERIFY(a->DataChanged());

    // Cancel: stays. Yes with the save dialog cancelled: stays.
    b.services.answers.clear();
    b.services.answers.enqueue(Services::Answer::Cancel);
    b.services.answers.enqueue(Services::Answer::Yes);
    a->mnuClose->trigger();
    QCoreApplication::processEvents();
    QVERIFY(guardA);
    a->mnuClose->trigger();
    QCoreApplication::processEvents();
    QVERIFY(guardA);
    QCOMPARE(b.services.questions.size(), 2);
    QCOMPARE(b.services.questions[0].text, QStringLiteral("Save changes?"));
    QVERIFY(b.services.questions[0].withCancel);
    QCOMPARE(a->image().byte(1), uint8_t(0x05));

    // Yes with a file: written, then closed.
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    b.services.answers.clear();
    b.services.answers.enqueue(Services::Answer::Yes);
    b.services.saveNames.enqueue(path);
    a->mnuClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guardA);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(uint8_t(f.readAll().at(1)), uint8_t(0x05));

    // No changes: closed without a question.
    b.services.clear();
    c->mnuClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guardC);
    QVERIFY(b.services.questions.isEmpty());
    QVERIFY(!b.frmMain->mnuCloseAll->isEnabled());
}

void TestLargeMemory::closeAllAndExitRespectCancel()
{
    MemoryBench b;
    LargeMemoryWindow* changed = b.open(QStringLiteral("mnu8Kx8"));
    QPointer<LargeMemoryWindow> keep(changed);
    b.open(QStringLiteral("mnuRAM_64K_bit"));
    LargeMemoryWindow* last = b.open(QStringLiteral("mnu16Kx8"));
    changed->image().setData(changed->image().textIndex(0), QStringLiteral("Z"));
    QVERIFY(changed->DataChanged());

    // Close All from another window: the changed one asks; Cancel keeps it.
    b.services.answers.clear();
    b.services.answers.enqueue(Services::Answer::Cancel);
    last->mnuCloseAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(b.children(), 1);
    QVERIFY(keep);
    QVERIFY(b.frmMain->mnuCloseAll->isEnabled());

    // Exit: Cancel keeps the program and the window.
    b.services.answers.clear();
    b.services.answers.enqueue(Services::Answer::Cancel);
    changed->mnuExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(keep);
    QCOMPARE(b.children(), 1);

    // No: everything goes.
    b.services.answers.clear();
    b.services.answers.enqueue(Services::Answer::No);
    changed->mnuCloseAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!keep);
    QCOMPARE(b.children(), 0);
    QVERIFY(!b.frmMain->mnuCloseAll->isEnabled());
}

// ---- Go-To ------------------------------------------------------------------

void TestLargeMemory::goTo()
{
    MemoryBench b;
    LargeMemoryWindow* a = b.open(QStringLiteral("mnu4Kx8"));
    LargeMemoryWindow* c = b.open(QStringLiteral("mnu8Kx8"));
    QPointer<LargeMemoryWindow> guardA(a);

    a->mnuGoto->trigger();
    memory::TfrmGoTo* dialog = memory::TfrmGoTo::current();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Go To Byte..."));
    QCOMPARE(dialog->edtNote->text(), QStringLiteral("Note: maximum address = 0x0FFF"));
    QTest::keyClicks(dialog->edtDecimal, QStringLiteral("5000"));
    QCOMPARE(b.services.messages.last(), QStringLiteral("Maximum address = 4095"));
    QCOMPARE(dialog->edtDecimal->text(), QStringLiteral("4095"));
    QCOMPARE(dialog->edtHex->text(), QStringLiteral("0FFF"));
    dialog->edtHex->clear();
    QTest::keyClicks(dialog->edtHex, QStringLiteral("123"));
    QCOMPARE(dialog->edtDecimal->text(), QStringLiteral("291"));
    dialog->OKBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!memory::TfrmGoTo::current());
    QCOMPARE(a->stgMemory->currentIndex().row(), 0x12);
    QCOMPARE(a->stgMemory->currentIndex().column(), 3);
    QCOMPARE(a->lblWordAddress->text(), QStringLiteral("0123"));
    QCOMPARE(c->stgMemory->currentIndex().isValid(), false);

    // Opened for a window that then closes: OK does nothing.
    a->mnuGoto->trigger();
    dialog = memory::TfrmGoTo::current();
    QTest::keyClicks(dialog->edtHex, QStringLiteral("20"));
    a->mnuClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guardA);
    dialog->OKBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!memory::TfrmGoTo::current());
    QCOMPARE(c->stgMemory->currentIndex().isValid(), false);
}

QTEST_MAIN(TestLargeMemory)
#include "test_large_memory.moc"
