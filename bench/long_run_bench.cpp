// Long writes in real time: the program's own waits are real sleeps (the
// program's QtServices), the simulated adapter stands in for the USB round
// trips, and its clock follows each wait. What is measured is the wall time
// of a whole Write All against the sum of the waits the windows specify:
// everything above the waits is the host's share (transfers through the
// simulated adapter, progress and repaints, and each wait's overshoot).
//
//   I2cEeprom64KB      I²C 64 KB EEPROM (24C512), 64-byte pages, 10 ms write
//                      time: 1024 pages, 10.24 s of waits
//   SpiEeprom64KB      SPI 64 KB EEPROM (25xx512), 128-byte pages, 10 ms:
//                      512 pages, 5.12 s of waits
//   Flash1MB           flash window, a 1 MB file, 256-byte pages, 5 ms:
//                      4096 pages, 20.48 s of waits (a 16 MB part scaled down)
//
// Counters:
//   waits_s            the specified waits, summed
//   wall_s             the Write All's wall time
//   host_share_pct     (wall_s - waits_s) / waits_s (goal < 3)
//   ok                 1 when the part holds the image and the status says so

#include "shell/i2c/frm_main.h"
#include "memory/large_memory_window.h"
#include "memory/memory_windows.h"
#include "sim/memory_chips.h"
#include "sim/sim_i2c_adapter.h"
#include "sim/sim_spi_adapter.h"
#include "sim/spi_memories.h"
#include "spi/flash/frm_large_flash.h"
#include "shell/spi/frm_main.h"
#include "spi/memory/frm_eeprom.h"
#include "usbkit/sim_kit.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace {

// Real waits; no boxes (a box would stop the run); the simulated clock
// follows every wait, so that the simulated part's write cycles end with it.
class RealTimeServices : public QtServices {
public:
    sim::VirtualClock* clock = nullptr;
    qint64 waitedMs = 0;
    RealTimeServices()
    {
        setSleepHook([this](int ms) {
            waitedMs += ms;
            if (clock && ms > 0)
                clock->advanceMs(uint64_t(ms));
        });
    }
    void message(const QString&, const QString&) override {}
    void box(BoxKind, const QString&, const QString&) override {}
    Answer question(const QString&, const QString&, bool) override { return Answer::No; }
};

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(size);
    for (auto& b : v) {
        b = uint8_t(gen());
        if (b == 0xFF)
            b = 0x5A;
    }
    return v;
}

void report(benchmark::State& state, double wallMs, qint64 waitedMs, bool ok)
{
    state.counters["waits_s"] = double(waitedMs) / 1000.0;
    state.counters["wall_s"] = wallMs / 1000.0;
    state.counters["host_share_pct"] = waitedMs > 0 ? 100.0 * (wallMs - double(waitedMs)) / double(waitedMs) : 0;
    state.counters["ok"] = ok ? 1 : 0;
}

usbkit::DeviceInfo adapterInfo()
{
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = 0x1000;
    return info;
}

void I2cEeprom64KB(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        sim::VirtualClock clock;
        usbkit::SimKit kit;
        RealTimeServices services;
        services.clock = &clock;
        auto adapter = std::make_shared<sim::SimI2cAdapter>(clock, 0x1000, "BNCH");
        adapter->setTranscriptEnabled(false);
        auto ee = sim::makeLargeEeprom(*sim::findLargeMemoryPart("24C512"), clock, 0x50);
        adapter->attach(ee);
        kit.plug(adapter, adapterInfo());
        auto main = std::make_unique<i2c::TfrmMain>(kit, services);
        registerMemoryWindows(main->windowRegistry(), main->bus());
        main->buildDeviceMenu();
        startMainWindow(*main, kit);
        auto* w = qobject_cast<i2c::LargeMemoryWindow*>(main->launch(QStringLiteral("mnu64Kx8")));
        w->cmbPageSize->setCurrentText(QStringLiteral("64"));
        w->spnWriteCycle->setValue(10);
        const auto image = randomBytes(65536, 1);
        w->image().setImage(image);
        QCoreApplication::processEvents();
        services.waitedMs = 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        w->btnWrite->click();
        const double wallMs = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const bool ok = ee->contents() == image &&
                        main->pnlStatusBar().panelPlainText(0) == QStringLiteral("Transmission successful");
        report(state, wallMs, services.waitedMs, ok);
        main.reset();
        kit.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(I2cEeprom64KB)->Iterations(1)->Unit(benchmark::kMillisecond);

struct SpiRig {
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    RealTimeServices services;
    std::shared_ptr<sim::SimSpiAdapter> adapter;
    std::shared_ptr<sim::SpiMemory> part;
    std::unique_ptr<spi::TfrmMain> main;

    SpiRig(const char* partName, int line)
    {
        services.clock = &clock;
        adapter = std::make_shared<sim::SimSpiAdapter>(clock, 0x1000, "BNCH");
        part = sim::makeSpiMemory(partName, clock);
        adapter->attach(line, part);
        adapter->setTranscriptEnabled(false);
        kit.plug(adapter, adapterInfo());
        main = std::make_unique<spi::TfrmMain>(kit, services);
        main->usbLink().setFirstAttachWaitMs(0);
        startMainWindow(*main, kit);
    }
    ~SpiRig()
    {
        main.reset();
        kit.stop();
    }
};

void SpiEeprom64KB(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        SpiRig rig("25xx512", 0);
        auto* w = qobject_cast<spi::TfrmEEPROM*>(rig.main->launch(QStringLiteral("mnu64Kx8")));
        w->cmbPageSize->setCurrentText(QStringLiteral("128"));
        w->spnCycleTime->setValue(10);
        const auto image = randomBytes(65536, 2);
        w->image().setImage(image);
        QCoreApplication::processEvents();
        rig.services.waitedMs = 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        w->btnWrite->click();
        const double wallMs = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const bool ok = rig.part->contents() == image &&
                        rig.main->pnlStatusBar().panelPlainText(0) == QStringLiteral("SPI Transmission Complete");
        report(state, wallMs, rig.services.waitedMs, ok);
        state.ResumeTiming();
    }
}
BENCHMARK(SpiEeprom64KB)->Iterations(1)->Unit(benchmark::kMillisecond);

void Flash1MB(benchmark::State& state)
{
    constexpr qint64 kSize = 1024 * 1024;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image1m.bin"));
    const auto image = randomBytes(size_t(kSize), 3);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the image");
        f.write(reinterpret_cast<const char*>(image.data()), kSize);
    }
    for (auto _ : state) {
        state.PauseTiming();
        SpiRig rig("M25P128", 0);
        auto* w = qobject_cast<spi::TfrmLargeFlash*>(rig.main->launch(QStringLiteral("N16Mx8128Mb1")));
        w->setFile(file);
        w->cmbPageSize->setCurrentText(QStringLiteral("256"));
        QCoreApplication::processEvents();
        rig.services.waitedMs = 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        w->btnWrite->click();
        const double wallMs = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const auto contents = rig.part->contents();
        const bool ok = std::equal(image.begin(), image.end(), contents.begin()) &&
                        rig.main->pnlStatusBar().panelPlainText(0) == QStringLiteral("SPI Transmission Complete");
        report(state, wallMs, rig.services.waitedMs, ok);
        state.ResumeTiming();
    }
}
BENCHMARK(Flash1MB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
