// The memory window with three address bytes at each of its sizes (128 KB
// to 1 MB) through the real window, SPI main window, link and simulated
// adapter and EEPROM; the argument is the size in KB.
//
//   Open3sa/<KB>       the Device-menu item: window made, grid set up, shown
//   ReadAll3sa/<KB>    Read All (256-byte blocks)
//   SaveBin3sa/<KB>    Save As raw image     LoadBin3sa/<KB>  Open it again
//   SaveCsv3sa/<KB>    Save As CSV           LoadCsv3sa/<KB>  Open it again
//
// Counters:
//   ns_per_byte     host time per byte of the image: flat across the sizes
//                   means nothing grows faster than the image
//   bus_s           (Read All) SPI bus time the simulated adapter accounts
//                   for at its power-up clock of 1 MHz
//   host_share_pct  (Read All) host time as a share of that bus time
//   rss_growth_MB   resident memory after the run minus before it
//   ok              1 when the operation ended as it should

#include "sim/sim_spi_adapter.h"
#include "sim/spi_memories.h"
#include "spi/large/frm_3sa_eeprom.h"
#include "shell/spi/frm_main.h"
#include "usbkit/sim_kit.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"

#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// No boxes, no real sleeps; the file dialogs answer with the bench's names.
class BenchServices : public Services {
public:
    sim::VirtualClock* clock = nullptr;
    FileChoice nextFile;
    void message(const QString&, const QString&) override {}
    Answer question(const QString&, const QString&, bool) override { return Answer::No; }
    QString openFileName(QWidget*, const FileDialogRequest&) override { return nextFile.path; }
    QString saveFileName(QWidget*, const FileDialogRequest&) override { return nextFile.path; }
    FileChoice openFile(QWidget*, const FileDialogRequest&) override { return nextFile; }
    FileChoice saveFile(QWidget*, const FileDialogRequest&) override { return nextFile; }
    int execDialog(QDialog&) override { return QDialog::Rejected; }
    void sleep(int ms) override
    {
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

const char* itemOf(int kb)
{
    switch (kb) {
    case 128: return "mnu128k";
    case 256: return "mnu256k";
    case 512: return "mnu512k";
    default: return "mnu1M";
    }
}

const char* partOf(int kb)
{
    switch (kb) {
    case 128: return "25xx1024";
    case 256: return "M95M02";
    case 512: return "M95M04";
    default: return "25xx8M";
    }
}

struct Rig {
    QTemporaryDir dir;
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    BenchServices services;
    std::shared_ptr<sim::SimSpiAdapter> adapter;
    std::shared_ptr<sim::SpiMemory> chip;
    std::unique_ptr<spi::TfrmMain> main;
    int kb;

    explicit Rig(int sizeKb) : kb(sizeKb)
    {
        services.clock = &clock;
        adapter = std::make_shared<sim::SimSpiAdapter>(clock, 0x1000, "BNCH");
        chip = sim::makeSpiMemory(partOf(kb), clock);
        for (size_t a = 0; a < chip->size(); ++a)
            chip->setByte(a, uint8_t(a * 7 + (a >> 8)));
        adapter->attach(0, chip);
        adapter->setTranscriptEnabled(false);
        usbkit::DeviceInfo info;
        info.vendorId = 0x18E4;
        info.productId = 0x1000;
        kit.plug(adapter, info);
        main = std::make_unique<spi::TfrmMain>(kit, services);
        startMainWindow(*main, kit, false);
    }
    ~Rig()
    {
        main.reset();
        kit.stop();
    }

    spi::Tfrm3saEEPROM* open()
    {
        return qobject_cast<spi::Tfrm3saEEPROM*>(main->launch(QString::fromLatin1(itemOf(kb))));
    }
    QString status() { return main->pnlStatusBar().panelPlainText(HtmlStatusBar::StatusPanelMessage); }
};

void perByte(benchmark::State& state, double hostNs, int kb)
{
    state.counters["ns_per_byte"] = hostNs / (double(kb) * 1024.0);
}

void Open3sa(benchmark::State& state)
{
    const int kb = int(state.range(0));
    Rig rig(kb);
    double ns = 0;
    bool ok = true;
    const double rssBefore = residentMB();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* w = rig.open();
        QCoreApplication::processEvents();
        ns = double(t.nsecsElapsed());
        ok = ok && w && w->image().size() == kb * 1024;
        state.PauseTiming();
        if (w)
            w->subWindow()->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    perByte(state, ns, kb);
    state.counters["rss_growth_MB"] = residentMB() - rssBefore;
    state.counters["ok"] = ok ? 1 : 0;
}
BENCHMARK(Open3sa)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void ReadAll3sa(benchmark::State& state)
{
    const int kb = int(state.range(0));
    Rig rig(kb);
    auto* w = rig.open();
    double ns = 0;
    uint64_t busUs = 0;
    const double rssBefore = residentMB();
    for (auto _ : state) {
        const uint64_t start = rig.clock.nowUs();
        QElapsedTimer t;
        t.start();
        w->btnRead->click();
        ns = double(t.nsecsElapsed());
        busUs = rig.clock.nowUs() - start;
    }
    perByte(state, ns, kb);
    state.counters["bus_s"] = double(busUs) / 1e6;
    state.counters["host_share_pct"] = busUs ? 100.0 * ns / 1000.0 / double(busUs) : 0;
    state.counters["rss_growth_MB"] = residentMB() - rssBefore;
    state.counters["ok"] = rig.status() == QStringLiteral("Transmission successful") &&
                                   w->image().imageCopy() == rig.chip->contents()
                               ? 1
                               : 0;
}
BENCHMARK(ReadAll3sa)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// Save As and Open of one format; filter 1 is bin, 2 csv.
void fileRun(benchmark::State& state, int filter, bool load)
{
    const int kb = int(state.range(0));
    Rig rig(kb);
    auto* w = rig.open();
    w->btnRead->click();
    const QString name = rig.dir.filePath(filter == 1 ? QStringLiteral("image.bin") : QStringLiteral("image.csv"));
    rig.services.nextFile = FileChoice{name, filter};
    w->mnuEESaveAsClick();
    auto* fresh = rig.open();
    double ns = 0;
    bool ok = true;
    const double rssBefore = residentMB();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (load)
            fresh->mnuOpenClick();
        else
            ok = w->mnuEESaveAsClick() && ok;
        ns = double(t.nsecsElapsed());
    }
    if (load)
        ok = fresh->image().imageCopy() == rig.chip->contents();
    perByte(state, ns, kb);
    state.counters["rss_growth_MB"] = residentMB() - rssBefore;
    state.counters["ok"] = ok ? 1 : 0;
}

void SaveBin3sa(benchmark::State& state) { fileRun(state, 1, false); }
void LoadBin3sa(benchmark::State& state) { fileRun(state, 1, true); }
void SaveCsv3sa(benchmark::State& state) { fileRun(state, 2, false); }
void LoadCsv3sa(benchmark::State& state) { fileRun(state, 2, true); }
BENCHMARK(SaveBin3sa)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBin3sa)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCsv3sa)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCsv3sa)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
