// The small EEPROM and RAM windows against chip models on the simulated
// adapter: write all, read back and verify for every size, block-select
// addressing reaching every block, the byte operations' packets, failures
// in the middle, .mem files and closing with unsaved edits.

#include "small_bench.h"

#include "core/i2c_packets.h"
#include "core/memory_file_small.h"
#include "memory/grid_ops.h"

#include <QFile>
#include <QTemporaryDir>

using i2c::SmallMemoryWindow;

namespace {
const QString kOk = QStringLiteral("Transmission successful");
const QString kVerified = QStringLiteral("Verification Successful");
} // namespace

class TestSmallWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void byteOperations();
    void failuresInTheMiddle();
    void verifyNamesTheFirstDifference();
    void memFiles();
    void refusedFilesChangeNothing();
    void openFollowsTheChosenFilter();
    void unsavedEditsSurviveACancelledSave();
};

void TestSmallWindows::roundTrip_data()
{
    // item is the menu object name openSmall opens; part names the model in the part table.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("page");   // "" for RAM

    QTest::newRow("16 B EEPROM, byte writes") << "mnu16B" << "24C00" << "A0" << "1";
    QTest::newRow("128 B EEPROM") << "mnu1K" << "24C01" << "A2" << "8";
    QTest::newRow("256 B EEPROM at A6") << "mnu2K" << "24C02" << "A6" << "8";
    QTest::newRow("512 B EEPROM at A4") << "mnu4K" << "24C04" << "A4" << "16";
    QTest::newRow("1 KB EEPROM at A8") << "mnu8K" << "24C08" << "A8" << "16";
    QTest::newRow("2 KB EEPROM, eight blocks") << "mnu16K" << "24C16" << "A0" << "16";
    QTest::newRow("16 B RAM") << "mnuRAM_128_bit" << "RAM16" << "A8" << "";
    QTest::newRow("256 B RAM at A2") << "mnuRAM_2K_bit" << "PCF8570" << "A2" << "";
    QTest::newRow("512 B FRAM at AC") << "mnuRAM_4K_bit" << "FM24C04B" << "AC" << "";
    QTest::newRow("2 KB FRAM, eight blocks") << "mnuRAM_16K_bit" << "FM24C16B" << "A0" << "";
}

void TestSmallWindows::roundTrip()
{
    QFETCH(QString, item);
    QFETCH(QString, part);
    QFETCH(QString, address);
    QFETCH(QString, page);

    SmallBench b;
    const sim::SmallMemoryPart* info = sim::findSmallMemoryPart(part.toStdString());
    QVERIFY(info);
    // The address is parsed as hex, so "A6" gives 0xA6. The model gets it shifted right one bit,
    // 0x53.
    const uint8_t device = uint8_t(address.toUInt(nullptr, 16));
    std::shared_ptr<sim::MemoryTarget> chip;
    // info->ram chooses the model kind; only the EEPROM model takes the bench clock.
    if (info->ram)
        chip = sim::makeSmallRam(*info, device >> 1);
    else
        chip = sim::makeSmallEeprom(*info, b.clock, device >> 1);
    b.sim().attach(chip);

    auto* w = b.openSmall(item);
    QVERIFY(w);
    const int size = int(info->size);
    // The window's device size must equal the part table's.
    QCOMPARE(w->deviceSize(), size);
    SmallBench::select(w->cmbAddress, address);
    // RAM rows leave page empty because a RAM window has no page size to choose.
    if (!page.isEmpty())
        SmallBench::select(w->cmbPageSize, page);
    // Seeding the pattern with the size gives each row its own image.
    const Bytes image = MemoryBench::pattern(size_t(size), uint32_t(size));
    w->image().setImage(image);
    b.sim().clearTranscript();
    b.services.clear();

    QTest::mouseClick(w->btnWrite, Qt::LeftButton);
    QCOMPARE(b.status(), kOk);
    QCOMPARE(chip->contents(), image);
    // After Write All the progress panel has width 0 and its position ends at 100.
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
    QCOMPARE(b.bar().progressPosition(), 100);
    // One block per 256 bytes, at least one: 16 bytes give one block of 16, and 2048 give eight of
    // 256.
    const int blocks = std::max(1, size / 256);
    const int blockLength = std::min(size, 256);
    if (info->ram) {
        // One write per block, no waits.
        QCOMPARE(int(b.packets(0x00).size()), blocks);
        QVERIFY(b.services.sleeps.isEmpty());
    } else {
        const int p = page.toInt();
        // EEPROM takes one write per page with one 10 ms sleep after each; for example, 2048 / 16
        // = 128 for the 24C16.
        QCOMPARE(int(b.packets(0x00).size()), size / p);
        QCOMPARE(b.services.sleeps.size(), size / p);
        QVERIFY(std::all_of(b.services.sleeps.begin(), b.services.sleeps.end(), [](int ms) { return ms == 10; }));
    }

    w->image().fillAll(0x00);
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnRead, Qt::LeftButton);
    QCOMPARE(b.status(), kOk);
    QCOMPARE(w->image().imageCopy(), image);
    // One 10-byte read per block, each at its own device address.
    const auto reads = b.packets(0x40);
    QCOMPARE(int(reads.size()), blocks);
    for (int k = 0; k < blocks; ++k) {
        // Block k reads at the chosen address with bit 0 cleared, plus 2k. From A0, block 3 is A6,
        // and the read address sets bit 0. Bytes 4 and 5 give the block length high byte first, 00
        // 10 for 16 bytes.
        const uint8_t wk = uint8_t((device & 0xFE) + 2 * k);
        QCOMPARE(reads[size_t(k)], SmallBench::bytes({0x01, 0x40, 0x00, 0x01, blockLength >> 8, blockLength & 0xFF, wk,
                                                      wk | 1, 0x00, 0x00}));
    }

    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(b.status(), kVerified);
    // The model reports no protocol errors for any packet it received.
    QVERIFY(b.sim().protocolErrors().empty());
}

void TestSmallWindows::byteOperations()
{
    SmallBench b;
    auto ee = sim::makeSmallEeprom(*sim::findSmallMemoryPart("24C04"), b.clock, 0x52);   // A4, A6
    b.sim().attach(ee);
    // The value is set straight on the model so Read One has something to fetch.
    ee->setByte(0x1FF, 0x3C);
    auto* w = b.openSmall(QStringLiteral("mnu4K"));
    SmallBench::select(w->cmbAddress, QStringLiteral("A4"));
    b.sim().clearTranscript();

    // Byte 0x1FF lies in the second block: write address A6, word FF.
    w->grid().goTo(0x1FF);
    QCOMPARE(w->lblWordAddress->text(), QStringLiteral("1FF"));
    QTest::mouseClick(w->btnReadOne, Qt::LeftButton);
    // Read One asks for length 00 01: write address A6, read address A7 and a single word byte FF,
    // one byte shorter than a block read.
    QCOMPARE(b.sim().sentPackets().back(), SmallBench::bytes({0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0xA6, 0xA7, 0xFF}));
    QCOMPARE(w->image().byte(0x1FF), uint8_t(0x3C));
    // The text column shows 0x3C as the character '<'.
    QCOMPARE(w->image().textIndex(0x1FF).data().toString(), QStringLiteral("<"));

    w->image().setByte(0x1FF, 0x5A);
    QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
    // writeBytePacket takes device, word and value.
    QCOMPARE(b.sim().sentPackets().back(), core::i2c::writeBytePacket(0xA6, 0xFF, 0x5A));
    QCOMPARE(ee->byte(0x1FF), uint8_t(0x5A));
    QCOMPARE(b.status(), kOk);

    // The RAM window writes its byte with its own packet.
    auto ram = sim::makeSmallRam(*sim::findSmallMemoryPart("FM24C08B"), 0x54);   // A8 ... AE
    b.sim().attach(ram);
    auto* r = b.openSmall(QStringLiteral("mnuRAM_8K_bit"));
    SmallBench::select(r->cmbAddress, QStringLiteral("A8"));
    r->grid().goTo(0x2F5);
    r->image().setByte(0x2F5, 0x77);
    QTest::mouseClick(r->btnWriteOne, Qt::LeftButton);
    // Block 2 of a window at A8 gives device AC = A8 + 4, followed by word F5 and the value 77.
    QCOMPARE(b.sim().sentPackets().back(), SmallBench::bytes({0x01, 0x00, 0x00, 0x02, 0xAC, 0xF5, 0x77}));
    QCOMPARE(ram->byte(0x2F5), uint8_t(0x77));

    // A short reply shows nothing and is no success.
    r->image().setByte(0x2F5, 0x00);
    b.sim().injectFault(sim::SimI2cAdapter::Fault::ShortReply, 1);
    QTest::mouseClick(r->btnReadOne, Qt::LeftButton);
    QCOMPARE(r->image().byte(0x2F5), uint8_t(0x00));
    // The failed reply leaves the byte at 0, and the status reports no hardware.
    QCOMPARE(b.status(), QStringLiteral("Hardware Not Detected"));
}

void TestSmallWindows::failuresInTheMiddle()
{
    SmallBench b;
    auto ee = sim::makeSmallEeprom(*sim::findSmallMemoryPart("24C01"), b.clock, 0x50);
    b.sim().attach(ee);
    auto* w = b.openSmall(QStringLiteral("mnu1K"));
    w->image().setImage(MemoryBench::pattern(128, 9));
    b.services.clear();

    // The third page is refused: Write All ends there with the chip's status.
    auto hook = b.services.sleepHook;
    // The wrapper keeps the original hook's bookkeeping. After the second page's wait it arms a
    // NackData fault, so the third page is refused.
    b.services.sleepHook = [&](int ms) {
        hook(ms);
        if (b.services.sleeps.size() == 2)
            b.sim().injectFault(sim::SimI2cAdapter::Fault::NackData, 0);
    };
    QTest::mouseClick(w->btnWrite, Qt::LeftButton);
    // The original hook is put back so no later step arms the fault.
    b.services.sleepHook = hook;
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
    // No sleep follows the refused page, so two sleeps stand against three writes.
    QCOMPARE(b.services.sleeps.size(), 2);
    QCOMPARE(int(b.packets(0x00).size()), 3);
    // The progress panel is hidden after a failure too.
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);

    // A reply lost on the first of two blocks: the second block is still
    // shown, the first keeps its rows, and the outcome is no success.
    auto ram = sim::makeSmallRam(*sim::findSmallMemoryPart("FM24C04B"), 0x50);
    b.sim().attach(ram);
    // 0x66 on the model tells shown bytes apart from the window's 0xFF.
    ram->fill(0x66);
    auto* r = b.openSmall(QStringLiteral("mnuRAM_4K_bit"));
    b.sim().injectFault(sim::SimI2cAdapter::Fault::ShortReply, 100);
    QTest::mouseClick(r->btnRead, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Hardware Not Detected"));
    // Block 0 keeps the window's 0xFF while block 1 shows the chip's 0x66, so reading went on
    // after the failed block.
    QCOMPARE(r->image().byte(0), uint8_t(0xFF));
    QCOMPARE(r->image().byte(0x100), uint8_t(0x66));
    // The window is not left busy after the failure.
    QVERIFY(!r->busy());

    // A failed send stops Write All before any other traffic.
    b.sim().clearTranscript();
    b.sim().injectFault(sim::SimI2cAdapter::Fault::ShortSend, 10);
    QTest::mouseClick(r->btnWrite, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Hardware Not Detected"));
    // A failed first send means the model received no data bytes at all.
    QCOMPARE(ram->bytesWritten(), size_t(0));
}

void TestSmallWindows::verifyNamesTheFirstDifference()
{
    SmallBench b;
    auto ram = sim::makeSmallRam(*sim::findSmallMemoryPart("RAM128"), 0x54);
    b.sim().attach(ram);
    const Bytes image = MemoryBench::pattern(128, 5);
    for (size_t i = 0; i < image.size(); ++i)
        ram->setByte(i, image[i]);
    // Byte 0x41 is inverted on the chip so it alone differs.
    ram->setByte(0x41, uint8_t(image[0x41] ^ 0xFF));
    auto* w = b.openSmall(QStringLiteral("mnuRAM_1K_bit"));
    w->image().setImage(image);
    b.services.clear();
    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Verification Error"));
    // A single message names the first differing address and the image's value as two hex digits.
    QCOMPARE(b.services.messages.size(), 1);
    QVERIFY(b.services.messages[0].startsWith(QStringLiteral("Device failed Verify at Address 0x41")));
    QVERIFY(b.services.messages[0].contains(QStringLiteral("Correct value=0x") + memory::hexText(image[0x41], 2)));
    // Exactly 128 bytes asked for.
    QCOMPARE(b.packets(0x40).back(), SmallBench::bytes({0x01, 0x40, 0x00, 0x01, 0x00, 0x80, 0xA8, 0xA9, 0x00, 0x00}));
}

void TestSmallWindows::memFiles()
{
    SmallBench b;
    QTemporaryDir dir;
    auto* ee = b.openSmall(QStringLiteral("mnu2K"));
    // These choices go into the record: address A2, page 16 and write cycle 10 give a2 10 0a 00
    // after the signature.
    SmallBench::select(ee->cmbAddress, QStringLiteral("A2"));
    SmallBench::select(ee->cmbPageSize, QStringLiteral("16"));
    ee->spnWriteCycle->setValue(10);
    const Bytes image = MemoryBench::pattern(256, 3);
    ee->image().setImage(image);
    const QString name = dir.filePath(QStringLiteral("image.mem"));
    b.services.saveNames.enqueue(name);
    // mnuSaveAsClick returns true once the file is written.
    QVERIFY(ee->mnuSaveAsClick());
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // 24 header bytes plus 256 data bytes.
    QCOMPARE(file.size(), 280);
    QCOMPARE(file.left(24), QByteArray("DrumvaleSmallEE256") + QByteArray::fromHex("a2100a000001"));
    // The window title becomes the saved file's absolute path.
    QCOMPARE(ee->windowTitle(), QFileInfo(name).absoluteFilePath());

    // A RAM window takes the address only; its own file carries 0 for page
    // and time, which an EEPROM window reads as page 8 and time 0.
    auto* ram = b.openSmall(QStringLiteral("mnuRAM_2K_bit"));
    b.services.openNames.enqueue(name);
    // A RAM window opens an EEPROM window's record and takes its image and address.
    ram->mnuOpenClick();
    QCOMPARE(ram->image().imageCopy(), image);
    QCOMPARE(ram->cmbAddress->currentText(), QStringLiteral("A2"));
    SmallBench::select(ram->cmbAddress, QStringLiteral("AA"));
    const QString ramName = dir.filePath(QStringLiteral("ram.mem"));
    b.services.saveNames.enqueue(ramName);
    QVERIFY(ram->mnuSaveAsClick());
    auto* ee2 = b.openSmall(QStringLiteral("mnu2K"));
    ee2->spnWriteCycle->setValue(25);
    b.services.openNames.enqueue(ramName);
    ee2->mnuOpenClick();
    QCOMPARE(ee2->cmbAddress->currentText(), QStringLiteral("AA"));
    // The write cycle was set to 25 first, so the 0 shows that the file's value replaces the
    // control's.
    QCOMPARE(ee2->cmbPageSize->currentText(), QStringLiteral("8"));
    QCOMPARE(ee2->spnWriteCycle->value(), 0);

    // A 2 KB window lists only A0: an A2 file leaves the address as it was.
    auto* big = b.openSmall(QStringLiteral("mnu16K"));
    b.services.openNames.enqueue(name);
    big->mnuOpenClick();
    // A2 is not in this window's list, so A0 stays.
    QCOMPARE(big->cmbAddress->currentText(), QStringLiteral("A0"));
    QCOMPARE(big->image().byte(0xFF), image[0xFF]);
    // Only the file's 256 bytes are taken. From 0x100 on the window keeps its 0xFF, as for a
    // smaller record in a larger device.
    QCOMPARE(big->image().byte(0x100), uint8_t(0xFF));
}

void TestSmallWindows::refusedFilesChangeNothing()
{
    SmallBench b;
    QTemporaryDir dir;
    auto* w = b.openSmall(QStringLiteral("mnu4K"));
    // 0x12 marks bytes that no refused file may change; the caption must stay too.
    w->image().fillAll(0x12);
    const QString caption = w->windowTitle();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;   // box text, or "" for a status text
        const char* status;
    };
    // The first 100 bytes of a 536-byte record: a whole header with its data cut off.
    QByteArray shortMem = core::MemFileSmall::write(Bytes(512, 0), {}).left(100);
    // 26 zero bytes then 4096 'x'. Bytes 22 and 23 become 00 10, a size field of 0x1000 = 4096,
    // which gives Invalid Mem File.
    QByteArray largeMem = QByteArray(26, '\0') + QByteArray(4096, 'x');
    largeMem[22] = 0x00;
    largeMem[23] = 0x10;
    const QList<Case> cases{
        {"short.mem", shortMem, "Read beyond end of file", ""},
        {"tiny.mem", QByteArray(10, 'a'), "Read beyond end of file", ""},
        {"large.mem", largeMem, "Invalid Mem File", ""},
        {"bad.hex", QByteArray(":10000000ZZ\r\n"), "", "Invalid Hex File"},
        {"far.hex", QByteArray(":10020000000102030405060708090A0B0C0D0E0F76\r\n:00000001FF\r\n"), "",
         "Invalid Hex File Address"},
        // The checksum of the second record is wrong: the line is named.
        {"sum.hex",
         QByteArray(":10000000000102030405060708090A0B0C0D0E0F78\r\n:10001000000102030405060708090A0B0C0D0E0F69\r\n"),
         "", "Invalid Hex File (line 2)"},
        {"empty.hex", QByteArray(), "", "Invalid Hex File"},
    };
    for (const Case& c : cases) {
        const QString name = dir.filePath(QLatin1String(c.name));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        b.services.clear();
        b.services.openNames.enqueue(name);
        w->mnuOpenClick();
        // .mem errors come as a message box; hex errors set the status text and show no box.
        if (*c.message) {
            QCOMPARE(b.services.messages, QStringList{QLatin1String(c.message)});
        } else {
            QVERIFY(b.services.messages.isEmpty());
            QCOMPARE(b.status(), QLatin1String(c.status));
        }
        // Each refused file leaves every byte at 0x12.
        QVERIFY(std::all_of(w->image().image().begin(), w->image().image().end(), [](uint8_t v) { return v == 0x12; }));
        QCOMPARE(w->windowTitle(), caption);
    }
    // A file that cannot be opened.
    b.services.clear();
    // A name in the temporary directory that was never created.
    b.services.openNames.enqueue(dir.filePath(QStringLiteral("missing.mem")));
    w->mnuOpenClick();
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("Failed to open or create file")});
}

// A file whose extension the filter does not offer is read as the entry
// chosen in the dialog says, as Save As wrote it: b.txt saved under "bin
// files" is a raw image when opened under "bin files" again, although the
// window's open dialog defaults to "hex".
void TestSmallWindows::openFollowsTheChosenFilter()
{
    SmallBench b;
    QTemporaryDir dir;
    auto* w = b.openSmall(QStringLiteral("mnu2K"));
    w->image().fillAll(0x00);
    w->image().setByte(0x00, 0x3C);
    w->image().setByte(0x01, 0xC3);
    w->image().setByte(0xFF, 0x7E);
    const QString name = dir.filePath(QStringLiteral("b.txt"));
    b.services.saveNames.enqueue(name);
    // Filter index 1 makes Save As write a raw image despite the .txt name.
    b.services.saveFilters.enqueue(1);
    QVERIFY(w->mnuSaveAsClick());
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // A raw image is 256 bytes with no header.
    QCOMPARE(raw.size(), 256);
    QCOMPARE(raw.left(3), QByteArray("\x3C\xC3\x00", 3));
    QCOMPARE(raw.right(1), QByteArray("\x7E"));

    w->image().fillAll(0x12);
    b.services.clear();
    // The status is cleared so the empty status after Open shows that a successful raw read sets
    // none.
    b.bar().setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    b.services.openNames.enqueue(name);
    b.services.openFilters.enqueue(1);
    w->mnuOpenClick();
    QCOMPARE(b.status(), QString());
    QVERIFY(b.services.messages.isEmpty());
    QCOMPARE(w->image().byte(0x00), uint8_t(0x3C));
    QCOMPARE(w->image().byte(0x01), uint8_t(0xC3));
    // Byte 2 returns from 0x12 to 0, so every byte came from the file.
    QCOMPARE(w->image().byte(0x02), uint8_t(0x00));
    QCOMPARE(w->image().byte(0xFF), uint8_t(0x7E));
    QCOMPARE(w->windowTitle(), QFileInfo(name).absoluteFilePath());

    // Under "hex files" the same file is read as Intel HEX, which it is not.
    w->image().fillAll(0x12);
    b.services.openNames.enqueue(name);
    b.services.openFilters.enqueue(2);
    w->mnuOpenClick();
    QCOMPARE(b.status(), QStringLiteral("Invalid Hex File"));
    // The refused hex read leaves the image as it was.
    QCOMPARE(w->image().byte(0x00), uint8_t(0x12));
}

void TestSmallWindows::unsavedEditsSurviveACancelledSave()
{
    SmallBench b;
    auto* w = b.openSmall(QStringLiteral("mnu1K"));
    // Entering "7" at hex index 3 must mark the window as changed.
    QVERIFY(w->image().setData(w->image().hexIndex(3), QStringLiteral("7")));
    QVERIFY(w->DataChanged());
    // QPointer turns null once the window is deleted, which tells whether a close went through.
    QPointer<SmallMemoryWindow> alive(w);
    // Yes, then the save dialog is cancelled: the window stays.
    b.services.answers.enqueue(Services::Answer::Yes);
    w->mnuCloseClick();
    // Pending events run here, so a deferred delete queued by the close would take effect before
    // the check.
    QCoreApplication::processEvents();
    QVERIFY(alive);
    // Only one question is asked, and its text is checked.
    QCOMPARE(b.services.questions.size(), 1);
    QCOMPARE(b.services.questions[0].text, QStringLiteral("Save changes?"));
    // Close All asks too; No lets it go.
    b.services.answers.enqueue(Services::Answer::No);
    w->mnuCloseAllClick();
    // Pending deferred deletes are delivered so the windows Close All let go are gone before
    // counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No windows are left on the bench.
    QCOMPARE(b.children(), 0);
    QVERIFY(!alive);
}

// QTEST_MAIN creates the application object the windows need.
QTEST_MAIN(TestSmallWindows)
#include "test_small_windows.moc"
