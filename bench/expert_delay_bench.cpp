// How late Expert Mode's next message goes out after a message's delay,
// beside a plain sleep of the same length on the same machine. The program's
// waits are real (its QtServices), the simulated adapter stands in for USB,
// and a chip on its bus notes when each message's transfer starts and ends.
//
//   ExpertDelay/<ms>/<paint ms>
//                      Send Continuously over two write messages whose delay
//                      is <ms>, in a real window: from the end of one
//                      transfer to the start of the next, less the delay.
//                      That is the wait's overshoot plus all the host does
//                      between two messages (the reply read and its status,
//                      painting, the label of the next message). On a desktop
//                      a repaint costs more than offscreen: a window that
//                      takes <paint ms> to paint, dirty again after every
//                      paint, stands for that.
//   PlainSleep/<ms>    clock_nanosleep of <ms>, as many times: its overshoot.
//
// Counters (milliseconds): late_mean, late_median, late_max over the delays
// measured; for ExpertDelay the lateness in three parts: before_wait_mean
// (from the end of the transfer to the start of the wait: the reply and its
// status), overshoot_mean (the wait's own) and after_wait_mean (from the
// wait's end until the next message goes out).
// Goal: ExpertDelay's late_mean within about 1 ms of PlainSleep's.

#include "i2c/expert/expert_file.h"
#include "i2c/expert/expert_windows.h"
#include "shell/i2c/frm_main.h"
#include "sim/i2c_bus.h"
#include "sim/sim_i2c_adapter.h"
#include "usbkit/sim_kit.h"
#include "widgets/expert_editors.h"
#include "widgets/expert_window.h"
#include "widgets/services.h"

#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Real waits, no boxes; Open takes the file the bench names.
class RealTimeServices : public QtServices {
public:
    QString openName;
    std::vector<int64_t> waitStarts;
    void waitUntil(int milliseconds, const std::function<void()>& pump, const std::function<bool()>& stop) override
    {
        waitStarts.push_back(nowNs());
        QtServices::waitUntil(milliseconds, pump, stop);
    }
    void message(const QString&, const QString&) override {}
    void box(BoxKind, const QString&, const QString&) override {}
    Answer question(const QString&, const QString&, bool) override { return Answer::No; }
    QString openFileName(QWidget*, const FileDialogRequest&) override { return openName; }
};

// A chip that acknowledges `passes` messages and notes when each transfer
// starts and ends; the next one finds no chip, which ends the loop.
class TimingChip : public sim::I2cTarget {
public:
    explicit TimingChip(int passes) : m_passes(passes) {}
    std::vector<int64_t> starts;
    std::vector<int64_t> stops;

    bool respondsTo(uint8_t address7) const override { return address7 == 0x58; }
    bool start(uint8_t) override
    {
        if (int(starts.size()) >= m_passes)
            return false;
        starts.push_back(nowNs());
        return true;
    }
    bool writeByte(uint8_t) override { return true; }
    uint8_t readByte(bool) override { return 0; }
    void stop() override { stops.push_back(nowNs()); }

private:
    int m_passes;
};

int passesFor(int ms) { return std::max(10, 5000 / ms); }

// Takes `costMs` to paint and asks for the next paint at once.
class PaintLoad : public QWidget {
public:
    explicit PaintLoad(int costMs) : m_costNs(int64_t(costMs) * 1000000) { resize(200, 100); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int64_t until = nowNs() + m_costNs;
        while (nowNs() < until)
            p.fillRect(rect(), (nowNs() / 1000) % 2 ? Qt::white : Qt::gray);
        update();
    }

private:
    int64_t m_costNs;
};

void report(benchmark::State& state, const std::vector<double>& lateMs)
{
    if (lateMs.empty()) {
        state.SkipWithError("nothing measured");
        return;
    }
    state.counters["late_mean"] = std::accumulate(lateMs.begin(), lateMs.end(), 0.0) / double(lateMs.size());
    std::vector<double> sorted = lateMs;
    std::sort(sorted.begin(), sorted.end());
    state.counters["late_median"] = sorted[sorted.size() / 2];
    state.counters["late_max"] = *std::max_element(lateMs.begin(), lateMs.end());
    state.counters["delays"] = double(lateMs.size());
}

void ExpertDelay(benchmark::State& state)
{
    const int ms = int(state.range(0));
    const int passes = passesFor(ms);
    for (auto _ : state) {
        state.PauseTiming();
        PaintLoad load(int(state.range(1)));
        if (state.range(1) > 0)
            load.show();
        sim::VirtualClock clock;
        usbkit::SimKit kit;
        RealTimeServices services;
        // The hook runs as each wait ends.
        std::vector<int64_t> waitEnds;
        services.setSleepHook([&clock, &waitEnds](int waited) {
            waitEnds.push_back(nowNs());
            clock.advanceMs(uint64_t(waited > 0 ? waited : 0));
        });
        auto adapter = std::make_shared<sim::SimI2cAdapter>(clock, 0x1000, "BNCH");
        adapter->setTranscriptEnabled(false);
        auto chip = std::make_shared<TimingChip>(passes + 1);
        adapter->attach(chip);
        usbkit::DeviceInfo info;
        info.vendorId = 0x18E4;
        info.productId = 0x1000;
        kit.plug(adapter, info);
        auto main = std::make_unique<i2c::TfrmMain>(kit, services);
        i2c::registerExpertWindows(main->windowRegistry(), main->bus());
        main->buildDeviceMenu();
        startMainWindow(*main, kit);
        main->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        auto* w = qobject_cast<ExpertWindow*>(main->form(QStringLiteral("frmMessage")));
        QTemporaryDir dir;
        services.openName = dir.filePath(QStringLiteral("delay.txt"));
        {
            QFile f(services.openName);
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write the message file");
            const i2c::expert::TGridRecord message{QStringLiteral("B0"), QStringLiteral("Write"),
                                                   QStringLiteral("00,11"), QStringLiteral("Yes"),
                                                   QString::number(ms), QString()};
            f.write(i2c::expert::writeExpertModeFile({message, message}, QStringLiteral("01,02")));
        }
        w->btnOpen->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w->btnSendContinuous->click();
        state.PauseTiming();
        std::vector<double> late;
        std::vector<double> beforeWait;
        std::vector<double> overshoot;
        std::vector<double> afterWait;
        for (size_t i = 1; i < chip->starts.size() && i - 1 < chip->stops.size() && i - 1 < waitEnds.size() &&
                           i - 1 < services.waitStarts.size();
             ++i) {
            late.push_back(double(chip->starts[i] - chip->stops[i - 1]) / 1e6 - ms);
            beforeWait.push_back(double(services.waitStarts[i - 1] - chip->stops[i - 1]) / 1e6);
            overshoot.push_back(double(waitEnds[i - 1] - services.waitStarts[i - 1]) / 1e6 - ms);
            afterWait.push_back(double(chip->starts[i] - waitEnds[i - 1]) / 1e6);
        }
        if (int(late.size()) != passes)
            state.SkipWithError("the loop did not run to its end");
        report(state, late);
        const auto mean = [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
        };
        state.counters["before_wait_mean"] = mean(beforeWait);
        state.counters["overshoot_mean"] = mean(overshoot);
        state.counters["after_wait_mean"] = mean(afterWait);
        main.reset();
        kit.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(ExpertDelay)
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({100, 5})
    ->Args({500, 5})
    ->Args({1000, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void PlainSleep(benchmark::State& state)
{
    const int ms = int(state.range(0));
    // The timer slack the program's waits run with.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    for (auto _ : state) {
        std::vector<double> late;
        for (int i = 0; i < passesFor(ms); ++i) {
            const int64_t start = nowNs();
            timespec length{time_t(ms / 1000), long(ms % 1000) * 1000000};
            while (clock_nanosleep(CLOCK_MONOTONIC, 0, &length, &length) == EINTR) {
            }
            late.push_back(double(nowNs() - start) / 1e6 - ms);
        }
        report(state, late);
    }
}
BENCHMARK(PlainSleep)->Arg(100)->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
