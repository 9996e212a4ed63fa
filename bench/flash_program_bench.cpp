// Programming and verifying a whole 16 MB flash from a file through the real
// flash window, SPI main window, link and simulated adapter, with the
// program's waits counted in virtual time.
//
//   FlashProgram16MB/64    Write All with 64-byte pages (262 144 page packets)
//   FlashProgram16MB/256   Write All with 256-byte pages (65 536 page packets)
//   FlashVerify16MB        Verify, 65 536 reads of 256 bytes
//
// Counters:
//   host_us_per_page   wall time of the run per page: the program's own work
//                      plus the simulated adapter and flash, which stand in
//                      for the USB round trips
//   wait_us_per_page   the page's specified wait (the window's write time)
//   host_share_pct     host_us_per_page as a share of wait_us_per_page (goal < 2)
//   rss_growth_MB      resident memory after the run minus before it (the file
//                      is streamed: goal about 0)
//   progress_updates   how often the progress panel changed (goal <= 101)
//   waits_s            sum of the specified waits (virtual)
//   bus_and_usb_s      simulated SPI bus time plus the USB time of a full-speed adapter as the simulated adapter
//                      counts it (0.5 ms a transfer and 50 us a 64-byte packet)
//   predicted_s        predicted wall time: the waits, the simulated SPI bus
//                      time, the USB time and the host time measured here

#include "sim/sim_spi_adapter.h"
#include "sim/spi_memories.h"
#include "spi/flash/frm_large_flash.h"
#include "shell/spi/frm_main.h"
#include "usbkit/sim_kit.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

constexpr qint64 kSize = 16 * 1024 * 1024;
// A full-speed adapter: a synchronous transfer waits about half a 1 ms frame,
// and a 64-byte packet takes about 50 us on the wire.
constexpr uint64_t kUsbPerTransferUs = 500;
constexpr uint64_t kUsbPerPacketUs = 50;

// No boxes, no real sleeps: the simulated clock moves instead.
class BenchServices : public Services {
public:
    sim::VirtualClock* clock = nullptr;
    qint64 waitedMs = 0;
    void message(const QString&, const QString&) override {}
    Answer question(const QString&, const QString&, bool) override { return Answer::No; }
    QString openFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    QString saveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    int execDialog(QDialog&) override { return QDialog::Rejected; }
    void sleep(int ms) override
    {
        waitedMs += ms;
        if (clock && ms > 0)
            clock->advanceMs(uint64_t(ms));
    }
    qint64 nowMs() override { return clock ? qint64(clock->nowUs() / 1000) : 0; }
};

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Rig {
    QTemporaryDir dir;
    QString file;
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    BenchServices services;
    std::shared_ptr<sim::SimSpiAdapter> adapter;
    std::shared_ptr<sim::SpiMemory> flash;
    std::unique_ptr<spi::TfrmMain> main;
    spi::TfrmLargeFlash* window = nullptr;
    int progressUpdates = 0;

    Rig()
    {
        file = dir.filePath(QStringLiteral("image16m.bin"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the image");
        std::mt19937 gen(1);
        QByteArray chunk(1 << 20, '\0');
        for (qint64 written = 0; written < kSize; written += chunk.size()) {
            for (auto& c : chunk)
                c = char(gen());
            f.write(chunk);
        }
        f.close();
        services.clock = &clock;
        adapter = std::make_shared<sim::SimSpiAdapter>(clock, 0x1000, "BNCH");
        flash = sim::makeSpiMemory("M25P128", clock);
        adapter->attach(0, flash);
        // The transcript is the bench's, not the program's: off, so that
        // memory shows what the program holds.
        adapter->setTranscriptEnabled(false);
        adapter->setUsbTiming(kUsbPerTransferUs, kUsbPerPacketUs);
        usbkit::DeviceInfo info;
        info.vendorId = 0x18E4;
        info.productId = 0x1000;
        kit.plug(adapter, info);
        main = std::make_unique<spi::TfrmMain>(kit, services);
        main->FormShow();
        kit.drain();
        QCoreApplication::processEvents();
        window = qobject_cast<spi::TfrmLargeFlash*>(main->launch(QStringLiteral("N16Mx8128Mb1")));
        window->setFile(file);
        auto* bar = main->pnlStatusBar().findChild<QProgressBar*>();
        QObject::connect(bar, &QProgressBar::valueChanged, [this] { ++progressUpdates; });
    }
    ~Rig()
    {
        main.reset();
        kit.stop();
    }
};

void report(benchmark::State& state, Rig& rig, qint64 pages, double hostMs, double rssBefore, uint64_t virtualUs,
            qint64 waitPerPageMs)
{
    const double busAndUsbS = double(virtualUs) / 1e6 - double(rig.services.waitedMs) / 1000.0;
    state.counters["bus_and_usb_s"] = busAndUsbS;
    const double hostUsPerPage = hostMs * 1000.0 / double(pages);
    state.counters["host_us_per_page"] = hostUsPerPage;
    state.counters["wait_us_per_page"] = double(waitPerPageMs) * 1000.0;
    state.counters["host_share_pct"] = waitPerPageMs > 0 ? 100.0 * hostUsPerPage / (double(waitPerPageMs) * 1000.0) : 0;
    state.counters["rss_growth_MB"] = residentMB() - rssBefore;
    state.counters["progress_updates"] = rig.progressUpdates;
    state.counters["waits_s"] = double(rig.services.waitedMs) / 1000.0;
    state.counters["predicted_s"] = double(virtualUs) / 1e6 + hostMs / 1000.0;
}

void FlashProgram16MB(benchmark::State& state)
{
    const int page = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Rig rig;
        rig.window->cmbPageSize->setCurrentText(QString::number(page));
        rig.flash->fill(0xFF);
        const double rssBefore = residentMB();
        const uint64_t startUs = rig.clock.nowUs();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        rig.window->btnWrite->click();
        const double hostMs = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const bool ok = rig.main->pnlStatusBar().panelPlainText(0) == QStringLiteral("SPI Transmission Complete");
        const qint64 pages = kSize / page;
        report(state, rig, pages, hostMs, rssBefore, rig.clock.nowUs() - startUs, 5);
        state.counters["ok"] = ok ? 1 : 0;
        state.ResumeTiming();
    }
}
BENCHMARK(FlashProgram16MB)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

void FlashVerify16MB(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Rig rig;
        rig.window->cmbPageSize->setCurrentText(QStringLiteral("256"));
        rig.window->btnWrite->click();
        rig.progressUpdates = 0;
        rig.services.waitedMs = 0;
        const double rssBefore = residentMB();
        const uint64_t startUs = rig.clock.nowUs();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        rig.window->btnVerify->click();
        const double hostMs = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const bool ok = rig.main->pnlStatusBar().panelPlainText(0) == QStringLiteral("Verification Successful");
        report(state, rig, kSize / 256, hostMs, rssBefore, rig.clock.nowUs() - startUs, 0);
        state.counters["ok"] = ok ? 1 : 0;
        state.ResumeTiming();
    }
}
BENCHMARK(FlashVerify16MB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
