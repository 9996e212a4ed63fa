// The memory grid at its largest and a whole 64 KB read through the real
// window, main window, link and simulated adapter.
//
//   GridOpen1MB        a 1 MB grid (65 536 rows) made and shown, then filled
//                      from a byte image; counters: model bytes per image byte
//   GridFill1MB        filling a shown 1 MB grid from an image (one repaint)
//   Read64KBPerKB      host time of Read All of a 64 KB EEPROM, per kilobyte
//
// Needs the libraries memory and i2c_main besides core.

#include "shell/i2c/device_menu.h"
#include "shell/i2c/frm_main.h"
#include "memory/large_memory_window.h"
#include "memory/memory_grid.h"
#include "memory/memory_windows.h"
#include "sim/memory_chips.h"
#include "sim/sim_i2c_adapter.h"
#include "usbkit/sim_kit.h"
#include "widgets/services.h"

#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> randomImage(size_t size)
{
    std::mt19937 gen(1);
    std::vector<uint8_t> v(size);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

// No boxes, no real sleeps: the simulated clock moves instead.
class BenchServices : public Services {
public:
    sim::VirtualClock* clock = nullptr;
    void message(const QString&, const QString&) override {}
    Answer question(const QString&, const QString&, bool) override { return Answer::No; }
    QString openFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    QString saveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    int execDialog(QDialog&) override { return QDialog::Rejected; }
    void sleep(int ms) override
    {
        if (clock && ms > 0)
            clock->advanceMs(uint64_t(ms));
    }
    qint64 nowMs() override { return clock ? qint64(clock->nowUs() / 1000) : 0; }
};

constexpr int k1MB = 1 << 20;

void GridOpen1MB(benchmark::State& state)
{
    const auto image = randomImage(k1MB);
    size_t modelBytes = 0;
    for (auto _ : state) {
        memory::MemoryGrid grid;
        grid.resize(900, 600);
        grid.stgMemory()->setRowCount(k1MB / 16 + 1);
        grid.show();
        grid.model().setImage(image);
        QCoreApplication::processEvents();
        modelBytes = size_t(grid.model().bytes().capacity());
        benchmark::DoNotOptimize(grid.model().byte(k1MB - 1));
    }
    state.counters["image_bytes"] = double(k1MB);
    state.counters["model_bytes"] = double(modelBytes);
    state.counters["model_per_image_byte"] = double(modelBytes) / k1MB;
}
BENCHMARK(GridOpen1MB)->Unit(benchmark::kMillisecond);

void GridFill1MB(benchmark::State& state)
{
    const auto image = randomImage(k1MB);
    memory::MemoryGrid grid;
    grid.resize(900, 600);
    grid.stgMemory()->setRowCount(k1MB / 16 + 1);
    grid.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        grid.model().setImage(image);
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * k1MB);
}
BENCHMARK(GridFill1MB)->Unit(benchmark::kMillisecond);

void Read64KBPerKB(benchmark::State& state)
{
    QStandardPaths::setTestModeEnabled(true);
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    BenchServices services;
    services.clock = &clock;
    auto main = std::make_unique<i2c::TfrmMain>(kit, services);
    registerMemoryWindows(main->windowRegistry(), main->bus());
    main->buildDeviceMenu();
    main->FormShow();
    auto adapter = std::make_shared<sim::SimI2cAdapter>(clock);
    sim::addMemoryBenchChips(*adapter, clock);
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = sim::SimI2cAdapter::kDefaultProductId;
    kit.plug(adapter, info);
    kit.drain();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    auto* w = qobject_cast<i2c::LargeMemoryWindow*>(main->launch(QStringLiteral("mnu64Kx8")));
    // The bench's 24C512, wherever the bench puts it.
    w->cmbAddress->setCurrentIndex(
        w->cmbAddress->findText(QString::number(sim::kBenchEeprom512Address * 2, 16).toUpper()));
    for (auto _ : state) {
        adapter->clearTranscript();
        w->btnReadClick();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536);
    // A read that did not happen must not look fast.
    state.counters["packets_per_read"] = double(adapter->sentPackets().size());
    state.counters["ok"] = main->pnlStatusBar().panelPlainText(0).contains(QStringLiteral("successful")) ? 1 : 0;
    state.counters["per_KB"] = benchmark::Counter(double(state.iterations()) * 64,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    main.reset();
    kit.stop();
}
BENCHMARK(Read64KBPerKB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
