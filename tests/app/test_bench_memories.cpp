// Every memory window of both programs' Device menus finds, where it starts
// on the simulated bench (its adapter chosen in the Options menu), a chip of
// the kind it drives: a pattern written with Write All reads back byte for
// byte. A window that finds a part of another size or word-address width
// reads back something else.
#include "app/sim_bench.h"
#include "memory/memory_window.h"
#include "shell/i2c/frm_main.h"
#include "shell/spi/frm_main.h"
#include "sim/spi_memories.h"
#include "spi/flash/frm_large_flash.h"
#include "widgets/fake_services.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Neither 0x00 nor 0xFF, and different in every 256-byte page, so that a
// write that lands in another page or wraps early reads back wrong.
std::vector<uint8_t> pattern(int size)
{
    std::vector<uint8_t> p(size_t(size > 0 ? size : 0));
    // Each byte is 0x11 plus a remainder below 0xEE, so it lies in 0x11..0xFE and is never 0x00 or
    // 0xFF. The i / 256 term shifts each page by one. For example, byte 0 is 0x11, while byte 256
    // is 0x11 + (1792 + 1) % 238 = 0x11 + 127 = 0x90.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t(0x11 + (i * 7 + i / 256) % 0xEE);
    return p;
}

QString firstDifference(const std::vector<uint8_t>& wrote, const std::vector<uint8_t>& read)
{
    // A short read is reported before the loop, so the loop never indexes past the end of `read`.
    // A longer read passes, because only the first wrote.size() bytes are compared.
    if (read.size() < wrote.size())
        return QStringLiteral("read %1 of %2 bytes").arg(read.size()).arg(wrote.size());
    // Only the first mismatch is reported: its offset in five hex digits and both bytes in two, as
    // in "0x00100: wrote 90, read 11".
    for (size_t i = 0; i < wrote.size(); ++i)
        if (wrote[i] != read[i])
            return QStringLiteral("0x%1: wrote %2, read %3")
                .arg(i, 5, 16, QLatin1Char('0'))
                .arg(wrote[i], 2, 16, QLatin1Char('0'))
                .arg(read[i], 2, 16, QLatin1Char('0'));
    // An empty string means every written byte read back; callers compare it with QString().
    return {};
}

void settle(usbkit::SimKit& kit)
{
    // Drains the simulated kit's pending work, then runs a few event-loop passes so that signals
    // the drained work queued are handled before the test looks.
    kit.drain();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void chooseAdapter(AdapterMainWindow& main, usbkit::SimKit& kit, const QString& serial)
{
    // Matches the item whose "caption" property is exactly "SN " plus the serial; the first match
    // is triggered and the search ends.
    for (QAction* a : main.usbLink().adapterItems())
        if (a->property("caption").toString() == QStringLiteral("SN ") + serial) {
            a->trigger();
            settle(kit);
            return;
        }
    // QFAIL leaves only this helper; the caller goes on, with the failure already recorded.
    QFAIL(qPrintable(QStringLiteral("no adapter SN %1").arg(serial)));
}

// Opens the Device-menu item, writes the pattern with Write All and reads
// it back: with Read All into a cleared grid, or, for a flash window, which
// programs from a file and reads nothing into a grid, from the part on the
// slave select `flashLine` of `flashAdapter`.
void writeAndReadBack(AdapterMainWindow& main, usbkit::SimKit& kit, FakeServices& services, const QString& item,
                      sim::SimSpiAdapter* flashAdapter = nullptr, int flashLine = 0)
{
    // launch gives the memory window the item opens, or null, which fails here.
    QWidget* window = main.launch(item);
    QVERIFY(window);
    settle(kit);
    if (auto* memory = qobject_cast<i2c::MemoryWindow*>(window)) {
        const std::vector<uint8_t> wrote = pattern(memory->deviceSize());
        // At least 16 bytes are required, so a window reporting a zero or tiny size fails instead
        // of comparing nothing.
        QVERIFY(wrote.size() >= 16);
        memory->image().setImage(wrote);
        window->findChild<QPushButton*>(QStringLiteral("btnWrite"))->click();
        // The grid is refilled with 0xFF before Read All. The pattern has no 0xFF, so any byte the
        // read leaves untouched shows as a difference.
        memory->image().fillAll(0xFF);
        window->findChild<QPushButton*>(QStringLiteral("btnRead"))->click();
        // Any message box the program raised during the write or read is recorded by the fake
        // services and fails the test.
        QCOMPARE(services.messages, QStringList());
        QCOMPARE(firstDifference(wrote, memory->image().imageCopy()), QString());
        return;
    }
    // A window that is not a memory window must be a flash window, and the caller must have passed
    // the adapter whose part it checks.
    auto* flash = qobject_cast<spi::TfrmLargeFlash*>(window);
    QVERIFY(flash && flashAdapter);
    QTemporaryDir dir;
    // The 1000 pattern bytes span pages 0 to 3, so a write that wraps within a page shows up.
    const std::vector<uint8_t> wrote = pattern(1000);
    QFile file(dir.filePath(QStringLiteral("image.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(wrote.data()), qint64(wrote.size()));
    file.close();
    flash->setFile(file.fileName());
    flash->btnWrite->click();
    QCOMPARE(services.messages, QStringList());
    // The simulated part on the chosen slave select must be an SPI memory of the Flash kind.
    auto part = std::dynamic_pointer_cast<sim::SpiMemory>(flashAdapter->target(flashLine));
    QVERIFY(part);
    QCOMPARE(part->part().kind, sim::SpiMemoryKind::Flash);
    std::vector<uint8_t> read = part->contents();
    // The part's contents are cut to the written length. If the part is smaller, resize pads with
    // 0x00, which the pattern never holds, so a short part fails.
    read.resize(wrote.size());
    QCOMPARE(firstDifference(wrote, read), QString());
}

void isolateSettings()
{
    // The directory is static, so it and the settings paths pointing into it last for every test
    // function of the run.
    static QTemporaryDir store;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
}

} // namespace

class TestBenchMemories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { isolateSettings(); }

    void i2cMemoryWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("adapter");
        const char* small = "5IM4";    // 24C16
        const char* ram = "5IM5";      // FM24C16B
        const char* largeRam = "5IM6"; // FM24V05, PCA34C02
        const char* main = "5IM1";     // 24C512, PCA24S08
        const struct {
            const char* item;
            const char* adapter;
        } rows[] = {
            {"mnu16B", small},          {"mnu1K", small},           {"mnu2K", small},
            {"mnu4K", small},           {"mnu8K", small},           {"mnu16K", small},
            {"mnuPCA34C02", largeRam},  {"mnuPCA24S08", main},      {"mnu4Kx8", main},
            {"mnu8Kx8", main},          {"mnu16Kx8", main},         {"mnu32Kx8", main},
            {"mnu64Kx8", main},         {"mnuRAM_128_bit", ram},    {"mnuRAM_1K_bit", ram},
            {"mnuRAM_2K_bit", ram},     {"mnuRAM_4K_bit", ram},     {"mnuRAM_8K_bit", ram},
            {"mnuRAM_16K_bit", ram},    {"mnuRAM_32K_bit", largeRam}, {"mnuRAM_64K_bit", largeRam},
            {"mnuRAM_128K_bit", largeRam}, {"mnuRAM_256K_bit", largeRam}, {"mnuRAM_512K_bit", largeRam},
        };
        for (const auto& r : rows)
            QTest::newRow(r.item) << QString::fromLatin1(r.item) << QString::fromLatin1(r.adapter);
    }
    void i2cMemoryWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, adapter);
        app::I2cBench bench;
        bench.plug();
        FakeServices services;
        // Each program sleep advances the bench's simulated clock by that many ms, with a negative
        // value counted as 0, so waits cost no real time.
        services.sleepHook = [&bench](int ms) { bench.clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); };
        // Every question the program asks is answered No.
        services.defaultAnswer = Services::Answer::No;
        i2c::TfrmMain main(bench.kit, services);
        // Drops the wait for the first attach, so the adapters are listed at once.
        main.usbLink().setFirstAttachWaitMs(0);
        main.FormShow();
        settle(bench.kit);
        chooseAdapter(main, bench.kit, adapter);
        writeAndReadBack(main, bench.kit, services, item);
    }

    void spiMemoryWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<int>("line");
        const char* memories = "5IM3";  // 25xx040A on SSN0, 25xx8M on SSN1
        const char* main = "5IM2";      // M25P128 on SSN0, 25xx512 on SSN1
        const struct {
            const char* item;
            const char* adapter;
            int line;
        } rows[] = {
            {"mnu16Byte", memories, 0}, {"mnu1K", memories, 0},    {"mnu2K", memories, 0},
            {"mnu4K", memories, 0},     {"mnu8K", main, 1},        {"mnu16K", main, 1},
            {"mnu4Kx8", main, 1},       {"mnu8Kx8", main, 1},      {"mnu16Kx8", main, 1},
            {"mnu32Kx8", main, 1},      {"mnu64Kx8", main, 1},     {"mnu128k", memories, 1},
            {"mnu256k", memories, 1},   {"mnu512k", memories, 1},  {"mnu1M", memories, 1},
            {"mnu2M", main, 0},         {"mnu4M", main, 0},        {"N8Mx864Mb1", main, 0},
            {"N16Mx8128Mb1", main, 0},
        };
        for (const auto& r : rows)
            QTest::newRow(r.item) << QString::fromLatin1(r.item) << QString::fromLatin1(r.adapter) << r.line;
    }
    void spiMemoryWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, adapter);
        QFETCH(int, line);
        app::SpiBench bench;
        bench.plug();
        FakeServices services;
        services.sleepHook = [&bench](int ms) { bench.clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); };
        services.defaultAnswer = Services::Answer::No;
        spi::TfrmMain main(bench.kit, services);
        main.usbLink().setFirstAttachWaitMs(0);
        main.FormShow();
        settle(bench.kit);
        chooseAdapter(main, bench.kit, adapter);
        // `line` indexes this table (0 to 2); the data rows use only 0 and 1.
        QAction* lines[] = {main.mnuSSN0, main.mnuSSN1, main.mnuSSN2};
        lines[line]->trigger();
        // "5IM2" selects the bench's main adapter and any other serial selects the memory adapter;
        // this must agree with the serials in spiMemoryWindows_data.
        sim::SimSpiAdapter* chosen = adapter == QLatin1String("5IM2") ? bench.adapter.get() : bench.memoryAdapter.get();
        writeAndReadBack(main, bench.kit, services, item, chosen, line);
    }
};

QTEST_MAIN(TestBenchMemories)
#include "test_bench_memories.moc"
